// Saves of data sets whose process dies at every step of the commit: a child
// saves and ends as a crash would just before its n-th rename, sync, unlink
// or link; the parent then loads the set and finds all the old values or all
// the new ones, and nothing the save made left in the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "base/atomic_file.h"
#include "data_file_test_util.h"

using yvtest::DataFileTest;

namespace {

// Every name of a folder (hidden ones too) with its bytes.
std::map<std::string, std::string> listing(const std::string &dir)
{
    std::map<std::string, std::string> files;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return files;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string bytes;
        if (FILE *f = std::fopen((dir + "/" + name).c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                bytes.push_back(static_cast<char>(c));
            std::fclose(f);
        }
        files[name] = bytes;
    }
    closedir(d);
    return files;
}

double oldValue(int i, int t) { return 10 * i + t; }
double newValue(int i, int t) { return -1.5 * i - t; }

const char *opName(AtomicOp op)
{
    switch (op) {
    case AtomicOp::Rename:
        return "rename";
    case AtomicOp::Fsync:
        return "fsync";
    case AtomicOp::Unlink:
        return "unlink";
    default:
        return "link";
    }
}

} // namespace

class AtomicCrash : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        if (geteuid() == 0 && mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=8m,mode=0700") == 0)
            mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            umount2(dir_.c_str(), MNT_DETACH);
        DataFileTest::TearDown();
    }
    bool mounted_ = false;

    // Runs save in a child that crashes before the n-th call of op; true
    // when it crashed there, false when it finished first.
    static bool crashedAt(AtomicOp op, int n, const std::function<int()> &save)
    {
        const pid_t child = fork();
        if (child == 0) {
            AtomicFileCrashAt(op, n);
            _exit(save() == 1 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == kAtomicCrashStatus) << opName(op) << " " << n << " exit " << code;
        return code == kAtomicCrashStatus;
    }
};

TEST_F(AtomicCrash, APairIsAllOldOrAllNewAfterACrashAnywhereInItsSave)
{
    // 3 x 2 old values; 10 x 2 new ones under other names.
    Database *old = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    Database *fresh = makeDb(SampleRecord{2000, 1, 2002, 2, 4}, {"A", "B"}, newValue);
    const struct {
        const char *file;
        int type;
        const char *other; // the other file of the pair, if any
    } kCases[] = {{"d.in7", DATA_IN7, "d.bn7"}, {"p.dht", DATA_DHT, "p.dat"}, {"f.dat", DATA_FMT96, nullptr}};
    for (const auto &c : kCases)
        for (const bool hadOld : {true, false})
            for (const bool backup : {false, true})
                for (AtomicOp op : {AtomicOp::Rename, AtomicOp::Fsync, AtomicOp::Unlink, AtomicOp::Link}) {
                    const std::string name = path(c.file);
                    int n = 0;
                    for (;; ++n) {
                        const std::string where = std::string(c.file) + (hadOld ? " over old" : " new") +
                            (backup ? " with backup" : "") + ", crash at " + opName(op) + " " + std::to_string(n);
                        ASSERT_LT(n, 100) << where;
                        for (const auto &[file, bytes] : listing(dir_))
                            unlink(path(file).c_str());
                        if (hadOld) {
                            ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0), 1) << where;
                            if (backup) { // an old backup to keep or replace
                                ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 1), 1) << where;
                            }
                        }
                        const auto before = listing(dir_);
                        const bool crashed = crashedAt(op, n, [&] {
                            return SaveData(fresh, name.c_str(), c.type, nullptr, 0, nullptr, 0, backup ? 1 : 0);
                        });
                        int type = 0;
                        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
                        const auto after = listing(dir_);
                        if (!crashed) {
                            ASSERT_NE(back, nullptr) << where;
                            EXPECT_EQ(back->cT, 10) << where;
                            DbClose(back);
                            break;
                        }
                        // All old (or nothing, when there was nothing) ...
                        bool isNew = back != nullptr && back->cT == 10;
                        if (!isNew) {
                            if (hadOld) {
                                ASSERT_NE(back, nullptr) << where;
                                ASSERT_EQ(back->cT, 3) << where;
                                ASSERT_EQ(back->cVar, 2) << where;
                                EXPECT_EQ(back->mData[1][2], oldValue(1, 2)) << where;
                            } else {
                                EXPECT_EQ(back, nullptr) << where;
                            }
                            for (const auto &[file, bytes] : before)
                                EXPECT_EQ(after.at(file), bytes) << where;
                        } else {
                            // ... or all new, with the old files as the backups.
                            ASSERT_EQ(back->cVar, 2) << where;
                            EXPECT_EQ(back->mData[1][9], newValue(1, 9)) << where;
                            size_t expected = c.other ? 2 : 1;
                            if (backup && hadOld) {
                                expected *= 2;
                                EXPECT_EQ(after.at(std::string(c.file) + "~"), before.at(c.file)) << where;
                            }
                            EXPECT_EQ(after.size(), expected) << where;
                        }
                        if (back)
                            DbClose(back);
                        for (const auto &[file, bytes] : after)
                            EXPECT_TRUE(file.find(".yv-old") == std::string::npos &&
                                        (file.find(".yv-commit") == std::string::npos || file.back() != 't'))
                                << where << ": " << file << " left";
                    }
                    if (op == AtomicOp::Rename || op == AtomicOp::Fsync) {
                        EXPECT_GT(n, 0) << c.file << " " << opName(op);
                    }
                }
}
