// The search for a file along the include path and then in the folders of the
// files the program imports.
#include <cstdio>
#include <cstring>
#include <string>

#include "image/code_internal.h"
#include "yvsource.h"

extern "C" int YvSearchAlongImports(char *dst, size_t dstSize, const char *name, const char *ext)
{
    if (FILE *f = YvFileOpenSearch(name, 1, 0, dst, dstSize, ext)) {
        std::fclose(f);
        return 1;
    }
    const YvValue *literals = YvGetLitStack();
    for (int i = 0; i < YvGetLitStackCount(); ++i) {
        const YvValue &v = literals[i];
        if ((v.type & YVT_MASK) != YVT_IMPORT || !v.str)
            continue;
        const char *slash = std::strrchr(v.str, '/');
        const char *back = std::strrchr(v.str, '\\');
        if (back && (!slash || back > slash))
            slash = back;
        if (!slash)
            continue;
        std::string path(v.str, static_cast<size_t>(slash - v.str + 1));
        path += name;
        if (FILE *f = YvFileOpenSearch(path.c_str(), 1, 0, dst, dstSize, ext)) {
            std::fclose(f);
            return 1;
        }
    }
    return 0;
}
