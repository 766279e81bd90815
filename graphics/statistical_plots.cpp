// Ready-made statistical plots built from drawing objects: time and cross
// plots of data series, actual against fitted values with forecasts, error
// bars, box plots, quantile plots against reference distributions, the
// density plot (kernel estimate, histogram, normal reference and normal
// quantile plot), and the least-squares line of a cross plot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/math_constants.h"
#include "graphics/density_estimate.h"
#include "graphics/series_plots.h"
#include "yvdata.h"
#include "yvdraw.h"
#include "yvprob.h"
#include "yvsort.h"
#include "yvtextwin.h"
#include "yvtimeseries.h"

namespace {

// DrawDensity and DrawSpectrum both work on a grid of this size, and DrawDensity sizes its
// abscissae, density, normal curve and cumulative vectors by it, so these can be indexed together.
constexpr int kDensityPoints = 128;

bool Missing(double v) { return IsGDImisval(v); }
// A negative colour selects 2. Callers add 1 or more to the result for companion items, so the
// default must be resolved before that arithmetic.
int ColourOr2(int c) { return c < 0 ? 2 : c; }

// Copies the non-missing values in their original order. A null v gives an empty vector because
// the loop tests it before reading, so callers check the size of the result instead of the
// pointer.
std::vector<double> Present(const double *v, int n)
{
    std::vector<double> out;
    for (int i = 0; v && i < n; ++i)
        if (!Missing(v[i]))
            out.push_back(v[i]);
    return out;
}

void Sort(std::vector<double> &v) { std::sort(v.begin(), v.end()); }

// A format with one conversion ignores b, so the same helper serves one- and two-parameter labels.
// Text beyond 63 characters is cut off by snprintf.
std::string Format(const char *fmt, double a, double b = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

} // namespace

// Draws observations t1 to t2, both included, either as one time plot per series or, for exactly
// two series in a mode other than 0 and -2, as a cross plot. Returns the result of the last
// drawing call, or k when nothing was drawn.
int PlotData(Drawing *d, int area, const double *const *series, const int *index, int k, const char *const *names,
             const SampleRecord *sample, int t1, int t2, int mode, int colour)
{
    int c = ColourOr2(colour), result = k;
    int T = t2 - t1 + 1;
    if (!d || !series || !sample || T < 1)
        return result;
    auto pick = [&](int i) { return index ? index[i] : i; };
    if (mode == 0 || mode == -2 || k != 2) {
        for (int i = 0; i < k; ++i) {
            // The series number s selects both data and name, while the loop position i selects
            // the colour, so colours run on from c whatever index holds.
            int s = pick(i);
            result = IDrawTimeVector(d, area, series[s] + t1, T, names ? names[s] : nullptr, IObsYear(t1, sample),
                                     IObsPeriod(t1, sample), sample->frequency, mode == 0 ? -1 : 2, c + i);
        }
        return result;
    }
    int a = pick(0), b = pick(1);
    // Mode 1 puts the first chosen series on the vertical axis against the second; the other modes
    // that get here put the second against the first.
    int y = mode == 1 ? a : b, x = mode == 1 ? b : a;
    return IDrawVector(d, area, series[y] + t1, T, names ? names[y] : nullptr, series[x] + t1, T,
                       names ? names[x] : nullptr, 0, 1, 1, c);
}

// Splits t1..t2 at e: observations up to e are fitted values, later ones are forecasts. Draws
// actual against fitted when fCross is set, otherwise both over time with optional error bars on
// the forecasts. Returns the result of the last drawing call that was made, or -1 if there was
// none.
int DrawFit(Drawing *d, int area, const double *fitted, const double *actual, const char *sFitted, const char *sActual,
            const char *, int e, int t1, int t2, const double *se, double factor, int fCross, int fIndex, double scale,
            const SampleRecord *sample)
{
    if (!d || !fitted || !sample || t1 > t2)
        return -1;
    if (scale == 0)
        scale = 1;
    // The first forecast is f, with h forecasts and n fitted values before them. With t1 = 0, t2 =
    // 99 and e = 89, f = 90, h = 10 and n = 90. With t2 = 79 instead, f stays 90 and h becomes 89
    // - 90 + 1 = 0, leaving n = 80. When t1 is beyond e the whole range is forecasts and n is 0.
    int f = t1 > e ? t1 : e + 1;
    int h = std::max(t2, e) - f + 1;
    int n = std::max(t2 - t1 + 1 - h, 0);
    // Counts the unbroken run of actual values from t1, stopping at the first missing one. A run
    // shorter than two is treated as no actual values.
    int nActual = 0;
    if (actual) {
        while (t1 + nActual <= t2 && !Missing(actual[t1 + nActual]))
            ++nActual;
        if (nActual < 2)
            nActual = 0;
    }
    int result = -1;
    if (fCross) {
        if (!actual)
            return -1;
        if (n > 0 && nActual > 0)
            result = IDrawVector(d, area, actual + t1, std::min(n, nActual), sActual, fitted + t1, std::min(n, nActual),
                                 sFitted, 0, 1, 1, 2);
        // Forecasts are paired with actual values just as far as the run reaches. With t1 = 0, f =
        // 90, h = 10 and a run of 95, five pairs are drawn, in colour 4 to set them apart from the
        // fitted pairs.
        if (h > 0 && t1 + nActual > f)
            result = IDrawVector(d, area, actual + f, std::min(h, t1 + nActual - f), "Forecast", fitted + f,
                                 std::min(h, t1 + nActual - f), "Forecast", 0, 1, 1, 4);
        return result;
    }
    int year = IObsYear(t1, sample), period = IObsPeriod(t1, sample), freq = std::max(sample->frequency, 1);
    if (nActual > 0)
        result = IDrawTimeVector(d, area, actual + t1, nActual, sActual, year, period, freq, 0, 3);
    // With standard errors the line stops before the first forecast, because the forecasts are
    // drawn below with their bars. Without them one line covers both parts.
    int count = se ? n : n + h;
    if (count > 0) {
        result = IDrawTimeVector(d, area, fitted + t1, count, sFitted, year, period, freq, 0, 2);
        if (result >= 0 && scale != 1)
            SetDrawVecScale(d, result, scale, 0);
        if (result >= 0 && fIndex)
            SetDrawVecIndex(d, result, 2, 0);
    }
    // The range starts inverted, so if every fitted value is missing lo stays above hi and the
    // test further down drops the vertical line.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int t = t1; t <= t2; ++t)
        if (!Missing(fitted[t])) {
            lo = std::min(lo, fitted[t]);
            hi = std::max(hi, fitted[t]);
        }
    if (se && h > 0) {
        // Since h > 0 implies t2 > e, from equals f here. The standard errors are indexed from the
        // first observation after e, not from 0: with e = 89 and t1 = 95, se[5] belongs to
        // observation 95.
        int from = t2 - h + 1;
        const double *errors = se + (f - (e + 1));
        // The size of factor scales the errors, while its sign is passed on separately as a flag,
        // so a negative factor changes the style and not the width.
        result = IDrawTimeBar(d, area, fitted + from, h, "Forecast", IObsYear(from, sample), IObsPeriod(from, sample),
                              freq, errors, std::fabs(factor), factor > 0, 4, 4, 2);
        // Widens the range by the error bars so that the vertical line spans them too; a point
        // with a missing value or error adds nothing.
        for (int i = 0; i < h; ++i)
            if (!Missing(fitted[from + i]) && !Missing(errors[i])) {
                lo = std::min(lo, fitted[from + i] - std::fabs(factor * errors[i]));
                hi = std::max(hi, fitted[from + i] + std::fabs(factor * errors[i]));
            }
    }
    if (h > 0 && n > 0 && lo <= hi) {
        // Places the line halfway between the last fitted value and the first forecast. For
        // quarterly data from 2000 period 1 with n = 8 this is 2000 + 7.5 / 4 = 2001.875, between
        // 2001.75 and 2002. It needs both parts, hence the test on h and n.
        double x = year + (n + period - 1.5) / freq;
        result = IDrawLine(d, area, x, lo / scale, x, hi / scale, 4);
    }
    return result;
}

// Here se is indexed by observation like values, so both are offset by t1; DrawFit instead takes
// errors that start at the first forecast.
void DrawSe(Drawing *d, int area, const double *values, const double *se, const char *name, int, int t1, int t2,
            double factor, const SampleRecord *sample)
{
    if (!d || !values || !se || !sample || t1 > t2)
        return;
    IDrawTimeBar(d, area, values + t1, t2 - t1 + 1, name, IObsYear(t1, sample), IObsPeriod(t1, sample),
                 sample->frequency, se + t1, factor, 0, 4, 4, 2);
}

// Draws a box centred on x = 1 from order statistics of the non-missing values. Fewer than six of
// them draw nothing.
void DrawBoxPlot(Drawing *d, int area, const double *values, int count, const char *name, int colour)
{
    std::vector<double> v = Present(values, count);
    int m = static_cast<int>(v.size());
    if (!d || m < 6)
        return;
    Sort(v);
    double median =
        m % 2 ? v[static_cast<size_t>(m / 2)] : (v[static_cast<size_t>(m / 2)] + v[static_cast<size_t>(m / 2 - 1)]) / 2;
    // The quartiles are single order statistics without interpolation. For m = 10 they are v[2]
    // and v[7], while the median averages v[4] and v[5]. The fences lo and hi lie 1.5
    // interquartile ranges outside the box.
    double q1 = v[static_cast<size_t>(m / 4)], q3 = v[static_cast<size_t>(3 * m / 4)];
    double lo = q1 - 1.5 * (q3 - q1), hi = q3 + 1.5 * (q3 - q1);
    // Finds the outermost values still inside the fences; a value exactly on a fence counts as
    // inside. Everything before first or after last is an outlier.
    size_t first = 0, last = v.size() - 1;
    while (first < v.size() && v[first] < lo)
        ++first;
    while (last > 0 && v[last] > hi)
        --last;
    int c = ColourOr2(colour);
    IDrawLine(d, area, 0.2, median, 1.8, median, c);
    // The vertical lines run to the fences themselves, not to the outermost data. Those data
    // values get their own shorter ticks at v[first] and v[last].
    IDrawLine(d, area, 1, q3, 1, hi, c + 1);
    IDrawLine(d, area, 0.9, hi, 1.1, hi, c + 1);
    IDrawLine(d, area, 1, lo, 1, q1, c + 1);
    IDrawLine(d, area, 0.9, lo, 1.1, lo, c + 1);
    IDrawLine(d, area, 0.95, v[first], 1.05, v[first], c);
    IDrawLine(d, area, 0.95, v[last], 1.05, v[last], c);
    IDrawSymbol(d, area, 0.2, q1, 1.8, q3, 1, c + 1);
    std::vector<double> outliers(v.begin(), v.begin() + static_cast<long>(first));
    outliers.insert(outliers.end(), v.begin() + static_cast<long>(last) + 1, v.end());
    if (!outliers.empty()) {
        // A start of 1 with a step of 0 puts every outlier at x = 1, in line with the box.
        IDrawVector(d, area, outliers.data(), static_cast<int>(outliers.size()), name, nullptr, 0, nullptr, 1, 0, 1, c);
        IDrawPLegend(d, area, 20, 20, 0);
    }
    IDrawTitle(d, area, name);
    int axis = IDrawAxis(d, area, 1, v[0], 0, 2, 0, 1, 0, 0);
    if (axis >= 0)
        SetDrawAxisShow(d, axis, 0);
    DrawAdjust(d, -1, 7, 0, -1, -1, 0);
}

// Plots the sorted non-missing values against quantiles of chi-squared (0), F (1), normal (2) or t
// (3). Any other distribution number plots them against the probabilities themselves. F and t have
// no default for a zero parameter, so the plot is skipped.
void DrawQQ(Drawing *d, int area, const double *values, int count, const char *name, int distribution, double p1,
            double p2)
{
    if (!d)
        return;
    if ((distribution == 1 || distribution == 3) && p1 == 0)
        return;
    if (distribution == 1 && p2 == 0)
        return;
    std::vector<double> v = Present(values, count);
    int m = static_cast<int>(v.size());
    if (m == 0)
        return;
    double sum = 0, squares = 0;
    for (double x : v) {
        sum += x;
        squares += x * x;
    }
    // Rounding can make the variance of nearly constant data slightly negative, so it is held at 0
    // before the root. A vanishing deviation is replaced by 1.
    double mean = sum / m, s = std::sqrt(std::max(squares / m - mean * mean, 0.0));
    if (s < 1e-20)
        s = 1;
    Sort(v);
    // Probabilities i / (m + 1) stay strictly between 0 and 1, where the quantiles are finite.
    // Three values give 0.25, 0.5 and 0.75.
    double p = 1.0 / (m + 1);
    if (distribution < 0 || distribution > 3) {
        IDrawVector(d, area, v.data(), m, name, nullptr, 0, nullptr, p, p, 0, 2);
        IDrawTitle(d, area, "Q plot");
        return;
    }
    std::vector<double> q(static_cast<size_t>(m));
    std::string label;
    double df = p1;
    if (distribution == 0) {
        // The mean of a chi-squared variable equals its degrees of freedom, so a zero parameter is
        // estimated from the data: a mean of 3.7 gives 3. A result that is not positive falls back
        // to 1.
        if (df == 0)
            df = std::trunc(mean);
        if (!(df > 0))
            df = 1;
        label = Format("Chi^2(%g)", df);
    } else if (distribution == 1) {
        label = Format("F(%g,%g)", p1, p2);
    } else if (distribution == 2) {
        label = "normal";
    } else {
        label = Format("t(%g)", p1);
    }
    for (int i = 1; i <= m; ++i) {
        double x = i * p;
        double &out = q[static_cast<size_t>(i - 1)];
        switch (distribution) {
        case 0:
            out = DQuanChi(x, df);
            break;
        case 1:
            out = DQuanF(x, std::trunc(p1), std::trunc(p2));
            break;
        case 2:
            // Scaling by the sample's own mean and deviation puts the quantiles in the units of
            // the data, so normal data fall near the diagonal drawn below.
            out = DQuanNormal(x) * s + mean;
            break;
        default:
            out = DQuanT(x, std::trunc(p1));
            break;
        }
    }
    IDrawVector(d, area, v.data(), m, name, q.data(), m, label.c_str(), 0, 1, 0, 2);
    IDrawTitle(d, area, "QQ plot");
    IDrawLine(d, area, q.front(), q.front(), q.back(), q.back(), 1);
}

// Works in standardised units throughout and converts to data units just for drawing, unless
// fStandardise is set. Histogram, density and normal curve share area; the distribution plot moves
// to area + 1 if one of them was drawn.
void DrawDensity(Drawing *d, int area, const double *values, int count, const char *name, int fDensity, int fHistogram,
                 int fNormal, int fDistribution, int fStandardise, int bars, int colour)
{
    std::vector<double> v = Present(values, count);
    int m = static_cast<int>(v.size());
    if (!d || m == 0)
        return;
    int c = ColourOr2(colour);
    double start, width, mean, s;
    int k = IGetGDIbarInfo(v.data(), m, 256, 1.06, -0.2, &start, &width, 1, &mean, &s);
    if (k == 0 || s <= 1e-10)
        return;
    double end = start + k * width;
    // A requested bar count keeps the range and changes the width: -3 to 3 with 12 bars gives 0.5.
    // The new width also goes into the density estimate and the margins of its grid, so bars
    // affects more than the histogram.
    if (bars > 0) {
        width = (end - start) / bars;
        k = bars;
    }
    // The grid reaches two widths past each end and its points are the midpoints of equal cells.
    // From -4 to 4 the step is 0.0625 and the first point is -3.96875.
    double lo = start - 2 * width, hi = end + 2 * width, step = (hi - lo) / kDensityPoints;
    std::vector<double> x(kDensityPoints), dens(kDensityPoints, 0.0), ft(kDensityPoints);
    for (int i = 0; i < kDensityPoints; ++i)
        x[static_cast<size_t>(i)] = lo + (i + 0.5) * step;
    double unitScale = fStandardise ? 1 : s, unitShift = fStandardise ? 0 : mean;
    if (fDensity || fDistribution) {
        IDenest(v.data(), m, mean, s, lo, hi, width, ft.data(), dens.data(), kDensityPoints, 0);
        // Stretching the horizontal axis by s must shrink the height by s, or the area under the
        // curve would no longer be 1.
        for (double &y : dens)
            y /= unitScale;
    }
    std::vector<double> xs(x);
    for (double &xi : xs)
        xi = xi * unitScale + unitShift;
    double xStep = step * unitScale;
    bool drawn = false;
    if (fHistogram) {
        // When the density is drawn as well, the histogram takes the next colour so that the curve
        // keeps c.
        IDrawHist(d, area, v.data(), m, k, start * unitScale + unitShift, end * unitScale + unitShift, fStandardise,
                  mean, s, fDensity ? c + 1 : c, 1, 1);
        if (!fDensity)
            IDrawTitle(d, area, name);
        drawn = true;
    }
    if (fDensity) {
        IDrawVector(d, area, dens.data(), kDensityPoints, name, nullptr, 0, nullptr, xs[0], xStep, 0, c);
        IDrawTitle(d, area, "Density");
        drawn = true;
    }
    if (fNormal) {
        std::vector<double> normal(kDensityPoints);
        // Evaluated at the standardised x but drawn at xs, so dividing by unitScale gives the
        // normal density with the data's mean and deviation.
        for (int i = 0; i < kDensityPoints; ++i)
            normal[static_cast<size_t>(i)] =
                std::exp(-x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)] / 2) * kOneOverRootTwoPi / unitScale;
        std::string label = fStandardise ? "N(0,1)" : Format("N(s=%.3g)", s);
        IDrawVector(d, area, normal.data(), kDensityPoints, label.c_str(), nullptr, 0, nullptr, xs[0], xStep, 0, 4);
        drawn = true;
    }
    if (fDistribution) {
        int target = drawn ? area + 1 : area;
        // Accumulates the density by the trapezium rule. The constant step is left out because it
        // cancels when each sum is divided by the total.
        std::vector<double> F(kDensityPoints, 0.0);
        for (int i = 1; i < kDensityPoints; ++i)
            F[static_cast<size_t>(i)] =
                F[static_cast<size_t>(i - 1)] + (dens[static_cast<size_t>(i)] + dens[static_cast<size_t>(i - 1)]) / 2;
        double total = F.back();
        if (!(total > 0))
            return;
        // The first and last points are dropped because their cumulative shares are exactly 0 and
        // 1, where the normal quantile is infinite. The plot therefore starts at xs[1].
        std::vector<double> quantiles(kDensityPoints - 2);
        for (int i = 1; i < kDensityPoints - 1; ++i)
            quantiles[static_cast<size_t>(i - 1)] =
                DQuanNormal(F[static_cast<size_t>(i)] / total) * unitScale + unitShift;
        // Each point pairs a value with the normal quantile of its estimated cumulative
        // probability, so a normal sample follows the diagonal from a to b.
        IDrawVector(d, target, quantiles.data(), kDensityPoints - 2, name, nullptr, 0, nullptr, xs[1], xStep, 0, c);
        double a = lo * unitScale + unitShift, b = hi * unitScale + unitShift;
        IDrawLine(d, target, a, a, b, b, 1);
        IDrawTitle(d, target, "Distribution");
    }
}

namespace {

// A plot's values in text mode (a negative area): the title, then the values.
void PrintValues(const char *title, const char *name, const double *v, int n)
{
    SWprintf(title, name ? name : "");
    // The title is itself the format string and must hold one %s for the name.
    for (int i = 0; i < n; ++i)
        SWprintf("%s%.6g", i % 8 ? " " : (i ? "\n" : ""), v[i]);
    SWprintf("\n");
}

// Bars at 0 for a correlation plot, its y range from -1 (or 0) to 1, and
// bands at +-band (only the upper one when no value is negative).
void CorrelationPlot(Drawing *d, int area, int index, double yMin, int fSame, int fBand, double band, int last)
{
    DrawAdjust(d, index, 2, fSame ? 2 : 1, 0, 0, 0);
    DrawAdjust(d, area, 10, yMin < 0 ? -1 : 0, 1, 1, 0);
    if (!fBand)
        return;
    // The band runs one step past the last lag so that it covers the final bar.
    IDrawLine(d, area, 0.01, band, last + 1, band, 4);
    if (yMin < 0)
        IDrawLine(d, area, 0.01, -band, last + 1, -band, 4);
}

} // namespace

// A negative area prints the values instead of drawing them. More than count - 2 lags are refused,
// not shortened as in IDrawAcf, and just text mode reports it.
void DrawCorrelogram(Drawing *d, int area, const double *values, int count, const char *name, int lags)
{
    if (!d || !values || lags < 1)
        return;
    if (count - 2 < lags) {
        if (area < 0)
            PopErrorMessage("Too few observations for correlogram");
        return;
    }
    std::vector<double> r(static_cast<size_t>(lags), 0.0);
    if (!FGetAcfRun(values, count, lags, r.data()))
        return;
    if (area < 0) {
        PrintValues("Correlogram of %s\n", name, r.data(), lags);
        return;
    }
    int i = IDrawTimeVector(d, area, r.data(), lags, name, 1, 1, 1, 0, 2);
    if (i < 0)
        return;
    SetDrawVecIndex(d, i, 2, 0);
    // One correlation at or below zero is enough to extend the axis down to -1; otherwise it
    // starts at 0.
    double lo = *std::min_element(r.begin(), r.end());
    SetDrawVecMinMax(d, i, lo > 0 ? 0 : -1, 1);
    IDrawTitle(d, area, "Correlogram");
}

// Returns how many areas were filled: 0 on failure, 1, or 2 when both functions are drawn without
// fSame.
int IDrawAcf(Drawing *d, int area, const double *values, int count, int lags, const char *name, int fAcf, int fPacf,
             int fBand, int colour, int fSame)
{
    if (!d || (!fAcf && !fPacf) || lags < 1 || !values || count < 2)
        return 0;
    // Lags are cut to count - 1, so 10 values with 20 lags asked for give 9. The vectors hold L +
    // 1 entries because entry 0 is lag 0.
    int L = std::min(lags, count - 1), c = ColourOr2(colour);
    std::vector<double> r(static_cast<size_t>(L) + 1);
    int N = IGetAcf(values, count, L, r.data(), 0);
    if (N == 0)
        return 0;
    // Approximate 95% limits for a zero correlation: N = 100 gives 0.2.
    double band = 2 / std::sqrt(static_cast<double>(N));
    int result = 0, target = area;
    bool acfElsewhere = false;
    // Captures target and c by reference, so the changes made after the first plot apply to the
    // second. Lag 0 is left out of both the drawing and the minimum, which is why each starts one
    // entry in.
    auto plot = [&](const std::vector<double> &v, const char *form) {
        std::string label = std::string(form) + (name ? name : "");
        double yMin = std::min(0.0, *std::min_element(v.begin() + 1, v.end()));
        int i = IDrawTimeVector(d, target, v.data() + 1, L, label.c_str(), 1, 1, 1, 0, c);
        if (i >= 0)
            CorrelationPlot(d, target, i, yMin, fSame, fBand, band, L);
    };
    if (fAcf) {
        plot(r, "ACF-");
        result = 1;
        if (!fSame) {
            ++target;
            acfElsewhere = true;
        }
        ++c;
    }
    if (fPacf) {
        std::vector<double> p(static_cast<size_t>(L) + 1);
        // The partial correlations are derived from r, so r is computed even when fAcf is off. If
        // this step fails, result keeps what the first plot set.
        if (FGetPartAcf(r.data(), L + 1, p.data())) {
            plot(p, "PACF-");
            result = acfElsewhere ? 2 : 1;
        }
    }
    return result;
}

int IDrawAcfCross(Drawing *d, int area, const double *x, const double *y, int count, int lags, const char *sX,
                  const char *sY, int fBand, int colour, int fSame)
{
    if (!d || !x || !y || lags < 1 || count < 2)
        return 0;
    int L = std::min(lags, count - 1);
    std::vector<double> v(static_cast<size_t>(L) + 1);
    // Lag 0 is stored in v[0] and the later lags from v[1], making one sequence. Unlike an
    // autocorrelation, the value at lag 0 is informative, so it is drawn and enters the minimum.
    int N = IGetAcfCross(x, y, count, L, v.data() + 1, v.data());
    if (N == 0)
        return 0;
    std::string label = std::string("CCF-") + (sX ? sX : "") + " x " + (sY ? sY : "");
    double yMin = std::min(0.0, *std::min_element(v.begin(), v.end()));
    int i = IDrawTimeVector(d, area, v.data(), L + 1, label.c_str(), 0, 1, 1, 0, ColourOr2(colour));
    if (i >= 0)
        CorrelationPlot(d, area, i, yMin, fSame, fBand, 2 / std::sqrt(static_cast<double>(N)), L);
    return 1;
}

// Too few observations are an error in text mode, but in a drawing the lags are cut to count - 1
// instead.
void DrawSpectrum(Drawing *d, int area, const double *values, int count, const char *name, int lags, int colour)
{
    if (!d || !values || lags < 1 || count < 2)
        return;
    if (count - 1 < lags && area < 0) {
        PopErrorMessage("Too few observations for spectrum");
        return;
    }
    int m = std::min(count - 1, lags);
    std::vector<double> r(static_cast<size_t>(m) + 1), out(kDensityPoints);
    if (IGetAcf(values, count, m, r.data(), 0) == 0)
        return;
    FPeriodogramAcf(r.data(), count, m, kDensityPoints, out.data(), 1, 0);
    if (area < 0) {
        PrintValues("Spectrum of %s\n", name, out.data(), kDensityPoints);
        return;
    }
    IDrawAxis(d, area, 1, 0, 0, 1, 0, 0.5, 0.25, 0);
    // Starting at year 0, period 1 with 128 periods a year puts point i at i / 128, which fits the
    // axis from 0 to 1.
    IDrawTimeVector(d, area, out.data(), kDensityPoints, name, 0, 1, kDensityPoints, 0, ColourOr2(colour));
    IDrawTitle(d, area, "Spectral density");
}

void DrawPeriodogram(Drawing *d, int area, const double *values, int t1, int t2, const char *name, int colour)
{
    int T = t2 - t1 + 1;
    if (!d || !values || T < 2)
        return;
    std::vector<double> acov(static_cast<size_t>(T)), out(static_cast<size_t>(T / 2 + 1));
    // Uses every lag the T observations allow, T - 1, and passes the returned k on to the
    // periodogram, so a zero must stop here.
    int k = IGetAcf(values + t1, T, T - 1, acov.data(), 1);
    if (k == 0)
        return;
    FPeriodogramAcf(acov.data(), T, T - 1, 0, out.data(), 0, k);
    // The ordinate at frequency zero is set to 0 for the printed list, and the drawing below skips
    // it.
    out[0] = 0;
    if (area < 0) {
        PrintValues("Periodogram of %s\n", name, out.data(), T / 2 + 1);
        return;
    }
    IDrawAxis(d, area, 1, 0, 0, 1, 0, 0.5, 0.25, 0);
    DrawAdjust(d, area, 9, 0, 1, 0, 0);
    // The remaining T / 2 ordinates sit at multiples of 2 / T: for T = 100 they run from 0.02 to
    // 1.
    IDrawVector(d, area, out.data() + 1, T / 2, name, nullptr, 0, nullptr, 2.0 / T, 2.0 / T, 0, ColourOr2(colour));
    IDrawTitle(d, area, "Periodogram");
}

// Fits a least-squares line and returns its two end points, kept within the range of the data. On
// failure it returns 0 and leaves xOut and yOut untouched.
int FRegressionLine(const double *x, double xStart, double xStep, const double *y, int count, int fSwap, double *xOut,
                    double *yOut)
{
    if (!y || count < 2 || !xOut || !yOut)
        return 0;
    double sa = 0, sb = 0, saa = 0, sab = 0, aMin = HUGE_VAL, aMax = -HUGE_VAL, bMin = HUGE_VAL, bMax = -HUGE_VAL;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        double xi = x ? x[i] : xStart + i * xStep, yi = y[i];
        if (Missing(xi) || Missing(yi))
            continue;
        // With fSwap the roles are exchanged and x is regressed on y. The sums below are in terms
        // of regressor a and dependent b; the final loop swaps the ends back.
        double a = fSwap ? yi : xi, b = fSwap ? xi : yi;
        sa += a;
        sb += b;
        saa += a * a;
        sab += a * b;
        aMin = std::min(aMin, a);
        aMax = std::max(aMax, a);
        bMin = std::min(bMin, b);
        bMax = std::max(bMax, b);
        ++n;
    }
    // The determinant vanishes when all regressor values coincide, and no slope exists then. For
    // (0,1), (1,3), (2,5) it is 3 * 5 - 9 = 6, giving slope (39 - 27) / 6 = 2 and intercept 1.
    double det = n * saa - sa * sa;
    if (n < 2 || std::fabs(det) < 1e-20)
        return 0;
    double slope = (n * sab - sa * sb) / det, intercept = (sb - slope * sa) / n;
    double ends[2][2] = {{aMin, intercept + slope * aMin}, {aMax, intercept + slope * aMax}};
    for (auto &end : ends) {
        // An end beyond the range of b slides along the line to the bound, so the slope is kept.
        // For (0,0), (1,2), (2,2) the line is 1/3 + a; its value 7/3 at a = 2 exceeds 2, so that
        // end moves to a = 5/3. A zero slope is excluded because it would divide by zero.
        double bound = end[1] > bMax ? bMax : end[1] < bMin ? bMin : end[1];
        if (bound != end[1] && slope != 0) {
            end[0] = (bound - intercept) / slope;
            end[1] = bound;
        }
    }
    for (int k = 0; k < 2; ++k) {
        xOut[k] = fSwap ? ends[k][1] : ends[k][0];
        yOut[k] = fSwap ? ends[k][0] : ends[k][1];
    }
    return 1;
}
