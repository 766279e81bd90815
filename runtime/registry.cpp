// The registry of built-in functions: one array kept sorted by name, at most
// YV_LIB_FUNCTION_MAX entries, filled at start-up by the packages and by
// extension hosts, searched by binary search when programs are linked.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/registry_internal.h"
#include "yvruntime.h"
#include "yvstring.h"

namespace {

struct LibFunctionEntry {
    char *sRegistration; // owned copy: argument characters, "$", name
    YvLibFunction fn;
    int cArgs; // k, or -k when more arguments are allowed
};

LibFunctionEntry s_registry[YV_LIB_FUNCTION_MAX];
int s_cRegistry = 0;
// Registration texts of replaced entries: symbols bound earlier may still
// point at them, so they live until the registry is freed.
std::vector<char *> s_retired;

bool IsArgumentChar(char c) { return c == 'c' || c == ' '; }

const char *EntryName(const LibFunctionEntry &e) { return e.sRegistration + (e.cArgs < 0 ? -e.cArgs : e.cArgs) + 1; }

// Index of the first entry whose name is not less than name.
int LowerBound(const char *name)
{
    int lo = 0, hi = s_cRegistry;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (std::strcmp(EntryName(s_registry[mid]), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const LibFunctionEntry *Find(const char *name)
{
    if (!name)
        return nullptr;
    int i = LowerBound(name);
    if (i < s_cRegistry && std::strcmp(EntryName(s_registry[i]), name) == 0)
        return &s_registry[i];
    return nullptr;
}

} // namespace

bool YvLibFindFunction(const char *name, YvLibFunction *fn, int *cArgs, const char **sReg)
{
    const LibFunctionEntry *e = Find(name);
    if (!e)
        return false;
    if (fn)
        *fn = e->fn;
    if (cArgs)
        *cArgs = e->cArgs;
    if (sReg)
        *sReg = e->sRegistration;
    return true;
}

bool YvLibFunctionAt(int i, const char **sReg, int *cArgs)
{
    if (i < 0 || i >= s_cRegistry)
        return false;
    if (sReg)
        *sReg = s_registry[i].sRegistration;
    if (cArgs)
        *cArgs = s_registry[i].cArgs;
    return true;
}

// Makes a symbol a bound built-in (YVT_LIBFUNCTION, declared-only flag
// removed).
static void YvLibBindSymbol(YvSymbol *symbol, YvLibFunction fn, int cArgs, const char *sig)
{
    YvValue *v = &symbol->val;
    // A declared function owns its signature text; the bound built-in uses
    // the registry's.
    if (YvValType(v) == YVT_FUNCTION && v->sig && !(v->type & YVF_NULL))
        std::free(v->sig);
    v->type = (v->type & ~(YVT_MASK | YVF_EXTERN)) | YVT_LIBFUNCTION;
    v->w1 = cArgs;
    v->w2 = 0;
    v->sig = const_cast<char *>(sig);
    v->fn = fn;
}

extern "C" {

int FYvLibAddFunction(const char *sRegistration, YvLibFunction fn, int fVarArgs)
{
    if (!sRegistration)
        return 0;
    int k = 0;
    while (IsArgumentChar(sRegistration[k]))
        ++k;
    if (k == 0 && fVarArgs) {
        YvLinkError(kLinkArgBeforeEllipsis, sRegistration);
        return 0;
    }
    if (sRegistration[k] != '$') {
        YvLinkError(kLinkDollarExpected, sRegistration);
        return 0;
    }
    if (s_cRegistry >= YV_LIB_FUNCTION_MAX) {
        YvLinkError(kLinkTooManyFunctions, sRegistration);
        return 0;
    }
    char *copy = StrDup(sRegistration);
    if (!copy) {
        YvLinkError(kLinkOutOfMemory, sRegistration);
        return 0;
    }
    const char *name = sRegistration + k + 1;
    int i = LowerBound(name);
    LibFunctionEntry entry{copy, fn, fVarArgs ? -k : k};
    if (i < s_cRegistry && std::strcmp(EntryName(s_registry[i]), name) == 0) {
        try {
            s_retired.push_back(s_registry[i].sRegistration);
        } catch (const std::bad_alloc &) {
            // Out of memory: the replaced text is left allocated.
        }
        s_registry[i] = entry;
        return 1;
    }
    std::memmove(&s_registry[i + 1], &s_registry[i], static_cast<size_t>(s_cRegistry - i) * sizeof(LibFunctionEntry));
    s_registry[i] = entry;
    ++s_cRegistry;
    return 1;
}

int FYvLibIsIntFunction(const char *name) { return Find(name) != nullptr; }

int FYvLinkIntFunction(YvSymbol *symbol)
{
    if (!symbol)
        return 0;
    const LibFunctionEntry *e = Find(symbol->name);
    if (!e)
        return 0;
    YvLibBindSymbol(symbol, e->fn, e->cArgs, e->sRegistration);
    return 1;
}

void YvLibFreeFunctions(void)
{
    for (int i = 0; i < s_cRegistry; ++i) {
        std::free(s_registry[i].sRegistration);
        s_registry[i] = LibFunctionEntry{};
    }
    s_cRegistry = 0;
    for (char *s : s_retired)
        std::free(s);
    s_retired.clear();
    YvLinkFreeExternSignatures();
}

int IYvLibFunctionCount(void) { return s_cRegistry; }

} // extern "C"
