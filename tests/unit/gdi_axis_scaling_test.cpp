#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/axis_scaling.h"
#include "yvtime.h"

namespace {

TEST(AxisScaling, NiceSteps)
{
    struct Case {
        double min, max;
        int n;
        double step, lo, hi;
    } cases[] = {
        {0, 1, 5, 0.25, 0, 1},     {0, 7, 5, 2, 0, 8},    {0, 100, 5, 25, 0, 100}, {0, 10, 3, 5, 0, 10},
        {5, 5, 5, 0.25, 4.5, 5.5}, {0, 0, 5, 0.5, -1, 1}, {0.3, 9.7, 1, 5, 0, 10}, // n below 2 counts as 2
        {-3, 1e-3, 4, 1, -3, 1},   {0, 1, 1, 0.5, 0, 1},
    };
    for (const Case &c : cases) {
        double lo = c.min, hi = c.max, step = 0;
        getDataScale(&lo, &hi, c.n, &step);
        EXPECT_DOUBLE_EQ(step, c.step) << c.min << ".." << c.max << " n " << c.n;
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.min << ".." << c.max;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.min << ".." << c.max;
    }
    // Ranges touching the largest double are left alone, with a step that
    // is not zero; NaN does not hang.
    double lo = -DBL_MAX, hi = -DBL_MAX, step = 0;
    getDataScale(&lo, &hi, 5, &step);
    EXPECT_GT(step, 0);
    lo = std::numeric_limits<double>::quiet_NaN();
    hi = 1;
    getDataScale(&lo, &hi, 5, &step);
}

TEST(AxisScaling, CalendarSteps)
{
    double lo = GetJulianDay(2001, 3, 10), hi = GetJulianDay(2004, 2, 20), step, minor, first, last;
    getJulianScale(&lo, &hi, 5, &step, &minor, &first, &last);
    EXPECT_EQ(step, 365.25);
    EXPECT_EQ(lo, GetJulianDay(2001, 1, 1));
    EXPECT_EQ(hi, GetJulianDay(2004, 12, 31));
    EXPECT_EQ(first, GetJulianDay(2001, 1, 1)); // the first day of the quarter
    EXPECT_EQ(last, GetJulianDay(2004, 3, 31));

    // Twelve hours: 6-hour steps and 2-hour minor steps.
    lo = GetJulianDay(2001, 3, 10) + 0.1;
    hi = lo + 0.5;
    getJulianScale(&lo, &hi, 5, &step, &minor, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(step, 0.25);
    EXPECT_DOUBLE_EQ(minor, 1.0 / 12);
    EXPECT_DOUBLE_EQ(lo, GetJulianDay(2001, 3, 10));

    // Two months: months, the labels on the 15th when the range starts late.
    lo = GetJulianDay(2001, 3, 20);
    hi = GetJulianDay(2001, 5, 10);
    getJulianScale(&lo, &hi, 5, &step, &minor, &first, &last);
    EXPECT_EQ(step, 30.5);
    EXPECT_EQ(lo, GetJulianDay(2001, 3, 1));
    EXPECT_EQ(first, GetJulianDay(2001, 3, 15));
    EXPECT_EQ(hi, GetJulianDay(2001, 5, 31));
    EXPECT_EQ(last, GetJulianDay(2001, 5, 15));

    // Three weeks: whole weeks from Sunday to Saturday.
    lo = GetJulianDay(2001, 3, 7);
    hi = lo + 20;
    getJulianScale(&lo, &hi, 5, &step, &minor, &first, &last);
    EXPECT_EQ(step, 7);
    EXPECT_EQ(GetDayOfWeekFromJulian(static_cast<int>(lo)), 1);
    EXPECT_EQ(GetDayOfWeekFromJulian(static_cast<int>(hi)), 7);

    // Twenty-nine years: five-year steps from a multiple of five.
    lo = GetJulianDay(1973, 6, 1);
    hi = GetJulianDay(2002, 6, 1);
    getJulianScale(&lo, &hi, 5, &step, &minor, &first, &last);
    EXPECT_EQ(step, 1826.25);
    EXPECT_EQ(lo, GetJulianDay(1970, 1, 1));
    EXPECT_EQ(first, GetJulianDay(1973, 1, 1));
}

TEST(AxisScaling, TimeSeriesAxes)
{
    // A quarterly series over 30 years, 5 labels: 10-year steps, 5 minor.
    double lo = 1970, hi = 1999.75, first, step, minor;
    GDIniceDataArea(5000, &lo, &hi, 4, 0, 0, &first, &step, &minor, 0, 1000, 60);
    EXPECT_EQ(step, 10);
    EXPECT_DOUBLE_EQ(minor, 2);

    // A monthly series within one year: 5 minor divisions a step.
    lo = 1990;
    hi = 1990 + 11.0 / 12;
    GDIniceDataArea(5000, &lo, &hi, 12, 0, 0, &first, &step, &minor, 0, 1000, 60);
    EXPECT_DOUBLE_EQ(minor, step / 5);
    EXPECT_DOUBLE_EQ(step, (1.0 / 12) * (1 + 11 / 5));

    // Plain numbers with the range adjusted to the grid.
    lo = 0.3;
    hi = 9.2;
    GDIniceDataArea(5000, &lo, &hi, 0, 1, 0, &first, &step, &minor, 0, 1000, 60);
    EXPECT_GT(step, 0);
    EXPECT_LE(lo, 0.3);
    EXPECT_GE(hi, 9.2);
    EXPECT_GE(first, lo);

    // Degenerate inputs end.
    lo = std::numeric_limits<double>::quiet_NaN();
    hi = 1;
    GDIniceDataArea(5000, &lo, &hi, 0, 1, 1, &first, &step, &minor, 0, 0, 0);
    lo = 1e300;
    hi = 1e300;
    GDIniceDataArea(5000, &lo, &hi, 4, 1, 0, &first, &step, &minor, 1, 1000, 60);
}

TEST(AxisScaling, TransformedAxes)
{
    EXPECT_DOUBLE_EQ(dAxValInv(2, 2, 0, 1), 100);
    EXPECT_DOUBLE_EQ(dAxVal(3, 7, 1, 2), 3);
    EXPECT_DOUBLE_EQ(dAxValInv(3, dAxVal(3, 7, 1, 2), 1, 2), 7);
    EXPECT_DOUBLE_EQ(dAxValInv(1, dAxVal(1, 5, 0, 1), 0, 1), 5);

    double lo, hi, first, step = 0, minor = 0, factor;
    int ticks;
    // Base-10 logarithm from 1 to 10^4 with room for 8 labels: a tick a decade.
    getAxisNewScale(2, &lo, &hi, 0, 0.5, 0.1, &first, &step, &minor, &factor, &ticks, 0, 1, 0, 4);
    EXPECT_DOUBLE_EQ(lo, 1);
    EXPECT_DOUBLE_EQ(hi, 1e4);
    EXPECT_DOUBLE_EQ(first, 1);
    EXPECT_EQ(factor, 10);
    // Eleven decades and room for 5 labels: a label every 3 decades.
    getAxisNewScale(2, &lo, &hi, 0, 2, 1, &first, &step, &minor, &factor, &ticks, 0, 1, 0, 10);
    EXPECT_EQ(factor, 1e3);
    EXPECT_EQ(ticks, 1);
    // Standardised: linear scaling of the untransformed values.
    getAxisNewScale(3, &lo, &hi, 0, 1, 0.5, &first, &step, &minor, &factor, &ticks, 10, 2, 0, 5);
    EXPECT_DOUBLE_EQ(lo, 10);
    EXPECT_DOUBLE_EQ(hi, 20);
    EXPECT_DOUBLE_EQ(minor, step / 2);
}

// A logarithmic axis labels what its decades have room for: mantissas 1..9,
// 1-2-5, every decade, or every few decades; within less than a decade,
// linear steps.
TEST(AxisScaling, LogarithmicTicks)
{
    using V = std::vector<double>;
    struct Case {
        double lo, hi, decade, spacing;
        V labels;
    } cases[] = {
        {1, 1e4, 2000, 700, {1, 10, 100, 1000, 1e4}},
        {1, 100, 2000, 500, {1, 2, 5, 10, 20, 50, 100}},
        {1, 10, 20000, 500, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {1e-3, 1e5, 500, 900, {1e-2, 1, 100, 1e4}},
        {0.5, 2e3, 1200, 400, {1, 10, 100, 1000}},
        {2, 4, 3000, 300, {2, 3, 4}},
    };
    for (const Case &c : cases) {
        LogTicks t = GetLogAxisTicks(c.lo, c.hi, c.decade, c.spacing);
        ASSERT_EQ(t.labels.size(), c.labels.size()) << c.lo << ".." << c.hi;
        for (size_t k = 0; k < c.labels.size(); ++k)
            EXPECT_NEAR(t.labels[k], c.labels[k], c.labels[k] * 1e-12) << c.lo << ".." << c.hi;
    }
    // Minor ticks at 2..9 times each decade where a ninth of it is visible.
    LogTicks t = GetLogAxisTicks(1, 100, 2000, 1000);
    EXPECT_EQ(t.labels, (V{1, 10, 100}));
    EXPECT_EQ(t.minor.size(), 16u);
    EXPECT_TRUE(GetLogAxisTicks(0, 10, 1000, 300).labels.empty());
    EXPECT_TRUE(GetLogAxisTicks(10, 1, 1000, 300).labels.empty());
}

// Two labels of a logarithmic axis are never closer than the spacing asked,
// on axes of a fraction of a decade to hundreds of decades, from 1e-300 to
// 1e300, long and short; an axis spanning decades labels decades, never
// linear steps.
TEST(AxisScaling, LogarithmicLabelsKeepTheirSpacing)
{
    using V = std::vector<double>;
    struct Case {
        double lo, hi, decade, spacing;
        V labels;
    } cases[] = {{10, 1000, 300, 325, {10, 1000}}, {1, 1000, 10, 40, {1}}, {5, 50, 300, 325, {10}}};
    for (const Case &c : cases)
        EXPECT_EQ(GetLogAxisTicks(c.lo, c.hi, c.decade, c.spacing).labels, c.labels) << c.lo << ".." << c.hi;
    int axes = 0;
    for (double lo : {1e-300, 3.7e-200, 1e-5, 0.02, 1.0, 2.0, 7.5, 10.0, 123.0, 4e7, 1e150, 2e299})
        for (double ratio : {1.01, 1.3, 2.0, 4.0, 9.99, 10.0, 11.0, 100.0, 999.0, 1e3, 3e4, 1e8, 1e50, 1e200})
            for (double decade : {1.0, 10.0, 40.0, 150.0, 300.0, 1000.0, 5000.0, 1e5})
                for (double spacing : {1.0, 30.0, 325.0, 800.0, 3000.0}) {
                    double hi = lo * ratio;
                    if (!std::isfinite(hi))
                        continue;
                    ++axes;
                    V labels = GetLogAxisTicks(lo, hi, decade, spacing).labels;
                    for (size_t k = 0; k < labels.size(); ++k) {
                        ASSERT_TRUE(labels[k] >= lo * (1 - 1e-9) && labels[k] <= hi * (1 + 1e-9))
                            << lo << ".." << hi << ": " << labels[k];
                        if (k > 0) {
                            ASSERT_GE(decade * std::log10(labels[k] / labels[k - 1]), spacing * (1 - 1e-9))
                                << lo << ".." << hi << " decade " << decade << " spacing " << spacing << ": "
                                << labels[k - 1] << " and " << labels[k];
                        }
                    }
                    int decades = 0;
                    for (double e = std::ceil(std::log10(lo) - 1e-9); std::pow(10.0, e) <= hi * (1 + 1e-9); ++e)
                        ++decades;
                    if (decades >= 2) {
                        ASSERT_FALSE(labels.empty()) << lo << ".." << hi;
                        for (double v : labels) {
                            double m = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
                            ASSERT_NEAR(m, std::round(m), 1e-9)
                                << lo << ".." << hi << ": " << v << " is no decade mark";
                        }
                    }
                }
    EXPECT_GT(axes, 5000);
}

} // namespace
