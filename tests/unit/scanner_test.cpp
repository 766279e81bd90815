/*
 * Feeds small source texts to the scanner and compares the tokens, messages and line numbers that
 * come back. The table tests pass their rows through RunCases to ScanText, which resets the
 * scanner, picks the mode, reads up to the end of the text and closes it again. The last two tests
 * call the scanner step by step, because they switch modes or ask for special strings between two
 * tokens. They must therefore reset, open and initialize before the first token, and exit and
 * close after the last. Gauss mode is state shared by all the tests, so whoever turns it on has to
 * turn it off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_harness.h"

using yvtest::ScanResult;
using yvtest::ScanText;

namespace {

// One row of a table. The expected tokens are written as TokenRepr shows them: names, numbers and
// strings carry their text in parentheses, and bytes outside 32..126 appear as \xNN. The messages
// are the complete list in order, so {} demands a silent scan.
struct ScanCase {
    std::string source;
    std::string tokens;
    std::vector<std::string> messages;
};

// Runs each row as a scan of its own, so line numbers start at 1 again and no row sees the state
// of the one before. The checks are EXPECT, not ASSERT: a failing row prints its source and the
// rest still run.
void RunCases(const std::vector<ScanCase> &cases, bool gauss)
{
    for (const ScanCase &c : cases) {
        ScanResult r = ScanText(c.source, gauss);
        EXPECT_EQ(r.tokens, c.tokens) << "source: [" << c.source << "]";
        EXPECT_EQ(r.messages, c.messages) << "source: [" << c.source << "]";
    }
}

// Ten characters over the 60 that an identifier keeps.
const std::string kLong70(70, 'n');

} // namespace

TEST(Scanner, LanguageTokens)
{
    // Escapes are written twice over: C++ takes one level, the scanner sees the other. In "a\x1a
    // b" the byte 26 itself reaches the scanner, and the blank after it also ends the C++ escape,
    // which would otherwise take in the b. Hexadecimal integers keep eight digits and wrap to 32
    // bits: 0x123456789 gives 0x12345678 = 305419896, and 0xffffffff gives -1. An \x escape takes
    // two digits, so \x4a2 is J followed by 2, while \101 is octal for A.
    const std::vector<ScanCase> cases = {
        // Names, keywords, identifiers cut to 60 characters.
        {"decl x_1 = this;", "decl <identifier>(x_1) = this ;", {}},
        {"switch_single while matrix struct", "switch_single while matrix struct", {}},
        {kLong70, "<identifier>(" + std::string(60, 'n') + ")", {}},
        {"a\x1a b", "<identifier>(a) <identifier>(b)", {}},
        // Implied product after a transpose.
        {"A'B", "<identifier>(A) ' * <identifier>(B)", {}},
        {"A' (B)", "<identifier>(A) ' * ( <identifier>(B) )", {}},
        {"A.'this", "<identifier>(A) .' * this", {}},
        {"A'+B", "<identifier>(A) ' + <identifier>(B)", {}},
        {"A''B", "<identifier>(A) ' ' * <identifier>(B)", {}},
        // Numbers.
        {"12 1.5 1.5d3 2D2 1e-3 .5 1.e+2",
         "<int>(12) <double>(1.5) <double>(1.5e3) <double>(2e2) "
         "<double>(1e-3) <double>(.5) <double>(1.e+2)",
         {}},
        {"1./x", "<double>(1.) / <identifier>(x)", {"t.yv (1): warning: dot part of number, not dot operator"}},
        {"1.^2 1.*2",
         "<double>(1.) ^ <int>(2) <double>(1.) * <int>(2)",
         {"t.yv (1): warning: dot part of number, not dot operator"}},
        {"3i 2.5I", "<complex double>(3) <complex double>(2.5)", {}},
        {"12 1x 3", "<int>(12) <int>(3)", {"t.yv (1): '1x' unrecognized"}},
        {"1e5x", "<double>(1e5)", {"t.yv (1): error in double constant"}},
        {"0x1F 0xffffffff 0x7FFFFFFF", "<int>(31) <int>(-1) <int>(2147483647)", {}},
        {"0x123456789", "<int>(305419896)", {"t.yv (1): hexadecimal constant truncated"}},
        {"0x1G", "<int>(1)", {"t.yv (1): error in hexadecimal constant"}},
        {"0x.7ff8000000000000", "<hex double>(7ff8000000000000)", {}},
        {"0x.3ff00000000000001", "<hex double>(3ff0000000000000)", {"t.yv (1): hexadecimal constant truncated"}},
        {"0x. 0x;",
         "<hex double>(0) <int>(0) ;",
         {"t.yv (1): error in hexadecimal constant", "t.yv (1): error in hexadecimal constant"}},
        {"0v3FF0000000000000", "<hex double>(0x3FF0000000000000)", {}},
        // A point: operator, number or part of a name.
        {"... a.b .5 ..", "... <identifier>(a) . <identifier>(b) <double>(.5) . .", {}},
        {".=x", ". = <identifier>(x)", {}},
        // Strings and character escapes.
        {"\"a\\tb\\\"\\\\\"", "<string>(a\\x09b\"\\)", {}},
        {"\"\\a\\b\\f\\n\\r\\v\\'\"", "<string>(\\x07\\x08\\x0C\\x0A\\x0D\\x0B')", {}},
        {"\"\\x41\\x4a2\\101\\0\\q\"", "<string>(AJ2A\\x00\\q)", {}},
        {"\"\\xg\"", "<string>(\\x00g)", {"t.yv (1): error in escape sequence"}},
        {"\"x\" \n \"y\" z", "<string>(xy) <identifier>(z)", {}},
        {"\"ab\r\nc\"",
         "<string>(ab) <identifier>(c) <string>()",
         {"t.yv (1): ending \" missing for string literal", "t.yv (2): unexpected end of file"}},
        // Comments.
        {"a /* x /* y */ z */ b", "<identifier>(a) <identifier>(b)", {}},
        {"a // c */\nb", "<identifier>(a) <identifier>(b)", {}},
        {"a\n/* x /* y */\n\n", "<identifier>(a)", {"t.yv (2): comment not closed"}},
        // Unrecognized characters.
        {"a @ $ b", "<identifier>(a) <identifier>(b)", {"t.yv (1): '@' unrecognized", "t.yv (1): '$' unrecognized"}},
    };
    RunCases(cases, false);
}

TEST(Scanner, LanguageOperators)
{
    // In the first two rows the expected text equals the source, since an operator's name is its
    // spelling. Without blanks the longest form wins: a+++b is ++ and then +. Where a longer form
    // fails to complete, as .! without =, the parts come out as separate tokens.
    const std::vector<ScanCase> cases = {
        {"! != & && ( ) * *= ** + ++ += , - -- -= -> / /= : :: ; < <= << = == > >= >> ? [ \\ ] ^ "
         "{ | || |= } ~ ~=",
         "! != & && ( ) * *= ** + ++ += , - -- -= -> / /= : :: ; < <= << = == > >= >> ? [ \\ ] "
         "^ { | || |= } ~ ~=",
         {}},
        {".*= .* ./= ./ .^ .: .? .' ... .== .!= .&& .|| .>= .> .<= .<",
         ".*= .* ./= ./ .^ .: .? .' ... .== .!= .&& .|| .>= .> .<= .<",
         {}},
        // Operators written without blanks, and forms that do not complete.
        {"a+++b", "<identifier>(a) ++ + <identifier>(b)", {}},
        {"a.!b.&c", "<identifier>(a) . ! <identifier>(b) . & <identifier>(c)", {}},
        {"x'*y", "<identifier>(x) ' * <identifier>(y)", {}},
    };
    RunCases(cases, false);
}

TEST(Scanner, GaussTokens)
{
    // Several spellings change meaning against the language tables: /= is "not equal", ^ is
    // elementwise, @ encloses a comment, and keywords match in capitals too. The #210 to #231
    // entries are token codes that have no name, so renumbering those tokens breaks these rows.
    // Digits after a backslash are decimal here: \065 is A, and an unknown escape such as \z loses
    // its backslash.
    const std::vector<ScanCase> cases = {
        {"a /= b; c^d; e./=f",
         "<identifier>(a) != <identifier>(b) ; <identifier>(c) .^ "
         "<identifier>(d) ; <identifier>(e) .!= <identifier>(f)",
         {}},
        {"x = 1 @ a\n comment @ y", "<identifier>(x) = <int>(1) <identifier>(y)", {}},
        {"IF X EQ y; ENDIF;", "if <identifier>(x) == <identifier>(y) ; endif ;", {}},
        {"a .EQ b .eqv c .Not d .ne e .xor f .and g .or h",
         "<identifier>(a) .== <identifier>(b) .eqv <identifier>(c) .not <identifier>(d) .!= "
         "<identifier>(e) .xor <identifier>(f) .&& <identifier>(g) .|| <identifier>(h)",
         {}},
        {".ge .gt .le .lt .*. .* ./ .^ .' .< .<= .> .>= .==", ".>= .> .<= .< ** .* ./ .^ .' .< .<= .> .>= .==", {}},
        {"$+ $~ $| $< $<= $== $>= $> $/= $", "#210 #211 #212 #220 #221 #222 #223 #224 #225 $", {}},
        {".$< .$<= .$== .$>= .$> .$/=", "#226 #227 #228 #229 #230 #231", {}},
        {"a!;;b % c *~ d * e | f ~ g ^ h",
         "<identifier>(a) ! ;; <identifier>(b) % <identifier>(c) "
         "*~ <identifier>(d) * <identifier>(e) | <identifier>(f) ~ "
         "<identifier>(g) .^ <identifier>(h)",
         {}},
        {"a.'b", "<identifier>(a) .' * <identifier>(b)", {}},
        // Characters read ahead to tell forms apart are all given back.
        {"a.e", "<identifier>(a) . <identifier>(e)", {}},
        {"x.xo y", "<identifier>(x) . <identifier>(xo) <identifier>(y)", {}},
        {"p.$/q", "<identifier>(p) . $ / <identifier>(q)", {}},
        {"$=1", "$ = <int>(1)", {}},
        {"1.5d3 1./x", "<double>(1.5e3) <double>(1.) / <identifier>(x)", {}},
        // Strings: a newline belongs to the string, joining needs a backslash.
        {"\"ab\ncd\" x", "<string>(ab\\x0Acd) <identifier>(x)", {}},
        {"\"a\"\\ \"b\" \"c\"", "<string>(ab) <string>(c)", {}},
        {"\"\\g\\l\\065\\z\\x41\"", "<string>(\\x07\\x0AAzA)", {}},
    };
    RunCases(cases, true);
}

TEST(Scanner, LineNumbersOfTokens)
{
    ScanResult r = ScanText("a\n/* x\n y */ b // c\n\"s\n t\" // \n c\n", true);
    EXPECT_EQ(r.tokens, "<identifier>(a) <identifier>(b) <string>(s\\x0A t) <identifier>(c)");
    EXPECT_EQ(r.lines, (std::vector<int>{1, 3, 5, 6}));
}

TEST(Scanner, CharacterLiteralsAndUnquotedStrings)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    YvScanResetForTests();
    YvOpenSourceText("'a' '\\n' 'xy \"q\\tr\" one two;rest  more words, end\nnext");
    FYvScanInit("t.yv");
    // The opening quote arrives as a transpose token; only then does the caller ask for the rest
    // as a character literal, whose text is the character code in decimal.
    EXPECT_EQ(IYvScanToken(), YVTK_TRANSPOSE);
    EXPECT_EQ(IYvScanGetSingleQuotedString(), YVTK_INTCONST);
    EXPECT_STREQ(SYvScanText(), "97");
    EXPECT_EQ(IYvScanToken(), YVTK_TRANSPOSE);
    EXPECT_EQ(IYvScanGetSingleQuotedString(), YVTK_INTCONST);
    EXPECT_STREQ(SYvScanText(), "10");
    EXPECT_EQ(IYvScanToken(), YVTK_TRANSPOSE);
    EXPECT_EQ(IYvScanGetSingleQuotedString(), YVTK_INTCONST);
    // Only the x of 'xy is consumed (code 120), which leaves y to be the next token.
    EXPECT_STREQ(SYvScanText(), "120");
    EXPECT_EQ(capture.messages, std::vector<std::string>{"t.yv (1): ending ' missing for character literal"});
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT); // y
    // Quoted: escapes only when asked for.
    EXPECT_EQ(IYvScanUnquotedString(0, 0, ""), YVTK_STRCONST);
    EXPECT_STREQ(SYvScanText(), "q\\tr");
    EXPECT_EQ(IYvScanUnquotedString(0, 0, ""), YVTK_STRCONST);
    EXPECT_STREQ(SYvScanText(), "one");
    EXPECT_EQ(IYvScanUnquotedString(0, 0, ""), YVTK_STRCONST);
    EXPECT_STREQ(SYvScanText(), "two");
    // The semicolon ended the unquoted string before it and was left unread.
    EXPECT_EQ(IYvScanToken(), YVTK_SEMICOLON);
    EXPECT_EQ(IYvScanUnquotedString(0, 1, ","), YVTK_STRCONST);
    // With these arguments blanks no longer end the string, and the two after "rest" shrink to
    // one. It stops before the comma, so the next call yields an empty string and the comma is
    // still there as a token.
    EXPECT_STREQ(SYvScanText(), "rest more words");
    EXPECT_EQ(IYvScanUnquotedString(0, 1, ","), YVTK_STRCONST);
    EXPECT_STREQ(SYvScanText(), "");
    EXPECT_EQ(IYvScanToken(), YVTK_COMMA);
    EXPECT_EQ(IYvScanUnquotedString(0, 0, ""), YVTK_STRCONST);
    EXPECT_EQ(IYvScanExtendUnquotedString('x'), 0);
    EXPECT_STREQ(SYvScanText(), "end");
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_EQ(IYvScanExtendUnquotedString('x'), 0);
    EXPECT_EQ(IYvLineNo(), 2);
    IYvScanExit();
    YvOpenSourceFile(nullptr);
}

TEST(Scanner, SpaceModeAndLimits)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    YvScanResetForTests();
    // Long enough to be reported as well as cut, unlike the 70 characters in LanguageTokens.
    std::string longName(3000, 'q');
    std::string longString = "\"" + std::string(2100, 's') + "\"";
    std::string text = "a b\"x\" \"y\" " + longName + " " + longString;
    YvOpenSourceText(text.c_str());
    YvSetGaussMode(1);
    FYvScanInit("t.yv");
    YvSetSpaceMode(1);
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_EQ(IYvScanToken(), YVTK_G_SPACE);
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_EQ(IYvScanToken(), YVTK_STRCONST); // no joining in space mode
    EXPECT_STREQ(SYvScanText(), "x");
    EXPECT_EQ(IYvScanToken(), YVTK_G_SPACE);
    EXPECT_EQ(IYvScanToken(), YVTK_STRCONST);
    // Must come before the long name is read, or the blank in front of it would be returned as a
    // token first.
    YvSetSpaceMode(0);
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_EQ(IYvScanTextLength(), 60u);
    EXPECT_EQ(IYvScanToken(), YVTK_STRCONST);
    EXPECT_EQ(IYvScanTextLength(), 2048u);
    const char *t = SYvScanText();
    // Looks beyond the 2048 characters kept of 2100: two zero bytes follow the text, then a byte
    // of 1, so the text buffer must reach at least index 2050.
    EXPECT_EQ(t[2048], 0);
    EXPECT_EQ(t[2049], 0);
    EXPECT_EQ(t[2050], 1);
    EXPECT_EQ(IYvScanToken(), YVTK_EOF);
    EXPECT_EQ(capture.messages, (std::vector<std::string>{"t.yv (1): symbol too long", "t.yv (1): symbol too long"}));
    // Each of the two "symbol too long" messages counts as an error.
    EXPECT_EQ(IYvScanExit(), 2);
    // The test of character literals never sets the mode itself and would scan differently if this
    // were left on.
    YvSetGaussMode(0);
    YvOpenSourceFile(nullptr);
}
