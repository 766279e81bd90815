// The element-wise conditional c .? a .: b with a matrix condition: every
// zero element of c takes b's element at its place, every other a's.
#include "image/scalar_kernels.h"
#include "runtime/matrix_operands_internal.h"
#include "yvtokens.h"

namespace {

// The value an operand gives at [i][j]: a scalar everywhere, a matrix's
// element where it has one and 0.0 beyond its shape.
double ValueAt(const YvValue *v, int i, int j)
{
    if (!IsMatrix(v))
        return ScalarValue(v);
    return i < v->w1 && j < v->w2 ? v->mat[i][j] : 0.0;
}

} // namespace

void OprConditional(YvValue *cond, YvValue *a, YvValue *b)
{
    if (!IsMatrix(cond))
        badOpToken(YVTK_DOTQUEST, nullptr, cond);
    MaterialiseOperand(a);
    MaterialiseOperand(b);
    if (!IsNumeric(a) || !IsNumeric(b))
        badOpToken(YVTK_DOTQUEST, a, b);
    valMatDup(cond);
    for (int i = 0; i < cond->w1; ++i)
        for (int j = 0; j < cond->w2; ++j) {
            double &x = cond->mat[i][j];
            x = ValueAt(DoubleTruth(x) ? a : b, i, j);
        }
}
