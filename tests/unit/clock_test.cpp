/*
 * Checks how clock readings and dates turn into text and numbers: elapsed time in hundredths of a
 * second, spans between two readings, and system times in seconds since 1970. The fixture sets the
 * time zone to UTC before each test, so calendar results do not depend on the machine. Where the
 * input is given, exact texts are compared; where the running clock supplies it, a pattern checks
 * the shape. The test of the elapsed clock moves a reference point that the clock functions share,
 * so it resets that point first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>

#include "base/time_internal.h"
#include "yvtime.h"

namespace {

class Clock : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed TZ variable only with this call.
        tzset();
    }
};

// The pattern has to cover the whole text, so stray characters at either end fail.
bool matches(const char *text, const char *pattern) { return std::regex_match(text, std::regex(pattern)); }

} // namespace

TEST_F(Clock, ElapsedCpuTimeText)
{
    struct Case {
        uint32_t hsec;
        const char *text;
    };
    // 7530 hundredths are 75.30 seconds, hence 1:15.30. The last case is the largest 32-bit count.
    const Case cases[] = {
        {0, " 0.00"},       {405, " 4.05"},       {5999, "59.99"},         {6000, " 1:00.00"},
        {7530, " 1:15.30"}, {359999, "59:59.99"}, {360000, " 1:00:00.00"}, {4294967295u, "11930:27:52.95"},
    };
    for (const Case &c : cases) {
        char text[24];
        YvFormatClockHsec(c.hsec, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // Five bytes hold four characters and the terminator, so " 1:15.30" is cut to " 1:1".
    char tiny[5];
    YvFormatClockHsec(7530, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, " 1:1");
}

TEST_F(Clock, CountsToUnsigned32Bits)
{
    EXPECT_EQ(YvClampToUint32(-5), 0u);
    EXPECT_EQ(YvClampToUint32(NAN), 0u);
    EXPECT_EQ(YvClampToUint32(12.9), 12u);
    EXPECT_EQ(YvClampToUint32(1e20), 4294967295u);
}

TEST_F(Clock, SpanText)
{
    struct Case {
        double t1, t0;
        const char *text;
    };
    // The order of the two readings does not matter, and a fraction of zero is left out. The limit
    // applies to whole seconds: 1e12 is cut to 4294967295 seconds, which is 1193046:28:15.
    const Case cases[] = {
        {6000, 0, " 1:00"},      {0, 6050, " 1:00.50"},      {405, 0, " 4.05"},          {0, 0, " 0"},
        {366100, 0, " 1:01:01"}, {366105, 0, " 1:01:01.05"}, {1e12, 0, "1193046:28:15"}, {NAN, 0, " 0"},
        {100, 0, " 1"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(STimeSpanA(c.t1, c.t0), c.text) << c.t1 << " " << c.t0;
}

TEST_F(Clock, ReferencePointCanBeMoved)
{
    ClockReset();
    EXPECT_TRUE(matches(SClockA(), R"( ?\d+\.\d\d)")) << SClockA();
    // Moving the reference point 7530 hundredths back makes about 75 seconds seem to have passed;
    // the pattern leaves room for the time the test itself takes.
    ClockSetDblHsec(ClockGetDblHsec() - 7530);
    EXPECT_TRUE(matches(SClockA(), R"( 1:\d\d\.\d\d)")) << SClockA();
    EXPECT_GE(ClockGetDblHsec(), 0);

    // A reference point at the ends of the range clamps the elapsed time.
    ClockSetDblHsec(-1e30);
    EXPECT_STREQ(SClockA(), "11930:27:52.95");
    ClockSetDblHsec(1e30);
    EXPECT_STREQ(SClockA(), " 0.00");
}

TEST_F(Clock, DaySuffixes)
{
    // Index 0 is a filler, as days count from 1. The days 11 to 13 take "th" in spite of their
    // last digit.
    const char *expected[32] = {nullptr, "st", "nd", "rd", "th", "th", "th", "th", "th", "th", "th",
                                "th",    "th", "th", "th", "th", "th", "th", "th", "th", "th", "st",
                                "nd",    "rd", "th", "th", "th", "th", "th", "th", "th", "st"};
    for (int day = 1; day <= 31; ++day)
        EXPECT_STREQ(YvDaySuffix(day), expected[day]) << day;
}

TEST_F(Clock, CurrentDateAndTimeTexts)
{
    EXPECT_TRUE(matches(SDate(), R"([ 1-3]\d-[01]\d-\d{4})")) << SDate();
    EXPECT_TRUE(matches(STime(), R"([ 12]\d:[0-5]\d:[0-6]\d)")) << STime();
    char text[64];
    EXPECT_EQ(SCalender(text, sizeof text), text);
    EXPECT_TRUE(matches(text, R"([ 12]\d:[0-5]\d:[0-6]\d on \d+(st|nd|rd|th) [A-Z][a-z]+ \d{4})")) << text;
    // A short buffer gets a cut text and nothing beyond it.
    char small[12];
    // The filler makes a write beyond the six bytes allowed visible.
    std::memset(small, '#', sizeof small);
    SCalender(small, 6);
    EXPECT_EQ(std::strlen(small), 5u);
    EXPECT_EQ(small[6], '#');
}

TEST_F(Clock, SystemTimesBeyond2038)
{
    EXPECT_EQ(DateToTime(2040, 1, 2, 3, 4, 5), 2209086245.0);
    EXPECT_EQ(DateToTime(1970, 1, 1, 0, 0, 0), 0.0);
    int y, mo, d, h, mi, s;
    TimeToDate(4107542399.0, &y, &mo, &d, &h, &mi, &s); // 2100-02-28 23:59:59
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2100, 2, 28, 23, 59, 59}));
    // The fraction is cut toward zero, giving -86400; rounding down would land on December 30 at
    // 23:59:59.
    TimeToDate(-86400.5, &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{1969, 12, 31, 0, 0, 0}));
    for (double bad : {static_cast<double>(NAN), 1e300, -1e300}) {
        TimeToDate(bad, &y, &mo, &d, &h, &mi, &s);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{0, 0, 0, 0, 0, 0})) << bad;
    }
}

TEST_F(Clock, SystemTimeAsText)
{
    EXPECT_STREQ(STimeStrA(0), "1970-01-01");
    // The hour is padded with a blank, hence two spaces; at exactly midnight the time is left out
    // altogether.
    EXPECT_STREQ(STimeStrA(2209086245.0), "2040-01-02  3:04:05");
    EXPECT_STREQ(STimeStrA(4107542399.0), "2100-02-28 23:59:59");
    EXPECT_STREQ(STimeStrA(NAN), "0000-00-00");
    EXPECT_GT(TimeGetDbl(), 1.7e9);
}
