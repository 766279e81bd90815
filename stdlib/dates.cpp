// Date and time built-ins: the CPU and calendar clocks, texts of dates and
// times, and conversions between calendar dates, Julian day numbers, times of
// day and calendar times. All-int arguments take the int routines directly;
// anything else is truncated to ints element by element.
#include <climits>
#include <cstdint>

#include "base/intmath.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvtime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

bool AllInts(const YvValue *args, int count)
{
    for (int i = 0; i < count; ++i)
        if (!Is(&args[i], YVT_INT))
            return false;
    return true;
}

int Trunc(double x) { return IDoubleToInt(x); }

// The number of rows of a result with one row per element of m.
int RowsPerElement(const YvValue *m)
{
    int64_t n = ElementCount(m);
    if (n > INT_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    return static_cast<int>(n);
}

// Calls f(value) for every element of m in row order.
template <typename F>
void ForEachElement(const YvValue *m, F f)
{
    for (int i = 0; i < m->w1; ++i)
        for (int j = 0; j < m->w2; ++j)
            f(m->mat[i][j]);
}

double JulianDayOf(double y, double m, double d) { return GetJulianDay(Trunc(y), Trunc(m), Trunc(d)); }
double WeekdayOfJulian(double jd) { return GetDayOfWeekFromJulian(Trunc(jd)); }
double WeekdayOf(double y, double m, double d) { return GetDayOfWeek(Trunc(y), Trunc(m), Trunc(d)); }
double EasterOf(double y) { return GetEaster(Trunc(y)); }
double DayOfMonthOf(double y, double m, double wd, double n)
{
    return GetDayOfMonth(Trunc(y), Trunc(m), Trunc(wd), Trunc(n));
}
double TimeOfDay2(double h, double mi) { return GetJulianTime(Trunc(h), Trunc(mi), 0, 0); }
double TimeOfDay3(double h, double mi, double s) { return GetJulianTime(Trunc(h), Trunc(mi), Trunc(s), 0); }
double TimeOfDay4(double h, double mi, double s, double hs)
{
    return GetJulianTime(Trunc(h), Trunc(mi), Trunc(s), Trunc(hs));
}

// A text of the clock routines as the result (empty when there is none).
void GiveText(YvValue *rtn, const char *text) { YvValSetString(rtn, text ? text : ""); }

} // namespace

static void fnTimer(YvValue *rtn, YvValue *, int) { YvValSetDouble(rtn, ClockGetDblHsec()); }
static void fnToday(YvValue *rtn, YvValue *, int) { YvValSetDouble(rtn, TimeGetDbl()); }
static void fnTime(YvValue *rtn, YvValue *, int) { GiveText(rtn, STimeA()); }
static void fnDate(YvValue *rtn, YvValue *, int) { GiveText(rtn, SDateA()); }

static void fnTimestr(YvValue *rtn, YvValue *args, int) { GiveText(rtn, STimeStrA(DoubleArg(args, 0))); }

// CPU time since t0, or the span from t0 to t1; the clock then counts from t0.
static void fnTimespan(YvValue *rtn, YvValue *args, int count)
{
    double t0 = DoubleArg(args, 0);
    double t1 = count >= 2 ? DoubleArg(args, 1) : 0.0;
    ClockSetDblHsec(t0);
    GiveText(rtn, count >= 2 ? STimeSpanA(t1, t0) : SClockA());
}

// (y, m, d) gives the Julian day number; a day number (or a matrix of them)
// gives the rows year, month, day.
static void fnDayofcalendar(YvValue *rtn, YvValue *args, int count)
{
    if (count == 3) {
        if (AllInts(args, 3))
            YvValSetInt(rtn, GetJulianDay(args[0].w1, args[1].w1, args[2].w1));
        else
            YvFnDouble3(rtn, args, JulianDayOf);
        return;
    }
    if (count != 1)
        return;
    if (Is(&args[0], YVT_INT)) {
        int y, m, d;
        GetDateFromJulian(args[0].w1, &y, &m, &d);
        Mat out(1, 3);
        out(0, 0) = y;
        out(0, 1) = m;
        out(0, 2) = d;
        out.Give(rtn);
        return;
    }
    MatrixArg(args, 0);
    Mat out(RowsPerElement(&args[0]), 3);
    int row = 0;
    ForEachElement(&args[0], [&](double jd) {
        int y, m, d;
        GetDateFromJulian(Trunc(jd), &y, &m, &d);
        out(row, 0) = y;
        out(row, 1) = m;
        out(row, 2) = d;
        ++row;
    });
    out.Give(rtn);
}

static void fnDayofeaster(YvValue *rtn, YvValue *args, int)
{
    if (Is(&args[0], YVT_INT))
        YvValSetInt(rtn, GetEaster(args[0].w1));
    else
        YvFnDouble(rtn, args, EasterOf);
}

static void fnDayofmonth(YvValue *rtn, YvValue *args, int)
{
    if (AllInts(args, 4))
        YvValSetInt(rtn, GetDayOfMonth(args[0].w1, args[1].w1, args[2].w1, args[3].w1));
    else
        YvFnDouble4(rtn, args, DayOfMonthOf);
}

static void fnDayofweek(YvValue *rtn, YvValue *args, int count)
{
    if (count == 1) {
        if (Is(&args[0], YVT_INT))
            YvValSetInt(rtn, GetDayOfWeekFromJulian(args[0].w1));
        else
            YvFnDouble(rtn, args, WeekdayOfJulian);
    } else if (count == 3) {
        if (AllInts(args, 3))
            YvValSetInt(rtn, GetDayOfWeek(args[0].w1, args[1].w1, args[2].w1));
        else
            YvFnDouble3(rtn, args, WeekdayOf);
    }
}

// A fraction of a day (or a matrix of them) gives rows of hour, minute,
// second and hundredths; (h, m [, s [, hs]]) gives the fraction of the day.
static void fnTimeofday(YvValue *rtn, YvValue *args, int count)
{
    switch (count) {
    case 1: {
        MatrixArg(args, 0);
        Mat out(RowsPerElement(&args[0]), 4);
        int row = 0;
        ForEachElement(&args[0], [&](double f) {
            int h, mi, s, hs;
            GetTimeFromJulian(f, &h, &mi, &s, &hs);
            out(row, 0) = h;
            out(row, 1) = mi;
            out(row, 2) = s;
            out(row, 3) = hs;
            ++row;
        });
        out.Give(rtn);
        return;
    }
    case 2:
        YvFnDouble2(rtn, args, TimeOfDay2);
        return;
    case 3:
        YvFnDouble3(rtn, args, TimeOfDay3);
        return;
    case 4:
        YvFnDouble4(rtn, args, TimeOfDay4);
        return;
    default:
        return;
    }
}

// Mode 0: rows of year, month, day, hour, minute, second to calendar times
// (local time); mode 1: calendar times to such rows; mode 2: calendar times
// to Julian dates.
static void fnTiming(YvValue *rtn, YvValue *args, int count)
{
    int mode = count >= 2 ? IntArg(args, 1) : 0;
    if (mode == 2) {
        YvFnDouble(rtn, args, TimeToJulian);
        return;
    }
    if (mode != 0 && mode != 1)
        return;
    MatrixArg(args, 0);
    const YvValue *x = &args[0];
    if (mode == 0) {
        Mat out(x->w1, 1);
        for (int i = 0; i < x->w1; ++i) {
            int f[6] = {0, 0, 0, 0, 0, 0};
            for (int j = 0; j < 6 && j < x->w2; ++j)
                f[j] = Trunc(x->mat[i][j]);
            out(i, 0) = DateToTime(f[0], f[1], f[2], f[3], f[4], f[5]);
        }
        out.Give(rtn);
        return;
    }
    Mat out(RowsPerElement(x), 6);
    int row = 0;
    ForEachElement(x, [&](double t) {
        int f[6];
        TimeToDate(t, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
        for (int j = 0; j < 6; ++j)
            out(row, j) = f[j];
        ++row;
    });
    out.Give(rtn);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kDateEntries[] = {
    {"$date", fnDate, 0},
    {"c$dayofcalendar", fnDayofcalendar, 1},
    {"c$dayofcalender", fnDayofcalendar, 1},
    {"c$dayofeaster", fnDayofeaster, 0},
    {"cccc$dayofmonth", fnDayofmonth, 0},
    {"c$dayofweek", fnDayofweek, 1},
    {"$time", fnTime, 0},
    {"c$timeofday", fnTimeofday, 1},
    {"$timer", fnTimer, 0},
    {"c$timespan", fnTimespan, 1},
    {"c$timestr", fnTimestr, 0},
    {"c$timing", fnTiming, 1},
    {"$today", fnToday, 0},
};
// clang-format on
const BuiltinTable kDateBuiltins = kDateEntries;
