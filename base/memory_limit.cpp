// The bound on one request for memory (see memory_limit.h).
#include "base/memory_limit.h"

namespace {

constexpr size_t kAddressable = static_cast<size_t>(PTRDIFF_MAX);
size_t s_cbLimit = kAddressable;
size_t s_cbInUseLimit = 0;
size_t (*s_inUse)() = nullptr;

} // namespace

void YvSetMemoryLimit(size_t bytes) { s_cbLimit = bytes == 0 || bytes > kAddressable ? kAddressable : bytes; }

size_t YvMemoryLimit() { return s_cbLimit; }

// A zero bound also drops the function, which is how YvMemoryFits knows to skip this check.
void YvSetMemoryInUseLimit(size_t bytes, size_t (*inUse)())
{
    s_cbInUseLimit = bytes;
    s_inUse = bytes ? inUse : nullptr;
}

bool YvMemoryFits(size_t bytes)
{
    if (bytes > s_cbLimit)
        return false;
    if (!s_inUse)
        return true;
    const size_t held = s_inUse();
    // held is compared first because the unsigned subtraction would wrap. With a bound of 100 and
    // 70 held, up to 30 fits.
    return held <= s_cbInUseLimit && bytes <= s_cbInUseLimit - held;
}

bool YvMemoryFor(int64_t n, size_t size, size_t *bytes)
{
    if (n < 0)
        return false;
    const uint64_t count = static_cast<uint64_t>(n);
    // Dividing avoids overflow in the product: with a limit of 100 and size 8, 12 items pass and
    // 13 fail.
    if (size != 0 && count > s_cbLimit / size)
        return false;
    if (!YvMemoryFits(static_cast<size_t>(count * size)))
        return false;
    *bytes = static_cast<size_t>(count * size);
    return true;
}
