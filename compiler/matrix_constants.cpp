// Matrix constants "<1, 2; 3, 4>" with repeats "[n] * v", placed elements
// "[i][j] = v" and ranges "a : [s] b", folded into one matrix value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/intmath.h"
#include "base/memory_limit.h"
#include "compiler/compiler_internal.h"
#include "image/scalar_kernels.h"
#include "yvmatrix.h"
#include "yvnan.h"

namespace {

struct MatrixElement {
    int row;
    int col;
    double value;
};

// A matrix constant larger than this many elements, or than the bound on
// one request for memory allows, is refused as out of memory before
// anything is allocated.
double maxElements() { return std::min(1e8, static_cast<double>(YvMemoryLimit() / sizeof(double))); }

struct Builder {
    std::vector<MatrixElement> elements;
    int rows = 0;
    int cols = 0;
    bool ended = false; // the scanner read ".>" as the last element
    bool failed = false;

    void add(int r, int c, double x)
    {
        if (failed)
            return;
        if (elements.size() >= static_cast<size_t>(maxElements())) {
            failed = true;
            parseError(kErrOutOfMemory, nullptr);
            return;
        }
        elements.push_back({r, c, x});
        if (r + 1 > rows)
            rows = r + 1;
        if (c + 1 > cols)
            cols = c + 1;
    }
};

// One element value: a constant int or double; "." alone is NaN, also when
// the scanner read it together with the closing ">" as ".>".
double elementValue(Builder &b)
{
    if (fMatchToken(YVTK_DOTGT)) {
        b.ended = true;
        return DNaN();
    }
    HeldValue v;
    vDoConstExpression(v.get());
    double x = 0.0;
    const bool number = (v->type & YVT_MASK) == YVT_INT || (v->type & YVT_MASK) == YVT_DOUBLE;
    if ((v->type & YVT_MASK) == YVT_INT)
        x = v->w1;
    else if ((v->type & YVT_MASK) == YVT_DOUBLE)
        x = v->d;
    if (!number)
        parseError(kErrMustBeIntOrDouble, nullptr);
    return x;
}

// A row or column position written in brackets: truncated to int, never
// negative (a negative one would place the element outside the matrix).
int position(Builder &b, bool isIndex)
{
    double x = elementValue(b);
    int i = IDoubleToInt(x);
    needToken(YVTK_RBRACKET);
    if (isIndex && (i < 0 || x != x)) {
        parseError(kErrDimension, nullptr);
        return 0;
    }
    if (isIndex && i >= maxElements()) {
        parseError(kErrOutOfMemory, nullptr);
        b.failed = true;
        return 0;
    }
    return i;
}

void addRange(Builder &b, int row, int &col, double a)
{
    double step = 0.0;
    bool explicitStep = false;
    if (fMatchToken(YVTK_LBRACKET)) {
        step = elementValue(b);
        needToken(YVTK_RBRACKET);
        explicitStep = true;
    }
    double last = elementValue(b);
    if (!explicitStep)
        step = a > last ? -1.0 : 1.0;
    if (!((last >= a && step > 0) || (a >= last && step < 0))) {
        parseError(kErrInfiniteMatrix, nullptr);
        return;
    }
    // Counted as range() counts, not by stepping until past the end: a step
    // too small to change a large value would never get there.
    const double count = DRangeElementCount(a, last, step);
    if (count > maxElements()) {
        parseError(kErrOutOfMemory, nullptr);
        b.failed = true;
        return;
    }
    double x = a;
    for (int k = 0; k < static_cast<int>(count); ++k, x += step)
        b.add(row, col++, x);
}

// After an error the rest of the constant is passed over up to its ">"
// (not past the end of the statement).
void skipRest()
{
    for (;;) {
        int tok = iPeekToken();
        if (tok == YVTK_SEMICOLON || tok == YVTK_EOF || tok == YVTK_RBRACE)
            return;
        iNextToken();
        if (tok == YVTK_GT || tok == YVTK_DOTGT)
            return;
    }
}

} // namespace

void makeConstantMatrix(YvValue *v, int rows, int cols, double fill)
{
    *v = YvValue{};
    v->type = YVT_MATRIX;
    v->w1 = rows;
    v->w2 = cols;
    if (rows < 1 || cols < 1)
        return;
    v->mat = MatAllocBlock(rows, cols);
    if (!v->mat) {
        parseError(kErrOutOfMemory, nullptr);
        v->w1 = v->w2 = 0;
        return;
    }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            v->mat[i][j] = fill;
}

void vDoMatrixConstant(YvValue *v)
{
    Builder b;
    int row = 0, col = 0;
    if (!fMatchToken(YVTK_GT)) {
        for (;;) {
            int errors = YvParseState().cErrors;
            if (fMatchToken(YVTK_LBRACKET)) {
                bool repeat = false;
                int n = 0;
                {
                    double x = elementValue(b);
                    needToken(YVTK_RBRACKET);
                    repeat = iPeekToken() == YVTK_MUL;
                    n = IDoubleToInt(x);
                    if (!repeat && (n < 0 || x != x)) {
                        parseError(kErrDimension, nullptr);
                        n = 0;
                    } else if (!repeat && n >= maxElements()) {
                        parseError(kErrOutOfMemory, nullptr);
                        b.failed = true;
                        n = 0;
                    }
                }
                if (fMatchToken(YVTK_MUL)) {
                    double x = elementValue(b);
                    if (static_cast<double>(col) + n > maxElements()) {
                        parseError(kErrOutOfMemory, nullptr);
                        b.failed = true;
                    }
                    for (int k = 0; k < n && !b.failed; ++k)
                        b.add(row, col++, x);
                } else {
                    needToken(YVTK_LBRACKET);
                    int j = position(b, true);
                    needToken(YVTK_ASSIGN);
                    double x = elementValue(b);
                    b.add(n, j, x);
                    col = j + 1;
                }
            } else {
                double x = elementValue(b);
                if (!b.ended && fMatchToken(YVTK_COLON))
                    addRange(b, row, col, x);
                else
                    b.add(row, col++, x);
            }
            if (b.ended)
                break;
            if (b.failed || YvParseState().cErrors > errors) {
                skipRest();
                break;
            }
            int sep = iNextToken();
            if (sep == YVTK_GT)
                break;
            if (sep == YVTK_COMMA || sep == YVTK_SEMICOLON) {
                if (sep == YVTK_SEMICOLON) {
                    ++row;
                    col = 0;
                }
                if (fMatchToken(YVTK_GT))
                    break;
                continue;
            }
            setPeekedToken(sep);
            parseError(kErrMatrixSeparator, nullptr);
            skipRest();
            break;
        }
    }
    if (b.failed) {
        *v = YvValue{};
        v->type = YVT_MATRIX | YVF_CONST;
        return;
    }
    if (static_cast<double>(b.rows) * b.cols > maxElements()) {
        parseError(kErrOutOfMemory, nullptr);
        *v = YvValue{};
        v->type = YVT_MATRIX | YVF_CONST;
        return;
    }
    makeConstantMatrix(v, b.rows, b.cols, 0.0);
    if (v->mat)
        for (const MatrixElement &e : b.elements)
            v->mat[e.row][e.col] = e.value;
    v->type = YVT_MATRIX | YVF_CONST;
}
