// Huge pages for large blocks of data (matrices, the cells kept of a file):
// the one rule by which such a block asks the kernel for them.
#ifndef YV_BASE_HUGE_PAGES_H
#define YV_BASE_HUGE_PAGES_H

#include <cstddef>

// The size of a huge page, which a block may start on so that all of it is
// covered.
constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks for huge pages over the whole huge pages inside a block of at least
// 4 MB: the page faults of a fresh block of megabytes otherwise cost more
// than the work on it.
void AdviseHugePages(void *p, size_t bytes);

#endif
