// Helpers of the clock and calendar shared between their files and tests.
#ifndef YV_BASE_TIME_INTERNAL_H
#define YV_BASE_TIME_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <ctime>

// Local date and time of system time t (seconds, truncated toward zero, with
// the full range of time_t); false when t is NaN, out of range or cannot be
// broken down.
bool YvLocalTimeOf(double t, std::tm *out);

// A non-negative count as an unsigned 32-bit integer: negative values and NaN
// give 0, values above 4294967295 give 4294967295 (truncating otherwise).
uint32_t YvClampToUint32(double x);

// Elapsed CPU time of t hundredths as SClockA writes it.
void YvFormatClockHsec(uint32_t t, char *dst, size_t size);

// "st", "nd", "rd" or "th" for a day of the month.
const char *YvDaySuffix(int day);

#endif
