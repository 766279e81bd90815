// Relational and logical operators with a matrix or string operand:
// element-wise relations and logic with broadcasting, whole-matrix
// relations (one int result), string comparison and "!" on a matrix.
//
// The relations and truth of the elements are the scalar kernels' (missing
// values included).
#include <cstring>
#include <type_traits>

#include "image/scalar_kernels.h"
#include "runtime/matrix_operands_internal.h"
#include "yvmatrix.h"
#include "yvtokens.h"

// Whole-string comparison: the int result into left (an owned left is freed).
static void opStrCmp(int op, YvValue *left, const YvValue *right);
// For a whole-matrix relation of differently shaped matrices: a single row
// with the other's column count is repeated to its rows, else a single column
// with the other's row count to its columns (the operand is replaced by the
// expanded matrix). 0 when the shapes allow neither.
static int fOpMatVec(YvValue *left, YvValue *right);

namespace {

// Calls fn with the whole-matrix token of a relational token as a type
// (std::integral_constant).
template <class Fn>
void WithRelation(int op, Fn fn)
{
    switch (WholeRelationToken(op)) {
    case YVTK_EQ:
        fn(std::integral_constant<int, YVTK_EQ>{});
        return;
    case YVTK_NE:
        fn(std::integral_constant<int, YVTK_NE>{});
        return;
    case YVTK_LT:
        fn(std::integral_constant<int, YVTK_LT>{});
        return;
    case YVTK_LE:
        fn(std::integral_constant<int, YVTK_LE>{});
        return;
    case YVTK_GT:
        fn(std::integral_constant<int, YVTK_GT>{});
        return;
    default:
        fn(std::integral_constant<int, YVTK_GE>{});
        return;
    }
}

// Relation Op of two elements as 1.0 or 0.0: Holds<Op>'s rule (two NaN are
// equal) without a branch, so that the loops over the elements vectorise.
template <int Op>
inline double ElementHolds(double a, double b)
{
    const bool bothNaN = (a != a) & (b != b);
    bool holds;
    switch (Op) {
    case YVTK_EQ:
        holds = (a == b) | bothNaN;
        break;
    case YVTK_NE:
        holds = (a != b) & !bothNaN;
        break;
    case YVTK_LT:
        holds = a < b;
        break;
    case YVTK_LE:
        holds = (a <= b) | bothNaN;
        break;
    case YVTK_GT:
        holds = a > b;
        break;
    default:
        holds = (a >= b) | bothNaN;
        break;
    }
    return holds ? 1.0 : 0.0;
}

bool IsString(const YvValue *v) { return YvValType(v) == YVT_STRING; }

// Strings compare only with strings; other non-numeric operands are errors.
// True when the operands were strings and the result is in left.
bool StringOperands(int op, YvValue *left, YvValue *right)
{
    if (IsString(left) && IsString(right)) {
        opStrCmp(op, left, right);
        return true;
    }
    if (!IsNumeric(left) || !IsNumeric(right))
        badOpToken(op, left, right);
    return false;
}

// Relation of the scalar s with every element of m, s on the left when
// scalarLeft. An empty m makes "==" false and "!=" true.
template <class Rel>
bool ScalarWithAll(Rel rel, double s, const YvValue *m, bool scalarLeft, int op)
{
    size_t n = ElementCount(m);
    if (!n)
        return WholeRelationToken(op) == YVTK_NE;
    const double *a = MatrixData(m);
    for (size_t k = 0; k < n; ++k)
        if (!(scalarLeft ? rel(s, a[k]) : rel(a[k], s)))
            return false;
    return true;
}

// A scalar's value or a 1x1 matrix's element.
double SingleValue(const YvValue *v) { return IsScalar(v) ? ScalarValue(v) : v->mat[0][0]; }

bool WholeRelation(int op, YvValue *left, YvValue *right)
{
    bool result = false;
    WithRelation(op, [&](auto token) {
        auto rel = [](double a, double b) { return Holds<decltype(token)::value>(a, b); };
        bool singleL = IsScalar(left) || IsOneByOne(left);
        bool singleR = IsScalar(right) || IsOneByOne(right);
        if (singleL && singleR) {
            result = rel(SingleValue(left), SingleValue(right));
            return;
        }
        if (singleL || singleR) {
            result = singleL ? ScalarWithAll(rel, SingleValue(left), right, true, op)
                             : ScalarWithAll(rel, SingleValue(right), left, false, op);
            return;
        }
        bool emptyL = IsEmptyMatrix(left), emptyR = IsEmptyMatrix(right);
        if (emptyL || emptyR) {
            // Two empty matrices are equal; an empty and a full one are not.
            int whole = WholeRelationToken(op);
            if (emptyL && emptyR)
                result = whole == YVTK_EQ || whole == YVTK_LE || whole == YVTK_GE;
            else
                result = whole == YVTK_NE;
            return;
        }
        if ((left->w1 != right->w1 || left->w2 != right->w2) && !fOpMatVec(left, right))
            badOpToken(op, left, right);
        size_t n = ElementCount(left);
        const double *a = MatrixData(left), *b = MatrixData(right);
        result = true;
        for (size_t k = 0; k < n && result; ++k)
            result = rel(a[k], b[k]);
    });
    return result;
}

// A single row repeated to rows rows, or a single column to cols columns.
void Expand(YvValue *v, int rows, int cols)
{
    double **block = NewBlock(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            block[i][j] = v->mat[v->w1 == 1 ? 0 : i][v->w2 == 1 ? 0 : j];
    SetMatrixResult(v, block, rows, cols);
}

} // namespace

static int fOpMatVec(YvValue *left, YvValue *right)
{
    if (left->w2 == right->w2 && (left->w1 == 1 || right->w1 == 1)) {
        Expand(left->w1 == 1 ? left : right, left->w1 == 1 ? right->w1 : left->w1, left->w2);
        return 1;
    }
    if (left->w1 == right->w1 && (left->w2 == 1 || right->w2 == 1)) {
        Expand(left->w2 == 1 ? left : right, left->w1, left->w2 == 1 ? right->w2 : left->w2);
        return 1;
    }
    return 0;
}

static void opStrCmp(int op, YvValue *left, const YvValue *right)
{
    int cmp;
    if (left->w1 <= 0)
        cmp = -(right->w1 > 0 ? right->w1 : 0);
    else if (right->w1 <= 0)
        cmp = left->w1;
    else
        cmp = std::strcmp(left->str, right->str);
    bool holds;
    switch (WholeRelationToken(op)) {
    case YVTK_EQ:
        holds = cmp == 0;
        break;
    case YVTK_NE:
        holds = cmp != 0;
        break;
    case YVTK_LT:
        holds = cmp < 0;
        break;
    case YVTK_LE:
        holds = cmp <= 0;
        break;
    case YVTK_GT:
        holds = cmp > 0;
        break;
    default:
        holds = cmp >= 0;
        break;
    }
    ReplaceWithInt(left, holds ? 1 : 0);
}

void OprElementRelational(int op, YvValue *left, YvValue *right)
{
    if (StringOperands(op, left, right))
        return;
    ReduceOneByOne(left, right);
    const char *text = SYvTokenName(op);
    WithRelation(op, [&](auto token) {
        ElementWise(text, left, right, [](double a, double b) { return ElementHolds<decltype(token)::value>(a, b); });
    });
}

void OprMatrixRelational(int op, YvValue *left, YvValue *right)
{
    if (StringOperands(op, left, right))
        return;
    bool holds = WholeRelation(op, left, right);
    ReplaceWithInt(left, holds ? 1 : 0);
}

void OprElementLogical(int op, YvValue *left, YvValue *right)
{
    if (!IsNumeric(left) || !IsNumeric(right))
        badOpToken(op, left, right);
    ReduceOneByOne(left, right);
    const char *text = SYvTokenName(op);
    // Both truths are taken (& and |, not && and ||): no branch per element.
    if (op == YVTK_DOTANDAND)
        ElementWise(text, left, right, [](double a, double b) { return DoubleTruth(a) & DoubleTruth(b) ? 1.0 : 0.0; });
    else
        ElementWise(text, left, right, [](double a, double b) { return DoubleTruth(a) | DoubleTruth(b) ? 1.0 : 0.0; });
}

void OprNot(YvValue *v)
{
    ApplyInPlace(v, [](double x) { return DoubleNot(x); });
}
