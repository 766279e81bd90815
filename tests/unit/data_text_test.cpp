// Numbers and dates as text, and reading one value from a string or a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "data/data_internal.h"
#include "yvsort.h"
#include "yvtime.h"

namespace {

// Compares values with NaN equal to NaN and the sign of zeros and
// infinities kept.
void expectValue(double got, double want, const std::string &what)
{
    // NaN never equals itself, so a missing value needs its own branch.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << what;
    } else {
        EXPECT_EQ(got, want) << what;
        // -0.0 == 0.0 holds, so only the sign bit tells them apart; the text "-1e-400" below must
        // read as -0.0.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << what;
    }
}

} // namespace

TEST(DataText, NumberTexts)
{
    char buf[YV_DATA_TEXT_SIZE];
    EXPECT_STREQ(Dbl2StrA(buf, DMisNaN(), 24, 17), "missing");
    EXPECT_STREQ(Dbl2StrA(buf, 3, 24, 17), "3");
    EXPECT_STREQ(Dbl2StrA(buf, -1.5, 24, 17), "-1.5");
    // The last two arguments are the width and the number of significant digits. With 17 digits
    // 0.1 shows its stored value, with 15 it rounds back to .1. The zero before the point is
    // dropped.
    EXPECT_STREQ(Dbl2Str(buf, 0.1, 24, 17), ".10000000000000001");
    EXPECT_STREQ(Dbl2Str(buf, 0.1, 23, 15), ".1");
    EXPECT_STREQ(Dbl2Str(buf, 1.0 / 3, 24, 40), ".3333333333333333148296"); // cut to the width
    EXPECT_STREQ(Dbl2Str(buf, HUGE_VAL, 24, 17), "+.Inf");
}

TEST(DataText, DateTexts)
{
    // A date is a day number with the time of day as its fraction, so adding 0.5 means noon. This
    // day is a Monday, which makes monday + 5 a Saturday.
    const double monday = GetJulianDay(2020, 1, 6);
    struct Case {
        double x;
        int weekday, forceTime, space;
        const char *text;
    };
    // A value from 0 up to 1 is a time alone, and -0.5 gives an empty text. A whole day shows no
    // time unless forceTime is set, and space puts a blank in place of the T. Hundredths bring the
    // seconds along even when these are zero, as in 13:05:00.25.
    const Case cases[] = {
        {DMisNaN(), 0, 0, 0, "."},
        {0, 0, 0, 0, "00:00"},
        {0.5, 0, 0, 0, "12:00"},
        {-0.5, 0, 0, 0, ""},
        {monday, 0, 0, 0, "2020-01-06"},
        {monday, 1, 0, 0, "2020-01-06 Mon"},
        {monday + 5, 1, 0, 0, "2020-01-11 Sat"},
        {monday, 0, 1, 1, "2020-01-06 00:00"},
        {monday, 0, 1, 0, "2020-01-06T00:00"},
        {monday + 0.5, 0, 0, 0, "2020-01-06T12:00"},
        {monday + 0.5, 1, 0, 1, "2020-01-06 Mon 12:00"},
        {monday + GetJulianTime(13, 5, 7, 0), 0, 0, 0, "2020-01-06T13:05:07"},
        {monday + GetJulianTime(13, 5, 7, 25), 0, 0, 0, "2020-01-06T13:05:07.25"},
        {monday + GetJulianTime(13, 5, 0, 25), 0, 0, 0, "2020-01-06T13:05:00.25"},
        {GetJulianTime(9, 30, 0, 0), 0, 1, 1, "09:30"},
    };
    for (const Case &c : cases) {
        char buf[YV_DATA_TEXT_SIZE];
        EXPECT_STREQ(Dbl2DateStrA(buf, c.x, c.weekday, c.forceTime, c.space), c.text);
        EXPECT_STREQ(Dbl2DateStr(buf, c.x, c.weekday, c.forceTime, c.space), c.text);
    }
    // Far and non-finite dates stay within the buffer.
    for (double x : {2e9 + 0.99, -2e9 - 0.5, 1e300, -1e300, HUGE_VAL, -HUGE_VAL}) {
        // 2e9 still fits an int as a day number, 1e300 does not, and an infinity has no date at
        // all. The text and its terminator must fit the buffer in each case.
        char buf[YV_DATA_TEXT_SIZE];
        Dbl2DateStrA(buf, x, 1, 1, 1);
        EXPECT_LT(std::string(buf).size(), static_cast<size_t>(YV_DATA_TEXT_SIZE)) << x;
    }
}

TEST(DataText, OneNumberFromAString)
{
    const double m = DMisNaN();
    const double jd = GetJulianDay(2020, 3, 15);
    struct Case {
        const char *text;
        double x;
        int kind, notNumber, used;
    };
    // The kind is 0 for no value, 1 for a number or missing mark and 2 for a date or time. The
    // used count includes leading blanks: "  -2e3 x" takes 2 + 4 = 6 characters. In "2020-03-15 5"
    // the scan stops after 10, since a lone 5 is no time and is left for the next read. "-3:00"
    // reads as -3 because a time takes no sign.
    const Case cases[] = {
        {"1.5", 1.5, 1, 0, 3},
        {"  -2e3 x", -2000, 1, 0, 6},
        {"1e", 1, 1, 0, 2},
        {"1e+", 1, 1, 0, 3},
        {"0x1A", 26, 1, 0, 4},
        {"0x1p-2\t", 0.25, 1, 0, 6},
        {"1e400", HUGE_VAL, 1, 0, 5},
        {"-1e-400", -0.0, 1, 0, 7},
        {"nan", m, 1, 0, 3},
        {"NaN\t5", m, 1, 0, 3},
        {"inf", HUGE_VAL, 1, 0, 3},
        {"-Infinity 2", -HUGE_VAL, 1, 0, 9},
        {"infin", m, 0, 1, 5},
        {"word more", m, 0, 1, 4},
        {".", m, 1, 1, 1},
        {". 5", m, 1, 1, 1},
        {".5", 0.5, 1, 0, 2},
        {".NaN", m, 1, 1, 4},
        {"#N/A", m, 1, 1, 4},
        {"#NA", m, 1, 1, 3},
        {"missing", m, 1, 1, 7},
        {"+.Inf", HUGE_VAL, 1, 1, 5},
        {".Inf", HUGE_VAL, 1, 1, 4},
        {"-.Inf", -HUGE_VAL, 1, 1, 5},
        {"1996-W1", static_cast<double>(GetWeekOfYear(1996, 1)), 2, 0, 7},
        {"2020-03-15", jd, 2, 0, 10},
        {"2020-03", static_cast<double>(GetJulianDay(2020, 3, 1)), 2, 0, 7},
        {"2020-03-15T12:30", jd + GetJulianTime(12, 30, 0, 0), 2, 0, 16},
        {"2020-03-15T12", jd + 0.5, 2, 0, 13},
        {"2020-03-15 12:30:15.25", jd + GetJulianTime(12, 30, 15, 25), 2, 0, 22},
        {"2020-03-15 5", jd, 2, 0, 10},
        {"12:30", GetJulianTime(12, 30, 0, 0), 2, 0, 5},
        {"12:30:15.25\t1", GetJulianTime(12, 30, 15, 25), 2, 0, 11},
        {"-3:00", -3, 1, 0, 2},
        {"1.5-2", 1.5, 1, 0, 3},
    };
    for (const Case &c : cases) {
        // Starting values that no case expects, so an output left unwritten shows up.
        double x = 99;
        int kind = -1, notNumber = -1;
        const char *end = ScanDoubleA(c.text, &x, &kind, &notNumber);
        expectValue(x, c.x, c.text);
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(notNumber, c.notNumber) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        const char *end2 = ScanDouble(c.text, &x, &kind, &notNumber);
        EXPECT_EQ(end2 - c.text, c.used) << c.text;
        double y = 0;
        // Str2Dbl accepts a text only when notNumber is 0. It refuses ".", "missing" and "+.Inf",
        // although the scan gives them a value, but takes "nan" and "inf".
        EXPECT_EQ(Str2Dbl(&y, c.text), c.notNumber == 0 ? 1 : 0) << c.text;
    }
    // ScanDouble reads a copy of at most 62 characters.
    const std::string ones(70, '1');
    double x;
    int kind, notNumber;
    EXPECT_EQ(ScanDouble(ones.c_str(), &x, &kind, &notNumber) - ones.c_str(), 62);
    EXPECT_DOUBLE_EQ(x, std::stod(ones.substr(0, 62)));
    // A null text gives null back with kind 0, and Str2Dbl reports failure.
    EXPECT_EQ(ScanDouble(nullptr, &x, &kind, &notNumber), nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Str2Dbl(&x, nullptr), 0);
}

TEST(DataText, OneNumberFromAFile)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("1.5 , 2\n#N/A\n#X rest of line\n.NaN -.Inf +Inf m 3e\n. x\nmissing 7\nNaN 5\ninf -Infinity\n", f);
    std::rewind(f);
    const double m = DMisNaN();
    struct Step {
        int result;
        double x;
    };
    // The result is 1 for a value, 0 for something unreadable and -1 at the end of the file, also
    // when asked again. "#N/A" is a missing value, while "#X rest of line" is passed over as a
    // whole for a single 0. The lone m reads as missing and 3e as 3.
    const Step steps[] = {{1, 1.5}, {1, 2},        {1, m},         {0, 0},  {1, m}, {1, -HUGE_VAL}, {1, HUGE_VAL},
                          {1, m},   {1, 3},        {1, m},         {0, 0},  {1, m}, {1, 7},         {1, m},
                          {1, 5},   {1, HUGE_VAL}, {1, -HUGE_VAL}, {-1, 0}, {-1, 0}};
    int k = 0;
    for (const Step &s : steps) {
        double x = 99;
        EXPECT_EQ(IFScanDouble(f, &x), s.result) << "step " << k;
        // The value is compared only for result 1; for 0 and -1 just the result counts.
        if (s.result == 1)
            expectValue(x, s.x, "step " + std::to_string(k));
        ++k;
    }
    std::fclose(f);
}
