/* Clock, dates and calendar.
 *
 * A JulianDate is a double: its integral part is the Julian day number of
 * the date (2440588 for 1 January 1970), its fraction the time of day from
 * midnight. Day numbers alone are ints. The calendar is Gregorian from
 * 15 October 1582 (day 2299161), Julian before; there is no year 0.
 * Weekdays run 1 Sunday .. 7 Saturday. System times are seconds since the
 * C library's epoch, carried as doubles. The text functions return static
 * buffers that hold until the next call. */
#ifndef YVTIME_H
#define YVTIME_H

#include <stddef.h>
#include <stdint.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- CPU clock -------------------------------------------------------- */

/* User plus system CPU time of the process, in clock ticks. */
YV_EXPORT int64_t unix_clock(void);
YV_EXPORT void ClockReset(void);
/* Process CPU time in hundredths of a second. */
YV_EXPORT double ClockGetDblHsec(void);
/* Elapsed times count from the moment ClockGetDblHsec returned h. */
YV_EXPORT void ClockSetDblHsec(double h);
/* CPU time since the clock's reference point, e.g. " 4.05", " 1:15.30". */
YV_EXPORT const char *SClockA(void);
/* |t1 - t0| hundredths of a second as text, e.g. " 1:00.50". */
YV_EXPORT const char *STimeSpanA(double t1, double t0);

/* ---- System time and local dates -------------------------------------- */

YV_EXPORT double TimeGetDbl(void);
YV_EXPORT const char *SDate(void);
YV_EXPORT const char *SDateA(void);
/* Time of day; each call also resets the CPU clock. */
YV_EXPORT const char *STime(void);
YV_EXPORT const char *STimeA(void);
YV_EXPORT const char *STimeStrA(double t);
/* "hh:mm:ss on 22nd March 2024" into dst (size bytes); returns dst. */
YV_EXPORT char *SCalender(char *dst, size_t size);
YV_EXPORT double DateToTime(int y, int mo, int d, int h, int mi, int s);
YV_EXPORT void TimeToDate(double t, int *y, int *mo, int *d, int *h, int *mi, int *s);

/* ---- Calendar --------------------------------------------------------- */

YV_EXPORT int GetJulianDay(int y, int m, int d);
YV_EXPORT void GetDateFromJulian(int jd, int *y, int *m, int *d);
YV_EXPORT double GetJulianTime(int h, int mi, int s, int hs);
YV_EXPORT void GetTimeFromJulian(double f, int *h, int *mi, int *s, int *hs);
YV_EXPORT double TimeToJulian(double t);
YV_EXPORT int GetDayOfWeekFromJulian(int jd);
YV_EXPORT int GetDayOfWeek(int y, int m, int d);
YV_EXPORT int GetDayOfMonth(int y, int m, int wd, int n);
YV_EXPORT int GetWeekOfYear(int y, int w);
YV_EXPORT void GetDateOfEaster_jg(int y, int ySwitch, int *m, int *d);
YV_EXPORT void GetDateOfEaster(int y, int *m, int *d);
YV_EXPORT int GetEaster(int y);

YV_EXTERN_C_END

#endif
