// Backups, checked closing, opening along a search path and bounded
// formatting.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "yvbinio.h"
#include "yvfile.h"
#include "yvtextwin.h"

#include "temp_dir.h"

namespace {

using yvtest::PopCapture;
using yvtest::TempDir;

// An unreadable path yields the marker "<missing>", so a file that is absent compares differently
// from one that is empty.
std::string readAll(const std::string &path)
{
    std::string out;
    FILE *f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return "<missing>";
    // The int keeps EOF distinct from a byte of value 0xFF, which a char could confuse with it.
    for (int c; (c = std::fgetc(f)) != EOF;)
        out += static_cast<char>(c);
    std::fclose(f);
    return out;
}

// With no source file the call still returns 0 and creates no backup. With both present, "new"
// replaces "old" and the source is gone afterwards, so the file is moved rather than copied.
TEST(FileHelpers, BackupReplacesTheOldBackup)
{
    TempDir dir;
    const std::string file = dir.path + "/data.in7";
    EXPECT_EQ(SetBakFile(file.c_str()), 0);
    EXPECT_EQ(readAll(file + "~"), "<missing>");

    dir.file("data.in7", "new");
    dir.file("data.in7~", "old");
    EXPECT_EQ(SetBakFile(file.c_str()), 0);
    EXPECT_EQ(readAll(file + "~"), "new");
    EXPECT_EQ(IFileExist(file.c_str()), 0);
}

TEST(FileHelpers, CheckedCloseReportsFailedWrites)
{
    // Collects the messages raised by the failing closes below; the list keeps growing, so the
    // later counts are cumulative.
    PopCapture pops;
    EXPECT_EQ(FCheckCloseW(nullptr), 1);

    TempDir dir;
    FILE *good = std::fopen((dir.path + "/ok").c_str(), "w");
    std::fputs("fine", good);
    EXPECT_EQ(FCheckCloseW(good), 1);
    EXPECT_TRUE(pops.messages.empty());

    // A write to a read-only stream sets its error indicator.
    FILE *readOnly = std::fopen((dir.path + "/ok").c_str(), "r");
    std::fputc('x', readOnly);
    EXPECT_EQ(FCheckCloseW(readOnly), 0);
    ASSERT_EQ(pops.messages.size(), 1u);
    EXPECT_EQ(pops.messages[0], "Error: An error occurred while writing to disk!");

    // A full disk shows only when the buffered data are flushed by the close.
    FILE *full = std::fopen("/dev/full", "w");
    // The skip leaves the test here, after the checks above have already run.
    if (full == nullptr)
        GTEST_SKIP() << "/dev/full is not available";
    std::fputs("buffered", full);
    // The stream must still be error-free here, otherwise the next check would not prove that the
    // close itself detects the failed flush.
    ASSERT_EQ(std::ferror(full), 0);
    EXPECT_EQ(FCheckCloseW(full), 0);
    EXPECT_EQ(pops.messages.size(), 2u);
}

TEST(FileHelpers, OpenSearchOrder)
{
    TempDir dir;
    const std::string src = dir.path + "/src";
    const std::string inc1 = dir.path + "/inc1";
    // Only this directory ends in a slash. The expected paths inc1 + "/both.yv" and inc2 +
    // "lib.yv" thus cover a separator that is added and one already there.
    const std::string inc2 = dir.path + "/inc2/";
    for (const std::string &d : {src, inc1, inc2})
        ASSERT_EQ(std::system(("mkdir -p '" + d + "'").c_str()), 0);
    dir.file("src/sub.h", "beside");
    dir.file("inc2/lib.yv", "second");
    dir.file("inc1/both.yv", "first");
    dir.file("inc2/both.yv", "second");
    const std::string base = src + "/main.yv";
    // One leading semicolon does not end the search: "lib" is still found in inc2 through this
    // list, whereas ";;" in the cases below stops it.
    const std::string list = ";" + inc1 + ";" + inc2;

    struct Case {
        const char *name;
        const char *base;
        const char *defExt;
        std::string pathList;
        std::string found; // the path left in dst; empty when nothing opens
    };
    // The rows keep raw pointers into base, which must outlive them. "both" exists in inc1 and
    // inc2, so its row shows that the earlier directory wins.
    const Case cases[] = {
        {"sub.h", base.c_str(), "", list, src + "/sub.h"},
        {"sub", base.c_str(), ".h", list, src + "/sub.h"},
        {"lib", base.c_str(), ".yv", list, inc2 + "lib.yv"},
        {"both", nullptr, ".yv", list, inc1 + "/both.yv"},
        {"lib.yv", nullptr, "", ";;" + inc2, ""}, // an empty element ends the list
        {"lib.yv", nullptr, "", inc1 + ";;" + inc2, ""},
    };
    for (const Case &c : cases) {
        char dst[512] = "junk";
        FILE *f = FileOpenSearch(c.name, c.base, 0, dst, sizeof dst, c.defExt, c.pathList.c_str());
        EXPECT_EQ(f != nullptr, !c.found.empty()) << c.name;
        if (f) {
            EXPECT_EQ(std::string(dst), c.found) << c.name;
            std::fclose(f);
        } else {
            // Both failing rows search for "lib.yv", so a new failing row with another name needs
            // a different expectation. The working directory must not contain a lib.yv either.
            EXPECT_STREQ(dst, "lib.yv"); // the name as it is was tried last
        }
    }
}

TEST(FileHelpers, OpenSearchPlainNameAndSmallBuffer)
{
    TempDir dir;
    const std::string full = dir.file("here.yv", "x");
    char dst[512];
    FILE *f = FileOpenSearch(full.c_str(), "elsewhere/main.yv", 0, dst, sizeof dst, ".yv", nullptr);
    ASSERT_NE(f, nullptr); // an absolute name is not put beside the base
    EXPECT_EQ(std::string(dst), full);
    std::fclose(f);

    // A path that does not fit is not tried, and nothing lands past dst.
    char small[8];
    std::memset(small, 'z', sizeof small);
    char guard[4] = {'g', 'g', 'g', '\0'};
    // The size passed is 6 although the array has 8 bytes, which leaves small[6] as a sentinel.
    // The name "here.yv" alone needs 8 bytes with its terminator.
    EXPECT_EQ(FileOpenSearch(full.c_str(), nullptr, 1, small, 6, "", nullptr), nullptr);
    EXPECT_EQ(small[6], 'z');
    EXPECT_STREQ(guard, "ggg");
    EXPECT_EQ(FileOpenSearch("x", nullptr, 1, nullptr, 0, "", nullptr), nullptr);
}

TEST(FileHelpers, SprintfStaysInsideTheBuffer)
{
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    // "12-ab" has five characters, so with the terminator it fills the limit of 6 exactly.
    EXPECT_EQ(Sprintf_s(buf, 6, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buf, "12-ab");
    // On truncation the result is the length stored, 5, not the 10 that standard snprintf would
    // return.
    EXPECT_EQ(Sprintf_s(buf, 6, "%s", "abcdefghij"), 5);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(buf[6], 'z');
    EXPECT_EQ(Sprintf_s(nullptr, 6, "x"), -1);
    EXPECT_EQ(Sprintf_s(buf, 6, nullptr), -1);
    EXPECT_EQ(Sprintf_s(buf, 0, "x"), -1);
}

} // namespace
