// Imports: a header is read where it is imported, and after parsing the
// import is satisfied by compiling its source into the same code unit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler_harness.h"
#include "yvruntime.h"

namespace {

namespace fs = std::filesystem;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
            ("yv_imports_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        YvOpenSourceFile(nullptr);
        IYvScanExit();
        for (int i = 0; i < YvGetSymTabCount(); ++i)
            YvFreeValue(&YvGetSymGloBase()[i].val);
        YvCloseCode();
        YvResetLinkErrors();
        fs::remove_all(dir_);
    }

    void Write(const char *name, const std::string &text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

    // Compiles main.yv and links its imports; returns parse errors plus the
    // link result.
    int Compile()
    {
        YvScanResetForTests();
        YvOpenCode();
        std::string path = (dir_ / "main.yv").string();
        if (!YvOpenSourceFile(path.c_str()))
            return -1;
        int errors = IYvParse();
        return errors + IYvParseLinkImports();
    }

    fs::path dir_;
    yvtest::HostCapture capture{yvtest::HostCapture::kNoPipes};
};

// "<lib>" finds lib.h along the include path; the source lib.yv is then
// found there too and compiled after main.yv.
TEST_F(ImportTest, SourceOfAnImportIsCompiledIntoTheUnit)
{
    fs::create_directories(dir_ / "inc");
    Write("inc/lib.h", "extern twice(a);\n");
    Write("inc/lib.yv", "twice(a) { return a * 2; }\n");
    Write("main.yv", "#import <lib>\ndecl r;\nmain() { r = twice(21); }\n");
    std::string savedPath = YvGetIncludePath();
    YvSetIncludePath((dir_ / "inc").string().c_str());
    int errors = Compile();
    YvSetIncludePath(nullptr);
    YvSetIncludePath(savedPath.c_str());
    for (const std::string &m : capture.messages)
        ADD_FAILURE() << m;
    ASSERT_EQ(errors, 0);
    int iMain = IYvRunStart();
    ASSERT_GT(iMain, 0);
    EXPECT_NE(FYvRunMainFunc(iMain, nullptr), 0);
    const YvSymbol *r = YvSymFindGlobal("r", nullptr, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->val.w1, 42);
    YvRunFinish();
}

TEST_F(ImportTest, MissingImportIsReportedAndFailsTheLink)
{
    Write("main.yv", "#import <nolib>\nmain() { }\n");
    EXPECT_NE(Compile(), 0);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.back(), (dir_ / "main.yv").string() + " (1): Import file not found: nolib");
}

// An object file is looked for before the source: one that is found is
// read (here it is not a valid one) and the source beside it is not
// compiled in its place.
TEST_F(ImportTest, ObjectFileIsTriedBeforeTheSource)
{
    Write("lib.yvo", "not an object file");
    Write("lib.yv", "twice(a) { return a * 2; }\n");
    Write("main.yv", "#import \"lib\"\nmain() { }\n");
    EXPECT_NE(Compile(), 0);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_NE(capture.messages.back().find((dir_ / "lib.yvo").string()), std::string::npos) << capture.messages.back();
    EXPECT_EQ(YvSymFindGlobal("twice", nullptr, 0), nullptr);
}

TEST_F(ImportTest, ErrorInAnImportedFileUndoesIt)
{
    Write("lib.yv", "twice(a) { return a * ; }\n");
    Write("main.yv", "#import \"lib\"\ndecl before;\nmain() { }\n");
    EXPECT_NE(Compile(), 0);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.at(1), (dir_ / "lib.yv").string() + " (1): ';' out of place");
    EXPECT_EQ(YvSymFindGlobal("twice", nullptr, 0), nullptr);
    EXPECT_NE(YvSymFindGlobal("before", nullptr, 0), nullptr);
}

// "#pragma link" compiles the file at once, so its functions are known to
// the code that follows; a file that cannot be linked is an error.
TEST_F(ImportTest, PragmaLinkLoadsTheFileAtOnce)
{
    Write("lib.yv", "twice(a) { return a * 2; }\n");
    Write("main.yv", "#pragma link(\"lib.yv\")\n#pragma link(\"nolib\")\ndecl r;\nmain() { r = twice(4); }\n");
    EXPECT_EQ(Compile(), 1);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0], (dir_ / "main.yv").string() + " (2): Import file not found: nolib");
    EXPECT_EQ(capture.messages[1], (dir_ / "main.yv").string() + " (2): 'nolib' link errors");
    EXPECT_NE(YvSymFindGlobal("twice", nullptr, 0), nullptr);
}

} // namespace
