/*
 * Draws data series on a fresh sheet and compares the drawing codes that result, then checks the
 * statistics helpers on plain arrays. The fixture's area maps worlds to pixels by round numbers,
 * so expected coordinates can be worked out by hand. Each drawing test plots, walks the sheet's
 * code list, and clears the sheet before the next plot, because codes pile up otherwise. NaN
 * stands for a missing value throughout, and much of what is checked is how a gap is skipped or
 * bridged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gdi_sheet_fixture.h"
#include "graphics/series_plots.h"
#include "yvgdi.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using yvtest::Code;

class Series : public yvtest::SheetTest {
protected:
    // World 0..10 x 0..10 on pixels 0..1000, so a world unit is 100 units.
    void SetUp() override
    {
        // The base class opens the sheet first; the area below is then defined on it.
        SheetTest::SetUp();
        GDIdefineArea(0, 0, 0, 1000, 1000, 0, 0, 10, 10);
    }
    // Flattens the sheet's linked blocks into one list in drawing order. Text codes are left out
    // because their union member holds a string, not a point; single characters stay, since they
    // store their code in the point.
    std::vector<Code> Codes() const
    {
        std::vector<Code> out;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes)
                if (c.op != GDI_EMPTY && c.op != GDI_TEXT_TO && c.op != GDI_TEXT_OUT && c.op != GDI_COLOR_FILL)
                    out.push_back({static_cast<int>(c.op), c.u.p.x, c.u.p.y});
        return out;
    }
    // Counts only what Codes() lets through, so asking for a text or colour fill operation gives 0
    // whatever was drawn.
    int Count(int op) const
    {
        int n = 0;
        for (const Code &c : Codes())
            n += c.op == op;
        return n;
    }
};

TEST_F(Series, LinesBreakOrJoinAtGaps)
{
    const double y[] = {1, kNaN, 3};
    // With no x array, x starts at 1 and steps by 1, giving 1, 2, 3. The last argument chooses
    // between breaking the line at a gap (1) and joining across it (0).
    GDIplotLine(nullptr, 1, 1, y, 3, nullptr, 1);
    // The isolated first point leaves no mark: its move is replaced.
    EXPECT_EQ(Codes(), (std::vector<Code>{{GDI_BEGIN_PATH, 0, 0}, {GDI_MOVE, 300, 300}, {GDI_END_PATH, 0, 0}}));
    // Clearing drops the codes but keeps the area, so the same pixel mapping serves the next plot.
    GDIclearSheet(sheet);
    GDIplotLine(nullptr, 1, 1, y, 3, nullptr, 0);
    EXPECT_EQ(
        Codes(),
        (std::vector<Code>{{GDI_BEGIN_PATH, 0, 0}, {GDI_MOVE, 100, 100}, {GDI_LINE, 300, 300}, {GDI_END_PATH, 0, 0}}));
    GDIclearSheet(sheet);
    // Zero points still produce a matched begin and end of path.
    GDIplotLine(nullptr, 0, 1, y, 0, nullptr, 0);
    EXPECT_EQ(Codes(), (std::vector<Code>{{GDI_BEGIN_PATH, 0, 0}, {GDI_END_PATH, 0, 0}}));
}

TEST_F(Series, SymbolsValuesBarsAndIndexLines)
{
    const double x[] = {1, 2, 3}, y[] = {1, 2, kNaN}, sizes[] = {40.9, kNaN, 10}, err[] = {0.5, -0.5, 1};
    GDIplotSymbols(x, 0, 0, y, 3, 12, 50, nullptr, nullptr); // no such symbol
    EXPECT_TRUE(Codes().empty());
    // Per-point sizes override the 50. Size 40.9 is cut to 40 and the symbol's corner lies half of
    // that before pixel 100, at 80. The second point has a NaN size and the third a NaN y, so
    // neither is drawn.
    GDIplotSymbols(x, 0, 0, y, 3, 4, 50, sizes, nullptr);
    EXPECT_EQ(Codes(), (std::vector<Code>{{GDI_MOVE, 80, 80}, {GDI_SYMBOL + 4, 40, 40}, {GDI_MOVE, 80, 80}}));

    GDIclearSheet(sheet);
    GDIplotBar(x, 0, 0, y, 3, err, 2, 1, 10);
    // Each valid point: a line from y - 2|e| to y + 2|e| and two caps.
    EXPECT_EQ(Count(GDI_LINE), 2 * 3);
    std::vector<Code> codes = Codes();
    // Here |0.5| times the factor 2 is 1, so the bar at y = 1 runs from 0 to 2, pixels 0 to 200.
    EXPECT_EQ(codes[0], (Code{GDI_MOVE, 100, 0}));
    EXPECT_EQ(codes[1], (Code{GDI_LINE, 100, 200}));
    GDIclearSheet(sheet);
    GDIplotBar(x, 0, 0, y, 3, err, 1, 0, 0); // bands: two paths
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 2);

    GDIclearSheet(sheet);
    const double offsets[] = {1, 1, 1};
    GDIplotIndex(x, 0, 0, y, offsets, 3, 0, 0, nullptr);
    EXPECT_EQ(
        Codes(),
        (std::vector<Code>{{GDI_MOVE, 100, 100}, {GDI_LINE, 100, 200}, {GDI_MOVE, 200, 200}, {GDI_LINE, 200, 300}}));

    GDIclearSheet(sheet);
    const double values[] = {1.25, 7, 3};
    GDIplotValues(x, 0, 0, y, 3, values, 200);
    // "1.25" becomes a text code, which Codes() filters out, so only one-character labels can be
    // counted here.
    EXPECT_GE(Count(GDI_CHAR), 1); // "7" as one character
}

TEST_F(Series, FansFillNestedBands)
{
    const double y[] = {5, 5, 5}, err[] = {1, 1, 1};
    GDIplotRiver(nullptr, 1, 1, y, 3, err, nullptr, 9, 0, 0xffffff);
    // Nine bands, two point pairs, above and below: 36 paths.
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 36);
    // Filled bands need path filling on; it has to be off again afterwards so that later paths are
    // not filled.
    EXPECT_EQ(GDIgetPathFill(), 0);
    GDIclearSheet(sheet);
    GDIplotRiver(nullptr, 1, 1, y, 3, err, nullptr, 0, 0, 0);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(Series, HistogramBarsAreLinesWhenThin)
{
    const double heights[] = {2, 0, 3};
    // Bins 0.3 wide are 30 units: lines. 0.4 wide: 40 units: rectangles.
    GDIPlotHist(heights, 3, 1, 1.9, 0, 5, 0xff, 1, 0, 0, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 0);
    EXPECT_EQ(Count(GDI_LINE), 2);
    GDIclearSheet(sheet);
    GDIPlotHist(heights, 3, 1, 2.2, 0, 5, 0xff, 1, 0, 0, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 2);
    EXPECT_EQ(GDIgetPathFill(), 0);
}

TEST(SeriesStatistics, ExtremesBinsAndCounts)
{
    const double a[] = {1, kNaN, 2}, b[] = {1, 2};
    const double *rowA = a, *rowB = b;
    double lo, hi, mean, var;
    // The result is 1 for the row with a NaN and 0 for the complete one.
    EXPECT_EQ(GetGDImatExtremes(&rowA, 1, 3, &lo, &hi, &mean, &var), 1);
    EXPECT_EQ(GetGDImatExtremes(&rowB, 1, 2, &lo, &hi, &mean, &var), 0);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
    EXPECT_DOUBLE_EQ(mean, 1.5);
    // The divisor is n, not n - 1: (0.25 + 0.25) / 2 = 0.25.
    EXPECT_DOUBLE_EQ(var, 0.25);

    double start, width, mu, sd;
    EXPECT_GE(IGetGDIbarInfo(b, 2, 0, 1, 0, &start, &width, 0, &mu, &sd), 3);
    const double same[] = {4, 4, 4};
    // Identical values have no spread to divide, and the answer is zero bins.
    EXPECT_EQ(IGetGDIbarInfo(same, 3, 10, 1, 0, &start, &width, 0, &mu, &sd), 0);
    std::vector<double> data;
    for (int i = 0; i < 1000; ++i)
        data.push_back(i);
    int bins = IGetGDIbarInfo(data.data(), 1000, 0, 0.001, 0, &start, &width, 1, &mu, &sd);
    EXPECT_EQ(bins, 256); // far more bins wanted than allowed
    std::vector<double> counts(bins);
    GDIGetHistogram(data.data(), 1000, counts.data(), bins, 0, 1, start, width, mu, sd);
    EXPECT_DOUBLE_EQ(counts.back(), 1);
    // The buffer still holds the previous result, so the call must overwrite it, not add to it. A
    // total of 1000 shows that the smallest and largest values fall inside a bin too.
    GDIGetHistogram(data.data(), 1000, counts.data(), bins, 1, 0, start, width, mu, sd);
    double total = 0;
    for (double c : counts)
        total += c;
    EXPECT_EQ(total, 1000);

    const double err[] = {1, kNaN, -2};
    // Without a y array the bars centre on 0. The largest |e| is 2, doubled by the factor to 4;
    // the NaN is ignored.
    GetGDIvecBarExtremes(nullptr, 3, err, 2, &lo, &hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 4);
    // Trailing zeros count as decimals.
    EXPECT_EQ(GDIcountNumPrecision("1.250"), 3);
    EXPECT_EQ(GDIcountNumPrecision("12"), 0);
}

} // namespace
