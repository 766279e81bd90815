// Texts of samples, observations, frequencies and sub-samples.
#include "data/data_internal.h"

#include <cstdio>

extern "C" {

// The layout depends on the whole sample and not on this one date, so that texts of the same
// sample line up: period 3 of 1990 is "1990(3)" for quarterly and "1990( 3)" for monthly data. The
// buffer must hold YV_DATA_TEXT_SIZE bytes.
char *StrSampleYearPeriod(char *buf, int year, int period, const SampleRecord *s)
{
    const size_t size = YV_DATA_TEXT_SIZE;
    if (s->frequency == 1)
        std::snprintf(buf, size, "%4d", year);
    else if (IGetcT(s) <= 9999 && s->frequency <= 9)
        std::snprintf(buf, size, "%4d(%d)", year, period);
    else if (IGetcT(s) <= 9999 && s->frequency <= 99)
        std::snprintf(buf, size, "%4d(%2d)", year, period);
    else
        std::snprintf(buf, size, "%5d(%3d)", year, period);
    return buf;
}

char *StrSampleObs(char *buf, int t, const SampleRecord *s)
{
    return StrSampleYearPeriod(buf, IObsYear(t, s), IObsPeriod(t, s), s);
}

// A negative t1 or t2 stands for the sample's own start or end.
char *StrSample(char *buf, int t1, int t2, const SampleRecord *s)
{
    char start[YV_DATA_TEXT_SIZE], end[YV_DATA_TEXT_SIZE];
    if (t1 < 0)
        StrSampleYearPeriod(start, s->year1, s->period1, s);
    else
        StrSampleObs(start, t1, s);
    if (t2 < 0)
        StrSampleYearPeriod(end, s->year2, s->period2, s);
    else
        StrSampleObs(end, t2, s);
    std::snprintf(buf, YV_DATA_TEXT_SIZE, "%.38s - %.38s", start, end);
    return buf;
}

char *StrSampleFreq(char *buf, const SampleRecord *s)
{
    const size_t size = YV_DATA_TEXT_SIZE;
    switch (s->frequency) {
    case 1:
        // Undated data also have frequency 1 and are told apart by an early start year, such as
        // the year 1 a sheet without dates is given on loading.
        std::snprintf(buf, size, "%s", s->year1 < 1801 ? "Undated" : "Annual");
        break;
    case 4:
        std::snprintf(buf, size, "Quarterly");
        break;
    case 12:
        std::snprintf(buf, size, "Monthly");
        break;
    case 52:
        std::snprintf(buf, size, "Weekly (52/year)");
        break;
    default:
        std::snprintf(buf, size, "Frequency %d", s->frequency);
        break;
    }
    return buf;
}

// With fullText a selection that covers everything is named in words instead of by its dates.
char *StrSubSample(char *buf, const SubSampleRecord *sub, int fullText)
{
    if (!sub->dated) {
        const int t1 = IDateObs(sub->subYear1, sub->subPeriod1, &sub->full);
        const int t2 = IDateObs(sub->subYear2, sub->subPeriod2, &sub->full);
        // Compared as observation numbers, so that differently written but equal periods still
        // count as the full sample.
        if (fullText && t1 == 0 && t2 == IGetcT(&sub->full) - 1)
            std::snprintf(buf, YV_DATA_TEXT_SIZE, "full sample");
        else
            StrSample(buf, t1, t2, &sub->full);
        return buf;
    }
    // Exact equality is enough here, since DbInitSubSample copies the full dates unchanged into
    // the selection.
    if (fullText && sub->subFirstDate == sub->firstDate && sub->subLastDate == sub->lastDate) {
        std::snprintf(buf, YV_DATA_TEXT_SIZE, "full sample");
        return buf;
    }
    char first[YV_DATA_TEXT_SIZE], last[YV_DATA_TEXT_SIZE];
    Dbl2DateStr(first, sub->subFirstDate, 0, 0, 0);
    Dbl2DateStr(last, sub->subLastDate, 0, 0, 0);
    std::snprintf(buf, YV_DATA_TEXT_SIZE, "%.38s - %.38s", first, last);
    return buf;
}

char *StrSubSampleStart(char *buf, const SubSampleRecord *sub, int withWeekday)
{
    // Undated data have no weekday, so withWeekday has no effect on them.
    if (!sub->dated)
        return StrSampleYearPeriod(buf, sub->subYear1, sub->subPeriod1, &sub->full);
    return Dbl2DateStr(buf, sub->subFirstDate, withWeekday, 0, 0);
}

} // extern "C"
