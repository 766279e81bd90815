/*
 * Feeds short source texts and a few data files to the scanner and compares the tokens, messages
 * and error counts that come back. Table-driven cases go through RunCases and ScanText; tests of
 * the define table and of nested scans call the scanner directly, in the order reset, open a
 * source, initialise with a file name, read tokens, exit. The defines and the include path outlive
 * a single scan, so the fixture sets the path before a test and resets the scanner after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_harness.h"

using yvtest::ScanResult;
using yvtest::ScanText;

namespace {

const std::string kDir = std::string(YV_TEST_DATA_DIR) + "/scanner";

// One source text and what it must give. Tokens are joined by spaces, with the text in parentheses
// where a token carries one. The error count is held apart from the messages because a warning
// adds a message but no error.
struct PreCase {
    std::string source;
    std::string tokens;
    std::vector<std::string> messages;
    int errors;
};

// The flag picks the dialect for the whole table. The source is printed with a mismatch because
// the failing line is the same for every row.
void RunCases(const std::vector<PreCase> &cases, bool gauss)
{
    for (const PreCase &c : cases) {
        ScanResult r = ScanText(c.source, gauss);
        EXPECT_EQ(r.tokens, c.tokens) << "source: [" << c.source << "]";
        EXPECT_EQ(r.messages, c.messages) << "source: [" << c.source << "]";
        EXPECT_EQ(r.exitErrors, c.errors) << "source: [" << c.source << "]";
    }
}

class Preprocessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        YvSetIncludePath(nullptr);
        YvSetIncludePath((kDir + "/path").c_str());
    }
    void TearDown() override
    {
        // Without this, names defined by one test would still be defined in the next.
        YvSetIncludePath(nullptr);
        YvScanResetForTests();
    }
};

} // namespace

TEST_F(Preprocessor, ConditionalSectionsAndDefines)
{
    const std::vector<PreCase> cases = {
        {"#ifdef U\na\n#else\nb\n#endif\nc\n#endif",
         "<identifier>(b) <identifier>(c)",
         {"t.yv (7): no matching #if"},
         1},
        {"#define D\n#ifndef D\na\n#endif\n#ifdef D\nb\n#ifdef U\nc\n#else\nd\n#endif\n#endif",
         "<identifier>(b) <identifier>(d)",
         {},
         0},
        {"#define D\n#undef D\n#ifdef D\na\n#endif\n#else", "", {"t.yv (6): no matching #if"}, 1},
        // An #else inside a skipped section reads nothing either.
        {"#ifdef U\n#ifdef V\na\n#else\nb\n#endif\nc\n#endif\nd", "<identifier>(d)", {}, 0},
        // Nothing in a skipped section takes effect, not even a pragma.
        {"#ifdef U\n#pragma x\n#include \"nofile\"\n#define Q\n#endif\n#ifdef Q\nq\n#endif\n#pragma", "#121", {}, 0},
        {"#ifdef U\na", "", {"warning: #if... statement not closed"}, 0},
        {"#foo x", "<identifier>(x)", {"t.yv (1): 'foo' unrecognized preprocessor directive"}, 1},
        {"#include \"nofile.h\"\nx", "<identifier>(x)", {"t.yv (1): 'nofile.h' include file not found"}, 1},
        {"#include <abc\nx", "<identifier>(x)", {"t.yv (1): end of include string missing"}, 1},
        // The language has no replacement texts.
        {"#define N 10\nN", "<int>(10) <identifier>(N)", {}, 0},
    };
    RunCases(cases, false);
}

TEST_F(Preprocessor, GaussDirectives)
{
    // Names from #define match in either case, those from #definecs only as written: M becomes 2
    // while m stays an identifier. A trailing comment is not part of the replacement, and of two
    // definitions of N the first stays, without a message.
    const std::vector<PreCase> cases = {
        {"#define N 10\nn + N", "<int>(10) + <int>(10)", {}, 0},
        {"#definecs M 2\nM m", "<int>(2) <identifier>(m)", {}, 0},
        // A replacement is not replaced again.
        {"#DEFINE\tK  3 + k // c\nk;", "<int>(3) + <identifier>(k) ;", {}, 0},
        {"#define N 1\n#define N 2\nn", "<int>(1)", {}, 0},
        {"#ifunix\nu\n#else\nw\n#endif\n#iflight\nl\n#endif\n#_ifdllcall\nd\n#endif\n"
         "#lineson;\n#srcline(1,2);\nz",
         "<identifier>(u) <identifier>(d) <identifier>(z)",
         {},
         0},
        {"#include nofile.src;\nx", "<identifier>(x)", {"t.yv (1): 'nofile.src' include file not found"}, 1},
    };
    RunCases(cases, true);
}

TEST_F(Preprocessor, DefineTableLimitsAndCounts)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    YvScanResetForTests();
    // Plus signs separate the names and the empty one between two of them is dropped, which makes
    // 3.
    YvDefine("A+B++C");
    EXPECT_EQ(IYvScanGetDefineCount(), 3);
    YvDefine("B");
    EXPECT_EQ(IYvScanGetDefineCount(), 3);
    // Cutting the count to 1 keeps A and forgets B, as the scan below shows. X1 to X255 then fill
    // the table to 1 + 255 = 256 names, so X256 is refused with an error and its #ifdef section is
    // skipped.
    IYvScanSetDefineCount(1);
    EXPECT_EQ(IYvScanGetDefineCount(), 1);
    for (int i = 1; i < 256; ++i)
        YvDefine(("X" + std::to_string(i)).c_str());
    EXPECT_EQ(IYvScanGetDefineCount(), 256);
    YvOpenSourceText("#define X256\n#ifdef X256\nno\n#endif\n#ifdef A\na\n#endif\n#ifdef B\nb\n#endif");
    FYvScanInit("t.yv");
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_STREQ(SYvScanText(), "a");
    EXPECT_EQ(IYvScanToken(), YVTK_EOF);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"t.yv (1): 'X256' too many #defines"});
    EXPECT_EQ(IYvScanExit(), 1);
    EXPECT_EQ(IYvScanGetDefineCount(), 0);
    YvOpenSourceFile(nullptr);
}

TEST_F(Preprocessor, IncludeFilesNestAndKeepTheirLines)
{
    YvScanResetForTests();
    std::string mainFile = kDir + "/main.yv";
    ASSERT_EQ(YvOpenSourceFile(mainFile.c_str()), 1);
    ScanResult r = yvtest::ScanOpened(mainFile.c_str(), false);
    EXPECT_EQ(r.tokens,
              "<identifier>(a1) <identifier>(b1) <identifier>(a2) <identifier>(x) "
              "<identifier>(c1) <identifier>(y) <identifier>(bad)");
    // One line number per token, counted in the file the token came from: the count can fall from
    // 3 to 2 to 1 and still be right.
    EXPECT_EQ(r.lines, (std::vector<int>{1, 1, 3, 2, 1, 4, 4}));
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{kDir + "/inc/b.h (1): '$' unrecognized", mainFile + " (4): '@' unrecognized"}));
    EXPECT_EQ(r.exitErrors, 2);
}

TEST_F(Preprocessor, IncludeNestedTooDeeply)
{
    ScanResult r = ScanText("#include \"" + kDir + "/self.h\"\nx");
    EXPECT_EQ(r.tokens, "<identifier>(x)");
    EXPECT_EQ(r.messages, std::vector<std::string>{kDir + "/self.h (1): 'self.h' include files nested too deeply"});
    EXPECT_EQ(r.lines, std::vector<int>{2});
}

TEST_F(Preprocessor, ImportsAreGuarded)
{
    // The second import of imp gives its own token but not imp_body again. A missing import is
    // reported yet leaves the error count at 0, whereas a missing #include counts as an error.
    ScanResult r = ScanText("#import <imp>\n#import <imp>\n#import \"ns::imp\"\n#import <missing>\n"
                            "#import <imp.h>\n#import <dir/>\nend");
    EXPECT_EQ(r.tokens,
              "#164(imp) <identifier>(imp_body) #164(imp) #164(ns::imp) "
              "<identifier>(imp_body) #164(missing) #164(imp.h) <identifier>(imp_body) "
              "#164(dir/) <identifier>(end)");
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{"t.yv (4): 'missing' include file not found",
                                        "t.yv (5): 'imp.h' warning: #import filename has extension"}));
    EXPECT_EQ(r.exitErrors, 0);
}

TEST_F(Preprocessor, FileInsertedInTheMiddleKeepsTheOuterState)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    YvScanResetForTests();
    YvOpenSourceText("#ifdef U\n#else\na\n\nb\n#endif\n");
    FYvScanInit("outer.yv");
    ASSERT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_EQ(IYvLineNo(), 3);
    {
        ScanNested saved;
        // The outer scan stands between a and b with its #else section open. The stray #endif of
        // the inner text must be reported against inner.yv and must not close that section.
        YvScanBeginNested(saved);
        YvOpenSourceText("x\n#endif\n");
        FYvScanInit("inner.yv");
        EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
        EXPECT_EQ(IYvScanToken(), YVTK_EOF);
        YvOpenSourceFile(nullptr);
        YvScanEndNested(saved);
    }
    EXPECT_STREQ(SYvScanFile(), "outer.yv");
    EXPECT_EQ(IYvScanToken(), YVTK_IDENT);
    EXPECT_STREQ(SYvScanText(), "b");
    EXPECT_EQ(IYvLineNo(), 5);
    EXPECT_EQ(IYvScanToken(), YVTK_EOF);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"inner.yv (2): no matching #if"});
    // The error found in the nested scan is still counted after the outer state has come back.
    EXPECT_EQ(IYvScanExit(), 1);
    EXPECT_EQ(capture.messages.size(), 1u); // the outer #if was closed
    YvOpenSourceFile(nullptr);
}
