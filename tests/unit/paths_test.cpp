// Path normalisation, name splitting, file operations and directory listing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "yvfile.h"
#include "yvstring.h"
#include "yvtextwin.h"

#include "temp_dir.h"

namespace {

using yvtest::PopCapture;
using yvtest::TempDir;

// Takes over the table: the names are copied into strings before StrTabFree releases them, so the
// caller must not touch the table afterwards. A null table with count 0 gives an empty list, which
// the mask without a match relies on.
std::vector<std::string> takeList(char **names, int count)
{
    std::vector<std::string> out(names, names + count);
    StrTabFree(names, count);
    return out;
}

// Backslashes become slashes and white space is cut at the end only, so the blank in "lead ing/ok"
// stays. Bytes from 0x7F up must pass unchanged, or UTF-8 names would be damaged.
TEST(Paths, CheckPathNormalises)
{
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"dir\\sub\\name.yv \t", "dir/sub/name.yv"}, {" \t\r\n", ""},    {"", ""}, {"lead ing/ok", "lead ing/ok"},
        {"daten/caf\xC3\xA9", "daten/caf\xC3\xA9"}, // UTF-8 bytes stay
        {"\xE6\x97\xA5 ", "\xE6\x97\xA5"},           {"x\x7F", "x\x7F"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(checkPath(c.in), c.out) << c.in;
    EXPECT_STREQ(checkPathA(nullptr), "");
}

// The limit applies to the path after trimming: YV_MAX_PATH characters followed by two blanks
// still pass. One character more gives an empty path and a message, because a shortened path could
// name a different file.
TEST(Paths, OverlongPathIsRefusedNotCut)
{
    PopCapture pops;
    const std::string fits(YV_MAX_PATH, 'a');
    EXPECT_EQ(std::string(checkPath((fits + "  ").c_str())), fits);
    EXPECT_TRUE(pops.messages.empty());

    const std::string tooLong(YV_MAX_PATH + 1, 'a');
    EXPECT_STREQ(checkPath(tooLong.c_str()), "");
    // Counted before FileOpen is given the same path, so that the one message is checkPath's own.
    ASSERT_EQ(pops.messages.size(), 1u);
    EXPECT_EQ(pops.messages[0].rfind("Error: ", 0), 0u);
    EXPECT_EQ(FileOpen(tooLong.c_str(), "w"), nullptr);
}

// The base starts after the last slash, backslash or colon, and the extension at the last dot
// within the base, dot included. So "a.b/c" has no extension, its dot being in the directory,
// while the whole of ".hidden" counts as one.
TEST(Paths, BaseAndExtension)
{
    struct Case {
        const char *path;
        const char *base;
        const char *ext;
    };
    const Case cases[] = {
        {"a/b.c", "b.c", ".c"},
        {"disk:file", "file", ""},
        {"a:b/c.d", "c.d", ".d"},
        {"a\\b\\c.txt", "c.txt", ".txt"},
        {"a.b/c", "c", ""},
        {"x.tar.gz", "x.tar.gz", ".gz"},
        {"dir/", "", ""},
        {"plain", "plain", ""},
        {".hidden", ".hidden", ".hidden"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(SFileBase(c.path), c.base) << c.path;
        EXPECT_STREQ(SFileExtA(c.path), c.ext) << c.path;
        // Both point into the caller's string.
        const char *base = SFileBaseA(c.path);
        // The upper bound is inclusive because an empty base, as for "dir/", points at the
        // terminating null.
        EXPECT_TRUE(base >= c.path && base <= c.path + std::strlen(c.path));
        // Compares addresses, not text: both functions must return the same position in the path.
        EXPECT_EQ(SFileExt(c.path), SFileExtA(c.path));
    }
}

TEST(Paths, FileOperationsUseTheNormalisedPath)
{
    TempDir dir;
    const std::string a = dir.file("a.txt", "hello");
    // The backslash and the trailing blank would both miss the file if the path reached the system
    // unchanged.
    std::string windowsStyle = dir.path + "\\a.txt ";
    EXPECT_EQ(IFileExist(windowsStyle.c_str()), 1);
    EXPECT_EQ(IFileExistA((dir.path + "/none").c_str()), 0);

    FILE *f = FileOpenA(windowsStyle.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(IFileLength(f), 5);
    std::fclose(f);
    EXPECT_EQ(IFileLength(nullptr), -1);

    // Rename and remove return 0 for success, whereas the existence test returns 1 for yes.
    EXPECT_EQ(IFileRename(windowsStyle.c_str(), (dir.path + "\\b.txt").c_str()), 0);
    EXPECT_EQ(IFileExist(a.c_str()), 0);
    EXPECT_EQ(IFileRemove((dir.path + "/b.txt\t").c_str()), 0);
    EXPECT_EQ(IFileExist((dir.path + "/b.txt").c_str()), 0);
    EXPECT_NE(IFileRemoveA((dir.path + "/b.txt").c_str()), 0);
}

TEST(Paths, ListByMaskMatchesAndSorts)
{
    TempDir dir;
    for (const char *name : {"b.dat", "a.dat", "y.data", "a.b.dat", ".hidden.dat", "c.txt", "x1.dat", "x22.dat"})
        dir.file(name);
    // A directory whose name fits "*.dat"; it must not turn up in any of the lists.
    mkdir((dir.path + "/sub.dat").c_str(), 0700);

    struct Case {
        const char *mask;
        std::vector<std::string> names;
    };
    // "*.dat" takes y.data but not a.b.dat, which needs "*.*.dat". An empty mask acts as "*", a
    // mask without a dot accepts any extension, and letter case matters. Names come in byte order,
    // so a.b.dat precedes a.dat.
    const Case cases[] = {
        {"*.dat", {"a.dat", "b.dat", "x1.dat", "x22.dat", "y.data"}},
        {"x?.dat", {"x1.dat"}},
        {"*", {"a.b.dat", "a.dat", "b.dat", "c.txt", "x1.dat", "x22.dat", "y.data"}},
        {"", {"a.b.dat", "a.dat", "b.dat", "c.txt", "x1.dat", "x22.dat", "y.data"}},
        {"*.*.dat", {"a.b.dat"}},
        {"c", {"c.txt"}},
        {"*.DAT", {}},
    };
    for (const Case &c : cases) {
        // Starts at -1 so that a call which finds nothing and fails to set the count is noticed.
        int count = -1;
        char **names = FileListByMask(dir.path.c_str(), c.mask, &count);
        EXPECT_EQ(count, static_cast<int>(c.names.size())) << c.mask;
        EXPECT_EQ(names == nullptr, c.names.empty()) << c.mask;
        EXPECT_EQ(takeList(names, count), c.names) << c.mask;
    }

    for (const char *ext : {".txt", "txt"}) {
        int count = -1;
        char **names = FileListByExt(dir.path.c_str(), ext, &count);
        EXPECT_EQ(takeList(names, count), std::vector<std::string>{"c.txt"}) << ext;
    }
}

TEST(Paths, ListByPatternLeavesThePathIntact)
{
    TempDir dir;
    dir.file("one.yv");
    dir.file("two.yv");
    dir.file("three.h");
    std::string pattern = dir.path + "/*.yv";
    // A writable copy with its own terminator, so that the comparison below would show if the call
    // cut the pattern at its last slash and left it so.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');

    int count = 0;
    char **names = FileListByMask(buf.data(), nullptr, &count);
    EXPECT_EQ(takeList(names, count), (std::vector<std::string>{"one.yv", "two.yv"}));
    EXPECT_EQ(std::string(buf.data()), pattern);

    // Without a directory part the current directory is listed.
    char *cwd = SGetCwd();
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(IChDir(dir.path.c_str()), 1);
    names = FileListByMask("t*.*", nullptr, &count);
    EXPECT_EQ(takeList(names, count), (std::vector<std::string>{"three.h", "two.yv"}));
    // The working directory belongs to the whole process, so it is put back before the temporary
    // directory goes and other tests run.
    EXPECT_EQ(IChDirA(cwd), 1);
    std::free(cwd);

    // A nonzero start shows that a missing directory resets the count.
    count = 7;
    EXPECT_EQ(FileListByMask((dir.path + "/missing/*.yv").c_str(), nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FileListByMask(nullptr, "*", &count), nullptr);
}

TEST(Paths, DirectoriesAndEnvironment)
{
    TempDir dir;
    char *before = SGetCwdA();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(IChDir(nullptr), 0);
    EXPECT_EQ(IChDir((dir.path + "/nowhere").c_str()), 0);
    ASSERT_EQ(IChDir((dir.path + "\\").c_str()), 1);
    char *inside = SGetCwd();
    ASSERT_NE(inside, nullptr);
    // The temporary directory may be reached through a symbolic link, while the working directory
    // is reported resolved, so the expected path is resolved too.
    char *real = realpath(dir.path.c_str(), nullptr);
    EXPECT_STREQ(inside, real);
    std::free(real);
    std::free(inside);
    EXPECT_EQ(IChDir(before), 1);
    std::free(before);

    setenv("YV_PATHS_TEST", "value", 1);
    EXPECT_STREQ(SGetEnv("YV_PATHS_TEST"), "value");
    unsetenv("YV_PATHS_TEST");
    EXPECT_EQ(SGetEnvA("YV_PATHS_TEST"), nullptr);

    EXPECT_EQ(ISystemCall("exit 0"), 0);
    EXPECT_NE(ISystemCallA("exit 3"), 0);
}

// Looks for the test program by name in the returned directory, so renaming the yv_unit_tests
// binary means changing this test as well.
TEST(Paths, ExePathIsTheProgramsDirectory)
{
    const char *dir = SGetExePath();
    ASSERT_NE(dir, nullptr);
    const std::string self = std::string(dir) + "/yv_unit_tests";
    EXPECT_EQ(IFileExist(self.c_str()), 1) << self;
}

} // namespace
