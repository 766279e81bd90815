// Huge pages for large blocks of data (matrices, the cells kept of a file):
// the one rule by which such a block asks the kernel for them.
#ifndef YV_BASE_HUGE_PAGES_H
#define YV_BASE_HUGE_PAGES_H

#include <cstddef>

// The size of a huge page, which a block may start on so that all of it is
// covered.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// The size from which a block asks for huge pages (4 MB): the page faults
// of a fresh block of megabytes otherwise cost more than the work on it.
constexpr size_t kHugePagesWorthIt = 2 * kHugePageBytes;

// A block for std::free of at least `bytes`; from kHugePagesWorthIt on it
// starts on a huge page, spans whole huge pages (unless the bound on memory
// of base/memory_limit.h allows only `bytes`) and asks for them: a fresh
// block then takes one page fault per 2 MB, where from malloc's start its
// ends (up to 4 MB) would take one per 4 KB, up to 1,000 faults of 10 to
// 20 us each on a busy machine. Only address space before the start is
// spent, never touched.
void *AllocOnHugePages(size_t bytes);

// Asks for huge pages over the whole huge pages inside a block of at least
// kHugePagesWorthIt.
void AdviseHugePages(void *p, size_t bytes);

#endif
