/*
 * Checks the text that matrix printing produces, from the classification of one format string up
 * to whole matrices split into blocks. The matrix tests mostly fill a MatrixLayout, let
 * yvputMatrix write into a TextSink and compare the collected text or its lines; the others call
 * the helpers for formats, single elements and label arrays directly. Print settings such as the
 * line length outlast a call, so the fixture resets them around each test. Many expected numbers
 * follow from the default element width of 13: six columns take 78 characters and fill a block,
 * and a seventh starts the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "print_test_util.h"
#include "stdlib/print_internal.h"
#include "yvnan.h"
#include "yvtime.h"

using printtest::ArrView;
using printtest::SharedStr;
using printtest::TestMatrix;
using printtest::TextSink;

namespace {

class MatrixLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { YvPrintResetSettings(); }
    void TearDown() override { YvPrintResetSettings(); }

    // The layout the value printer asks for.
    static MatrixLayout Printer()
    {
        MatrixLayout l;
        l.prefix = "\n";
        l.rowEnd = "\n";
        l.blockHeaders = 1;
        return l;
    }
    static std::string Put(TestMatrix &m, const MatrixLayout &l)
    {
        TextSink sink;
        yvputMatrix(sink.get(), m.rows(), m.r(), m.c(), l);
        return sink.Text();
    }
    // Text after the last newline is dropped: "a\nb" gives only "a". A layout without a row end
    // therefore needs a newline appended before its text is split.
    static std::vector<std::string> Lines(const std::string &text)
    {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
            lines.push_back(text.substr(from, at - from));
        return lines;
    }
};

TEST_F(MatrixLayoutTest, FormatClassesAndWidths)
{
    // The width counts the literal text around the conversion, while given is only the number
    // written in the format: "x=%8.2f;" has 8 + 3 = 11 and 8, "%g" has 13 and 0. An escaped
    // percent sign counts as one character, so "%%%x" has width 2.
    struct Case {
        const char *format;
        int cls, width, given;
    } cases[] = {
        {"%#13.5g", 2, 13, 13}, {"%g", 2, 13, 0},    {"%.3f", 2, 10, 0}, {"x=%8.2f;", 2, 11, 8},
        {"\\%%5.2f", 2, 6, 5},  {"%d", 1, 1, 0},     {"%.4d", 1, 4, 0},  {"ab%5d cd", 1, 10, 5},
        {"%%%x", 1, 2, 0},      {"%m", 3, 0, 0},     {"%#M", 3, 0, 0},   {"%10s", 4, 10, 10},
        {"%c", 6, 0, 0},        {"%12C", 9, 12, 12}, {"%v", 10, 0, 0},   {"%p", 11, 0, 0},
        {"%ld", 0, 0, 0},       {"%*d", 0, 0, 0},    {"abc", 0, 0, 0},   {"100%%", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at -1 makes an output that was never set differ from every expected value. For
        // class 0, a format without one usable conversion, neither output is checked.
        int width = -1, given = -1;
        EXPECT_EQ(iFmtPrint(c.format, &width, &given), c.cls) << c.format;
        if (c.cls != 0) {
            EXPECT_EQ(width, c.width) << c.format;
            EXPECT_EQ(given, c.given) << c.format;
        }
    }
}

TEST_F(MatrixLayoutTest, StringFormatKeepsFlagsWidthAndSurroundingText)
{
    // With width 0 the format's own width, its flags and the text around it stay, while the
    // precision and the 0 flag go: "%-0+10.1e" becomes "%-+10s". In the cases with a nonzero
    // width, that width alone makes up the result.
    struct Case {
        int width;
        const char *format;
        const char *expected;
    } cases[] = {
        {0, "%#13.5g", "%#13s"},       {0, "%8.3f", "%8s"},
        {0, "x=%-10.2e!", "x=%-10s!"}, {0, "%g", "%s"},
        {5, nullptr, "%5s"},           {0, nullptr, "%1s"},
        {9, "no conversion", "%9s"},   {4, "%12.3f and a much longer tail of text", "%4s"},
        {0, "%08.3f", "%8s"},          {0, "%-0+10.1e", "%-+10s"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(yvGetStringFmt(c.width, c.format), c.expected) << (c.format ? c.format : "null");
}

TEST_F(MatrixLayoutTest, ElementTextsOfMissingValuesInfinitiesAndDates)
{
    double nan = DNaN(), inf = DInf();
    // Calendar values count days, with the time as the fraction: 0.75 is 18:00, and 1.5 / 86400
    // adds a second and a half. Seconds appear only in the case that has them, and the values
    // below 1 print as a time without a date.
    int day = GetJulianDay(2000, 1, 1);
    struct Case {
        bool calendar;
        int width;
        const char *format;
        int dotMissing;
        double x;
        const char *expected;
    } cases[] = {
        {false, 8, "%8.3f", 0, nan, "    .NaN"},
        {false, 8, "%8.3f", 1, nan, "       ."},
        {false, 13, "%#13.5g", 0, inf, "        +.Inf"},
        {false, 13, "%#13.5g", 0, -inf, "        -.Inf"},
        {false, 0, "%-6.1f|", 0, -inf, "-.Inf |"},
        {false, 8, "%8.3f", 0, 2.5, "   2.500"},
        {true, 12, "%12C", 0, double(day), "  2000-01-01"},
        {true, 0, "%C", 0, day + 0.5, "2000-01-01T12:00"},
        {true, 0, "%C", 0, day + 0.75 + 1.5 / 86400, "2000-01-01T18:00:01.50"},
        {true, 0, "%C", 0, 0.25, "06:00"},
        {true, 0, "%C", 0, 0.0, "00:00"},
        {true, 6, "%6C", 0, nan, "     ."},
    };
    for (const Case &c : cases) {
        TextSink sink;
        // The calendar call takes no dotMissing, so that column means nothing in its cases; a
        // missing value prints as a dot there.
        if (c.calendar)
            yvprintCalendar(sink.get(), c.width, c.format, c.x);
        else
            yvprintDouble(sink.get(), c.width, c.format, c.dotMissing, c.x);
        EXPECT_EQ(sink.Text(), c.expected) << c.format << " " << c.x;
    }
}

TEST_F(MatrixLayoutTest, TwoByTwoWithDefaultsAndEmptyMatrix)
{
    TestMatrix m(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(Put(m, Printer()), "\n       1.0000       2.0000\n       3.0000       4.0000\n");
    TestMatrix empty(0, 3, {});
    EXPECT_EQ(Put(empty, Printer()), "\n<>\n");
    // The mark for an empty matrix stands between prefix and suffix, and a row end follows it only
    // when the layout sets one, as the printer's does.
    MatrixLayout noRowEnd;
    noRowEnd.prefix = "[";
    noRowEnd.suffix = "]";
    EXPECT_EQ(Put(empty, noRowEnd), "[<>]");
}

TEST_F(MatrixLayoutTest, WideMatricesSplitIntoBlocksWithHeaders)
{
    TestMatrix m(3, 7, {});
    std::vector<std::string> lines = Lines(Put(m, Printer()));
    ASSERT_EQ(lines.size(), 9u); // the prefix line, two headers, 2 x 3 rows
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "// [][0]...[][5]");
    EXPECT_EQ(lines[2].size(), 6u * 13u);
    EXPECT_EQ(lines[5], "// [][6]...[][6]");
    EXPECT_EQ(lines[6], "       0.0000");

    // A single row wraps at the same six columns but gets no header lines, so only the prefix line
    // and two pieces remain.
    TestMatrix row(1, 7, {});
    lines = Lines(Put(row, Printer()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), 6u * 13u);
    EXPECT_EQ(lines[2].size(), 13u);

    // Column labels replace the headers; a label run shorter than the columns
    // leaves blanks.
    std::vector<YvValue> names = {SharedStr("a"), SharedStr("b")};
    // The layout takes the address of this array, so it must stay alive until Put has returned.
    YvValue labels = printtest::ArrView(names);
    MatrixLayout l = Printer();
    l.colLabels = &labels;
    lines = Lines(Put(m, l));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], std::string(12, ' ') + "a" + std::string(12, ' ') + "b" + std::string(4 * 13, ' '));
    EXPECT_EQ(lines[5], std::string(13, ' '));

    // A row separator keeps every column on one line.
    l = MatrixLayout();
    l.rowSeparator = ";";
    // The added newline lets Lines see the one unfinished line. Its length is 21 elements of 13
    // characters plus the 2 separators between the 3 rows.
    lines = Lines(Put(m, l) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 21u * 13u + 2u);
}

TEST_F(MatrixLayoutTest, RowLabelWidths)
{
    // The label column is 6 wide while the longest label has at most five characters in these
    // cases; a sixth character widens it to 13, the width of an element. The lines are thus 19 and
    // 26 characters long.
    TestMatrix m(2, 1, {1, 2});
    struct Case {
        const char *first, *second;
        const char *expected;
    } cases[] = {
        {"ab", "abcde", "\nab           1.0000\nabcde        2.0000\n"},
        {"ab", "abcdef", "\nab                  1.0000\nabcdef              2.0000\n"},
    };
    for (const Case &c : cases) {
        std::vector<YvValue> names = {SharedStr(c.first), SharedStr(c.second)};
        YvValue labels = printtest::ArrView(names);
        MatrixLayout l = Printer();
        l.rowLabels = &labels;
        EXPECT_EQ(Put(m, l), c.expected);
    }
    // Rows past the run of labels get a blank label of the same width.
    std::vector<YvValue> one = {SharedStr("x")};
    YvValue labels = printtest::ArrView(one);
    MatrixLayout l = Printer();
    l.rowLabels = &labels;
    EXPECT_EQ(Put(m, l), "\nx            1.0000\n             2.0000\n");
}

TEST_F(MatrixLayoutTest, ColumnFormatsSeparatorsAndLowerTriangle)
{
    TestMatrix m(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Two formats serve three columns: the last one is used again for the third, which prints 3 as
    // "  3.00".
    std::vector<YvValue> formats = {SharedStr("%4.1f"), SharedStr("%6.2f")};
    YvValue cf = printtest::ArrView(formats);
    MatrixLayout l;
    l.colFormats = &cf;
    l.rowEnd = "\n";
    l.colSeparator = ",";
    EXPECT_EQ(Put(m, l), " 1.0,  2.00,  3.00\n 4.0,  5.00,  6.00\n 7.0,  8.00,  9.00\n");

    l = MatrixLayout();
    l.format = "%3.0f";
    l.rowEnd = "\n";
    // Row i stops after its diagonal element, so the rows print 1, 2 and 3 elements.
    l.lowerTriangle = 1;
    EXPECT_EQ(Put(m, l), "  1\n  4  5\n  7  8  9\n");

    l = MatrixLayout();
    l.format = "%2.0f";
    l.rowSeparator = "|";
    // The row number counts from 1, and the row start comes before the separator: "r2:|", not
    // "|r2:".
    l.rowStartFormat = "r%d:";
    EXPECT_EQ(Put(m, l), "r1: 1 2 3r2:| 4 5 6r3:| 7 8 9");
}

TEST_F(MatrixLayoutTest, NarrowLineLengthStillPrintsOneColumnPerBlock)
{
    // Five characters cannot hold even one element of 13, yet each block must take a column, or
    // the split would never advance. Two blocks of a header and two rows, after the prefix line,
    // make 7 lines.
    YvPrintSetLineLength(5);
    TestMatrix m(2, 2, {1, 2, 3, 4});
    std::vector<std::string> lines = Lines(Put(m, Printer()));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "// [][0]...[][0]");
    EXPECT_EQ(lines[4], "// [][1]...[][1]");
}

TEST_F(MatrixLayoutTest, LineLengthsAtTheEndsOfTheIntRange)
{
    // Row labels as long as the block's room: the room is computed wide.
    TestMatrix m(2, 3, {1, 2, 3, 4, 5, 6});
    std::vector<YvValue> labels = {SharedStr("first"), SharedStr("second")};
    YvValue rowLabels = ArrView(labels);
    // Negative lengths are taken as 0, which gives one column per block. At 40, the label "second"
    // makes a label column of 13 and leaves 27, enough for two columns of 13, so three columns
    // need 2 blocks.
    struct Case {
        int set, taken;
        size_t blocks;
    } cases[] = {{INT_MIN, 0, 3}, {-1, 0, 3}, {0, 0, 3}, {40, 40, 2}, {INT_MAX, INT_MAX, 1}};
    for (const Case &c : cases) {
        YvPrintSetLineLength(c.set);
        EXPECT_EQ(YvPrintLineLength(), c.taken) << c.set;
        MatrixLayout l = Printer();
        l.rowLabels = &rowLabels;
        std::string text = Put(m, l);
        size_t headers = 0;
        for (size_t at = 0; (at = text.find("// [][", at)) != std::string::npos; ++at)
            ++headers;
        // A matrix that fits in one block prints no header, so zero headers means one block.
        EXPECT_EQ(headers == 0 ? 1 : headers, c.blocks) << c.set;
    }
}

TEST_F(MatrixLayoutTest, TextMatrixForm)
{
    TestMatrix m(2, 3, {1, DNaN(), 3, 4, 5, DInf()});
    TextSink sink;
    EXPECT_EQ(fPrintMat(sink.get(), m.rows(), 2, 3, 0, "%5.1f"), 1);
    EXPECT_EQ(sink.Text(), "2 3\n   1.0     .   3.0\n   4.0   5.0 +.Inf\n");

    // "%26.17e" leaves room for two numbers per 80-character line.
    TestMatrix row(1, 3, {1, 2, 3});
    // A space precedes each number, so this format takes 27 characters per number and a third
    // would reach 81. The fifth argument, 1 here, leaves out the line with the dimensions seen
    // above.
    TextSink wide;
    fPrintMat(wide.get(), row.rows(), 1, 3, 1, "%26.17e");
    EXPECT_EQ(wide.Text(),
              "    1.00000000000000000e+00    2.00000000000000000e+00\n"
              "    3.00000000000000000e+00\n");

    // A sink set up with nothing but nulls and zeros makes the call return 0 instead of 1.
    PrintSink none;
    yvsetbuffer(&none, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(fPrintMat(&none, row.rows(), 1, 3, 0, nullptr), 0);
}

TEST_F(MatrixLayoutTest, ProgramFormatsNeverReadMissingArguments)
{
    // Percent signs after the one conversion print as themselves.
    TestMatrix m(1, 1, {0.5});
    MatrixLayout l;
    // Only the element is there as an argument. If the tail reached printf as it stands, %s would
    // read a missing argument and %n would write through one.
    l.format = "%5.2f%% of %s%n";
    TextSink sink;
    yvputMatrix(sink.get(), m.rows(), 1, 1, l);
    EXPECT_EQ(sink.Text(), " 0.50% of %s%n");
}

TEST_F(MatrixLayoutTest, LeadingRunOfStrings)
{
    // The run ends at the integer, so "z" is not counted although it is a string.
    std::vector<YvValue> mixed = {SharedStr("abc"), SharedStr("abcdefg"), printtest::Int(3), SharedStr("z")};
    YvValue array = printtest::ArrView(mixed);
    int longest = -1;
    EXPECT_EQ(iArrayStringCheck(&array, 10, &longest), 2);
    EXPECT_EQ(longest, 7);
    // The limit bounds the length search too: with 1, only "abc" is looked at and the longest is
    // 3.
    EXPECT_EQ(iArrayStringCheck(&array, 1, &longest), 1);
    EXPECT_EQ(longest, 3);
    YvValue notArray = SharedStr("abc");
    EXPECT_EQ(iArrayStringCheck(&notArray, 10, &longest), 0);
    // For a value that is not an array the output is set to 0, not left at the 3 from the call
    // before.
    EXPECT_EQ(longest, 0);
}

} // namespace
