/*
 * Checks the drawing model below the level of output: the table of drawings, the objects and areas
 * inside one drawing, stored vectors, text, legends, axes and surfaces. The tests add objects
 * through newDrawObject or the IDraw functions, which return an index or a negative code, and then
 * look the object up to see what was stored. Handles, indices and counts are compared exactly, so
 * each test depends on the reset in SetUp for an empty drawing with handle 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

class Model : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawResetForTests();
        GDIautoForget();
        d = DrawingOpen();
        // The tests use d without checking it, so a failed open has to end the test here.
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override
    {
        DrawResetForTests();
        GDIautoForget();
    }
    Drawing *d = nullptr;
};

TEST_F(Model, DrawingsAndTheirTable)
{
    EXPECT_EQ(d->iHandle, 0);
    EXPECT_EQ(FindDrawingByHandle(0), d);
    EXPECT_EQ(d->iMargin, 640);
    EXPECT_EQ(d->iPaperPercent, 100);
    std::vector<Drawing *> more;
    for (int i = 0; i < 100; ++i)
        more.push_back(DrawingOpen());
    // The 101st drawing works but is not in the table.
    EXPECT_EQ(more.back()->iHandle, 100);
    EXPECT_EQ(FindDrawingByHandle(100), nullptr);
    // The drawing of the fixture took handle 0, so the one at position 98 has handle 99, the last
    // in the table.
    EXPECT_EQ(FindDrawingByHandle(99), more[98]);
    DrawingClose(more.back());
    DrawingSetFilename(d, "fig.eps");
    EXPECT_STREQ(d->sFileName, "fig.eps");
    DrawingClose(nullptr);
}

TEST_F(Model, ObjectsFoldColoursAndKeepTheirAreas)
{
    // From 16 on, the stored colour runs through 2 to 15 and starts again: 29 gives 2 + 13 = 15
    // and 30 is back at 2. Colours 0 and 15 are stored as given.
    struct Case {
        int colour, stored;
    } cases[] = {{16, 2}, {17, 3}, {29, 15}, {30, 2}, {15, 15}, {0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(newDrawObject(d, 0, c.colour, DRAW_LINE)->iColour, c.stored) << c.colour;
    EXPECT_NE(newDrawObject(d, 35, 1, DRAW_LINE), nullptr);
    // Area 35 is the highest accepted. The refused object must leave no trace, so the counts below
    // are 36 areas and 6 + 1 objects.
    EXPECT_EQ(newDrawObject(d, 36, 1, DRAW_LINE), nullptr);
    EXPECT_EQ(d->cAreas, 36);
    EXPECT_EQ(d->cObjects, 7);
    // Index -1 means the last object, here the one in area 35, while index 7 is just past the end.
    EXPECT_EQ(FindDrawObject(d, -1)->iArea, 35);
    EXPECT_EQ(FindDrawObject(d, 7), nullptr);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_LINE), 6);
    EXPECT_EQ(GetDrawObject(d, 0, DRAW_LINE, 5)->iColour, 0);

    // A grid of 6 by 7 would need 42 areas, more than 36, and is refused without changing the
    // rows; 6 by 6 just fits.
    SetDrawingAreas(d, 6, 7);
    EXPECT_EQ(d->cAreaRows, 0);
    SetDrawingAreas(d, 6, 6);
    EXPECT_EQ(d->cAreaRows, 6);
    FreeDrawArea(d, 0); // empties area 0's objects; area 35 becomes 34
    EXPECT_EQ(FindDrawObject(d, 0)->iType, DRAW_EMPTY);
    EXPECT_EQ(FindDrawObject(d, -1)->iArea, 34);
    EXPECT_EQ(d->cAreas, 35);
}

TEST_F(Model, AreaLayouts)
{
    // Using area 4 brings areas 0 to 4 into being, so the layouts below are for five areas.
    newDrawObject(d, 4, 1, DRAW_LINE);
    int a, b;
    std::vector<std::pair<int, int>> layouts;
    for (int k = 0; GetDrawingAreasLayout(d, k, &a, &b); ++k)
        layouts.push_back({a, b});
    // For each number of rows the columns are the fewest that hold five areas: two rows need 3,
    // and both three and four rows need 2.
    EXPECT_EQ(layouts, (std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {3, 2}, {4, 2}, {5, 1}}));
    EXPECT_EQ(GetDrawingAreasLayoutIndex(d, 4, 2), 3);
    EXPECT_EQ(GetDrawingAreasLayoutIndex(d, 6, 1), -1);
}

TEST_F(Model, SeriesShareStoredVectors)
{
    const double y[] = {1, 2, 3, 4};
    int i = IDrawVector(d, 0, y, 4, "y", nullptr, 0, nullptr, 1990, 0.25, 0, 2);
    ASSERT_EQ(i, 0);
    // This reference is used again after more objects are added, so the test also relies on
    // objects staying where they are in memory.
    DrawDataPart &first = FindDrawObject(d, i)->u.data;
    EXPECT_NE(first.pY, y); // its own copy
    EXPECT_EQ(first.hY->cLeases, 1);
    // The last observation is at 1990 + 3 * 0.25 = 1990.75, but the range extends to 1991.
    EXPECT_EQ(first.dXMax, 1991);
    EXPECT_EQ(first.dYMax, 4);
    // The data passed is the stored vector itself, not y, and that is what lets the second series
    // take a lease instead of a copy.
    int j = IDrawVector(d, 0, first.pY, 4, "again", nullptr, 0, nullptr, 0, 1, 1, 3);
    DrawDataPart &second = FindDrawObject(d, j)->u.data;
    EXPECT_EQ(second.hY, first.hY); // shared
    EXPECT_EQ(first.hY->cLeases, 2);
    FreeDrawObject(FindDrawObject(d, j));
    EXPECT_EQ(first.hY->cLeases, 1);

    EXPECT_EQ(IDrawVector(d, 0, nullptr, 4, "y", nullptr, 0, nullptr, 0, 1, 0, 1), -1);
    const double z[] = {0.5, 0.5, 1, 1};
    int b = IDrawBar(d, 0, y, 4, "y", nullptr, 0, 1, 0, z, 2, 1, 4, 4, 1);
    // The range fits y plus and minus twice z: 4 + 2 * 1 = 6 at the top and 1 - 2 * 0.5 = 0 at the
    // bottom.
    EXPECT_EQ(FindDrawObject(d, b)->u.data.dYMax, 6);
    EXPECT_EQ(FindDrawObject(d, b)->u.data.dYMin, 0);
}

TEST_F(Model, TitlesLabelsAndLegends)
{
    int title = IDrawPText(d, 0, "x axis", 0, 0, -1, -1, 2);
    // The label request returns the index of the existing title and adds no object.
    EXPECT_EQ(IDrawPText(d, 0, "series x", 0, 0, -1, -1, -2), title); // a label never replaces a title
    EXPECT_EQ(d->cObjects, 1);
    int t1 = IDrawTitle(d, 0, "First");
    int t2 = IDrawTitle(d, 0, "Second");
    // The replaced title loses its text but keeps its place, so indices handed out earlier still
    // hold.
    EXPECT_EQ(FindDrawObject(d, t1)->u.text.sText, nullptr);
    EXPECT_STREQ(FindDrawObject(d, t2)->u.text.sText, "Second");
    EXPECT_EQ(FindDrawObject(d, t2)->u.text.iFontSize, 300); // titles take the axis font size
    EXPECT_EQ(IDrawPText(d, 0, "", 0, 0, -1, -1, 0), -2);

    int legend = IDrawPLegend(d, 1, -1, 50, 0);
    // A position of -1 leaves the stored one alone: x becomes 70 now, and y stays 50 from the
    // first call.
    EXPECT_EQ(IDrawPLegend(d, 1, 70, -1, 1), legend); // one legend an area
    const DrawLegendPart &l = FindDrawObject(d, legend)->u.legend;
    EXPECT_EQ(l.iPX, 70);
    EXPECT_EQ(l.iPY, 50);
    EXPECT_EQ(l.fHide, 1);

    // A missing value is accepted for the anchor and for the first large tick, which becomes 0,
    // but not for the minimum, as the refused axis below shows.
    int axis = IDrawAxis(d, 0, 1, DGDIgetMisval(), 0, 10, DGDIgetMisval(), 2, 0.5, 0);
    const DrawAxisPart &a = FindDrawObject(d, axis)->u.axis;
    EXPECT_EQ(a.dFirstLarge, 0);
    EXPECT_EQ(a.iAnchorMode, 0);
    EXPECT_EQ(a.iFontSize, 300);
    EXPECT_EQ(IDrawAxis(d, 0, 1, 0, DGDIgetMisval(), 10, 0, 2, 0.5, 0), -1);
}

TEST_F(Model, Surfaces)
{
    std::vector<double> x, y, z;
    // Fractional parts of multiples of two unrelated constants scatter the points over the unit
    // square without needing random numbers.
    for (int k = 0; k < 700; ++k) {
        x.push_back(std::fmod(k * 0.6180339887, 1.0));
        y.push_back(std::fmod(k * 0.7548776662, 1.0));
        z.push_back(x.back() * y.back());
    }
    int i = IDraw3D(d, 0, y.data(), 700, "y", x.data(), 700, "x", z.data(), 700, "z", 0, 0, 1, 0);
    ASSERT_GE(i, 0);
    // The mesh size follows the number of points: 20 points give 4 rows below, the root rounded
    // down, while 700, with a root of about 26.5, give 25.
    EXPECT_EQ(FindDrawObject(d, i)->u.data.mesh.rows, 25);
    i = IDraw3D(d, 0, y.data(), 20, "y", x.data(), 20, "x", z.data(), 20, "z", 0, 0, 1, 2);
    ASSERT_GE(i, 0);
    const DrawDataPart &v = FindDrawObject(d, i)->u.data;
    EXPECT_EQ(v.mesh.rows, 4);
    EXPECT_EQ(v.iPalette, -1);
    EXPECT_EQ(v.cContours, 10);
    ASSERT_NE(v.pContours, nullptr);
    i = IDraw3D(d, 0, y.data(), 30, "y", x.data(), 30, "x", z.data(), 30, "z", 0, 0, 1, -1);
    EXPECT_GT(FindDrawObject(d, i)->u.data.triangles.count, 0);

    int before = d->cObjects;
    // Five heights fit neither scattered points nor a 3 by 4 grid, and the failed call must not
    // leave a half-made object behind.
    EXPECT_EQ(IDraw3D(d, 0, y.data(), 3, "y", x.data(), 4, "x", z.data(), 5, "z", 0, 0, 1, 0), -2);
    EXPECT_EQ(d->cObjects, before);
    // A 3 x 4 grid of heights, also transposed.
    i = IDraw3D(d, 0, y.data(), 3, "y", x.data(), 4, "x", z.data(), 12, "z", 1, 0, 1, 0);
    EXPECT_EQ(FindDrawObject(d, i)->u.data.mesh.rows, 3);
    // The heights are read with the three y values running fastest, so row 1, column 2 is element
    // 2 * 3 + 1 = 7.
    EXPECT_EQ(FindDrawObject(d, i)->u.data.mesh.row[1][2].z, z[2 * 3 + 1]);
}

} // namespace
