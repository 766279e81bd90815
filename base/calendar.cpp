// Julian day numbers, calendar dates, times of day, weekdays, ISO weeks and
// the date of Easter.
#include <cmath>
#include <cstdint>

#include "base/intmath.h"
#include "base/time_internal.h"
#include "yvtime.h"

namespace {

// Integer quotient that gives 0 for a zero divisor (possible in the Easter
// rule for years before 1); truncating toward zero like C.
int64_t quot(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// For a positive b the result lies in 0 to b - 1, also for a negative a: floorMod(-1, 7) is 6,
// where % alone gives -1.
int64_t floorMod(int64_t a, int64_t b)
{
    int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// The year after y; there is no year 0 (wraps at the end of the int range).
int nextYear(int y) { return y == -1 ? 1 : IntAddWrap(y, 1); }

} // namespace

extern "C" {

// Returns -1 for year 0 or a month or day below 1. Upper limits are not checked: the day is simply
// added, so 32 January gives the number of 1 February.
int GetJulianDay(int y, int m, int d)
{
    if (y == 0 || m < 1 || d < 1)
        return -1;
    // Closes the gap left by the missing year 0: year -1 is counted as 0, -2 as -1.
    int64_t jy = y < 0 ? int64_t{y} + 1 : y;
    int64_t jm;
    if (m > 2) {
        jm = int64_t{m} + 1;
    } else {
        // January and February count as months 13 and 14 of the year before, which puts the leap
        // day at the end of the counted year.
        jy -= 1;
        jm = int64_t{m} + 13;
    }
    // For 1 January 2000, jy is 1999 and jm is 14: 730134 + 428 + 1 + 1720995 = 2451558, still in
    // the Julian calendar.
    int64_t jd = IDoubleToInt(std::floor(365.25 * static_cast<double>(jy)) +
                              std::floor(30.6001 * static_cast<double>(jm)) + d + 1720995.0);
    // From 15 October 1582 on, the Gregorian correction.
    if (int64_t{d} + 31 * (int64_t{m} + 12 * int64_t{y}) >= 588829) {
        // The limit above is 15 + 31 * (10 + 12 * 1582). For 1 January 2000, ja is 19 and the
        // shift is 2 - 19 + 4 = -13, giving 2451545.
        int64_t ja = jy / 100;
        jd = jd + 2 - ja + ja / 4;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(jd));
}

// Inverse of GetJulianDay; a null pointer skips that part of the date. 2299161 is 15 October 1582,
// so larger numbers than 2299160 are read as Gregorian.
void GetDateFromJulian(int jd, int *y, int *m, int *d)
{
    int64_t a;
    if (jd > 2299160) {
        auto alpha =
            static_cast<int64_t>((static_cast<double>(static_cast<float>(int64_t{jd} - 1867216)) - 0.25) / 36524.25);
        // Takes back the Gregorian shift. For 2451545 alpha is 15, and 2451545 + 1 + 15 - 3 gives
        // 2451558, the Julian calendar count.
        a = int64_t{jd} + 1 + alpha - static_cast<int64_t>(0.25 * static_cast<double>(alpha));
    } else if (jd < 0) {
        // Moves a negative day forward by whole Julian centuries of 36525 days, so the truncating
        // casts below work on positive values; -1 becomes 36524. The years are taken off again at
        // the end.
        a = int64_t{jd} + 36525 * (1 - int64_t{jd} / 36525);
    } else {
        a = jd;
    }
    // Splits the count into years c, days e in those years and months f. With a = 2451558: b is
    // 2453082, c 6715, e 2452653 and f 14, so the day is 429 - 428 = 1, the month 13 - 12 = 1 and
    // the year 2000.
    int64_t b = a + 1524;
    auto c = static_cast<int64_t>(6680.0 + (static_cast<double>(static_cast<float>(a - 2438346)) - 122.1) / 365.25);
    auto e = static_cast<int64_t>(static_cast<double>(365 * c) + 0.25 * static_cast<double>(c));
    auto f = static_cast<int64_t>(static_cast<double>(b - e) / 30.6001);
    int64_t day = b - e - static_cast<int64_t>(30.6001 * static_cast<double>(f));
    int64_t month = f - 1;
    if (month > 12)
        month -= 12;
    int64_t year = c - 4715;
    if (month > 2)
        --year;
    // There is no year 0, so 0 becomes -1 and earlier years move along.
    if (year <= 0)
        --year;
    if (jd < 0)
        year -= 100 * (1 - int64_t{jd} / 36525);
    if (y)
        *y = static_cast<int>(year);
    if (m)
        *m = static_cast<int>(month);
    if (d)
        *d = static_cast<int>(day);
}

// The fraction counts from midnight, so 12:00 gives 4320000 / 8640000 = 0.5. The 64-bit sum keeps
// large hour values from overflowing.
double GetJulianTime(int h, int mi, int s, int hs)
{
    int64_t t = ((int64_t{h} * 60 + mi) * 60 + s) * 100 + hs;
    return static_cast<double>(t) / 8640000;
}

void GetTimeFromJulian(double f, int *h, int *mi, int *s, int *hs)
{
    // Rounds to whole hundredths before splitting, so a carry reaches every field. Hours are not
    // reduced modulo 24: an f just below 1 can come out as 24:00:00.00.
    int t = IDoubleToInt(std::floor(8640000 * f + 0.5));
    if (hs)
        *hs = t % 100;
    if (s)
        *s = (t / 100) % 60;
    if (mi)
        *mi = (t / 6000) % 60;
    if (h)
        *h = t / 360000;
}

// Uses the local date and time of t, and returns 0.0 when t cannot be converted.
double TimeToJulian(double t)
{
    std::tm tm{};
    if (!YvLocalTimeOf(t, &tm))
        return 0.0;
    return GetJulianDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
        GetJulianTime(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

// Days run from 1 for Sunday to 7 for Saturday: 2451545, 1 January 2000, gives 2451546 mod 7 + 1 =
// 7.
int GetDayOfWeekFromJulian(int jd) { return static_cast<int>(floorMod(int64_t{jd} + 1, 7)) + 1; }

int GetDayOfWeek(int y, int m, int d) { return GetDayOfWeekFromJulian(GetJulianDay(y, m, d)); }

// Returns a Julian day, not a day of the month: the n-th weekday wd (1 is Sunday) from the start
// of the month, or from its end for a negative n. The result is 0 when n is out of range or the
// month has no such day.
int GetDayOfMonth(int y, int m, int wd, int n)
{
    if (n == 0 || n > 5 || n < -5)
        return 0;
    int64_t first = GetJulianDay(y, m, 1);
    // The day before the first of the next month, which settles month lengths and leap years
    // without a table.
    int64_t last = (m == 12 ? GetJulianDay(nextYear(y), 1, 1) : GetJulianDay(y, IntAddWrap(m, 1), 1)) - 1;
    int64_t result;
    if (n > 0) {
        // In January 2000 the first is a Saturday (7). For Monday (2), k is -5, then 2, so n = 1
        // gives 3 January and n = 2 the 10th.
        int64_t k = wd - GetDayOfWeekFromJulian(static_cast<int>(first));
        if (k < 0)
            k += 7;
        result = first + k + 7 * (n - 1);
        if (result > last)
            return 0;
    } else {
        // Here k must end up in -6 to 0, stepping back from the last day; n = -1 adds no further
        // weeks.
        int64_t k = wd - GetDayOfWeekFromJulian(static_cast<int>(last));
        if (k >= 1)
            k -= 7;
        result = last + k + 7 * (n + 1);
        if (result < first)
            return 0;
    }
    return static_cast<int>(result);
}

// Gives the Julian day of the Monday that starts week w. The range test does not ask whether year
// y really has a week 53.
int GetWeekOfYear(int y, int w)
{
    if (w > 53)
        return 0;
    // Week 1 is the week holding 4 January. In 2000 that is a Tuesday, g = 3, so week 1 starts at
    // j4 - 1, on 3 January.
    int64_t j4 = GetJulianDay(y, 1, 4);
    int g = GetDayOfWeekFromJulian(static_cast<int>(j4));
    int64_t monday = g == 1 ? j4 - 6 : j4 - g + 2;
    return static_cast<int32_t>(static_cast<uint32_t>(monday + 7 * (int64_t{w} - 1)));
}

// Years from ySwitch on use the Gregorian rule, earlier ones the Julian rule with a Julian
// calendar date. For 2000: G is 5, C 20, H 29, I 28 and J 2, so L is 26 and the result 23 April.
void GetDateOfEaster_jg(int y, int ySwitch, int *m, int *d)
{
    const int64_t Y = y;
    const int64_t G = Y % 19;
    const int64_t C = Y / 100;
    int64_t I, J;
    if (y >= ySwitch) {
        int64_t H = (C - C / 4 - (8 * C + 13) / 25 + 19 * G + 15) % 30;
        I = H - (H / 28) * (1 - (H / 28) * quot(29, H + 1) * ((21 - G) / 11));
        J = (Y + Y / 4 + I + 2 - C + C / 4) % 7;
    } else {
        I = (19 * G + 15) % 30;
        J = (Y + Y / 4 + I) % 7;
    }
    int64_t L = I - J;
    // L counts days from 28 March, so L = 3 is 31 March and L = 4 turns over to 1 April.
    int64_t month = 3 + (L + 40) / 44;
    int64_t day = L + 28 - 31 * (month / 4);
    if (m)
        *m = static_cast<int>(month);
    if (d)
        *d = static_cast<int>(day);
}

// 1583 is the first year whose Easter falls after the calendar change that GetJulianDay applies in
// October 1582.
void GetDateOfEaster(int y, int *m, int *d) { GetDateOfEaster_jg(y, 1583, m, d); }

int GetEaster(int y)
{
    int m = 0, d = 0;
    GetDateOfEaster(y, &m, &d);
    return GetJulianDay(y, m, d);
}

} // extern "C"
