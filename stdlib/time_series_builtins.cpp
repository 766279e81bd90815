// Built-ins for the autocorrelations and the periodogram of the columns of
// a matrix whose rows are observations.
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvtimeseries.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// acf(x, lag): autocorrelations of lags 0..lag (capped at T - 1) per column.
void fnAcf(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    int lag = IntArg(args, 1);
    const YvValue *x = &args[0];
    const int T = x->w1, c = x->w2;
    if (lag > T - 1)
        lag = T - 1;
    if (lag < 1)
        return;
    Mat out(lag + 1, c);
    if (c > 0 && !MatAcf(out.v.mat, x->mat, T, c, lag))
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    out.Give(rtn);
}

// periodogram(x [, trunc [, points [, mode]]]): the power density estimate of
// each column at points frequencies from the autocovariances up to the
// truncation lag.
void fnPeriodogram(YvValue *rtn, YvValue *args, int count)
{
    if (count > 4)
        ArgumentCountError("periodogram", "1 to 4", count);
    MatrixArg(args, 0);
    const int trunc = count > 1 ? IntArg(args, 1) : 0;
    const int points = count > 2 ? IntArg(args, 2) : 0;
    const int mode = count > 3 ? IntArg(args, 3) : 0;
    const YvValue *x = &args[0];
    const int T = x->w1, c = x->w2;
    // No observations: nothing to estimate.
    if (T < 1) {
        Mat empty(0, c);
        empty.Give(rtn);
        return;
    }
    const int m = trunc > 0 && trunc < T - 1 ? trunc : T - 1;
    const int rows = points < 1 ? T / 2 + 1 : points;
    Mat out(rows, c), column(1, T), est(1, rows);
    for (int j = 0; j < c; ++j) {
        for (int t = 0; t < T; ++t)
            column(0, t) = x->mat[t][j];
        if (!FPeriodogram(column.v.mat[0], T, m, points, est.v.mat[0], mode))
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        for (int i = 0; i < rows; ++i)
            out(i, j) = est(0, i);
    }
    out.Give(rtn);
}

const BuiltinEntry kTimeSeriesEntries[] = {
    {"cc$acf", fnAcf, 0},
    {"c$periodogram", fnPeriodogram, 1},
};

} // namespace

const BuiltinTable kTimeSeriesBuiltins{kTimeSeriesEntries};
