// Saves onto every kind of target, as root and as an unprivileged user, with
// each write, rename, sync and close failing in turn: every save ends "all
// new, success" or "all old, failure reported", leaves no temporary, keeps
// links, owners and modes, and never replaces what is not a regular file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "data_file_test_util.h"

using yvtest::DataFileTest;

namespace {

constexpr uid_t kNobody = 65534;

struct Entry {
    char type = '?'; // 'f' file, 'l' link, 'p' FIFO, 'c' device, 'd' folder
    std::string link, bytes;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t ino = 0;
    nlink_t nlink = 0;
    bool operator==(const Entry &o) const
    {
        return type == o.type && link == o.link && bytes == o.bytes && mode == o.mode && uid == o.uid && gid == o.gid &&
            ino == o.ino && nlink == o.nlink;
    }
};
using Snapshot = std::map<std::string, Entry>;

std::string slurp(const std::string &path)
{
    std::string bytes;
    return yvtest::readFileBytes(path, &bytes) ? bytes : "(unreadable)";
}

Snapshot snapshot(const std::string &dir)
{
    Snapshot s;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return s;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        Entry en;
        en.mode = st.st_mode & 07777;
        en.uid = st.st_uid;
        en.gid = st.st_gid;
        en.ino = st.st_ino;
        en.nlink = st.st_nlink;
        if (S_ISREG(st.st_mode)) {
            en.type = 'f';
            en.bytes = slurp(path);
        } else if (S_ISLNK(st.st_mode)) {
            en.type = 'l';
            char buf[4096];
            const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
            en.link.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
        } else {
            en.type = S_ISFIFO(st.st_mode) ? 'p' : S_ISCHR(st.st_mode) ? 'c' : S_ISDIR(st.st_mode) ? 'd' : '?';
        }
        s[name] = en;
    }
    closedir(d);
    return s;
}

std::string describe(const Snapshot &s)
{
    std::ostringstream out;
    for (const auto &[name, e] : s)
        out << " " << name << "(" << e.type << " " << std::oct << e.mode << std::dec << " " << e.uid << " n" << e.nlink
            << " " << e.bytes.size() << "b" << (e.link.empty() ? "" : " ->" + e.link) << ")";
    return out.str();
}

void copyFile(const std::string &from, const std::string &to)
{
    const std::string bytes = slurp(from);
    FILE *f = std::fopen(to.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

double oldValue(int i, int t) { return 10 * i + t; }
double newValue(int i, int t) { return -1.5 * i - t + 0.25; }

// A save: the files it writes (the first is the name it is given).
struct SaveCase {
    const char *what;
    std::vector<std::string> files;
    int type, append, backup;
};
const SaveCase kSaves[] = {
    {"csv", {"t.csv"}, DATA_CSV, 0, 0},
    {"csv with backup", {"t.csv"}, DATA_CSV, 0, 1},
    {"dht pair", {"p.dht", "p.dat"}, DATA_DHT, 0, 0},
    {"dht pair with backup", {"p.dht", "p.dat"}, DATA_DHT, 0, 1},
    {"ascii append", {"a.dat"}, DATA_ASCII_DAT, 1, 0},
};

// What each name a save writes is, before the save.
enum Kind { Regular, ReadOnly, Symlink, Dangling, HardLink, LockedFolder, OthersFile };
const char *const kKindNames[] = {"regular file",
                                  "read-only file",
                                  "symlink",
                                  "dangling symlink",
                                  "hard link",
                                  "file in a folder the user cannot write",
                                  "file of another user that everyone may write"};

// The name in the case's folder where the bytes of ref's file name go: the
// file a link names.
std::string placeOf(Kind kind, const std::string &name)
{
    return kind == Symlink || kind == Dangling ? "real-" + name : name;
}

// Runs report as user in a child process that drops root's privileges;
// what it reports, plus a line when the child could not drop them or did not
// finish.
std::string reportAs(uid_t user, const std::function<std::string()> &report)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe\n";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string text;
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0 || geteuid() != user)
            text = "cannot drop privileges\n";
        else
            text = report();
        ssize_t w = ::write(fds[1], text.data(), text.size());
        (void)w;
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "the unprivileged child did not finish\n";
    return text;
}

} // namespace

class AtomicTargets : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        // A memory file system keeps the many syncs fast where one can be
        // mounted.
        const std::string mnt = path("m");
        ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
        if (geteuid() == 0 && mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=4m,mode=0755") == 0)
            mounted_ = mnt;
        base_ = mnt;
        old_ = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"X", "Y"}, oldValue);
        fresh_ = makeDb(SampleRecord{2000, 1, 2001, 2, 4}, {"A", "B"}, newValue);
    }
    void TearDown() override
    {
        AtomicFileFailAfter(-1);
        for (AtomicOp op : {AtomicOp::Rename, AtomicOp::Fsync, AtomicOp::Fclose, AtomicOp::Link})
            AtomicFileFailCall(op, -1);
        if (!mounted_.empty())
            umount2(mounted_.c_str(), MNT_DETACH);
        DataFileTest::TearDown();
    }

    int save(Database *db, const std::string &dir, const SaveCase &c) const
    {
        const std::string name = dir + "/" + c.files[0];
        return SaveData(db, name.c_str(), c.type, nullptr, 0, nullptr, c.append, c.backup);
    }

    // Lays out the case's folder with the old files as kind, and returns
    // the snapshot of the reference folder after the new save.
    Snapshot arrange(const SaveCase &c, Kind kind, const std::string &dir, uid_t user)
    {
        const std::string old = dir + ".old", ref = dir + ".ref";
        for (const std::string &d : {dir, old, ref})
            mkdir(d.c_str(), 0755);
        if (kind != Dangling)
            save(old_, old, c);
        for (const std::string &f : c.files) {
            const std::string at = dir + "/" + f;
            if (kind != Dangling) {
                copyFile(old + "/" + f, dir + "/" + placeOf(kind, f));
                copyFile(old + "/" + f, ref + "/" + f);
            }
            if (kind == Symlink || kind == Dangling)
                symlink(placeOf(kind, f).c_str(), at.c_str());
            if (kind == HardLink)
                link(at.c_str(), (dir + "/other-" + f).c_str());
            if (kind == ReadOnly) {
                chmod(at.c_str(), 0444);
                chmod((ref + "/" + f).c_str(), 0444);
            }
            if (kind == OthersFile)
                chmod((ref + "/" + f).c_str(), 0666);
        }
        save(fresh_, ref, c);
        if (user != geteuid()) {
            for (const auto &[name, e] : snapshot(dir))
                lchown((dir + "/" + name).c_str(), user, user);
            if (kind != LockedFolder)
                chown(dir.c_str(), user, user);
        }
        if (kind == OthersFile)
            for (const std::string &f : c.files) {
                const uid_t other = user == 0 ? kNobody : 0;
                chown((dir + "/" + f).c_str(), other, other);
                chmod((dir + "/" + f).c_str(), 0666);
            }
        if (kind == LockedFolder)
            chmod(dir.c_str(), 0555);
        return snapshot(ref);
    }

    // Checks one save's outcome against the state before it; "" when it is
    // all new with success or all old with a failure reported.
    std::string check(const SaveCase &c, Kind kind, const std::string &dir, const Snapshot &ref, const Snapshot &before,
                      int r)
    {
        const Snapshot after = snapshot(dir);
        if (r == 0) {
            if (after != before)
                return "failed, but the folder changed:" + describe(before) + " ->" + describe(after);
            if (messages().empty())
                return "failed without a message";
            return "";
        }
        std::set<std::string> allowed;
        for (const auto &[name, e] : before)
            allowed.insert(name);
        for (const auto &[name, e] : ref)
            allowed.insert(placeOf(kind, name));
        for (const auto &[name, e] : after)
            if (!allowed.count(name))
                return "left " + name + " behind:" + describe(after);
        for (const auto &[name, e] : before) {
            auto it = after.find(name);
            if (it == after.end())
                return "lost " + name;
            const Entry &a = it->second;
            if (a.type != e.type || a.link != e.link || a.mode != e.mode || a.uid != e.uid || a.gid != e.gid ||
                a.nlink != e.nlink)
                return "changed what " + name + " is:" + describe(before) + " ->" + describe(after);
        }
        for (const auto &[name, e] : ref) {
            const std::string place = placeOf(kind, name);
            if (slurp(dir + "/" + place) != e.bytes)
                return "wrote other bytes to " + place;
            if (!before.count(place) && after.at(place).mode != e.mode)
                return "made " + place + " with another mode";
        }
        for (const std::string &f : c.files)
            if (kind == HardLink && slurp(dir + "/other-" + f) != ref.at(f).bytes)
                return "the other link to " + f + " does not see the new bytes";
        return "";
    }

    // Puts the bytes of the first snapshot back in place and removes what
    // a successful save added, so that the next save starts from the old
    // state.
    static void restore(const std::string &dir, const Snapshot &first)
    {
        for (const auto &[name, e] : snapshot(dir)) {
            auto it = first.find(name);
            if (it == first.end()) {
                unlink((dir + "/" + name).c_str());
            } else if (e.type == 'f' && e.bytes != it->second.bytes) {
                const int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_TRUNC);
                if (fd >= 0) {
                    ssize_t w = ::write(fd, it->second.bytes.data(), it->second.bytes.size());
                    (void)w;
                    close(fd);
                }
            }
        }
    }

    // Runs c on kind with every failure in turn; the report lists what went
    // wrong ("" when nothing did).
    std::string runCase(const SaveCase &c, Kind kind, const std::string &dir, const Snapshot &ref, bool succeeds)
    {
        std::ostringstream report;
        const std::string label = std::string(c.what) + " onto a " + kKindNames[kind] + ": ";
        const Snapshot first = snapshot(dir);
        auto once = [&](const std::string &how) {
            const Snapshot before = snapshot(dir);
            messages().clear();
            const int r = save(fresh_, dir, c);
            const std::string fault = check(c, kind, dir, ref, before, r);
            if (!fault.empty())
                report << label << how << ": " << fault << "\n";
            if (r != 0)
                restore(dir, first);
            return r;
        };
        const int plain = once("no failure");
        if ((plain != 0) != succeeds) {
            report << label << (succeeds ? "failed: " : "succeeded") << (messages().empty() ? "" : messages()[0])
                   << "\n";
            return report.str();
        }
        if (!succeeds)
            return report.str();
        // Writes failing after n bytes, n growing until the save goes through.
        for (long long n = 0, step = 1;; n += step, step += step / 2 + (step < 4 ? 1 : 0)) {
            AtomicFileFailAfter(n);
            const int r = once("writes failing after " + std::to_string(n) + " bytes");
            AtomicFileFailAfter(-1);
            if (r != 0 || n > 1 << 20)
                break;
        }
        for (AtomicOp op : {AtomicOp::Rename, AtomicOp::Fsync, AtomicOp::Fclose, AtomicOp::Link}) {
            const char *name = op == AtomicOp::Rename ? "rename"
                : op == AtomicOp::Fsync               ? "fsync"
                : op == AtomicOp::Link                ? "link"
                                                      : "fclose";
            for (int n = 0; n < 50; ++n) {
                AtomicFileFailCall(op, n);
                const int r = once(std::string(name) + " call " + std::to_string(n) + " failing");
                const int calls = AtomicFileCalls(op);
                AtomicFileFailCall(op, -1);
                if ((r != 0) != (n >= calls))
                    report << label << name << " call " << n << " of " << calls << " gave " << r << "\n";
                if (n >= calls)
                    break;
            }
        }
        return report.str();
    }

    // Every save onto every kind of target as user; as another user, the
    // saves run in a child process that has dropped root's privileges.
    std::string runAll(uid_t user)
    {
        std::ostringstream report;
        int k = 0;
        std::vector<std::function<std::string()>> runs;
        for (const SaveCase &c : kSaves)
            for (Kind kind : {Regular, ReadOnly, Symlink, Dangling, HardLink, LockedFolder, OthersFile}) {
                const std::string dir = base_ + "/case" + std::to_string(k++);
                const Snapshot ref = arrange(c, kind, dir, user);
                const bool privileged = user == 0;
                bool succeeds = true;
                if (!privileged && kind == ReadOnly)
                    succeeds = false; // refused as fopen("w") refuses it
                if (!privileged && kind == LockedFolder && c.backup)
                    succeeds = false; // no room for the backup
                runs.push_back([this, &c, kind, dir, ref, succeeds] { return runCase(c, kind, dir, ref, succeeds); });
            }
        if (user == geteuid()) {
            for (auto &run : runs)
                report << run();
            return report.str();
        }
        return reportAs(user, [&] {
            std::string text;
            for (auto &run : runs)
                text += run();
            return text;
        });
    }

    std::string mounted_, base_;
    Database *old_ = nullptr, *fresh_ = nullptr;
};

TEST_F(AtomicTargets, EverySaveOntoEveryTargetIsAllNewOrAllOld) { EXPECT_EQ(runAll(geteuid()), ""); }

TEST_F(AtomicTargets, AsAnUnprivilegedUserToo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping to an unprivileged user needs root (the user running now is covered above)";
    EXPECT_EQ(runAll(kNobody), "");
}

// A file the user may not write is refused in every format, as fopen("w")
// refuses it, with a message that names the file and the reason; nothing
// changes.
TEST_F(AtomicTargets, AFileTheUserMayNotWriteIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make files that an unprivileged user may not write";
    const struct {
        const char *file;
        int type;
    } formats[] = {{"d.in7", DATA_IN7},       {"o.dat", DATA_ASCII_BY_OBS}, {"v.dat", DATA_ASCII_BY_VAR},
                   {"a.dat", DATA_ASCII_DAT}, {"f.dat", DATA_FMT96},        {"p.dht", DATA_DHT},
                   {"s.xls", DATA_XLS},       {"s.wks", DATA_WKS},          {"s.csv", DATA_CSV},
                   {"l.lst", DATA_LISTING}};
    for (const auto &f : formats)
        ASSERT_EQ(SaveData(old_, (base_ + "/" + f.file).c_str(), f.type, nullptr, 0, nullptr, 0, 0), 1) << f.file;
    double row[] = {1, 2};
    double *m[] = {row};
    ASSERT_EQ(FPrintMatFile((base_ + "/m.mat").c_str(), m, 1, 2), 1);
    for (const auto &[name, e] : snapshot(base_))
        ASSERT_EQ(chmod((base_ + "/" + name).c_str(), 0444), 0);
    ASSERT_EQ(chown(base_.c_str(), kNobody, kNobody), 0);
    const Snapshot before = snapshot(base_);
    const std::string report = reportAs(kNobody, [&] {
        std::string text;
        for (const auto &f : formats) {
            messages().clear();
            const std::string name = base_ + "/" + f.file;
            const int r = SaveData(fresh_, name.c_str(), f.type, nullptr, 0, nullptr, 0, 0);
            // The data of ".in7" and ".dht" goes to its own file, written first.
            const std::string first = f.type == DATA_IN7 ? base_ + "/d.bn7"
                : f.type == DATA_DHT                     ? base_ + "/p.dat"
                                                         : name;
            const std::string expected = "Error: Cannot open " + first + ": Permission denied";
            if (r != 0 || messages().size() != 1 || messages()[0] != expected)
                text += std::string(f.file) + ": " + std::to_string(r) + " " +
                    (messages().empty() ? "(no message)" : messages()[0]) + "\n";
        }
        if (FPrintMatFile((base_ + "/m.mat").c_str(), m, 1, 1) != 0)
            text += "m.mat written\n";
        return text;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(snapshot(base_), before);
}

// What is not a regular file is written in place: a device stays a device, a
// FIFO's reader gets the bytes, standard output keeps the program's other
// output around them, and a device that fails says so.
TEST_F(AtomicTargets, WhatIsNotARegularFileIsWrittenInPlace)
{
    double row0[] = {1, 2.5}, row1[] = {-3, 4};
    double *m[] = {row0, row1};
    const std::string ref = base_ + "/ref.mat";
    ASSERT_EQ(FPrintMatFile(ref.c_str(), m, 2, 2), 1);
    const std::string matrix = slurp(ref);

    struct stat before, after;
    ASSERT_EQ(stat("/dev/null", &before), 0);
    EXPECT_EQ(FPrintMatFile("/dev/null", m, 2, 2), 1);
    AtomicFileFailAfter(3);
    messages().clear();
    EXPECT_EQ(FPrintMatFile("/dev/null", m, 2, 2), 0);
    EXPECT_FALSE(messages().empty());
    AtomicFileFailAfter(-1);
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);

    if (access("/dev/full", W_OK) == 0) {
        messages().clear();
        EXPECT_EQ(FPrintMatFile("/dev/full", m, 2, 2), 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], "Error: An error occurred while writing to disk! /dev/full: No space left on device");
        ASSERT_EQ(stat("/dev/full", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
    }

    const std::string fifo = base_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string got;
    std::thread reader([&] { got = slurp(fifo); });
    EXPECT_EQ(FPrintMatFile(fifo.c_str(), m, 2, 2), 1);
    reader.join();
    EXPECT_EQ(got, matrix);
    ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));

    // Standard output (and any descriptor named under /proc) sent to a file:
    // the matrix lands between what was printed before and after.
    const std::string log = base_ + "/log.txt";
    for (const char *name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/1", "/proc/thread-self/fd/1"}) {
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(2);
            std::printf("before\n");
            const int r = FPrintMatFile(name, m, 2, 2);
            std::printf("after\n");
            std::fflush(stdout);
            _exit(r == 1 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(slurp(log), "before\n" + matrix + "after\n") << name;
        EXPECT_EQ(snapshot(base_).count("log.txt"), 1u);
    }
    EXPECT_EQ(snapshot(base_).size(), 3u) << describe(snapshot(base_)); // ref.mat, fifo, log.txt
}

// Saving as root over another user's file keeps that user's file.
TEST_F(AtomicTargets, RootKeepsTheOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to save over another user's file";
    const std::string file = base_ + "/theirs.csv";
    ASSERT_EQ(SaveData(old_, file.c_str(), DATA_CSV, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    for (int backup : {0, 1}) {
        ASSERT_EQ(SaveData(fresh_, file.c_str(), DATA_CSV, nullptr, 0, nullptr, 0, backup), 1);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}
