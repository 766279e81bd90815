// Writing a file without ever destroying the old one: the bytes go to a
// temporary file in the target's folder, and only a file whose every write,
// flush and close succeeded is renamed over the target. On any failure the
// temporary is removed and the target stays as it was.
#ifndef YV_BASE_ATOMIC_FILE_H
#define YV_BASE_ATOMIC_FILE_H

#include <cstdio>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile() { Abandon(); }

    // Opens the temporary file for target; with append set it starts as a
    // copy of the target (when there is one) and is positioned at its end.
    // Null when the temporary cannot be made (a folder that cannot be
    // written), with errno set; the target is untouched.
    FILE *Open(const char *target, bool append = false);
    FILE *Stream() const { return f_; }
    const std::string &Target() const { return target_; }

    // Closes the temporary and checks every write, the flush and the close;
    // false on any failure (the temporary is then removed). The file stays
    // to be renamed by Commit.
    bool Close();
    // Close, then rename over the target; with backup set the old target is
    // kept as the target's name followed by "~". False on any failure, the
    // target then unchanged.
    bool Commit(bool backup = false);
    // Closes and removes the temporary; the target is untouched.
    void Abandon();

private:
    std::string target_, temp_;
    FILE *f_ = nullptr;
    bool closed_ = false; // closed and checked, waiting to be renamed
};

// Commits files that belong together (a description and its data): each is
// closed and checked first, and the renames happen only when all are
// complete. False when any failed; then no target has changed.
bool CommitTogether(AtomicFile *const *files, int count, bool backup = false);

// Failure injection for tests: every file opened by AtomicFile after this
// call fails its writes once `bytes` bytes have been written (a full disk);
// a negative count ends the injection. failRename makes the final rename
// fail instead.
void AtomicFileFailAfter(long long bytes, bool failRename = false);

#endif
