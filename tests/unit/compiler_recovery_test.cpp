// Error recovery of the compiler: whatever the input, a compile ends after a
// bounded number of messages and without a crash.  Each compile runs with a
// message limit, so a recovery loop that makes no progress fails the test
// (yvtest::MessageFlood) instead of hanging it.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "image/keywords.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvsource.h"

namespace {

// Set on a fresh capture in every compile, so the limit applies to each source separately and not
// to a whole test.
constexpr size_t kMessageLimit = 10000;

// What is kept of one compile after the compiler's state has been taken down again.
struct Outcome {
    bool ended = false; // false: the message limit was reached
    // The result of IYvParse. It stays 0 when the message limit cuts the parse short, because the
    // exception leaves before the assignment, so it means something only when ended is true.
    int errors = 0;
    // In the order reported, and filled in even when the compile did not end.
    std::vector<std::string> messages;
};

// Compiles one source inside the test process. Scanner, parser and symbol table are global, so
// each call sets them up before the parse and takes them down after it; whatever is left over
// would leak into the next of the many compiles these tests run.
Outcome compile(const std::string &source)
{
    Outcome out;
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    // Has to be set before the first call that can report something.
    capture.messageLimit = kMessageLimit;
    YvScanResetForTests();
    YvParseSetLineno(0);
    YvOpenCode();
    YvOpenSourceText(source.c_str());
    // The exception comes out of the middle of the parser. It is swallowed here so that the
    // cleanup below runs for an aborted parse as well; the caller learns of the abort from ended,
    // which is still false.
    try {
        out.errors = IYvParse();
        out.ended = true;
    } catch (const yvtest::MessageFlood &) { }
    IYvScanExit();
    YvOpenSourceFile(nullptr);
    // Global symbols can hold values, such as the matrices and strings of initialised variables,
    // and these are released before the code is closed.
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
    YvCloseCode();
    YvParseSetLineno(1);
    YvParseState().iArrayBase = 0;
    // Copied out here because the capture is destroyed on return.
    out.messages = capture.messages;
    return out;
}

// Shortens a source for a failure message. The tail is kept because truncated sources share their
// beginning and differ at the end: of 200 characters, "..." and the last 160 are shown.
std::string shown(const std::string &source)
{
    return source.size() > 160 ? "..." + source.substr(source.size() - 160) : source;
}

// Checks the ending and not the error count, since a cut program can still be valid, for example
// when the cut falls right after a complete declaration. EXPECT lets the calling loop go on to its
// remaining sources after a failure.
void expectEnds(const std::string &source)
{
    Outcome out = compile(source);
    EXPECT_TRUE(out.ended) << "no end compiling: " << shown(source);
}

// Each source has to do two things: end, and report at least one error. An end without errors
// would mean that broken input was accepted silently.
TEST(CompilerRecovery, BrokenProgramsEndWithErrors)
{
    // Grouped by the kind of damage. A new entry must be invalid as a whole, because the loop
    // below demands an error from each one.
    const char *const kBroken[] = {
        // The case that looped: an unknown operator inside a call.
        "main() { decl i = 7; println(i % 2); }",
        // Stray closers at top level and inside functions.
        ")",
        "]",
        "}",
        ")))",
        "]]]",
        "}}}",
        ") ] }",
        "f() { ) }",
        "f() { ] }",
        "f() { } }",
        "f() { )))) ; }",
        "f() { decl a; a = (1 + 2)); }",
        "f() { decl a; a = [1]]; }",
        "f() { if (1) ) else ] }",
        "f() { switch (1) { case 1: ) ] } }",
        "f() { for (;;)) {} }",
        "f() { while ())) {} }",
        "f() { decl a = {1, 2)}; }",
        "f(a)) { }",
        "f(a, ]) { }",
        "class A { ) ] decl x; };",
        "class A { decl x; ]; }; f() {}",
        "enum { A, ) B };",
        "decl x = (1));",
        "decl m = <1, 2)>;",
        "namespace n { ) }",
        "namespace n { f() { ] } } }",
        // Unclosed constructs at the end of the file.
        "f() {",
        "f() { if (1",
        "f() { decl a = (1 + ",
        "f() { switch (1) { case",
        "f() { a[1",
        "class A {",
        "class A { decl",
        "enum {",
        "namespace n {",
        "decl m = <1, 2",
        "decl m = <[2]",
        "f(a, ",
        "f() { \"abc",
        "f() { {1, 2",
        "f() { for (i = 0; i < 3;",
        "f() { do { } while (",
        "f() { goto",
        "f() { :",
        "#pragma",
        "#pragma array_base(",
        // Operators without operands.
        "f() { decl a; a = ; }",
        "f() { + ; }",
        "f() { * * * ; }",
        "f() { a = = = ; }",
        "f() { return + ; }",
        "f() { (,) ; }",
        "f() { ? : ; }",
        "f() { [] = ; }",
        "decl x = * ;",
        "decl x = - ;",
        "decl m = < , ; >;",
        "f() { x.; }",
        "f() { ::; }",
        "f() { ~; }",
        "f() { new; }",
        "f() { delete; }",
        // Keywords in odd places.
        "return;",
        "if (1) {}",
        "case 1:",
        "default:",
        "break; continue;",
        "else",
        "f() { class A {}; }",
        "f() { enum { A }; }",
        "f() { namespace n {} }",
        "f() { decl decl; }",
        "f() { if if if; }",
        "f() { else else; }",
        "f() { case 1: default: }",
        "f() { switch switch; }",
        "extern static decl x;",
        "inline inline;",
        "const const const;",
        "class class {};",
        "struct {};",
        "decl return;",
        "f(decl decl) {}",
        "f() { this; } this",
        "operator;",
        "public: x;",
        "f() { goto goto; }",
        "f() { do do; while while; }",
    };
    // A source that reaches the message limit fails both checks, as its error count is then still
    // 0.
    for (const char *source : kBroken) {
        Outcome out = compile(source);
        EXPECT_TRUE(out.ended) << "no end compiling: " << source;
        EXPECT_GT(out.errors, 0) << source;
    }
}

// Where recovery lands: the token that stopped a statement is reported once
// and then skipped; a function named like a class or a variable is refused
// and so is a class named like one: the value under the name stays whole.
TEST(CompilerRecovery, MessagesOfRecoveredInput)
{
    // The expected messages are written as one text, in order, with " | " between them.
    struct Case {
        const char *source;
        const char *messages;
    };
    // These texts fix the exact recovery path. In "f() { ) }" the stray parenthesis gives two
    // messages, one for being out of place and one for the missing semicolon, and the closing
    // brace after it gives none. In the duplicate identifier cases one message is the whole
    // output, so the code after the refused declaration, such as B() or f(), must compile without
    // follow-up errors.
    const Case kCases[] = {
        {"main() { decl i = 7; println(i % 2); }",
         "'println' undeclared identifier | '%' unrecognized | ')' expected but found '<int>' | "
         "';' expected but found '<int>' | ';' expected but found ')' | ')' out of place | "
         "';' expected but found ')'"},
        {"f() { ) }", "')' out of place | ';' expected but found ')'"},
        {"f() { decl a; a = (1 + 2)); }", "';' expected but found ')' | ')' out of place | ';' expected but found ')'"},
        {"decl m = <1, 2>; m() {}", "'m' duplicate identifier"},
        {"class A { decl x; }; A() {} B() { return new A(); }", "'A' duplicate identifier"},
        {"decl m = <1, 2>; class m { decl x; }; f() { return m; }", "'m' duplicate identifier"},
        {"class A { decl x; }; class A { decl y; f(); };", "'A' duplicate identifier"},
    };
    for (const Case &c : kCases) {
        Outcome out = compile(c.source);
        // Stops here on a flood, before thousands of messages are joined into one text.
        ASSERT_TRUE(out.ended) << c.source;
        std::string text;
        for (const std::string &m : out.messages)
            text += (text.empty() ? "" : " | ") + m;
        // Comparing the whole text catches a lost, an added and a reordered message alike.
        EXPECT_EQ(c.messages, text) << c.source;
    }
}

// Tokens separated by blanks, so every blank is a token boundary.
const char kValidProgram[] = "#pragma array_base ( 0 ) \n"
                             "enum { E0 , E1 = 5 , E2 } ; \n"
                             "const decl K = 3 ; \n"
                             "decl g_m = < 1 , 2 ; 3 , 4 > , g_s = \"text\" ; \n"
                             "extern f ( a , b ) ; \n"
                             "class Base { decl m_x ; public : Base ( ) ; virtual Get ( ) ; static S ( ) ; } ; \n"
                             "class Derived : Base { decl m_y ; Derived ( y ) ; ~Derived ( ) ; } ; \n"
                             "Base :: Base ( ) { m_x = 1 ; } \n"
                             "Base :: Get ( ) { return m_x ; } \n"
                             "Base :: S ( ) { return 2 ; } \n"
                             "Derived :: Derived ( y ) { Base ( ) ; m_y = y ; } \n"
                             "Derived :: ~Derived ( ) { } \n"
                             "namespace ns { h ( x ) { return x * 2 ; } } \n"
                             "f ( a , b ) { return a + b ; } \n"
                             "g ( const a , ... ) { decl i , s = 0 , arr = { 1 , \"two\" , < 3 > } ; \n"
                             "  for ( i = 0 ; i < 3 ; ++ i ) { if ( i == 1 ) continue ; else s += i ; } \n"
                             "  while ( s > 100 ) s -= 1 ; \n"
                             "  do { s = s ' * s ; } while ( 0 ) ; \n"
                             "  switch_single ( a ) { case 1 : s = 2 ; break ; default : s = 3 ; } \n"
                             "  switch ( s ) { case 2 : case 3 : s = - s ^ 2 ; } \n"
                             "  decl x = a [ 0 : 1 ] [ ] , p , q ; [ p , q ] = { 1 , 2 } ; \n"
                             "  x = a .* x ./ ( x | x ~ x ) ; \n"
                             "  s = s ? .NaN : .Inf ; \n"
                             "  goto done ; \n"
                             "  :done \n"
                             "  return ns :: h ( :: g_s ) ; \n"
                             "} \n"
                             "main ( ) { decl o = new Derived ( 1 ) , v = o . Get ( ) ; delete o ; \n"
                             "  g ( f ( 1 , 2 ) , g ( 1 , 2 , 3 ) , int ( v ) , double ( K ) ) ; } \n";

// Extraction skips any run of white space, newlines included. Programs rebuilt from these words
// with single blanks therefore stand on one line.
std::vector<std::string> splitOnBlanks(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The baseline for the two tests below: their damaged variants are only one cut or one token away
// from valid code if this program compiles without errors.
TEST(CompilerRecovery, TheValidProgramCompiles)
{
    Outcome out = compile(kValidProgram);
    ASSERT_TRUE(out.ended);
    // Joined only to show the messages when the check fails.
    std::string all;
    for (const std::string &m : out.messages)
        all += m + "\n";
    EXPECT_EQ(0, out.errors) << all;
}

// The prefix is compiled before the next token is added, so the first source is empty and the last
// lacks just the final token. The complete program is left to the test above.
TEST(CompilerRecovery, EveryTruncationOfAValidProgramEnds)
{
    const std::vector<std::string> tokens = splitOnBlanks(kValidProgram);
    std::string prefix;
    for (const std::string &t : tokens) {
        expectEnds(prefix);
        prefix += t + " ";
    }
}

// Builds the program anew for every token, leaving out that one, so the number of compiles equals
// the number of tokens.
TEST(CompilerRecovery, EveryValidProgramWithOneTokenDroppedEnds)
{
    const std::vector<std::string> tokens = splitOnBlanks(kValidProgram);
    for (size_t drop = 0; drop < tokens.size(); ++drop) {
        std::string source;
        for (size_t i = 0; i < tokens.size(); ++i)
            if (i != drop)
                source += tokens[i] + " ";
        expectEnds(source);
    }
}

// Random sequences reach combinations that nobody would write into a list. Only the ending is
// checked.
TEST(CompilerRecovery, TokenSoupsEnd)
{
    std::vector<std::string> words;
    // Taken from the compiler's own keyword table, so a keyword added there takes part without a
    // change here.
    for (int i = 0; i < kYvKeywordCount; ++i)
        words.push_back(g_yvKeywords[i].text);
    for (const char *op :
         {"(",   ")",    "[",  "]",   "{",     "}",   "<",    ">",  ";",  ",",       ":",       "::",      ".",
          "...", "=",    "==", "+",   "-",     "*",   "/",    "^",  "'",  "~",       "|",       "!",       "?",
          "&&",  "||",   "++", "--",  "+=",    ".*",  "./",   ".^", "->", "#import", "#pragma", "#define", "x",
          "f",   "main", "1",  "2.5", "\"s\"", "'c'", ".NaN", "%",  "@",  "$"})
        words.push_back(op);
    // The fixed seed makes a failure repeatable. The engine's numbers are set by the C++ standard
    // but the distributions' algorithm is not, so another standard library may build other soups.
    std::mt19937 rng(20261212);
    // Both bounds are inclusive, hence the minus one. It must be set up after the last word has
    // been added, or the later words would never be picked.
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    // Odd-numbered soups get an opening "f() { " with no closing brace added, which makes 200 of
    // the 400.
    for (int soup = 0; soup < 400; ++soup) {
        std::string source;
        for (int n = length(rng); n > 0; --n)
            source += words[pick(rng)] + " ";
        // Half of them inside a function body, where statements are parsed.
        if (soup % 2)
            source = "f() { " + source;
        expectEnds(source);
    }
}

} // namespace
