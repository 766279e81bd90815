// Writing a file without ever destroying the old one. This is the one home of
// the rules every writer of the system follows:
// - a regular file is written to a new file in its folder (without a name
//   until the commit where the system allows, so that a crash while writing
//   leaves nothing; else a temporary beside it); only a file whose every
//   write, flush, sync and close succeeded takes the target's name, and the
//   folder is synced after the rename;
// - a file the user may not write is refused, as fopen("w") refuses it;
// - the new file keeps the old one's owner, group and mode; where the rename
//   cannot keep them (another user's file), where the file has other hard
//   links, or where no temporary can be made beside it, the complete new
//   bytes are copied over the old file in place, and put back on failure;
// - an append writes only what is appended, and cuts it off again on failure;
// - a symbolic link is followed: the file it names (made when it does not
//   exist yet) is written, the link stays;
// - a target that is not a regular file (a device, a FIFO, /dev/stdout, a
//   descriptor under /proc) is written in place and never replaced;
// - files committed together are all new or all old, also after a crash at
//   any point of the commit (files written in place excepted): while a commit
//   replaces a file or changes more than one name, a record beside each file
//   lists the changes by base name with the identity of every file it makes
//   or keeps, and the old files keep a second name (".name.yv-commit",
//   ".name.yv-old"); the next save of one of the files or AtomicRecover
//   (which every data-file load calls first) puts the old files back when
//   the commit did not finish, and removes the second names and the
//   temporaries either way. Only a record of this user (or of the file's
//   owner) whose files are all as it left them is settled; any other is left
//   as it is and reported once;
// - a save holds its folder's lock exclusive from Open to the end of the
//   commit, a load (AtomicLock) holds it shared: saves, appends and loads of
//   one file take turns.
// On any failure no temporary is left and the failure names the file and the
// reason (Failure()).
#ifndef YV_BASE_ATOMIC_FILE_H
#define YV_BASE_ATOMIC_FILE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

// Holds the locks of the folders the named files lie in (links followed):
// exclusive for a save or an append from its first look at the files to its
// last write, shared for a load. A process may hold a folder more than once.
class AtomicLock {
public:
    explicit AtomicLock(const char *name, bool exclusive = false, const char *other = nullptr);
    AtomicLock(const AtomicLock &) = delete;
    AtomicLock &operator=(const AtomicLock &) = delete;
    ~AtomicLock();

private:
    struct Holds;
    std::unique_ptr<Holds> holds_;
};

// The file a name leads to, links followed; empty for a name under /proc or
// /sys, or one that cannot be followed.
std::string ResolvedFileName(const char *name);
// The folder whose lock guards the file a name leads to.
std::string LockFolderOf(const char *name);
// A file name as messages show it: cut in the middle past a few hundred bytes.
std::string ShownFileName(const std::string &name);

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile();

    // Opens the stream that the bytes for target go to; with append set they
    // are added to the end of the target (when there is one) and the stream's
    // positions count from the target's start. Null when the target cannot be
    // written (errno set, Failure() says why); the target is untouched.
    FILE *Open(const char *target, bool append = false);
    FILE *Stream() const { return f_; }
    // The name as given to Open (empty before).
    const std::string &Target() const { return target_; }

    // Closes the stream and checks every write, the flush, the sync and the
    // close; false on any failure (the temporary is then removed). The file
    // stays to be committed by Commit.
    bool Close();
    // Close, then put the new bytes in place; with backup set the old target
    // is kept as the target's name followed by "~". False on any failure, the
    // target (and its backup) then unchanged.
    bool Commit(bool backup = false);
    // Closes and removes the temporary; the target is untouched.
    void Abandon();

    // "name: reason" of the first failure, empty when none.
    std::string Failure() const;

private:
    enum class Mode { Replace, InPlace, Direct };
    friend bool CommitTogether(AtomicFile *const *files, int count, bool backup);
    friend bool CommitOrReport(AtomicFile *const *files, int count, bool backup, bool complete);
    struct Journal;
    bool fail(int err);
    bool openOwnFd(int fd);
    bool openDirect();
    bool openPath();
    bool prepare(Journal &journal, bool backup);
    bool apply(Journal &journal);
    bool restoreInPlace();

    std::string target_;  // as given
    std::string path_;    // the file written, links followed
    std::string temp_;    // Replace: the temporary beside path_
    std::string bakTemp_; // Replace with backup: the old file on its way to the backup's name
    Mode mode_ = Mode::Replace;
    FILE *f_ = nullptr;
    int streamFd_ = -1;  // the descriptor behind f_ while it is open
    int scratchFd_ = -1; // InPlace: the unlinked file holding the new bytes
    int targetFd_ = -1;  // InPlace, Direct: the target, open for writing
    int unnamedFd_ = -1; // Replace: the new file while it has no name (temp_ empty)
    off_t base_ = 0;     // InPlace append: the target's old size
    bool append_ = false;
    bool existed_ = false;
    bool backup_ = false;
    bool closed_ = false; // closed and checked, waiting to be committed
    int err_ = 0;
    int streamErr_ = 0;                // the first failed write's errno
    std::string old_;                  // InPlace: the old bytes, put back on failure
    std::unique_ptr<AtomicFile> bak_;  // InPlace with backup: the copy of the old bytes
    std::string why_;                  // a failure that no errno says
    std::unique_ptr<AtomicLock> lock_; // the folder's, from Open to the end of the commit
};

// Commits files that belong together (data and the description of it): each
// is closed and checked first, then they are put in place in the order given
// (give the describing file last). False when any failed; then no target has
// changed. The first failure is in that file's Failure().
bool CommitTogether(AtomicFile *const *files, int count, bool backup = false);

// "name: reason" of the first failed file among files, empty when none.
std::string AtomicFailure(AtomicFile *const *files, int count);

// CommitTogether when the writer says the files are complete, else
// Abandon. A failure of a file that was opened shows "An error occurred
// while writing to disk!" followed by the file and the reason
// (PopErrorMessage); a file that could not be opened was reported then.
bool CommitOrReport(AtomicFile *const *files, int count, bool backup, bool complete = true);

// Failure injection for tests: every file opened by AtomicFile after this
// call fails its writes once `bytes` bytes have been written (a full disk);
// a negative count ends the injection. failRename makes every rename fail.
void AtomicFileFailAfter(long long bytes, bool failRename = false);

// The calls that can be made to fail one at a time: the n-th call (counted
// from 0 since the last AtomicFileFailCall) of op fails, the others succeed;
// a negative n only resets the counts. AtomicFileCalls tells how many calls
// of op were made since.
enum class AtomicOp { Rename, Fsync, Fclose, Unlink, Link, Count };
void AtomicFileFailCall(AtomicOp op, int n);
int AtomicFileCalls(AtomicOp op);
// Ends the process as a crash would (_exit with kAtomicCrashStatus, nothing
// undone) just before the n-th call of op; a negative n ends it.
constexpr int kAtomicCrashStatus = 86;
void AtomicFileCrashAt(AtomicOp op, int n);

// Settles a commit of the file name (and the files committed with it in its
// folder) that a crash interrupted: puts the old files back when it did not
// finish, removes what it left. Costs a stat of the name and one of its
// record when there is nothing to settle; where the folder cannot be changed,
// the files stay as they are. A record that is not this user's (or the
// file's owner's), or whose files changed since, is left as it is and
// reported once: "an unfinished save of NAME was left by USER; not
// recovered".
void AtomicRecover(const char *name);

#endif
