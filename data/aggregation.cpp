// Aggregation of a database over time to a lower frequency: daily to weekly,
// weekly to 28-day periods, and on to months, quarters, half-years and
// years, by the last value, the value nearest the middle, mean, sum,
// maximum or minimum.
#include "data/data_internal.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/intmath.h"
#include "yvsort.h"
#include "yvstring.h"
#include "yvtime.h"

namespace {

// Turns each source observation into a calendar day, cuts the run of days into periods of the
// target level, and writes one value per period and variable into an empty destination. dayOf
// supplies the calendar fields, isNew compares neighbouring days to find where a period starts,
// and distance ranks days for the middle observation. FDbAggregateTime uses them in that order,
// then fixes the output sample before it fills the columns. Levels are computed and compared as
// numbers, so the enumerators must stay ordered from fine to coarse.
enum Level { DAY, WEEK, DAYS28, MONTH, QUARTER, HALF, YEAR };

struct Day {
    int jd;      // day number
    int y, m, d; // calendar date
    int weekday; // 1 Sunday .. 7 Saturday
    int index28; // 28-day period of the year, 0 .. 12
    bool dated;  // takes part in the choice of the middle observation
};

Day dayOf(int jd, bool dated)
{
    Day day{};
    day.jd = jd;
    GetDateFromJulian(jd, &day.y, &day.m, &day.d);
    day.weekday = GetDayOfWeekFromJulian(jd);
    // Integer division truncates toward zero, so up to 27 days before the start of week 1 still
    // fall in period 0. The cap puts day 364 onward (364 / 28 = 13) into period 12.
    const int index = (jd - GetWeekOfYear(day.y, 1)) / 28;
    day.index28 = index > 12 ? 12 : index;
    day.dated = dated;
    return day;
}

// December is answered directly because the subtraction would need a month 13.
int daysInMonth(int y, int m) { return m == 12 ? 31 : GetJulianDay(y, m + 1, 1) - GetJulianDay(y, m, 1); }

// Whether `now` starts a new period of the level after `before`.
bool isNew(int level, const Day &before, const Day &now)
{
    // A week turns when the weekday fails to advance, as from Friday (6) to Monday (2), or when
    // seven days have passed, as from a Monday to the Wednesday of the next week.
    const bool newWeek = now.weekday <= before.weekday || now.jd - before.jd >= 7;
    switch (level) {
    case DAY:
        return now.jd != before.jd;
    case WEEK:
        return newWeek;
    case DAYS28:
        // The gap test catches the same index recurring in a later year, which index28 alone would
        // not show.
        return now.index28 != before.index28 || (newWeek && now.jd - before.jd >= 28);
    case MONTH:
        return now.m != before.m || now.y != before.y;
    case QUARTER:
        return (now.m - 1) / 3 != (before.m - 1) / 3 || now.y != before.y;
    case HALF:
        return (now.m <= 6) != (before.m <= 6) || now.y != before.y;
    default:
        return now.y != before.y;
    }
}

// Distance of a day from the middle of its period at the level.
int distance(int level, const Day &day)
{
    const int wd = std::abs(4 - day.weekday);
    // Days 12 to 18 cost nothing and each day outside them costs 4, more than the weekday's
    // largest share of 3. Friday the 10th scores 2 + 8 = 10.
    const int dayPart = day.d < 12 ? (12 - day.d) * 4 : day.d > 18 ? (day.d - 18) * 4 : 0;
    switch (level) {
    case WEEK:
        return wd;
    case DAYS28:
        return std::abs(day.jd - (GetWeekOfYear(day.y, 1) + 28 * day.index28 + 14));
    case HALF:
        return std::abs(day.jd - GetJulianDay(day.y, day.m <= 6 ? 4 : 10, 1));
    case YEAR:
        return std::abs(day.jd - GetJulianDay(day.y, 7, 1));
    case QUARTER:
        // Without the penalty a score reaches at most 3 + 52 = 55, on the 31st, so 124 makes every
        // day of the quarter's middle month beat those of the other two.
        return wd + dayPart + (day.m % 3 == 2 ? 0 : 124);
    default:
        return wd + dayPart;
    }
}

// The period number of a date in a regular sample at the level.
int periodOf(int level, const Day &day)
{
    switch (level) {
    case DAYS28:
        return day.index28 + 1;
    case MONTH:
        return day.m;
    case QUARTER:
        return (day.m - 1) / 3 + 1;
    case HALF:
        return day.m <= 6 ? 1 : 2;
    default:
        return 1;
    }
}

// Must agree with periodOf, whose numbers run from 1 to the frequency given here.
int frequencyOf(int level)
{
    switch (level) {
    case DAYS28:
        return 13;
    case MONTH:
        return 12;
    case QUARTER:
        return 4;
    case HALF:
        return 2;
    default:
        return 1;
    }
}

// Indexes of source observations, both ends inclusive; chosen stays -1 when no observation of the
// period has a date.
struct Period {
    int first, last, chosen;
};

// Closes a destination that has an id above 0, so after such a failure the caller must not go on
// using it.
int fail(Database *dst)
{
    if (dst->iId > 0)
        DbClose(dst);
    return 0;
}

} // namespace

extern "C" {

int FDbAggregateTime(Database *src, Database *dst, int steps, int method)
{
    if (src == nullptr || method < DB_AGG_LAST || method > DB_AGG_MINIMUM || dst == nullptr)
        return 0;
    if (dst->cVar != 0 || src->cT < 1 || steps < 0)
        return fail(dst);
    const bool dated = FDbIsDated(src) != 0;
    const int perWeek = IDbObsPerWeek(src);
    const int perYear = IDbObsPerYear(src);
    // Each test that holds moves the start one level coarser, so steps = 0 means the next level
    // above the source. With one observation a week and 52 a year the first two hold, giving
    // DAYS28; steps = 1 then gives MONTH.
    const int level =
        steps + (perWeek < 8) + (perWeek < 2) + (perYear < 14) + (perYear < 13) + (perYear < 5) + (perYear < 3);
    if (level > YEAR)
        return fail(dst);
    if (!dated && (perYear < 2 || (perYear < 14 && level == MONTH)))
        return fail(dst);
    const bool dayWeights = level == MONTH && (perWeek == 1 || perYear == 13);

    // Day numbers of the source observations.
    const int cT = src->cT;
    std::vector<Day> days(static_cast<size_t>(cT));
    for (int t = 0; t < cT; ++t) {
        if (dated) {
            const double date = src->mData[0][t];
            if (IsDbMissing(date)) {
                // A missing date repeats the previous day, so the next dated observation is still
                // compared with the last known date. Clearing the flag keeps this row from opening
                // a period or being chosen as the middle.
                days[t] = days[t > 0 ? t - 1 : 0];
                days[t].dated = false;
                continue;
            }
            const int jd = IDoubleToInt(std::trunc(date));
            // Equal dates pass; only a step backwards is refused, since the periods are built in a
            // single forward pass.
            if (t > 0 && jd < days[t - 1].jd) {
                DbError("Dates must be increasing");
                return fail(dst);
            }
            days[t] = dayOf(jd, true);
        } else {
            const int year = IObsYear(t, &src->sample);
            const int period = IObsPeriod(t, &src->sample);
            const int jan1 = GetJulianDay(year, 1, 1);
            // An undated observation is placed at the middle of its period. For quarter 2 of a
            // 365-day year that is 365 / 4 = 91, then 1.5 * 91 cut to 136 days after 1 January, in
            // mid-May.
            const int perPeriod = (GetJulianDay(year + 1, 1, 1) - jan1) / src->sample.frequency;
            days[t] = dayOf(jan1 + IDoubleToInt(std::trunc((period - 0.5) * perPeriod)), true);
        }
    }

    // Output periods: first, last and middle observation of each.
    std::vector<Period> periods;
    for (int t = 0; t < cT; ++t) {
        if (t == 0 || (days[t].dated && isNew(level, days[t - 1], days[t])))
            periods.push_back(Period{t, t, -1});
        Period &p = periods.back();
        p.last = t;
        // The strict comparison keeps the earlier of two equally near observations.
        if (days[t].dated && (p.chosen < 0 || distance(level, days[t]) < distance(level, days[p.chosen])))
            p.chosen = t;
    }
    const int n = static_cast<int>(periods.size());

    // The output sample and the observation of each period in it.
    SampleRecord sample;
    std::vector<int> target(static_cast<size_t>(n));
    const bool regular = dated && level >= DAYS28;
    if (regular) {
        const Day &first = days[0];
        const Day &last = days[cT - 1];
        sample = SampleRecord{first.y, periodOf(level, first), last.y, periodOf(level, last), frequencyOf(level)};
        for (int k = 0; k < n; ++k) {
            const Day &end = days[periods[k].last];
            // The position comes from the date, not from k, so a calendar period without
            // observations keeps its place in the sample as a gap.
            target[k] = IDateObs(end.y, periodOf(level, end), &sample);
        }
    } else if (dated) {
        // Daily and weekly output of a dated source is merely numbered 1 to n; its date column
        // stays and tells the periods apart.
        sample = SampleRecord{1, 1, n, 1, 1};
        for (int k = 0; k < n; ++k)
            target[k] = k;
    } else {
        const int frequency = level == QUARTER ? 4 : level == HALF ? 2 : level == MONTH ? 12 : 1;
        const int period = frequency == 1 ? 1 : periodOf(level, days[0]);
        sample = SampleRecord{days[0].y, period, days[0].y, period, frequency};
        SetSampleEnd(&sample, n);
        for (int k = 0; k < n; ++k)
            target[k] = k;
    }
    const int count = IGetcT(&sample);
    if (count < 1)
        return fail(dst);

    DbSetSample(dst, &sample);
    if (IDbAdd(dst, src->cVar) < 0)
        return fail(dst);
    for (int i = 0; i < src->cVar; ++i) {
        FDbRenameVar(dst, i, src->asVarNames[i], 0);
        const DbVarType &type = src->aVarType[i];
        char **labels =
            type.iKind == DB_VAR_CHOICE && type.asChoices ? StrTabDup(type.asChoices, type.cChoices) : nullptr;
        // The copied labels are freed here only if DbSetVarType refuses them.
        if (!DbSetVarType(dst, i, type.iKind, labels, labels ? type.cChoices : 0) && labels)
            StrTabFree(labels, type.cChoices);
    }

    DbMakeWritable(dst, 0, dst->cVar - 1);
    dst->fModified = 1;
    for (int i = 0; i < src->cVar; ++i) {
        const double *x = src->mData[i];
        double *out = dst->mData[i];
        for (int k = 0; k < n; ++k) {
            if (target[k] < 0 || target[k] >= count)
                continue;
            const Period &p = periods[k];
            double value = DMisNaN();
            // Column 0 of a dated source holds the dates. From DB_AGG_MEAN up it takes the
            // period's last date, as a mean or sum of dates would be no use.
            if (method == DB_AGG_LAST || (method >= DB_AGG_MEAN && dated && i == 0)) {
                value = x[p.last];
            } else if (method == DB_AGG_MIDDLE) {
                if (p.chosen >= 0)
                    value = x[p.chosen];
            } else {
                double sum = 0, weights = 0, extreme = 0;
                int values = 0;
                for (int t = p.first; t <= p.last; ++t) {
                    if (IsDbMissing(x[t]))
                        continue;
                    double w = 1;
                    // Each value is weighted by the days it covers within the month. Weekly values
                    // on the 5th, 12th, 19th and 26th weigh 5, 7, 7 and 7.
                    if (dayWeights)
                        w = values == 0 ? days[t].d : days[t].jd - days[t > 0 ? t - 1 : t].jd;
                    if (values == 0 || (method == DB_AGG_MAXIMUM ? x[t] > extreme : x[t] < extreme))
                        extreme = x[t];
                    sum += w * x[t];
                    weights += w;
                    ++values;
                }
                if (dayWeights && values > 0 && k + 1 < n) {
                    // The rest of the month, valued at the next period's first
                    // observation when that lies in the next month.
                    const Day &end = days[p.last];
                    const int next = periods[k + 1].first;
                    const Day &start = days[next];
                    const bool nextMonth = (start.y == end.y && start.m == end.m + 1) ||
                        (start.y == end.y + 1 && start.m == 1 && end.m == 12);
                    if (nextMonth && !IsDbMissing(x[next])) {
                        // Continuing that example, a 31-day month has 31 - 26 = 5 days left, so
                        // the weights add up to 31. The last period has no successor and goes
                        // without this share.
                        const double w = daysInMonth(end.y, end.m) - end.d;
                        sum += w * x[next];
                        weights += w;
                    }
                }
                if (values > 0) {
                    if (method == DB_AGG_MEAN)
                        value = sum / weights;
                    else if (method == DB_AGG_SUM)
                        value = dayWeights ? sum / 7 : sum;
                    else
                        value = extreme;
                }
            }
            out[target[k]] = value;
        }
    }
    // The date column goes only now, because the loop above relies on source and destination
    // columns having the same index.
    if (regular && dated)
        DbDel(dst, 0);
    return 1;
}

} // extern "C"
