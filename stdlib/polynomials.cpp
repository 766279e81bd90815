// Built-ins on polynomials held as rows of coefficients: the polynomial of
// given (real or complex) roots, products, power-series division and
// evaluation.
#include <algorithm>

#include "yvext.h"
#include "yvlinalg.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// Argument i must be a row (an empty matrix passes); its width.
int RowArg(YvValue *args, int i)
{
    MatrixArg(args, i);
    if (args[i].w1 != 1)
        YvLibCheckMatrixSize(args, i, i, 1, args[i].w2);
    return args[i].w1 == 1 ? args[i].w2 : 0;
}

// polymake(roots): the coefficients of the product of (x - r_k), highest
// power first; two rows hold complex roots and give complex coefficients.
void fnPolymake(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *r = &args[0];
    int rows = r->w1, n = r->w2 > 0 ? r->w2 : 0;
    if (rows < 1 || rows > 2)
        return;
    if (n < 1) {
        Mat one(rows == 2 ? 2 : 1, 1);
        one.Fill(0.0);
        one(0, 0) = 1.0;
        one.Give(rtn);
        return;
    }
    Mat p(rows, n + 1);
    p.Fill(0.0);
    p(0, 0) = 1.0;
    if (rows == 1) {
        double *c = p.v.mat[0];
        c[1] = -r->mat[0][0];
        for (int k = 1; k < n; ++k)
            for (int j = k; j >= 0; --j)
                c[j + 1] -= c[j] * r->mat[0][k];
    } else {
        double *re = p.v.mat[0], *im = p.v.mat[1];
        re[1] = -r->mat[0][0];
        im[1] = -r->mat[1][0];
        for (int k = 1; k < n; ++k)
            for (int j = k; j >= 0; --j) {
                double pr, pi;
                c_mul(re[j], im[j], r->mat[0][k], r->mat[1][k], &pr, &pi);
                re[j + 1] -= pr;
                im[j + 1] -= pi;
            }
    }
    p.Give(rtn);
}

// polymul(a, b): the convolution of two rows.
void fnPolymul(YvValue *rtn, YvValue *args, int)
{
    int na = RowArg(args, 0), nb = RowArg(args, 1);
    Mat c(1, na + nb - 1);
    const YvValue *a = &args[0], *b = &args[1];
    for (int i = 0; i < c.c; ++i) {
        double s = 0.0;
        for (int j = std::max(0, i - nb + 1); j <= std::min(i, na - 1); ++j)
            s += a->mat[0][j] * b->mat[0][i - j];
        c(0, i) = s;
    }
    c.Give(rtn);
}

// polydiv(a, b, m): the first m coefficients of the power series a(z)/b(z).
void fnPolydiv(YvValue *rtn, YvValue *args, int)
{
    int na = RowArg(args, 0), nb = RowArg(args, 1);
    int m = IntArg(args, 2);
    if (nb < 1 || args[1].mat[0][0] == 0.0 || m == 0)
        return;
    const double *a = na > 0 ? args[0].mat[0] : nullptr, *b = args[1].mat[0];
    Mat c(1, m);
    double *q = c.v.mat[0];
    for (int i = 0; i < m; ++i) {
        double s = i < na ? a[i] / b[0] : 0.0;
        for (int j = 1; j <= std::min(i, nb - 1); ++j)
            s -= b[j] / b[0] * q[i - j];
        q[i] = s;
    }
    c.Give(rtn);
}

// p[0] + p[1] x + ... + p[n-1] x^(n-1) by Horner's scheme, with p times
// 2^e.
double Horner(const double *p, int n, double x, int e)
{
    double r = std::ldexp(p[n - 1], e);
    for (int i = n - 2; i >= 0; --i)
        r = r * x + std::ldexp(p[i], e);
    return r;
}

// p(x) by Horner's scheme. Its partial sums may pass the largest double
// where p(x) does not (2^1020 (1 - 6x + 11x^2 - 6x^3) at x = 2 is
// -15 2^1020, through -12 2^1020): a result that is not finite from
// finite p and x is summed again with p scaled to below 1 and scaled back.
// Every finite result keeps its bits.
double PolyEval(const double *p, int n, double x)
{
    if (n < 1)
        return 0.0;
    const double r = Horner(p, n, x, 0);
    if (std::isfinite(r) || !std::isfinite(x))
        return r;
    bool finite = true;
    const double big = LargestAbs(p, n, &finite);
    if (!finite || big < 1.0)
        return r;
    const int e = std::ilogb(big) + 1;
    return std::ldexp(Horner(p, n, x, -e), e);
}

void fnPolyeval(YvValue *rtn, YvValue *args, int)
{
    int n = RowArg(args, 0);
    const double *p = n > 0 ? args[0].mat[0] : nullptr;
    YvValue *x = &args[1];
    if (IsScalar(x)) {
        YvValSetDouble(rtn, PolyEval(p, n, ScalarOf(x)));
        return;
    }
    if (!Is(x, YVT_MATRIX))
        YvLibArgTypeError(2, -1, YvValType(x));
    Mat out(x->w1, x->w2);
    for (int i = 0; i < out.r; ++i)
        for (int j = 0; j < out.c; ++j)
            out(i, j) = PolyEval(p, n, x->mat[i][j]);
    out.Give(rtn);
}

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kPolynomialEntries[] = {
    {"ccc$polydiv", fnPolydiv, 0},
    {"cc$polyeval", fnPolyeval, 0},
    {"c$polymake", fnPolymake, 0},
    {"cc$polymul", fnPolymul, 0},
};
// clang-format on
const BuiltinTable kPolynomialBuiltins = kPolynomialEntries;
