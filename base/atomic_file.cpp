// Files written whole or not at all: a temporary beside the target, checked
// to its close, then renamed over the target (see atomic_file.h).
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "yvfile.h"

namespace {

long long s_failAfter = -1;
bool s_failRename = false;

// The stream of an injected failure: writes to the descriptor until the
// budget of bytes is spent, then fails as a full disk does.
struct FailingStream {
    int fd;
    long long budget;
};

ssize_t failingWrite(void *cookie, const char *buf, size_t size)
{
    auto *s = static_cast<FailingStream *>(cookie);
    size_t n = size;
    if (static_cast<long long>(n) > s->budget)
        n = static_cast<size_t>(s->budget);
    if (n == 0) {
        errno = ENOSPC;
        return 0;
    }
    const ssize_t written = write(s->fd, buf, n);
    if (written > 0)
        s->budget -= written;
    return written < 0 ? 0 : written;
}

ssize_t failingRead(void *cookie, char *buf, size_t size)
{
    return read(static_cast<FailingStream *>(cookie)->fd, buf, size);
}

int failingSeek(void *cookie, off64_t *offset, int whence)
{
    const off_t at = lseek(static_cast<FailingStream *>(cookie)->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int failingClose(void *cookie)
{
    auto *s = static_cast<FailingStream *>(cookie);
    const int r = close(s->fd);
    delete s;
    return r;
}

// Copies the bytes of the file at path to the descriptor; true when there
// is no such file or all were copied.
bool copyInto(const std::string &path, int fd)
{
    const int from = open(path.c_str(), O_RDONLY);
    if (from < 0)
        return errno == ENOENT;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(fd, buf + done, static_cast<size_t>(n - done));
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(from);
    return ok;
}

} // namespace

FILE *AtomicFile::Open(const char *target, bool append)
{
    Abandon();
    target_ = checkPathA(target);
    if (target_.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    // A link is followed, so that the file it names is replaced, not the link.
    struct stat link;
    if (lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char *real = realpath(target_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    std::string temp = target_ + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return nullptr;
    temp_ = temp;
    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat st;
    mode_t mode;
    if (stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    if (append && (!copyInto(target_, fd) || lseek(fd, 0, SEEK_END) < 0)) {
        const int saved = errno;
        close(fd);
        Abandon();
        errno = saved;
        return nullptr;
    }
    if (s_failAfter >= 0) {
        auto *cookie = new FailingStream{fd, s_failAfter};
        f_ = fopencookie(cookie, "w+", {failingRead, failingWrite, failingSeek, failingClose});
        if (!f_)
            delete cookie;
    } else {
        f_ = fdopen(fd, "w+b");
    }
    if (!f_) {
        const int saved = errno;
        close(fd);
        Abandon();
        errno = saved;
        return nullptr;
    }
    return f_;
}

bool AtomicFile::Close()
{
    if (closed_)
        return true;
    if (!f_) {
        Abandon();
        return false;
    }
    bool ok = std::fflush(f_) == 0 && std::ferror(f_) == 0;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (!ok) {
        Abandon();
        return false;
    }
    closed_ = true;
    return true;
}

bool AtomicFile::Commit(bool backup)
{
    if (!Close())
        return false;
    if (s_failRename) {
        Abandon();
        return false;
    }
    const std::string bak = target_ + "~";
    bool backedUp = false;
    if (backup && access(target_.c_str(), F_OK) == 0) {
        std::remove(bak.c_str());
        backedUp = std::rename(target_.c_str(), bak.c_str()) == 0;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        if (backedUp)
            std::rename(bak.c_str(), target_.c_str());
        Abandon();
        return false;
    }
    temp_.clear();
    closed_ = false;
    return true;
}

void AtomicFile::Abandon()
{
    if (f_)
        std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty())
        std::remove(temp_.c_str());
    temp_.clear();
    closed_ = false;
}

bool CommitTogether(AtomicFile *const *files, int count, bool backup)
{
    bool ok = true;
    for (int k = 0; k < count && ok; ++k)
        ok = files[k]->Close();
    if (!ok) {
        for (int k = 0; k < count; ++k)
            files[k]->Abandon();
        return false;
    }
    for (int k = 0; k < count; ++k)
        ok = files[k]->Commit(backup) && ok;
    return ok;
}

void AtomicFileFailAfter(long long bytes, bool failRename)
{
    s_failAfter = bytes;
    s_failRename = failRename;
}
