// Backups, checked closing, opening along a search path and bounded
// formatting.

#include "yvbinio.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "yvfile.h"
#include "yvtextwin.h"

namespace {

// Tries one candidate path: it is left in dst when it fits, and opened.
FILE *tryOpen(const std::string &candidate, char *dst, size_t cDst)
{
    if (candidate.size() >= cDst)
        return nullptr; // a cut path could open another file
    std::memcpy(dst, candidate.c_str(), candidate.size() + 1);
    return FileOpen(dst, "rb");
}

std::string directoryPart(const char *path) { return std::string(path, static_cast<size_t>(SFileBase(path) - path)); }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Each ';'-separated element of the list joined with name; an empty element
// ends the search of the list.
FILE *searchList(const char *pathList, const std::string &name, char *dst, size_t cDst)
{
    const char *p = pathList;
    if (*p == ';')
        ++p;
    while (*p != '\0') {
        const char *end = std::strchr(p, ';');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len == 0)
            break;
        std::string candidate(p, len);
        if (!isSeparator(candidate.back()) && !isSeparator(name.empty() ? '\0' : name[0]))
            candidate += '/';
        candidate += name;
        if (FILE *f = tryOpen(candidate, dst, cDst))
            return f;
        if (end == nullptr)
            break;
        p = end + 1;
    }
    return nullptr;
}

} // namespace

extern "C" {

int SetBakFile(const char *path)
{
    if (path == nullptr || !IFileExist(path))
        return 0;
    const size_t len = std::strlen(path);
    char *bak = static_cast<char *>(std::malloc(len + 2));
    if (bak == nullptr)
        return 0;
    std::memcpy(bak, path, len);
    bak[len] = '~';
    bak[len + 1] = '\0';
    IFileRemove(bak);
    const int r = IFileRename(path, bak);
    std::free(bak);
    return r;
}

int FCheckCloseW(FILE *stream)
{
    if (stream == nullptr)
        return 1;
    const bool writeFailed = std::ferror(stream) != 0;
    // fclose flushes what is still buffered: its failure is a failed write too.
    const bool closeFailed = std::fclose(stream) != 0;
    if (writeFailed || closeFailed) {
        PopErrorMessage("An error occurred while writing to disk!");
        return 0;
    }
    return 1;
}

FILE *FileOpenSearch(const char *name, const char *base, int fPlain, char *dst, size_t cDst, const char *defExt,
                     const char *pathList)
{
    if (dst == nullptr || cDst == 0)
        return nullptr;
    dst[0] = '\0';
    if (name == nullptr)
        return nullptr;
    std::string target = name;
    if (defExt != nullptr && defExt[0] != '\0' && SFileExt(name)[0] == '\0')
        target += defExt;

    if (base != nullptr) {
        const bool relative = name[0] == '.' || (name[0] != '/' && std::strchr(name, ':') == nullptr);
        if (FILE *f = tryOpen(relative ? directoryPart(base) + target : target, dst, cDst))
            return f;
    }
    if (fPlain != 0)
        if (FILE *f = tryOpen(target, dst, cDst))
            return f;
    if (pathList != nullptr)
        if (FILE *f = searchList(pathList, target, dst, cDst))
            return f;
    return tryOpen(target, dst, cDst);
}

int Sprintf_s(char *dst, size_t size, const char *fmt, ...)
{
    if (dst == nullptr || fmt == nullptr || size == 0)
        return -1;
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(dst, size, fmt, ap);
    va_end(ap);
    if (n < 0) {
        dst[0] = '\0';
        return -1;
    }
    // Text that does not fit is cut; report what was written.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

} // extern "C"
