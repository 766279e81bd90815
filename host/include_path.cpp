// The include path and the search for a file along it.
#include "yvsource.h"

#include <cctype>
#include <cstring>
#include <string>

#include "host/messages.h"
#include "yvfile.h"

namespace {

// Empty when there is no path.
std::string g_path;
// Kept apart from g_path so that a null setting and a path never set both read as "" in
// YvGetIncludePath.
bool g_hasPath = false;

// The search splits at ';' alone, so "/a:/b" has to be stored as "/a;/b".
void colonsToSemicolons(std::string &s)
{
    for (char &c : s)
        if (c == ':')
            c = ';';
}

bool isSlash(char c) { return c == '/' || c == '\\'; }

void cutTrailingSlash(std::string &s)
{
    if (!s.empty() && isSlash(s.back()))
        s.pop_back();
}

// A last path component "bin" in any case ("/opt/cabin" does not count).
bool endsWithBin(const std::string &s)
{
    // With more than three characters, the one before the last three must be a slash; plain "bin"
    // passes by itself.
    if (s.size() < 3 || (s.size() > 3 && !isSlash(s[s.size() - 4])))
        return false;
    const char *t = s.c_str() + s.size() - 3;
    return std::tolower(static_cast<unsigned char>(t[0])) == 'b' &&
        std::tolower(static_cast<unsigned char>(t[1])) == 'i' && std::tolower(static_cast<unsigned char>(t[2])) == 'n';
}

// Copies s into dst when it fits (dst becomes empty otherwise) and opens it.
FILE *tryOpen(const std::string &s, char *dst, size_t dstSize)
{
    if (!dst || dstSize == 0)
        return nullptr;
    // The terminating NUL needs a byte too, so a name of 8 characters needs a dstSize of at least
    // 9.
    if (s.size() >= dstSize) {
        dst[0] = 0;
        return nullptr;
    }
    std::memcpy(dst, s.c_str(), s.size() + 1);
    return FileOpenA(dst, "rb");
}

// A leading '.' decides first; otherwise a leading '/' or a ':' anywhere makes the name absolute.
// "sub/a.h" is relative, "/a.h" and "c:a.h" are not.
bool isRelative(const char *name) { return name[0] == '.' || (name[0] != '/' && !std::strchr(name, ':')); }

} // namespace

void YvGetIncludePathDefault(void)
{
    g_path.clear();
    g_hasPath = false;
    if (const char *env = SGetEnv("YV4PATH")) {
        g_path = env;
        g_hasPath = true;
    } else if (const char *exe = SGetExePath()) {
        // Worked through: "/opt/yv/bin/" loses its slash, then "bin", then the slash before it,
        // and "/opt/yv" gives "/opt/yv/include;/opt/yv".
        std::string dir = exe;
        cutTrailingSlash(dir);
        if (endsWithBin(dir))
            dir.resize(dir.size() - 3);
        cutTrailingSlash(dir);
        g_path = dir + "/include;" + dir;
        g_hasPath = true;
    }
    colonsToSemicolons(g_path);
}

// Null clears the path, an empty text leaves it as it is, and other text goes in front, so the
// latest setting is searched first: "a" and then "b" give "b;a;".
void YvSetIncludePath(const char *text)
{
    if (!text) {
        g_path.clear();
        g_hasPath = false;
        return;
    }
    if (!*text)
        return;
    std::string front = text;
    colonsToSemicolons(front);
    if (front.back() != ';')
        front += ';';
    g_path = front + g_path;
    g_hasPath = true;
}

const char *YvGetIncludePath(void) { return g_hasPath ? g_path.c_str() : ""; }

// Tries the scanned file's directory (fRel), the name as given (fAsGiven), each path entry in
// order, then the bare name. The first file that opens wins and dst holds its name. Without a
// usable dst, tryOpen refuses every candidate and the result is null.
FILE *YvFileOpenSearch(const char *name, int fRel, int fAsGiven, char *dst, size_t dstSize, const char *ext)
{
    if (dst && dstSize)
        dst[0] = 0;
    if (!name)
        return nullptr;
    std::string target = name;
    if (ext && *ext && !*SFileExtA(name))
        target += ext;

    if (fRel) {
        std::string candidate = target;
        const char *scanFile = SYvQueryScanFile();
        if (isRelative(name) && scanFile && *scanFile) {
            std::string dir(scanFile, SFileBaseA(scanFile) - scanFile);
            candidate = dir + target;
        }
        if (FILE *fp = tryOpen(candidate, dst, dstSize))
            return fp;
    }
    if (fAsGiven) {
        if (FILE *fp = tryOpen(target, dst, dstSize))
            return fp;
    }
    const std::string &path = g_path;
    size_t i = 0;
    while (i < path.size()) {
        // Skipping runs of ';' drops empty entries, so candidate below has at least one character
        // and back() is valid.
        while (i < path.size() && path[i] == ';')
            ++i;
        if (i >= path.size())
            break;
        size_t end = path.find(';', i);
        if (end == std::string::npos)
            end = path.size();
        std::string candidate = path.substr(i, end - i);
        if (!isSlash(candidate.back()) && !isSlash(name[0]))
            candidate += '/';
        candidate += target;
        if (FILE *fp = tryOpen(candidate, dst, dstSize))
            return fp;
        i = end;
    }
    // The bare name is tried last even when fAsGiven is 0. If this fails too, dst still holds the
    // name, provided it fits.
    return tryOpen(target, dst, dstSize);
}
