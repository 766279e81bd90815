/*
 * Checks the conversion of doubles to text against fixed strings and length limits. One table
 * drives both StrPrintDouble, which writes into a buffer of the caller's, and TcsPrintDouble,
 * which must give the same text from the same arguments. The later tests cover NaN and the
 * infinities, then precisions far larger than the buffers, where the length of the text matters
 * more than its digits.
 */
#include "yvnan.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    double x;
    // The table shows what the flags change: fCompact turns 1e+10 into 1e10, fLeadZero turns .5
    // into 0.5, and cMinDecimals pads with zeros, so 1.5 with 2 becomes 1.50.
    int width, prec, fCompact, fLeadZero, cMinDecimals;
    const char *want;
};

const Case kCases[] = {
    {12.0, 5, 4, 0, 0, 0, "12"},
    {12.5, 5, 4, 0, 0, 0, "####"},
    {12.5, 8, 0, 0, 0, 0, "####"},
    {5.0, 10, 6, 0, 0, 0, "5"},
    {123456.7, 8, 6, 0, 0, 0, "123457."},
    {0.5, 10, 4, 0, 0, 0, ".5"},
    {-0.25, 10, 4, 0, 0, 0, "-.25"},
    {0.5, 10, 4, 0, 1, 0, "0.5"},
    {-0.25, 10, 4, 0, 1, 0, "-0.25"},
    {1e10, 10, 6, 0, 0, 0, "1e+10"},
    {1e10, 10, 6, 1, 0, 0, "1e10"},
    {2.5e9, 10, 6, 0, 0, 0, "2.5e+9"},
    {2.5e9, 10, 6, 1, 0, 0, "2.5e9"},
    {0.0, 10, 6, 0, 0, 1, "0.0"},
    {123456789.0, 8, 6, 0, 0, 0, "1.2e+8"}, // int text too wide for the field
    {-2147483648.0, 12, 10, 0, 0, 0, "-2.14748e+9"},
    {0.0001234567, 10, 6, 0, 0, 0, ".00012346"}, // four steps up to 1
    {1e-5, 10, 6, 0, 0, 0, "1e-05"},
    {1e-20, 10, 6, 0, 0, 0, "1e-20"},
    {1.5e-200, 10, 6, 0, 0, 0, "1.5e-200"},
    {1e200, 10, 6, 0, 0, 0, "1e+200"},
    {1.5, 10, 6, 0, 0, 2, "1.50"},
    {3.25e-7, 12, 4, 0, 0, 1, "3.25e-07"},
    {-2147483647.0, 11, 1, 0, 0, 0, "-2147483647"},
    {1e10, INT_MAX, 6, 1, 0, 0, "1e10"}, // the widest field
    {1e200, INT_MAX, 6, 1, 0, 0, "1e200"},
};

} // namespace

TEST(NumberText, FormatsTable)
{
    for (const Case &c : kCases) {
        char buf[64];
        // With the buffer full of x, a missing terminator shows up as a wrong string instead of
        // passing on a stray zero byte.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(StrPrintDouble(buf, c.x, c.width, c.prec, c.fCompact, c.fLeadZero, c.cMinDecimals), buf);
        EXPECT_STREQ(buf, c.want) << "x=" << c.x << " width=" << c.width << " prec=" << c.prec
                                  << " compact=" << c.fCompact << " lead=" << c.fLeadZero << " dec=" << c.cMinDecimals;
        // Precision is bounded to 32 here, so the longest text is 32 + 7 = 39 characters, and the
        // terminator fills the 40th.
        char tcs[40];
        EXPECT_STREQ(TcsPrintDouble(tcs, c.x, c.width, c.prec, c.fCompact, c.fLeadZero, c.cMinDecimals), c.want);
    }
}

TEST(NumberText, SpecialValuesWhateverTheWidth)
{
    char buf[16];
    for (int width : {0, 3, 20}) {
        EXPECT_STREQ(StrPrintDouble(buf, DNaN(), width, 6, 0, 0, 0), ".NaN");
        EXPECT_STREQ(StrPrintDouble(buf, -DInf(), width, 6, 0, 0, 0), "-.Inf");
        EXPECT_STREQ(StrPrintDouble(buf, DInf(), width, 6, 1, 1, 2), "+.Inf");
    }
}

TEST(NumberText, LargePrecisionsStayWithinTheBufferContract)
{
    // The text never passes max(prec, 5) + 7 characters, whatever the width.
    std::string big(YV_PRINTDOUBLE_MAXPREC + 16, 'x');
    // Zero needs no digits, so even a precision of 5000 must not pad the text beyond the one
    // decimal asked for.
    StrPrintDouble(big.data(), 0.0, 5000, 5000, 0, 0, 1);
    EXPECT_STREQ(big.c_str(), "0.0");
    StrPrintDouble(big.data(), 1.0 / 3.0, INT_MAX, INT_MAX, 0, 0, 0);
    EXPECT_LE(std::strlen(big.c_str()), static_cast<size_t>(YV_PRINTDOUBLE_MAXPREC + 7));

    char small[40];
    StrPrintDouble(small, -0.1, 100, 32, 0, 0, 0);
    EXPECT_LE(std::strlen(small), 39u);
    char tcs[40];
    TcsPrintDouble(tcs, -0.1, 100, 100, 0, 0, 0); // precision bounded to 32
    // Asking for 100 digits gives the text that 32 gave above, which shows the bound at work.
    EXPECT_STREQ(tcs, small);
    TcsPrintDouble(tcs, -1e-300, 100, 100, 0, 0, 3);
    EXPECT_LE(std::strlen(tcs), 39u);
}
