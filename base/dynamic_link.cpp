// Loading of extension libraries and finding functions in them.
//
// Every call loads the library anew through the platform loader; handles are
// neither kept nor closed (the loader counts the references itself).

#include "yvfile.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxFunctionName = 127;

void *openOne(const std::string &name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL); }

bool endsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A name with a directory part is loaded as it is; a bare name is tried as
// given (the loader's own search), with ".so" appended, and in the current
// directory.
void *openLibrary(const char *lib)
{
    const std::string name = checkPath(lib);
    if (name.empty())
        return nullptr;
    if (name.find('/') != std::string::npos)
        return openOne(name);
    std::string candidates[4] = {name, name + ".so", "./" + name, "./" + name + ".so"};
    const bool hasSo = endsWith(name, ".so");
    for (int k = 0; k < 4; ++k) {
        if (hasSo && (k == 1 || k == 3))
            continue;
        if (void *h = openOne(candidates[k]))
            return h;
    }
    return nullptr;
}

} // namespace

extern "C" {

void *GetDynamicLink(const char *lib, const char *fn, int *err)
{
    int dummy;
    int &code = err ? *err : dummy;
    code = YV_DLL_OK;
    void *handle = lib ? openLibrary(lib) : nullptr;
    if (handle == nullptr) {
        code = YV_DLL_CANNOT_LOAD;
        return nullptr;
    }
    if (fn == nullptr)
        return nullptr;
    if (std::strlen(fn) > kMaxFunctionName) {
        code = YV_DLL_NO_FUNCTION;
        return nullptr;
    }
    void *address = dlsym(handle, fn);
    if (address == nullptr)
        code = YV_DLL_NO_FUNCTION;
    return address;
}

} // extern "C"
