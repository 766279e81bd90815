// Globals own the values the compiler gives them, and closing or reopening
// the code unit frees those values when no run has freed them (the leak
// shows in the sanitizer build).
#include <gtest/gtest.h>

#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvsource.h"

namespace {

const char kGlobals[] = "decl g_grid[2][3];\n"
                        "decl g_text = \"text\";\n"
                        "decl g_list = {1, \"two\", <3, 4>};\n"
                        "const decl c_mat = <5, 6>;\n"
                        "class A { static decl s_mat = <7, 8>; A(); };\n";

void Compile(const std::string &source)
{
    YvParseStateReset();
    YvScanResetForTests();
    YvOpenCode();
    YvOpenSourceText(source.c_str());
    IYvParse();
    IYvScanExit();
    YvOpenSourceFile(nullptr);
}

TEST(GlobalValuesLifetime, CompiledGlobalsOwnTheirContent)
{
    yvtest::HostCapture capture{yvtest::HostCapture::kNoPipes};
    Compile(kGlobals);
    for (const char *name : {"g_grid", "g_text", "g_list", "c_mat"}) {
        YvSymbol *s = YvSymFindGlobal(name, nullptr, 0);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->val.type & YVF_OWNED) << name;
    }
    YvSymbol *a = YvSymFindGlobal("A", nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->val.w1, 1);
    EXPECT_TRUE(a->val.members[0].val.type & YVF_OWNED);
    YvCloseCode();
    YvParseStateReset();
}

TEST(GlobalValuesLifetime, ReopeningAndClosingTheUnitFreeTheValues)
{
    yvtest::HostCapture capture{yvtest::HostCapture::kNoPipes};
    Compile(kGlobals);
    Compile(std::string(kGlobals) + "main() { x = ; }\n"); // the unit left open is emptied
    EXPECT_GT(YvParseState().cErrors, 0);
    YvCloseCode();
    YvParseStateReset();
}

} // namespace
