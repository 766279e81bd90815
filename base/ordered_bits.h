// A double's bit pattern as an unsigned key in the double's order, and
// back: the sign bit set for a positive number, every bit flipped for a
// negative one, so -0 lies just below +0 and the keys of numbers (NaN have
// no place in this order) compare as the numbers do. The radix sorts of
// doubles sort these keys.
#ifndef YV_BASE_ORDERED_BITS_H
#define YV_BASE_ORDERED_BITS_H

#include <cstdint>

constexpr uint64_t kOrderedSignBit = uint64_t{1} << 63;

inline uint64_t OrderedKeyOfBits(uint64_t bits)
{
    return bits ^ (static_cast<uint64_t>(static_cast<int64_t>(bits) >> 63) | kOrderedSignBit);
}

inline uint64_t BitsOfOrderedKey(uint64_t key)
{
    return key ^ (~static_cast<uint64_t>(static_cast<int64_t>(key) >> 63) | kOrderedSignBit);
}

#endif
