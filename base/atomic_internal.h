// What the single-file writer (atomic_file.cpp), the commit record with its
// recovery (commit_record.cpp) and the failure injection (atomic_faults.cpp)
// share: the injected calls, the low-level file helpers, the hidden names a
// commit keeps beside a file, the folder locks and the record itself.
#ifndef YV_BASE_ATOMIC_INTERNAL_H
#define YV_BASE_ATOMIC_INTERNAL_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "base/atomic_file.h"

namespace atomic_detail {

// Failure injection (atomic_faults.cpp). True when this call of op is the
// one a test made fail (errno is then set); the call a test made the crash
// point ends the process before it is made.
bool injected(AtomicOp op);
// The bytes a new stream may write before it fails as a full disk does;
// negative: no limit.
long long byteBudget();
int renameCall(const std::string &from, const std::string &to);
int unlinkCall(const std::string &name);

std::string folderOf(const std::string &path);
std::string baseOf(const std::string &path);
bool syncFolder(const std::string &folder);
bool writeAll(int fd, const char *bytes, size_t n, off_t at);
bool readAll(int fd, std::string *bytes);
// A new file named path followed by a dot and six random characters, made with
// mode (less the umask); -1 with errno set when none can be made.
int makeTemp(const std::string &path, mode_t mode, std::string *name);

// The hidden names a commit of a file keeps in the file's folder while it
// changes names: the old file's second name, the new file before it takes
// its name, the old file on its way to the backup's name, and the record.
// This one type both makes the names and recognises them, so that what a
// save makes and what a recovery may touch cannot drift apart.
class SideName {
public:
    enum Kind { Old, New, Bak, Record, Count };
    // ".base" followed by the kind's suffix.
    static std::string Of(const std::string &base, Kind kind);
    // Whether name (a base name) is one of these names; *base and *kind then
    // say whose and which.
    static bool Parse(const std::string &name, std::string *base, Kind *kind);
};

// What identifies a file: a file changed or replaced since has another.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0, mtimeNsec = 0;
    uid_t uid = 0;
    bool Same(const struct stat &st) const;
    static FileId Of(const struct stat &st);
};

// Locks on the folders files lie in, shared by loads and exclusive for
// saves. A process holds one lock per folder however often it asks, so that
// a save may load (and a load may recover) inside another's hold; an
// exclusive hold asked inside a shared one turns it exclusive. Folders that
// cannot be opened are not locked.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const std::vector<std::string> &folders, bool exclusive) { Take(folders, exclusive); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock() { Release(); }
    // Adds holds on folders (taken in one order, so that two processes
    // cannot wait for each other).
    void Take(std::vector<std::string> folders, bool exclusive);
    void Release();

private:
    std::vector<std::pair<dev_t, ino_t>> held_;
};

// One file of a commit as its record lists it: the file (kind 'F') or its
// backup (kind 'K', the "~" name of the file listed before it); whether the
// name led to a file before ('E', kept under its Old name until the commit
// is done) or not ('A'); the identity of that old file and of the new one
// (the file's New name, or for a backup the file's Old file taking the
// backup's name through the file's Bak name).
struct CommitEntry {
    char role = 'F';
    char kind = 'A';
    std::string folder; // where it lies (not recorded: the folder's identity is)
    dev_t folderDev = 0;
    ino_t folderIno = 0;
    std::string base;
    FileId oldId, newId;
};

// The record of a commit, written whole under the Record name of each file of
// the commit before any name changes. It names no path: only base names in
// the folder it lies in (known by the folder's identity), with the identity
// of every file the commit makes or keeps.
class CommitRecord {
public:
    CommitRecord() = default;
    CommitRecord(const CommitRecord &) = delete;
    CommitRecord &operator=(const CommitRecord &) = delete;
    ~CommitRecord();
    // False (errno set, nothing left) when it cannot be written or a record
    // is already there.
    bool Write(const std::vector<CommitEntry> &entries);
    // The commit went through.
    bool MarkDone();
    // Removes the record's names.
    void Remove();
    bool Written() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::vector<std::string> names_;
};

// Settles the commit a crash left beside path (a file that is no link; its
// folder locked exclusive by the caller): undoes it when it did not finish,
// removes what it left either way. Only a record of this user (or of the
// file's owner) whose files are all as it left them is settled; any other
// is left as it is and reported once, naming shown. False when a record is
// still there.
bool SettleBeside(const std::string &path, const std::string &shown);

} // namespace atomic_detail

#endif
