// Sample changes of databases (new sample, extension, deletion of
// observations), dates of dated databases, and aggregation over time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data_test_util.h"
#include "yvsort.h"
#include "yvtime.h"

using yvtest::DataLayerTest;

namespace {

using Names = std::vector<std::string>;

// The formatted text is copied into a std::string before the local buffer goes out of scope, so
// the result can be compared directly with a literal. With these flags the text carries the
// weekday, as in "2020-01-02 Thu", which lets a test check skipped weekends at a glance.
std::string dateText(double x)
{
    char buf[YV_DATA_TEXT_SIZE];
    return Dbl2DateStr(buf, x, 1, 0, 0);
}

// In this numbering 1 and 7 are the two weekend days, so 2 to 6 run from Monday to Friday.
bool isWorkingDay(int jd) { return GetDayOfWeekFromJulian(jd) != 1 && GetDayOfWeekFromJulian(jd) != 7; }

} // namespace

class DataSampleChanges : public DataLayerTest {
protected:
    // A dated database: variable 0 the dates from first to last (working days
    // only when workingDays is set, else every `step` days), variable 1
    // ("X") holding 1, 2, 3, ...
    static Database *dated(const char *name, int first, int last, bool workingDays, int step = 1)
    {
        // The dates are collected first because their number fixes the sample, and the sample is
        // set before the columns are filled.
        std::vector<double> dates;
        for (int jd = first; jd <= last; jd += step)
            if (!workingDays || isWorkingDay(jd))
                dates.push_back(jd);
        Database *db = DbOpen(name, 0);
        // The sample runs from 1 to the number of dates at frequency 1, so cT equals dates.size()
        // and the fill loop below stays within the vector. The calendar comes from variable 0, not
        // from these years.
        const SampleRecord s{1, 1, static_cast<int>(dates.size()), 1, 1};
        DbSetSample(db, &s);
        IDbPutVar(db, "Date");
        IDbPutVar(db, "X");
        // The type makes variable 0 the date variable. Without it the column would hold plain
        // numbers and the database would count as undated.
        DbSetVarType(db, 0, DB_VAR_DATE, nullptr, 0);
        for (int t = 0; t < db->cT; ++t) {
            db->mData[0][t] = dates[t];
            db->mData[1][t] = t + 1;
        }
        return db;
    }
    // An undated database over the sample with "X" holding 1, 2, 3, ...
    static Database *undated(const char *name, SampleRecord s)
    {
        // The number of observations follows from the sample, so the loop below is bounded by cT
        // and not by a count from the caller. For example, 1996(1) to 2005(1) at frequency 4 gives
        // 37 values, 1 to 37.
        Database *db = DbOpen(name, 0);
        DbSetSample(db, &s);
        IDbPutVar(db, "X");
        for (int t = 0; t < db->cT; ++t)
            db->mData[0][t] = t + 1;
        return db;
    }
    // Copies a whole column so that it can be compared in one expectation. It suits columns
    // without missing values, because a NaN does not compare equal to itself; missing results are
    // tested with IsDbMissing.
    static std::vector<double> values(const Database *db, int i)
    {
        return std::vector<double>(db->mData[i], db->mData[i] + db->cT);
    }
};

TEST_F(DataSampleChanges, ExtendingAnUndatedDatabase)
{
    Database *db = undated("a", SampleRecord{1996, 1, 2005, 1, 1});
    DbStartUndo(db);
    // Extending by nothing succeeds but leaves no undo step, so the two steps counted further down
    // belong to the two real changes.
    EXPECT_EQ(FDbExtend(db, 0, 0), 1);
    EXPECT_EQ(DbUndoCount(db), 0);
    // Two observations go in front and three behind: 10 + 2 + 3 = 15, from 1996 - 2 = 1994 to 2005
    // + 3 = 2008. The old values move up by two places, from 0..9 to 2..11, and the new places
    // hold missing values.
    EXPECT_EQ(FDbExtend(db, 2, 3), 1);
    EXPECT_EQ(db->cT, 15);
    EXPECT_EQ(db->sample.year1, 1994);
    EXPECT_EQ(db->sample.year2, 2008);
    EXPECT_TRUE(IsDbMissing(db->mData[0][0]));
    EXPECT_EQ(db->mData[0][2], 1);
    EXPECT_EQ(db->mData[0][11], 10);
    EXPECT_TRUE(IsDbMissing(db->mData[0][14]));
    // A negative count removes observations. The three taken from the front are the two missing
    // ones just added and the value 1 of 1996, so the sample starts in 1997 with the value 2.
    EXPECT_EQ(FDbExtend(db, -3, 0), 1);
    EXPECT_EQ(db->cT, 12);
    EXPECT_EQ(db->sample.year1, 1997);
    EXPECT_EQ(db->mData[0][0], 2);
    EXPECT_EQ(DbUndoCount(db), 2);
    // The steps are undone in reverse order, first the shortening and then the extension, which
    // must bring back both the sample and the values.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(db->cT, 10);
    EXPECT_EQ(db->sample.year1, 1996);
    EXPECT_EQ(db->sample.year2, 2005);
    EXPECT_EQ(db->mData[0][9], 10);

    // Here 10 + 99999990 makes exactly 100000000, and a total that reaches this figure is already
    // refused. The next call would remove 5 + 5 = 10 observations, which is the whole sample. Both
    // return 0 and leave the database as it was.
    EXPECT_EQ(FDbExtend(db, 0, 99999990), 0);
    EXPECT_EQ(FDbExtend(db, -5, -5), 0);
    EXPECT_EQ(messages(), (Names{"Error: Unable to extend database: exceeds maximum", "Error: No observations left"}));
    EXPECT_EQ(db->cT, 10);

    // With four periods a year the ends must carry across years: three quarters before 1996(1) is
    // 1995(2), and two quarters before 2005(1) is 2004(3). The count is 37 + 3 - 2 = 38.
    Database *quarterly = undated("q", SampleRecord{1996, 1, 2005, 1, 4});
    EXPECT_EQ(FDbExtend(quarterly, 3, -2), 1);
    EXPECT_EQ(quarterly->sample.year1, 1995);
    EXPECT_EQ(quarterly->sample.period1, 2);
    EXPECT_EQ(quarterly->sample.year2, 2004);
    EXPECT_EQ(quarterly->sample.period2, 3);
    EXPECT_EQ(quarterly->cT, 38);
}

TEST_F(DataSampleChanges, ExtendingADatedDatabaseFillsItsDates)
{
    // Working days Monday 2020-01-06 .. Friday 2020-01-31.
    Database *daily = dated("d", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 1, 31), true);
    EXPECT_EQ(IDbObsPerWeek(daily), 5);
    // The new dates follow the five-day rhythm of the data, so the weekends next to both ends are
    // skipped: before Monday 6 January come Friday and Thursday, after Friday 31 January come
    // Monday and Tuesday.
    EXPECT_EQ(FDbExtend(daily, 2, 2), 1);
    EXPECT_EQ(daily->cT, 24);
    EXPECT_EQ(dateText(daily->mData[0][0]), "2020-01-02 Thu");
    EXPECT_EQ(dateText(daily->mData[0][1]), "2020-01-03 Fri");
    EXPECT_EQ(dateText(daily->mData[0][2]), "2020-01-06 Mon");
    EXPECT_EQ(dateText(daily->mData[0][21]), "2020-01-31 Fri");
    EXPECT_EQ(dateText(daily->mData[0][22]), "2020-02-03 Mon");
    EXPECT_EQ(dateText(daily->mData[0][23]), "2020-02-04 Tue");
    EXPECT_EQ(daily->mData[1][2], 1);
    // The sample of a dated database is numbered anew from 1, so it ends at 20 + 2 + 2 = 24.
    // Shifting both ends, as for undated data, would have given 22.
    EXPECT_EQ(daily->sample.year2, 24);
    EXPECT_TRUE(FDbIsDated(daily));

    // Weekly data on Fridays step by weeks.
    Database *weekly = dated("w", GetJulianDay(2020, 1, 3), GetJulianDay(2020, 3, 27), false, 7);
    EXPECT_EQ(IDbObsPerWeek(weekly), 1);
    EXPECT_EQ(FDbExtend(weekly, 1, 1), 1);
    EXPECT_EQ(dateText(weekly->mData[0][0]), "2019-12-27 Fri");
    EXPECT_EQ(dateText(weekly->mData[0][weekly->cT - 1]), "2020-04-03 Fri");

    // Through DbExtendSample each date is a recorded change.
    Database *seven = dated("s", GetJulianDay(2020, 1, 1), GetJulianDay(2020, 1, 10), false);
    DbStartUndo(seven);
    // These writes go straight to the data and so bypass the undo list. Index 7, 8 January, is
    // then the last known date, and the fill has to continue from it to reach 10 January at index
    // 9.
    seven->mData[0][8] = seven->mData[0][9] = DMisNaN();
    DbExtendSample(seven, 0, 7, 7);
    EXPECT_EQ(dateText(seven->mData[0][9]), "2020-01-10 Fri");
    EXPECT_EQ(DbUndoCount(seven), 1);
    // The fill of both dates is a single step, and undoing it returns to the blanked state, not to
    // the dates that were there before the blanking.
    EXPECT_EQ(DbUndo(seven), 1);
    EXPECT_TRUE(IsDbMissing(seven->mData[0][9]));
}

TEST_F(DataSampleChanges, DeletingObservations)
{
    Database *db = undated("a", SampleRecord{1996, 1, 2005, 1, 1});
    IDbPutVar(db, "Y");
    const double m = DMisNaN();
    // The missing value at index 2 goes with the first deletion by range, so the one at index 7 is
    // left for the deletion by condition. The two zeros tell the two modes of DbDeleteIf apart.
    const double y[] = {0, 1, m, 3, 0, 5, 6, m, 8, 9};
    for (int t = 0; t < 10; ++t)
        db->mData[1][t] = y[t];
    // Both bounds are inclusive: indices 2 and 3 go, which hold 3 and 4 in X. The start of the
    // sample stays, and its end moves from 2005 to 2003 although the removed years lay in the
    // middle.
    DbDeleteObs(db, 2, 3);
    EXPECT_EQ(db->cT, 8);
    EXPECT_EQ(db->sample.year2, 2003);
    EXPECT_EQ(values(db, 0), (std::vector<double>{1, 2, 5, 6, 7, 8, 9, 10}));
    // A range whose end lies before its start removes nothing. The range -5 to 100 in the next
    // call covers all eight observations and is refused as a whole. The two calls together leave
    // one message.
    DbDeleteObs(db, 5, 2);
    DbDeleteObs(db, -5, 100);
    EXPECT_EQ(db->cT, 8);
    EXPECT_EQ(messages(), Names{"Error: Delete skipped: there would be no observations left"});

    DbDeleteIf(db, 1, 1); // drops the missing value of Y
    EXPECT_EQ(values(db, 0), (std::vector<double>{1, 2, 5, 6, 7, 9, 10}));
    DbDeleteIf(db, 1, 1);
    EXPECT_EQ(messages().back(), "Warning: No observations to delete");
    // Y is now 0, 1, 0, 5, 6, 8, 9. The two zeros take the observations with 1 and 5 in X along,
    // since a deletion removes the row from every variable. Five observations from 1996 end in
    // 2000.
    DbDeleteIf(db, 1, 0); // drops the zeros too
    EXPECT_EQ(values(db, 0), (std::vector<double>{2, 6, 7, 9, 10}));
    EXPECT_EQ(values(db, 1), (std::vector<double>{1, 5, 6, 8, 9}));
    EXPECT_EQ(db->sample.year2, 2000);
    // Y becomes zero in all five observations, so the condition matches the whole sample and the
    // deletion is refused with cT unchanged.
    DbSetValueBlock(db, 0, 1, 1, 0, 4);
    DbDeleteIf(db, 1, 0);
    EXPECT_EQ(messages().back(), "Error: Delete skipped: there would be no observations left");
    EXPECT_EQ(db->cT, 5);
}

TEST_F(DataSampleChanges, SettingTheSample)
{
    Database *db = DbOpen("e", 0);
    DbStartUndo(db);
    // A new database already has this sample, so setting it again is no change: nothing is
    // recorded for undo and the database does not become modified.
    const SampleRecord same{1996, 1, 2005, 1, 1};
    DbSetSample(db, &same);
    EXPECT_EQ(DbUndoCount(db), 0);
    EXPECT_FALSE(DbIsModified(db));
    // The database has no variables yet, so this huge sample needs no data columns. The count is
    // cut to the limit by moving the end year; the start stays at 1.
    const SampleRecord huge{1, 1, 200000000, 1, 1};
    DbSetSample(db, &huge);
    EXPECT_EQ(messages(), Names{"Warning: Truncated number of observations to 100000000"});
    EXPECT_EQ(db->cT, 100000000);
    EXPECT_EQ(db->sample.year2, 100000000);
    EXPECT_TRUE(DbIsModified(db));
    // An end before the start gives an empty sample of 0 observations, not the negative count 1990
    // - 2000 + 1 = -9. A variable can still be added to it and gets index 0.
    const SampleRecord reversed{2000, 1, 1990, 1, 1};
    DbSetSample(db, &reversed);
    EXPECT_EQ(db->cT, 0);
    EXPECT_EQ(IDbAdd(db, 1), 0);
    // The first undo takes back the added variable, the second the reversed sample, which returns
    // to the truncated one.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(db->cVar, 0);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(db->cT, 100000000);
}

TEST_F(DataSampleChanges, DatesAndTheirTexts)
{
    Database *db = dated("d", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 1, 31), true);
    const double first = GetJulianDay(2020, 1, 6);
    EXPECT_EQ(DbGetFirstDate(db), first);
    EXPECT_EQ(DbGetLastDate(db), first + 25);
    // Observation numbers outside the sample are moved to the nearest end, so -4 reads the first
    // date and 99 the last.
    EXPECT_EQ(DbGetDate(db, -4), first);
    EXPECT_EQ(DbGetDate(db, 99), first + 25);
    struct Find {
        double d;
        int t;
    };
    // The search gives the first observation dated at or after d, limited to the last one. first +
    // 5 is Saturday 11 January and finds Monday the 13th at index 5; half a day after the first
    // date finds index 1.
    const Find finds[] = {{first - 10, 0}, {first, 0},      {first + 0.5, 1},
                          {first + 5, 5},  {first + 11, 9}, {first + 99, 19}};
    for (const Find &f : finds)
        EXPECT_EQ(DbFindDate(db, f.d), f.t) << f.d;
    int t1, t2;
    EXPECT_EQ(DbFindDates(db, &t1, &t2, first, first + 25), 20);
    EXPECT_EQ(t1, 0);
    EXPECT_EQ(t2, 19);
    // Tuesday 7 January to Monday 13 January covers indices 1 to 5, five working days. A range
    // wholly after or before the data, as in the two calls further down, gives 0.
    EXPECT_EQ(DbFindDates(db, &t1, &t2, first + 1, first + 7), 5);
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t2, 5);
    EXPECT_EQ(DbFindDates(db, &t1, &t2, first + 50, first + 60), 0);
    EXPECT_EQ(DbFindDates(db, &t1, &t2, first - 50, first - 40), 0);

    char buf[YV_DATA_TEXT_SIZE];
    EXPECT_STREQ(DbStrSampleFreq(db, buf), "Daily (5 days/week)");
    EXPECT_STREQ(DbStrSample(db, buf, 0, 99), "2020-01-06 Mon - 2020-01-31 Fri");
    EXPECT_STREQ(DbStrSampleObs(db, buf, 1), "2020-01-07");
    EXPECT_STREQ(DbStrSampleObs(db, buf, 20), "?");
    // This agrees with 20 observations over the 26 calendar days from 6 to 31 January, scaled to a
    // year and rounded: 20 * 365 / 26 = 280.8.
    EXPECT_EQ(IDbObsPerYear(db), 281);
    // Moving the first date back a week spreads the same 20 observations over 33 days. That is 20
    // * 7 / 33 = 4.2 a week, where it was 20 * 7 / 26 = 5.4, so the frequency text follows the
    // dates as they stand.
    DbSetDate(db, first - 7, 0);
    EXPECT_STREQ(DbStrSampleFreq(db, buf), "Daily (4 days/week)");

    Database *weekly = dated("w", GetJulianDay(2020, 1, 3), GetJulianDay(2020, 3, 27), false, 7);
    EXPECT_STREQ(DbStrSampleFreq(weekly, buf), "Weekly");
    // Steps of 30 days give 24 dates over 691 days, less than one a week, so the text falls back
    // to "Dated". Scaled to a year this is 12.7, rounded to 13 and not 12.
    Database *monthly = dated("m", GetJulianDay(2020, 1, 1), GetJulianDay(2021, 12, 1), false, 30);
    EXPECT_STREQ(DbStrSampleFreq(monthly, buf), "Dated");
    EXPECT_EQ(IDbObsPerYear(monthly), 13);

    Database *years = undated("y", SampleRecord{1990, 1, 2010, 1, 1});
    // In an undated database the bounds are years and the fraction is dropped: 1995.7 starts at
    // 1995, index 5, and 2000 is index 10, which makes six. A dated search would have moved on to
    // the next observation.
    EXPECT_EQ(DbFindDates(years, &t1, &t2, 1995.7, 2000), 6);
    EXPECT_EQ(t1, 5);
    EXPECT_STREQ(DbStrSampleFreq(years, buf), "Annual");
    EXPECT_STREQ(DbStrSample(years, buf, 0, 2), "1990 - 1992");
    EXPECT_STREQ(DbStrSampleObs(years, buf, 3), "1993");
    EXPECT_EQ(IDbObsPerWeek(years), 0);
}

TEST_F(DataSampleChanges, SubSamplesOfDatabases)
{
    Database *years = undated("y", SampleRecord{1990, 1, 2010, 1, 1});
    SubSampleRecord sub;
    DbInitSubSample(years, &sub, nullptr);
    EXPECT_EQ(sub.dated, 0);
    EXPECT_EQ(sub.subYear1, 1990);
    EXPECT_EQ(sub.subYear2, 2010);
    sub.subYear1 = 1995;
    SubSampleRecord kept;
    // An earlier choice that still fits inside the database is carried over, so 1995 survives
    // where the call without one began at 1990.
    DbInitSubSample(years, &kept, &sub);
    EXPECT_EQ(kept.subYear1, 1995);
    int t1, t2;
    // The result 20 is the index of the last observation, 2010, and not the number of years from
    // 1995 to 2010, which is 16. In the dated case at the end of this test index and count are
    // both 16.
    EXPECT_EQ(DbGetSubSample(years, &t1, &t2, &kept), 20);
    EXPECT_EQ(t1, 5);
    sub.subYear2 = 2020; // no longer inside
    // A choice that no longer fits is dropped as a whole. It is not cut to 2010, which is why the
    // start also returns to 1990.
    DbInitSubSample(years, &kept, &sub);
    EXPECT_EQ(kept.subYear1, 1990);

    Database *db = dated("d", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 1, 31), true);
    SubSampleRecord dates;
    // The earlier choice is undated and the database is dated, so it is not carried over and the
    // sub-sample starts as the full range of dates.
    DbInitSubSample(db, &dates, &sub);
    EXPECT_EQ(dates.dated, 1);
    EXPECT_EQ(dates.obsPerWeek, 5);
    EXPECT_EQ(dates.subFirstDate, dates.firstDate);
    dates.subFirstDate += 1;
    dates.subLastDate -= 3;
    SubSampleRecord again;
    DbInitSubSample(db, &again, &dates);
    EXPECT_EQ(again.subFirstDate, dates.firstDate + 1);
    // Tuesday 7 January is index 1 and Tuesday 28 January is index 16.
    EXPECT_EQ(DbGetSubSample(db, &t1, &t2, &again), 16);
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t2, 16);
}

TEST_F(DataSampleChanges, AggregationLevelsOfWorkingDays)
{
    // Working days of 2020-01-06 .. 2020-03-31: 20 in January, 20 in
    // February, 22 in March.
    const int first = GetJulianDay(2020, 1, 6), last = GetJulianDay(2020, 3, 31);
    // X counts the working days from 1, so the last value in a period tells how many working days
    // have passed by its end. The lists therefore show directly where the periods were cut: 15 for
    // the first 28 days means a cut after Friday 24 January.
    struct Case {
        int steps;
        SampleRecord sample;
        int cVar;
        std::vector<double> lastValues;
    };
    const Case cases[] = {
        {0, {1, 1, 13, 1, 1}, 2, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 62}},
        {1, {2020, 1, 2020, 4, 13}, 1, {15, 35, 55, 62}},
        {2, {2020, 1, 2020, 3, 12}, 1, {20, 40, 62}},
        {3, {2020, 1, 2020, 1, 4}, 1, {62}},
        {4, {2020, 1, 2020, 1, 2}, 1, {62}},
        {5, {2020, 1, 2020, 1, 1}, 1, {62}},
    };
    for (const Case &c : cases) {
        Database *src = dated("src", first, last, true);
        ASSERT_EQ(src->cT, 62);
        Database *dst = DbOpen("dst", 0);
        // This must stop the test on failure: a refused aggregation can close dst, and the checks
        // below would then read a database that is gone.
        ASSERT_EQ(FDbAggregateTime(src, dst, c.steps, DB_AGG_LAST), 1) << c.steps;
        EXPECT_EQ(dst->sample.year1, c.sample.year1) << c.steps;
        EXPECT_EQ(dst->sample.period1, c.sample.period1) << c.steps;
        EXPECT_EQ(dst->sample.year2, c.sample.year2) << c.steps;
        EXPECT_EQ(dst->sample.period2, c.sample.period2) << c.steps;
        EXPECT_EQ(dst->sample.frequency, c.sample.frequency) << c.steps;
        ASSERT_EQ(dst->cVar, c.cVar) << c.steps;
        EXPECT_STREQ(dst->asVarNames[c.cVar - 1], "X");
        EXPECT_EQ(values(dst, c.cVar - 1), c.lastValues) << c.steps;
        if (c.cVar == 2) {
            // Weeks keep their dates: the last day of each.
            EXPECT_EQ(dateText(dst->mData[0][0]), "2020-01-10 Fri");
            EXPECT_EQ(dateText(dst->mData[0][12]), "2020-03-31 Tue");
            EXPECT_EQ(dst->aVarType[0].iKind, DB_VAR_DATE);
        }
        // Both are closed before the next case, which opens new databases under the same names.
        DbClose(dst);
        DbClose(src);
    }
    Database *src = dated("src", first, last, true);
    Database *dst = DbOpen("dst", 0);
    // Level 5 is the annual one, so 6 lies beyond the last. The refusal closes dst as well.
    EXPECT_EQ(FDbAggregateTime(src, dst, 6, DB_AGG_LAST), 0);
    EXPECT_EQ(DbLocate("dst", 0), nullptr);
}

TEST_F(DataSampleChanges, AggregationMethodsOverWeeks)
{
    // Working days 2020-01-06 .. 2020-01-22 to weeks; X[1] missing.
    Database *src = dated("src", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 1, 22), true);
    src->mData[1][1] = DMisNaN();
    const double m = DMisNaN();
    struct Case {
        int method;
        std::vector<double> x;
    };
    // The first week holds 1, missing, 3, 4, 5. The missing day is left out and not taken as zero,
    // so the mean is 13 / 4 = 3.25. The third week ends on Wednesday 22 January, which is why its
    // middle and last values are both 13.
    const Case cases[] = {
        {DB_AGG_LAST, {5, 10, 13}}, {DB_AGG_MIDDLE, {3, 8, 13}},   {DB_AGG_MEAN, {3.25, 8, 12}},
        {DB_AGG_SUM, {13, 40, 36}}, {DB_AGG_MAXIMUM, {5, 10, 13}}, {DB_AGG_MINIMUM, {1, 6, 11}},
    };
    for (const Case &c : cases) {
        Database *dst = DbOpen("dst", 0);
        ASSERT_EQ(FDbAggregateTime(src, dst, 0, c.method), 1);
        EXPECT_EQ(values(dst, 1), c.x) << c.method;
        // Dates: the last day of the week, or the chosen one.
        EXPECT_EQ(dateText(dst->mData[0][0]), c.method == DB_AGG_MIDDLE ? "2020-01-08 Wed" : "2020-01-10 Fri");
        DbClose(dst);
    }
    // A week without values gives a missing value.
    for (int t = 5; t < 10; ++t)
        src->mData[1][t] = m;
    Database *dst = DbOpen("dst", 0);
    ASSERT_EQ(FDbAggregateTime(src, dst, 0, DB_AGG_MEAN), 1);
    EXPECT_TRUE(IsDbMissing(dst->mData[1][1]));
}

TEST_F(DataSampleChanges, WeeksToMonthsWeighDays)
{
    // Fridays 2020-01-03 .. 2020-03-27 holding 1 .. 13. January: weights 3
    // (its day of the month) and 7 for each later week; February: 7 each
    // and the one day left of the month valued at 6 March; March: 6 and 7s.
    Database *src = dated("src", GetJulianDay(2020, 1, 3), GetJulianDay(2020, 3, 27), false, 7);
    ASSERT_EQ(src->cT, 13);
    struct Case {
        int method;
        std::vector<double> x;
    };
    // January has the weights 3 + 4 * 7 = 31, its number of days, and the mean divides by them.
    // The sum divides by 7 instead, so a full week counts once: 101 / 7. The middle takes the
    // Fridays nearest the 15th: 17 January, 14 February and 13 March.
    const Case cases[] = {
        {DB_AGG_MEAN,
         {(3 * 1 + 7 * (2 + 3 + 4 + 5)) / 31.0, (7 * (6 + 7 + 8 + 9) + 1 * 10) / 29.0,
          (6 * 10 + 7 * (11 + 12 + 13)) / 27.0}},
        {DB_AGG_SUM,
         {(3 * 1 + 7 * (2 + 3 + 4 + 5)) / 7.0, (7 * (6 + 7 + 8 + 9) + 1 * 10) / 7.0,
          (6 * 10 + 7 * (11 + 12 + 13)) / 7.0}},
        {DB_AGG_LAST, {5, 9, 13}},
        {DB_AGG_MIDDLE, {3, 7, 11}},
    };
    for (const Case &c : cases) {
        Database *dst = DbOpen("dst", 0);
        // Levels count from the frequency of the source. For weekly data 0 means 28-day periods
        // and 1 months, while for daily data these are 1 and 2.
        ASSERT_EQ(FDbAggregateTime(src, dst, 1, c.method), 1);
        EXPECT_EQ(dst->sample.frequency, 12);
        EXPECT_EQ(dst->sample.year1, 2020);
        ASSERT_EQ(dst->cVar, 1);
        ASSERT_EQ(dst->cT, 3);
        for (int t = 0; t < 3; ++t)
            EXPECT_DOUBLE_EQ(dst->mData[0][t], c.x[t]) << c.method << " " << t;
        DbClose(dst);
    }
    // Weeks to 28-day periods, counted from the Monday of ISO week 1.
    Database *dst = DbOpen("dst", 0);
    // Week 1 of 2020 starts on 30 December 2019, so the first period ends on 26 January and holds
    // four Fridays. The thirteenth is left alone in the last period.
    ASSERT_EQ(FDbAggregateTime(src, dst, 0, DB_AGG_LAST), 1);
    EXPECT_EQ(dst->sample.frequency, 13);
    EXPECT_EQ(values(dst, 0), (std::vector<double>{4, 8, 12, 13}));
}

TEST_F(DataSampleChanges, AggregationOfUndatedData)
{
    struct Case {
        SampleRecord src;
        int steps, method;
        SampleRecord dst;
        std::vector<double> x;
    };
    // Incomplete periods at the ends are kept. May 1996 to January 1997 gives a second quarter of
    // two months with last value 2 and a first quarter of one month with value 9. Likewise 37
    // quarters give 19 half-years, the last holding 37 alone.
    const Case cases[] = {
        {{1996, 1, 1997, 12, 12}, 0, DB_AGG_MEAN, {1996, 1, 1997, 4, 4}, {2, 5, 8, 11, 14, 17, 20, 23}},
        {{1996, 1, 1997, 12, 12}, 0, DB_AGG_MIDDLE, {1996, 1, 1997, 4, 4}, {2, 5, 8, 11, 14, 17, 20, 23}},
        {{1996, 1, 1997, 12, 12}, 1, DB_AGG_SUM, {1996, 1, 1997, 2, 2}, {21, 57, 93, 129}},
        {{1996, 1, 1997, 12, 12}, 2, DB_AGG_MEAN, {1996, 1, 1997, 1, 1}, {6.5, 18.5}},
        {{1996, 5, 1997, 1, 12}, 0, DB_AGG_LAST, {1996, 2, 1997, 1, 4}, {2, 5, 8, 9}},
        {{1996, 1, 2005, 1, 4},
         0,
         DB_AGG_MAXIMUM,
         {1996, 1, 2005, 1, 2},
         {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 37}},
        {{1996, 1, 2005, 1, 4}, 1, DB_AGG_MINIMUM, {1996, 1, 2005, 1, 1}, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37}},
        {{1996, 1, 1998, 2, 2}, 0, DB_AGG_MEAN, {1996, 1, 1998, 1, 1}, {1.5, 3.5, 5.5}},
        {{1996, 1, 1996, 52, 52}, 0, DB_AGG_LAST, {1996, 1, 2008, 1, 1}, {}},
    };
    for (const Case &c : cases) {
        Database *src = undated("src", c.src);
        Database *dst = DbOpen("dst", 0);
        // The difference of the pointers is the index of the case and names it in the failure
        // output.
        ASSERT_EQ(FDbAggregateTime(src, dst, c.steps, c.method), 1) << &c - cases;
        EXPECT_EQ(dst->sample.year1, c.dst.year1) << &c - cases;
        EXPECT_EQ(dst->sample.period1, c.dst.period1) << &c - cases;
        EXPECT_EQ(dst->sample.year2, c.dst.year2) << &c - cases;
        EXPECT_EQ(dst->sample.period2, c.dst.period2) << &c - cases;
        EXPECT_EQ(dst->sample.frequency, c.dst.frequency) << &c - cases;
        // An empty list means that the case checks the sample and leaves the values aside.
        if (!c.x.empty()) {
            EXPECT_EQ(values(dst, 0), c.x) << &c - cases;
        }
        DbClose(dst);
        DbClose(src);
    }
    struct Failure {
        SampleRecord src;
        int steps;
    };
    const Failure failures[] = {
        {{1996, 1, 2005, 1, 1}, 0},   // annual data go nowhere
        {{1996, 1, 2005, 1, 4}, 2},   // beyond annual
        {{1996, 1, 1999, 13, 13}, 0}, // 13 a year cannot go to months
    };
    for (const Failure &f : failures) {
        Database *src = undated("src", f.src);
        Database *dst = DbOpen("dst", 0);
        EXPECT_EQ(FDbAggregateTime(src, dst, f.steps, DB_AGG_LAST), 0);
        EXPECT_EQ(DbLocate("dst", 0), nullptr);
        // Only src is closed here, since the refused aggregation has already closed dst.
        DbClose(src);
    }
}

TEST_F(DataSampleChanges, AggregationRefusesBadInput)
{
    Database *src = undated("src", SampleRecord{1996, 1, 1997, 12, 12});
    Database *dst = DbOpen("dst", 0);
    // An unknown method and a null source are turned down before dst is touched, so it is still
    // open afterwards. A target that already has a variable is refused too, but that refusal
    // closes it.
    EXPECT_EQ(FDbAggregateTime(src, dst, 0, 6), 0);
    EXPECT_EQ(FDbAggregateTime(nullptr, dst, 0, 0), 0);
    EXPECT_EQ(DbLocate("dst", 0), dst);
    IDbPutVar(dst, "already");
    EXPECT_EQ(FDbAggregateTime(src, dst, 0, 0), 0);
    EXPECT_EQ(DbLocate("dst", 0), nullptr);

    Database *back = dated("back", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 1, 17), true);
    // The dates now run 6, 7 and 8 January 2020, then 1 January 2019, then 8 January again, so the
    // order breaks at index 3.
    back->mData[0][4] = back->mData[0][2];
    back->mData[0][3] = GetJulianDay(2019, 1, 1);
    dst = DbOpen("dst", 0);
    EXPECT_EQ(FDbAggregateTime(back, dst, 0, 0), 0);
    EXPECT_EQ(messages().back(), "Error: Dates must be increasing");
    EXPECT_EQ(DbLocate("dst", 0), nullptr);
}

TEST_F(DataSampleChanges, MiddleOfMonthsPrefersWednesdaysAroundTheFifteenth)
{
    Database *src = dated("src", GetJulianDay(2020, 1, 6), GetJulianDay(2020, 3, 31), true);
    Database *dst = DbOpen("dst", 0);
    // In 2020 the 15th is a Saturday in February and a Sunday in March, so the nearest working day
    // would be the 14th and the 16th. The nearest Wednesday wins instead: the 12th over the 19th,
    // and the 18th over the 11th.
    ASSERT_EQ(FDbAggregateTime(src, dst, 2, DB_AGG_MIDDLE), 1);
    // Wednesday 15 January is working day 8, 12 February day 20 + 8,
    // 18 March day 40 + 13.
    EXPECT_EQ(values(dst, 0), (std::vector<double>{8, 28, 53}));
}
