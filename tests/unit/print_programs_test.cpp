// The print built-ins called from compiled programs: what a program prints
// reaches the host byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "compiler_harness.h"
#include "stdlib/print_internal.h"
#include "yvruntime.h"
#include "yvstdsvc.h"

namespace {

// The closing line break puts the program under test on a line of its own.
const char kDeclarations[] = "extern print(const a1, ...); extern println(const a1, ...); extern sprint(const a1, ...);"
                             " extern format(const a1);\n";

// Compiles and runs the program; what it printed, or the first message.
std::string RunAndCapture(const std::string &source)
{
    // The library is registered afresh before the compile, which must find the functions declared
    // above. The print settings are reset here and again at the end because a program may change
    // them with format().
    YvLibFreeFunctions();
    YvAddLibStd();
    YvAddLibStdIO();
    YvPrintResetSettings();
    std::string out;
    {
        // Messages of the compile are kept in the unit and those of the run in the host, so the
        // two can be told apart below.
        yvtest::CompiledUnit unit(kDeclarations + source + "\n");
        yvtest::HostCapture host;
        if (unit.errors == 0) {
            int iMain = IYvRunStart();
            if (iMain > 0)
                FYvRunMainFunc(iMain, nullptr);
            YvRunFinish();
        }
        // Messages are added in brackets, so an unexpected one makes the comparison fail even when
        // the printed text is right.
        out = host.Output();
        if (!unit.capture.messages.empty())
            out += "[" + unit.capture.messages.front() + "]";
        if (!host.runMessages.empty())
            out += "[" + host.runMessages.front() + "]";
    }
    YvPrintResetSettings();
    YvLibFreeFunctions();
    return out;
}

TEST(PrintPrograms, OutputOfCompiledPrintCalls)
{
    // A format string applies to the argument after it. With format(20) a line holds 20
    // characters: at 6 per number three columns take 18 and a fourth would need 24, so column 3
    // moves to a second block with its own heading. The "%v" form writes values as source text,
    // which is why the string s gains quotes and one more level of backslashes.
    struct Case {
        const char *source;
        const char *output;
    } cases[] = {
        {"main() { decl m = <1, 2; 3, 4>; print(m); println(\"%v\", m); }",
         // println adds no line break after a matrix, even in the "%v" form.
         "\n       1.0000       2.0000\n       3.0000       4.0000\n<1,2;\n 3,4 >"},
        {"main() { println(\"a\", 1, \" \", 2.5); print(\"%8.3f\", 1.5, \"|\", \"%c\", 66, \"\\n\"); }",
         "a1 2.5\n   1.500|B\n"},
        {"main() { decl s = sprint(\"x=\", 3, \"%v\", \"q\\\"\"); println(s, \" \", \"%v\", s); }",
         "x=3\"q\\\"\" \"x=3\\\"q\\\\\\\"\\\"\"\n"},
        {"main() { format(\"%6.2f\"); print(<1.5, .NaN>); format(20); print(<1, 2, 3, 4; 5, 6, 7, 8>); }",
         "\n  1.50  .NaN\n\n// [][0]...[][2]\n  1.00  2.00  3.00\n  5.00  6.00  7.00\n"
         "// [][3]...[][3]\n  4.00\n  8.00\n"},
        {"class P { decl x, m, s; P(); }; P::P() { x = 1; m = <>; s = \"t\"; }"
         " main() { decl p = new P(); print(p); print(\"%v\", p); delete p; }",
         "\n->x = 1\n->m = <>\n->s = t\n::P\n{\n.x = 1;\n.m = <>;\n.s = \"t\";\n}\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunAndCapture(c.source), c.output) << c.source;
}

} // namespace
