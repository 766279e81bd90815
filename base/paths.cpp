// Path normalisation, file operations on normalised paths and the splitting of
// names into directory, base and extension.

#include "yvfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "yvtextwin.h"

namespace {

char s_sPath[YV_MAX_PATH + 1];

// Trailing bytes up to 0x20 are blanks and control characters; bytes from
// 0x80 up belong to UTF-8 names and stay.
bool isTrailingJunk(unsigned char c) { return c <= 0x20; }

char *normalise(const char *path)
{
    s_sPath[0] = '\0';
    if (path == nullptr)
        return s_sPath;
    size_t len = std::strlen(path);
    while (len > 0 && isTrailingJunk(static_cast<unsigned char>(path[len - 1])))
        --len;
    if (len > YV_MAX_PATH) {
        // A cut path could name another file: refuse it.
        PopErrorMessage("File name longer than 256 characters");
        return s_sPath;
    }
    for (size_t i = 0; i < len; ++i)
        s_sPath[i] = path[i] == '\\' ? '/' : path[i];
    s_sPath[len] = '\0';
    return s_sPath;
}

char *fileBase(const char *path)
{
    const char *slash = nullptr;
    const char *colon = nullptr;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            slash = p;
        else if (*p == ':')
            colon = p;
    }
    const char *base = slash ? slash + 1 : colon ? colon + 1 : path;
    return const_cast<char *>(base);
}

char *fileExt(const char *path)
{
    char *base = fileBase(path);
    char *dot = std::strrchr(base, '.');
    return dot ? dot : base + std::strlen(base);
}

int fileExist(const char *path)
{
    FILE *f = std::fopen(normalise(path), "r");
    if (f == nullptr)
        return 0;
    std::fclose(f);
    return 1;
}

} // namespace

extern "C" {

char *checkPath(const char *path) { return normalise(path); }

char *checkPathA(const char *path) { return normalise(path); }

FILE *FileOpen(const char *path, const char *mode) { return std::fopen(normalise(path), mode); }

FILE *FileOpenA(const char *path, const char *mode) { return std::fopen(normalise(path), mode); }

int IFileRemove(const char *path) { return std::remove(normalise(path)); }

int IFileRemoveA(const char *path) { return std::remove(normalise(path)); }

int IFileRename(const char *oldPath, const char *newPath)
{
    // Normalising the new name overwrites the buffer, so keep the old one.
    char *oldCopy = strdup(normalise(oldPath));
    if (oldCopy == nullptr)
        return -1;
    const int r = std::rename(oldCopy, normalise(newPath));
    std::free(oldCopy);
    return r;
}

int IFileExist(const char *path) { return fileExist(path); }

int IFileExistA(const char *path) { return fileExist(path); }

char *SFileBase(const char *path) { return fileBase(path); }

char *SFileBaseA(const char *path) { return fileBase(path); }

char *SFileExt(const char *path) { return fileExt(path); }

char *SFileExtA(const char *path) { return fileExt(path); }

int IFileLength(FILE *stream)
{
    struct stat st;
    if (stream == nullptr || fstat(fileno(stream), &st) != 0)
        return -1;
    if (st.st_size < 0 || st.st_size > INT_MAX)
        return -1;
    return static_cast<int>(st.st_size);
}

} // extern "C"
