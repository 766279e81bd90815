// Operators on two scalars (int or double) and unary operators on one.
// Language ints wrap around on overflow; int with double works in double.
#include <cmath>

#include "image/scalar_kernels.h"
#include "image/values.h"
#include "runtime/operators_internal.h"
#include "yvhost.h"
#include "yvtokens.h"

namespace {

// Anything not tagged int is read through d, so callers must pass only ints and doubles.
double AsDouble(const YvValue *v) { return YvValType(v) == YVT_INT ? static_cast<double>(v->w1) : v->d; }

bool BothInt(const YvValue *a, const YvValue *b) { return YvValType(a) == YVT_INT && YvValType(b) == YVT_INT; }

// Rounding of a double operand of "%".
int32_t RoundToInt(const YvValue *v)
{
    if (YvValType(v) == YVT_INT)
        return v->w1;
    return RemainderOperand(v->d);
}

bool Truth(const YvValue *v) { return YvValType(v) == YVT_INT ? IntTruth(v->w1) : DoubleTruth(v->d); }

// Unary operator Op of an int or a double, in place.
template <int Op>
void ApplyUnary(YvValue *v)
{
    // Only the value field is written. The type word stays, so an int remains an int and a double
    // a double.
    if (YvValType(v) == YVT_INT)
        v->w1 = IntUnary<Op>(v->w1);
    else
        v->d = DoubleUnary<Op>(v->d);
}

} // namespace

void ScalarArithmetic(int op, YvValue *left, const YvValue *right)
{
    switch (op) {
    case YVTK_POW:
    case YVTK_DOTPOW:
        if (BothInt(left, right)) {
            // Only int pairs are tested here: 0 ^ -1 raises the error, while 0.0 ^ -1 goes to
            // DoublePower. YvRunError does not come back; it unwinds or ends in YvFatalError.
            if (IsNegativePowerOfZero(left->w1, right->w1))
                YvRunError(YVERR_NEGATIVE_POWER_OF_ZERO, nullptr);
            OverwriteWithIntPower(left, left->w1, right->w1);
        } else {
            OverwriteWithDouble(left, DoublePower(AsDouble(left), AsDouble(right)));
        }
        return;
    case YVTK_PERCENT: {
        int32_t b = RoundToInt(right);
        int32_t a = RoundToInt(left);
        // The test follows the conversion, so a double divisor that converts to 0 is refused as
        // well.
        if (b == 0)
            YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
        OverwriteWithInt(left, IntRemainder(a, b));
        return;
    }
    default: {
        // Division gives a double; ** *~ XY' of scalars multiply.
        const auto apply = [&](auto kernel) {
            // The kernel's type carries the operator, which makes k a compile-time constant.
            constexpr int k = decltype(kernel)::value;
            // Division skips the int branch even for two ints: 7 / 2 is computed as 7.0 / 2.0 and
            // stores 3.5.
            if (k != YVTK_DIV && BothInt(left, right))
                OverwriteWithInt(left, IntArithmetic(k, left->w1, right->w1));
            else
                OverwriteWithDouble(left, DoubleArithmetic(k, AsDouble(left), AsDouble(right)));
        };
        // A false return means op has no arithmetic kernel of its own; such operators multiply.
        if (!WithArithmeticKernel(op, apply))
            apply(std::integral_constant<int, YVTK_MUL>{});
        return;
    }
    }
}

void ScalarRelational(int op, YvValue *left, const YvValue *right)
{
    bool holds;
    if (BothInt(left, right)) {
        holds = Relation(op, left->w1, right->w1);
    } else {
        // A mixed pair is compared in double, so int 1 equals 1.0.
        holds = Relation(op, AsDouble(left), AsDouble(right));
    }
    // The operand types must be examined before the write, because left is both operand and
    // result.
    if (TruthResultIsInt(op, BothInt(left, right)))
        OverwriteWithInt(left, holds ? 1 : 0);
    else
        OverwriteWithDouble(left, holds ? 1.0 : 0.0);
}

void ScalarLogical(int op, YvValue *left, const YvValue *right)
{
    bool a = Truth(left), b = Truth(right);
    // Both operands are already evaluated, so nothing is short-circuited here. An op other than
    // YVTK_DOTANDAND is treated as "or".
    bool holds = op == YVTK_DOTANDAND ? (a && b) : (a || b);
    if (TruthResultIsInt(op, BothInt(left, right)))
        OverwriteWithInt(left, holds ? 1 : 0);
    else
        OverwriteWithDouble(left, holds ? 1.0 : 0.0);
}

void ScalarUnary(int op, YvValue *v)
{
    // ApplyUnary needs its operator at compile time, hence one case for each.
    switch (op) {
    case YVTK_UMINUS:
        ApplyUnary<YVTK_UMINUS>(v);
        return;
    case YVTK_INC:
        ApplyUnary<YVTK_INC>(v);
        return;
    case YVTK_DEC:
        ApplyUnary<YVTK_DEC>(v);
        return;
    case YVTK_NOT:
        if (YvValType(v) == YVT_INT)
            v->w1 = IntNot(v->w1);
        else
            v->d = DoubleNot(v->d);
        return;
    case YVTK_XTX:
        ApplyUnary<YVTK_XTX>(v);
        return;
    default: // transposes leave a scalar unchanged
        return;
    }
}
