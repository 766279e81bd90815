// Autocorrelations, partial autocorrelations, ARMA autocovariances and
// power density estimates against values computed with NumPy/SciPy
// (tests/data/timeseries/make_reference.py) and against known closed forms.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decomp_test_util.h"
#include "reference_data.h"
#include "yvtimeseries.h"

namespace {

using decomp_test::Mat;

const std::vector<double> &Ref(const std::string &name)
{
    static const auto blocks = yvtest::ReadRefBlocks("timeseries/reference.txt");
    return yvtest::RefValues(blocks, name);
}

void ExpectNear(const double *got, const std::vector<double> &want, int count, double tol, const char *what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Autocorrelation, SampleAcfWithAndWithoutMissingValues)
{
    std::vector<double> x = Ref("x"), out(6);
    const int n = static_cast<int>(x.size());
    EXPECT_EQ(IGetAcf(x.data(), n, 5, out.data(), 0), n);
    ExpectNear(out.data(), Ref("acf_x"), 6, 1e-14, "acf");
    EXPECT_EQ(IGetAcf(x.data(), n, 5, out.data(), 1), n);
    ExpectNear(out.data(), Ref("acov_x"), 6, 1e-14, "acov");
    // A missing value removes both products in which it occurs.
    x[3] = x[10] = kNaN;
    EXPECT_EQ(IGetAcf(x.data(), n, 5, out.data(), 0), n - 2);
    ExpectNear(out.data(), Ref("acf_xm"), 6, 1e-14, "acf with missing");
    EXPECT_EQ(IGetAcf(x.data(), n, n, out.data(), 0), 0);
    EXPECT_FALSE(FGetAcf(x.data(), 3, 3, out.data()));
    // A constant series: 1 (or c0/N) and zeros.
    const double c[] = {2, 2, 2, 2};
    out.assign(6, 9.0);
    EXPECT_EQ(IGetAcf(c, 4, 3, out.data(), 0), 4);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[3], 0.0);
}

TEST(Autocorrelation, RunningSumsCrossCorrelationsAndColumns)
{
    const std::vector<double> &x = Ref("x"), &y = Ref("y");
    const int n = static_cast<int>(x.size());
    std::vector<double> out(5, 7.0);
    ASSERT_EQ(FGetAcfRun(x.data(), n, 3, out.data()), 1);
    for (int k = 1; k <= 3; ++k) { // the Pearson correlation of the two segments
        const int N = n - k;
        double s1 = 0, s2 = 0, q1 = 0, q2 = 0, p = 0;
        for (int t = 0; t < N; ++t) {
            s1 += x[t];
            s2 += x[t + k];
            q1 += x[t] * x[t];
            q2 += x[t + k] * x[t + k];
            p += x[t] * x[t + k];
        }
        EXPECT_NEAR(out[k - 1], (N * p - s1 * s2) / std::sqrt((N * q1 - s1 * s1) * (N * q2 - s2 * s2)), 1e-13);
    }
    EXPECT_EQ(out[3], 7.0);

    double lag0 = 0;
    EXPECT_EQ(IGetAcfCross(x.data(), y.data(), n, 4, out.data(), &lag0), n);
    EXPECT_NEAR(lag0, Ref("cross_xy")[0], 1e-14);
    ExpectNear(out.data(), std::vector<double>(Ref("cross_xy").begin() + 1, Ref("cross_xy").end()), 4, 1e-14, "cross");

    Mat X(n, 2), A(4, 2);
    for (int t = 0; t < n; ++t) {
        X[t][0] = x[t];
        X[t][1] = 5.0;
    }
    ASSERT_EQ(MatAcf(A.m, X.m, n, 2, 3), A.m);
    for (int j = 0; j <= 3; ++j) {
        EXPECT_NEAR(A[j][0], Ref("acf_x")[j], 1e-14);
        EXPECT_EQ(A[j][1], 0.0);
    }
}

TEST(PartialAutocorrelation, Ar1HasOneNonZeroLag)
{
    // AR(1) autocovariances with phi = 0.5: gamma_k = 0.5^k 4/3.
    double g[8], pacf[8];
    ASSERT_EQ(FArmaVar(std::vector<double>{0.5}.data(), 1, 0, 1.0, g, 8), 1);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(g[k], std::pow(0.5, k) * 4 / 3, 1e-15);
    ASSERT_EQ(FGetPartAcf(g, 8, pacf), 1);
    EXPECT_EQ(pacf[0], 1.0);
    EXPECT_NEAR(pacf[1], 0.5, 1e-15);
    for (int k = 2; k < 8; ++k)
        EXPECT_NEAR(pacf[k], 0.0, 1e-15);
    // One value: only out[0]; the array past it is neither read nor written.
    double one = 3.0, res[2] = {9, 9};
    EXPECT_EQ(FGetPartAcf(&one, 1, res), 1);
    EXPECT_EQ(res[0], 1.0);
    EXPECT_EQ(res[1], 9.0);
    // A perfectly correlated series breaks the recursion.
    const double flat[] = {1, 1, 1};
    EXPECT_EQ(FGetPartAcf(flat, 3, res), 0);

    Mat col(8, 1), out(8, 1);
    for (int k = 0; k < 8; ++k)
        col[k][0] = g[k];
    double logDet = 0;
    ASSERT_EQ(MatPartAcf(out.m, col.m, 8, nullptr, 0, &logDet, 0), out.m);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(out[k][0], pacf[k], 1e-15);
    // v_0 = 4/3 and v_t = 1 afterwards.
    EXPECT_NEAR(logDet, std::log(4.0 / 3), 1e-14);
}

TEST(PartialAutocorrelation, WhiteningAndColouringAgainstTheCholeskiFactor)
{
    const std::vector<double> &acov = Ref("toep_acov"), &z = Ref("toep_z");
    const int n = 6, k = 2;
    Mat col(n, 1), Z(n, k);
    for (int t = 0; t < n; ++t) {
        col[t][0] = acov[t];
        Z[t][0] = z[2 * t];
        Z[t][1] = z[2 * t + 1];
    }
    struct Case {
        int flag;
        const char *want;
        int cols;
    };
    for (const Case &c : {Case{0, "toep_white", k}, Case{YV_PACF_SDCOLUMN, "toep_white", k + 1},
                          Case{YV_PACF_COLOUR, "toep_colour", k}}) {
        SCOPED_TRACE(c.flag);
        Mat out(n, c.cols, 99.0);
        double logDet = 0;
        ASSERT_EQ(MatPartAcf(out.m, col.m, n, Z.m, k, &logDet, c.flag), out.m);
        EXPECT_NEAR(logDet, Ref("toep_logdet")[0], 1e-13);
        for (int t = 0; t < n; ++t) {
            for (int j = 0; j < k; ++j)
                EXPECT_NEAR(out[t][j], Ref(c.want)[2 * t + j], 1e-13) << t << " " << j;
            if (c.cols > k) {
                EXPECT_NEAR(out[t][k], Ref("toep_sd")[t], 1e-14);
            }
        }
    }
    // The data may be the result.
    Mat same(Z);
    ASSERT_EQ(MatPartAcf(same.m, col.m, n, same.m, k, nullptr, 0), same.m);
    EXPECT_NEAR(same[5][1], Ref("toep_white")[11], 1e-13);
    // A variance that is not positive fails.
    col[1][0] = 3.0;
    Mat out(n, k);
    EXPECT_EQ(MatPartAcf(out.m, col.m, n, Z.m, k, nullptr, 0), nullptr);
}

TEST(ArmaVar, AutocovariancesAgainstMaWeights)
{
    struct Case {
        std::vector<double> coef;
        int p, q;
        double sigma2;
        const char *want;
    };
    const Case cases[] = {{{0.5, -0.3, 0.4}, 2, 1, 2.0, "arma21"},
                          {{0.5, 0.25}, 0, 2, 1.0, "ma2"},
                          {{0.7, 0.3, -0.2}, 1, 2, 1.0, "arma12"}};
    for (const Case &c : cases) {
        const int m = c.p == 2 ? 8 : 6;
        std::vector<double> out(m, 42.0);
        ASSERT_EQ(FArmaVar(c.coef.data(), c.p, c.q, c.sigma2, out.data(), m), 1) << c.want;
        ExpectNear(out.data(), Ref(c.want), m, 1e-12, c.want);
    }
    double untouched = 5.0;
    EXPECT_EQ(FArmaVar(nullptr, 0, 0, 1.0, &untouched, 1), 1);
    EXPECT_EQ(untouched, 5.0);
    // A unit root makes the system singular.
    const double unit[] = {1.0};
    double out[3];
    EXPECT_EQ(FArmaVar(unit, 1, 0, 1.0, out, 3), 0);
}

// A process whose AR part is not stationary has no autocovariances: the
// linear system still solves (to a negative or otherwise absurd variance),
// so FArmaVar fails on the AR polynomial's roots; a stationary AR part with
// roots near the unit circle, and any MA part, still succeed.
TEST(ArmaVar, FailsWhenNotStationary)
{
    struct Case {
        std::vector<double> coef;
        int p, q;
        bool stationary;
    };
    const Case cases[] = {
        {{1.5}, 1, 0, false},           // explosive AR(1): gamma_0 = -0.8 from the equations
        {{-1.0}, 1, 0, false},          // root -1
        {{1e300, 0.3}, 1, 1, false},    // explosive, with an MA part
        {{0.0, 1.5}, 2, 0, false},      // roots +-0.816
        {{1.2, -0.2}, 2, 0, false},     // (1 - z)(1 - 0.2 z): a unit root
        {{0.3, 0.3, 0.5}, 3, 0, false}, // 1 - sum phi < 0: a real root in (0, 1)
        {{0.5, 0.6}, 2, 0, false},      // phi_1 + phi_2 > 1
        {{1.8, -0.81}, 2, 0, true},     // double root 1/0.9
        {{0.5, -0.3}, 2, 0, true},
        {{-0.999999}, 1, 0, true}, // root just outside
        {{0.2, 0.1, 0.4}, 3, 0, true},
        {{0.5, 2.0, 3.0}, 1, 2, true}, // a non-invertible MA part is allowed
        {{0.0, 0.0, 0.0, 0.99}, 4, 0, true},
    };
    for (const Case &c : cases) {
        double out[6];
        const int ok = FArmaVar(c.coef.data(), c.p, c.q, 1.0, out, 6);
        EXPECT_EQ(ok, c.stationary ? 1 : 0) << c.coef[0] << " " << c.p;
        if (ok == 1) {
            EXPECT_GT(out[0], 0.0) << c.coef[0] << " " << c.p;
        }
    }
}

TEST(Spectral, PeriodogramsAgainstTheDftAndTheParzenWindow)
{
    const std::vector<double> &x = Ref("x");
    const int n = static_cast<int>(x.size());
    std::vector<double> out(n);
    // All lags, scaled by 1/n, on the Fourier grid: |DFT|^2 / (2 pi n), 0 at 0.
    ASSERT_EQ(FPeriodogram(x.data(), n, n - 1, 0, out.data(), -1), 1);
    EXPECT_EQ(out[0], 0.0);
    for (int i = 1; i <= n / 2; ++i)
        EXPECT_NEAR(out[i], Ref("pgram_raw")[i], 1e-13) << i;
    // Lags beyond n - 1 count as 0.
    std::vector<double> longer(n);
    ASSERT_EQ(FPeriodogram(x.data(), n, 3 * n, 0, longer.data(), -1), 1);
    EXPECT_NEAR(longer[3], out[3], 1e-13);

    ASSERT_EQ(FPeriodogram(x.data(), n, 6, 7, out.data(), 2), 1);
    ExpectNear(out.data(), Ref("pgram_parzen"), 7, 1e-13, "parzen");

    // One point is frequency 0, not a NaN.
    double one = -1;
    ASSERT_EQ(FPeriodogram(x.data(), n, 4, 1, &one, 0), 1);
    EXPECT_FALSE(std::isnan(one));
    // A constant series with mode 2 has a zero spectrum.
    const double c[] = {3, 3, 3, 3, 3, 3};
    ASSERT_EQ(FPeriodogram(c, 6, 5, 4, out.data(), 2), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0);

    // From autocovariances: the same as from the data, with the window
    // multiplied into the input.
    std::vector<double> acov(7);
    const double mean = [&] {
        double s = 0;
        for (double v : x)
            s += v;
        return s / n;
    }();
    for (int j = 0; j <= 6; ++j) {
        double s = 0;
        for (int t = 0; t + j < n; ++t)
            s += (x[t] - mean) * (x[t + j] - mean);
        acov[j] = s;
    }
    const double c0 = acov[0];
    for (double &a : acov)
        a /= c0;
    ASSERT_EQ(FPeriodogramAcf(acov.data(), n, 6, 7, out.data(), 1, n), 1);
    ExpectNear(out.data(), Ref("pgram_parzen"), 7, 1e-13, "parzen from acov");
    EXPECT_NEAR(acov[6], 0.0, 1e-15); // the window's last weight is 0
}

} // namespace
