// Sample changes of a database (new sample, extension, deletion of
// observations), the dates of dated databases and their texts.
#include "data/data_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "yvsort.h"
#include "yvtime.h"

namespace {

// The two limits act differently: DbSetSample shortens a sample beyond this one, while FDbExtend
// refuses a count beyond the other.
constexpr int kMaxObsSample = 100000000;
constexpr int kMaxObsExtend = 99999999;

// Working-day index of a day: 0 Monday .. 6 Sunday.
int workingDay(double date)
{
    // The floor drops the time of day. Sunday comes out as -1 and is moved behind Saturday, so
    // that the working days of a week are the indexes below nDays.
    int w = GetDayOfWeekFromJulian(IDoubleToInt(std::floor(date))) - 2;
    return w == -1 ? 6 : w;
}

// The date after (step 1) or before (step -1) `date` in a week of nDays
// working days; weekly data step by 7 days, dated data with fewer than one
// observation a week by the spacing given.
double nextDate(double date, int step, int nDays, double spacing)
{
    if (nDays < 1)
        return date + step * spacing;
    if (nDays == 1 || nDays >= 7)
        return date + step * (nDays == 1 ? 7 : 1);
    // Steps over the days outside the working week: with nDays = 5, the day after a Friday passes
    // indexes 5 and 6 and ends on Monday, three days on. Any time of day is kept.
    double next = date + step;
    while (workingDay(next) >= nDays)
        next += step;
    return next;
}

// The average distance between dates in whole days, at least 1: three dates spanning 61 days give
// 30.5, rounded to 31. A missing first or last date fails the comparison and also gives 1.
double meanSpacing(const Database *db)
{
    if (db->cT < 2)
        return 1.0;
    const double spacing = std::floor((db->mData[0][db->cT - 1] - db->mData[0][0]) / (db->cT - 1) + 0.5);
    return spacing >= 1.0 ? spacing : 1.0;
}

// The date fill of variable 0: backward from tBack down to 0, forward from
// tFwd to the end; written directly or through DbSetValue (with undo).
void fillDates(Database *db, int tBack, int tFwd, int nDays, bool direct, double spacing)
{
    if (db->cVar < 1 || db->cT < 1)
        return;
    // Direct writing is for a caller that has already recorded an undo snapshot.
    auto put = [&](double date, int t) {
        if (direct)
            db->mData[0][t] = date;
        else
            DbSetValue(db, date, 0, t);
    };
    // The date at tFwd is the anchor: it is read but not changed, and without a valid one there is
    // nothing to count from. Each new date builds on the one before it.
    if (tFwd >= 0 && tFwd < db->cT && !IsDbMissing(db->mData[0][tFwd])) {
        double d = db->mData[0][tFwd];
        for (int t = tFwd + 1; t < db->cT; ++t) {
            d = nextDate(d, 1, nDays, spacing);
            put(d, t);
        }
    }
    if (tBack >= 1 && tBack < db->cT && !IsDbMissing(db->mData[0][tBack])) {
        double d = db->mData[0][tBack];
        for (int t = tBack - 1; t >= 0; --t) {
            d = nextDate(d, -1, nDays, spacing);
            put(d, t);
        }
    }
}

// Gives every variable a new vector of n observations: observation t of the
// new vector takes old observation source[t] (or stays missing for -1).
// A variable whose vector cannot be made is deleted with all after it.
void rebuildVectors(Database *db, const std::vector<int> &source, const char *failure)
{
    const int n = static_cast<int>(source.size());
    for (int i = 0; i < db->cVar; ++i) {
        // The whole copy is made before the old vector is given up, because src still points into
        // it.
        DsValue *h = AllocDsVector(n);
        if (h == nullptr) {
            DbError("%s", failure);
            // The variables before i already have their new length, so dropping i and all later
            // ones leaves the rest consistent with the new count set below.
            for (int j = db->cVar - 1; j >= i; --j)
                DbFreeVarContents(db, j);
            db->cVar = i;
            break;
        }
        double *dst = GetDsVectorData(h);
        const double *src = db->mData[i];
        for (int t = 0; t < n; ++t)
            if (source[t] >= 0)
                dst[t] = src[source[t]];
        StopDataLease(db->ahVar[i]);
        db->ahVar[i] = h;
        DbRefreshData(db, i);
        db->aiVarFlags[i] |= DB_FLAG_CHANGED;
    }
    db->cT = n;
}

// Keeps the observations marked in keep.
void keepObservations(Database *db, const std::vector<char> &keep)
{
    std::vector<int> source;
    for (int t = 0; t < db->cT; ++t)
        if (keep[t])
            source.push_back(t);
    // The snapshot has to be taken before the vectors are replaced, as it must hold the old
    // observations.
    DbRecordUndo(db, UNDO_SNAPSHOT, 0, 0);
    db->fModified = 1;
    rebuildVectors(db, source, "Not enough memory: variables lost, exit or check data!");
    // The sample keeps its start and only gets shorter, so after a deletion in the middle the
    // later observations move to earlier sample dates.
    SetSampleEnd(&db->sample, db->cT);
    DbNotify(db, 0);
}

// An observation number outside the database is moved to the nearest end; missing is returned only
// when there is no first variable, no observation, or when the stored date is itself missing.
double dateAt(const Database *db, int t)
{
    if (db == nullptr || db->cVar < 1 || db->cT < 1)
        return DMisNaN();
    if (t < 0)
        t = 0;
    if (t >= db->cT)
        t = db->cT - 1;
    return db->mData[0][t];
}

} // namespace

extern "C" {

void DbSetSample(Database *db, const SampleRecord *sample)
{
    if (db == nullptr || sample == nullptr)
        return;
    // Setting the same sample again leaves no undo record, no modified mark and no notification.
    if (std::memcmp(&db->sample, sample, sizeof(SampleRecord)) == 0)
        return;
    DbRecordUndo(db, UNDO_SAMPLE, 0, 0);
    db->fModified = 1;
    db->sample = *sample;
    // IGetcT saturates, so even an enormous sample compares correctly here. The start is kept and
    // the end moved.
    if (IGetcT(&db->sample) > kMaxObsSample) {
        DbWarning("Truncated number of observations to %d", kMaxObsSample);
        SetSampleEnd(&db->sample, kMaxObsSample);
    }
    const int count = IGetcT(&db->sample);
    db->cT = count > 0 ? count : 0; // a reversed sample holds nothing
    DbNotify(db, 1);
}

// Adds observations at either end; negative numbers remove them instead. Returns 0 with the
// database untouched when the new count is out of bounds.
int FDbExtend(Database *db, int nBefore, int nAfter)
{
    if (db == nullptr)
        return 0;
    if (nBefore == 0 && nAfter == 0)
        return 1;
    const int oldCount = db->cT;
    const long long count = static_cast<long long>(nBefore) + oldCount + nAfter;
    if (count > kMaxObsExtend) {
        DbError("Unable to extend database: exceeds maximum");
        return 0;
    }
    if (count < 1) {
        DbError("No observations left");
        return 0;
    }
    // These are read from the old dates and so must come before the rebuild, which puts missing
    // dates in the new rows and would spoil the spacing.
    const bool dated = FDbIsDated(db);
    const int nDays = IDbObsPerWeek(db);
    const double spacing = dated ? meanSpacing(db) : 1.0;
    DbRecordUndo(db, UNDO_SNAPSHOT, 0, 0);
    db->fModified = 1;
    std::vector<int> source(static_cast<size_t>(count), -1);
    // With nBefore = 2, three old observations and nAfter = 1, source becomes -1, -1, 0, 1, 2, -1.
    // Old observations pushed out by a negative number are skipped.
    for (int t = 0; t < oldCount; ++t) {
        const long long to = static_cast<long long>(t) + nBefore;
        if (to >= 0 && to < count)
            source[static_cast<size_t>(to)] = t;
    }
    rebuildVectors(db, source, "Not enough memory for extension: variables lost, exit or check data!");
    if (dated && db->cVar > 0) {
        // The last old observation in the new numbering, 2 + 3 - 1 = 4 in that example. Dates are
        // filled forward from it, and backward from nBefore, where the first old one now lies; 0
        // and -1 switch a direction off.
        const int lastOld = nBefore + oldCount - 1;
        fillDates(db, nBefore >= 1 ? nBefore : 0, nAfter > 0 ? lastOld : -1, nDays, true, spacing);
        SetSampleEnd(&db->sample, db->cT);
    } else {
        // The start must be moved first, while the end is still the old one and the count leaves
        // out nAfter. Quarterly 1990(1) to 1990(3) with 2 before and 1 after first becomes 1989(3)
        // to 1990(3), then ends in 1990(4).
        if (nBefore != 0)
            SetSampleStart(&db->sample, nBefore + oldCount);
        if (nAfter != 0)
            SetSampleEnd(&db->sample, db->cT);
    }
    DbNotify(db, 0);
    return 1;
}

// Fills dates into observations that already exist, through DbSetValue. The mean spacing matters
// only when nDays is below 1.
void DbExtendSample(Database *db, int tBack, int tFwd, int nDays)
{
    if (db != nullptr)
        fillDates(db, tBack, tFwd, nDays, false, FDbIsDated(db) ? meanSpacing(db) : 1.0);
}

// Deletes t1 to t2, both included, after cutting the range to the database. A range that covers
// everything is refused, so at least one observation remains.
void DbDeleteObs(Database *db, int t1, int t2)
{
    if (db == nullptr)
        return;
    if (t1 < 0)
        t1 = 0;
    if (t2 > db->cT - 1)
        t2 = db->cT - 1;
    if (t2 < t1)
        return;
    if (t2 - t1 + 1 >= db->cT) {
        DbError("Delete skipped: there would be no observations left");
        return;
    }
    std::vector<char> keep(static_cast<size_t>(db->cT), 1);
    for (int t = t1; t <= t2; ++t)
        keep[t] = 0;
    keepObservations(db, keep);
}

// Deletes the observations where variable i is missing and, unless missingOnly is set, also those
// where it is zero.
void DbDeleteIf(Database *db, int i, int missingOnly)
{
    if (db == nullptr || i < 0 || i >= db->cVar)
        return;
    int kept = 0;
    std::vector<char> keep(static_cast<size_t>(db->cT > 0 ? db->cT : 0), 0);
    for (int t = 0; t < db->cT; ++t) {
        const double x = db->mData[i][t];
        keep[t] = !IsDbMissing(x) && (missingOnly || x != 0.0);
        kept += keep[t];
    }
    if (db->cT < 1 || kept == 0) {
        DbError("Delete skipped: there would be no observations left");
        return;
    }
    // Leaves before keepObservations, so that a deletion without effect records no undo snapshot.
    if (kept == db->cT) {
        DbWarning("No observations to delete");
        return;
    }
    keepObservations(db, keep);
}

double DbGetDate(const Database *db, int t) { return dateAt(db, t); }
double DbGetFirstDate(const Database *db) { return dateAt(db, 0); }
double DbGetLastDate(const Database *db) { return db ? dateAt(db, db->cT - 1) : DMisNaN(); }
void DbSetDate(Database *db, double date, int t) { DbSetValue(db, date, 0, t); }

// Finds the first date that is not before d, for dates in ascending order. A d after the last date
// gives the last observation; -1 is returned only when there are no dates.
int DbFindDate(const Database *db, double d)
{
    if (db == nullptr || db->cT < 1 || db->cVar < 1)
        return -1;
    if (db->cT == 1)
        return 0;
    const double *dates = db->mData[0];
    if (d > dates[db->cT - 2])
        return db->cT - 1;
    if (dates[0] >= d)
        return 0;
    int t = 1;
    // The negated comparison also steps over missing dates, for which every comparison is false.
    while (t < db->cT - 1 && !(dates[t] >= d))
        ++t;
    return t;
}

int DbFindDates(const Database *db, int *t1, int *t2, double d1, double d2)
{
    *t1 = 0;
    *t2 = -1;
    // The outputs already describe an empty range, from 0 to -1, for the paths that find nothing.
    if (db == nullptr)
        return 0;
    // Without dates, d1 and d2 are read as years and stand for period 1 of each; the results may
    // lie outside the sample.
    if (!FDbIsDated(db)) {
        *t1 = IDateObs(IDoubleToInt(std::trunc(d1)), 1, &db->sample);
        *t2 = IDateObs(IDoubleToInt(std::trunc(d2)), 1, &db->sample);
        return *t2 - *t1 + 1;
    }
    const double *dates = db->mData[0];
    int first = 0;
    // The small tolerance, used at both ends, lets a date that differs from the limit only by
    // rounding still match.
    while (first < db->cT && !(dates[first] >= d1 - 6e-9))
        ++first;
    *t1 = first; // past the end when every date lies before d1
    for (int t = db->cT - 1; t >= 0; --t) {
        if (dates[t] <= d2 + 6e-9) {
            *t2 = t;
            break;
        }
    }
    return *t2 - *t1 + 1;
}

// For dated data this is the count divided by the years spanned, rounded; the + 1 includes the
// last day in the span.
int IDbObsPerYear(const Database *db)
{
    if (db == nullptr)
        return 0;
    if (!FDbIsDated(db))
        return db->sample.frequency;
    const double span = (DbGetLastDate(db) - DbGetFirstDate(db) + 1) / 365.25;
    return IDoubleToInt(std::floor(db->cT / span + 0.5));
}

int IDbObsPerWeek(const Database *db)
{
    if (db == nullptr)
        return 0;
    if (!FDbIsDated(db))
        return db->sample.frequency == 52 ? 1 : 0;
    // Fifty working days over ten weeks span 68 days or 9.71 weeks, giving 5.15 and so 5.
    // Observations more than about two weeks apart round to 0, which nextDate takes as a cue to
    // use the spacing.
    const double span = (DbGetLastDate(db) - DbGetFirstDate(db) + 1) / 7;
    return IDoubleToInt(std::floor(db->cT / span + 0.5));
}

char *DbStrSampleFreq(const Database *db, char *buf)
{
    if (!FDbIsDated(db))
        return StrSampleFreq(buf, &db->sample);
    const int perWeek = IDbObsPerWeek(db);
    if (perWeek >= 2)
        std::snprintf(buf, YV_DATA_TEXT_SIZE, "Daily (%d days/week)", perWeek);
    else
        std::snprintf(buf, YV_DATA_TEXT_SIZE, "%s", perWeek == 1 ? "Weekly" : "Dated");
    return buf;
}

char *DbStrSample(const Database *db, char *buf, int t1, int t2)
{
    if (!FDbIsDated(db))
        return StrSample(buf, t1, t2, &db->sample);
    char first[YV_DATA_TEXT_SIZE], last[YV_DATA_TEXT_SIZE];
    Dbl2DateStr(first, DbGetDate(db, t1), 1, 0, 0);
    Dbl2DateStr(last, DbGetDate(db, t2), 1, 0, 0);
    // Each text is cut to 38 characters, so that the pair with its separator takes at most 79.
    std::snprintf(buf, YV_DATA_TEXT_SIZE, "%.38s - %.38s", first, last);
    return buf;
}

char *DbStrSampleObs(const Database *db, char *buf, int t)
{
    if (!FDbIsDated(db))
        return StrSampleObs(buf, t, &db->sample);
    // Checked here because DbGetDate would move the number to the nearest end and show the date of
    // another observation.
    if (t < 0 || t >= db->cT) {
        std::snprintf(buf, YV_DATA_TEXT_SIZE, "?");
        return buf;
    }
    return Dbl2DateStr(buf, DbGetDate(db, t), 0, 0, 0);
}

// Sets the full range from the database and keeps the selection in prev when it is of the same
// kind and still fits; otherwise the selection becomes the full range.
void DbInitSubSample(const Database *db, SubSampleRecord *sub, const SubSampleRecord *prev)
{
    std::memset(sub, 0, sizeof *sub);
    if (FDbIsDated(db)) {
        sub->dated = 1;
        sub->firstDate = DbGetFirstDate(db);
        sub->lastDate = DbGetLastDate(db);
        sub->obsPerWeek = IDbObsPerWeek(db);
        // The earlier selection must be in order and lie within the new dates. Missing dates fail
        // these comparisons and lead to the full range.
        if (prev != nullptr && prev->dated && sub->firstDate <= prev->subFirstDate &&
            prev->subFirstDate <= prev->subLastDate && prev->subLastDate <= sub->lastDate) {
            sub->subFirstDate = prev->subFirstDate;
            sub->subLastDate = prev->subLastDate;
        } else {
            sub->subFirstDate = sub->firstDate;
            sub->subLastDate = sub->lastDate;
        }
        return;
    }
    sub->dated = 0;
    sub->full = db->sample;
    if (prev != nullptr && !prev->dated && prev->full.frequency == db->sample.frequency) {
        // Gathered into a sample record so that FIsSubSample can test it; equal frequencies were
        // checked first because a period means nothing under another one.
        const SampleRecord previous{prev->subYear1, prev->subPeriod1, prev->subYear2, prev->subPeriod2,
                                    prev->subFrequency};
        if (FIsSubSample(&previous, &sub->full)) {
            sub->subYear1 = previous.year1;
            sub->subPeriod1 = previous.period1;
            sub->subYear2 = previous.year2;
            sub->subPeriod2 = previous.period2;
            sub->subFrequency = previous.frequency;
            return;
        }
    }
    sub->subYear1 = db->sample.year1;
    sub->subPeriod1 = db->sample.period1;
    sub->subYear2 = db->sample.year2;
    sub->subPeriod2 = db->sample.period2;
    sub->subFrequency = db->sample.frequency;
}

// Undated selections are numbered from the start of sub->full, the sample stored when the
// sub-sample was set up, and not from the database's present sample.
int DbGetSubSample(const Database *db, int *t1, int *t2, const SubSampleRecord *sub)
{
    if (!sub->dated) {
        *t1 = IDateObs(sub->subYear1, sub->subPeriod1, &sub->full);
        *t2 = IDateObs(sub->subYear2, sub->subPeriod2, &sub->full);
        return *t2;
    }
    return DbFindDates(db, t1, t2, sub->subFirstDate, sub->subLastDate);
}

} // extern "C"
