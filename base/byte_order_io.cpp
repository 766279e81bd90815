// Binary transfers in a chosen byte order, independent of the machine's own.
//
// Each item is moved through a small byte buffer: on a machine whose order is
// the file's, the buffer is the item's bytes as they are, otherwise they are
// reversed.  Nothing here depends on the host's struct layout.

#include "yvbinio.h"

#include <cstdio>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Size of the stack buffers in writeItem and readItem. Those two do not test size themselves, so a
// caller must keep it within 1 to 16.
constexpr int kMaxItemSize = 16;

enum class Order { Little, Big };

// Known at compile time, so the little-endian transfers can choose their path with if constexpr.
// On a little-endian machine Little gives true != true, no swap, and Big gives false != true, a
// swap.
constexpr bool needsSwap(Order order)
{
    return (order == Order::Little) != (std::endian::native == std::endian::little);
}

// Reverses the copy in dst and not the source, so the caller's item stays as it was.
void toFileOrder(unsigned char *dst, const void *src, int size, Order order)
{
    std::memcpy(dst, src, static_cast<size_t>(size));
    if (needsSwap(order))
        std::reverse(dst, dst + size);
}

// Reverses src in place, so the buffer is used up by the call. The memcpy lets dst have any
// alignment.
void fromFileOrder(void *dst, unsigned char *src, int size, Order order)
{
    if (needsSwap(order))
        std::reverse(src, src + size);
    std::memcpy(dst, src, static_cast<size_t>(size));
}

// Passes the item to fwrite as one element of size bytes, so a partly written item counts as a
// failure.
bool writeItem(const void *item, int size, FILE *stream, Order order)
{
    unsigned char buf[kMaxItemSize];
    toFileOrder(buf, item, size, order);
    return std::fwrite(buf, static_cast<size_t>(size), 1, stream) == 1;
}

// The item is changed only after all its bytes have arrived; on failure the stream may still have
// moved past a part of them.
bool readItem(void *item, int size, FILE *stream, Order order)
{
    unsigned char buf[kMaxItemSize];
    if (std::fread(buf, static_cast<size_t>(size), 1, stream) != 1)
        return false;
    fromFileOrder(item, buf, size, order);
    return true;
}

// The counting rule of the big-endian transfers: the count, 0 for a count
// below 1, -1 for an item over 16 bytes, and on failure the number of items
// already transferred minus 1.
int writeBigItems(const void *items, int size, int n, FILE *stream)
{
    // Tested before the count, so a bad size gives -1 even when n is 0.
    if (size > kMaxItemSize || size < 1)
        return -1;
    if (n < 1)
        return 0;
    const auto *p = static_cast<const unsigned char *>(items);
    // If the third of five items fails, k is 2 and the result is 1. A failure on the first item
    // gives -1, the same as a bad size, and one on the second gives 0, the same as an empty
    // request. Only a result equal to n, with n at least 1, means success.
    for (int k = 0; k < n; ++k)
        if (!writeItem(p + static_cast<size_t>(k) * static_cast<size_t>(size), size, stream, Order::Big))
            return k - 1;
    return n;
}

// Mirrors writeBigItems, with the same results. Items read before a failure are already stored in
// the machine's order.
int readBigItems(void *items, int size, int n, FILE *stream)
{
    if (size > kMaxItemSize || size < 1)
        return -1;
    if (n < 1)
        return 0;
    auto *p = static_cast<unsigned char *>(items);
    for (int k = 0; k < n; ++k)
        if (!readItem(p + static_cast<size_t>(k) * static_cast<size_t>(size), size, stream, Order::Big))
            return k - 1;
    return n;
}

// Little-endian doubles count like fwrite/fread: the number moved.
int writeLittleDoubles(const double *v, int n, FILE *stream)
{
    if (n < 1)
        return 0;
    // With no swap needed, the whole array goes out in one call; the loop below gives the same
    // kind of count item by item.
    if constexpr (!needsSwap(Order::Little))
        return static_cast<int>(std::fwrite(v, sizeof(double), static_cast<size_t>(n), stream));
    int k = 0;
    while (k < n && writeItem(&v[k], sizeof(double), stream, Order::Little))
        ++k;
    return k;
}

// After a short read only the elements below the returned count hold values from the file.
int readLittleDoubles(double *v, int n, FILE *stream)
{
    if (n < 1)
        return 0;
    if constexpr (!needsSwap(Order::Little))
        return static_cast<int>(std::fread(v, sizeof(double), static_cast<size_t>(n), stream));
    int k = 0;
    while (k < n && readItem(&v[k], sizeof(double), stream, Order::Little))
        ++k;
    return k;
}

// The file holds 4-byte floats and memory holds doubles. Widening is exact, and a count below 1
// skips the loop and returns 0.
int readFloats(double *v, int n, FILE *stream, Order order)
{
    int k = 0;
    for (; k < n; ++k) {
        float f;
        if (!readItem(&f, sizeof f, stream, order))
            break;
        v[k] = f;
    }
    return k;
}

int writeFloats(const double *v, int n, FILE *stream, Order order)
{
    int k = 0;
    for (; k < n; ++k) {
        // Narrowing rounds to the nearest float: 16777217.0 is stored as 16777216, so a value
        // written here need not read back equal.
        const float f = static_cast<float>(v[k]);
        if (!writeItem(&f, sizeof f, stream, order))
            break;
    }
    return k;
}

} // namespace

extern "C" {

int WriteVecLittleEndian(const double *v, int n, FILE *stream) { return writeLittleDoubles(v, n, stream); }

int ReadVecLittleEndian(double *v, int n, FILE *stream) { return readLittleDoubles(v, n, stream); }

int WriteIntLittleEndian(int i, FILE *stream)
{
    // Fixes the stored width at four bytes, whatever the size of int.
    const int32_t v = i;
    return writeItem(&v, sizeof v, stream, Order::Little) ? 1 : 0;
}

// Returns 1 or 0, and *pi keeps its old value when the read fails.
int ReadIntLittleEndian(int *pi, FILE *stream)
{
    int32_t v;
    if (!readItem(&v, sizeof v, stream, Order::Little))
        return 0;
    *pi = v;
    return 1;
}

// p must point to a single scalar: where a swap is needed, all size bytes are reversed together,
// which would scramble a struct or an array. Returns 1 or 0.
int WriteTypeLittleEndian(const void *p, int size, FILE *stream)
{
    if (size < 1)
        return 0;
    if constexpr (!needsSwap(Order::Little))
        return std::fwrite(p, static_cast<size_t>(size), 1, stream) == 1 ? 1 : 0;
    // Only the swapping path goes through the 16-byte buffer, so only it has an upper limit on
    // size.
    if (size > kMaxItemSize)
        return 0;
    return writeItem(p, size, stream, Order::Little) ? 1 : 0;
}

// Limits and results match WriteTypeLittleEndian, and the swap again treats the bytes as one
// scalar.
int ReadTypeLittleEndian(void *p, int size, FILE *stream)
{
    if (size < 1)
        return 0;
    if constexpr (!needsSwap(Order::Little))
        return std::fread(p, static_cast<size_t>(size), 1, stream) == 1 ? 1 : 0;
    if (size > kMaxItemSize)
        return 0;
    return readItem(p, size, stream, Order::Little) ? 1 : 0;
}

int WriteVecBigEndian(const double *v, int n, FILE *stream) { return writeBigItems(v, sizeof(double), n, stream); }

int ReadVecBigEndian(double *v, int n, FILE *stream) { return readBigItems(v, sizeof(double), n, stream); }

// A failed write returns -1 and not 0, by the counting rule of writeBigItems, so callers must
// compare with 1 and not test for nonzero.
int WriteIntBigEndian(int i, FILE *stream)
{
    const int32_t v = i;
    return writeBigItems(&v, sizeof v, 1, stream);
}

int ReadIntBigEndian(int *pi, FILE *stream)
{
    int32_t v;
    const int r = readBigItems(&v, sizeof v, 1, stream);
    // Stores only a complete value; on failure r is -1 and *pi is left alone.
    if (r == 1)
        *pi = v;
    return r;
}

// One item gives 1 on success and -1 for a failure or a size outside 1 to 16, where the
// little-endian counterpart gives 0.
int WriteTypeBigEndian(const void *p, int size, FILE *stream) { return writeBigItems(p, size, 1, stream); }

int ReadTypeBigEndian(void *p, int size, FILE *stream) { return readBigItems(p, size, 1, stream); }

int ReadVec4LittleEndian(double *v, int n, FILE *stream) { return readFloats(v, n, stream, Order::Little); }

// Counts the items moved, as fread does, even though it is big-endian; the minus-one rule of
// ReadVecBigEndian does not apply here.
int ReadVec4BigEndian(double *v, int n, FILE *stream) { return readFloats(v, n, stream, Order::Big); }

int WriteVec4LittleEndian(const double *v, int n, FILE *stream) { return writeFloats(v, n, stream, Order::Little); }

int WriteVec4BigEndian(const double *v, int n, FILE *stream) { return writeFloats(v, n, stream, Order::Big); }

} // extern "C"
