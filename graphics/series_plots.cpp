// Series plotting into the current area: lines, high-low lines, symbols,
// values, error bars and bands, fans of nested bands, index lines and
// histogram bars, with the extremes and histogram bins that size them. Points
// with a missing value are skipped.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/intmath.h"
#include "graphics/series_plots.h"
#include "yvgdi.h"
#include "yvnan.h"

namespace {

constexpr int kLastSymbol = 11;
// Bounds the symbol side in both signs, since negative sizes are let through.
constexpr int kMaxSymbol = 1000000;
// Tested against the first drawn bar only, and its result holds for the whole histogram.
constexpr int kThinBar = 40; // narrower bars (sheet units) are drawn as lines
constexpr int kDefaultMaxBins = 256;

// Central coverage 10% to 90% of the standard normal distribution.
const double kFanWidths[] = {0.126, 0.253, 0.385, 0.524, 0.674, 0.842, 1.036, 1.282, 1.645};
// Caps the band count when the caller gives no widths, so that the built-in table is not read past
// its end.
constexpr int kFanDefaultCount = sizeof kFanWidths / sizeof kFanWidths[0];

bool Valid(double v) { return !IsGDImisval(v); }

// A series: the x values given, or x0 + i dx.
struct Series {
    const double *x;
    double x0, dx;
    // Without an x array the position is computed: x0 = 1960 and dx = 0.25 put i = 3 at 1960.75.
    double X(int i) const { return x ? x[i] : x0 + i * dx; }
};

bool ValidAt(const double *v, int i) { return !v || Valid(v[i]); }
double At(const double *v, int i, double otherwise) { return v ? v[i] : otherwise; }

void MapPoint(double x, double y, int *px, int *py) { GDIwToP3(x, y, 0, px, py); }

// The half width is added after the mapping, so a cap keeps its size on the sheet whatever the
// scale of the x axis.
void Cap(double x, double y, int halfWidth)
{
    int px, py;
    GDIwToP(x, y, &px, &py);
    GDIpmoveTo(px - halfWidth, py);
    GDIplineTo(px + halfWidth, py);
}

} // namespace

// Missing points only raise a flag, and the next valid point decides what becomes of the gap. For
// y = 1, missing, 3 a nonzero fBreak leaves a hole, while zero joins 1 straight to 3.
void GDIplotLine(const double *x, double x0, double dx, const double *y, int n, const double *z, int fBreak)
{
    Series s{x, x0, dx};
    GDIbeginPath();
    bool started = false, gap = false;
    for (int i = 0; i < n; ++i) {
        double xi = s.X(i);
        if (!Valid(xi) || !Valid(y[i]) || !ValidAt(z, i)) {
            gap = true;
            continue;
        }
        double zi = At(z, i, 0);
        // The first valid point must be a move, because until then the path has no point to draw
        // from.
        if (!started || (gap && fBreak))
            GDImoveTo3(xi, y[i], zi);
        else
            GDIlineTo3(xi, y[i], zi);
        started = true;
        gap = false;
    }
    GDIendPath();
}

// Without lo each line runs from hi to world 0.
void GDIplotHiLo(const double *x, double x0, double dx, const double *hi, int n, const double *lo)
{
    Series s{x, x0, dx};
    for (int i = 0; i < n; ++i) {
        double xi = s.X(i);
        if (!Valid(xi) || !Valid(hi[i]) || !ValidAt(lo, i))
            continue;
        GDImoveTo(xi, hi[i]);
        GDIlineTo(xi, At(lo, i, 0));
    }
}

// Per-point sizes take precedence over size when given, and a point whose size is missing is
// skipped. Sizes are in sheet units, so they do not follow the axes.
void GDIplotSymbols(const double *x, double x0, double dx, const double *y, int n, int symbol, int size,
                    const double *sizes, const double *z)
{
    if (symbol > kLastSymbol || n < 1)
        return;
    Series s{x, x0, dx};
    for (int i = 0; i < n; ++i) {
        double xi = s.X(i);
        if (!Valid(xi) || !Valid(y[i]) || !ValidAt(sizes, i) || !ValidAt(z, i))
            continue;
        // A symbol is never larger than the sheet many times over.
        int side = std::clamp(sizes ? IDoubleToInt(std::trunc(sizes[i])) : size, -kMaxSymbol, kMaxSymbol);
        int px, py;
        GDIwToP3(xi, y[i], At(z, i, 0), &px, &py);
        // Starts half a side back in both directions to centre the symbol on its point; a side of
        // 41 starts 20 units back.
        GDIpmoveTo(px - side / 2, py - side / 2);
        GDIpsymbolTo(symbol, side, side);
    }
}

void GDIplotValues(const double *x, double x0, double dx, const double *y, int n, const double *values, int fontSize)
{
    if (fontSize < 1 || !values)
        return;
    Series s{x, x0, dx};
    GDItextFont(0, fontSize);
    for (int i = 0; i < n; ++i) {
        double xi = s.X(i);
        if (!Valid(xi) || !Valid(y[i]) || !Valid(values[i]))
            continue;
        int px, py;
        GDIwToP(xi, y[i], &px, &py);
        GDIpmoveTo(px, py);
        char text[40];
        TcsPrintDouble(text, values[i], 8, 6, 1, 0, 0);
        // The test is on the anchor point, so a label is dropped whole when its point falls
        // outside.
        if (GDIpixelIsInside(px, py))
            GDItext(text);
    }
}

// With fBars zero this draws two lines, at y minus and y plus the scaled error, each as one path;
// otherwise each point gets its own vertical bar. The two lines run straight across missing
// points.
void GDIplotBar(const double *x, double x0, double dx, const double *y, int n, const double *errors, double factor,
                int fBars, int capHalfWidth)
{
    if (!errors)
        return;
    Series s{x, x0, dx};
    auto valid = [&](int i) { return Valid(s.X(i)) && Valid(y[i]) && Valid(errors[i]); };
    int first = 0;
    // The first valid index is found up front because the line loop uses i == first to choose
    // between moving and drawing.
    while (first < n && !valid(first))
        ++first;
    if (first >= n)
        return;
    if (!fBars) {
        for (double sign : {-1.0, 1.0}) {
            GDIbeginPath();
            for (int i = first; i < n; ++i) {
                if (!valid(i))
                    continue;
                // The sign of an error is ignored: y = 5, factor = 2 and an error of -0.5 give 4
                // and 6.
                double yi = y[i] + sign * factor * std::fabs(errors[i]);
                if (i == first)
                    GDImoveTo(s.X(i), yi);
                else
                    GDIlineTo(s.X(i), yi);
            }
            GDIendPath();
        }
        return;
    }
    for (int i = first; i < n; ++i) {
        if (!valid(i))
            continue;
        double e = factor * std::fabs(errors[i]), xi = s.X(i);
        GDImoveTo(xi, y[i] - e);
        GDIlineTo(xi, y[i] + e);
        if (capHalfWidth > 0) {
            Cap(xi, y[i] - e, capHalfWidth);
            Cap(xi, y[i] + e, capHalfWidth);
        }
    }
}

// Each band k is a pair of strips, mirrored about y, that cover only the ring between widths[k -
// 1] and widths[k] times the error. Inner bands are therefore not painted over as long as the
// widths ascend. A caller's widths must hold count entries.
void GDIplotRiver(const double *x, double x0, double dx, const double *y, int n, const double *errors,
                  const double *widths, int count, int colourFrom, int colourTo)
{
    if (!errors || count < 1)
        return;
    if (!widths) {
        widths = kFanWidths;
        count = std::min(count, kFanDefaultCount);
    }
    Series s{x, x0, dx};
    auto valid = [&](int i) { return Valid(s.X(i)) && Valid(y[i]) && Valid(errors[i]); };
    // Kept so that the caller's fill mode can be put back after the bands; the early returns above
    // come before it is changed.
    int mode = GDIgetPathFill();
    GDIsetPathFill(1);
    for (int k = 0; k < count; ++k) {
        // The fraction falls from the centre outwards without reaching either end: nine bands run
        // from 9/11 to 1/11.
        GDIcolorFill(static_cast<uint32_t>(
            GDIcolorGradient(colourFrom, colourTo, static_cast<double>(count - k) / (count + 2))));
        double inner = k > 0 ? widths[k - 1] : 0, outer = widths[k];
        int p = 0;
        while (p < n && !valid(p))
            ++p;
        while (p < n) {
            // Finds the next valid point, so a strip spans a run of missing ones. A last point
            // with no successor ends the band, and a lone valid point draws nothing.
            int q = p + 1;
            while (q < n && !valid(q))
                ++q;
            if (q >= n)
                break;
            for (double sign : {-1.0, 1.0}) {
                int px[4], py[4];
                MapPoint(s.X(p), y[p] + sign * errors[p] * inner, &px[0], &py[0]);
                MapPoint(s.X(p), y[p] + sign * errors[p] * outer, &px[1], &py[1]);
                MapPoint(s.X(q), y[q] + sign * errors[q] * outer, &px[2], &py[2]);
                MapPoint(s.X(q), y[q] + sign * errors[q] * inner, &px[3], &py[3]);
                GDIprect(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
            }
            p = q;
        }
    }
    GDIsetPathFill(mode);
}

// Each line runs from y to y plus its offset, or to base when there are no offsets. Here capWidth
// is the full width of a cap, whereas GDIplotBar takes half of it.
void GDIplotIndex(const double *x, double x0, double dx, const double *y, const double *offsets, int n, double base,
                  int capWidth, const double *z)
{
    Series s{x, x0, dx};
    for (int i = 0; i < n; ++i) {
        double xi = s.X(i);
        if (!Valid(xi) || !Valid(y[i]) || !ValidAt(offsets, i) || !ValidAt(z, i))
            continue;
        double zi = At(z, i, 0), end = offsets ? y[i] + offsets[i] : base;
        GDImoveTo3(xi, y[i], zi);
        GDIlineTo3(xi, end, zi);
        if (capWidth > 0) {
            for (double yi : {y[i], end}) {
                int px, py;
                GDIwToP3(xi, yi, zi, &px, &py);
                GDIpmoveTo(px - capWidth / 2, py);
                GDIplineTo(px + capWidth / 2, py);
            }
        }
    }
}

// fillRgb fills the rectangles, while fillColour switches filling on when it is not negative and
// also colours bars too thin for a rectangle. The path fill mode is left at 0.
void GDIPlotHist(const double *heights, int bins, double xStart, double xEnd, double base, int fillColour, int fillRgb,
                 int colour, int lineType, int position, int seriesCount)
{
    if (!heights || bins < 1)
        return;
    GDIclipArea(1);
    GDIlineType(lineType);
    GDIcolor(colour);
    if (fillColour >= 0) {
        GDIsetPathFill(2);
        GDIcolorFill(static_cast<uint32_t>(fillRgb));
    } else {
        GDIsetPathFill(0);
    }
    double w = (xEnd - xStart) / bins, barWidth = w, shift = 0;
    if (seriesCount >= 1) {
        // The bin is shared by the series plus one empty slot, and the group is centred on the
        // bin's left edge. With w = 3 and two series, bars are 1 wide and start at -1 and 0 from
        // that edge.
        barWidth = w / (seriesCount + 1);
        shift = position * barWidth + (barWidth - w) / 2;
    }
    bool decided = false, asLines = false;
    int firstWidth = 0;
    for (int i = 0; i < bins; ++i) {
        double h = heights[i];
        // A bar of no height is skipped, so an empty bin leaves no mark on the base line.
        if (!Valid(h) || h == base)
            continue;
        double x = xStart + i * w + shift;
        int px0, py0, px1, py1;
        MapPoint(x, base, &px0, &py0);
        MapPoint(x + barWidth, h, &px1, &py1);
        // The first bar drawn settles lines or rectangles for all, so that rounding to sheet units
        // cannot mix the two.
        if (!decided) {
            decided = true;
            firstWidth = px1 - px0;
            asLines = std::abs(firstWidth) < kThinBar;
            if (asLines)
                GDIcolor(fillColour >= 0 ? fillColour : colour);
        } else if (seriesCount >= 1) {
            // Grouped bars reuse the first width, as rounding each end separately could make them
            // differ by a unit.
            px1 = px0 + firstWidth;
        }
        if (asLines) {
            int mid = px0 + (px1 - px0) / 2;
            GDIpmoveTo(mid, py0);
            GDIplineTo(mid, py1);
        } else {
            GDIprect(px0, py0, px1, py0, px1, py1, px0, py1);
        }
    }
    GDIsetPathFill(0);
}

// start and width are in units of (value - mean) / sd, so raw bins need mean 0 and sd 1. With mean
// 5, sd 2, start -1.5 and width 1, the value 7 gives 2.5 and lands in bin 2.
void GDIGetHistogram(const double *data, int n, double *counts, int bins, int fDensity, int fScale, double start,
                     double width, double mean, double sd)
{
    if (!counts || bins < 1)
        return;
    std::fill(counts, counts + bins, 0.0);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (!Valid(data[i]))
            continue;
        double b = std::trunc(((data[i] - mean) / sd - start) / width);
        // Values outside the range go to the end bins. The comparisons are made on the double
        // because casting a huge value to int is undefined, and the negated test also catches NaN.
        int k = !(b > 0) ? 0 : b >= bins - 1 ? bins - 1 : static_cast<int>(b);
        counts[k] += 1;
        ++m;
    }
    if (!fDensity)
        for (int k = 1; k < bins; ++k)
            counts[k] += counts[k - 1];
    // m counts valid values only. A density is also divided by the width to give area 1: counts 1,
    // 2, 1 at width 0.5 become 0.5, 1, 0.5. Cumulative counts end at 1.
    if (fScale && m > 0) {
        double d = fDensity ? m * width : m;
        for (int k = 0; k < bins; ++k)
            counts[k] /= d;
    }
}

// Returns 1 when some valid value has no valid neighbour in its row, a point that a line alone
// would not show. With no valid value, min stays above max and the mean is NaN.
int GetGDImatExtremes(const double *const *rows, int rowCount, int colCount, double *min, double *max, double *mean,
                      double *variance)
{
    double lo = DBL_MAX, hi = -DBL_MAX, sum = 0, squares = 0;
    long long count = 0;
    int alone = 0;
    for (int r = 0; r < rowCount; ++r) {
        const double *row = rows[r];
        for (int j = 0; j < colCount; ++j) {
            double v = row[j];
            if (!Valid(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            squares += v * v;
            ++count;
            bool before = j > 0 && Valid(row[j - 1]), after = j + 1 < colCount && Valid(row[j + 1]);
            if (!before && !after)
                alone = 1;
        }
    }
    *min = lo;
    *max = hi;
    double mu = sum / count;
    if (mean)
        *mean = mu;
    if (variance)
        *variance = squares / count - mu * mu;
    return alone;
}

// Returns the number of bins, or 0 with the outputs untouched when the data have no usable spread
// or width. start and width are in standardised units if fStandardise is set, otherwise in data
// units.
int IGetGDIbarInfo(const double *data, int n, int maxBins, double factor, double power, double *start, double *width,
                   int fStandardise, double *mean, double *sd)
{
    if (maxBins < 3)
        maxBins = kDefaultMaxBins;
    double lo, hi, mu, var;
    GetGDImatExtremes(&data, 1, n, &lo, &hi, &mu, &var);
    double sigma = std::sqrt(var);
    // Written as a negation so that a NaN, from no valid data or a variance rounded below zero, is
    // turned away too.
    if (!(sigma > 1e-10))
        return 0;
    double w = factor * std::pow(static_cast<double>(n), power), centre = mu;
    if (fStandardise) {
        lo = (lo - mu) / sigma;
        hi = (hi - mu) / sigma;
        centre = 0;
    } else {
        w *= sigma;
    }
    if (!(w > 0) || !std::isfinite(w))
        return 0;
    // One bin is centred on the mean and whole bins are added until both extremes are covered. For
    // data 0 to 10 with mean 4 and w = 2, the bin 3 to 5 gains 2 below and 3 above: 6 bins from -1
    // to 11.
    double a = centre - w / 2, b = centre + w / 2;
    double down = a > lo ? std::ceil((a - lo) / w) : 0, up = b < hi ? std::ceil((hi - b) / w) : 0;
    double count = 1 + down + up;
    a -= down * w;
    b += up * w;
    int bins;
    // Both limits keep the covered range and change only the width, so the mean need no longer be
    // in the middle of a bin. The count stays a double until it is known to fit.
    if (count > maxBins) {
        bins = maxBins;
        w = (b - a) / maxBins;
    } else if (count < 3) {
        bins = 3;
        w = (b - a) / 3;
    } else {
        bins = static_cast<int>(count);
    }
    *start = a;
    *width = w;
    *mean = mu;
    *sd = sigma;
    return bins;
}

// Gives the reach of the bars that GDIplotBar draws, with a null y read as 0. If errors is null or
// no point is valid, min comes back above max.
void GetGDIvecBarExtremes(const double *y, int n, const double *errors, double factor, double *min, double *max)
{
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int i = 0; i < n && errors; ++i) {
        double yi = At(y, i, 0);
        if (!Valid(yi) || !Valid(errors[i]))
            continue;
        double e = factor * std::fabs(errors[i]);
        lo = std::min(lo, yi - e);
        hi = std::max(hi, yi + e);
    }
    *min = lo;
    *max = hi;
}

// Counts the digits directly after the first point: "3.140e5" gives 3, while null or text without
// a point gives 0.
int GDIcountNumPrecision(const char *text)
{
    const char *dot = text ? std::strchr(text, '.') : nullptr;
    if (!dot)
        return 0;
    int k = 0;
    while (std::isdigit(static_cast<unsigned char>(dot[1 + k])))
        ++k;
    return k;
}
