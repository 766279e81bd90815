// Operators on two scalars (int or double) and unary operators on one.
// Language ints wrap around on overflow; int with double works in double.
#include <cmath>

#include "base/intmath.h"
#include "runtime/operators_internal.h"
#include "yvhost.h"
#include "yvtokens.h"

namespace {

constexpr int kErrDivideByZero = 6;
constexpr int kErrNegativePowerOfZero = 28;
// Powers b^(2^k) that binary powering squares or multiplies in ints stay
// within this magnitude; otherwise the power is computed in doubles.
constexpr int64_t kIntPowerLimit = 32767;

double AsDouble(const YvValue *v) { return YvValType(v) == YVT_INT ? static_cast<double>(v->w1) : v->d; }

void SetInt(YvValue *v, int32_t i)
{
    v->type = YVT_INT;
    v->w1 = i;
}

void SetDouble(YvValue *v, double d)
{
    v->type = YVT_DOUBLE;
    v->d = d;
}

bool BothInt(const YvValue *a, const YvValue *b) { return YvValType(a) == YVT_INT && YvValType(b) == YVT_INT; }

// |b|^e compared with the limit without overflow.
bool PowerWithinLimit(int64_t b, int64_t e)
{
    int64_t p = 1;
    for (int64_t i = 0; i < e; ++i) {
        p *= b;
        if (p > kIntPowerLimit)
            return false;
    }
    return true;
}

// Whether b^e (e >= 1) is formed in ints.
bool IntPowerStaysInt(int32_t b, int32_t e)
{
    if (e == 1)
        return true;
    int64_t magnitude = b < 0 ? -static_cast<int64_t>(b) : b;
    int64_t top = 1; // largest power of two not above e
    while (top * 2 <= e)
        top *= 2;
    int64_t checked = top == e ? e / 2 : top;
    return PowerWithinLimit(magnitude, checked);
}

// Rounding of a double operand of "%": floor(x + 0.5) truncated to an int.
int32_t RoundToInt(const YvValue *v)
{
    if (YvValType(v) == YVT_INT)
        return v->w1;
    return IDoubleToInt(std::floor(v->d + 0.5));
}

bool Truth(const YvValue *v) { return YvValType(v) == YVT_INT ? v->w1 != 0 : v->d != 0.0; }

int32_t IntArithmetic(int op, int32_t a, int32_t b)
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

double DoubleArithmetic(int op, double a, double b)
{
    switch (op) {
    case YVTK_PLUS:
        return a + b;
    case YVTK_MINUS:
        return a - b;
    case YVTK_DOTDIV:
    case YVTK_DIV:
        return a / b;
    default:
        return a * b;
    }
}

} // namespace

bool DoubleRelation(int op, double a, double b)
{
    bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) {
        bool both = nanA && nanB;
        switch (op) {
        case YVTK_EQ:
        case YVTK_DOTEQ:
        case YVTK_LE:
        case YVTK_DOTLE:
        case YVTK_GE:
        case YVTK_DOTGE:
            return both;
        case YVTK_NE:
        case YVTK_DOTNE:
            return !both;
        default:
            return false;
        }
    }
    switch (op) {
    case YVTK_EQ:
    case YVTK_DOTEQ:
        return a == b;
    case YVTK_NE:
    case YVTK_DOTNE:
        return a != b;
    case YVTK_LT:
    case YVTK_DOTLT:
        return a < b;
    case YVTK_LE:
    case YVTK_DOTLE:
        return a <= b;
    case YVTK_GT:
    case YVTK_DOTGT:
        return a > b;
    default:
        return a >= b;
    }
}

void IntPower(YvValue *out, int32_t b, int32_t e)
{
    if (e == 0) {
        SetInt(out, 1);
        return;
    }
    if (e < 0) {
        if (b == 0)
            YvRunError(kErrNegativePowerOfZero, nullptr);
        SetDouble(out, std::pow(static_cast<double>(b), static_cast<double>(e)));
        return;
    }
    if (b == 0) {
        SetInt(out, 0);
        return;
    }
    if (!IntPowerStaysInt(b, e)) {
        SetDouble(out, std::pow(static_cast<double>(b), static_cast<double>(e)));
        return;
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
    SetInt(out, result);
}

void ScalarArithmetic(int op, YvValue *left, const YvValue *right)
{
    switch (op) {
    case YVTK_POW:
    case YVTK_DOTPOW:
        if (BothInt(left, right))
            IntPower(left, left->w1, right->w1);
        else
            SetDouble(left, std::pow(AsDouble(left), AsDouble(right)));
        return;
    case YVTK_PERCENT: {
        int32_t b = RoundToInt(right);
        int32_t a = RoundToInt(left);
        if (b == 0)
            YvRunError(kErrDivideByZero, nullptr);
        SetInt(left, IntModSafe(a, b));
        return;
    }
    case YVTK_DOTDIV:
    case YVTK_DIV:
        SetDouble(left, AsDouble(left) / AsDouble(right));
        return;
    default: // + - .* * ** *~ XY'
        if (BothInt(left, right))
            SetInt(left, IntArithmetic(op, left->w1, right->w1));
        else
            SetDouble(left, DoubleArithmetic(op, AsDouble(left), AsDouble(right)));
        return;
    }
}

void ScalarRelational(int op, YvValue *left, const YvValue *right)
{
    bool holds;
    if (BothInt(left, right)) {
        int32_t a = left->w1, b = right->w1;
        holds = DoubleRelation(op, a, b);
    } else {
        holds = DoubleRelation(op, AsDouble(left), AsDouble(right));
    }
    if (IsMatrixRelational(op) || BothInt(left, right))
        SetInt(left, holds ? 1 : 0);
    else
        SetDouble(left, holds ? 1.0 : 0.0);
}

void ScalarLogical(int op, YvValue *left, const YvValue *right)
{
    bool a = Truth(left), b = Truth(right);
    bool holds = op == YVTK_DOTANDAND ? (a && b) : (a || b);
    if (BothInt(left, right))
        SetInt(left, holds ? 1 : 0);
    else
        SetDouble(left, holds ? 1.0 : 0.0);
}

void ScalarUnary(int op, YvValue *v)
{
    bool isInt = YvValType(v) == YVT_INT;
    switch (op) {
    case YVTK_UMINUS:
        if (isInt)
            v->w1 = IntNegWrap(v->w1);
        else
            v->d = -v->d;
        return;
    case YVTK_INC:
    case YVTK_DEC: {
        int step = op == YVTK_INC ? 1 : -1;
        if (isInt)
            v->w1 = IntAddWrap(v->w1, step);
        else
            v->d += step;
        return;
    }
    case YVTK_NOT:
        if (isInt)
            v->w1 = !v->w1;
        else
            v->d = v->d == 0.0 ? 1.0 : 0.0;
        return;
    case YVTK_XTX:
        if (isInt)
            v->w1 = IntMulWrap(v->w1, v->w1);
        else
            v->d = v->d * v->d;
        return;
    default: // transposes leave a scalar unchanged
        return;
    }
}
