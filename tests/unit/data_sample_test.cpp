// Sample records: observation arithmetic, sub-samples, sample texts and the
// spans of observations with values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "yvdata.h"
#include "yvsort.h"
#include "yvtime.h"

namespace {

// Wraps a formatter that fills a caller's buffer, and copies its text into a std::string before
// the local buffer goes out of scope.
std::string text(char *(*fn)(char *, int, int, const SampleRecord *), int a, int b, const SampleRecord &s)
{
    char buf[YV_DATA_TEXT_SIZE];
    return fn(buf, a, b, &s);
}

// Compares field by field, so two records that describe the same span with differently written
// periods count as different.
bool same(const SampleRecord &a, const SampleRecord &b)
{
    return a.year1 == b.year1 && a.period1 == b.period1 && a.year2 == b.year2 && a.period2 == b.period2 &&
        a.frequency == b.frequency;
}

} // namespace

TEST(DataSample, ObservationArithmetic)
{
    // Nine full years of four quarters and the first quarter of 2005: 9 * 4 + 1 = 37.
    const SampleRecord quarterly{1996, 1, 2005, 1, 4};
    EXPECT_EQ(IGetcT(&quarterly), 37);
    const SampleRecord annual{1996, 1, 2005, 1, 1};
    EXPECT_EQ(IGetcT(&annual), 10);

    // The start in period 3 makes the year change after two observations, so an error that ignores
    // the first period shows. Negative numbers reach back before the sample and must still give
    // periods from 1 to 4: three before 1996(3) is 1995(4).
    const SampleRecord s{1996, 3, 2000, 2, 4};
    struct Case {
        int t, year, period;
    };
    const Case cases[] = {{0, 1996, 3}, {1, 1996, 4},  {2, 1997, 1}, {5, 1997, 4},
                          {6, 1998, 1}, {-1, 1996, 2}, {-3, 1995, 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(IObsYear(c.t, &s), c.year) << c.t;
        EXPECT_EQ(IObsPeriod(c.t, &s), c.period) << c.t;
        EXPECT_EQ(IDateObs(c.year, c.period, &s), c.t) << c.t;
    }
    // A period counts as a fraction of the year from its start: 1996(4) is 1996 + 3 / 4, and
    // 1997(1) is exactly 1997.
    EXPECT_DOUBLE_EQ(DObsValue(1, &s), 1996.75);
    EXPECT_DOUBLE_EQ(DObsValue(2, &s), 1997.0);
}

TEST(DataSample, SetSampleStartKeepsTheEndAndGivesTheCount)
{
    struct Case {
        SampleRecord s;
        int n, year1, period1;
    };
    // The new start is counted back from the end, whatever the old start was. Four quarters ending
    // in 2005(3) begin in 2004(4), and twelve months ending in 2005(12) begin in 2005(1).
    const Case cases[] = {
        {{1996, 1, 2005, 1, 4}, 37, 1996, 1}, {{1996, 1, 2005, 1, 4}, 2, 2004, 4},
        {{1996, 1, 2005, 1, 4}, 1, 2005, 1},  {{1996, 1, 2005, 3, 4}, 1, 2005, 3},
        {{1996, 1, 2005, 3, 4}, 2, 2005, 2},  {{1996, 1, 2005, 3, 4}, 4, 2004, 4},
        {{1996, 1, 2005, 1, 1}, 12, 1994, 1}, {{1990, 5, 2005, 12, 12}, 12, 2005, 1},
    };
    for (const Case &c : cases) {
        SampleRecord s = c.s;
        SetSampleStart(&s, c.n);
        EXPECT_EQ(s.year1, c.year1) << c.n;
        EXPECT_EQ(s.period1, c.period1) << c.n;
        EXPECT_EQ(s.year2, c.s.year2);
        EXPECT_EQ(s.period2, c.s.period2);
    }
    // Every end period and count of a few frequencies.
    for (int f : {1, 4, 12, 13, 52}) {
        for (int p2 = 1; p2 <= f; ++p2) {
            // Counts up to a little over three years make the start cross several year boundaries
            // from each end period.
            for (int n = 1; n <= 3 * f + 2; ++n) {
                SampleRecord s{1900, 1, 2000, p2, f};
                SetSampleStart(&s, n);
                ASSERT_EQ(IGetcT(&s), n) << f << " " << p2;
                // The count alone would not reveal a period out of range: at frequency 4, 1999(6)
                // lies as far along as 2000(2).
                ASSERT_GE(s.period1, 1);
                ASSERT_LE(s.period1, f);
                // The end is left at zero because SetSampleEnd has to derive it from the start and
                // the count.
                SampleRecord e{2000, p2, 0, 0, f};
                SetSampleEnd(&e, n);
                ASSERT_EQ(IGetcT(&e), n);
            }
        }
    }
}

TEST(DataSample, SubSamples)
{
    const SampleRecord full{1996, 1, 2005, 1, 4};
    SampleRecord sub{1997, 2, 1998, 3, 4};
    EXPECT_TRUE(FIsSubSample(&sub, &full));
    // Equal dates do not help when the frequencies differ: a monthly sample is no sub-sample of a
    // quarterly one, and FSetSubSample returns 0.
    SampleRecord other{1997, 2, 1998, 3, 12};
    EXPECT_FALSE(FIsSubSample(&other, &full));
    EXPECT_EQ(FSetSubSample(&other, &full), 0);

    SampleRecord reversed{2000, 1, 1999, 1, 4};
    EXPECT_FALSE(FIsSubSample(&reversed, &full));
    // The result 1 reports a change. A reversed sample is replaced by the full one, while samples
    // that stick out on one side are cut there and keep their other end.
    EXPECT_EQ(FSetSubSample(&reversed, &full), 1);
    EXPECT_TRUE(same(reversed, full));

    SampleRecord early{1990, 1, 1998, 1, 4};
    EXPECT_EQ(FSetSubSample(&early, &full), 1);
    EXPECT_TRUE(same(early, SampleRecord{1996, 1, 1998, 1, 4}));
    SampleRecord late{1998, 1, 2010, 1, 4};
    EXPECT_EQ(FSetSubSample(&late, &full), 1);
    EXPECT_TRUE(same(late, SampleRecord{1998, 1, 2005, 1, 4}));
    EXPECT_EQ(FSetSubSample(&sub, &full), 0);

    SampleRecord a{1997, 1, 1998, 1, 4};
    // The union takes the earlier start and the later end, so a sample that already encloses the
    // other stays as it is.
    SetUnionSample(&a, &full);
    EXPECT_TRUE(same(a, full));
    SampleRecord wide{1990, 1, 2010, 1, 4};
    SetUnionSample(&wide, &full);
    EXPECT_TRUE(same(wide, SampleRecord{1990, 1, 2010, 1, 4}));

    // The start year is raised to 1996 and the period is kept, as 1996(2) lies inside the full
    // sample. With a last argument of 0 the call returns 0 although it changed the start.
    SampleRecord s = SampleRecord{1990, 2, 1998, 1, 4};
    EXPECT_EQ(FCheckSubSampleStart(&full, &s, 0), 0);
    EXPECT_TRUE(same(s, SampleRecord{1996, 2, 1998, 1, 4}));
    // A start one quarter after the end is moved onto the end.
    s = SampleRecord{1998, 3, 1998, 2, 4};
    EXPECT_EQ(FCheckSubSampleStart(&full, &s, 0), 0);
    EXPECT_EQ(s.period1, 2);
    s = SampleRecord{1997, 6, 1998, 2, 4}; // period 6 rolls into 1998(2)
    EXPECT_EQ(FCheckSubSampleStart(&full, &s, 1), 0);
    EXPECT_TRUE(same(s, SampleRecord{1998, 2, 1998, 2, 4}));
    // With a last argument of 1, a start before the end gives 1. The case above, where the start
    // falls on the end, gave 0.
    s = SampleRecord{1997, 1, 1998, 2, 4};
    EXPECT_EQ(FCheckSubSampleStart(&full, &s, 1), 1);
    // Here the period has to change as well as the year, because 2005(3) would still lie after the
    // full sample's end at 2005(1).
    s = SampleRecord{1997, 1, 2007, 3, 4};
    EXPECT_EQ(FCheckSubSampleEnd(&full, &s, 0), 0);
    EXPECT_TRUE(same(s, SampleRecord{1997, 1, 2005, 1, 4}));
    s = SampleRecord{1997, 3, 1997, 2, 4};
    EXPECT_EQ(FCheckSubSampleEnd(&full, &s, 0), 0);
    EXPECT_EQ(s.period2, 3);
    s = SampleRecord{1997, 3, 1999, 4, 4};
    EXPECT_EQ(FCheckSubSampleEnd(&full, &s, 1), 1);
}

TEST(DataSample, YearAndPeriodFromText)
{
    const SampleRecord quarterly{1996, 1, 2005, 1, 4};
    const SampleRecord annual{1996, 1, 2005, 1, 1};
    struct Case {
        const char *text;
        const SampleRecord *s;
        int result, year, period;
    };
    // A leading blank and another separator are accepted, and period 7 is cut to 4 without moving
    // to the next year. Text without a period is enough for annual data but not for quarterly, and
    // a date outside the sample is refused.
    const Case cases[] = {
        {"1998(3)", &quarterly, 1, 1998, 3}, {" 1998:7", &quarterly, 1, 1998, 4}, {"1990(1)", &quarterly, 0, 0, 0},
        {"abc", &quarterly, 0, 0, 0},        {"1998", &quarterly, 0, 0, 0},       {"2000", &annual, 1, 2000, 1},
    };
    for (const Case &c : cases) {
        int year = 0, period = 0;
        EXPECT_EQ(YearPeriodFromStrSample(c.text, c.s, &year, &period), c.result) << c.text;
        if (c.result) {
            EXPECT_EQ(year, c.year) << c.text;
            EXPECT_EQ(period, c.period) << c.text;
        }
    }
    for (int f : {1, 4, 12}) {
        for (int p = 1; p <= f; ++p) {
            int y, m, d;
            YearPeriodToDate(2000, p, f, &y, &m, &d);
            EXPECT_EQ(y, 2000);
            EXPECT_EQ(d, 1);
            // Converting a period to its first day and back must return the same period.
            EXPECT_EQ(DateToPeriod(y, m, d, f), p) << f;
        }
    }
    int y, m, d;
    // Unlike the text reader, this conversion carries surplus periods on: month 14 of 2000 is
    // February 2001.
    YearPeriodToDate(2000, 14, 12, &y, &m, &d);
    EXPECT_EQ(y, 2001);
    EXPECT_EQ(m, 2);
}

TEST(DataSample, TextsAtTheirFormatSwitches)
{
    struct Case {
        SampleRecord s;
        int t;
        const char *text;
    };
    // The width of the period follows the frequency: one digit up to 9, two from 12 to 99, three
    // at 100. It also follows the length of the sample: at frequency 12, 1000 to 1999 has 12000
    // observations and takes the wide form, while 1000 to 1832 has 9996 and does not.
    const Case cases[] = {
        {{1996, 1, 2005, 1, 1}, 0, "1996"},         {{1996, 1, 2005, 1, 4}, 5, "1997(2)"},
        {{1996, 1, 2005, 1, 9}, 9, "1997(1)"},      {{1996, 1, 2005, 1, 12}, 1, "1996( 2)"},
        {{1996, 1, 2005, 1, 99}, 0, "1996( 1)"},    {{1996, 1, 2005, 1, 100}, 0, " 1996(  1)"},
        {{1000, 1, 1999, 12, 12}, 0, " 1000(  1)"}, {{1000, 1, 1832, 12, 12}, 11, "1000(12)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(StrSample, c.t, c.t, c.s), std::string(c.text) + " - " + c.text) << c.text;
    const SampleRecord annual{1996, 1, 2005, 1, 1};
    // A negative number stands for the matching end of the sample, the first observation on the
    // left and the last on the right.
    EXPECT_EQ(text(StrSample, -1, -1, annual), "1996 - 2005");
    const SampleRecord quarterly{1996, 1, 2005, 1, 4};
    EXPECT_EQ(text(StrSample, 2, -1, quarterly), "1996(3) - 2005(1)");
    char buf[YV_DATA_TEXT_SIZE];
    EXPECT_STREQ(StrSampleObs(buf, 36, &quarterly), "2005(1)");

    struct Freq {
        SampleRecord s;
        const char *text;
    };
    // At frequency 1 the start year decides between plain numbering and years: 1800 still gives
    // "Undated" and 1801 gives "Annual".
    const Freq freqs[] = {
        {{1996, 1, 2005, 1, 1}, "Annual"},
        {{1, 1, 100, 1, 1}, "Undated"},
        {{1800, 1, 1900, 1, 1}, "Undated"},
        {{1801, 1, 1900, 1, 1}, "Annual"},
        {{1996, 1, 2005, 1, 4}, "Quarterly"},
        {{1996, 1, 2005, 1, 12}, "Monthly"},
        {{1996, 1, 2005, 1, 52}, "Weekly (52/year)"},
        {{1996, 1, 2005, 1, 7}, "Frequency 7"},
    };
    for (const Freq &f : freqs)
        EXPECT_STREQ(StrSampleFreq(buf, &f.s), f.text);
}

TEST(DataSample, SubSampleTexts)
{
    SubSampleRecord sub{};
    sub.full = SampleRecord{1996, 1, 2005, 1, 4};
    sub.subYear1 = 1996;
    sub.subPeriod1 = 1;
    sub.subYear2 = 2005;
    sub.subPeriod2 = 1;
    sub.subFrequency = 4;
    char buf[YV_DATA_TEXT_SIZE];
    // The last argument asks for the short wording, which is used when the sub-sample equals the
    // full one. With 0 the dates are written out even then.
    EXPECT_STREQ(StrSubSample(buf, &sub, 1), "full sample");
    EXPECT_STREQ(StrSubSample(buf, &sub, 0), "1996(1) - 2005(1)");
    sub.subYear1 = 1997;
    sub.subPeriod1 = 2;
    EXPECT_STREQ(StrSubSample(buf, &sub, 1), "1997(2) - 2005(1)");
    EXPECT_STREQ(StrSubSampleStart(buf, &sub, 0), "1997(2)");

    // With dated set, the texts come from the dates, so the year and period fields can stay zero.
    SubSampleRecord dated{};
    dated.dated = 1;
    dated.firstDate = dated.subFirstDate = GetJulianDay(2020, 1, 6);
    dated.lastDate = dated.subLastDate = GetJulianDay(2020, 1, 31);
    EXPECT_STREQ(StrSubSample(buf, &dated, 1), "full sample");
    dated.subLastDate = GetJulianDay(2020, 1, 10);
    EXPECT_STREQ(StrSubSample(buf, &dated, 1), "2020-01-06 - 2020-01-10");
    EXPECT_STREQ(StrSubSampleStart(buf, &dated, 1), "2020-01-06 Mon");
}

TEST(DataSample, SpansOfValidObservations)
{
    const double m = DMisNaN();
    // Both columns have values at 1, 2 and 5. The longest run is therefore 1 to 2, the outermost
    // complete observations are 1 and 5, and some value is present throughout 0 to 5.
    double col0[] = {m, 1, 2, m, 4, 5};
    double col1[] = {1, 2, 3, 4, m, 6};
    double *byVar[] = {col0, col1};
    double rows[6][2];
    double *byObs[6];
    // The same values are laid out by observation, so each case can run on both layouts and must
    // give the same span.
    for (int t = 0; t < 6; ++t) {
        rows[t][0] = col0[t];
        rows[t][1] = col1[t];
        byObs[t] = rows[t];
    }
    // The second variable is read one observation back. At 5 it then meets the missing value at 4,
    // and at 4 it reads a valid one, but the run 1 to 2 stays the longest.
    const int lags[] = {0, 1};
    const int second[] = {1};
    using Finder = int (*)(double **, int, int, int, int, const int *, const int *, int *, int *, int);
    struct Case {
        Finder find;
        int cSel;
        const int *sel;
        const int *lags;
        int t1, t2, first, last;
    };
    // An end of -1 or beyond the data means the last observation. An empty span has its last index
    // one before the first, as in 3 to 2. With no variables selected, "all valid" accepts the
    // whole range and "any valid" finds nothing.
    const Case cases[] = {
        {IFindSampleAllValid, 2, nullptr, nullptr, 0, -1, 1, 2},
        {IFindSampleEndsValid, 2, nullptr, nullptr, 0, -1, 1, 5},
        {IFindSampleAnyValid, 2, nullptr, nullptr, 0, -1, 0, 5},
        {IFindSampleAllValid, 2, nullptr, lags, 0, 9, 1, 2},
        {IFindSampleAllValid, 1, second, nullptr, 0, -1, 0, 3},
        {IFindSampleAllValid, 0, nullptr, nullptr, 2, 4, 2, 4},
        {IFindSampleEndsValid, 1, second, nullptr, 4, -1, 5, 5},
        {IFindSampleAllValid, 2, nullptr, nullptr, 3, 4, 3, 2},
        {IFindSampleAnyValid, 0, nullptr, nullptr, 0, -1, 0, -1},
    };
    for (const Case &c : cases) {
        for (int byVariable : {1, 0}) {
            // No case expects -9, so a finder that leaves its outputs unset fails, even when the
            // span is empty.
            int t1 = -9, t2 = -9;
            const int n =
                c.find(byVariable ? byVar : byObs, c.t1, c.t2, c.cSel, 6, c.sel, c.lags, &t1, &t2, byVariable);
            EXPECT_EQ(t1, c.first) << &c - cases;
            EXPECT_EQ(t2, c.last) << &c - cases;
            EXPECT_EQ(n, c.last - c.first + 1) << &c - cases;
        }
    }
}
