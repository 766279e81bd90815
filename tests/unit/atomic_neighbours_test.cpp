// Saves, appends and loads as a neighbour meets them: records planted by
// someone else, files changed by another program after a crash, saves made
// through ".." or a linked folder, a second user in a sticky folder, two
// processes saving or appending at once while a third loads, and a save that
// crashes while it settles what an earlier crash left.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/atomic_file.h"
#include "data_file_test_util.h"

using yvtest::folderBytes;
using yvtest::MemoryFolderTest;

namespace {

double oldValue(int i, int t) { return 10 * i + t; }
double newValue(int i, int t) { return -1.5 * i - t; }
double thirdValue(int i, int t) { return 1000 + 7 * i + t; }

struct Format {
    const char *file;
    int type;
    const char *other; // the other file of a pair
};
const Format kFormats[] = {
    {"x.csv", DATA_CSV, nullptr},
    {"d.in7", DATA_IN7, "d.bn7"},
    {"p.dht", DATA_DHT, "p.dat"},
    {"f.dat", DATA_FMT96, nullptr},
};

// What a load found: 0 nothing, else the observations of a whole set
// (3 old, 10 new, 5 third); -1 a set that is not whole.
int whole(Database *db)
{
    if (db == nullptr)
        return 0;
    int found = -1;
    if (db->cVar >= 2) {
        const int cT = db->cT;
        double (*value)(int, int) = cT == 3 ? oldValue : cT == 10 ? newValue : cT == 5 ? thirdValue : nullptr;
        found = value ? cT : -1;
        for (int i = 0; i < 2 && value; ++i)
            for (int t = 0; t < cT; ++t)
                if (db->mData[i][t] != value(i, t))
                    found = -1;
    }
    DbClose(db);
    return found;
}

int loadWhole(const std::string &name)
{
    int type = 0;
    return whole(DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1));
}

// The record a save of base keeps, as a neighbour could write it by hand:
// one entry per (base, identity of the file it claims to have made).
std::string record(const std::string &dir, const std::vector<std::pair<std::string, struct stat>> &entries)
{
    struct stat folder;
    stat(dir.c_str(), &folder);
    std::string bytes = "yv-commit 2\nP\n";
    for (const auto &[base, st] : entries) {
        bytes += "FA " + std::to_string(folder.st_dev) + " " + std::to_string(folder.st_ino) + " 0 0 0 0 0 0 ";
        for (unsigned long long v :
             {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
              static_cast<unsigned long long>(st.st_size), static_cast<unsigned long long>(st.st_mtim.tv_sec),
              static_cast<unsigned long long>(st.st_mtim.tv_nsec), static_cast<unsigned long long>(st.st_uid)})
            bytes += std::to_string(v) + " ";
        bytes += base;
        bytes += '\0';
    }
    return bytes;
}

int runAs(uid_t uid, const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
            _exit(120);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 121;
}

// The sweeps' sizes: the sanitizer build, ten times slower, runs fewer by
// default; the environment may set them either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 100, kStride = 3;
#else
constexpr int kRounds = 1000, kStride = 1;
#endif

int envRounds(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

} // namespace

class AtomicNeighbours : public MemoryFolderTest {
protected:
    Database *old_ = nullptr, *fresh_ = nullptr, *third_ = nullptr, *extra_ = nullptr;
    void SetUp() override
    {
        MemoryFolderTest::SetUp();
        old_ = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
        fresh_ = makeDb(SampleRecord{2000, 1, 2002, 2, 4}, {"A", "B"}, newValue);
        third_ = makeDb(SampleRecord{1990, 1, 1991, 1, 4}, {"P", "Q"}, thirdValue);
        extra_ = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"Z"}, oldValue);
    }
    void clear()
    {
        for (const auto &[file, bytes] : folderBytes(dir_)) {
            const std::string p = path(file);
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                std::system(("rm -rf '" + p + "'").c_str());
            else
                unlink(p.c_str());
        }
    }
    static int save(Database *db, const std::string &name, const Format &f, int append = 0)
    {
        return SaveData(db, name.c_str(), f.type, nullptr, 0, nullptr, append, 0);
    }
    // Runs body in a child that crashes before the n-th call of op; true
    // when it crashed there.
    static bool crashedAt(AtomicOp op, int n, const std::function<int()> &body)
    {
        const pid_t child = fork();
        if (child == 0) {
            AtomicFileCrashAt(op, n);
            _exit(body() == 1 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == kAtomicCrashStatus;
    }
};

// Records a neighbour left beside a file, for each operation and format:
// nothing outside the file's own names changes, the files it names survive,
// and the operation gives whole old or whole new data or refuses.
TEST_F(AtomicNeighbours, PlantedRecordsTouchNothingTheyDidNotMake)
{
    enum Op { Load, Save, Append };
    for (const Format &f : kFormats)
        for (const Op op : {Load, Save, Append})
            for (const int plant : {0, 1}) {
                const std::string where =
                    std::string(f.file) + " op " + std::to_string(op) + " plant " + std::to_string(plant);
                clear();
                ASSERT_EQ(mkdir(path("other").c_str(), 0700), 0);
                write("other/thesis.txt", "thesis");
                write("victim.csv", "victim");
                const std::string name = path(f.file);
                ASSERT_EQ(save(old_, name, f), 1) << where;
                const std::string rec = path(std::string(".") + f.file + ".yv-commit");
                std::string bytes;
                if (plant == 0) {
                    // The old form, naming files by path.
                    bytes = "yv-commit\nC\nR" + path("other/thesis.txt") + '\0' + "R" + rec + '\0';
                } else {
                    // A record in the new form claiming the target and a
                    // file beside it, as if it had made both.
                    struct stat target, victim;
                    ASSERT_EQ(stat(name.c_str(), &target), 0);
                    ASSERT_EQ(stat(path("victim.csv").c_str(), &victim), 0);
                    bytes = record(dir_, {{f.file, target}, {"victim.csv", victim}});
                }
                write(rec.substr(dir_.size() + 1), bytes);
                const auto thesis = read("other/thesis.txt");
                const auto before = read(f.file);
                messages().clear();
                if (op == Load) {
                    EXPECT_EQ(loadWhole(name), 3) << where;
                    // Said once, however often the load looked.
                    int said = 0;
                    for (const auto &m : messages())
                        said += m.find("an unfinished save of " + name + " was left by ") != std::string::npos &&
                            m.find("; not recovered") != std::string::npos;
                    EXPECT_EQ(said, 1) << where;
                } else {
                    const int r = save(op == Save ? fresh_ : extra_, name, f, op == Append);
                    // The save refuses: the record is not its to settle.
                    EXPECT_EQ(r, 0) << where;
                    EXPECT_EQ(read(f.file), before) << where;
                }
                EXPECT_EQ(read("other/thesis.txt"), thesis) << where;
                EXPECT_EQ(read("victim.csv"), "victim") << where;
                EXPECT_EQ(read(rec.substr(dir_.size() + 1)), bytes) << where;
            }
}

// In a sticky shared folder user B plants a record beside user A's file;
// A's own load, save and append leave A's file as it is.
TEST_F(AtomicNeighbours, AnotherUsersRecordInAStickyFolderIsNotSettled)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const uid_t a = 65533, b = 65534;
    ASSERT_EQ(chmod(dir_.c_str(), 01777), 0);
    for (const Format &f : kFormats)
        for (int op = 0; op < 3; ++op) {
            const std::string where = std::string(f.file) + " op " + std::to_string(op);
            clear();
            const std::string name = path(f.file);
            ASSERT_EQ(save(old_, name, f), 1) << where;
            for (const auto &[file, bytes] : folderBytes(dir_))
                ASSERT_EQ(chown(path(file).c_str(), a, a), 0);
            struct stat target;
            ASSERT_EQ(stat(name.c_str(), &target), 0);
            const std::string rec = std::string(".") + f.file + ".yv-commit";
            const std::string bytes = record(dir_, {{f.file, target}});
            ASSERT_EQ(runAs(b,
                            [&] {
                                FILE *out = std::fopen(path(rec).c_str(), "wb");
                                return out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                                        std::fclose(out) == 0
                                    ? 0
                                    : 1;
                            }),
                      0)
                << where;
            const auto before = folderBytes(dir_);
            const int code = runAs(a, [&] {
                if (op == 0)
                    return loadWhole(name) == 3 ? 0 : 1;
                return save(op == 1 ? fresh_ : extra_, name, f, op == 2) == 0 ? 0 : 2;
            });
            EXPECT_EQ(code, 0) << where;
            EXPECT_EQ(folderBytes(dir_), before) << where;
        }
}

// A save killed after the old file got its second name; another program then
// replaces the files by rename. The next load reads the newer files and the
// next save refuses; neither puts the stale old file back.
TEST_F(AtomicNeighbours, ARecoveryNeverOverwritesANewerFile)
{
    for (const Format &f : kFormats)
        for (const bool thenSave : {false, true}) {
            const std::string where = std::string(f.file) + (thenSave ? " save" : " load");
            clear();
            ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0700), 0);
            const std::string name = path(f.file);
            ASSERT_EQ(save(third_, path(std::string("elsewhere/") + f.file), f), 1) << where;
            ASSERT_EQ(save(old_, name, f), 1) << where;
            ASSERT_TRUE(crashedAt(AtomicOp::Rename, 0, [&] { return save(fresh_, name, f); })) << where;
            ASSERT_TRUE(exists(std::string(".") + f.file + ".yv-old")) << where;
            for (const char *file : {f.file, f.other}) {
                if (file) {
                    ASSERT_EQ(rename(path(std::string("elsewhere/") + file).c_str(), path(file).c_str()), 0);
                }
            }
            const auto newer = read(f.file);
            if (thenSave) {
                EXPECT_EQ(save(fresh_, name, f), 0) << where;
            }
            EXPECT_EQ(loadWhole(name), 5) << where;
            EXPECT_EQ(read(f.file), newer) << where;
        }
}

// Saves made through ".." and through a linked folder, killed at every
// rename: the next load through the plain name gives whole old or whole new
// data and leaves no hidden file.
TEST_F(AtomicNeighbours, SavesThroughDotDotAndLinkedFoldersAreRecovered)
{
    for (const Format &f : kFormats)
        for (const char *via : {"sub/../", "link/"}) {
            clear();
            ASSERT_EQ(mkdir(path("sub").c_str(), 0700), 0);
            ASSERT_EQ(symlink(".", path("link").c_str()), 0);
            const std::string plain = path(f.file), twisted = path(std::string(via) + f.file);
            for (int n = 0;; ++n) {
                const std::string where = std::string(via) + f.file + " rename " + std::to_string(n);
                ASSERT_LT(n, 20) << where;
                ASSERT_EQ(save(old_, plain, f), 1) << where;
                const bool crashed = crashedAt(AtomicOp::Rename, n, [&] { return save(fresh_, twisted, f); });
                const int got = loadWhole(n % 2 ? plain : twisted);
                EXPECT_TRUE(got == 3 || got == 10) << where << ": " << got;
                for (const auto &[file, bytes] : folderBytes(dir_))
                    EXPECT_NE(file[0], '.') << where << ": " << file << " left";
                if (!crashed)
                    break;
            }
        }
}

// A save crashes anywhere; the next save crashes anywhere too (also while it
// settles what the first left): a load then finds one whole set, and a save
// after that leaves nothing hidden behind.
TEST_F(AtomicNeighbours, ASaveAfterACrashSettlesItFirst)
{
    const int stride = envRounds("YV_ATOMIC_SWEEP_STRIDE", kStride);
    for (const Format &f : {kFormats[0], kFormats[1]}) {
        const std::string name = path(f.file);
        for (AtomicOp op : {AtomicOp::Rename, AtomicOp::Link, AtomicOp::Fsync, AtomicOp::Unlink})
            for (int n = 0;; n += stride) {
                ASSERT_LT(n, 40);
                clear();
                ASSERT_EQ(save(old_, name, f), 1);
                if (!crashedAt(op, n, [&] { return save(fresh_, name, f); }))
                    break;
                for (AtomicOp op2 : {AtomicOp::Rename, AtomicOp::Unlink, AtomicOp::Link})
                    for (int m = 0;; m += stride) {
                        const std::string where = std::string(f.file) + " first " + std::to_string(int(op)) + ":" +
                            std::to_string(n) + " second " + std::to_string(int(op2)) + ":" + std::to_string(m);
                        ASSERT_LT(m, 40) << where;
                        // The first crash again: what it left is known by
                        // the identities of its files.
                        clear();
                        ASSERT_EQ(save(old_, name, f), 1) << where;
                        ASSERT_TRUE(crashedAt(op, n, [&] { return save(fresh_, name, f); })) << where;
                        const bool crashed = crashedAt(op2, m, [&] { return save(third_, name, f); });
                        const int got = loadWhole(name);
                        EXPECT_TRUE(got == 3 || got == 10 || got == 5) << where << ": " << got;
                        if (!crashed) {
                            EXPECT_EQ(got, 5) << where;
                            break;
                        }
                        ASSERT_EQ(save(old_, name, f), 1) << where;
                        for (const auto &[file, bytes] : folderBytes(dir_))
                            EXPECT_NE(file[0], '.') << where << ": " << file << " left";
                    }
            }
    }
}

// Two processes save one target (or append to one pair) many times while a
// third loads it: every load is whole, and every append is there at the end.
TEST_F(AtomicNeighbours, SavesAppendsAndLoadsTakeTurns)
{
    const int rounds = envRounds("YV_ATOMIC_ROUNDS", kRounds);
    for (const Format &f : kFormats)
        for (const bool append : {false, true}) {
            if (append && f.type != DATA_IN7)
                continue;
            const std::string where = std::string(f.file) + (append ? " append" : " save");
            clear();
            const std::string name = path(f.file);
            ASSERT_EQ(save(old_, name, f), 1) << where;
            pid_t children[3];
            for (int k = 0; k < 3; ++k) {
                children[k] = fork();
                if (children[k] != 0)
                    continue;
                int bad = 0;
                for (int r = 0; r < rounds; ++r) {
                    if (k == 2) {
                        int type = 0;
                        Database *db = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
                        bad += append ? (db == nullptr || db->cT != 3 || db->mData[1][2] != oldValue(1, 2))
                                      : (whole(db) <= 0);
                        if (append && db)
                            DbClose(db);
                    } else if (append) {
                        // One new variable per round, named for who and when.
                        const std::string var = std::string(k ? "B" : "A") + std::to_string(r);
                        Database *db = DbOpen(nullptr, 0);
                        const SampleRecord s{1990, 1, 1990, 3, 4};
                        DbSetSample(db, &s);
                        IDbPutVar(db, var.c_str());
                        for (int t = 0; t < 3; ++t)
                            db->mData[0][t] = 100 * k + r + t;
                        bad += save(db, name, f, 1) != 1;
                        DbClose(db);
                    } else {
                        bad += save(k ? fresh_ : old_, name, f) != 1;
                    }
                }
                _exit(bad > 250 ? 250 : bad);
            }
            for (pid_t c : children) {
                int status = 0;
                waitpid(c, &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": " << status;
            }
            int type = 0;
            Database *db = DbQuickLoadData(name.c_str(), nullptr, nullptr, &type, 1);
            ASSERT_NE(db, nullptr) << where;
            if (append) {
                EXPECT_EQ(db->cVar, 2 + 2 * rounds) << where;
                int found = 0;
                for (int k = 0; k < 2; ++k)
                    for (int r = 0; r < rounds; ++r) {
                        const int i = IDbFindVar(db, (std::string(k ? "B" : "A") + std::to_string(r)).c_str());
                        found += i >= 0 && db->mData[i][2] == 100 * k + r + 2;
                    }
                EXPECT_EQ(found, 2 * rounds) << where;
                DbClose(db);
            } else {
                EXPECT_GT(whole(db), 0) << where;
            }
            for (const auto &[file, bytes] : folderBytes(dir_))
                EXPECT_NE(file[0], '.') << where << ": " << file << " left";
        }
}

// A name too long to use fails with the name, cut in the middle, and why.
TEST_F(AtomicNeighbours, LongNamesFailWithTheirNameAndReason)
{
    for (const size_t length : {300, 600}) {
        const std::string name = path(std::string(length, 'n') + ".csv");
        AtomicFile file;
        EXPECT_EQ(file.Open(name.c_str()), nullptr);
        const std::string why = file.Failure();
        EXPECT_NE(why.find(dir_), std::string::npos) << why;
        EXPECT_NE(why.find("nnn.csv: File name too long"), std::string::npos) << why;
        EXPECT_LT(why.size(), 260u) << why;
        EXPECT_EQ(save(old_, name, kFormats[0]), 0);
    }
}
