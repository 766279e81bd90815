// Every writer replaces its file only after a complete write: writes that
// fail after any number of bytes, a rename that fails and a full disk leave
// the old files as they were, no temporary behind, and a failure result.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "builtin_values.h"
#include "data_file_test_util.h"
#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

using yvtest::folderBytes;
using yvtest::MemoryFolderTest;

namespace {

double oldValue(int i, int t) { return 10 * i + t; }
double newValue(int i, int t) { return -1.5 * i - t; }

struct DataCase {
    const char *file;
    int type;
    bool named; // loads back with its names and sample
};
const DataCase kDataCases[] = {
    {"d.in7", DATA_IN7, true},       {"o.dat", DATA_ASCII_BY_OBS, false}, {"v.dat", DATA_ASCII_BY_VAR, false},
    {"a.dat", DATA_ASCII_DAT, true}, {"f.dat", DATA_FMT96, true},         {"p.dht", DATA_DHT, true},
    {"s.xls", DATA_XLS, true},       {"s.wks", DATA_WKS, true},           {"s.wk1", DATA_WKS, true},
    {"s.csv", DATA_CSV, true},       {"l.lst", DATA_LISTING, false},
};

} // namespace

class AtomicWriters : public MemoryFolderTest {
protected:
    void TearDown() override
    {
        AtomicFileFailAfter(-1);
        MemoryFolderTest::TearDown();
    }

    // Runs save with writes failing after n bytes, for n = 0, 1, ... until it
    // goes through: each failed save returns 0, says so (with message set)
    // and leaves the folder as it was. Then each rename, sync and close the
    // save makes fails in turn, with the same outcome.
    void FailEverywhere(const std::string &what, const std::function<int()> &save, bool message = true,
                        bool appends = false)
    {
        for (long long n = 0;; ++n) {
            ASSERT_LT(n, 1 << 20) << what;
            const auto before = folderBytes(dir_);
            messages().clear();
            AtomicFileFailAfter(n);
            const int r = save();
            AtomicFileFailAfter(-1);
            if (r != 0) {
                // The first budget that lets the save through is the size
                // of its largest file (of what it appended).
                size_t largest = 0;
                for (const auto &[name, bytes] : folderBytes(dir_))
                    if (!before.count(name) || before.at(name) != bytes)
                        largest = std::max(largest, appends ? bytes.size() - before.at(name).size() : bytes.size());
                EXPECT_EQ(static_cast<size_t>(n), largest) << what;
                break;
            }
            ASSERT_EQ(folderBytes(dir_), before) << what << " failing after " << n << " bytes";
            if (message) {
                ASSERT_FALSE(messages().empty()) << what << " failing after " << n << " bytes";
            }
        }
        FailEachCall(what, save, message);
    }

    static const char *opName(AtomicOp op)
    {
        return op == AtomicOp::Rename ? "rename"
            : op == AtomicOp::Fsync   ? "fsync"
            : op == AtomicOp::Link    ? "link"
                                      : "fclose";
    }

    // Each call of rename, fsync and fclose fails in turn; the save then ends
    // all old with a failure, and once every call has failed it goes through.
    void FailEachCall(const std::string &what, const std::function<int()> &save, bool message = true)
    {
        for (AtomicOp op : {AtomicOp::Rename, AtomicOp::Fsync, AtomicOp::Fclose, AtomicOp::Link}) {
            for (int n = 0;; ++n) {
                ASSERT_LT(n, 100) << what;
                const auto before = folderBytes(dir_);
                messages().clear();
                AtomicFileFailCall(op, n);
                const int r = save();
                const int calls = AtomicFileCalls(op);
                AtomicFileFailCall(op, -1);
                if (n >= calls) {
                    EXPECT_NE(r, 0) << what << " making " << calls << " " << opName(op) << " calls";
                    break;
                }
                EXPECT_EQ(r, 0) << what << " failing " << opName(op) << " call " << n;
                ASSERT_EQ(folderBytes(dir_), before) << what << " failing " << opName(op) << " call " << n;
                if (message) {
                    ASSERT_FALSE(messages().empty()) << what << " failing " << opName(op) << " call " << n;
                }
            }
        }
    }
};

TEST_F(AtomicWriters, DataFilesKeepTheOldFileWhereverAWriteFails)
{
    Database *old = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    Database *fresh = makeDb(SampleRecord{2000, 1, 2001, 2, 4}, {"A", "B"}, newValue);
    for (const DataCase &c : kDataCases) {
        const std::string name = path(c.file);
        ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0), 1) << c.file;
        FailEverywhere(c.file, [&] { return SaveData(fresh, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0); });
        if (!c.named)
            continue;
        int type = 0;
        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
        ASSERT_NE(back, nullptr) << c.file;
        EXPECT_EQ(back->mData[0][0], 0) << c.file;
        EXPECT_EQ(back->mData[1][5], -6.5) << c.file;
        DbClose(back);
    }
    // Appending to ".in7"/".bn7" is all or nothing too.
    FailEverywhere(
        "appended d.in7", [&] { return SaveData(old, path("d.in7").c_str(), DATA_IN7, nullptr, 0, nullptr, 1, 0); },
        true, true);
}

TEST_F(AtomicWriters, MatrixFilesAndGraphicsKeepTheOldFile)
{
    double row0[] = {1, 2.5}, row1[] = {-3, 4};
    double *m[] = {row0, row1};
    const std::string text = path("m.mat");
    ASSERT_EQ(FPrintMatFile(text.c_str(), m, 1, 2), 1);
    FailEverywhere("text matrix", [&] { return FPrintMatFile(text.c_str(), m, 2, 2); });

    for (const char *file : {"b.fmt", "t.mat"}) {
        const std::string name = path(file);
        auto savemat = [&](int rows) {
            yvbuiltins::Args args{yvtest::Str(name),
                                  yvtest::Mat(rows, 2, std::vector<double>(static_cast<size_t>(2 * rows), 2.5))};
            yvbuiltins::Result rtn;
            yvtest::Builtin("savemat")(&rtn, &args, args.count());
            return rtn.v.w1;
        };
        ASSERT_EQ(savemat(1), 1) << file;
        FailEverywhere(std::string("savemat ") + file, [&] { return savemat(2); });
    }

    DrawResetForTests();
    GDIautoForget();
    for (int eps : {1, 0}) {
        const std::string name = path(eps ? "g.eps" : "g.ps");
        ASSERT_EQ(GDIsaveAsPostScriptFile(name.c_str(), nullptr, eps, 0), 1);
        FailEverywhere(
            name, [&] { return GDIsaveAsPostScriptFile(name.c_str(), nullptr, eps, 3); }, false);
    }
    Drawing *d = DrawingOpen();
    const std::string vpl = path("g.vpl");
    ASSERT_EQ(DrawingWrite(vpl.c_str(), d), 1);
    d->iPaperPercent = 50;
    FailEverywhere(
        "g.vpl", [&] { return DrawingWrite(vpl.c_str(), d); }, false);
    DrawResetForTests();
    GDIautoForget();
}

// On a small filesystem filled to the last byte every writer fails, and
// every old file stays whole. Mounting needs root (as CI runs).
TEST_F(AtomicWriters, AFullDiskKeepsEveryOldFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small filesystem needs root";
    const std::string disk = path("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem here: " << std::strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{disk};

    Database *old = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    Database *big = makeDb(SampleRecord{1, 1, 4000, 1, 1}, {"A", "B", "C"}, newValue);
    std::vector<std::function<int()>> saves;
    for (const DataCase &c : kDataCases) {
        const std::string name = disk + "/" + c.file;
        ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0), 1) << c.file;
        saves.push_back([=] { return SaveData(big, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0); });
    }
    const std::string eps = disk + "/g.eps";
    ASSERT_EQ(GDIsaveAsPostScriptFile(eps.c_str(), nullptr, 1, 0), 1);
    saves.push_back([=] { return GDIsaveAsPostScriptFile(eps.c_str(), nullptr, 1, 3); });

    // Fill the disk.
    FILE *filler = std::fopen((disk + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) { }
    std::fclose(filler);

    const auto before = folderBytes(disk);
    for (size_t k = 0; k < saves.size(); ++k) {
        messages().clear();
        EXPECT_EQ(saves[k](), 0) << "save " << k;
        EXPECT_EQ(folderBytes(disk), before) << "save " << k;
    }
}

// The new file takes the old one's place: through a link, the file the link
// names is replaced and the link stays; the old permissions stay.
TEST_F(AtomicWriters, TheNewFileTakesTheOldOnesPlace)
{
    double row[] = {1, 2};
    double *m[] = {row};
    const std::string real = path("real.mat"), link = path("link.mat");
    ASSERT_EQ(FPrintMatFile(real.c_str(), m, 1, 1), 1);
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(FPrintMatFile(link.c_str(), m, 1, 2), 1);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read("real.mat").substr(0, 4), "1 2\n");
    EXPECT_EQ(folderBytes(dir_).size(), 2u);
}
