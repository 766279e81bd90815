// The linker: binds declared-only global symbols to registered built-ins or
// to functions of extension libraries, reports declared-only symbols that
// the p-code still uses, and points the main call at main.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compiler/use_places.h"
#include "host/messages.h"
#include "image/code_internal.h"
#include "runtime/registry_internal.h"
#include "yvcode.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvsource.h"
#include "yvtokens.h"

namespace {

// Longest library name searched for as a package.
constexpr size_t kMaxPackageName = 48;

// Signatures of bound extension functions: the symbols' own texts, which
// the symbol table does not free once the symbol is a library function.
// Never destroyed, so the texts stay reachable until they are freed even
// when the process ends with the registry still in place.
std::vector<char *> &s_externSignatures = *new std::vector<char *>;

// Opens a file by search and gives its path; the stream is closed again.
bool FindFile(const char *name, const char *ext, std::string *path)
{
    std::vector<char> dst(YV_PATH_SIZE, '\0');
    FILE *fp = YvFileOpenSearch(name, 1, 0, dst.data(), dst.size(), ext);
    if (!fp)
        return false;
    std::fclose(fp);
    *path = dst.data();
    return true;
}

// A link error about the symbol at index, at the place of its first use
// when that is known.
void LinkErrorAtUse(int code, const char *name, int symbolIndex)
{
    std::string file;
    int line = 0;
    if (YvSymbolUsePlace(symbolIndex, &file, &line))
        YvLinkErrorAt(code, name, file.c_str(), line);
    else
        YvLinkError(code, name);
}

void *LoadFrom(const std::string &path, const std::string &function)
{
    int status = 0;
    void *fn = GetDynamicLink(path.c_str(), function.c_str(), &status);
    return status == YV_DLL_OK ? fn : nullptr;
}

// An external function's library is not loadable as named: search for it
// along the include path and the imports, then as a package.
void *SearchLibrary(const std::string &library, const std::string &function, int symbolIndex)
{
    std::string path;
    std::vector<char> dst(YV_PATH_SIZE, '\0');
    if (YvSearchAlongImports(dst.data(), dst.size(), library.c_str(), ".so")) {
        if (void *fn = LoadFrom(dst.data(), function))
            return fn;
    }
    if (library.empty() || library.size() > kMaxPackageName || library.find_first_of("/\\") != std::string::npos) {
        LinkErrorAtUse(kLinkCannotLoadDll, library.c_str(), symbolIndex);
        return nullptr;
    }
    std::string package = "packages/" + library + "/" + library;
    if (FindFile(package.c_str(), ".so", &path)) {
        if (void *fn = LoadFrom(path, function))
            return fn;
    }
    LinkErrorAtUse(kLinkCannotLoadDll, library.c_str(), symbolIndex);
    return nullptr;
}

// Binds a function declared external with "name@library,function"; the
// signature keeps its argument characters, "$" and the name.
void LinkExternalFunction(YvSymbol *sym, int symbolIndex)
{
    YvValue *v = &sym->val;
    char *at = v->sig ? std::strchr(v->sig, '@') : nullptr;
    if (!at)
        return;
    const char *spec = at + 1;
    const char *comma = std::strchr(spec, ',');
    if (!comma) {
        LinkErrorAtUse(kLinkNoDllFunctionName, spec, symbolIndex);
        return;
    }
    std::string library(spec, static_cast<size_t>(comma - spec));
    std::string function(comma + 1);
    int status = 0;
    void *fn = GetDynamicLink(library.c_str(), function.c_str(), &status);
    switch (status) {
    case YV_DLL_OK:
        break;
    case YV_DLL_NO_FUNCTION:
        LinkErrorAtUse(kLinkCannotLoadDllFunction, function.c_str(), symbolIndex);
        return;
    case 3:
        LinkErrorAtUse(kLinkNoDynamicLinking, function.c_str(), symbolIndex);
        return;
    case YV_DLL_CANNOT_LOAD:
        fn = SearchLibrary(library, function, symbolIndex);
        break;
    default:
        return;
    }
    if (!fn)
        return;
    v->type = (v->type & ~(YVT_MASK | YVF_EXTERN)) | YVT_LIBFUNCTION;
    v->fn = reinterpret_cast<YvLibFunction>(fn);
    *at = '\0';
    try {
        s_externSignatures.push_back(v->sig);
    } catch (const std::bad_alloc &) {
        // Out of memory: the signature text is left allocated.
    }
}

void BindDeclaredOnly(YvSymbol *base, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        YvSymbol *sym = &base[i];
        if (!sym->name || !(sym->val.type & YVF_EXTERN))
            continue;
        if (FYvLinkIntFunction(sym))
            continue;
        if (YvValType(&sym->val) == YVT_FUNCTION)
            LinkExternalFunction(sym, i);
    }
}

} // namespace

void YvLinkFreeExternSignatures()
{
    for (char *sig : s_externSignatures)
        std::free(sig);
    s_externSignatures.clear();
}

extern "C" {

int IYvLink(PcodeInstr *pcode, int count, int iMainCall)
{
    YvSymbol *base = YvGetSymGloBase();
    int cSymbols = YvGetSymTabCount();
    if (!base || cSymbols <= 0)
        return IYvGetLinkErrors();
    BindDeclaredOnly(base, cSymbols);

    // Symbols the p-code loads, makes objects of or stores into.
    std::vector<char> used(static_cast<size_t>(cSymbols), 0);
    for (int i = 0; pcode && i < count; ++i) {
        uint32_t op = pcode[i].op;
        int arg = pcode[i].arg;
        if (IsSymbolOperand(op) && arg >= 0 && arg < cSymbols)
            used[static_cast<size_t>(arg)] = 1;
    }
    for (int i = 0; i < cSymbols; ++i) {
        YvSymbol *sym = &base[i];
        sym->val.type &= ~YVF_UNIT_STATIC;
        if (!sym->name)
            continue;
        if ((sym->val.type & YVF_EXTERN) && used[static_cast<size_t>(i)])
            LinkErrorAtUse(YvValType(&sym->val) == YVT_FUNCTION ? kLinkUndefinedFunction : kLinkUndefinedReference,
                           sym->name, i);
        if (iMainCall >= 0 && iMainCall < count && YvValType(&sym->val) == YVT_FUNCTION &&
            std::strcmp(sym->name, "main") == 0)
            pcode[iMainCall].arg = i;
    }
    return IYvGetLinkErrors();
}

} // extern "C"
