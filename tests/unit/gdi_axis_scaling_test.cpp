#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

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

} // namespace
