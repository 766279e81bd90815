// The ARMA package: residuals, generation and forecasts of autoregressive
// moving-average filters over the columns of a matrix, fractional
// differencing, ARMA autocovariances, partial autocorrelations, and the
// forecasts of a linear model with lagged variables; and its registrar.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvstdsvc.h"
#include "yvtextwin.h"
#include "yvtimeseries.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The orders p and q at positions ip and ip + 1; a negative order is an
// error in its argument.
void OrdersArg(YvValue *args, int ip, int *p, int *q)
{
    *p = IntArg(args, ip);
    *q = IntArg(args, ip + 1);
    if (*p < 0)
        YvLibArgError(ip + 1);
    if (*q < 0)
        YvLibArgError(ip + 2);
}

// The first row of the coefficient matrix at position i: phi_1..phi_p, then
// theta_1..theta_q.
const double *CoefficientsArg(YvValue *args, int i, int p, int q)
{
    MatrixArg(args, i);
    if (args[i].w1 < 1 || static_cast<int64_t>(args[i].w2) < static_cast<int64_t>(p) + q)
        YvLibArgError(i + 1);
    return args[i].mat[0];
}

// arma0(Y, coef, p, q): the residuals of an ARMA(p, q) filter, with zero
// residuals before the start.
void fnArma0(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    int p = 0, q = 0;
    OrdersArg(args, 2, &p, &q);
    const double *c = CoefficientsArg(args, 1, p, q);
    const YvValue *y = &args[0];
    const int T = y->w1, n = y->w2;
    Mat e = CopyOf(y);
    if (p + q > 0 && n > 0) {
        for (int t = 0; t < T && t < p; ++t)
            for (int k = 0; k < n; ++k)
                e(t, k) = 0.0;
        for (int t = p; t < T; ++t)
            for (int k = 0; k < n; ++k) {
                double s = y->mat[t][k];
                for (int i = 1; i <= p; ++i)
                    s -= c[i - 1] * y->mat[t - i][k];
                for (int j = 1; j <= q && j <= t; ++j)
                    s -= c[p + j - 1] * e(t - j, k);
                e(t, k) = s;
            }
    }
    e.Give(rtn);
}

// armagen(X, E, coef, p, q): y_t = x_t + sum phi_i y_(t-i) + e_t +
// sum theta_j e_(t-j) from row p on; the first p rows are X's.
void fnArmagen(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    const int T = x->w1, n = x->w2;
    MatrixArg(args, 1);
    YvLibCheckMatrixSize(args, 1, 1, T, n);
    int p = 0, q = 0;
    OrdersArg(args, 3, &p, &q);
    const double *c = CoefficientsArg(args, 2, p, q);
    double **e = args[1].mat;
    Mat y = CopyOf(x);
    if (p + q > 0 && n > 0)
        for (int t = p; t < T; ++t)
            for (int k = 0; k < n; ++k) {
                double s = x->mat[t][k] + e[t][k];
                for (int i = 1; i <= p; ++i)
                    s += c[i - 1] * y(t - i, k);
                for (int j = 1; j <= q && j <= t; ++j)
                    s += c[p + j - 1] * e[t - j][k];
                y(t, k) = s;
            }
    y.Give(rtn);
}

// armaforc(X, coef, p, q [, Yh [, Eh]]): H forecasts from the observations
// and errors just before the forecast period; future errors are zero.
void fnArmaforc(YvValue *rtn, YvValue *args, int count)
{
    if (count > 6)
        ArgumentCountError("armaforc", "4 to 6", count);
    MatrixArg(args, 0);
    int p = 0, q = 0;
    OrdersArg(args, 2, &p, &q);
    const double *c = CoefficientsArg(args, 1, p, q);
    const YvValue *x = &args[0];
    const int H = x->w1, n = x->w2;
    const YvValue *yh = nullptr, *eh = nullptr;
    if (count > 4) {
        MatrixArg(args, 4);
        if (args[4].w2 != n || args[4].w1 < p)
            YvLibArgError(5);
        yh = &args[4];
    }
    if (count > 5) {
        MatrixArg(args, 5);
        if (args[5].w2 != n || args[5].w1 < q)
            YvLibArgError(6);
        eh = &args[5];
    }
    Mat y = CopyOf(x);
    if (p + q > 0 && n > 0) {
        const int start = p > q ? p : q;
        for (int t = 0; t < H && t < start; ++t)
            for (int k = 0; k < n; ++k) {
                double s = y(t, k);
                for (int i = 1; i <= p; ++i) {
                    if (t - i >= 0)
                        s += c[i - 1] * y(t - i, k);
                    else if (yh)
                        s += c[i - 1] * yh->mat[yh->w1 + t - i][k];
                }
                if (eh)
                    for (int j = t + 1; j <= q; ++j)
                        s += c[p + j - 1] * eh->mat[eh->w1 + t - j][k];
                y(t, k) = s;
            }
        for (int t = start; t < H; ++t)
            for (int k = 0; k < n; ++k) {
                double s = y(t, k);
                for (int i = 1; i <= p; ++i)
                    s += c[i - 1] * y(t - i, k);
                y(t, k) = s;
            }
    }
    y.Give(rtn);
}

// armavar(coef, p, q, sigma2, T): the autocovariances of lags 0..T-1.
void fnArmavar(YvValue *rtn, YvValue *args, int)
{
    int p = 0, q = 0;
    OrdersArg(args, 1, &p, &q);
    const double *c = CoefficientsArg(args, 0, p, q);
    const double sigma2 = DoubleArg(args, 3);
    const int T = IntArg(args, 4);
    Mat out(1, T);
    out.Fill(0.0);
    if (p + q > 0 && T > 0 && !FArmaVar(c, p, q, std::fabs(sigma2), out.v.mat[0], T))
        return;
    out.Give(rtn);
}

// diffpow(X, d): (1 - L)^d applied to each column, the expansion cut at the
// start of the sample.
void fnDiffpow(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    const double d = DoubleArg(args, 1);
    if (!(d >= -10000.0 && d <= 10000.0))
        return;
    const YvValue *x = &args[0];
    const int T = x->w1, n = x->w2;
    Mat y = CopyOf(x);
    if (d != 0.0 && T > 0 && n > 0) {
        std::vector<double> w(static_cast<size_t>(T));
        w[0] = 1.0;
        for (int k = 1; k < T; ++k)
            w[k] = w[k - 1] * (k - 1 - d) / k;
        for (int t = 0; t < T; ++t)
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int k = 0; k <= t; ++k)
                    s += w[k] * x->mat[t - k][j];
                y(t, j) = s;
            }
    }
    y.Give(rtn);
}

// pacf(acf [, &logdet] [, Z]): partial autocorrelations from
// autocovariances, or the regressors Z whitened by them.
void fnPacf(YvValue *rtn, YvValue *args, int count)
{
    if (count > 3)
        ArgumentCountError("pacf", "1 to 3", count);
    MatrixArg(args, 0);
    const int T = args[0].w1;
    if (T < 1)
        return;
    YvLibCheckMatrixSize(args, 0, 0, T, 1);
    // The forms: (acf), (acf, &d), (acf, Z), (acf, &d, Z).
    const bool hasD = count > 1 && YvValIsAddress(&args[1]);
    const int zi = count == 3 ? 2 : (count == 2 && !hasD ? 1 : -1);
    if (count == 3 && !hasD)
        AddressArg(args, 1);
    const YvValue *z = nullptr;
    int k = 0;
    if (zi > 0) {
        MatrixArg(args, zi);
        k = args[zi].w2;
        YvLibCheckMatrixSize(args, zi, zi, T, k > 0 ? k : 1);
        z = &args[zi];
    }
    if (hasD && z)
        DistinctOutputs(args, 1, 1, {&args[0], z});
    else if (hasD)
        DistinctOutputs(args, 1, 1, {&args[0]});
    const int flag = hasD && z ? YV_PACF_SDCOLUMN : 0;
    const int cols = z ? k + (flag ? 1 : 0) : 1;
    Mat out(T, cols), scratch(T, 1);
    // The kernel needs a block to read and one to write even when Z has no
    // columns; a regressor block of none takes the scratch.
    double **y = z ? (k > 0 ? z->mat : scratch.v.mat) : nullptr;
    double **o = cols > 0 ? out.v.mat : scratch.v.mat;
    double logDet = 0.0;
    const bool ok = MatPartAcf(o, args[0].mat, T, y, k, &logDet, flag) != nullptr;
    if (hasD)
        YvValSetDouble(args[1].ref, ok ? logDet : 0.0);
    if (ok)
        out.Give(rtn);
}

// ---- modelforc ----------------------------------------------------------------

// The column numbers held by a vector argument, each an index into the
// N columns of the data; anything else is an error in that argument.
std::vector<int> ColumnsArg(YvValue *args, int i, int N)
{
    MatrixArg(args, i);
    const YvValue *v = &args[i];
    if (ElementCount(v) > 0 && !IsVector(v))
        YvLibCheckMatrixSize(args, i, i, 1, v->w2);
    std::vector<int> out;
    for (int64_t k = 0; k < ElementCount(v); ++k) {
        const double d = VectorAt(v, static_cast<int>(k));
        if (!(d >= 0.0 && d < N))
            YvLibArgError(i + 1);
        out.push_back(static_cast<int>(d));
    }
    return out;
}

// modelforc(U, data, yIdx, xIdx, xLag, Pi, t1): forecasts from row t1 on of
// y_t = sum_j Pi[i][j] x_j(t - lag_j) + u_t, solved in time and, within a
// period, in the order of the equations.
void fnModelforc(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 1);
    const YvValue *data = &args[1];
    const int T = data->w1, N = data->w2;
    const std::vector<int> yIdx = ColumnsArg(args, 2, N), xIdx = ColumnsArg(args, 3, N);
    const int k = static_cast<int>(yIdx.size()), m = static_cast<int>(xIdx.size());
    MatrixArg(args, 4);
    if (ElementCount(&args[4]) != m || (m > 0 && !IsVector(&args[4])))
        YvLibCheckMatrixSize(args, 4, 4, 1, m);
    MatrixArg(args, 5);
    YvLibCheckMatrixSize(args, 5, 5, k, m);
    int t1 = IntArg(args, 6);
    if (t1 < 0)
        t1 = 0;
    if (t1 > T)
        YvLibArgError(7);
    // No disturbances: the int 0 or an empty matrix.
    double **u = nullptr;
    if (!(Is(&args[0], YVT_INT) && args[0].w1 == 0)) {
        MatrixArg(args, 0);
        if (ElementCount(&args[0]) > 0) {
            YvLibCheckMatrixSize(args, 0, 0, T - t1, k);
            u = args[0].mat;
        }
    }
    // Lags beyond the sample only ever reach the zero cells before it, so
    // they are held at T.
    std::vector<int> lag(static_cast<size_t>(m));
    int L = 0;
    for (int j = 0; j < m; ++j) {
        const double d = VectorAt(&args[4], j);
        if (!std::isfinite(d))
            YvLibArgError(5);
        const double a = std::fabs(std::trunc(d));
        lag[j] = a > T ? T : static_cast<int>(a);
        if (lag[j] > L)
            L = lag[j];
    }
    // The work table: one row per endogenous and per exogenous variable,
    // column L + t for period t, earlier columns zero.
    const int width = L + T;
    std::vector<int> row(static_cast<size_t>(m), -1);
    std::vector<std::vector<double>> cells;
    for (int i = 0; i < k; ++i) {
        std::vector<double> r(static_cast<size_t>(width), 0.0);
        for (int t = 0; t < T; ++t)
            r[L + t] = t < t1 ? data->mat[t][yIdx[i]] : (u ? u[t - t1][i] : 0.0);
        cells.push_back(std::move(r));
        for (int j = 0; j < m; ++j)
            if (row[j] < 0 && xIdx[j] == yIdx[i])
                row[j] = i;
    }
    for (int j = 0; j < m; ++j) {
        if (row[j] >= 0 || lag[j] != 0)
            continue;
        std::vector<double> r(static_cast<size_t>(width), 0.0);
        for (int t = 0; t < T; ++t)
            r[L + t] = data->mat[t][xIdx[j]];
        const int at = static_cast<int>(cells.size());
        cells.push_back(std::move(r));
        for (int jj = 0; jj < m; ++jj)
            if (row[jj] < 0 && xIdx[jj] == xIdx[j])
                row[jj] = at;
    }
    for (int j = 0; j < m; ++j)
        if (row[j] < 0) {
            PopErrorMessage("Some lagged variables are not given at lag 0");
            Mat empty(0, 0);
            empty.Give(rtn);
            return;
        }
    double **pi = args[5].mat;
    for (int t = t1; t < T; ++t)
        for (int i = 0; i < k; ++i) {
            double s = 0.0;
            for (int j = 0; j < m; ++j)
                if (pi[i][j] != 0.0)
                    s += pi[i][j] * cells[row[j]][L + t - lag[j]];
            cells[i][L + t] += s;
        }
    Mat out(T - t1, k);
    for (int t = t1; t < T; ++t)
        for (int i = 0; i < k; ++i)
            out(t - t1, i) = cells[i][L + t];
    out.Give(rtn);
}

const BuiltinEntry kArmaEntries[] = {
    {"cccc$arma0", fnArma0, 0},      {"cccc$armaforc", fnArmaforc, 1}, {"ccccc$armagen", fnArmagen, 0},
    {"ccccc$armavar", fnArmavar, 0}, {"cc$diffpow", fnDiffpow, 0},     {"ccccccc$modelforc", fnModelforc, 0},
    {"c$pacf", fnPacf, 1},
};

} // namespace

const BuiltinTable kArmaBuiltins{kArmaEntries};

void YvAddLibArma(void) { YvRegisterBuiltins(kArmaBuiltins); }
