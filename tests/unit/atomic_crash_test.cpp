// Saves of data sets whose process dies at every step of the commit: a child
// saves and ends as a crash would just before its n-th rename, sync, unlink
// or link; the parent then loads the set and finds all the old values or all
// the new ones, and nothing the save made left in the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "base/atomic_file.h"
#include "data_file_test_util.h"

using yvtest::folderBytes;
using yvtest::MemoryFolderTest;

namespace {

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
    case AtomicOp::Fclose:
        return "fclose";
    default:
        return "link";
    }
}

} // namespace

class AtomicCrash : public MemoryFolderTest {
protected:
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
                for (AtomicOp op :
                     {AtomicOp::Fclose, AtomicOp::Rename, AtomicOp::Fsync, AtomicOp::Unlink, AtomicOp::Link}) {
                    const std::string name = path(c.file);
                    int n = 0;
                    for (;; ++n) {
                        const std::string where = std::string(c.file) + (hadOld ? " over old" : " new") +
                            (backup ? " with backup" : "") + ", crash at " + opName(op) + " " + std::to_string(n);
                        ASSERT_LT(n, 100) << where;
                        for (const auto &[file, bytes] : folderBytes(dir_))
                            unlink(path(file).c_str());
                        if (hadOld) {
                            ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 0), 1) << where;
                            if (backup) { // an old backup to keep or replace
                                ASSERT_EQ(SaveData(old, name.c_str(), c.type, nullptr, 0, nullptr, 0, 1), 1) << where;
                            }
                        }
                        const auto before = folderBytes(dir_);
                        const bool crashed = crashedAt(op, n, [&] {
                            return SaveData(fresh, name.c_str(), c.type, nullptr, 0, nullptr, 0, backup ? 1 : 0);
                        });
                        int type = 0;
                        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
                        const auto after = folderBytes(dir_);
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
                            EXPECT_EQ(after, before) << where;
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
                            EXPECT_NE(file[0], '.') << where << ": " << file << " left";
                    }
                    if (op == AtomicOp::Fsync) {
                        EXPECT_GT(n, 0) << c.file << " " << opName(op);
                    }
                }
}

// A pair left mixed by a crash in a folder the reader may not change loads as
// it lies, without harm, and is settled by the first load that may.
TEST_F(AtomicCrash, ACommitThatCannotBeSettledYetWaitsForALoadThatCan)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to load as another user";
    Database *old = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    Database *fresh = makeDb(SampleRecord{2000, 1, 2002, 2, 4}, {"A", "B"}, newValue);
    const std::string name = path("p.dht");
    ASSERT_EQ(SaveData(old, name.c_str(), DATA_DHT, nullptr, 0, nullptr, 0, 0), 1);
    const auto before = folderBytes(dir_);
    // The ".dat" has its new name, the ".dht" not yet.
    ASSERT_TRUE(crashedAt(AtomicOp::Rename, 1,
                          [&] { return SaveData(fresh, name.c_str(), DATA_DHT, nullptr, 0, nullptr, 0, 0); }));
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    const auto left = folderBytes(dir_);
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int type = 0;
        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
        if (back)
            DbClose(back);
        // Names only: the record is not this user's to read.
        const auto now = folderBytes(dir_);
        bool same = now.size() == left.size();
        for (const auto &[entry, bytes] : left)
            same = same && now.count(entry) == 1;
        _exit(same ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int type = 0;
    Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cT, 3);
    EXPECT_EQ(back->mData[1][2], oldValue(1, 2));
    DbClose(back);
    EXPECT_EQ(folderBytes(dir_), before);
}

// Two processes saving one pair (with backups) at once never mix their files
// or leave any behind: each commit waits for the other's.
TEST_F(AtomicCrash, TwoProcessesSavingOnePairNeverMixIt)
{
    Database *small = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    Database *large = makeDb(SampleRecord{2000, 1, 2002, 2, 4}, {"A", "B"}, newValue);
    for (const char *file : {"p.dht", "d.in7"}) {
        const std::string name = path(file);
        const int type = std::string(file) == "p.dht" ? DATA_DHT : DATA_IN7;
        ASSERT_EQ(SaveData(small, name.c_str(), type, nullptr, 0, nullptr, 0, 1), 1);
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            children[k] = fork();
            if (children[k] == 0) {
                for (int round = 0; round < 30; ++round)
                    if (SaveData(k == 0 ? small : large, name.c_str(), type, nullptr, 0, nullptr, 0, 1) != 1)
                        _exit(1);
                _exit(0);
            }
        }
        for (pid_t c : children) {
            int status = 0;
            waitpid(c, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
        }
        int found = 0;
        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &found, 1);
        ASSERT_NE(back, nullptr) << file;
        ASSERT_TRUE(back->cT == 3 || back->cT == 10) << file;
        EXPECT_EQ(back->mData[1][back->cT - 1], back->cT == 3 ? oldValue(1, 2) : newValue(1, 9)) << file;
        DbClose(back);
        for (const auto &[entry, bytes] : folderBytes(dir_))
            EXPECT_NE(entry[0], '.') << file << ": " << entry << " left";
    }
}

// A record someone else put beside a file names files it has no business
// with: a load leaves them all as they are.
TEST_F(AtomicCrash, ARecordThatNamesOtherFilesChangesNothing)
{
    Database *old = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
    const std::string name = path("p.dht");
    ASSERT_EQ(SaveData(old, name.c_str(), DATA_DHT, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(mkdir(path("other").c_str(), 0700), 0);
    const std::string victim = path("other/victim"), record = path(".p.dht.yv-commit");
    const std::string self = std::string("R") + record + '\0';
    const std::string kRecords[] = {
        "yv-commit\nP\n" + std::string("A") + victim + '\0' + self,                      // a file elsewhere
        "yv-commit\nP\n" + std::string("A") + path("p.dat") + '\0' + "Rrelative" + '\0', // not its own record
        "yv-commit\nC\n" + std::string("E") + path("other/x") + '\0' + self,             // a second name elsewhere
        "yv-commit\nP\n" + std::string("Tother/victim") + '\0' + self,                   // a relative temporary
    };
    for (const std::string &bytes : kRecords) {
        for (const std::string &file : {victim, path("other/.x.yv-old")}) {
            FILE *f = std::fopen(file.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("keep", f);
            std::fclose(f);
        }
        FILE *f = std::fopen(record.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        const auto before = folderBytes(dir_), beforeOther = folderBytes(path("other"));
        int type = 0;
        Database *back = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->mData[1][2], oldValue(1, 2));
        DbClose(back);
        EXPECT_EQ(folderBytes(dir_), before);
        EXPECT_EQ(folderBytes(path("other")), beforeOther);
    }
}
