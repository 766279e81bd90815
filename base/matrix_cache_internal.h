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

// Frees everything the cache holds and puts it back into its state at load
// (all zero), for tests.
void MatCacheReset();

#endif
