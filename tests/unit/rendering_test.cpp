/*
 * Builds small figures through the drawing calls, renders them with DrawDrawing and checks what
 * that leaves behind. Rendering adds missing areas and axes to the drawing's own objects and
 * writes drawing codes into its sheet, so a test reads either the objects or the sheet's texts
 * after the call. The fixture supplies the open drawing. One test goes further, saving the sheet
 * as PostScript and letting Ghostscript read it back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "drawing_fixture.h"
#include "ghostscript_check.h"
#include "graphics/drawing_internal.h"
#include "graphics/rendering.h"
#include "run_command.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

class Render : public yvtest::DrawingTest {
protected:
    int Texts(const char *want) const
    {
        // Counts exact matches over the sheet's linked blocks. Legend entries carry a trailing
        // blank, so a search for one must include it, as in "GDP ".
        int n = 0;
        for (const GDIblock *b = d->pSheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes)
                if ((c.op == GDI_TEXT_TO || c.op == GDI_TEXT_OUT) && std::string(c.u.text) == want)
                    ++n;
        return n;
    }
};

TEST_F(Render, AreaGrids)
{
    struct Case {
        // At full height the areas stack, so two of them give 2 rows by 1 column. At 50 percent
        // the same two go side by side, 1 by 2.
        int areas, percent, rows, cols;
    } cases[] = {{7, 100, 4, 2}, {2, 100, 2, 1}, {2, 50, 1, 2}, {1, 100, 1, 1}, {9, 100, 3, 3}, {36, 100, 6, 6}};
    const double y[] = {1, 2, 3};
    for (const Case &c : cases) {
        // A new drawing for each case keeps the areas of the case before out of the grid.
        DrawResetForTests();
        d = DrawingOpen();
        d->iPaperPercent = c.percent;
        for (int a = 0; a < c.areas; ++a)
            IDrawVector(d, a, y, 3, "", nullptr, 0, nullptr, 0, 1, 0, 2);
        DrawDrawing(d);
        EXPECT_EQ(d->cAreaRows, c.rows) << c.areas << " areas at " << c.percent << "%";
        EXPECT_EQ(d->cAreaCols, c.cols) << c.areas << " areas at " << c.percent << "%";
    }
}

TEST_F(Render, NarrowRangesWiden)
{
    struct Case {
        double lo, hi, wantLo, wantHi;
    } cases[] = {
        {3, 3, 2.7, 3.3}, {0.01, 0.01, -0.1, 0.1}, {DBL_MAX, -DBL_MAX, 0, 1}, {5, 1, 1, 5}, {-2, -2, -2.2, -1.8}};
    // Equal bounds spread by a tenth of their value, 3 to 2.7 and 3.3, but 0.01 gets the fixed
    // range -0.1 to 0.1. Reversed bounds are swapped, except the extreme pair, which becomes 0 to
    // 1.
    for (const Case &c : cases) {
        double lo = c.lo, hi = c.hi;
        checkAxisInfo(&lo, &hi);
        EXPECT_DOUBLE_EQ(lo, c.wantLo) << c.lo;
        EXPECT_DOUBLE_EQ(hi, c.wantHi) << c.lo;
    }
}

TEST_F(Render, DefaultAxesAreAddedOnce)
{
    const double y[] = {1, 4, 2, 8};
    IDrawTimeVector(d, 0, y, 4, "GDP", 1990, 1, 4, 0, 2);
    DrawDrawing(d);
    int axes = CountDrawObject(d, 0, DRAW_AXIS);
    EXPECT_EQ(axes, 2);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_AREA), 1);
    // Rendering again must find the axes and the area that the first pass added, not add them a
    // second time.
    DrawDrawing(d);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_AXIS), axes);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_AREA), 1);
    const DrawObject *x = GetDrawObject(d, 0, DRAW_AXIS, 0);
    EXPECT_EQ(x->u.axis.iAxis, 1);
    EXPECT_EQ(x->u.axis.iFreq, 4);
    EXPECT_LE(x->u.axis.dMin, 1990);
    EXPECT_EQ(Texts("GDP "), 1); // the legend entry
}

TEST_F(Render, AdjustmentsAndScaling)
{
    const double y[] = {1, 2};
    int i = IDrawVector(d, 0, y, 2, "y", nullptr, 0, nullptr, 0, 1, 1, 2);
    // Read before the adjustment, which must change the symbol's size and leave its type alone.
    int type = FindDrawObject(d, i)->u.data.iSymbolType;
    DrawAdjust(d, i, 1, 13, 200, 0, 0);
    EXPECT_EQ(FindDrawObject(d, i)->u.data.iSymbolType, type);
    EXPECT_EQ(FindDrawObject(d, i)->u.data.iSymbolSize, 200);
    DrawAdjust(d, i, 27, 1, 1, 1, 1);
    // Each colour part keeps its low eight bits: 255 stays, 256 becomes 0 and -1 becomes 255.
    DrawAdjust(d, 0, 25, 255, 256, -1, 0);
    EXPECT_EQ(d->iPaperColour, 255 + 0 + 65536 * 255);

    int t = IDrawPText(d, 0, "note", 100, 4000, -1, -1, 0);
    DrawDrawing(d);
    // The area object can be fetched only now, since rendering is what adds it.
    DrawObject *area = GetDrawObject(d, 0, DRAW_AREA, 0);
    int areaTop = area->u.area.iPY2;
    // A factor this close to 1 changes nothing. Applied, it would have moved the text from 4000 to
    // about 3999.
    ScaleDrawing(d, 0.9997);
    EXPECT_EQ(d->pSheet->height, 10000);
    EXPECT_EQ(FindDrawObject(d, t)->u.text.iPY, 4000);
    ScaleDrawing(d, 0.5);
    EXPECT_EQ(d->pSheet->height, 5000);
    EXPECT_EQ(d->iPaperPercent, 50);
    EXPECT_EQ(FindDrawObject(d, t)->u.text.iPY, 2000);
    EXPECT_EQ(area->u.area.iPY2, areaTop / 2);
}

TEST_F(Render, LegendsListAtMost32Series)
{
    const double y[] = {1, 2};
    // The series are s0 to s32, so s32 is the 33rd and the first that must be left out.
    for (int k = 0; k < 33; ++k)
        IDrawVector(d, 0, y, 2, ("s" + std::to_string(k)).c_str(), nullptr, 0, nullptr, 0, 1, 0, 2 + k % 10);
    DrawObject *legend = FindDrawObject(d, IDrawPLegend(d, 0, -1, -1, 0));
    legend->u.legend.fResize = 0;
    DrawDrawing(d);
    EXPECT_EQ(Texts("s31 "), 1);
    EXPECT_EQ(Texts("s32 "), 0);
}

TEST_F(Render, AFigureWithEveryKindOfObjectPrints)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    std::vector<double> y1, y2, err, grid;
    for (int k = 0; k < 40; ++k) {
        y1.push_back(std::sin(k / 5.0));
        y2.push_back(std::cos(k / 7.0));
        err.push_back(0.2);
    }
    IDrawTimeVector(d, 0, y1.data(), 40, "income", 1990, 1, 4, 0, 2);
    IDrawTimeVector(d, 0, y2.data(), 40, "consumption", 1990, 1, 4, 2, 3);
    IDrawTimeBar(d, 0, y1.data(), 40, "", 1990, 1, 4, err.data(), 2, 0, 4, 4, 4);
    IDrawTitle(d, 0, "Two series");
    IDrawHist(d, 1, y1.data(), 40, 0, 0, 0, 0, 0, 0, 2, 1, 1);
    IDrawText(d, 1, "density", 0, 0.5, -1, -1, 0);
    // Fills 15 by 15 heights row by row, 225 in all, matching the lengths given to IDraw3D below.
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j)
            grid.push_back(std::sin(i / 4.0) * std::cos(j / 4.0));
    std::vector<double> gx, gy;
    for (int k = 0; k < 15; ++k) {
        gx.push_back(k);
        gy.push_back(k);
    }
    int mesh = IDraw3D(d, 2, gy.data(), 15, "y", gx.data(), 15, "x", grid.data(), 225, "z", 0, 2, 1, 0);
    ASSERT_GE(mesh, 0);
    IDrawLine(d, 3, 0, 0, 1, 1, 2);
    IDrawSymbol(d, 3, 0.2, 0.2, 0.3, 0.3, 4, 3);
    DrawDrawing(d);
    // The process id keeps test runs at the same time from writing the same file.
    std::string name = std::string(::testing::TempDir()) + "yv_render_" + std::to_string(getpid()) + ".eps";
    ASSERT_EQ(GDIsaveAsPostScriptFile(name.c_str(), d->pSheet, 1, 3), 1);
    yvtest::ExpectGhostscriptReads(name);
    std::string out;
    // The txtwrite device prints the page's text to standard output. "1995" is in no title or
    // label given above: it must come from the time axis, as 40 quarters from 1990 reach 1999.
    ASSERT_EQ(yvtest::RunCommand(yvtest::kGs + "-sDEVICE=txtwrite -sOutputFile=- " + name, &out), 0);
    for (const char *text : {"Two series", "income", "consumption", "density", "1995"})
        EXPECT_NE(out.find(text), std::string::npos) << text << " not in:\n" << out;
    if (!std::getenv("YV_KEEP_TEST_FILES"))
        std::remove(name.c_str());
}

// Symbols sized by z widen the area's x range, not the series: its first x
// stays where it was given, and a graphics file keeps it there.
TEST_F(Render, SymbolsSizedByZKeepTheirXValues)
{
    // Four values starting at x = 10 in steps of 1 end at 13. The area must reach at least 0.15
    // beyond both ends, with 1e-12 allowed for rounding.
    const double y[] = {1, 3, 2, 5}, z[] = {1, 2, 3, 4};
    int i = IDrawVector(d, 0, y, 4, "y", nullptr, 0, nullptr, 10, 1, 1, 2);
    SetDrawVecZ(d, i, z, 4, "z", 1, 1, 4);
    DrawDrawing(d);
    EXPECT_EQ(FindDrawObject(d, i)->u.data.dXMin, 10);
    const DrawObject *area = GetDrawObject(d, 0, DRAW_AREA, 0);
    EXPECT_LT(area->u.area.dXMin, 10 - 0.15 + 1e-12);
    EXPECT_GT(area->u.area.dXMax, 13 + 0.15 - 1e-12);
}

} // namespace
