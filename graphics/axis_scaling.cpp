// Axis scaling: nice steps of 1, 2, 2.5 and 5 times a power of ten, calendar
// steps from a week to a century and down to a tenth of a second, time-series
// steps in years and periods, and logarithmic and standardised axes.
#include "graphics/axis_scaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/intmath.h"
#include "yvtime.h"

namespace {

// A range that touches the largest double is left as it is; these bounds keep
// its step from being zero.
constexpr double kHugeBound = 1.7797162035136925e308;

// The three tables run in parallel, one row per step: major step in days, minor step in days (0
// gives none), and the years in a step. The years are 0 in the week and month rows, which must be
// handled before anything divides by them.
constexpr int kCalendarRows = 9;
const double kCalendarSteps[kCalendarRows] = {7, 30.5, 365.25, 730.5, 1826.25, 3652.5, 7305, 18262.5, 36525};
const double kCalendarMinors[kCalendarRows] = {1, 0, 30.4375, 91.3125, 365.25, 365.25, 1826.25, 3652.5, 7305};
const int kCalendarYears[kCalendarRows] = {0, 0, 1, 2, 5, 10, 20, 50, 100};
constexpr int kWeekRow = 0, kMonthRow = 1, kYearRow = 2;

// Steps per day, coarse to fine. The last entry is reached only as the minor step of the one
// before it, so the finest major step is 1/86400 of a day.
constexpr int kDayDivisionCount = 10;
const double kDayDivisions[kDayDivisionCount] = {2, 4, 12, 24, 48, 144, 1440, 8640, 86400, 864000};

// Grid walks jump to the limit's neighbourhood, then take a few steps.
constexpr int kMaxSteps = 16;

double Julian(int y, int m, int d) { return GetJulianDay(y, m, d); }

double FirstOfNextMonth(int y, int m) { return m == 12 ? Julian(y + 1, 1, 1) : Julian(y, m + 1, 1); }

// Lets a caller pass null for an output it does not want, as getAxisNewScale does with
// getJulianScale.
void Set(double *p, double v)
{
    if (p)
        *p = v;
}

// The first grid value at or above lo (going up from v by g), and the last at
// or below hi (going down from w).
double WalkUp(double v, double g, double limit)
{
    // Without a usable grid the start value is returned unchanged, as it also is when it already
    // lies at or above the limit.
    if (!(g > 0) || !std::isfinite(g) || !std::isfinite(v) || !std::isfinite(limit))
        return v;
    // Jumping two steps short leaves the loop to settle the exact end despite rounding. From 0 by
    // 1 to 100.5, k is 100, v becomes 98 and the loop walks 99, 100, 101.
    double k = std::floor((limit - v) / g);
    if (k > 2) // jump to just below the limit
        v += (k - 2) * g;
    // A step below the value's precision would never arrive.
    for (int n = 0; v < limit && n < kMaxSteps; ++n) {
        double next = v + g;
        if (next == v)
            return limit;
        v = next;
    }
    return v;
}

// The mirror of WalkUp: goes down from w and returns the first grid value at or below the limit,
// or w itself when it is already there.
double WalkDown(double w, double g, double limit)
{
    if (!(g > 0) || !std::isfinite(g) || !std::isfinite(w) || !std::isfinite(limit))
        return w;
    double k = std::floor((w - limit) / g);
    if (k > 2)
        w -= (k - 2) * g;
    for (int n = 0; w > limit && n < kMaxSteps; ++n) {
        double next = w - g;
        if (next == w)
            return limit;
        w = next;
    }
    return w;
}

// Takes the first row whose step covers the r days in n steps, or in n + 1 when the next row's
// step is shorter than twice the range. With n = 6 and r = 200, six months make 183 days, but 400
// > 365.25 and seven make 213.5, so months are kept. If no row fits, the loop ends on the last
// one, centuries.
void ScaleCalendarSteps(double *min, double *max, int n, double r, double *step, double *minor, double *first,
                        double *last)
{
    int k = 0;
    for (; k < kCalendarRows - 1; ++k) {
        double s = kCalendarSteps[k];
        if (n * s >= r)
            break;
        if (2 * r > kCalendarSteps[k + 1] && (n + 1) * s >= r)
            break;
    }
    *step = kCalendarSteps[k];
    *minor = kCalendarMinors[k];
    // Both dates are read here because the branches below overwrite *min and then still need the
    // original days and months.
    AxisDate lo = DateOf(*min), hi = DateOf(*max);
    // Widens to whole weeks: an end day numbered 3 in its week moves the minimum back 2 days and
    // the maximum on 4.
    if (k == kWeekRow) {
        double a = std::floor(*min), b = std::ceil(*max);
        *min = a + 1 - GetDayOfWeekFromJulian(IDoubleToInt(a));
        *max = b + 7 - GetDayOfWeekFromJulian(IDoubleToInt(b));
        *first = *min;
        *last = *max;
    } else if (k == kMonthRow) {
        *min = Julian(lo.y, lo.m, 1);
        *first = lo.d > 15 ? Julian(lo.y, lo.m, 15) : *min;
        *max = FirstOfNextMonth(hi.y, hi.m) - 1;
        *last = hi.d < 15 ? Julian(hi.y, hi.m, 15) : *max;
    } else if (k == kYearRow) {
        *min = Julian(lo.y, 1, 1);
        *first = Julian(lo.y, 3 * ((lo.m - 1) / 3) + 1, 1);
        *max = Julian(hi.y, 12, 31);
        // First month of the quarter after hi: month 5 gives 7, so the last label is 30 June;
        // month 11 gives 13, which wraps to 1 January of the next year, less one day.
        int nextQuarter = 3 * ((hi.m - 1) / 3) + 4;
        *last = (nextQuarter > 12 ? Julian(hi.y + 1, 1, 1) : Julian(hi.y, nextQuarter, 1)) - 1;
    } else {
        // Integer division rounds the start down to a multiple of the step, so 1987 with ten-year
        // steps starts at 1980. The first label stays at 1987, and the end is just the end of hi's
        // year.
        int years = kCalendarYears[k];
        *min = Julian(lo.y / years * years, 1, 1);
        *first = Julian(lo.y, 1, 1);
        *max = *last = Julian(hi.y, 12, 31);
    }
}

// Periods counted from 0 within the year of a time-series value; a value
// meant as a whole period is not lost to rounding of its fraction.
int PeriodOf(double v, double year, int f) { return IDoubleToInt(std::trunc((v - year) * f + 1e-8)); }

} // namespace

// Picks a round step for about n intervals and widens *min and *max outwards to multiples of it.
// The step may come out smaller than the range over n, so more than n intervals are possible.
void getDataScale(double *min, double *max, int n, double *step)
{
    if (*min <= -DBL_MAX || *max >= DBL_MAX) {
        if (*max == -DBL_MAX)
            *max = -kHugeBound;
        if (*min == DBL_MAX)
            *min = kHugeBound;
        *step = *max - *min;
        return;
    }
    // A NaN limit passes through into the step; callers can detect it with a test such as !(step >
    // 0).
    if (std::isnan(*min) || std::isnan(*max)) {
        *step = *max - *min;
        return;
    }
    n = std::max(n, 2);
    // A range of no width is opened up so that a step exists: 50 to 50 becomes 45 to 55, and 0 to
    // 0 becomes -1 to 1.
    if (std::fabs(*max - *min) < 1e-14) {
        if (std::fabs(*min) < 1e-14) {
            *min = -1;
            *max = 1;
        } else {
            *min -= std::fabs(*min / 10);
            *max += std::fabs(*max / 10);
        }
    }
    // The lower bound keeps the logarithm below finite.
    double x = std::max(std::fabs(*max - *min) / n, 1e-20);
    double p = std::pow(10.0, std::floor(std::log10(x)));
    // m holds the two leading digits of the raw step, 10 to 99, and the thresholds choose the
    // round one. For 3 to 97 with n = 6, x is 15.67, p is 10 and m is 15, so the step is 20 and
    // the limits become 0 and 100.
    double m = std::trunc(10 * x / p);
    double factor = m < 13 ? 10 : m < 18 ? 20 : m < 31 ? 25 : m < 61 ? 50 : 100;
    double s = factor * p / 10;
    double k0 = std::floor(std::fabs(*max - *min) / s + 0.5);
    *min = std::floor(*min / s) * s;
    *max = std::ceil(*max / s) * s;
    double k1 = std::floor(std::fabs(*max - *min) / s + 0.5);
    // Rounding outwards can give far more intervals than asked for. With n = 2, 0 to 25 gets step
    // 10 and limits 0 to 30, three intervals, so the step doubles to 20. The limits stay multiples
    // of the undoubled step.
    if (k0 >= 3 && k1 >= 2 * n - 1)
        s *= 2;
    *step = s;
}

// Chooses among three scales by length: calendar steps beyond n + 1 whole days, single days above
// 2 days, and fractions of a day below that. *min and *max are widened to the step chosen, while
// the label outputs may lie further in and may be null.
void getJulianScale(double *min, double *max, int n, double *step, double *minor, double *firstLabel, double *lastLabel)
{
    n = std::max(n, 2);
    double r = *max - *min;
    double mi = 0, first = *min, last = *max;
    // An infinite or NaN range leaves the limits alone and hands the range back as the step.
    if (!std::isfinite(r)) {
        *step = r;
    } else if (std::trunc(r) > n + 1) {
        ScaleCalendarSteps(min, max, n, r, step, &mi, &first, &last);
    } else if (r > 2) {
        *min = std::floor(*min);
        *max = std::ceil(*max);
        *step = 1;
        first = *min;
        last = *max;
    } else {
        // Starts at the finest usable division and coarsens until n steps cover the range. One day
        // with n = 6 stops at 4 divisions: six-hour steps, with minor ones of two hours from the
        // next entry. Half days are the fallback.
        int k = kDayDivisionCount - 2;
        while (k > 0 && !(n >= r * kDayDivisions[k]))
            --k;
        double d = kDayDivisions[k];
        *min = std::floor(*min * d) / d;
        *max = std::ceil(*max * d) / d;
        *step = 1 / d;
        mi = 1 / kDayDivisions[k + 1];
        first = *min;
        last = *max;
        if (*min > *max)
            *step = -*step;
    }
    Set(minor, mi);
    Set(firstLabel, first);
    Set(lastLabel, last);
}

// Finds the ticks of an axis of the given length: calendar when frequency is -1, time series when
// it is 1 or more, otherwise plain numbers. *min and *max change only with fAdjust; the tick
// outputs are set in every case.
void GDIniceDataArea(int length, double *min, double *max, int frequency, int fAdjust, int fShift, double *firstTick,
                     double *step, double *minor, int fCentre, int labelLength, int tickUnit)
{
    int n = labelLength <= 0 ? 3 : std::max(3, length / labelLength);
    double lo = *min, hi = *max;
    double s = 0, mi = 0, first = lo, last = hi;

    // The first tick is the start of the calendar unit, while the adjusted minimum is the first
    // label and can come later: with month steps, data from 20 March give a tick at 1 March and a
    // minimum of 15 March.
    if (frequency == -1) {
        double firstLabel, lastLabel;
        getJulianScale(&lo, &hi, n, &s, &mi, &firstLabel, &lastLabel);
        *firstTick = lo;
        *step = s;
        *minor = mi;
        if (fAdjust) {
            *min = firstLabel;
            *max = lastLabel;
        }
        return;
    }

    bool timeSeries = frequency >= 1;
    if (!timeSeries) {
        getDataScale(&lo, &hi, n, &s);
        // Measures a major step on the sheet in units of four tickUnits. A step of 20 on a 0 to
        // 100 axis 1000 long covers 200; with tickUnit 10 that gives q = 5, so five minor steps of
        // 4.
        double q = std::trunc(length * s / (*max - *min)) / (4.0 * tickUnit);
        int divisions = q > 8 ? 10 : (q < 4 && !fShift) ? 2 : 5;
        mi = s / divisions;
        first = lo;
        last = hi;
    } else {
        int f = frequency;
        // Time-series values are a year plus a fraction, so the whole part is the year and the
        // fraction gives the period.
        double y0 = std::floor(*min), y1 = std::floor(*max);
        int p0 = PeriodOf(*min, y0, f), p1 = PeriodOf(*max, y1, f);
        double years = y1 - y0 + 1;
        int nYears = std::max(3, labelLength > 0 ? length / labelLength : 2);
        first = y0;
        last = y1 + 1;
        int divisions;
        if (years <= nYears) {
            s = 1;
            // One minor tick per period, unless there are too many periods for the room: 52 a year
            // with ten labels gives quarters instead.
            divisions = (f >= 4 * nYears && f > 12) ? 4 : f;
        } else if (years < 5.0 * nYears) {
            s = 5;
            divisions = 5;
        } else if (years < 10.0 * nYears) {
            s = 10;
            divisions = 5;
        } else if (years < 20.0 * nYears) {
            s = 20;
            divisions = 2;
        } else {
            // Steps beyond 20 years are multiples of 50: 300 years with room for 3 labels gives
            // 100.
            s = std::max(50.0, 50 * std::ceil(years / nYears / 50));
            divisions = 2;
        }
        if (s > 1) {
            // Aligns the ends to multiples of the step: 1987 to 2003 by 5 runs from 1985 to 2005.
            first = std::floor(first / s) * s;
            last = first + std::ceil((y1 + 1 - first) / s) * s;
        }
        // Within a single year the step counts periods instead. Integer division sets how many:
        // all twelve months with room for 6 labels gives 1 + 11 / 6 = 2, a label every second
        // month.
        if (years == 1) {
            double u = 1.0 / f;
            first = y0 + p0 * u;
            last = y1 + (p1 + 1) * u;
            s = u * (1 + (p1 - p0) / nYears);
            divisions = f < 6 ? f : 5;
        }
        // Moves the grid back half a period, so that a value stands in the middle of its period's
        // interval.
        if (fCentre) {
            first -= 0.5 / f;
            last -= 0.5 / f;
        }
        mi = divisions > 0 ? s / divisions : s / 10;
    }

    if (fAdjust) {
        double g = timeSeries ? std::min(mi, 8.0 / frequency) : mi;
        // Stops at the first grid value no more than one g below the data, leaving a small margin:
        // from 0 by 4, a minimum of 23 becomes 20. With fShift the walk starts a step earlier, so
        // a minimum that lies on the first grid value gets a margin too.
        double newMin = WalkUp(fShift ? first - s : first, g, *min - g);
        double newMax = WalkDown(last, g, *max + g);
        // Clears rounding residue around zero, unless the step is itself that small.
        if (s > 1e-10) {
            if (std::fabs(newMin) < 1e-10)
                newMin = 0;
            if (std::fabs(newMax) < 1e-10)
                newMax = 0;
        }
        *min = newMin;
        *max = newMax;
    }

    double t = first;
    if (*min > first || (!fShift && *max >= first + 2 * s))
        t = first + s;
    // Fewer than two ticks would fit, so the end that needs the smaller extension is moved out to
    // a tick position.
    if (t + s > *max) {
        if (fAdjust) {
            if (*min - (t - s) <= (t + s) - *max)
                *min = t - s;
            else
                *max = t + s;
        }
    } else if (frequency == 0 && length < 1251 && t >= *min && *max >= t + 2 * s) {
        // On a shorter plain axis with room for at least three ticks, every second one is dropped:
        // 10, 20, 30, 40, 50 becomes 10, 30, 50. The minor step doubles as well, to keep the same
        // divisions.
        s *= 2;
        mi *= 2;
    }
    *firstTick = t;
    *step = s;
    *minor = mi;
}

// The fraction of the day is dropped by rounding down, so any time within a day yields the same
// date.
AxisDate DateOf(double jd)
{
    AxisDate date{};
    GetDateFromJulian(IDoubleToInt(std::floor(jd)), &date.y, &date.m, &date.d);
    return date;
}

// Linear and calendar values pass through unchanged. The logarithms do not check their input: 0
// gives minus infinity and a negative value NaN.
double dAxVal(int mode, double v, double a, double b)
{
    switch (mode) {
    case kAxisLn:
        return std::log(v);
    case kAxisLog10:
        return std::log10(v);
    case kAxisStandardised:
        return (v - a) / b;
    default:
        return v;
    }
}

// Undoes dAxVal, provided the same a and b are given: with a = 100 and b = 15, 130 maps to 2 and
// back.
double dAxValInv(int mode, double v, double a, double b)
{
    switch (mode) {
    case kAxisLn:
        return std::exp(v);
    case kAxisLog10:
        return std::pow(10.0, v);
    case kAxisStandardised:
        return v * b + a;
    default:
        return v;
    }
}

// Takes limits on the transformed scale and returns limits, first tick and steps in data values.
// In linear mode *step and *minor are left as the caller had them.
void getAxisNewScale(int mode, double *lo, double *hi, double origin, double labelSpacing, double minorSpacing,
                     double *first, double *step, double *minor, double *factor, int *ticks, double a, double b,
                     double tMin, double tMax)
{
    double spans = std::trunc((tMax - tMin) / labelSpacing);
    // The cap keeps the conversion to int in range; a NaN quotient fails the comparison and gives
    // 2.
    int n = spans >= 1 ? IDoubleToInt(std::min(spans, 1e6)) : 2;
    *lo = dAxValInv(mode, tMin, a, b);
    *hi = dAxValInv(mode, tMax, a, b);
    *first = dAxValInv(mode, origin, a, b);
    *factor = 10;
    if (ticks)
        *ticks = std::max(n, 1);
    if (mode == kAxisLinear)
        return;
    double perMinor = minorSpacing > 0 ? std::trunc(labelSpacing / minorSpacing) : 0;
    // The bounds keep exp and pow within the range of a double. Beyond them a logarithmic axis
    // gets ordinary round steps from the last branch.
    bool logarithmic = (mode == kAxisLn && std::fabs(tMax) <= 700) || (mode == kAxisLog10 && std::fabs(tMax) <= 300);
    if (logarithmic) {
        // d0 and d1 are the lowest and highest powers of ten inside the limits, and k is how many
        // there are: 3 to 5000 gives 10, 1000 and 3. With none inside, k is 0, hence the guarded
        // division below.
        double d0 = *lo > 0 ? std::pow(10.0, std::ceil(std::log10(*lo))) : 1e-300;
        double d1 = *hi > 0 ? std::pow(10.0, std::floor(std::log10(*hi))) : d0;
        int k = std::max(0, IDoubleToInt(std::round(std::log10(d1) - std::log10(d0))) + 1);
        if (n >= k) {
            double s = d0;
            // Brings the step down to no more than the range; the count bounds the loop.
            for (int i = 0; i < 700 && s > *hi - *lo; ++i)
                s /= 10;
            *step = s;
            if (ticks)
                *ticks = (n + 20) / std::max(k, 1);
        } else {
            // Too many powers for the room, so ticks are m decades apart: 12 powers with room for
            // 5 gives m = 3 and a factor of 1000.
            int m = 2;
            while (static_cast<double>(k) / m > n)
                ++m;
            *factor = std::pow(10.0, m);
            if (ticks)
                *ticks = 1;
            *step = d0;
        }
        *first = d0;
        *minor = 0;
    } else if (mode == kAxisCalendar) {
        getJulianScale(lo, hi, n, step, nullptr, nullptr, nullptr);
        *minor = perMinor > 0 ? minorSpacing : 0;
        *first = *lo;
    } else {
        getDataScale(lo, hi, n, step);
        *minor = perMinor > 0 ? *step / perMinor : 0;
        *first = *lo;
    }
}

// Labels as densely as the spacing allows, trying three layouts in turn: several values per
// decade, one label every few decades, and linear steps when the axis holds less than two decades
// and too few labels. Invalid limits or lengths return no ticks at all.
LogTicks GetLogAxisTicks(double lo, double hi, double decadeLength, double spacing)
{
    LogTicks out;
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi) || !(decadeLength > 0))
        return out;
    // Mantissas of the labelled values, richest first, with the least
    // distance (in decades) between two of them.
    struct Set {
        std::vector<int> mantissas;
        double least;
    };
    // The least distances are log10(10/9), log10(2) and a whole decade. For a spacing of 40 the
    // sets therefore need decades at least about 874, 133 and 40 long.
    static const Set kSets[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.04575749056067513}, {{1, 2, 5}, 0.3010299956639812}, {{1}, 1}};
    // Keeps a limit that is itself a power of ten on the axis when its logarithm comes out
    // slightly off.
    const double tolerance = 1e-9;
    int j0 = IDoubleToInt(std::floor(std::log10(lo) + tolerance)),
        j1 = IDoubleToInt(std::ceil(std::log10(hi) - tolerance));
    auto inRange = [&](double v) { return v >= lo * (1 - tolerance) && v <= hi * (1 + tolerance); };
    auto decade = [](int j) { return std::pow(10.0, j); };
    const Set *chosen = nullptr;
    int every = 1; // decades between labels
    for (const Set &set : kSets)
        if (set.least * decadeLength >= spacing) {
            chosen = &set;
            break;
        }
    if (!chosen) {
        chosen = &kSets[2];
        // Decades 15 long with a spacing of 40 give a label every 3 decades.
        every = std::max(2, IDoubleToInt(std::ceil(spacing / decadeLength)));
    }
    // Labels every few decades count from a decade that is a multiple of the
    // count, or else from the lowest decade on the axis.
    int decades = 0, lowest = j1 + 1;
    for (int j = j0; j <= j1; ++j)
        if (inRange(decade(j))) {
            ++decades;
            lowest = std::min(lowest, j);
        }
    auto label = [&](int phase) {
        out.labels.clear();
        for (int j = j0; j <= j1; ++j)
            for (int m : chosen->mantissas) {
                double v = m * decade(j);
                if (inRange(v) && (m != 1 || every == 1 || (((j - phase) % every) + every) % every == 0))
                    out.labels.push_back(v);
            }
    };
    label(0);
    // With labels every 3 decades over 10 to 100000, multiples of 3 give 1000 alone; counting from
    // the lowest decade gives 10 and 10000.
    if (out.labels.size() < 2 && decades >= 2)
        label(lowest);
    if (decades < 2 && out.labels.size() < 2) {
        // Less than a decade: linear steps (of the values in units of the
        // decade below lo, so that tiny and huge values scale alike), as many
        // as keep the closest two, the top two, the spacing apart on the log
        // scale.
        double unit = decade(j0), length = decadeLength * std::log10(hi / lo);
        int n = std::max(2, IDoubleToInt(std::min(length / std::max(spacing, 1.0), 1e4)));
        // Each pass asks for a third fewer steps until the labels are far enough apart, ending
        // once n is 2.
        for (;; n = n * 2 / 3) {
            // getDataScale widens a and b, but just the step is used here; the labels are tested
            // against lo and hi themselves.
            double a = lo / unit, b = hi / unit, step;
            getDataScale(&a, &b, n, &step);
            out.labels.clear();
            if (!(step > 0) || !std::isfinite(unit))
                return out;
            // Each label is computed from the whole number k, so rounding errors do not build up
            // along the axis.
            for (double k = std::ceil(lo / unit / step - tolerance); out.labels.size() < 10000; ++k) {
                double v = k * step * unit;
                if (!(v <= hi * (1 + tolerance)))
                    break;
                if (inRange(v))
                    out.labels.push_back(v);
            }
            size_t k = out.labels.size();
            // Equal steps lie closest together at the top of a log scale, so checking the last
            // pair covers the others.
            if (k < 2 || decadeLength * std::log10(out.labels[k - 1] / out.labels[k - 2]) >= spacing * (1 - tolerance))
                return out;
            if (n <= 2)
                break;
        }
        // Not even two steps fit: one label, the decade when the axis has one.
        out.labels.assign(1, decades == 1 ? decade(lowest) : out.labels.front());
        return out;
    }
    // Minor ticks where a ninth of a decade is long enough to see.
    if (decadeLength * kSets[0].least >= 15)
        for (int j = j0; j <= j1; ++j)
            for (int m = every == 1 ? 2 : 1; m <= 9; ++m) {
                // Must be the same expression as for the labels, because the search below compares
                // doubles exactly.
                double v = m * decade(j);
                if (inRange(v) && std::find(out.labels.begin(), out.labels.end(), v) == out.labels.end())
                    out.minor.push_back(v);
            }
    else if (every > 1)
        for (int j = j0; j <= j1; ++j)
            if (inRange(decade(j)) && std::find(out.labels.begin(), out.labels.end(), decade(j)) == out.labels.end())
                out.minor.push_back(decade(j));
    return out;
}
