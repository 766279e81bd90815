// Parse errors and warnings of the compilers with their exact texts, as the
// host receives them.  Each row is a source text and the messages it draws,
// joined by " | " (sources held in memory carry no file name or line).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "compiler_harness.h"

namespace {

// Compiles short source texts and compares the messages that come back, joined into one string,
// with the expected text. A table drives the exact-text checks, and separate tests cover warning
// level zero, nesting depth and calls made with no code unit open. Compilation happens in the
// constructor of yvtest::CompiledUnit, and its destructor closes the code unit and puts shared
// compiler settings back. Units therefore live one at a time, each in its own scope or loop pass.
std::string joined(const std::vector<std::string> &messages)
{
    std::string text;
    // The separator goes in only once text holds something, so it stands between messages: "a" and
    // "b" give "a | b", and an empty list gives "".
    for (const std::string &m : messages)
        text += (text.empty() ? "" : " | ") + m;
    return text;
}

// The messages field holds the complete expected output of a row, warnings included, so an extra
// message fails the row just as a missing one does.
struct ErrorCase {
    const char *source;
    const char *messages;
};

// Rows with several declarations set up the state that the last one breaks. In the enumerator row
// A is 2147483646 and B takes 2147483647, the largest 32-bit integer, so the message names C. The
// next row expects two messages for the single enumerator B, in that order.
const ErrorCase kErrors[] = {
    {"f() { x = 1; }", "'x' undeclared identifier"},
    {"f() { decl x; x << 2; }", "'<<' out of place"},
    {"f() { decl x; x >> 2; }", "'>>' out of place"},
    {"decl m = <[-1][0] = 5>;", "dimension must be >= 1"},
    {"decl m = <1:[-1]3>;", "matrix of constant infinite size"},
    {"decl m = <1, 2 3>;", "elements in a matrix constant must be separated by , or ;"},
    {"decl m[2];", "'[' expected but found ';'"},
    {"const decl N = 5;\nconst decl N = 6;", "'N' redefinition of constant"},
    {"decl v = 1 / 0;", "divide by zero"},
    {"decl v = \"a\" + 1;", "'+' bad operand"},
    {"decl v = w;", "'w' expression must be constant"},
    {"enum { A, B = 1.5 };", "'B' constant expression must be integer"},
    {"enum { A = 2147483646, B, C, D = -1, E };", "'C' enumerator value too large"},
    {"enum { A = 2147483647, B = 1.5 };", "'B' constant expression must be integer | 'B' enumerator value too large"},
    {"decl m[2][2] = \"s\";", "'m' constant expression must be scalar"},
    {"extern decl e = 1;", "'e' cannot initialize external variable"},
    {"f(a, a) { }", "'a' duplicate identifier"},
    {"f(a) { decl a; }", "'a' redefinition of formal parameter"},
    {"f(a, b);\nf(a) { }", "'f' redefinition of argument count"},
    {"f(const a);\nf(a) { }", "'f' redefinition of argument qualifier"},
    {"f() { }\nf() { }", "'f' duplicate identifier"},
    {"f(a) { } g() { f(1, 2); }", "'f' wrong number of arguments: 1 expected, 2 found"},
    {"f(a, b, ...) { } g() { f(1); }", "'f' wrong number of arguments: at least 2 expected, 1 found"},
    {"class A { decl x = 1; };", "'x' can only initialize static members"},
    {"class A { f(); f(); };", "'f' duplicate identifier"},
    {"class A { f() { } };", "'f' member function must have definition outside class"},
    {"class A { static A(); };", "'A' de/constructor cannot be static"},
    {"class A { ~B(); };", "'~B' destructor must have same name as class"},
    {"class A { ~A(x); };", "'~A' destructor may not have any arguments"},
    {"class A { f(); };\nA::f() { }\nA::f() { }", "'A::f' member function already defined"},
    {"class A { f(); };\nA::g() { }", "'g' function member not found"},
    {"class A { f(); };\nstatic A::f() { }", "'A' type specifier unexpected"},
    {"class A { static f(); decl x; };\nA::f() { x = 1; }",
     "'x' static member function can only access static members"},
    {"class A { };\nf() { this; }", "'this' only allowed in non-static member function"},
    {"class A { A(); };\nA::A() { return 1; }", "de/constructor cannot return a value"},
    {"f() { :l :l goto l; }", "'l' duplicate label"},
    {"f() { goto nowhere; }", "'nowhere' undefined label"},
    {"f() { decl x; if (x = 1) ; }", "Warning: assignment in test expression | Warning: isolated ; is empty statement"},
    {"f() { 1 = 2; }", "left-value expected (need storage object)"},
    {"const decl C = 1;\nf() { C = 2; }", "left-value expected (need storage object)"},
    {"f() { switch (1) { default: ; case 1: ; } }", "default must be last case"},
    {"namespace { }", "empty namespaces not supported"},
    {"static extern decl q;", "'extern' type specifier unexpected"},
    {"f() { while (1) { ", "unexpected end of file"},
    {"class A { decl x;", "unexpected end of file"},
    {"const decl D = 1.5;\nf() { D = 2; }", "'D' cannot assign to constant"},
    {"f() { decl x; x = .Foo; }", "'Foo' out of place"},
};

TEST(CompilerErrors, EachFaultDrawsItsMessage)
{
    for (const ErrorCase &c : kErrors) {
        // A new unit for each row keeps symbols apart: names such as f, m and A return in many
        // rows and would otherwise count as duplicates.
        yvtest::CompiledUnit unit(std::string(c.source) + "\n");
        // The source is added to the failure text because the rows have no names of their own.
        EXPECT_EQ(joined(unit.capture.messages), c.messages) << c.source;
    }
}

TEST(CompilerErrors, WarningsAreNotCountedAndSilentAtLevelZero)
{
    // This draws two warnings, one for the assignment in the test and one for the lone semicolon.
    const char *source = "f() { decl x; if (x = 1) ; }\n";
    {
        // The inner scope ends this unit before the next one opens. Its destructor closes the code
        // unit and sets the warning level back to 1, and both are global state that the second
        // unit sets up again.
        yvtest::CompiledUnit warned(source);
        EXPECT_EQ(warned.errors, 0);
        EXPECT_EQ(warned.capture.messages.size(), 2u);
    }
    // The arguments after the source are line numbering off and warning level 0.
    yvtest::CompiledUnit silent(source, false, 0);
    EXPECT_EQ(silent.errors, 0);
    EXPECT_TRUE(silent.capture.messages.empty());
}

std::string repeated(const std::string &piece, int count)
{
    // A count of zero or less leaves the text empty.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Each form of nesting, once as deep as the compilers may go and once far
// deeper: the deep one draws one message and stops the parse, whatever
// follows it.
TEST(CompilerErrors, DeepNestingIsOneErrorNotAStackOverflow)
{
    struct Form {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing; one with a
        // capture would not convert to it.
        std::string (*source)(int depth);
        int allowed; // a depth that still compiles
    };
    // The parameter n counts repeated pieces, which is not always the exact nesting: the calls
    // form wraps one more g( around them, so n = 2 gives g(g(g(0))). The permitted depth depends
    // on the form (300, 450 or 900), so a parser change that reaches the limit sooner shows up in
    // the second check below.
    const Form forms[] = {
        {"parentheses", [](int n) { return "f() { decl x = " + repeated("(", n) + "1" + repeated(")", n) + "; }"; },
         300},
        {"array constants", [](int n) { return "f() { decl x = " + repeated("{", n) + "1" + repeated("}", n) + "; }"; },
         300},
        {"indices", [](int n) { return "f() { decl x = 0; x = " + repeated("x[", n) + "0" + repeated("]", n) + "; }"; },
         300},
        {"calls",
         [](int n) { return "g(a) { return a; }\nf() { g(" + repeated("g(", n) + "0" + repeated(")", n) + "); }"; },
         300},
        {"negations", [](int n) { return "f() { decl x = " + repeated("!", n) + "1; }"; }, 900},
        {"powers", [](int n) { return "f() { decl x = " + repeated("1^", n) + "1; }"; }, 900},
        {"conditions", [](int n) { return "f() { decl x = " + repeated("1?", n) + "1" + repeated(":1", n) + "; }"; },
         300},
        {"assignments", [](int n) { return "f() { decl x; " + repeated("x=", n) + "1; }"; }, 300},
        {"if statements", [](int n) { return "f() { " + repeated("if (1) ", n) + "f(); }"; }, 900},
        {"blocks", [](int n) { return "f() { " + repeated("{", n) + repeated("}", n) + " }"; }, 900},
        {"constant parentheses",
         [](int n) { return "const decl C = " + repeated("(", n) + "1" + repeated(")", n) + ";"; }, 450},
        {"constant signs", [](int n) { return "const decl C = " + repeated("- ", n) + "1;"; }, 900},
        {"constant arrays", [](int n) { return "decl a = " + repeated("{", n) + "1" + repeated("}", n) + ";"; }, 450},
    };
    for (const Form &form : forms) {
        // Names the form in each failure of this pass, since the generated source is too long to
        // print.
        SCOPED_TRACE(form.what);
        {
            // The lines after the nested text contain a fault of their own, the assignment to an
            // undeclared name. A parser that went on after the depth error would report it too, so
            // a single message shows that parsing stopped.
            yvtest::CompiledUnit deep(form.source(100000) + "\nf() { }\nmain() { undeclared = 1; }\n");
            EXPECT_EQ(joined(deep.capture.messages), "expression or statement nested too deeply");
            EXPECT_EQ(deep.errors, 1);
        }
        // This compiles after the deep unit is gone, so it also shows that the abandoned parse
        // does not disturb the next one.
        yvtest::CompiledUnit allowed(form.source(form.allowed) + "\n");
        EXPECT_EQ(joined(allowed.capture.messages), "");
        EXPECT_EQ(allowed.errors, 0);
    }
}

TEST(CompilerErrors, NothingIsParsedWithoutACodeUnit)
{
    // The capture is created directly because a CompiledUnit would open a code unit, which is the
    // very thing that must be absent here.
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    // Closes the code unit so that the calls below do not depend on what ran before.
    YvCloseCode();
    // Parsing without a unit counts as one error while linking imports adds none, so a caller that
    // sums the two results still gets a nonzero total.
    EXPECT_EQ(IYvParse(), 1);
    EXPECT_EQ(IYvParseLinkImports(), 0);
    EXPECT_EQ(IYvGetImportFile("lib", nullptr, 0), 1);
}

} // namespace
