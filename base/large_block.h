// Blocks for large data (matrices, kept cells of a file): the one place
// that decides how such a block is asked of the system.
#ifndef YV_BASE_LARGE_BLOCK_H
#define YV_BASE_LARGE_BLOCK_H

#include <cstddef>

// A block of `bytes` that std::free releases, or null. From 2 MB on it
// starts on a huge-page boundary and asks the kernel for huge pages over
// its whole 2 MB pieces (the rest of its last piece keeps small pages, so
// the block takes no more memory than it asks for): the page faults of a
// fresh block of megabytes otherwise cost more than the work on it.
void *AllocLargeBlock(size_t bytes);

#endif
