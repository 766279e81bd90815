// Sample records: observation arithmetic, sub-samples and periods of dates.
#include "data/data_internal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// A frequency of zero or less counts as one period a year, so the divisions below cannot divide by
// zero.
int freqOf(const SampleRecord *s) { return s->frequency > 0 ? s->frequency : 1; }

// Dates and counts are worked out in long long and brought back here: a result beyond the int
// range stops at its limit instead of wrapping round.
int clampInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Year offset and period of observation t; observations before the start
// (negative t) count back into earlier years.
void yearPeriodOf(int t, const SampleRecord *s, long long *year, int *period)
{
    const long long f = freqOf(s);
    // Integer division rounds toward zero, which for a negative t with a remainder is one year too
    // late.
    long long q = t / f;
    if (t < 0 && q * f != t)
        --q; // floor, so that observation -1 is the period before the start
    // The period before any carry. With quarterly data from 1990(3), t = 5 gives q = 1 and r = 5 +
    // 3 - 4 = 4, so 1991(4); t = 2 gives r = 5, which the loop below turns into period 1 of 1991.
    long long r = t + s->period1 - q * f;
    long long y = static_cast<long long>(s->year1) + q;
    while (r > f) {
        r -= f;
        ++y;
    }
    // Runs only when period1 itself is below 1, since the floored division leaves a remainder of
    // at least 0.
    while (r < 1) {
        r += f;
        --y;
    }
    *year = y;
    *period = static_cast<int>(r);
}

const char *skipSpace(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    return p;
}

// " %d": white space, an optional sign and digits; saturates.
const char *readInt(const char *p, int *value)
{
    p = skipSpace(p);
    bool negative = false;
    const char *q = p;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    // No digit means no number: null is returned and *value keeps what it had.
    if (*q < '0' || *q > '9')
        return nullptr;
    long long v = 0;
    while (*q >= '0' && *q <= '9') {
        // Digits stop adding to v once it reaches 10^10, so v cannot overflow, yet they are still
        // stepped over and the returned pointer lies behind the whole number.
        if (v < 10000000000LL)
            v = v * 10 + (*q - '0');
        ++q;
    }
    *value = clampInt(negative ? -v : v);
    return q;
}

} // namespace

extern "C" {

// Both ends count, hence the + 1: quarterly 1990(3) to 1992(2) gives 2 * 4 + 2 - 3 + 1 = 8. An end
// before the start gives zero or less, which callers must expect.
int IGetcT(const SampleRecord *s)
{
    return clampInt((static_cast<long long>(s->year2) - s->year1) * freqOf(s) + s->period2 - s->period1 + 1);
}

int IObsYear(int t, const SampleRecord *s)
{
    long long y;
    int p;
    yearPeriodOf(t, s, &y, &p);
    return clampInt(y);
}

int IObsPeriod(int t, const SampleRecord *s)
{
    long long y;
    int p;
    yearPeriodOf(t, s, &y, &p);
    return p;
}

// The inverse of IObsYear and IObsPeriod: with a quarterly start of 1990(3), 1991(4) gives 4 - 3 +
// 4 = 5. The result is not held within the sample, so dates before the start are negative, and
// callers use that to compare samples.
int IDateObs(int year, int period, const SampleRecord *s)
{
    return clampInt((static_cast<long long>(year) - s->year1) * freqOf(s) - s->period1 + period);
}

// The year plus the part of it gone by when the period starts: 1991(4) of quarterly data is
// 1991.75.
double DObsValue(int t, const SampleRecord *s)
{
    long long y;
    int p;
    yearPeriodOf(t, s, &y, &p);
    return static_cast<double>(y) + static_cast<double>(p - 1) / freqOf(s);
}

// Keeps the start and moves the end so that the sample holds n observations. For n = 0 the end is
// the period before the start, which IGetcT counts as 0.
void SetSampleEnd(SampleRecord *s, int n)
{
    long long y;
    int p;
    yearPeriodOf(n - 1, s, &y, &p);
    s->year2 = clampInt(y);
    s->period2 = p;
}

// Keeps the end and moves the start back so that the sample holds n observations. Quarterly data
// ending in 1992(2) with n = 8 have d = 6 observations before the end year, so q = 1, p = 3 and
// the start is 1990(3).
void SetSampleStart(SampleRecord *s, int n)
{
    const int f = freqOf(s);
    const long long d = static_cast<long long>(n) - s->period2;
    long long q = d / f;
    long long p = f - (d % f) + 1;
    // A d that is a multiple of f gives p = f + 1, and a negative d a still larger p; both are
    // carried into a later year. With n = 6 in the example above, d = 4 and p = 5 become period 1
    // of 1991.
    while (p > f) {
        --q;
        p -= f;
    }
    s->year1 = clampInt(s->year2 - q - 1);
    s->period1 = static_cast<int>(p);
}

void SetSample(int t1, int t2, SampleRecord *dst, const SampleRecord *src)
{
    // Works from a copy because dst may be src: a start already overwritten would shift the later
    // conversions.
    const SampleRecord from = *src;
    dst->frequency = from.frequency;
    dst->year1 = IObsYear(t1, &from);
    dst->period1 = IObsPeriod(t1, &from);
    dst->year2 = IObsYear(t2, &from);
    dst->period2 = IObsPeriod(t2, &from);
}

// Both ends of sub are turned into observation numbers of full, so that one pair of integer
// comparisons covers year and period together. A reversed sub is refused.
int FIsSubSample(const SampleRecord *sub, const SampleRecord *full)
{
    if (sub->frequency != full->frequency)
        return 0;
    const int t1 = IDateObs(sub->year1, sub->period1, full);
    const int t2 = IDateObs(sub->year2, sub->period2, full);
    return t1 >= 0 && t2 < IGetcT(full) && t1 <= t2 ? 1 : 0;
}

int FSetSubSample(SampleRecord *sub, const SampleRecord *full)
{
    if (sub->frequency != full->frequency)
        return 0;
    const int t1 = IDateObs(sub->year1, sub->period1, full);
    const int t2 = IDateObs(sub->year2, sub->period2, full);
    // A reversed sub-sample has no usable range, so it is replaced by the full sample.
    if (t1 > t2) {
        *sub = *full;
        return 1;
    }
    int startChanged = 0, endChanged = 0;
    if (t1 < 0) {
        sub->year1 = full->year1;
        sub->period1 = full->period1;
        startChanged = 1;
    }
    if (t2 >= IGetcT(full) - 1) {
        sub->year2 = full->year2;
        sub->period2 = full->period2;
        endChanged = 1;
    }
    return endChanged ? 1 : startChanged;
}

// Widens a to cover b as well, including any gap between the two. Samples of different frequency
// cannot be compared, and a is then left as it is.
void SetUnionSample(SampleRecord *a, const SampleRecord *b)
{
    if (a->frequency != b->frequency)
        return;
    const int t1 = IDateObs(a->year1, a->period1, b);
    const int t2 = IDateObs(a->year2, a->period2, b);
    if (t1 > t2) {
        *a = *b;
        return;
    }
    if (t1 > 0) {
        a->year1 = b->year1;
        a->period1 = b->period1;
    }
    if (t2 < IGetcT(b) - 1) {
        a->year2 = b->year2;
        a->period2 = b->period2;
    }
}

// Corrects the start of sub against full and against its own end, which stays fixed. Returns 1
// when nothing had to change.
int FCheckSubSampleStart(const SampleRecord *full, SampleRecord *sub, int normalise)
{
    int unchanged = 1;
    // Carries a period outside the year into the year: 1990(6) of quarterly data becomes 1991(2).
    if (normalise) {
        const int t = IDateObs(sub->year1, sub->period1, full);
        const int p = IObsPeriod(t, full);
        if (p != sub->period1) {
            sub->year1 = IObsYear(t, full);
            sub->period1 = p;
            unchanged = 0;
        }
    }
    // Years are settled before periods, because periods can only be compared within the same year.
    if (sub->year1 < full->year1) {
        sub->year1 = full->year1;
        unchanged = 0;
    }
    if (sub->year1 > sub->year2) {
        sub->year1 = sub->year2;
        unchanged = 0;
    }
    if (sub->year1 == full->year1 && sub->period1 < full->period1) {
        sub->period1 = full->period1;
        unchanged = 0;
    }
    if (sub->year1 == sub->year2 && sub->period1 > sub->period2) {
        sub->period1 = sub->period2;
        unchanged = 0;
    }
    return unchanged;
}

// The mirror image of FCheckSubSampleStart: the start stays fixed and the end is corrected.
int FCheckSubSampleEnd(const SampleRecord *full, SampleRecord *sub, int normalise)
{
    int unchanged = 1;
    if (normalise) {
        const int t = IDateObs(sub->year2, sub->period2, full);
        const int p = IObsPeriod(t, full);
        if (p != sub->period2) {
            sub->year2 = IObsYear(t, full);
            sub->period2 = p;
            unchanged = 0;
        }
    }
    if (sub->year2 > full->year2) {
        sub->year2 = full->year2;
        unchanged = 0;
    }
    if (sub->year2 < sub->year1) {
        sub->year2 = sub->year1;
        unchanged = 0;
    }
    if (sub->year2 == full->year2 && sub->period2 > full->period2) {
        sub->period2 = full->period2;
        unchanged = 0;
    }
    if (sub->year1 == sub->year2 && sub->period2 < sub->period1) {
        sub->period2 = sub->period1;
        unchanged = 0;
    }
    return unchanged;
}

int YearPeriodFromStrSample(const char *text, const SampleRecord *s, int *year, int *period)
{
    if (text == nullptr)
        return 0;
    int y = 0;
    const char *p = readInt(text, &y);
    if (p == nullptr || y < s->year1 || y > s->year2)
        return 0;
    *year = y;
    // Without periods within the year, any text after the year is ignored.
    if (s->frequency < 2) {
        *period = 1;
        return 1;
    }
    // Skips every separator up to the next digit, a minus sign included, so that "1990-3" gives
    // period 3 and not -3.
    while (*p != '\0' && (*p < '0' || *p > '9'))
        ++p;
    int per = 0;
    if (readInt(p, &per) == nullptr)
        return 0;
    if (per < 0)
        per = 1;
    // A period too large for the frequency becomes the last one: "1990(7)" of quarterly data gives
    // 4.
    if (per > s->frequency)
        per = s->frequency;
    *period = per;
    return 1;
}

void YearPeriodToDate(int year, int period, int frequency, int *y, int *m, int *d)
{
    if (frequency < 1)
        frequency = 1;
    // Counted from 0, so that division and remainder carry a period past the year end: quarterly
    // period 5 becomes January of the next year.
    const int before = period - 1;
    if (frequency == 1) {
        *y = year + before;
        *m = 1;
    } else if (frequency == 4) {
        // The first month of the quarter, so that DateToPeriod gives it back.
        *y = year + before / 4;
        *m = (before % 4) * 3 + 1;
    } else {
        *y = year + before / frequency;
        *m = before % frequency + 1;
    }
    *d = 1;
}

// Only the month matters: for quarters, month 7 gives (7 - 1) / 3 + 1 = 3.
int DateToPeriod(int, int month, int, int frequency)
{
    if (frequency == 1)
        return 1;
    if (frequency == 4)
        return (month - 1) / 3 + 1;
    return month;
}

} // extern "C"
