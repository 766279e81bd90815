// The bound on one request for memory (see memory_limit.h).
#include "base/memory_limit.h"

namespace {

constexpr size_t kAddressable = static_cast<size_t>(PTRDIFF_MAX);
size_t s_cbLimit = kAddressable;

} // namespace

void YvSetMemoryLimit(size_t bytes) { s_cbLimit = bytes == 0 || bytes > kAddressable ? kAddressable : bytes; }

size_t YvMemoryLimit() { return s_cbLimit; }

bool YvMemoryFits(size_t bytes) { return bytes <= s_cbLimit; }

bool YvMemoryFor(int64_t n, size_t size, size_t *bytes)
{
    if (n < 0)
        return false;
    const uint64_t count = static_cast<uint64_t>(n);
    if (size != 0 && count > s_cbLimit / size)
        return false;
    *bytes = static_cast<size_t>(count * size);
    return true;
}
