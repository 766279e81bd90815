// The sorted distinct values of a set of doubles: the comb sort of the
// built-ins for short sets, a radix sort on the bit patterns (least
// significant byte first) for long ones.
//
// Only the values of a sorted set of distinct values can be seen, not the
// order in which equal ones arrived, so any sort gives the same result but
// for one choice: of -0 and +0, the one kept is the one the comb sort's
// exchanges put first. A set that holds both zeros therefore goes through
// the comb sort at every length. Otherwise equal doubles have equal bits,
// and the bits of a double without NaN map to an unsigned key of the same
// order (the sign bit set for a positive number, every bit flipped for a
// negative one), which a radix sort orders in eight passes of one byte,
// each a count and a move of every key: the comb sort makes some 60 passes
// over the data at a million elements, each through memory beyond the
// caches, where a radix pass goes through once.
#include "numerics/distinct_values.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/ordered_bits.h"
#include "numerics/element_runs.h"

namespace {

constexpr uint64_t kRadixSignBit = kOrderedSignBit;
constexpr uint64_t kRadixInfinity = 0x7ff0000000000000;

inline uint64_t RadixBitsAt(const double *v, int i)
{
    uint64_t bits;
    std::memcpy(&bits, v + i, sizeof bits);
    return bits;
}

// The radix sort's way, its passes between v and scratch; false (v
// untouched) where v holds both -0 and +0.
bool RadixDistinct(double *v, int n, uint64_t *scratch, int *count)
{
    // One pass that reads: the count of each byte of the keys of every
    // place, and the zeros seen.
    uint32_t counts[8][256] = {};
    bool negativeZero = false, positiveZero = false;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t bits = RadixBitsAt(v, i);
        const uint64_t magnitude = bits & ~kRadixSignBit;
        if (magnitude > kRadixInfinity)
            continue;
        if (magnitude == 0)
            (bits != 0 ? negativeZero : positiveZero) = true;
        const uint64_t key = OrderedKeyOfBits(bits);
        for (int d = 0; d < 8; ++d)
            ++counts[d][(key >> (8 * d)) & 255];
        ++m;
    }
    if (negativeZero && positiveZero)
        return false;
    if (m == 0) {
        *count = 0;
        return true;
    }
    // The keys in place of the values, the NaN left out.
    uint64_t *keys = reinterpret_cast<uint64_t *>(v);
    for (int i = 0, k = 0; i < n; ++i) {
        const uint64_t bits = RadixBitsAt(v, i);
        if ((bits & ~kRadixSignBit) <= kRadixInfinity)
            keys[k++] = OrderedKeyOfBits(bits);
    }
    uint64_t *from = keys, *to = scratch;
    for (int d = 0; d < 8; ++d) {
        const int shift = 8 * d;
        uint32_t *c = counts[d];
        if (c[(from[0] >> shift) & 255] == static_cast<uint32_t>(m))
            continue; // every key has the same byte here
        uint32_t start = 0;
        for (int b = 0; b < 256; ++b)
            start += std::exchange(c[b], start);
        for (int i = 0; i < m; ++i) {
            const uint64_t key = from[i];
            to[c[(key >> shift) & 255]++] = key;
        }
        std::swap(from, to);
    }
    int k = 0;
    for (int i = 0; i < m; ++i) {
        const uint64_t key = from[i];
        if (k == 0 || key != keys[k - 1])
            keys[k++] = key;
    }
    for (int i = 0; i < k; ++i) {
        const uint64_t bits = BitsOfOrderedKey(keys[i]);
        std::memcpy(v + i, &bits, sizeof bits);
    }
    *count = k;
    return true;
}

} // namespace

int SortDistinctDropNaN(double *v, int n, double *scratch)
{
    int k = 0;
    if (n >= kDistinctRadixFrom && RadixDistinct(v, n, reinterpret_cast<uint64_t *>(scratch), &k))
        return k;
    const int kept = SortDoublesDropNaN(v, n);
    for (int i = 0; i < kept; ++i)
        if (k == 0 || v[i] != v[k - 1])
            v[k++] = v[i];
    return k;
}
