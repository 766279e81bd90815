// The registry of built-in functions: one array sorted by name, at most
// YV_LIB_FUNCTION_MAX entries, filled at start-up by the packages and by
// extension hosts, searched by binary search when programs are linked.
// Registrations are appended and sorted in at the next look-up, so that
// start-up does not shift the array once per built-in.
#include <algorithm>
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
int s_cRegistry = 0; // sorted entries, then s_cPending in registration order
int s_cPending = 0;
// Registration texts of replaced entries: symbols bound earlier may still
// point at them, so they live until the registry is freed.
std::vector<char *> s_retired;

bool IsArgumentChar(char c) { return c == 'c' || c == ' '; }

const char *EntryName(const LibFunctionEntry &e) { return e.sRegistration + (e.cArgs < 0 ? -e.cArgs : e.cArgs) + 1; }

bool NameLess(const LibFunctionEntry &a, const LibFunctionEntry &b)
{
    const char *x = EntryName(a), *y = EntryName(b);
    return *x != *y ? static_cast<unsigned char>(*x) < static_cast<unsigned char>(*y) : std::strcmp(x, y) < 0;
}

bool SameName(const LibFunctionEntry &a, const LibFunctionEntry &b)
{
    return std::strcmp(EntryName(a), EntryName(b)) == 0;
}

// The entry of the name replaced keeps its text alive (see s_retired).
void Retire(const LibFunctionEntry &e)
{
    try {
        s_retired.push_back(e.sRegistration);
    } catch (const std::bad_alloc &) {
        // Out of memory: the replaced text is left allocated.
    }
}

// Index of the first of the sorted entries whose name is not less than name.
int SortedLowerBound(const char *name)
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

// Enters one entry among the sorted ones, replacing one of its name.
void InsertSorted(const LibFunctionEntry &entry)
{
    int i = SortedLowerBound(EntryName(entry));
    if (i < s_cRegistry && SameName(s_registry[i], entry)) {
        Retire(s_registry[i]);
        s_registry[i] = entry;
        return;
    }
    std::memmove(&s_registry[i + 1], &s_registry[i], static_cast<size_t>(s_cRegistry - i) * sizeof(LibFunctionEntry));
    s_registry[i] = entry;
    ++s_cRegistry;
}

// Sorts the pending registrations into the array; of entries of one name the
// one registered last stays. A few are inserted one by one; many are sorted
// (stably: entries of one name stay in registration order) and merged.
void SortInPending()
{
    constexpr int kFew = 16;
    if (s_cPending == 0)
        return;
    LibFunctionEntry *pending = s_registry + s_cRegistry;
    if (s_cPending <= kFew) {
        LibFunctionEntry few[kFew];
        const int count = s_cPending;
        std::copy(pending, pending + count, few);
        std::fill(pending, pending + count, LibFunctionEntry{});
        s_cPending = 0;
        for (int i = 0; i < count; ++i)
            InsertSorted(few[i]);
        return;
    }
    const int n = s_cRegistry + s_cPending;
    std::stable_sort(pending, pending + s_cPending, NameLess);
    std::inplace_merge(s_registry, pending, s_registry + n, NameLess);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (i + 1 < n && SameName(s_registry[i], s_registry[i + 1]))
            Retire(s_registry[i]);
        else
            s_registry[kept++] = s_registry[i];
    }
    for (int i = kept; i < n; ++i)
        s_registry[i] = LibFunctionEntry{};
    s_cRegistry = kept;
    s_cPending = 0;
}

// Index of the first entry whose name is not less than name.
int LowerBound(const char *name)
{
    SortInPending();
    return SortedLowerBound(name);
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
    SortInPending();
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
    if (s_cRegistry + s_cPending >= YV_LIB_FUNCTION_MAX)
        SortInPending();
    if (s_cRegistry >= YV_LIB_FUNCTION_MAX) {
        YvLinkError(kLinkTooManyFunctions, sRegistration);
        return 0;
    }
    char *copy = StrDup(sRegistration);
    if (!copy) {
        YvLinkError(kLinkOutOfMemory, sRegistration);
        return 0;
    }
    s_registry[s_cRegistry + s_cPending++] = LibFunctionEntry{copy, fn, fVarArgs ? -k : k};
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
    for (int i = 0; i < s_cRegistry + s_cPending; ++i) {
        std::free(s_registry[i].sRegistration);
        s_registry[i] = LibFunctionEntry{};
    }
    s_cRegistry = s_cPending = 0;
    for (char *s : s_retired)
        std::free(s);
    s_retired.clear();
    YvLinkFreeExternSignatures();
}

int IYvLibFunctionCount(void)
{
    SortInPending();
    return s_cRegistry;
}

} // extern "C"
