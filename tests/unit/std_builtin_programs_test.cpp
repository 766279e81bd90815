// Standard built-ins called from compiled programs: the registered package
// links by name and sees the running function's arguments and classes.
#include <gtest/gtest.h>

#include <string>

#include "compiler_harness.h"
#include "yvruntime.h"
#include "yvstdsvc.h"

namespace {

const char kDeclarations[] = "extern va_arglist(); extern sizerc(const a1); extern isclass(const a1, ...);"
                             " extern range(const a1, const a2, ...);\n";

// Registers the package, compiles the source after the declarations, runs
// main and reads the int global "r".
int RunForR(const std::string &source, std::string *message)
{
    YvLibFreeFunctions();
    YvAddLibStd();
    yvtest::CompiledUnit unit(kDeclarations + source + "\n");
    int r = -1;
    if (unit.errors == 0) {
        int iMain = IYvRunStart();
        if (iMain > 0 && FYvRunMainFunc(iMain, nullptr) != 0) {
            const YvSymbol *s = unit.Symbol("r");
            if (s && YvValType(&s->val) == YVT_INT)
                r = s->val.w1;
        }
        YvRunFinish();
    }
    if (!unit.capture.runMessages.empty())
        *message = unit.capture.runMessages.front();
    YvLibFreeFunctions();
    return r;
}

} // namespace

TEST(StdBuiltinPrograms, ResultsOfCompiledCalls)
{
    struct Case {
        const char *source;
        int r;
    } cases[] = {
        // Extra arguments after one fixed argument.
        {"decl r; f(a, ...) { decl v = va_arglist(); return sizerc(v); }"
         " main() { r = f(1, \"x\", <1, 2>) * 10 + f(1); }",
         20},
        // The class of an object and its base class, by name.
        {"class B { B(); }; class D : B { D(); }; B::B() {} D::D() {}"
         " decl r; main() { decl d = new D(); r = isclass(d, \"D\") * 100 + isclass(d, \"B\") * 10"
         " + isclass(d, \"X\"); delete d; }",
         110},
        {"decl r; main() { r = sizerc(range(0, 1, 0.1)); }", 11},
    };
    for (const Case &c : cases) {
        std::string message;
        EXPECT_EQ(RunForR(c.source, &message), c.r) << c.source << "\n" << message;
    }
}
