// Internal view of the matrix cache, for tests and the run time's report.
#ifndef YV_BASE_MATRIX_CACHE_INTERNAL_H
#define YV_BASE_MATRIX_CACHE_INTERNAL_H

#include <cstdint>

// The most slots SetMatCacheSize gives the cache.
constexpr int kMatCacheEntriesMax = 1024;

struct MatCache {
    double ***cache; // matrix held in each slot
    int *acRowCache; // rows of each slot; empty when rows and cols are 0
    int *acColCache;
    uint32_t *auiCacheCtr; // stamp of each slot: uiCacheCtr when stored
    int cCacheSize;        // number of slots; 0 means off
    int cCacheMatrixSize;  // only matrices with fewer elements are cached
    int iCacheFree;        // a slot known to be empty, or -1
    uint32_t uiCacheCtr;   // store counter, wraps modulo 2^32
    int cCacheHit, cCacheMiss, cCacheFlush, cCacheSkip;
    int cCacheSizeUsed, cCacheMatrixSizeUsed; // sizes in force since MatCacheInit
};

// The cache's state as it stands.
const MatCache &MatCacheState();

// Room for n items of `size` bytes in the malloc block p (null: a new
// block), contents kept: p itself when its usable size holds them, else a
// block half as large again as asked for when the bound on one request
// allows. Null when memory is short; p is then untouched.
void *ReserveRoom(void *p, int64_t n, size_t size);

// Grows the block *m of r x c (c >= 1, made by MatAllocBlock) in place to
// newR x newC, where newR == r or newC == c: each element keeps its row and
// column, the new ones are left unset. Spare room is taken geometrically,
// so that a value grown by rows, or a single row grown by columns, costs
// amortised linear time; the allocator's usable size of the blocks tells
// how much there is. Wider rows of a matrix of several rows move within the
// block (rows 1 to r - 1: (r - 1) * c elements each time). False when memory
// is short; *m is then still a valid r x c handle with its contents.
bool MatGrowBlock(double ***m, int r, int c, int newR, int newC);

// Frees everything the cache holds and puts it back into its state at load
// (all zero), for tests.
void MatCacheReset();

#endif
