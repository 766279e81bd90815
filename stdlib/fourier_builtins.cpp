// Built-ins for discrete Fourier transforms of complex rows held as 2 x n
// matrices (fft1d of any length, fft padded to a power of two, the direct
// dfft) and for the cubic smoothing spline.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/intmath.h"
#include "yvext.h"
#include "yvfft.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvtimeseries.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// Transform modes: 1 the inverse, 2 the inverse keeping only the real part,
// anything else the forward transform.
constexpr int kInverse = 1, kInverseReal = 2;

int ModeArg(YvValue *args, int count) { return count > 1 ? IntArg(args, 1) : 0; }

bool Forward(int mode) { return mode != kInverse && mode != kInverseReal; }

// The real row of a 2 x n transform result, for the mode that keeps it only.
void GiveRealRow(YvValue *rtn, Mat &full)
{
    Mat row(1, full.c);
    for (int j = 0; j < full.c; ++j)
        row(0, j) = full(0, j);
    row.Give(rtn);
}

// fft1d(z [, mode]): the transform of any length n of the one- or two-row z.
void fnFFT1d(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const int mode = ModeArg(args, count);
    const YvValue *z = &args[0];
    const int r = z->w1, n = z->w2;
    Mat empty(0, 0);
    const bool forward = Forward(mode);
    if ((r != 1 && r != 2) || n < 1 || (!forward && r == 1)) {
        empty.Give(rtn);
        return;
    }
    // The kernel writes both rows whatever the mode.
    Mat out(2, n);
    out.Fill(0.0);
    const bool complexIn = r == 2 && mode != kInverseReal;
    if (!FFT1d(out.v.mat, z->mat, n, forward ? 1 : 0, complexIn ? 1 : 0))
        OutOfMemory();
    if (mode == kInverseReal)
        GiveRealRow(rtn, out);
    else
        out.Give(rtn);
}

// fft(z [, mode]): z padded with zeros to N = 2^m >= max(n, 2) points.
void fnFFTrpow(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const int mode = ModeArg(args, count);
    const YvValue *z = &args[0];
    const int n = z->w2;
    if (n > (1 << 30))
        OutOfMemory();
    int N = 2;
    while (N < n)
        N *= 2;
    Mat in(2, N);
    // The rows are copied whole and only the padding is cleared: at 2^20
    // points clearing the whole input and output costs as much as the
    // transform.
    for (int i = 0; i < 2; ++i) {
        double *row = in.v.mat[i];
        int k = 0;
        if (i < z->w1 && n > 0) {
            std::memcpy(row, z->mat[i], sizeof(double) * n);
            k = n;
        }
        std::fill(row + k, row + N, 0.0);
    }
    const bool forward = Forward(mode);
    // A one-row forward transform and the real inverse take the real path.
    const bool realPath = (forward && z->w1 < 2) || mode == kInverseReal;
    // The transform writes every element of both output rows.
    Mat out(2, N);
    if (!FFT1d(out.v.mat, in.v.mat, N, forward ? 1 : 0, realPath ? 0 : 1))
        OutOfMemory();
    if (mode == kInverseReal)
        GiveRealRow(rtn, out);
    else
        out.Give(rtn);
}

// dfft(z [, mode]): the direct O(n^2) transform of any length.
void fnDFFtc(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    const int mode = ModeArg(args, count);
    const YvValue *z = &args[0];
    const int n = z->w2;
    Mat out(2, n);
    out.Fill(0.0);
    if (z->w1 > 0)
        for (int j = 0; j < n; ++j) {
            out(0, j) = z->mat[0][j];
            if (z->w1 > 1)
                out(1, j) = z->mat[1][j];
        }
    if (n > 0 && !FftDiscrete(out.v.mat[0], out.v.mat[1], n, Forward(mode) ? 1 : -1))
        OutOfMemory();
    if (mode == kInverseReal)
        GiveRealRow(rtn, out);
    else
        out.Give(rtn);
}

// spline(y, x, alpha [, &stats]): the cubic smoothing spline of each column
// of y; stats receives per column the cross-validation criterion and the
// effective number of parameters.
void fnSpline(YvValue *rtn, YvValue *args, int count)
{
    if (count > 4)
        ArgumentCountError("spline", "3 or 4", count);
    MatrixArg(args, 0);
    double alpha = DoubleArg(args, 2);
    if (count > 3)
        DistinctOutputs(args, 3, 3, {&args[0], &args[1]});
    const YvValue *y = &args[0], *xArg = &args[1];
    const int T = y->w1, c = y->w2;
    // One abscissa for all columns, one per column, or the index.
    const bool xOne = Is(xArg, YVT_MATRIX) && xArg->w1 == T && xArg->w2 == 1 && T > 0;
    const bool xEach = Is(xArg, YVT_MATRIX) && xArg->w1 == T && xArg->w2 == c && c > 1 && T > 0;
    int searchMode = 1, target = 0;
    if (std::fabs(alpha) <= 1e-20) {
        alpha = 0.0;
    } else if (alpha > 0) {
        target = IDoubleToInt(std::round(alpha));
    } else {
        searchMode = 0;
        alpha = -alpha;
    }
    Mat fitted(T, c), stats(2, c), yCol(1, T > 0 ? T : 1), xCol(1, T > 0 ? T : 1), fit(1, T > 0 ? T : 1);
    stats.Fill(kNaN);
    for (int j = 0; j < c; ++j) {
        for (int t = 0; t < T; ++t) {
            yCol(0, t) = y->mat[t][j];
            if (xOne || xEach)
                xCol(0, t) = xArg->mat[t][xEach ? j : 0];
        }
        double crit = kNaN, df = kNaN;
        // A column the kernel cannot fit (fewer than three distinct points)
        // is missing rather than left unset.
        if (!FCubicSpline(yCol.v.mat[0], xOne || xEach ? xCol.v.mat[0] : nullptr, T, &alpha, fit.v.mat[0], nullptr,
                          &crit, &df, searchMode, target)) {
            crit = df = kNaN;
            for (int t = 0; t < T; ++t)
                fit(0, t) = kNaN;
        }
        for (int t = 0; t < T; ++t)
            fitted(t, j) = fit(0, t);
        stats(0, j) = crit;
        stats(1, j) = df;
    }
    if (count > 3)
        GiveResult(args[3].ref, stats.v);
    fitted.Give(rtn);
}

const BuiltinEntry kFourierEntries[] = {
    {"c$dfft", fnDFFtc, 1},
    {"c$fft", fnFFTrpow, 1},
    {"c$fft1d", fnFFT1d, 1},
    {"ccc$spline", fnSpline, 1},
};

} // namespace

const BuiltinTable kFourierBuiltins{kFourierEntries};
