// Scalar arithmetic, relations and truth of language ints and doubles: the
// one definition that the interpreter loop, the operators, the scalar runs
// and the constant folder share.
//
// Ints are 32-bit and wrap on overflow (through the unsigned helpers of
// base/intmath.h); an int with a double works in double. Relations follow
// the missing-value rules: two NaN are equal (so also <= and >= each other),
// a NaN and a number are unequal, and a NaN is neither smaller nor greater
// than anything.
#ifndef YV_IMAGE_SCALAR_KERNELS_H
#define YV_IMAGE_SCALAR_KERNELS_H

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/intmath.h"
#include "image/operator_classes.h"
#include "image/values.h"
#include "yvtokens.h"

// ---- Ranges ----------------------------------------------------------------

// The number of elements of the double range a, a + step, ... up to b, as
// range() and the range constant "<a:[step]b>" both count them: the last
// step may fall short of b by a relative 1e-12, so that rounding in (b - a)
// / step drops no element. 0 when the step leads away from b or a value is
// NaN; the caller refuses counts it cannot hold (an endless range).
inline double DRangeElementCount(double a, double b, double step)
{
    if (step == 0 || (a > b && step > 0) || (a < b && step < 0))
        return 0;
    double q = (b - a) / step;
    double count = q < 0 ? std::ceil(q * 0.999999999999) : 1 + std::floor(q * 1.000000000001);
    return std::isnan(count) || count < 0 ? 0 : count;
}

// ---- Arithmetic ------------------------------------------------------------

// + and - of two ints; any other op multiplies (* .* and the products that
// are a multiplication on scalars).
inline int32_t IntArithmetic(int op, int32_t a, int32_t b)
{
    switch (op) {
    case YVTK_PLUS:
        return IntAddWrap(a, b);
    case YVTK_MINUS:
        return IntSubWrap(a, b);
    default:
        return IntMulWrap(a, b);
    }
}

// + - / ./ of two doubles; any other op multiplies.
inline double DoubleArithmetic(int op, double a, double b)
{
    switch (op) {
    case YVTK_PLUS:
        return a + b;
    case YVTK_MINUS:
        return a - b;
    case YVTK_DIV:
    case YVTK_DOTDIV:
        return a / b;
    default:
        return a * b;
    }
}

// The kernel of an element-wise arithmetic operator on two scalars, for
// every place that turns an operator token into one: f is called with the
// kernel's token as a constant (std::integral_constant): + and - their own,
// "/" and "./" YVTK_DIV, "*" and ".*" YVTK_MUL. False, f not called, for
// other tokens: ^ .^ and % have kernels of their own, and the other
// products (** *~ XY') are a multiplication on scalars where their callers
// let them be one.
template <class F>
[[gnu::always_inline]] inline bool WithArithmeticKernel(int op, F f)
{
    switch (op) {
    case YVTK_PLUS:
        f(std::integral_constant<int, YVTK_PLUS>{});
        return true;
    case YVTK_MINUS:
        f(std::integral_constant<int, YVTK_MINUS>{});
        return true;
    case YVTK_DIV:
    case YVTK_DOTDIV:
        f(std::integral_constant<int, YVTK_DIV>{});
        return true;
    case YVTK_MUL:
    case YVTK_DOTMUL:
        f(std::integral_constant<int, YVTK_MUL>{});
        return true;
    default:
        return false;
    }
}

// "/" of two ints is their double quotient.
inline double IntQuotient(int32_t a, int32_t b) { return static_cast<double>(a) / static_cast<double>(b); }

// A double operand of "%" is rounded to the int floor(x + 0.5) (INT_MIN for
// NaN and out-of-range values); the remainder of a divisor -1 is 0.
inline int32_t RemainderOperand(double x) { return IDoubleToInt(std::floor(x + 0.5)); }
inline int32_t IntRemainder(int32_t a, int32_t b) { return IntModSafe(a, b); }

// ---- Unary operators ---------------------------------------------------------

// Unary minus, "++", "--" and "X'X" (Op: YVTK_UMINUS, INC, DEC, XTX) of an
// int, wrapping, and of a double.
template <int Op>
inline int32_t IntUnary(int32_t i)
{
    switch (Op) {
    case YVTK_UMINUS:
        return IntNegWrap(i);
    case YVTK_INC:
        return IntAddWrap(i, 1);
    case YVTK_DEC:
        return IntAddWrap(i, -1);
    default:
        return IntMulWrap(i, i);
    }
}

template <int Op>
inline double DoubleUnary(double x)
{
    switch (Op) {
    case YVTK_UMINUS:
        return -x;
    case YVTK_INC:
        return x + 1.0;
    case YVTK_DEC:
        return x - 1.0;
    default:
        return x * x;
    }
}

// ---- Powers ------------------------------------------------------------------

// double ^ double, and each element of ".^": the C library's pow, whose
// special cases are the language's: x^0 = 1 and 1^y = 1 whatever x and y
// (NaN too), 0^y = +Inf for y < 0 (-0 to an odd negative int power gives
// -Inf), a negative x to a non-integer power is NaN.
inline double DoublePower(double x, double y) { return std::pow(x, y); }

// int ^ int has no value for 0 to a negative power: the callers report it
// before anything else.
inline bool IsNegativePowerOfZero(int32_t b, int32_t e) { return e < 0 && b == 0; }

// ---- The int power -----------------------------------------------------------

// Powers b^(2^k) that binary powering squares or multiplies in ints stay
// within this magnitude; otherwise the power is formed in doubles.
constexpr int64_t kIntPowerLimit = 32767;

// Whether b^e (b != 0, e >= 1) is formed in ints: when the largest power of
// b that binary powering squares (b^(e/2) for e a power of two, else b^(2^k)
// for the largest 2^k below e) stays within the limit, so that no product
// overflows.
inline bool IntPowerStaysInt(int32_t b, int32_t e)
{
    if (e == 1)
        return true;
    const int64_t magnitude = b < 0 ? -static_cast<int64_t>(b) : b;
    if (magnitude == 1)
        return true;
    int64_t top = 1; // largest power of two not above e
    while (top * 2 <= e)
        top *= 2;
    const int64_t checked = top == e ? e / 2 : top;
    int64_t p = 1;
    for (int64_t i = 0; i < checked; ++i) {
        p *= magnitude;
        if (p > kIntPowerLimit)
            return false;
    }
    return true;
}

// int ^ int: an int (true, in *i) while the powers stay small, else the
// double power (false, in *d). IsNegativePowerOfZero is for the caller to
// report first.
inline bool IntPower(int32_t b, int32_t e, int32_t *i, double *d)
{
    if (e == 0) {
        *i = 1;
        return true;
    }
    if (e > 0 && b == 0) {
        *i = 0;
        return true;
    }
    if (e < 0 || !IntPowerStaysInt(b, e)) {
        *d = DoublePower(static_cast<double>(b), static_cast<double>(e));
        return false;
    }
    int32_t result = 1, square = b;
    for (uint32_t bits = static_cast<uint32_t>(e);;) {
        if (bits & 1u)
            result = IntMulWrap(result, square);
        bits >>= 1;
        if (!bits)
            break;
        square = IntMulWrap(square, square);
    }
    *i = result;
    return true;
}

// The record becomes int ^ int (see IntPower), nothing freed.
inline void OverwriteWithIntPower(YvValue *v, int32_t b, int32_t e)
{
    int32_t i;
    double d;
    if (IntPower(b, e, &i, &d))
        OverwriteWithInt(v, i);
    else
        OverwriteWithDouble(v, d);
}

// ---- Relations ---------------------------------------------------------------

// Relation Op (a whole-matrix token: YVTK_EQ, NE, LT, LE, GT, GE) of two ints.
template <int Op>
inline bool Holds(int32_t a, int32_t b)
{
    switch (Op) {
    case YVTK_EQ:
        return a == b;
    case YVTK_NE:
        return a != b;
    case YVTK_LT:
        return a < b;
    case YVTK_LE:
        return a <= b;
    case YVTK_GT:
        return a > b;
    default:
        return a >= b;
    }
}

inline bool BothNaN(double a, double b) { return std::isnan(a) && std::isnan(b); }

// Relation Op of two doubles with the missing-value rules. The NaN test is
// made only where the plain comparison alone does not settle it.
template <int Op>
inline bool Holds(double a, double b)
{
    switch (Op) {
    case YVTK_EQ:
        return a == b || BothNaN(a, b);
    case YVTK_NE:
        return a != b && !BothNaN(a, b);
    case YVTK_LT:
        return a < b;
    case YVTK_LE:
        return a <= b || BothNaN(a, b);
    case YVTK_GT:
        return a > b;
    default:
        return a >= b || BothNaN(a, b);
    }
}

// A relation or logical operator of two scalars gives 1 or 0 as an int when
// both are ints or when op is a whole-matrix relation, else as a double.
inline bool TruthResultIsInt(int op, bool bothInt) { return bothInt || IsMatrixRelational(op); }

// The whole-matrix token of a relational token (element-wise or whole).
inline int WholeRelationToken(int op)
{
    switch (op) {
    case YVTK_DOTEQ:
        return YVTK_EQ;
    case YVTK_DOTNE:
        return YVTK_NE;
    case YVTK_DOTLT:
        return YVTK_LT;
    case YVTK_DOTLE:
        return YVTK_LE;
    case YVTK_DOTGT:
        return YVTK_GT;
    case YVTK_DOTGE:
        return YVTK_GE;
    default:
        return op;
    }
}

// Relation op (element-wise or whole-matrix token) of two ints or two
// doubles.
template <class T>
inline bool Relation(int op, T a, T b)
{
    switch (WholeRelationToken(op)) {
    case YVTK_EQ:
        return Holds<YVTK_EQ>(a, b);
    case YVTK_NE:
        return Holds<YVTK_NE>(a, b);
    case YVTK_LT:
        return Holds<YVTK_LT>(a, b);
    case YVTK_LE:
        return Holds<YVTK_LE>(a, b);
    case YVTK_GT:
        return Holds<YVTK_GT>(a, b);
    default:
        return Holds<YVTK_GE>(a, b);
    }
}

// ---- Truth -------------------------------------------------------------------
//
// Two rules. An operand of the logical operators (.&& .|| ! and the
// element-wise conditional) is true when it is not 0: a NaN is true. The
// condition of a conditional jump (if, while, && and ||) is true when it is
// neither 0 nor NaN.

inline bool IntTruth(int32_t i) { return i != 0; }
inline bool DoubleTruth(double x) { return x != 0.0; }
inline bool DoubleConditionTruth(double x) { return x != 0.0 && !std::isnan(x); }

// "!" of an int and of a double.
inline int32_t IntNot(int32_t i) { return !IntTruth(i); }
inline double DoubleNot(double x) { return DoubleTruth(x) ? 0.0 : 1.0; }

#endif
