// CPU-time clock, system time, and the current date and time as text.
#include <sys/times.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/intmath.h"
#include "base/time_internal.h"
#include "yvtime.h"

namespace {

// In ticks of unix_clock. Until ClockReset or ClockSetDblHsec changes it, SClockA shows all CPU
// time of the process.
int64_t s_clockStart = 0;
// Cached by clockPerHundred; 0.0 means not yet computed.
double s_dClockPerHundred = 0.0;
// Room for any int year, so that no text is ever cut.
char s_sDate[40];
// Shared by SClockA, STimeSpanA and STime, as s_sDate is by SDate and STimeStrA. Each call
// overwrites the last text, so a caller that keeps it must copy it, and threads must not call
// these together.
char s_sTime[40];

const char kMonthNames[12][10] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Hundredths of a second per clock tick.
double clockPerHundred()
{
    if (s_dClockPerHundred == 0.0) {
        long ticks = sysconf(_SC_CLK_TCK);
        // 100 ticks a second give a factor of 1.0; the same rate is assumed when sysconf gives no
        // positive value.
        s_dClockPerHundred = 100.0 / static_cast<double>(ticks > 0 ? ticks : 100);
    }
    return s_dClockPerHundred;
}

// Truncates toward zero into an int64; 0 for NaN, saturating out of range.
int64_t truncToInt64(double x)
{
    // Only NaN differs from itself.
    if (!(x == x))
        return 0;
    // Slightly below 2^63, so the cast at the end stays defined.
    if (x >= 9.2e18)
        return INT64_MAX;
    if (x <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}

bool currentLocalTime(std::tm *out)
{
    std::time_t now = std::time(nullptr);
    return localtime_r(&now, out) != nullptr;
}

} // namespace

// Takes seconds since the epoch and drops the fraction. NaN fails both comparisons and is refused
// with the values out of range.
bool YvLocalTimeOf(double t, std::tm *out)
{
    // time_t is 64-bit here; the limits keep the conversion defined.
    if (!(t > -9.2e18 && t < 9.2e18))
        return false;
    auto seconds = static_cast<std::time_t>(t);
    // The year in full (tm_year + 1900) must fit an int as well.
    return localtime_r(&seconds, out) != nullptr && out->tm_year <= INT32_MAX - 1900;
}

uint32_t YvClampToUint32(double x)
{
    // Written as a negation so that NaN gives 0 along with zero and negative values.
    if (!(x > 0))
        return 0;
    if (x >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(x);
}

// Leading units that are zero are left out. For t = 366105, h is 1, mi is 61 - 60 = 1, s is 1 and
// hs is 5: " 1:01:01.05".
void YvFormatClockHsec(uint32_t t, char *dst, size_t size)
{
    unsigned h = t / 360000, mi = t / 6000 - 60 * h, s = (t / 100) % 60, hs = t % 100;
    if (h == 0 && mi == 0)
        std::snprintf(dst, size, "%2u.%02u", s, hs);
    else if (h == 0)
        std::snprintf(dst, size, "%2u:%02u.%02u", mi, s, hs);
    else
        std::snprintf(dst, size, "%2u:%02u:%02u.%02u", h, mi, s, hs);
}

const char *YvDaySuffix(int day)
{
    // 11 to 13 must be settled before the last digit is looked at, or 11 would get "st" as 21
    // does.
    if (day >= 11 && day <= 13)
        return "th";
    switch (day % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

extern "C" {

// User plus system CPU time of this process, in ticks; time spent waiting does not count.
int64_t unix_clock(void)
{
    struct tms t;
    times(&t);
    return static_cast<int64_t>(t.tms_utime) + static_cast<int64_t>(t.tms_stime);
}

void ClockReset(void)
{
    // Clearing the cache makes the next call ask the system for the tick rate again.
    s_dClockPerHundred = 0.0;
    clockPerHundred();
    s_clockStart = unix_clock();
}

// Counted from the process's own zero, not from s_clockStart, so ClockReset does not affect it.
double ClockGetDblHsec(void) { return static_cast<double>(unix_clock()) * clockPerHundred(); }

// Takes a value as ClockGetDblHsec returns it; SClockA then shows the CPU time used since that
// moment.
void ClockSetDblHsec(double h) { s_clockStart = truncToInt64(h / clockPerHundred()); }

const char *SClockA(void)
{
    // In double: a start moved far away by ClockSetDblHsec must not overflow.
    double elapsed = (static_cast<double>(unix_clock()) - static_cast<double>(s_clockStart)) * clockPerHundred();
    // A start in the future gives a negative difference, which is shown as zero.
    YvFormatClockHsec(YvClampToUint32(elapsed), s_sTime, sizeof s_sTime);
    return s_sTime;
}

// Both times are in hundredths of a second and their order does not matter. A span of 6105 gives S
// = 61 and hs = 5, shown as " 1:01.05"; hundredths of zero are left out.
const char *STimeSpanA(double t1, double t0)
{
    double span = std::fabs(t1 - t0);
    if (!(span == span))
        span = 0;
    uint32_t S = YvClampToUint32(span / 100);
    // 100.0 makes the product a double; in 32 bits it would wrap for long spans.
    int hs = IDoubleToInt(span - 100.0 * S);
    if (hs < 0 || hs > 99) // only for spans beyond the 32-bit count
        hs = 0;
    unsigned h = S / 3600, mi = S / 60 - 60 * h, s = S % 60;
    std::string text;
    char part[16];
    if (h > 0) {
        std::snprintf(part, sizeof part, "%2u:", h);
        text += part;
    }
    if (h != 0 || mi != 0) {
        std::snprintf(part, sizeof part, h > 0 ? "%02u:%02u" : "%2u:%02u", mi, s);
        text += part;
    } else {
        std::snprintf(part, sizeof part, "%2u", s);
        text += part;
    }
    if (hs != 0) {
        std::snprintf(part, sizeof part, ".%02d", hs);
        text += part;
    }
    std::snprintf(s_sTime, sizeof s_sTime, "%s", text.c_str());
    return s_sTime;
}

double TimeGetDbl(void) { return static_cast<double>(std::time(nullptr)); }

const char *SDate(void)
{
    std::tm tm{};
    if (!currentLocalTime(&tm))
        tm = std::tm{};
    std::snprintf(s_sDate, sizeof s_sDate, "%2d-%02d-%4d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return s_sDate;
}

const char *SDateA(void) { return SDate(); }

// Also restarts the CPU clock, so a later SClockA counts from this call.
const char *STime(void)
{
    std::tm tm{};
    if (!currentLocalTime(&tm))
        tm = std::tm{};
    std::snprintf(s_sTime, sizeof s_sTime, "%2d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    ClockReset();
    return s_sTime;
}

const char *STimeA(void) { return STime(); }

// Writes into the buffer of SDate, not that of STime. The time of day is added only when it is not
// midnight.
const char *STimeStrA(double t)
{
    std::tm tm{};
    if (!YvLocalTimeOf(t, &tm)) {
        std::snprintf(s_sDate, sizeof s_sDate, "0000-00-00");
        return s_sDate;
    }
    int n = std::snprintf(s_sDate, sizeof s_sDate, "%4d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // snprintf returns the length it wanted, so n must be checked before it serves as an offset.
    if ((tm.tm_hour != 0 || tm.tm_min != 0 || tm.tm_sec != 0) && n >= 0 && static_cast<size_t>(n) < sizeof s_sDate)
        std::snprintf(s_sDate + n, sizeof s_sDate - static_cast<size_t>(n), " %2d:%02d:%02d", tm.tm_hour, tm.tm_min,
                      tm.tm_sec);
    return s_sDate;
}

// Fills the caller's buffer, cut to size, with text such as "14:05:09 on 3rd March 2024". A null
// or empty buffer is returned untouched.
char *SCalender(char *dst, size_t size)
{
    if (!dst || size == 0)
        return dst;
    std::tm tm{};
    if (!currentLocalTime(&tm))
        tm = std::tm{};
    std::snprintf(dst, size, "%2d:%02d:%02d on %d%s %s %d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday,
                  YvDaySuffix(tm.tm_mday), kMonthNames[tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0],
                  tm.tm_year + 1900);
    return dst;
}

// Reads the fields as local time. mktime carries values out of range over, so month 13 is January
// of the next year, and it gives -1 when the time cannot be represented.
double DateToTime(int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = IntSubWrap(y, 1900);
    tm.tm_mon = IntSubWrap(mo, 1);
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Tells mktime that the fields are standard time, also for dates in summer.
    tm.tm_isdst = 0;
    return static_cast<double>(std::mktime(&tm));
}

void TimeToDate(double t, int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    std::tm tm{};
    bool ok = YvLocalTimeOf(t, &tm);
    // Stays all zero when t cannot be converted; month 0 then tells the caller, since a valid
    // month is at least 1.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    if (ok) {
        parts[0] = tm.tm_year + 1900;
        parts[1] = tm.tm_mon + 1;
        parts[2] = tm.tm_mday;
        parts[3] = tm.tm_hour;
        parts[4] = tm.tm_min;
        parts[5] = tm.tm_sec;
    }
    // Same order as parts; a null pointer means that the caller does not want that field.
    int *out[6] = {y, mo, d, h, mi, s};
    for (int i = 0; i < 6; ++i)
        if (out[i])
            *out[i] = parts[i];
}

} // extern "C"
