// The bound on one request for memory that a program's values decide (a
// matrix, an array, a string made to a size): a request beyond it fails as
// exhausted memory does, before the system is asked.
//
// By default the bound is what one block can address at all, so only a
// size that cannot be represented fails. A host that runs code it does not
// trust (the fuzz targets) sets a smaller one, so that a program asking for
// gigabytes gets the engine's "out of memory" instead of the memory. Such a
// host may also bound the memory in use in all: a request is then refused
// too when what the process holds already, as its allocator tells, and the
// request together pass that bound (many blocks that each fit, made one
// after another, cannot take gigabytes either).
#ifndef YV_BASE_MEMORY_LIMIT_H
#define YV_BASE_MEMORY_LIMIT_H

#include <cstddef>
#include <cstdint>

// Sets the bound in bytes; 0 puts back the default.
void YvSetMemoryLimit(size_t bytes);
size_t YvMemoryLimit();
// Sets the bound on the memory in use and how to learn what is in use; 0 or
// a null function: no such bound, as by default.
void YvSetMemoryInUseLimit(size_t bytes, size_t (*inUse)());

// The bytes of n items of `size` bytes each in *bytes; false when n is
// negative, the product overflows or it passes the bound.
bool YvMemoryFor(int64_t n, size_t size, size_t *bytes);
// Whether a block of `bytes` is within the bound.
bool YvMemoryFits(size_t bytes);

#endif
