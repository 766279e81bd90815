/*
 * Checks a binned, transform-based density estimate against a brute-force Gaussian kernel sum,
 * along with its refusal codes and the transform routines beneath it. IDenest fills both a stored
 * transform and the smoothed curve, and a later call can smooth again from that transform alone.
 * The FFT test calls fastg and scrag directly, in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/density_estimate.h"

namespace {

TEST(DensityEstimate, RefusesBadGridsAndWindows)
{
    // The buffers hold 4096 values, so the 8192 case relies on being refused before anything is
    // written.
    std::vector<double> data = {0, 1, 2}, ft(4096, 7), smooth(4096, 7);
    struct Case {
        int points;
        double lo, hi, window;
        int code;
    } cases[] = {
        {32, -3, 3, 0.5, 0},   {4096, -3, 3, 0.5, 0}, {16, -3, 3, 0.5, 1},
        {8192, -3, 3, 0.5, 1}, {100, -3, 3, 0.5, 1},  {32, -3, 3, 0, 2},
        {32, 1, 1, 0.5, 3},    {32, 1, 1, 0, 2},      {32, -3, 3, std::numeric_limits<double>::quiet_NaN(), 2}};
    // With both a zero window and equal limits, the window's code 2 wins over 3.
    for (const Case &c : cases)
        EXPECT_EQ(IDenest(data.data(), 3, 0, 1, c.lo, c.hi, c.window, ft.data(), smooth.data(), c.points, 0), c.code)
            << c.points << " " << c.window;
    std::vector<double> untouched(32, 7);
    IDenest(data.data(), 3, 0, 1, 1, 1, 0.5, untouched.data(), untouched.data(), 32, 0);
    EXPECT_EQ(untouched, std::vector<double>(32, 7));
}

TEST(DensityEstimate, AgreesWithTheDirectKernelEstimate)
{
    std::vector<double> data;
    for (int k = 0; k < 400; ++k)
        data.push_back(std::sin(k * 1.7) * 1.5 + std::cos(k * 0.3)); // within [-2.5, 2.5]
    const int N = 512;
    // The limits leave at least 3.5, or 8.75 windows, beyond the data, so almost no kernel mass is
    // cut off and the integral can reach 1.
    const double lo = -6, hi = 6, window = 0.4, a = (hi - lo) / N;
    std::vector<double> ft(N), smooth(N);
    ASSERT_EQ(IDenest(data.data(), 400, 0, 1, lo, hi, window, ft.data(), smooth.data(), N, 0), 0);
    double integral = 0, worst = 0, peak = 0;
    for (int i = 0; i < N; ++i) {
        // smooth[i] belongs to the centre of cell i, not its left edge.
        double x = lo + (i + 0.5) * a, direct = 0;
        for (double v : data)
            direct += std::exp(-0.5 * std::pow((x - v) / window, 2));
        direct /= data.size() * window * std::sqrt(2 * M_PI);
        worst = std::max(worst, std::fabs(smooth[i] - direct));
        peak = std::max(peak, direct);
        integral += smooth[i] * a;
        EXPECT_GE(smooth[i], 0);
    }
    EXPECT_NEAR(integral, 1, 1e-9);
    EXPECT_LT(worst, 0.01 * peak);

    // Re-smoothing from the stored transform gives the same estimate.
    std::vector<double> again(N);
    // The final 1 selects reuse of ft, so no data is passed; limits, window and N must match the
    // first call for exact equality.
    ASSERT_EQ(IDenest(nullptr, 0, 0, 1, lo, hi, window, ft.data(), again.data(), N, 1), 0);
    EXPECT_EQ(again, smooth);
}

TEST(DensityEstimate, FftRoundTrips)
{
    const int n = 64, m = 6;
    std::vector<double> re(n), im(n), re0, im0;
    for (int k = 0; k < n; ++k) {
        re[k] = std::sin(k * 0.7);
        im[k] = std::cos(k * 1.3);
    }
    re0 = re;
    im0 = im;
    fastg(re.data(), im.data(), n, 1);
    // fastg leaves its output out of order; scrag restores it, with n = 2^m, so that index 3 is
    // frequency 3.
    scrag(re.data(), n, m);
    scrag(im.data(), n, m);
    // Frequency 3 against the direct sum.
    double sr = 0, si = 0;
    for (int k = 0; k < n; ++k) {
        double t = -2 * M_PI * 3 * k / n;
        sr += re0[k] * std::cos(t) - im0[k] * std::sin(t);
        si += re0[k] * std::sin(t) + im0[k] * std::cos(t);
    }
    EXPECT_NEAR(re[3], sr, 1e-12);
    EXPECT_NEAR(im[3], si, 1e-12);
    fastg(re.data(), im.data(), n, -1);
    scrag(re.data(), n, m);
    scrag(im.data(), n, m);
    for (int k = 0; k < n; ++k) {
        // Neither direction scales, so the round trip returns n = 64 times the input.
        EXPECT_NEAR(re[k] / n, re0[k], 1e-13);
        EXPECT_NEAR(im[k] / n, im0[k], 1e-13);
    }
}

} // namespace
