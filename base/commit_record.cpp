// The record a commit of several names keeps beside its files, and the
// recovery that settles a commit a crash interrupted; the hidden names both
// use and the folder locks that make saves and loads take turns.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "base/atomic_internal.h"
#include "yvtextwin.h"

namespace atomic_detail {

namespace {

// The position in this table is the SideName::Kind value: Of looks a suffix up by it and Parse
// casts the matching index back. A new or moved enumerator needs the same change here.
constexpr const char *kSuffix[SideName::Count] = {".yv-old", ".yv-new", ".yv-bak", ".yv-commit"};

const char kRecordMagic[] = "yv-commit 2\n";
// sizeof counts the closing NUL, so the offset is 13 - 1 = 12, the byte right after the magic.
// MarkDone overwrites just that byte.
constexpr off_t kStateAt = sizeof kRecordMagic - 1;
// Both states are one byte long, so going from pending to done changes neither the record's length
// nor the place of any entry.
constexpr char kPending = 'P', kDone = 'C';

// The folders this process holds, each with its descriptor (the flock lives
// as long as it is open), the number of holds and whether it is exclusive.
struct Held {
    int fd;
    int count;
    // Raised when a later hold asks for an exclusive lock and not lowered when that hold ends; it
    // lasts until the count reaches 0.
    bool exclusive;
};
std::mutex s_lockMutex;
// Keyed by device and inode, so two paths that lead to one folder share a single entry and a
// single flock.
std::map<std::pair<dev_t, ino_t>, Held> s_held;

} // namespace

std::string SideName::Of(const std::string &base, Kind kind) { return "." + base + kSuffix[kind]; }

// The inverse of Of. A name that is no side name gives false and leaves both outputs untouched.
bool SideName::Parse(const std::string &name, std::string *base, Kind *kind)
{
    if (name.size() < 2 || name[0] != '.' || name.find('/') != std::string::npos)
        return false;
    for (int k = 0; k < Count; ++k) {
        const size_t n = std::strlen(kSuffix[k]);
        // The size test leaves at least one character for the base. ".a.yv-old" has 9 characters
        // and a suffix of 7, so 9 > 8 holds and the base is the 1 character after the dot; a bare
        // ".yv-old" fails.
        if (name.size() > n + 1 && name.compare(name.size() - n, n, kSuffix[k]) == 0) {
            *base = name.substr(1, name.size() - n - 1);
            *kind = static_cast<Kind>(k);
            return true;
        }
    }
    return false;
}

FileId FileId::Of(const struct stat &st)
{
    FileId id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    id.uid = st.st_uid;
    return id;
}

// A rename or an extra hard link changes none of the compared fields, so a file is still
// recognised under its kept or staged name. A rewrite shows in the size or the modification time,
// a replacement in the inode.
bool FileId::Same(const struct stat &st) const
{
    return S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino && st.st_size == size &&
        st.st_mtim.tv_sec == mtimeSec && st.st_mtim.tv_nsec == mtimeNsec && st.st_uid == uid;
}

// Sorting gives every caller the same order for the same paths, so two of them do not each hold a
// folder the other waits for. A folder that cannot be opened or examined is passed over without a
// lock and without an error.
void FolderLock::Take(std::vector<std::string> folders, bool exclusive)
{
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::lock_guard<std::mutex> guard(s_lockMutex);
    for (const auto &folder : folders) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0) {
            close(fd);
            continue;
        }
        const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
        auto it = s_held.find(key);
        if (it != s_held.end()) {
            // The flock belongs to the open file description first used for this folder, so
            // closing this second descriptor does not drop it. Locking the second one instead
            // could make the process wait for itself.
            close(fd);
            if (exclusive && !it->second.exclusive) {
                while (flock(it->second.fd, LOCK_EX) != 0 && errno == EINTR) { }
                it->second.exclusive = true;
            }
            ++it->second.count;
        } else {
            // A signal can interrupt the wait, so EINTR tries again.
            while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) { }
            s_held[key] = Held{fd, 1, exclusive};
        }
        // One key goes in for each count added above, so Release takes back exactly what this
        // object holds.
        held_.push_back(key);
    }
}

// The flock ends with the close, when the last hold in the process goes. Clearing the keys makes a
// second call do nothing.
void FolderLock::Release()
{
    std::lock_guard<std::mutex> guard(s_lockMutex);
    for (const auto &key : held_) {
        auto it = s_held.find(key);
        if (it != s_held.end() && --it->second.count == 0) {
            close(it->second.fd);
            s_held.erase(it);
        }
    }
    held_.clear();
}

namespace {

// The order of the six numbers is the one readId expects, and the blank after each is what
// number() stops at. A negative time turns into a huge unsigned value, which readId turns down.
void putId(std::string *out, const FileId &id)
{
    for (unsigned long long v :
         {static_cast<unsigned long long>(id.dev), static_cast<unsigned long long>(id.ino),
          static_cast<unsigned long long>(id.size), static_cast<unsigned long long>(id.mtimeSec),
          static_cast<unsigned long long>(id.mtimeNsec), static_cast<unsigned long long>(id.uid)}) {
        *out += std::to_string(v);
        *out += ' ';
    }
}

// Reads a decimal number ended by a blank at *at.
bool number(const std::string &bytes, size_t *at, unsigned long long *v)
{
    const size_t end = bytes.find(' ', *at);
    // 20 digits is the length of the largest 64-bit value, 18446744073709551615.
    if (end == std::string::npos || end == *at || end - *at > 20)
        return false;
    unsigned long long x = 0;
    for (size_t k = *at; k < end; ++k) {
        if (bytes[k] < '0' || bytes[k] > '9')
            return false;
        const unsigned d = static_cast<unsigned>(bytes[k] - '0');
        // Tested before multiplying, so x * 10 + d cannot wrap. With x = 1844674407370955161, d =
        // 5 still passes, while d = 6 lowers the limit to 1844674407370955160 and is refused.
        if (x > (~0ULL - d) / 10)
            return false;
        x = x * 10 + d;
    }
    *v = x;
    *at = end + 1;
    return true;
}

bool readId(const std::string &bytes, size_t *at, FileId *id)
{
    unsigned long long v[6];
    for (auto &x : v)
        if (!number(bytes, at, &x))
            return false;
    id->dev = static_cast<dev_t>(v[0]);
    id->ino = static_cast<ino_t>(v[1]);
    id->size = static_cast<off_t>(v[2]);
    id->mtimeSec = static_cast<long long>(v[3]);
    id->mtimeNsec = static_cast<long long>(v[4]);
    id->uid = static_cast<uid_t>(v[5]);
    // The size and the seconds must fit a signed 64-bit value and the nanoseconds must stay below
    // one second. The id is already filled in when this fails, so callers must drop it on false.
    return v[2] <= static_cast<unsigned long long>(~0ULL >> 1) && v[3] <= (~0ULL >> 1) && v[4] < 1000000000ULL;
}

// Names from a record are used relative to the folder's descriptor, so one with a slash, or "..",
// would lead out of that folder.
bool plainBase(const std::string &base)
{
    return !base.empty() && base != "." && base != ".." && base.find('/') == std::string::npos;
}

// Reads what Write lays down: magic, state, newline, then for each entry the role, the kind, a
// blank, the folder's device and inode, the old and new ids, and the base ended by NUL. One
// malformed entry fails the whole record, and the outputs may then be partly filled.
bool parseRecord(const std::string &bytes, char *state, std::vector<CommitEntry> *entries)
{
    const size_t head = sizeof kRecordMagic - 1;
    if (bytes.size() < head + 2 || bytes.compare(0, head, kRecordMagic) != 0 || bytes[head + 1] != '\n')
        return false;
    *state = bytes[head];
    if (*state != kPending && *state != kDone)
        return false;
    entries->clear();
    for (size_t at = head + 2; at < bytes.size();) {
        CommitEntry e;
        unsigned long long dev = 0, ino = 0;
        if (bytes.size() - at < 3 || (bytes[at] != 'F' && bytes[at] != 'K') ||
            (bytes[at + 1] != 'E' && bytes[at + 1] != 'A') || bytes[at + 2] != ' ')
            return false;
        e.role = bytes[at];
        e.kind = bytes[at + 1];
        at += 3;
        if (!number(bytes, &at, &dev) || !number(bytes, &at, &ino) || !readId(bytes, &at, &e.oldId) ||
            !readId(bytes, &at, &e.newId))
            return false;
        e.folderDev = static_cast<dev_t>(dev);
        e.folderIno = static_cast<ino_t>(ino);
        // A file name may hold blanks and newlines but no NUL, so NUL is the one byte that can end
        // it without escaping.
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            return false;
        e.base = bytes.substr(at, end - at);
        if (!plainBase(e.base))
            return false;
        // A backup follows its file, in its folder, under its name and "~".
        if (e.role == 'K' &&
            (entries->empty() || entries->back().role != 'F' || entries->back().folderDev != e.folderDev ||
             entries->back().folderIno != e.folderIno || e.base != entries->back().base + "~"))
            return false;
        entries->push_back(e);
        at = end + 1;
    }
    return !entries->empty();
}

std::string userName(uid_t uid)
{
    if (const passwd *pw = getpwuid(uid))
        return pw->pw_name;
    return "user " + std::to_string(static_cast<unsigned long>(uid));
}

// Says once per record that it was left as it is.
bool refuse(const struct stat &record, const std::string &shown)
{
    static std::mutex s_mutex;
    static std::set<std::tuple<dev_t, ino_t, long long, long long>> s_said;
    std::lock_guard<std::mutex> guard(s_mutex);
    // The change time is part of the key, so a record altered since the last message is reported
    // again. The result is false in either case, which lets callers return it directly.
    if (s_said.insert({record.st_dev, record.st_ino, record.st_ctim.tv_sec, record.st_ctim.tv_nsec}).second) {
        const std::string text = "an unfinished save of " + ShownFileName(shown) + " was left by " +
            userName(record.st_uid) + "; not recovered";
        PopErrorMessage(text.c_str());
    }
    return false;
}

} // namespace

// Closes the descriptor but leaves the record's names on disk, where SettleBeside can still find
// them; Remove is what takes them away.
CommitRecord::~CommitRecord()
{
    if (fd_ >= 0)
        close(fd_);
}

// Needs at least one entry with role 'F', because the first such name is the one linked first. On
// success fd_ stays open for MarkDone; on failure the names made here are removed and errno tells
// the reason.
bool CommitRecord::Write(const std::vector<CommitEntry> &entries)
{
    std::string bytes = kRecordMagic;
    bytes += kPending;
    bytes += '\n';
    names_.clear();
    for (const auto &e : entries) {
        bytes += e.role;
        bytes += e.kind;
        bytes += ' ';
        bytes += std::to_string(static_cast<unsigned long long>(e.folderDev)) + ' ';
        bytes += std::to_string(static_cast<unsigned long long>(e.folderIno)) + ' ';
        putId(&bytes, e.oldId);
        putId(&bytes, e.newId);
        bytes += e.base;
        bytes += '\0';
        // A backup gets no record name of its own; it is settled together with the file entry
        // before it.
        if (e.role == 'F')
            names_.push_back(e.folder + "/" + SideName::Of(e.base, SideName::Record));
    }
    // Written whole before it takes its name: a record is never seen cut
    // short, and a name already taken is never written over.
    const std::string folder = entries.front().folder;
    std::string temp;
    // O_TMPFILE gives a file without a name, which vanishes by itself if the process dies. Where
    // that is not supported makeTemp creates a named one, and a non-empty temp tells the two cases
    // apart below.
    fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 &&
        (fd_ = makeTemp(folder + "/" + SideName::Of(entries.front().base, SideName::Record), 0600, &temp)) < 0)
        return false;
    // The contents reach the disk before any name is linked, so a crash cannot leave a named
    // record whose bytes were not yet written.
    bool ok = writeAll(fd_, bytes.data(), bytes.size(), 0) && !injected(AtomicOp::Fsync) && fsync(fd_) == 0;
    size_t made = 0;
    if (ok) {
        if (temp.empty()) {
            // A nameless file is given a name by following its link under /proc. Like link(), this
            // fails if the name exists, where a rename would replace it.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            ok = !injected(AtomicOp::Link) &&
                linkat(AT_FDCWD, self.c_str(), AT_FDCWD, names_[0].c_str(), AT_SYMLINK_FOLLOW) == 0;
        } else {
            ok = !injected(AtomicOp::Link) && link(temp.c_str(), names_[0].c_str()) == 0;
        }
        made = ok ? 1 : 0;
    }
    // The unlink of the temporary name may change errno, and the caller needs the reason the link
    // failed.
    const int savedLink = errno;
    if (!temp.empty())
        unlink(temp.c_str());
    errno = savedLink;
    // Beside the files in other folders too, where the file system allows.
    for (size_t k = 1; k < names_.size() && ok; ++k) {
        // These four errors mean that no hard link can be made there, for instance EXDEV for a
        // folder on another file system, and the commit goes on without a record in that place.
        // Another error, such as EEXIST, fails the write.
        if (!injected(AtomicOp::Link) && link(names_[0].c_str(), names_[k].c_str()) == 0)
            made = k + 1;
        else
            ok = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == EXDEV;
    }
    if (!ok) {
        const int saved = errno;
        for (size_t k = 0; k < made; ++k)
            unlink(names_[k].c_str());
        close(fd_);
        fd_ = -1;
        names_.clear();
        errno = saved;
    }
    return ok;
}

// The step that turns recovery from undoing to cleaning up. All names of the record are links to
// one file, so one byte changes the state for every folder at once. The length stays the same, so
// fdatasync is enough. Write must have succeeded before.
bool CommitRecord::MarkDone()
{
    const char done = kDone;
    return writeAll(fd_, &done, 1, kStateAt) && !injected(AtomicOp::Fsync) && fdatasync(fd_) == 0;
}

// Does nothing without an open record, so calling it again or after a failed Write is harmless.
void CommitRecord::Remove()
{
    if (fd_ < 0)
        return;
    close(fd_);
    fd_ = -1;
    for (const auto &name : names_)
        unlinkCall(name);
    names_.clear();
}

// Returns true when there is nothing to settle or all was settled, false when the record was
// refused or a step failed. A pending record is undone, a done one only has its leftovers removed.
// The caller holds the folder's exclusive lock, as AtomicRecover does, since the names must not
// change between planning and acting.
bool SettleBeside(const std::string &path, const std::string &shown)
{
    const std::string folder = folderOf(path), base = baseOf(path);
    const std::string recordName = SideName::Of(base, SideName::Record);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return true;
    struct DirCloser {
        int fd;
        ~DirCloser() { close(fd); }
    } closer{dir};
    struct stat record, here, target;
    // Symbolic links are not followed, so a link under the record's name is examined itself and
    // then refused as no regular file.
    if (fstatat(dir, recordName.c_str(), &record, AT_SYMLINK_NOFOLLOW) != 0 || fstat(dir, &here) != 0)
        return true;
    const bool hasTarget = fstatat(dir, base.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    // Whose the files may be: this user's, or the file's owner's.
    auto ownedWell = [&](uid_t uid) { return uid == geteuid() || (hasTarget && uid == target.st_uid); };
    if (!S_ISREG(record.st_mode) || !ownedWell(record.st_uid))
        return refuse(record, shown);
    const int fd = openat(dir, recordName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(record, shown);
    std::string bytes;
    struct stat opened;
    // The device and inode must match the earlier fstatat, so the bytes read belong to the file
    // whose owner was checked. Records of 1 MiB (1 << 20 bytes) or more are not read.
    const bool read = fstat(fd, &opened) == 0 && opened.st_dev == record.st_dev && opened.st_ino == record.st_ino &&
        opened.st_size < (1 << 20) && readAll(fd, &bytes);
    close(fd);
    char state = 0;
    std::vector<CommitEntry> entries;
    if (!read || !parseRecord(bytes, &state, &entries))
        return refuse(record, shown);

    // Every step is planned and checked before the first is taken.
    struct Step {
        char op; // 'r' rename from over to, 'u' unlink from
        std::string from, to;
    };
    std::vector<Step> steps;
    bool mine = false;
    enum class Is { Absent, Old, New, Other };
    // Sorts a name by what lies there now. Only ENOENT counts as absent; another error or a
    // foreign owner gives Other, which leads to a refusal. An entry that is not of kind 'E' has no
    // old file, so Old is not reported for it.
    auto look = [&](const std::string &name, const CommitEntry &e) {
        struct stat st;
        if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Is::Absent : Is::Other;
        if (!ownedWell(st.st_uid))
            return Is::Other;
        if (e.kind == 'E' && e.oldId.Same(st))
            return Is::Old;
        return e.newId.Same(st) ? Is::New : Is::Other;
    };
    // The last file entry seen. parseRecord accepts a backup only right after its file and in the
    // same folder, so this is set before a backup entry reads it; besideGone carries over in the
    // same way.
    const CommitEntry *file = nullptr;
    bool besideGone = false;
    std::vector<std::string> links; // the record's names, this one last
    for (const auto &e : entries) {
        if (e.folderDev != here.st_dev || e.folderIno != here.st_ino)
            continue; // settled beside that folder's files
        if (e.role == 'F') {
            file = &e;
            // Each file of the commit has this record beside it, until a
            // recovery that settled it removed that name: a record cannot
            // speak for a file it does not lie beside.
            const std::string name = SideName::Of(e.base, SideName::Record);
            struct stat beside;
            besideGone = fstatat(dir, name.c_str(), &beside, AT_SYMLINK_NOFOLLOW) != 0;
            if (besideGone ? errno != ENOENT : beside.st_dev != record.st_dev || beside.st_ino != record.st_ino)
                return refuse(record, shown);
            if (!besideGone)
                links.push_back(name);
        }
        mine = mine || (e.role == 'F' && e.base == base);
        // Lets the check at the end of the loop see whether this entry added any step.
        const size_t planned = steps.size();
        const std::string kept = SideName::Of(e.base, SideName::Old);
        // A backup's staged copy is named after the file, not after the backup: for "a.txt~" it is
        // the Bak name of "a.txt", while its kept name is built from "a.txt~" itself.
        const std::string staged = SideName::Of(file->base, e.role == 'F' ? SideName::New : SideName::Bak);
        const Is now = look(e.base, e), old = look(kept, e), fresh = look(staged, e);
        // The second names hold what the record says or nothing.
        if ((old != Is::Absent && old != Is::Old) || (fresh != Is::Absent && fresh != Is::New))
            return refuse(record, shown);
        if (fresh == Is::New)
            steps.push_back({'u', staged, ""});
        // Once the commit is done the visible name is left alone, even if someone has changed it
        // since; only the second names go.
        if (state == kDone) {
            if (old == Is::Old)
                steps.push_back({'u', kept, ""});
            continue;
        }
        if (now == Is::Other)
            return refuse(record, shown); // changed since by someone else
        // Undo for a name that had a file before. If the new file is in place, the kept one is
        // renamed back over it. If the old file is in place and also kept, the kept name is just
        // unlinked, because a rename between two links to one file does nothing. If the old file
        // is there alone, nothing is left to do.
        if (e.kind == 'E') {
            if (now == Is::New && old != Is::Old)
                return refuse(record, shown);
            if (now == Is::New)
                steps.push_back({'r', kept, e.base});
            else if (now == Is::Old && old == Is::Old)
                steps.push_back({'u', kept, ""});
            else if (now == Is::Absent)
                return refuse(record, shown);
        } else if (now == Is::New) {
            // The name did not exist before the commit, so undoing it means removing the new file.
            steps.push_back({'u', e.base, ""});
        }
        // A missing record name means an earlier recovery finished this file, so work still to be
        // done contradicts that.
        if (besideGone && steps.size() != planned)
            return refuse(record, shown);
    }
    if (!mine)
        return refuse(record, shown);
    bool ok = true;
    for (const auto &s : steps) {
        if (s.op == 'r')
            ok = !injected(AtomicOp::Rename) && renameat(dir, s.from.c_str(), dir, s.to.c_str()) == 0 && ok;
        else
            ok = (!injected(AtomicOp::Unlink) && unlinkat(dir, s.from.c_str(), 0) == 0) || (errno == ENOENT && ok);
        if (!ok)
            return false; // a folder that may not be changed: the record waits
    }
    // The changes reach the disk before the record's names go. In the other order a crash could
    // lose the record while the files were still unsettled.
    if (!steps.empty() && !syncFolder(folder))
        return false;
    // The name beside the requested file goes last, so if removal stops halfway the next call for
    // this path still finds the record and resumes.
    std::stable_partition(links.begin(), links.end(), [&](const std::string &n) { return n != recordName; });
    for (const auto &name : links)
        if ((injected(AtomicOp::Unlink) || unlinkat(dir, name.c_str(), 0) != 0) && errno != ENOENT)
            return false;
    return true;
}

} // namespace atomic_detail

using namespace atomic_detail;

std::string ShownFileName(const std::string &name)
{
    constexpr size_t kMost = 200, kEnd = 96;
    if (name.size() <= kMost)
        return name;
    // Keeps the start and the end of a long name: 200 - 96 - 3 = 101 leading characters, three
    // dots and the last 96, again 200 in all.
    return name.substr(0, kMost - kEnd - 3) + "..." + name.substr(name.size() - kEnd);
}

struct AtomicLock::Holds {
    FolderLock lock;
};

AtomicLock::AtomicLock(const char *name, bool exclusive, const char *other) : holds_(std::make_unique<Holds>())
{
    std::vector<std::string> folders;
    for (const char *n : {name, other})
        if (n != nullptr && n[0] != '\0')
            folders.push_back(LockFolderOf(n));
    // Both folders go in one call, so Take can sort them; two separate calls could lock them in
    // opposite orders.
    holds_->lock.Take(folders, exclusive);
}

// Defined here because unique_ptr needs the complete Holds type to delete it.
AtomicLock::~AtomicLock() = default;

void AtomicRecover(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    const std::string path = ResolvedFileName(name);
    if (path.empty())
        return;
    struct stat st;
    // Without a record no lock is taken. SettleBeside looks again under the lock, since another
    // process may have settled the commit in between.
    if (lstat((folderOf(path) + "/" + SideName::Of(baseOf(path), SideName::Record)).c_str(), &st) != 0)
        return;
    FolderLock lock({folderOf(path)}, true);
    SettleBeside(path, name);
}
