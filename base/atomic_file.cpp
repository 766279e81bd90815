// The single-file writer: files written whole or not at all, alone or
// committed together (see atomic_file.h); the record such a commit keeps is
// in commit_record.cpp, the failure injection in atomic_faults.cpp.
#include "base/atomic_file.h"
#include "base/atomic_internal.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "yvfile.h"
#include "yvtextwin.h"

namespace atomic_detail {

// The stream a writer writes to: it keeps the reason of the first failed
// write (stdio forgets it), and under failure injection fails as a full disk
// does once its budget of bytes is spent.
struct Sink {
    int fd;
    long long budget; // negative: no limit
    int *err;         // the first failure's errno
};

ssize_t sinkWrite(void *cookie, const char *buf, size_t size)
{
    auto *s = static_cast<Sink *>(cookie);
    size_t n = size;
    if (s->budget >= 0 && static_cast<long long>(n) > s->budget)
        n = static_cast<size_t>(s->budget);
    ssize_t written;
    if (n == 0) {
        errno = ENOSPC;
        written = -1;
    } else {
        do
            written = write(s->fd, buf, n);
        while (written < 0 && errno == EINTR);
    }
    if (written <= 0) {
        if (*s->err == 0)
            *s->err = written == 0 ? ENOSPC : errno;
        return 0;
    }
    if (s->budget >= 0)
        s->budget -= written;
    return written;
}

ssize_t sinkRead(void *cookie, char *buf, size_t size) { return read(static_cast<Sink *>(cookie)->fd, buf, size); }

int sinkSeek(void *cookie, off64_t *offset, int whence)
{
    const off_t at = lseek(static_cast<Sink *>(cookie)->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int sinkClose(void *cookie)
{
    auto *s = static_cast<Sink *>(cookie);
    const int r = close(s->fd);
    delete s;
    return r;
}

// A stream on fd that owns it; null (fd closed) when none can be made.
FILE *streamOn(int fd, const char *mode, int *err)
{
    auto *cookie = new Sink{fd, byteBudget(), err};
    FILE *f = fopencookie(cookie, mode, {sinkRead, sinkWrite, sinkSeek, sinkClose});
    if (!f) {
        const int saved = errno;
        delete cookie;
        close(fd);
        errno = saved;
    }
    return f;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool onFileSystem(const std::string &folder, long magic)
{
    struct statfs fs;
    return statfs(folder.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == magic;
}

// Where a name leads. Links are followed one at a time, so that a link to a
// file that does not exist yet leads to the name of that file. A link kept by
// the kernel for an open descriptor (/dev/stdout, /proc/self/fd/N) is not a
// name of a file that may be replaced: such targets are written in place.
struct Resolved {
    std::string path;
    int ownFd = -1;       // a descriptor of this process the name stands for
    bool special = false; // a name under /proc or /sys: written in place
};

bool resolve(const std::string &name, Resolved *out)
{
    std::string path = name;
    const std::string ownFds = "/proc/" + std::to_string(getpid()) + "/fd";
    for (int hops = 0; hops < 40; ++hops) {
        const std::string folder = folderOf(path);
        if (onFileSystem(folder, PROC_SUPER_MAGIC) || onFileSystem(folder, SYSFS_MAGIC)) {
            out->path = path;
            out->special = true;
            if (char *real = realpath(folder.c_str(), nullptr)) {
                const std::string base = path.substr(path.rfind('/') + 1);
                char *end = nullptr;
                const long fd = std::strtol(base.c_str(), &end, 10);
                const std::string in = real;
                const std::string ownTasks = "/proc/" + std::to_string(getpid()) + "/task/";
                const bool own = in == ownFds ||
                    (in.compare(0, ownTasks.size(), ownTasks) == 0 && in.size() > 3 &&
                     in.compare(in.size() - 3, 3, "/fd") == 0);
                if (own && !base.empty() && *end == '\0' && fd >= 0 && fd < (1 << 30))
                    out->ownFd = static_cast<int>(fd);
                std::free(real);
            }
            return true;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out->path = path;
            return true;
        }
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// A new file named path followed by a dot and six random characters, made with
// mode (less the umask); -1 with errno set when none can be made.
int makeTemp(const std::string &path, mode_t mode, std::string *name)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long s_state = 0;
    if (s_state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        s_state = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(getpid()) << 32) ^
            reinterpret_cast<unsigned long long>(&s_state);
        s_state |= 1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = path + ".";
        for (int k = 0; k < 6; ++k) {
            s_state ^= s_state << 13;
            s_state ^= s_state >> 7;
            s_state ^= s_state << 17;
            candidate += kChars[s_state % (sizeof kChars - 1)];
        }
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// An unnamed file for bytes on their way elsewhere: nothing is left behind.
int makeScratch()
{
    const char *env = std::getenv("TMPDIR");
    const std::string folder = env && env[0] ? env : "/tmp";
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name;
    fd = makeTemp(folder + "/yv", 0600, &name);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

// A file for the new bytes of path: without a name in path's folder where the
// system allows (a crash then leaves nothing behind; it gets its name at the
// commit), else a temporary beside path. *name is empty for a file without a
// name.
int makeFresh(const std::string &path, mode_t mode, std::string *name)
{
    name->clear();
    static const bool s_canName = access("/proc/self/fd", X_OK) == 0;
    if (s_canName) {
        const int fd = open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
    }
    return makeTemp(path, mode, name);
}

// Gives the file open as fd (made by makeFresh without a name) the name name.
bool nameFile(int fd, const std::string &name)
{
    if (injected(AtomicOp::Link))
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool writeAll(int fd, const char *bytes, size_t n, off_t at)
{
    while (n > 0) {
        const ssize_t w = pwrite(fd, bytes, n, at);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

bool readAll(int fd, std::string *bytes)
{
    bytes->clear();
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes->append(buf, static_cast<size_t>(n));
        at += n;
    }
}

// Copies bytes [from, to) of one descriptor to the same places of another.
bool copyRange(int src, int dst, off_t from, off_t to)
{
    std::vector<char> buf(1 << 16);
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(buf.size())));
        const ssize_t n = pread(src, buf.data(), want, from);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!writeAll(dst, buf.data(), static_cast<size_t>(n), from))
            return false;
        from += n;
    }
    return true;
}

// A second name for the file path names now, so that it can be put back: a
// hard link, or a copy where the file system has none. The name is *kept when
// given (a name already taken is never written over), else a new one beside
// path.
bool keep(const std::string &path, std::string *kept)
{
    std::string name = *kept;
    int fd;
    if (name.empty()) {
        fd = makeTemp(path, 0600, &name);
        if (fd < 0)
            return false;
        close(fd);
        unlink(name.c_str());
    }
    if (!injected(AtomicOp::Link) && link(path.c_str(), name.c_str()) == 0) {
        *kept = name;
        return true;
    }
    if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP && errno != EXDEV)
        return false;
    struct stat st;
    const int from = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0 || fstat(from, &st) != 0) {
        if (from >= 0)
            close(from);
        return false;
    }
    std::string copy;
    fd = makeTemp(path, st.st_mode & 07777, &copy);
    bool ok = fd >= 0 && copyRange(from, fd, 0, st.st_size) && fsync(fd) == 0;
    const int saved = errno;
    close(from);
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    ok = ok && link(copy.c_str(), name.c_str()) == 0;
    if (ok)
        unlink(copy.c_str());
    if (!ok) {
        if (fd >= 0)
            unlink(copy.c_str());
        errno = saved != 0 ? saved : errno;
        return false;
    }
    *kept = name;
    return true;
}

bool putBack(const std::string &kept, const std::string &path)
{
    // When both names still lead to one file, rename leaves both: unlink the
    // second name then.
    return rename(kept.c_str(), path.c_str()) == 0 && (unlink(kept.c_str()) == 0 || errno == ENOENT);
}

bool syncFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = !injected(AtomicOp::Fsync) && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

std::string sideOf(const std::string &path, SideName::Kind kind)
{
    return folderOf(path) + "/" + SideName::Of(baseOf(path), kind);
}

std::string baseOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace atomic_detail

using namespace atomic_detail;

std::string ResolvedFileName(const char *name)
{
    Resolved where;
    if (name == nullptr || name[0] == '\0' || !resolve(name, &where) || where.special)
        return std::string();
    return where.path;
}

std::string LockFolderOf(const char *name)
{
    const std::string path = ResolvedFileName(name);
    return folderOf(path.empty() ? std::string(name) : path);
}

// What was changed on the way to committing files, to be undone in reverse
// order on failure, and what is left to tidy after success.
struct AtomicFile::Journal {
    std::vector<std::function<void()>> undo, tidy;
    std::vector<std::pair<std::string, AtomicFile *>> folders; // to sync, and whose failure it is
    bool durable = false;                                      // the changes are recorded on disk
    CommitRecord record;
    void rollBack()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        if (record.Written())
            for (const auto &[name, file] : folders)
                syncFolder(name);
        finish();
    }
    void finish()
    {
        for (auto &f : tidy)
            f();
        record.Remove();
    }
};

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::fail(int err)
{
    if (err_ == 0)
        err_ = err != 0 ? err : EIO;
    return false;
}

std::string AtomicFile::Failure() const
{
    if (err_ == 0)
        return std::string();
    return ShownFileName(target_) + ": " + (why_.empty() ? std::strerror(err_) : why_);
}

FILE *AtomicFile::Open(const char *target, bool append)
{
    Abandon();
    err_ = 0;
    streamErr_ = 0;
    existed_ = false;
    append_ = append;
    base_ = 0;
    mode_ = Mode::Replace;
    why_.clear();
    const char *checked = target ? checkPathA(target) : nullptr;
    target_ = checked ? checked : "";
    Resolved where;
    if (target_.empty() || !resolve(target_, &where)) {
        // A name too long to be taken is shown as given.
        const bool tooLong = target_.empty() && target && std::strlen(target) > YV_MAX_PATH;
        if (tooLong)
            target_ = target;
        fail(tooLong ? ENAMETOOLONG : target_.empty() ? EINVAL : errno);
        errno = err_;
        return nullptr;
    }
    path_ = where.path;
    if (where.ownFd < 0 && !where.special) {
        // From the first look at the target to the last rename: a save that
        // a crash left is settled first, and no other save comes between.
        lock_ = std::make_unique<AtomicLock>(path_.c_str(), true);
        if (!SettleBeside(path_, target_)) {
            why_ = "an unfinished save of it was left beside it";
            lock_.reset();
            fail(EEXIST);
            errno = err_;
            return nullptr;
        }
    }
    if (!(where.ownFd >= 0 ? openOwnFd(where.ownFd) : where.special ? openDirect() : openPath())) {
        const int saved = err_;
        Abandon();
        err_ = saved;
        errno = saved;
        return nullptr;
    }
    return f_;
}

bool AtomicFile::openOwnFd(int fd)
{
    // What the program printed before goes first.
    std::fflush(nullptr);
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return fail(errno);
    mode_ = Mode::Direct;
    f_ = streamOn(own, "wb", &streamErr_);
    return f_ ? true : fail(errno);
}

bool AtomicFile::openDirect()
{
    mode_ = Mode::Direct;
    int fd = targetFd_;
    targetFd_ = -1;
    if (fd < 0)
        fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // A regular file reached through a descriptor's name elsewhere under
    // /proc is written as fopen would write it.
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && (append_ ? lseek(fd, 0, SEEK_END) < 0 : ftruncate(fd, 0) != 0)) {
        const int saved = errno;
        close(fd);
        return fail(saved);
    }
    f_ = streamOn(fd, "wb", &streamErr_);
    return f_ ? true : fail(errno);
}

bool AtomicFile::openPath()
{
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(errno);
        // A new file: made beside its name, with the usual permissions.
        const int fd = makeFresh(path_, 0666, &temp_);
        if (fd < 0)
            return fail(errno);
        if (temp_.empty() && (unnamedFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
            close(fd);
            return fail(errno);
        }
        streamFd_ = fd;
        f_ = streamOn(fd, "w+b", &streamErr_);
        return f_ ? true : fail(errno);
    }
    if (!S_ISREG(st.st_mode))
        return openDirect();
    // Refused as fopen("w") refuses it; read too, so that the old bytes can be
    // put back when the new ones are written in place.
    targetFd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (targetFd_ < 0 && errno == EACCES)
        targetFd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (targetFd_ < 0 || fstat(targetFd_, &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return openDirect();
    existed_ = true;
    int scratch = -1;
    bool inPlace = append_ || st.st_nlink > 1 || (st.st_uid != geteuid() && geteuid() != 0);
    if (!inPlace) {
        scratch = makeFresh(path_, 0600, &temp_);
        inPlace = scratch < 0;
    }
    if (!inPlace) {
        // The rename keeps owner, group and mode only when the temporary can
        // take them.
        struct stat ts;
        if (fstat(scratch, &ts) != 0 ||
            ((ts.st_uid != st.st_uid || ts.st_gid != st.st_gid) && fchown(scratch, st.st_uid, st.st_gid) != 0) ||
            fchmod(scratch, st.st_mode & 07777) != 0) {
            inPlace = true;
            unlink(temp_.c_str());
            temp_.clear();
        }
    }
    if (!inPlace && temp_.empty() && (unnamedFd_ = fcntl(scratch, F_DUPFD_CLOEXEC, 0)) < 0) {
        close(scratch);
        return fail(errno);
    }
    if (!inPlace) {
        close(targetFd_);
        targetFd_ = -1;
        streamFd_ = scratch;
        f_ = streamOn(scratch, "w+b", &streamErr_);
        return f_ ? true : fail(errno);
    }
    mode_ = Mode::InPlace;
    if (scratch < 0)
        scratch = makeScratch();
    if (scratch < 0)
        return fail(errno);
    scratchFd_ = scratch;
    // An append is written at the old end of a sparse scratch file, so that
    // the stream's positions are the target's.
    if (append_) {
        base_ = st.st_size;
        if (lseek(scratch, base_, SEEK_SET) < 0)
            return fail(errno);
    }
    streamFd_ = fcntl(scratch, F_DUPFD_CLOEXEC, 0);
    if (streamFd_ < 0)
        return fail(errno);
    f_ = streamOn(streamFd_, "w+b", &streamErr_);
    if (!f_) {
        streamFd_ = -1;
        return fail(errno);
    }
    return true;
}

bool AtomicFile::Close()
{
    if (closed_)
        return true;
    if (!f_) {
        Abandon();
        return fail(EBADF);
    }
    int err = 0;
    if (std::fflush(f_) != 0 || std::ferror(f_) != 0)
        err = streamErr_ != 0 ? streamErr_ : EIO;
    // The temporary that takes the target's name is synced before the
    // rename; a device or a pipe has nothing to sync, and the bytes copied in
    // place are synced in the target.
    if (err == 0 && mode_ == Mode::Replace && (injected(AtomicOp::Fsync) || fsync(streamFd_) != 0))
        err = errno;
    const bool closeFailed = std::fclose(f_) != 0;
    const int closeErr = errno;
    f_ = nullptr;
    streamFd_ = -1;
    if (err == 0 && (injected(AtomicOp::Fclose) || closeFailed))
        err = closeFailed ? closeErr : errno;
    if (err != 0) {
        Abandon();
        return fail(err);
    }
    closed_ = true;
    return true;
}

bool AtomicFile::restoreInPlace()
{
    bool ok;
    if (append_)
        ok = ftruncate(targetFd_, base_) == 0;
    else
        ok = writeAll(targetFd_, old_.data(), old_.size(), 0) &&
            ftruncate(targetFd_, static_cast<off_t>(old_.size())) == 0;
    return fsync(targetFd_) == 0 && ok;
}

bool AtomicFile::prepare(Journal &journal, bool backup)
{
    if (mode_ == Mode::Replace && existed_) {
        std::string kept = journal.durable ? sideOf(path_, SideName::Old) : std::string();
        if (!keep(path_, &kept))
            return fail(errno);
        const std::string path = path_;
        journal.undo.push_back([kept, path] { putBack(kept, path); });
        journal.tidy.push_back([kept] { unlinkCall(kept); });
        if (backup) {
            const std::string bak = path_ + "~";
            struct stat st;
            if (lstat(bak.c_str(), &st) == 0) {
                std::string keptBak = sideOf(bak, SideName::Old);
                if (!keep(bak, &keptBak))
                    return fail(errno);
                journal.undo.push_back([keptBak, bak] { putBack(keptBak, bak); });
                journal.tidy.push_back([keptBak] { unlinkCall(keptBak); });
            }
            // The old file under a temporary name (planned with the
            // record), to be renamed to the backup's name.
            if (!keep(path_, &bakTemp_))
                return fail(errno);
        }
    } else if (mode_ == Mode::InPlace && !append_) {
        if (!readAll(targetFd_, &old_))
            return fail(errno);
        if (backup) {
            bak_ = std::make_unique<AtomicFile>();
            FILE *f = bak_->Open((path_ + "~").c_str());
            if (!f)
                return fail(bak_->err_);
            // The backup has the old file's permissions, as a renamed old file
            // would.
            struct stat st;
            if (bak_->mode_ == Mode::Replace && fstat(targetFd_, &st) == 0)
                fchmod(bak_->streamFd_, st.st_mode & 07777);
            if (std::fwrite(old_.data(), 1, old_.size(), f) != old_.size() || !bak_->Close() ||
                !bak_->prepare(journal, false))
                return fail(bak_->err_ ? bak_->err_ : errno);
        }
    }
    return true;
}

bool AtomicFile::apply(Journal &journal)
{
    switch (mode_) {
    case Mode::Direct:
        return true;
    case Mode::Replace: {
        if (unnamedFd_ >= 0 && temp_.empty()) {
            // A new file alone takes its name in one step; where the name was
            // taken meanwhile, it replaces that file.
            if (!nameFile(unnamedFd_, path_)) {
                if (errno != EEXIST)
                    return fail(errno);
                const int fd = makeTemp(path_, 0600, &temp_);
                if (fd < 0)
                    return fail(errno);
                close(fd);
                unlink(temp_.c_str());
                if (!nameFile(unnamedFd_, temp_)) {
                    temp_.clear();
                    return fail(errno);
                }
            }
        }
        if (!temp_.empty() && renameCall(temp_, path_) != 0)
            return fail(errno);
        temp_.clear();
        if (!existed_) {
            const std::string path = path_;
            journal.undo.push_back([path] { unlink(path.c_str()); });
        } else if (backup_) {
            const std::string bak = path_ + "~";
            struct stat st;
            const bool had = lstat(bak.c_str(), &st) == 0;
            if (renameCall(bakTemp_, bak) != 0)
                return fail(errno);
            if (!had)
                journal.undo.push_back([bak] { unlink(bak.c_str()); });
        }
        // The folders are synced once all files have their names, so that
        // a pair's names change as close together as they can.
        const std::string folder = folderOf(path_);
        for (const auto &[name, file] : journal.folders)
            if (name == folder)
                return true;
        journal.folders.emplace_back(folder, this);
        return true;
    }
    case Mode::InPlace:
        break;
    }
    if (bak_ && !bak_->apply(journal))
        return fail(bak_->err_);
    journal.undo.push_back([this] { restoreInPlace(); });
    const off_t end = lseek(scratchFd_, 0, SEEK_END);
    if (end < 0)
        return fail(errno);
    // Room first, so that a full disk fails before an old byte is changed.
    if (end > base_) {
        const int r = posix_fallocate(targetFd_, base_, end - base_);
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL)
            return fail(r);
    }
    if (!copyRange(scratchFd_, targetFd_, base_, end) || (!append_ && ftruncate(targetFd_, end) != 0))
        return fail(errno);
    if (injected(AtomicOp::Fsync) || fsync(targetFd_) != 0)
        return fail(errno);
    return true;
}

void AtomicFile::Abandon()
{
    if (f_)
        std::fclose(f_);
    f_ = nullptr;
    streamFd_ = -1;
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
    bakTemp_.clear();
    for (int *fd : {&scratchFd_, &targetFd_, &unnamedFd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    old_.clear();
    if (bak_)
        bak_->Abandon();
    bak_.reset();
    backup_ = false;
    closed_ = false;
    lock_.reset();
}

bool AtomicFile::Commit(bool backup)
{
    AtomicFile *self = this;
    return CommitTogether(&self, 1, backup);
}

bool CommitTogether(AtomicFile *const *files, int count, bool backup)
{
    bool ok = true;
    for (int k = 0; k < count; ++k)
        ok = files[k]->Close() && ok;
    AtomicFile::Journal journal;
    std::vector<AtomicFile *> renamed; // the files that take their names by a rename
    for (int k = 0; k < count && ok; ++k)
        if (files[k]->mode_ == AtomicFile::Mode::Replace)
            renamed.push_back(files[k]);
    // A single new file takes its name in one step; any other commit keeps a
    // record on disk while it changes names.
    journal.durable = ok && (renamed.size() > 1 || (renamed.size() == 1 && (backup || renamed[0]->existed_)));
    FolderLock locks;
    if (journal.durable) {
        std::vector<std::string> folders;
        for (AtomicFile *f : renamed)
            folders.push_back(folderOf(f->path_));
        locks.Take(folders, true);
        // The describing file, given last and read first by a load, is
        // listed first: its record is written first.
        std::vector<CommitEntry> entries;
        for (auto it = renamed.rbegin(); it != renamed.rend() && ok; ++it) {
            AtomicFile *f = *it;
            f->backup_ = backup;
            CommitEntry e;
            e.folder = folderOf(f->path_);
            e.base = baseOf(f->path_);
            struct stat st;
            if (stat(e.folder.c_str(), &st) != 0) {
                ok = f->fail(errno);
                break;
            }
            e.folderDev = st.st_dev;
            e.folderIno = st.st_ino;
            if ((f->unnamedFd_ >= 0 ? fstat(f->unnamedFd_, &st) : lstat(f->temp_.c_str(), &st)) != 0) {
                ok = f->fail(errno);
                break;
            }
            e.newId = FileId::Of(st);
            if (f->existed_) {
                if (lstat(f->path_.c_str(), &st) != 0) {
                    ok = f->fail(errno);
                    break;
                }
                e.kind = 'E';
                e.oldId = FileId::Of(st);
            }
            entries.push_back(e);
            if (backup && f->existed_) {
                CommitEntry bak = e;
                bak.role = 'K';
                bak.base = e.base + "~";
                bak.newId = e.oldId;
                bak.kind = lstat((f->path_ + "~").c_str(), &st) == 0 ? 'E' : 'A';
                bak.oldId = bak.kind == 'E' ? FileId::Of(st) : FileId{};
                entries.push_back(bak);
                f->bakTemp_ = sideOf(f->path_, SideName::Bak);
                const std::string bakTemp = f->bakTemp_;
                journal.tidy.push_back([bakTemp] { unlink(bakTemp.c_str()); });
            }
        }
        if (ok && !journal.record.Write(entries))
            ok = renamed.back()->fail(errno);
        // The new files take their hidden names once the record lists them.
        for (AtomicFile *f : renamed) {
            if (!ok)
                break;
            const std::string staged = sideOf(f->path_, SideName::New);
            if (f->unnamedFd_ >= 0 ? nameFile(f->unnamedFd_, staged) : link(f->temp_.c_str(), staged.c_str()) == 0) {
                if (!f->temp_.empty())
                    unlink(f->temp_.c_str());
                f->temp_ = staged;
            } else {
                ok = f->fail(errno);
            }
        }
        for (size_t k = 0; k < folders.size() && ok; ++k)
            if (!syncFolder(folders[k]))
                ok = renamed[k]->fail(errno);
    }
    for (int k = 0; k < count && ok; ++k) {
        files[k]->backup_ = backup;
        ok = files[k]->prepare(journal, backup);
    }
    // The second names are on disk before any name changes.
    for (size_t k = 0; k < renamed.size() && ok && journal.durable; ++k)
        if (!syncFolder(folderOf(renamed[k]->path_)))
            ok = renamed[k]->fail(errno);
    for (int k = 0; k < count && ok; ++k)
        ok = files[k]->apply(journal);
    for (size_t k = 0; k < journal.folders.size() && ok; ++k)
        if (!syncFolder(journal.folders[k].first))
            ok = journal.folders[k].second->fail(errno);
    // The commit is done once the record says so.
    if (ok && journal.record.Written() && !journal.record.MarkDone())
        ok = renamed.back()->fail(errno);
    if (ok)
        journal.finish();
    else
        journal.rollBack();
    for (int k = 0; k < count; ++k) {
        const int err = files[k]->err_;
        files[k]->Abandon();
        files[k]->err_ = err;
    }
    return ok;
}

std::string AtomicFailure(AtomicFile *const *files, int count)
{
    for (int k = 0; k < count; ++k) {
        std::string why = files[k]->Failure();
        if (!why.empty())
            return why;
    }
    return std::string();
}

bool CommitOrReport(AtomicFile *const *files, int count, bool backup, bool complete)
{
    bool unopened = false;
    for (int k = 0; k < count; ++k)
        unopened = unopened || (!files[k]->Stream() && !files[k]->closed_);
    std::string why;
    if (complete && !unopened) {
        if (CommitTogether(files, count, backup))
            return true;
        why = AtomicFailure(files, count);
    } else {
        for (int k = 0; k < count; ++k) {
            if ((files[k]->Stream() || files[k]->closed_) && !files[k]->Close() && why.empty())
                why = files[k]->Failure();
            files[k]->Abandon();
        }
    }
    if (why.empty() && unopened)
        return false;
    std::string text = "An error occurred while writing to disk!";
    if (why.empty() && count > 0)
        why = files[0]->Target() + ": " + std::strerror(EIO);
    if (!why.empty())
        text += " " + why;
    PopErrorMessage(text.c_str());
    return false;
}
