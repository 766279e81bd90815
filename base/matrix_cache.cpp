// The run time's cache of freed matrices: a matrix given back with CMatFree
// is held and handed out again, contents unchanged, to the next CMatAlloc of
// exactly the same shape.

#include "yvmatrix.h"

#include "base/huge_pages.h"
#include "base/matrix_cache_internal.h"
#include "base/memory_limit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace {

MatCache s_cache; // all zero at load

// Large blocks come from the system as untouched pages, whose faults cost
// more than the arithmetic on them, and a block of many rows costs a row
// pointer per row when it is made, as much again as writing its elements
// once for a column (and two blocks from the C library each time). The last
// few such blocks freed are held apart from the slots (row pointers and
// all) for a request of the same shape, so that a chain of element-wise
// operations on big matrices or columns reuses its temporaries; such a
// request that finds none frees the held ones first, so that they never add
// to the peak. Many rows start at 64: a result of 1,000 x 1 or 1,000 x 10,
// too big for the slots, cost 1.3 to 2.5 times one of 1 x 1,000 or 10 x
// 1,000 made afresh each time.
constexpr int kLargeSlots = 4;
constexpr int64_t kLargeElements = int64_t{1} << 17; // 1 MiB of doubles
constexpr int kManyRows = 64;
struct LargeBlock {
    double **m;
    int r, c;
};
LargeBlock s_large[kLargeSlots]; // oldest first; empty when m is null

bool IsLarge(int r, int c)
{
    return r > 0 && c > 0 && (r >= kManyRows || static_cast<int64_t>(r) * c >= kLargeElements);
}

double **TakeLarge(int r, int c)
{
    for (LargeBlock &b : s_large) {
        if (b.m != nullptr && b.r == r && b.c == c) {
            double **m = b.m;
            b = LargeBlock{};
            return m;
        }
    }
    return nullptr;
}

void FreeLarge()
{
    for (LargeBlock &b : s_large) {
        MatFreeBlock(b.m);
        b = LargeBlock{};
    }
}

void HoldLarge(double **m, int r, int c)
{
    for (LargeBlock &b : s_large) {
        if (b.m == nullptr) {
            b = LargeBlock{m, r, c};
            return;
        }
    }
    MatFreeBlock(s_large[0].m);
    for (int k = 1; k < kLargeSlots; ++k)
        s_large[k - 1] = s_large[k];
    s_large[kLargeSlots - 1] = LargeBlock{m, r, c};
}

// The C library maps a block of its own from 128 KiB on, and when such a
// block is freed raises that threshold to its size and the one for handing
// the heap's top back to the system to twice that. A loop whose values take
// two blocks of one size (a column's row pointers and its elements, each
// 160 KB for 20,000 rows) then frees twice the threshold at the heap's top
// at every step: the heap shrinks and grows by a system call each time,
// and every element lands on a fresh page (1.5 s for 2,000 steps of `v - 5`
// against 0.03 s for the row of the same length). The thresholds are set
// once to the largest the library would reach by itself: blocks of up to
// 32 MB come from the heap, and its top goes back to the system from 64 MB
// free on.
void SettleHeapThresholds()
{
    static bool s_settled = false;
    if (s_settled)
        return;
    s_settled = true;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHugePagesOwnBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHugePagesOwnBlock));
}

bool SlotsExist() { return s_cache.cache != nullptr; }

// Requests the cache does not serve: r = 0 (or an impossible shape), and
// matrices of cCacheMatrixSize elements or more.  The count is taken in 64
// bits so that a product beyond the int range never looks small.
bool Uncacheable(int r, int c)
{
    if (r <= 0 || c < 0)
        return true;
    return static_cast<int64_t>(r) * c >= s_cache.cCacheMatrixSize;
}

void FreeSlots()
{
    std::free(s_cache.cache);
    std::free(s_cache.acRowCache);
    std::free(s_cache.acColCache);
    std::free(s_cache.auiCacheCtr);
    s_cache.cache = nullptr;
    s_cache.acRowCache = nullptr;
    s_cache.acColCache = nullptr;
    s_cache.auiCacheCtr = nullptr;
}

void ClearCounters() { s_cache.cCacheHit = s_cache.cCacheMiss = s_cache.cCacheFlush = s_cache.cCacheSkip = 0; }

// Slot for a matrix being given back: the known free one, else the first
// empty one, else the one stored longest ago (its matrix is freed).
int SlotForStore()
{
    if (s_cache.iCacheFree >= 0 && s_cache.iCacheFree < s_cache.cCacheSize) {
        int k = s_cache.iCacheFree;
        s_cache.iCacheFree = -1;
        return k;
    }
    for (int k = 0; k < s_cache.cCacheSize; ++k)
        if (s_cache.acRowCache[k] == 0 && s_cache.acColCache[k] == 0)
            return k;
    int victim = 0;
    for (int k = 1; k < s_cache.cCacheSize; ++k)
        if (s_cache.auiCacheCtr[k] < s_cache.auiCacheCtr[victim])
            victim = k;
    s_cache.cCacheFlush += 1;
    MatFreeBlock(s_cache.cache[victim]);
    s_cache.cache[victim] = nullptr;
    return victim;
}

} // namespace

void *ReserveRoom(void *p, int64_t n, size_t size)
{
    size_t bytes = 0;
    if (!YvMemoryFor(n, size, &bytes))
        return nullptr;
    if (p != nullptr && malloc_usable_size(p) >= bytes)
        return p;
    size_t roomy = 0;
    if (!YvMemoryFor(n + n / 2, size, &roomy) || !YvMemoryFits(roomy))
        roomy = bytes;
    void *q = std::realloc(p, roomy);
    if (q == nullptr && roomy != bytes)
        q = std::realloc(p, bytes);
    return q;
}
bool MatGrowBlock(double ***m, int r, int c, int newR, int newC)
{
    if (*m == nullptr || r < 1 || c < 1 || newR < r || newC < c || (newR != r && newC != c))
        return false;
    // The table of row pointers grows only with the rows.
    auto *words = newR == r
        ? *m - 1
        : static_cast<double **>(ReserveRoom(*m - 1, static_cast<int64_t>(newR) + 1, sizeof(double *)));
    if (words == nullptr)
        return false;
    *m = words + 1; // the old rows are still in place
    double *old = words[0];
    auto *data = static_cast<double *>(ReserveRoom(old, static_cast<int64_t>(newR) * newC, sizeof(double)));
    if (data == nullptr)
        return false;
    const size_t cols = static_cast<size_t>(newC);
    words[0] = data;
    // Wider rows move up to their new places, the last first: each lands at
    // or above its old place and below the rows already moved.
    if (newC != c)
        for (int k = r - 1; k > 0; --k)
            std::memmove(data + static_cast<size_t>(k) * cols, data + static_cast<size_t>(k) * static_cast<size_t>(c),
                         static_cast<size_t>(c) * sizeof(double));
    for (int k = data == old && newC == c ? r : 0; k < newR; ++k)
        words[k + 1] = data + static_cast<size_t>(k) * cols;
    return true;
}

const MatCache &MatCacheState() { return s_cache; }

void MatCacheReset()
{
    MatCacheFlush();
    FreeSlots();
    s_cache = MatCache{};
}

void SetMatCacheSize(int entries, int limit)
{
    if (entries == 0 || limit == 0)
        entries = limit = 0;
    // Every allocation scans the slots: their number is bounded so that a
    // large value cannot slow every run down.
    s_cache.cCacheSize = std::min(entries, kMatCacheEntriesMax);
    s_cache.cCacheMatrixSize = limit;
}

void MatCacheInit()
{
    SettleHeapThresholds();
    // A second start without an exit in between must not leak the old slots.
    if (SlotsExist()) {
        MatCacheFlush();
        FreeSlots();
    }
    ClearCounters();
    const int n = s_cache.cCacheSize;
    if (n > 0) {
        const size_t cn = static_cast<size_t>(n);
        s_cache.cache = static_cast<double ***>(std::calloc(cn, sizeof(double **)));
        s_cache.acRowCache = static_cast<int *>(std::calloc(cn, sizeof(int)));
        s_cache.acColCache = static_cast<int *>(std::calloc(cn, sizeof(int)));
        s_cache.auiCacheCtr = static_cast<uint32_t *>(std::calloc(cn, sizeof(uint32_t)));
    }
    if (n > 0 && s_cache.cache && s_cache.acRowCache && s_cache.acColCache && s_cache.auiCacheCtr) {
        s_cache.cCacheSizeUsed = s_cache.cCacheSize;
        s_cache.cCacheMatrixSizeUsed = s_cache.cCacheMatrixSize;
        return;
    }
    // No slots: the run goes on with the cache off.
    FreeSlots();
    s_cache.cCacheSize = s_cache.cCacheMatrixSize = 0;
    s_cache.cCacheSizeUsed = s_cache.cCacheMatrixSizeUsed = 0;
}

double **CMatAlloc(int r, int c)
{
    if (!SlotsExist() || Uncacheable(r, c)) {
        s_cache.cCacheSkip += 1;
        if (SlotsExist() && IsLarge(r, c)) {
            if (double **m = TakeLarge(r, c))
                return m;
            FreeLarge();
        }
        return MatAllocBlock(r, c);
    }
    for (int k = 0; k < s_cache.cCacheSize; ++k) {
        if (s_cache.acRowCache[k] == r && s_cache.acColCache[k] == c) {
            s_cache.acRowCache[k] = s_cache.acColCache[k] = 0;
            s_cache.iCacheFree = k;
            s_cache.cCacheHit += 1;
            double **m = s_cache.cache[k];
            s_cache.cache[k] = nullptr;
            return m;
        }
    }
    s_cache.cCacheMiss += 1;
    return MatAllocBlock(r, c);
}

double **CMatDup(double **m, int r, int c)
{
    if (m == nullptr)
        return nullptr;
    return MatCopy(CMatAlloc(r, c), m, r, c);
}

void CMatFree(double **m, int r, int c)
{
    if (m == nullptr)
        return;
    if (!SlotsExist() || Uncacheable(r, c)) {
        if (SlotsExist() && IsLarge(r, c))
            HoldLarge(m, r, c);
        else
            MatFreeBlock(m);
        return;
    }
    const int k = SlotForStore();
    s_cache.cache[k] = m;
    s_cache.acRowCache[k] = r;
    s_cache.acColCache[k] = c;
    s_cache.auiCacheCtr[k] = s_cache.uiCacheCtr;
    s_cache.uiCacheCtr += 1;
}

void MatCacheFlush()
{
    FreeLarge();
    if (SlotsExist()) {
        for (int k = 0; k < s_cache.cCacheSize; ++k) {
            if (s_cache.acRowCache[k] != 0 || s_cache.acColCache[k] != 0) {
                MatFreeBlock(s_cache.cache[k]);
                s_cache.cache[k] = nullptr;
                s_cache.acRowCache[k] = s_cache.acColCache[k] = 0;
            }
        }
    }
    s_cache.iCacheFree = 0;
}

void MatCacheExit()
{
    MatCacheFlush();
    FreeSlots();
    s_cache.cCacheSize = s_cache.cCacheMatrixSize = 0;
}

void MatCacheStatus()
{
    std::printf("\nCache status: size %d limit %d hits %d misses %d flushes %d skipped %d\n", s_cache.cCacheSizeUsed,
                s_cache.cCacheMatrixSizeUsed, s_cache.cCacheHit, s_cache.cCacheMiss, s_cache.cCacheFlush,
                s_cache.cCacheSkip);
}
