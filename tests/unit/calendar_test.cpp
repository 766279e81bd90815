/*
 * Checks the conversions between calendar dates, day numbers and clock times against known values,
 * and the day-number conversions also against each other. Day numbers count days without a gap,
 * while the dates they map to skip ten days in October 1582 and have no year 0. The weekday, ISO
 * week and Easter tests build on the same numbers, often turning a result back into a date or a
 * weekday to compare it. The last test sets the process's time zone, since it converts system
 * times.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "yvtime.h"

namespace {

struct Date {
    int y, m, d;
    bool operator==(const Date &o) const { return y == o.y && m == o.m && d == o.d; }
};

Date dateOf(int jd)
{
    Date date{};
    GetDateFromJulian(jd, &date.y, &date.m, &date.d);
    return date;
}

// GoogleTest finds this through argument-dependent lookup when a comparison fails, so it must stay
// in the same namespace as Date.
void PrintTo(const Date &d, std::ostream *os) { *os << d.y << "-" << d.m << "-" << d.d; }

} // namespace

TEST(Calendar, DayNumbersOfKnownDates)
{
    struct Case {
        Date date;
        int jd;
    };
    // Two pairs are neighbours by number though not by date: 4 and 15 October 1582 (2299160,
    // 2299161), and 31 December -1 and 1 January 1 (1721423, 1721424). Day 0 is 1 January -4713.
    const Case cases[] = {
        {{1970, 1, 1}, 2440588},  {{2000, 1, 1}, 2451545}, {{1582, 10, 15}, 2299161}, {{1582, 10, 4}, 2299160},
        {{1, 1, 1}, 1721424},     {{-1, 12, 31}, 1721423}, {{-4713, 1, 1}, 0},        {{2040, 1, 2}, 2466156},
        {{2024, 3, 31}, 2460401}, {{2100, 3, 1}, 2488129}, {{1600, 2, 29}, 2305507},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetJulianDay(c.date.y, c.date.m, c.date.d), c.jd);
        EXPECT_EQ(dateOf(c.jd), c.date);
    }
    // Month 13 is January of the next year.
    EXPECT_EQ(GetJulianDay(2000, 13, 1), GetJulianDay(2001, 1, 1));
    // Year 0, month 0 and day 0 do not exist and give -1.
    EXPECT_EQ(GetJulianDay(0, 1, 1), -1);
    EXPECT_EQ(GetJulianDay(2000, 0, 1), -1);
    EXPECT_EQ(GetJulianDay(2000, 1, 0), -1);

    // Day numbers far before the first day map to dates and back.
    for (int jd : {INT_MIN, -2000000000}) {
        // At INT_MIN the conversion has no room below it, so an intermediate step that overflowed
        // would break the round trip.
        const Date date = dateOf(jd);
        EXPECT_EQ(GetJulianDay(date.y, date.m, date.d), jd) << jd;
    }
}

TEST(Calendar, DatesRoundTripAcrossTheGregorianSwitchAndNegativeYears)
{
    // Every day from 8200 BC to AD 11700, in the Julian calendar up to
    // 4 October 1582 and the Gregorian calendar from the day after.
    int failures = 0;
    // The day before the loop's first, so that the first date already has a predecessor to follow.
    Date previous = dateOf(-1000001);
    for (int jd = -1000000; jd < 6000000 && failures < 5; ++jd) {
        Date date = dateOf(jd);
        // A day must be the first of a month or one more than the day before. Only 2299161 is
        // excused from this, as it jumps from 4 to 15, and it must then be exactly 15 October
        // 1582. The loop stops after five failures to keep the output short.
        if (GetJulianDay(date.y, date.m, date.d) != jd || date.y == 0 || date.m < 1 || date.m > 12 || date.d < 1 ||
            date.d > 31 || (date.d != 1 && date.d != previous.d + 1 && jd != 2299161) ||
            (jd == 2299161 && !(date == Date{1582, 10, 15}))) {
            ADD_FAILURE() << "day " << jd << " gives " << date.y << "-" << date.m << "-" << date.d;
            ++failures;
        }
        previous = date;
    }
}

TEST(Calendar, Weekdays)
{
    EXPECT_EQ(GetDayOfWeek(1970, 1, 1), 5);   // Thursday
    EXPECT_EQ(GetDayOfWeek(2024, 3, 31), 1);  // Sunday
    EXPECT_EQ(GetDayOfWeek(2040, 1, 7), 7);   // Saturday
    EXPECT_EQ(GetDayOfWeek(1582, 10, 15), 6); // Friday, after Thursday 4 October
    EXPECT_EQ(GetDayOfWeek(1582, 10, 4), 5);
    // Days before day 0 still get a weekday, one after the other.
    for (int jd = -20; jd < 20; ++jd) {
        int wd = GetDayOfWeekFromJulian(jd);
        EXPECT_GE(wd, 1);
        EXPECT_LE(wd, 7);
        // Weekdays run from 1 for Sunday to 7 for Saturday, so 7 % 7 + 1 = 1 wraps Saturday to
        // Sunday.
        EXPECT_EQ(GetDayOfWeekFromJulian(jd + 1), wd % 7 + 1);
    }
}

TEST(Calendar, NthWeekdayOfMonth)
{
    struct Case {
        int y, m, wd, n;
        Date expected; // {0, 0, 0} for none
    };
    // n counts from the start of the month when positive and from its end when negative. February
    // 2021 begins on a Monday and has 28 days, so its Mondays are 1, 8, 15 and 22: n = 4 and n =
    // -1 both give the 22nd, and n = 5 gives none.
    const Case cases[] = {
        {2021, 2, 2, 1, {2021, 2, 1}}, // February 2021 has four Mondays
        {2021, 2, 2, 4, {2021, 2, 22}},   {2021, 2, 2, 5, {0, 0, 0}},
        {2021, 2, 2, -1, {2021, 2, 22}},  {2021, 2, 2, -4, {2021, 2, 1}},
        {2021, 2, 2, -5, {0, 0, 0}},      {2024, 3, 6, 5, {2024, 3, 29}},    // five Fridays
        {2024, 3, 6, -5, {2024, 3, 1}},   {2023, 12, 1, -1, {2023, 12, 31}}, // last Sunday of December
        {2023, 12, 1, 1, {2023, 12, 3}},  {2024, 3, 6, 0, {0, 0, 0}},
        {2024, 3, 6, 6, {0, 0, 0}},       {2024, 3, 6, -6, {0, 0, 0}},
        {2024, INT_MAX, 6, 1, {0, 0, 0}}, // no such month
        {-1, 12, 1, -1, {-1, 12, 26}},    // the year after -1 is 1
    };
    for (const Case &c : cases) {
        int jd = GetDayOfMonth(c.y, c.m, c.wd, c.n);
        // Year 0 can mark "none" because no real date has it; the function itself answers 0 then.
        if (c.expected.y == 0) {
            EXPECT_EQ(jd, 0) << c.y << "-" << c.m << " wd " << c.wd << " n " << c.n;
        } else {
            EXPECT_EQ(dateOf(jd), c.expected) << c.y << "-" << c.m << " wd " << c.wd << " n " << c.n;
            EXPECT_EQ(GetDayOfWeekFromJulian(jd), c.wd);
        }
    }
}

TEST(Calendar, MondayOfIsoWeek)
{
    struct Case {
        int y, w;
        int jd;
    };
    // Week 1 is the one that holds 4 January, so its Monday may fall in the year before. Week 0 is
    // not refused but gives the Monday seven days before week 1 (2460311 - 7 = 2460304), while
    // week 54 gives 0.
    const Case cases[] = {
        {2024, 1, 2460311},  // 1 January 2024, a Monday
        {1970, 1, 2440585},  // 29 December 1969
        {2000, 1, 2451547},  // 3 January 2000
        {2025, 1, 2460675},  // 30 December 2024
        {2100, 1, 2488073},  // 4 January 2100
        {2020, 53, 2459212}, // 28 December 2020
        {2024, 0, 2460304},  {2024, 54, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetWeekOfYear(c.y, c.w), c.jd) << c.y << " week " << c.w;
}

TEST(Calendar, EasterUnderBothRules)
{
    struct Case {
        int y, ySwitch;
        int m, d;
    };
    // Years before ySwitch follow the Julian rule, so a switch at 9999 puts even 2024 under it. 22
    // March and 25 April are the earliest and latest Easter dates possible. 1954 and 1981 are the
    // exceptions of the Gregorian rule, where the plain computation would land a week later.
    const Case cases[] = {
        {2000, 1583, 4, 23},
        {2024, 1583, 3, 31},
        {2025, 1583, 4, 20},
        {1818, 1583, 3, 22},
        {2038, 1583, 4, 25},
        {1954, 1583, 4, 18},
        {1981, 1583, 4, 19},
        {2285, 1583, 3, 22},
        // Julian rule (dates in the Julian calendar)
        {2024, 9999, 4, 22},
        {2000, 9999, 4, 17},
        {1500, 1583, 4, 19},
        {1582, 1583, 4, 15},
    };
    for (const Case &c : cases) {
        int m = 0, d = 0;
        GetDateOfEaster_jg(c.y, c.ySwitch, &m, &d);
        EXPECT_EQ(m, c.m) << c.y;
        EXPECT_EQ(d, c.d) << c.y;
    }
    int m = 0, d = 0;
    GetDateOfEaster(2024, &m, &d);
    EXPECT_EQ(m * 100 + d, 331);
    EXPECT_EQ(GetEaster(2024), 2460401);
    EXPECT_EQ(GetDayOfWeekFromJulian(GetEaster(2038)), 1);
    // Years before 1 under the Gregorian rule come out without a fault.
    for (int y = -3000; y < 0; ++y)
        GetDateOfEaster_jg(y, INT_MIN, &m, &d);
}

TEST(Calendar, TimeOfDayFractions)
{
    EXPECT_EQ(GetJulianTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(GetJulianTime(12, 0, 0, 0), 0.5);
    // A day has 24 * 60 * 60 * 100 = 8640000 hundredths of a second.
    EXPECT_EQ(GetJulianTime(0, 0, 0, 1), 1.0 / 8640000);
    struct Case {
        double f;
        int h, mi, s, hs;
    };
    const Case cases[] = {
        {0.5, 12, 0, 0, 0},
        {0.25, 6, 0, 0, 0},
        {1.25, 30, 0, 0, 0}, // hours are not reduced to a day
        {GetJulianTime(23, 59, 59, 99), 23, 59, 59, 99},
        {GetJulianTime(7, 8, 9, 10), 7, 8, 9, 10},
    };
    for (const Case &c : cases) {
        // No expected value is -1, so an output left unset fails.
        int h = -1, mi = -1, s = -1, hs = -1;
        GetTimeFromJulian(c.f, &h, &mi, &s, &hs);
        EXPECT_EQ(h, c.h) << c.f;
        EXPECT_EQ(mi, c.mi) << c.f;
        EXPECT_EQ(s, c.s) << c.f;
        EXPECT_EQ(hs, c.hs) << c.f;
    }
}

TEST(Calendar, JulianDateOfSystemTime)
{
    // The expected values are in UTC, and tzset makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(TimeToJulian(0), 2440588.0);
    // 2209086245 s is 25568 days and 11045 s, and 2440588 + 25568 = 2466156. It also lies beyond
    // the range of a signed 32-bit time.
    EXPECT_EQ(TimeToJulian(2209086245.0), 2466156 + GetJulianTime(3, 4, 5, 0)); // 2040-01-02 03:04:05
    // Times that no calendar date can represent give 0.
    EXPECT_EQ(TimeToJulian(NAN), 0.0);
    EXPECT_EQ(TimeToJulian(1e300), 0.0);
}
