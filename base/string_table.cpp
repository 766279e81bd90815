// String tables: plain tables of separately allocated strings.
#include "yvmatrix.h"
#include "yvstring.h"

#include <cstdlib>

namespace {

char **AllocTable(int n)
{
    if (n <= 0)
        return nullptr;
    // A plain table without rows: n zeroed pointers.
    return reinterpret_cast<char **>(TabAllocPlain(n, 0, static_cast<int>(sizeof(char *))));
}

// Frees the strings before the table that points to them. Each entry must be null, which free
// ignores, or malloc memory such as StrDup returns.
void FreeTable(char **t, int n)
{
    if (t == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        std::free(t[i]);
    TabFreePlain(reinterpret_cast<void **>(t), n, 0);
}

// Deep copy: the result shares no string with t and is released through FreeTable with the same n.
// An n of zero or less gives null.
char **DupTable(char **t, int n)
{
    if (t == nullptr)
        return nullptr;
    char **copy = AllocTable(n);
    if (copy == nullptr)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        // The copy's entry is already zero from AllocTable.
        if (t[i] == nullptr)
            continue;
        copy[i] = StrDup(t[i]);
        if (copy[i] == nullptr) {
            // Entry i is null here, so only the entries before it can hold strings.
            FreeTable(copy, i);
            return nullptr;
        }
    }
    return copy;
}

} // namespace

extern "C" {

char **StrTabAlloc(int n) { return AllocTable(n); }
char **TcsTabAlloc(int n) { return AllocTable(n); }
void StrTabFree(char **t, int n) { FreeTable(t, n); }
void TcsTabFree(char **t, int n) { FreeTable(t, n); }
char **StrTabDup(char **t, int n) { return DupTable(t, n); }
char **TcsTabDup(char **t, int n) { return DupTable(t, n); }

} // extern "C"
