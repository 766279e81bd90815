// Integer helpers shared by the whole engine.
//
// Language ints are 32-bit and wrap on overflow; integer division never traps.
// Converting a double to an int goes through IDoubleToInt, which gives
// INT_MIN for NaN and out-of-range values (what the x86 conversion yields)
// instead of the undefined behaviour of a plain cast.
#ifndef YV_BASE_INTMATH_H
#define YV_BASE_INTMATH_H

#include <climits>
#include <cstdint>

inline int32_t IDoubleToInt(double x)
{
    // The comparisons are false for NaN, so NaN falls through to INT_MIN.
    if (x > -2147483649.0 && x < 2147483648.0)
        return static_cast<int32_t>(x);
    return INT32_MIN;
}

inline int32_t IntAddWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t IntSubWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t IntMulWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t IntNegWrap(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Division by 0 gives 0 and INT_MIN / -1 wraps to INT_MIN; callers that give
// such cases another meaning test for them first.
inline int32_t IntDivSafe(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return IntNegWrap(a);
    return a / b;
}

inline int32_t IntModSafe(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

#endif
