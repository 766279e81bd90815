// Built-ins of complex arithmetic on rows of complex numbers held as 2 x n
// matrices (row 0 the real parts, row 1 the imaginary parts; a one-row
// matrix is real): modulus, product, quotient, square root, logarithm,
// exponential and error function.
#include <cmath>
#include <limits>

#include "yvext.h"
#include "yvhost.h"
#include "yvlinalg.h"
#include "yvprob.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

bool Empty(const YvValue *m) { return m->w1 < 1 || m->w2 < 1; }

// Real and imaginary part of element j (imaginary 0 for one row).
double Re(const YvValue *z, int j) { return z->mat[0][j]; }
double Im(const YvValue *z, int j) { return z->w1 > 1 ? z->mat[1][j] : 0.0; }

// A function of one row of complex numbers, element by element: an empty
// result for an empty argument, else rows x n with column j from
// each(z, j, out).
template <typename Each>
void Complex1(YvValue *rtn, YvValue *args, int rows, Each each)
{
    MatrixArg(args, 0);
    const YvValue *z = &args[0];
    if (Empty(z)) {
        Mat(0, 0).Give(rtn);
        return;
    }
    Mat out(rows, z->w2);
    for (int j = 0; j < z->w2; ++j)
        each(z, j, out);
    out.Give(rtn);
}

void fnCabs(YvValue *rtn, YvValue *args, int)
{
    Complex1(rtn, args, 1, [](const YvValue *z, int j, Mat &out) {
        out(0, j) = z->w1 == 1 ? std::fabs(Re(z, j)) : c_abs(Re(z, j), Im(z, j));
    });
}

// cmul and cdiv: the operands are matrices of equal columns; either empty
// gives an empty result, which needs no match. Else one row when both are
// real, two otherwise, with column j from each(a, b, j, real, out).
template <typename Each>
void Complex2(YvValue *rtn, YvValue *args, Each each)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    if (Empty(&args[0]) || Empty(&args[1])) {
        Mat(0, 0).Give(rtn);
        return;
    }
    if (args[1].w2 != args[0].w2)
        YvLibCheckMatrixSize(args, 1, 1, args[1].w1, args[0].w2);
    const YvValue *a = &args[0], *b = &args[1];
    int n = a->w2;
    bool real = a->w1 == 1 && b->w1 == 1;
    Mat out(real ? 1 : 2, n);
    for (int j = 0; j < n; ++j)
        each(a, b, j, real, out);
    out.Give(rtn);
}

// The power of 2 that brings the larger part of a + bi into [0.5, 1)
// where it lies outside [2^-500, 2^500]; 0 otherwise, and for 0, an
// infinity or a NaN. The complex product and quotient take their operands
// so scaled (exactly) and scale the result back: their partial products
// and sums then neither overflow where the result does not nor keep only
// the few bits of a subnormal. Inside the range the results keep their
// bits.
int PairScale(double a, double b)
{
    const double big = std::fmax(std::fabs(a), std::fabs(b));
    return std::isfinite(big) ? ScaleExponent(big, 500, true) : 0;
}

void fnCmul(YvValue *rtn, YvValue *args, int)
{
    Complex2(rtn, args, [](const YvValue *a, const YvValue *b, int j, bool real, Mat &out) {
        if (real) {
            out(0, j) = Re(a, j) * Re(b, j);
            return;
        }
        const int ea = PairScale(Re(a, j), Im(a, j)), eb = PairScale(Re(b, j), Im(b, j));
        c_mul(std::ldexp(Re(a, j), ea), std::ldexp(Im(a, j), ea), std::ldexp(Re(b, j), eb), std::ldexp(Im(b, j), eb),
              &out(0, j), &out(1, j));
        out(0, j) = std::ldexp(out(0, j), -ea - eb);
        out(1, j) = std::ldexp(out(1, j), -ea - eb);
    });
}

void fnCdiv(YvValue *rtn, YvValue *args, int)
{
    Complex2(rtn, args, [](const YvValue *a, const YvValue *b, int j, bool real, Mat &out) {
        if (real) {
            if (Re(b, j) == 0.0)
                YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
            out(0, j) = Re(a, j) / Re(b, j);
            return;
        }
        const int ea = PairScale(Re(a, j), Im(a, j)), eb = PairScale(Re(b, j), Im(b, j));
        if (!c_div(std::ldexp(Re(a, j), ea), std::ldexp(Im(a, j), ea), std::ldexp(Re(b, j), eb),
                   std::ldexp(Im(b, j), eb), &out(0, j), &out(1, j))) {
            if (!std::isnan(Re(b, j)) && !std::isnan(Im(b, j)))
                YvRunError(YVERR_DIVIDE_BY_ZERO, nullptr);
            out(0, j) = out(1, j) = kNaN;
            return;
        }
        out(0, j) = std::ldexp(out(0, j), eb - ea);
        out(1, j) = std::ldexp(out(1, j), eb - ea);
    });
}

// One complex function of one complex argument, element by element.
void ComplexFunction(YvValue *rtn, YvValue *args, void (*f)(double, double, double *, double *))
{
    Complex1(rtn, args, 2, [f](const YvValue *z, int j, Mat &out) { f(Re(z, j), Im(z, j), &out(0, j), &out(1, j)); });
}

void fnCsqrt(YvValue *rtn, YvValue *args, int) { ComplexFunction(rtn, args, c_sqrt); }
void fnClog(YvValue *rtn, YvValue *args, int) { ComplexFunction(rtn, args, c_log); }
void fnCexp(YvValue *rtn, YvValue *args, int) { ComplexFunction(rtn, args, c_exp); }
void fnCerf(YvValue *rtn, YvValue *args, int) { ComplexFunction(rtn, args, c_erf); }

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kComplexEntries[] = {
    {"c$cabs", fnCabs, 0},
    {"cc$cdiv", fnCdiv, 0},
    {"c$cerf", fnCerf, 0},
    {"c$cexp", fnCexp, 0},
    {"c$clog", fnClog, 0},
    {"cc$cmul", fnCmul, 0},
    {"c$csqrt", fnCsqrt, 0},
};
// clang-format on
const BuiltinTable kComplexBuiltins = kComplexEntries;
