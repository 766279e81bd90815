/*
 * Checks how source and include names are turned into paths, how source characters are read and
 * pushed back, and how mode flags and argument lists are kept. The path tests open small files
 * below kSearch and compare the path that comes back with the stream. The include path, the open
 * source, the scanner and YV4PATH outlive a single test, so the fixture resets them around each
 * one. Tests that open main sources also hold a HostCapture, which collects the messages and turns
 * a fatal exit into an exception.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

const std::string kSearch = std::string(YV_TEST_DATA_DIR) + "/scanner/search";

// Runs one search and gives the path it ended with ("" + null stream when
// nothing opened, the tried path after "!").
std::string Search(const std::string &name, int fRel, int fAsGiven, const char *ext)
{
    // The search must leave a terminated text in dst even when it opens nothing, because the
    // failure branch below reads it.
    char dst[YV_PATH_SIZE];
    FILE *fp = YvFileOpenSearch(name.c_str(), fRel, fAsGiven, dst, sizeof dst, ext);
    if (!fp)
        return "!" + std::string(dst);
    std::fclose(fp);
    return dst;
}

class IncludePath : public ::testing::Test {
protected:
    // Saves YV4PATH before a test changes it and starts with an empty include path, so the
    // settings of the machine or of an earlier test do not reach the expected paths.
    void SetUp() override
    {
        YvScanResetForTests();
        YvSetIncludePath(nullptr);
        const char *env = std::getenv("YV4PATH");
        hadEnv_ = env != nullptr;
        if (env)
            savedEnv_ = env;
    }
    void TearDown() override
    {
        if (hadEnv_)
            setenv("YV4PATH", savedEnv_.c_str(), 1);
        else
            unsetenv("YV4PATH");
        YvSetIncludePath(nullptr);
        YvOpenSourceFile(nullptr);
        YvScanResetForTests();
    }
    // Tells a variable that was not set from one set to an empty text; TearDown unsets the first
    // and restores the second.
    bool hadEnv_ = false;
    // A copy, since the pointer from getenv may no longer hold after setenv or unsetenv.
    std::string savedEnv_;
};

} // namespace

TEST_F(IncludePath, DefaultFromEnvironmentOrProgramDirectory)
{
    // Both ':' and ';' separate directories on input; the stored path uses ';' alone and, unlike
    // one built by YvSetIncludePath, has no separator at its end.
    setenv("YV4PATH", "/a:/b;c", 1);
    YvGetIncludePathDefault();
    EXPECT_STREQ(YvGetIncludePath(), "/a;/b;c");
    // Without YV4PATH: PREFIX/include;PREFIX for a program in PREFIX/bin.
    unsetenv("YV4PATH");
    YvGetIncludePathDefault();
    std::string prefix = YV_TEST_BINARY_DIR;
    EXPECT_EQ(YvGetIncludePath(), prefix + "/include;" + prefix);
}

TEST_F(IncludePath, SetPutsNewDirectoriesInFront)
{
    EXPECT_STREQ(YvGetIncludePath(), "");
    YvSetIncludePath("a");
    // The new directories keep their own order in front of the old ones: "a;" becomes "b;c;a;".
    YvSetIncludePath("b:c");
    EXPECT_STREQ(YvGetIncludePath(), "b;c;a;");
    // An empty text adds nothing, while null further down clears the whole path.
    YvSetIncludePath("");
    EXPECT_STREQ(YvGetIncludePath(), "b;c;a;");
    YvSetIncludePath("d;");
    EXPECT_STREQ(YvGetIncludePath(), "d;b;c;a;");
    YvSetIncludePath(nullptr);
    EXPECT_STREQ(YvGetIncludePath(), "");
}

TEST_F(IncludePath, FileSearchOrder)
{
    // The empty elements around the directory must not disturb the searches below.
    YvSetIncludePath((";;" + kSearch + "/inc;;").c_str());
    // Relative to the file being scanned first, then as given.
    FYvScanInit((kSearch + "/src/main.yv").c_str());
    EXPECT_EQ(Search("sub.h", 1, 1, nullptr), kSearch + "/src/sub.h");
    EXPECT_EQ(Search("sub", 1, 0, ".h"), kSearch + "/src/sub.h");
    // A name that brings its own directory is opened as it stands, even with fAsGiven 0.
    EXPECT_EQ(Search(kSearch + "/sub.h", 1, 0, nullptr), kSearch + "/sub.h");
    IYvScanExit();
    // Along the path; the element gets a slash unless it has one.
    EXPECT_EQ(Search("only.h", 0, 0, nullptr), kSearch + "/inc/only.h");
    EXPECT_EQ(Search("only", 0, 0, ".h"), kSearch + "/inc/only.h");
    YvSetIncludePath((kSearch + "/inc/").c_str());
    EXPECT_EQ(Search("only.h", 0, 0, nullptr), kSearch + "/inc/only.h");
    // A name with an extension never gets the default one.
    EXPECT_EQ(Search("only.x", 0, 0, ".h"), "!only.x");
    // The tried path shows that the default extension was added before the last attempt.
    EXPECT_EQ(Search("nothing", 1, 1, ".h"), "!nothing.h");
}

TEST_F(IncludePath, SearchNeverWritesPastTheBuffer)
{
    YvSetIncludePath((kSearch + "/inc").c_str());
    char small[12];
    std::memset(small, 'z', sizeof small);
    // The buffer is declared as 8 of its 12 bytes: "only.h" needs 7 with its terminator, and
    // small[8] is the first byte that must stay untouched.
    EXPECT_EQ(YvFileOpenSearch("only.h", 0, 0, small, 8, nullptr), nullptr);
    EXPECT_STREQ(small, "only.h"); // the last try fits, the path ones did not
    EXPECT_EQ(small[8], 'z');
    EXPECT_EQ(YvFileOpenSearch("only.h", 0, 0, nullptr, 0, nullptr), nullptr);
}

TEST_F(IncludePath, MainSourceOpening)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    ASSERT_EQ(YvOpenSourceFile((kSearch + "/prog").c_str()), 1);
    EXPECT_EQ(std::string(YvGetSourceFilename()), kSearch + "/prog.yv");
    EXPECT_EQ(IYvGetSource(), 'P');
    // The file holds one character, so the second read already reports the end as -1.
    EXPECT_EQ(IYvGetSource(), -1);
    ASSERT_EQ(YvOpenSourceFile((kSearch + "/prog.src").c_str()), 1);
    EXPECT_EQ(IYvGetSource(), 'S');
    // Found along the include path.
    YvSetIncludePath(kSearch.c_str());
    ASSERT_EQ(YvOpenSourceFile("prog"), 1);
    EXPECT_EQ(std::string(YvGetSourceFilename()), kSearch + "/prog.yv");
    // The name "stdin" and a null name both succeed and leave no file name behind.
    EXPECT_EQ(YvOpenSourceFile("stdin"), 1);
    EXPECT_EQ(YvGetSourceFilename(), nullptr);
    EXPECT_EQ(YvOpenSourceFile(nullptr), 1);
    EXPECT_EQ(YvGetSourceFilename(), nullptr);
    // Checked before the failing call, so it proves that the successful openings were silent.
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(YvOpenSourceFile("no_such_program"), 0);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"Failed to open file"});
}

TEST_F(IncludePath, TextMarkersOfSources)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    ASSERT_EQ(YvOpenSourceFile((kSearch + "/bom.yv").c_str()), 1);
    // The first character read is the text after the marker, not a byte of the marker.
    EXPECT_EQ(IYvGetSource(), 'U');
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].find("Need Unicode version of Yv to handle UTF8 strings correctly"),
              std::string::npos);
    EXPECT_THROW(YvOpenSourceFile((kSearch + "/wide.yv").c_str()), yvtest::FatalExit);
    EXPECT_NE(capture.messages.back().find("Can only read ASCII and UTF8 files"), std::string::npos);
}

TEST_F(IncludePath, PushedBackSourceCharacters)
{
    YvOpenSourceText("a\xff");
    YvUnGetSource('x');
    // Only one character can wait: 'y' replaces 'x', and the read after it goes on with 'a'.
    YvUnGetSource('y');
    EXPECT_EQ(IYvGetSource(), 'y');
    EXPECT_EQ(IYvGetSource(), 'a');
    // Pushing back 0 leaves nothing waiting, so the next read takes the source again.
    YvUnGetSource(0);
    EXPECT_EQ(IYvGetSource(), 0xFF); // a byte, not the end
    EXPECT_EQ(IYvGetSource(), -1);
}

TEST_F(IncludePath, ModeFlagsAndArgumentLists)
{
    YvSetGaussMode(1);
    EXPECT_EQ(YvIsGaussMode(), 1);
    // Switching GAUSS mode on also makes names case-insensitive; the setter below returns that
    // earlier 1.
    EXPECT_EQ(YvIsCaseInsensitive(), 1);
    EXPECT_EQ(YvSetCaseInsensitive(0), 1);
    YvSetGaussMode(0);
    EXPECT_EQ(YvIsCaseInsensitive(), 0);

    char a[] = "prog.yv", b[] = "x";
    char *args[] = {a, b};
    YvSetYvArgs(2, args);
    int count = 0;
    char **strings = nullptr;
    YvGetYvArgs(&count, &strings);
    ASSERT_EQ(count, 2);
    // The list is copied, so its strings must have other addresses than the caller's.
    EXPECT_NE(strings[0], a);
    EXPECT_STREQ(strings[0], "prog.yv");
    EXPECT_STREQ(strings[1], "x");
    YvSetYvArgs(0, nullptr);
    YvGetYvArgs(&count, &strings);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(strings, nullptr);

    YvSetMainArgs(2, args);
    YvGetMainArgs(&count, &strings);
    EXPECT_EQ(count, 2);
    // Here the caller's array itself is kept. It is local to this test, so the list is cleared
    // before the array goes out of scope.
    EXPECT_EQ(strings, args);
    YvSetMainArgs(0, nullptr);
}
