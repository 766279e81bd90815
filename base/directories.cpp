// Listing the files of a directory by a wildcard mask.

#include "yvfile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTableStep = 50;

// '*' skips the rest of the name's current part (up to its next '.'), '?'
// takes any one character, everything else must match exactly; the name
// matches as soon as the mask is used up.
bool matchesMask(const char *name, const char *mask)
{
    if (mask[0] == '\0')
        return true;
    if (name[0] == '\0')
        return false;
    size_t i = 0, j = 0;
    for (;;) {
        if (mask[i] == '*') {
            ++i;
            if (mask[i] == '\0')
                return true;
            if (name[j] != '\0' && name[j] != '.') {
                while (name[j] != '\0' && name[j] != '.')
                    ++j;
            }
        } else if (mask[i] == '?') {
            ++i;
            ++j;
        } else {
            if (mask[i] != name[j])
                return false;
            ++i;
            ++j;
        }
        if (mask[i] == '\0')
            return true;
        if (name[j] == '\0')
            return false;
    }
}

bool isPlainFile(const std::string &dir, const char *name)
{
    std::string full = dir;
    if (full.empty() || full.back() != '/')
        full += '/';
    full += name;
    struct stat st;
    return stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int compareNames(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// A growing table of names, handed over as a plain malloc'd array.
struct NameTable {
    char **names = nullptr;
    int count = 0;
    int capacity = 0;

    bool add(const char *name)
    {
        if (count == capacity) {
            void *grown = std::realloc(names, sizeof(char *) * static_cast<size_t>(capacity + kTableStep));
            if (grown == nullptr)
                return false;
            names = static_cast<char **>(grown);
            capacity += kTableStep;
        }
        char *copy = strdup(name);
        if (copy == nullptr)
            return false;
        names[count++] = copy;
        return true;
    }
};

char **listDirectory(const std::string &dir, const char *mask, int *count)
{
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return nullptr;
    NameTable table;
    while (const dirent *e = readdir(d)) {
        if (e->d_ino == 0 || e->d_name[0] == '.')
            continue;
        if (!matchesMask(e->d_name, mask) || !isPlainFile(dir, e->d_name))
            continue;
        if (!table.add(e->d_name))
            break; // out of memory: return what was collected
    }
    closedir(d);
    if (table.count == 0) {
        std::free(table.names);
        return nullptr;
    }
    // The directory gives its entries in no particular order.
    std::qsort(table.names, static_cast<size_t>(table.count), sizeof(char *), compareNames);
    *count = table.count;
    return table.names;
}

} // namespace

extern "C" {

char **FileListByMask(const char *path, const char *mask, int *count)
{
    int dummy;
    int &n = count ? *count : dummy;
    n = 0;
    if (path == nullptr)
        return nullptr;
    std::string dir;
    std::string pattern;
    if (mask != nullptr) {
        dir = path;
        pattern = mask;
    } else {
        const char *base = SFileBase(path);
        pattern = base;
        if (base == path)
            dir = "./";
        else if (base - path == 1)
            dir = "/"; // a name in the root directory
        else
            dir.assign(path, static_cast<size_t>(base - path - 1));
    }
    dir = checkPath(dir.c_str());
    if (dir.empty())
        return nullptr;
    return listDirectory(dir, pattern.c_str(), &n);
}

char **FileListByExt(const char *dir, const char *ext, int *count)
{
    std::string mask = "*.";
    if (ext != nullptr)
        mask += ext[0] == '.' ? ext + 1 : ext;
    return FileListByMask(dir, mask.c_str(), count);
}

} // extern "C"
