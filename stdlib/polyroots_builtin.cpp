// The polyroots built-in: the roots of a polynomial held as a row of
// coefficients, highest power first, as the eigenvalues of its companion matrix.
#include <cmath>

#include "yveigen.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// polyroots(p, &roots): roots becomes 2 x (n-1), real parts in row 0 and
// imaginary parts in row 1; a leading coefficient that is exactly 0 gives a
// root column of 0. The result is the kernel's status.
void fnPolyroots(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *p = &args[0];
    if (p->w1 != 1 && ElementCount(p) > 0)
        YvLibCheckMatrixSize(args, 0, 0, 1, p->w2);
    DistinctOutputs(args, 1, 1, {p});
    YvValSetInt(rtn, 3);
    const int n = ElementCount(p) > 0 ? p->w2 : 0;
    YvValue *roots = args[1].ref;
    YvLibValMatMalloc(roots, 2, n > 1 ? n - 1 : 0);
    if (n < 2) {
        YvValSetInt(rtn, 0);
        return;
    }
    double *c = p->mat[0], *re = roots->mat[0], *im = roots->mat[1];
    for (int j = 0; j < n - 1; ++j)
        re[j] = im[j] = 0.0;
    // A NaN or an infinity anywhere, the leading coefficient included (an
    // infinite one would make the monic polynomial z^(n-1)), leaves no root
    // to find.
    if (AnyNonFinite(p)) {
        for (int j = 0; j < n - 1; ++j)
            re[j] = std::nan("");
        YvValSetInt(rtn, 1);
        YvRunWarning("polyroots", YV_WARN_ITERATIONS);
        return;
    }
    int i0 = 0;
    while (i0 < n - 1 && c[i0] == 0.0)
        ++i0;
    if (i0 == n - 1) {
        YvValSetInt(rtn, 0);
        return;
    }
    // The monic polynomial from the first coefficient that is not 0.
    Mat work(1, n - 1);
    for (int j = i0; j < n - 1; ++j)
        work(0, j) = c[j + 1] / c[i0];
    const int code = IEigValPoly(work.v.mat[0] + i0, re + i0, im + i0, n - i0 - 1);
    // Code 2 can only be missing memory: the arguments are checked above.
    if (code == 2)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    YvValSetInt(rtn, code);
    if (code != 0)
        YvRunWarning("polyroots", YV_WARN_ITERATIONS);
}

const BuiltinEntry kPolynomialRootsEntries[] = {
    {"cc$polyroots", fnPolyroots, 0},
};

} // namespace

const BuiltinTable kPolynomialRootsBuiltins{kPolynomialRootsEntries};
