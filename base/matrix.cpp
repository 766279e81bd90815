// Matrix storage: row-pointer matrices over one data block, plain tables of
// separately allocated rows, copies and fills.

#include "base/huge_pages.h"
#include "base/memory_limit.h"
#include "yvmatrix.h"
#include "yvnan.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

// n items of `size` bytes, or false when the count is negative or the byte
// count passes the bound on one request (such a size fails as exhausted
// memory does).
bool BytesFor(int64_t n, int64_t size, size_t *bytes)
{
    // The sign test comes first: cast to size_t, a negative size would turn into a huge one.
    return size >= 0 && YvMemoryFor(n, static_cast<size_t>(size), bytes);
}

} // namespace

// Blocks from either branch are released with std::free, so the caller need not know which one was
// taken. The bound does not refuse a request here; MatAllocBlock has already checked its sizes
// through BytesFor.
void *AllocOnHugePages(size_t bytes)
{
    if (bytes < kHugePagesWorthIt)
        return std::malloc(bytes);
    // Whole huge pages where the bound on memory allows them.
    const size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    // Rounding up can pass the bound although bytes itself is within it; the exact size is then
    // asked for instead of failing.
    const size_t size = YvMemoryFits(whole) ? whole : bytes;
    void *p = nullptr;
    if (posix_memalign(&p, kHugePageBytes, size) != 0)
        return nullptr;
    AdviseHugePages(p, size);
    return p;
}

// Narrows the range to the whole huge pages inside the block: the start rounds up and the end
// rounds down, so memory beside the block is not advised. With huge pages of H bytes, a block from
// 0.5 H to 3.2 H has H to 3 H advised. The result of madvise is ignored because it is only a hint.
void AdviseHugePages(void *p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = kHugePageBytes;
    if (bytes < kHugePagesWorthIt)
        return;
    uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Makes a table of r + 1 pointers and, when c > 0, one block of r * c doubles, row after row, left
// unset. The table's first word keeps the data block's address and the handle points one past it,
// so MatFreeBlock finds the data at m[-1]. For 2 x 3 the words are data, data, data + 3.
double **MatAllocBlock(int r, int c)
{
    if (r <= 0 || c < 0)
        return nullptr;
    size_t cbWords = 0, cbData = 0;
    // Both sizes are checked before anything is allocated. The operands widen to 64 bits first,
    // since 100,000 x 100,000 would overflow an int.
    if (!BytesFor(static_cast<int64_t>(r) + 1, sizeof(double *), &cbWords) ||
        !BytesFor(static_cast<int64_t>(r) * c, sizeof(double), &cbData))
        return nullptr;

    // Rows without columns: all words null, taken zeroed from the system so
    // that no loop touches them (large blocks arrive as untouched pages).
    if (c == 0) {
        double **words = static_cast<double **>(std::calloc(static_cast<size_t>(r) + 1, sizeof(double *)));
        return words ? words + 1 : nullptr;
    }
    double **words = static_cast<double **>(AllocOnHugePages(cbWords));
    if (words == nullptr)
        return nullptr;
    double *data = static_cast<double *>(AllocOnHugePages(cbData));
    if (data == nullptr) {
        std::free(words);
        return nullptr;
    }
    words[0] = data;
    for (int k = 0; k < r; ++k)
        words[k + 1] = data + static_cast<size_t>(k) * static_cast<size_t>(c);
    return words + 1;
}

// Takes only handles laid out as MatAllocBlock makes them. The data goes first because its address
// is read from the table; without columns that word is null and free does nothing.
void MatFreeBlock(double **m)
{
    if (m == nullptr)
        return;
    std::free(m[-1]);
    std::free(m - 1);
}

// Goes through the row pointers, so block and plain matrices can be mixed. A row may overlap its
// own source, and a null dst from a failed allocation comes back as null.
double **MatCopy(double **dst, double **src, int r, int c)
{
    if (dst == nullptr || src == nullptr)
        return nullptr;
    // Rows without columns are null pointers, and a negative c would become a huge byte count
    // below.
    if (c <= 0)
        return dst;
    for (int i = 0; i < r; ++i)
        std::memmove(dst[i], src[i], static_cast<size_t>(c) * sizeof(double));
    return dst;
}

double **MatCpy(double **dst, double **src, int r, int c) { return MatCopy(dst, src, r, c); }

double **MatDup(double **m, int r, int c)
{
    if (m == nullptr)
        return nullptr;
    double **dup = MatAllocBlock(r, c);
    if (dup == nullptr)
        return nullptr;
    return MatCopy(dup, m, r, c);
}

double *VecDup(const double *v, int n)
{
    size_t cb = 0;
    if (v == nullptr || !BytesFor(n, sizeof(double), &cb))
        return nullptr;
    // A copy of no elements is still a distinct, non-null block.
    double *dup = static_cast<double *>(std::malloc(cb == 0 ? sizeof(double) : cb));
    if (dup != nullptr && cb != 0)
        std::memcpy(dup, v, cb);
    return dup;
}

// v holds the matrix row by row: with c = 3, element (1, 0) is v[3].
void MatCopyVecr(double **m, const double *v, int r, int c)
{
    if (m == nullptr || v == nullptr || r < 1)
        return;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = v[static_cast<size_t>(i) * c + j];
}

// v holds the matrix column by column: with r = 2, element (1, 0) is v[1] and element (0, 1) is
// v[2].
void MatCopyVecc(double **m, const double *v, int r, int c)
{
    if (m == nullptr || v == nullptr || c < 1)
        return;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = v[static_cast<size_t>(j) * r + i];
}

void VecrCopyMat(double *v, double **m, int r, int c)
{
    if (m == nullptr || v == nullptr || r < 1)
        return;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            v[static_cast<size_t>(i) * c + j] = m[i][j];
}

void VeccCopyMat(double *v, double **m, int r, int c)
{
    if (m == nullptr || v == nullptr || c < 1)
        return;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            v[static_cast<size_t>(j) * r + i] = m[i][j];
}

void MatSetAt(double **m, double x, int i, int j) { m[i][j] = x; }

double MatGetAt(double **m, int i, int j) { return m[i][j]; }

double **MatI(double **m, int n)
{
    if (m == nullptr)
        return m;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = (i == j) ? 1.0 : 0.0;
    return m;
}

double **MatZero(double **m, int r, int c)
{
    if (m == nullptr)
        return m;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = 0.0;
    return m;
}

double **MatNaN(double **m, int r, int c)
{
    if (m == nullptr)
        return m;
    const double nan = DNaN();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = nan;
    return m;
}

// Each row is its own malloc block and no word is hidden before the table, so the result must go
// to TabFreePlain and not to MatFreeBlock.
void **TabAllocPlain(int n, int c, int size)
{
    size_t cbTable = 0, cbRow = 0;
    if (n <= 0 || !BytesFor(n, sizeof(void *), &cbTable) || !BytesFor(c, size, &cbRow))
        return nullptr;
    if (c == 0)
        return static_cast<void **>(std::calloc(static_cast<size_t>(n), sizeof(void *)));

    void **t = static_cast<void **>(std::malloc(cbTable));
    if (t == nullptr)
        return nullptr;
    for (int k = 0; k < n; ++k) {
        // malloc(0) may return null, which the next test would take for exhausted memory.
        t[k] = std::malloc(cbRow == 0 ? 1 : cbRow);
        if (t[k] == nullptr) {
            // Rows 0 to k - 1 exist by now and are released, so a failure leaves nothing
            // allocated.
            for (int i = 0; i < k; ++i)
                std::free(t[i]);
            std::free(t);
            return nullptr;
        }
    }
    return t;
}

// The table does not record its shape: n and c must be those it was allocated with.
void TabFreePlain(void **t, int n, int c)
{
    if (t == nullptr)
        return;
    if (c != 0)
        for (int k = 0; k < n; ++k)
            std::free(t[k]);
    std::free(t);
}

double **MatAllocPlain(int r, int c)
{
    return reinterpret_cast<double **>(TabAllocPlain(r, c, static_cast<int>(sizeof(double))));
}

void MatFreePlain(double **m, int r, int c) { TabFreePlain(reinterpret_cast<void **>(m), r, c); }
