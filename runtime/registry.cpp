// The registry of built-in functions: at most YV_LIB_FUNCTION_MAX entries,
// filled at start-up by the packages and by extension hosts, found by name
// through a hash index when programs are linked, and listed in name order.
// The order is sorted only when it is asked for, so that start-up neither
// shifts nor sorts the array once per built-in.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/registry_internal.h"
#include "yvruntime.h"

namespace {

struct LibFunctionEntry {
    char *sRegistration; // argument characters, "$", name: constant or a copy in s_texts
    YvLibFunction fn;
};

// Entries in registration order (a name registered again keeps its place),
// and beside them (so that an entry takes 16 bytes, not 24: start-up fills
// the table) each one's argument count: k, or -k when more are allowed.
LibFunctionEntry s_registry[YV_LIB_FUNCTION_MAX];
int s_cArgs[YV_LIB_FUNCTION_MAX];
int s_cRegistry = 0;
// Open addressing with linear probing: entry index + 1, 0 for an empty slot.
constexpr uint32_t kIndexSlots = 1024;
static_assert(kIndexSlots >= 2 * YV_LIB_FUNCTION_MAX && (kIndexSlots & (kIndexSlots - 1)) == 0);
int16_t s_index[kIndexSlots];
// Entry indices in name order, valid while s_orderValid.
int16_t s_order[YV_LIB_FUNCTION_MAX];
bool s_orderValid = false;

// The copies of the registration texts, carved from blocks that are freed
// together with the registry: symbols bound to an entry point at its text,
// so the text of a replaced entry lives on until then too.
class TextBlocks {
public:
    char *Copy(const char *text)
    {
        const size_t n = std::strlen(text) + 1;
        if (n > left_) {
            const size_t size = std::max(n, kBlockSize);
            auto *block = static_cast<char *>(std::malloc(size));
            if (!block)
                return nullptr;
            try {
                blocks_.push_back(block);
            } catch (const std::bad_alloc &) {
                std::free(block);
                return nullptr;
            }
            next_ = block;
            left_ = size;
        }
        char *copy = next_;
        std::memcpy(copy, text, n);
        next_ += n;
        left_ -= n;
        return copy;
    }
    void Free()
    {
        for (char *block : blocks_)
            std::free(block);
        blocks_.clear();
        next_ = nullptr;
        left_ = 0;
    }

private:
    static constexpr size_t kBlockSize = 4096;
    std::vector<char *> blocks_;
    char *next_ = nullptr;
    size_t left_ = 0;
};
TextBlocks s_texts;

// The image of the module that holds the registry (libyv, or a program
// linked with the static library): from its first byte up to the end of its
// initialised data, which the linker marks. A registration text there (the
// packages' tables of constants) lives as long as the registry and is not
// copied; any other (a host's, an extension library's, one built on the
// fly) is.
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));
extern "C" const char _edata[] __attribute__((visibility("hidden")));

bool InOwnImage(const char *text)
{
    const auto at = reinterpret_cast<uintptr_t>(text);
    return at >= reinterpret_cast<uintptr_t>(__ehdr_start) && at < reinterpret_cast<uintptr_t>(_edata);
}

bool IsArgumentChar(char c) { return c == 'c' || c == ' '; }

// The name after the registration's "$".
const char *EntryName(const LibFunctionEntry &e) { return std::strchr(e.sRegistration, '$') + 1; }

uint32_t NameHash(const char *name)
{
    uint32_t h = 2166136261u; // FNV-1a
    for (; *name; ++name)
        h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
    return h;
}

// The index slot of name: the one that holds its entry, or the empty one
// where it would go.
uint32_t Slot(const char *name)
{
    uint32_t i = NameHash(name) & (kIndexSlots - 1);
    while (s_index[i] != 0 && std::strcmp(EntryName(s_registry[s_index[i] - 1]), name) != 0)
        i = (i + 1) & (kIndexSlots - 1);
    return i;
}

// The entry index of name, or -1.
int Find(const char *name)
{
    if (!name)
        return -1;
    return s_index[Slot(name)] - 1;
}

// The entries in name order.
const int16_t *NameOrder()
{
    if (!s_orderValid) {
        for (int i = 0; i < s_cRegistry; ++i)
            s_order[i] = static_cast<int16_t>(i);
        std::sort(s_order, s_order + s_cRegistry, [](int16_t a, int16_t b) {
            return std::strcmp(EntryName(s_registry[a]), EntryName(s_registry[b])) < 0;
        });
        s_orderValid = true;
    }
    return s_order;
}

} // namespace

bool YvLibFindFunction(const char *name, YvLibFunction *fn, int *cArgs, const char **sReg)
{
    const int i = Find(name);
    if (i < 0)
        return false;
    if (fn)
        *fn = s_registry[i].fn;
    if (cArgs)
        *cArgs = s_cArgs[i];
    if (sReg)
        *sReg = s_registry[i].sRegistration;
    return true;
}

bool YvLibFunctionAt(int i, const char **sReg, int *cArgs)
{
    if (i < 0 || i >= s_cRegistry)
        return false;
    const int at = NameOrder()[i];
    if (sReg)
        *sReg = s_registry[at].sRegistration;
    if (cArgs)
        *cArgs = s_cArgs[at];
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
    char *copy = InOwnImage(sRegistration) ? const_cast<char *>(sRegistration) : s_texts.Copy(sRegistration);
    if (!copy) {
        YvLinkError(kLinkOutOfMemory, sRegistration);
        return 0;
    }
    const uint32_t slot = Slot(sRegistration + k + 1);
    const bool replaces = s_index[slot] != 0;
    const int at = replaces ? s_index[slot] - 1 : s_cRegistry;
    s_registry[at] = LibFunctionEntry{copy, fn};
    s_cArgs[at] = fVarArgs ? -k : k;
    if (replaces)
        return 1;
    s_index[slot] = static_cast<int16_t>(++s_cRegistry);
    s_orderValid = false;
    return 1;
}

int FYvLibIsIntFunction(const char *name) { return Find(name) >= 0; }

int FYvLinkIntFunction(YvSymbol *symbol)
{
    if (!symbol)
        return 0;
    const int i = Find(symbol->name);
    if (i < 0)
        return 0;
    YvLibBindSymbol(symbol, s_registry[i].fn, s_cArgs[i], s_registry[i].sRegistration);
    return 1;
}

void YvLibFreeFunctions(void)
{
    for (int i = 0; i < s_cRegistry; ++i) {
        s_registry[i] = LibFunctionEntry{};
        s_cArgs[i] = 0;
    }
    s_cRegistry = 0;
    std::fill(s_index, s_index + kIndexSlots, int16_t{0});
    s_orderValid = false;
    s_texts.Free();
    YvLinkFreeExternSignatures();
}

int IYvLibFunctionCount(void) { return s_cRegistry; }

} // extern "C"
