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

// A block for std::free of `bytes`, which starts on a huge page when it is
// that large: huge pages then cover all of it but its last part page,
// where from any other start both ends (up to 4 MB, 1,000 small pages)
// would take a fault per 4 KB. Only the address space before the start is
// spent, never touched.
void *AllocHugePageAligned(size_t bytes);

// Asks for huge pages over the whole huge pages inside a block of at least
// kHugePagesWorthIt.
void AdviseHugePages(void *p, size_t bytes);

#endif
