/*
 * Exercises three operations on finished drawings: copying them whole or by area, finding the
 * object under a pixel position, and rescaling series to a reference series. Each test builds its
 * objects in src through the IDraw functions and reads the results back from the object records.
 * The hit tests write some pixel boxes and widths into the records by hand, since nothing is drawn
 * there to fill them in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

class Copies : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawResetForTests();
        GDIautoForget();
        src = DrawingOpen();
        dst = DrawingOpen();
    }
    void TearDown() override
    {
        DrawResetForTests();
        GDIautoForget();
    }
    Drawing *src = nullptr, *dst = nullptr;
};

TEST_F(Copies, DrawingsAndAreasCopy)
{
    const double y[] = {1, 2, 3};
    IDrawVector(src, 0, y, 3, "a", nullptr, 0, nullptr, 0, 1, 0, 2);
    IDrawTitle(src, 1, "second area");
    IDrawLine(src, 1, 0, 0, 1, 1, 3);
    src->iPaperPercent = 70;
    src->iPaperColour = 0x808080;
    DrawDrawing(src); // adds axes and area records
    // Area -1 keeps the areas apart, so dst ends with areas 0 and 1 as src has them; the copy into
    // area 0 further down merges them.
    ASSERT_EQ(FCopyDrawing(dst, -1, src), 1);
    EXPECT_EQ(dst->iPaperPercent, 70);
    EXPECT_EQ(dst->iPaperColour, 0x808080);
    EXPECT_EQ(dst->cAreas, 2);
    EXPECT_EQ(dst->cObjects, src->cObjects);
    const DrawObject *copy = GetDrawObject(dst, 0, DRAW_DATA, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->u.data.hY, GetDrawObject(src, 0, DRAW_DATA, 0)->u.data.hY); // shared by lease
    // One lease is held by the series in src and one by its copy, while the name string below is
    // duplicated.
    EXPECT_EQ(copy->u.data.hY->cLeases, 2);
    EXPECT_NE(copy->u.data.sY, GetDrawObject(src, 0, DRAW_DATA, 0)->u.data.sY);
    EXPECT_EQ(GetDrawObject(dst, 1, DRAW_AREA, 0)->u.area.fPixelBox, 0);

    Drawing *merged = DrawingOpen();
    FCopyDrawing(merged, 0, src); // everything into area 0, without axes, areas, legends
    EXPECT_EQ(merged->cAreas, 1);
    EXPECT_EQ(CountDrawObject(merged, 0, DRAW_AXIS), 0);
    EXPECT_EQ(CountDrawObject(merged, 0, DRAW_AREA), 0);
    EXPECT_EQ(CountDrawObject(merged, 0, DRAW_DATA), 1);
    EXPECT_EQ(CountDrawObject(merged, 0, DRAW_TEXT), 1);
    EXPECT_EQ(FCopyDrawing(nullptr, 0, src), 0);
    // Copies are appended to the drawing being read, so a loop that followed the growing count
    // would meet its own copies. The target -1 adds a new area after 0 and 1, hence three.
    FCopyDrawingArea(src, -1, src, 0); // into itself: objects counted at the start
    EXPECT_EQ(src->cAreas, 3);
}

TEST_F(Copies, HitTests)
{
    setDrawArea(src, 0, 0, 0, 1000, 1000, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    setDrawArea(src, 1, 100, 100, 200, 200, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    setDrawArea(src, 2, 150, 150, 200, 200, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The point (160, 160) lies in all three areas, of which area 0 is the largest.
    EXPECT_EQ(DrawingAreaHitTest(src, 160, 160)->iArea, 2); // nested: the smaller; equal: the later
    EXPECT_EQ(DrawingAreaHitTest(src, 500, 500)->iArea, 0);
    EXPECT_EQ(DrawingAreaHitTest(src, 5000, 500), nullptr);
    // The point is 10 to the right of area 0, outside it, but still finds it as the nearest.
    EXPECT_EQ(DrawingNearestAreaHitTest(src, 1010, 500)->iArea, 0);

    int legend = IDrawPLegend(src, 0, -1, -1, 1);
    int *box = FindDrawObject(src, legend)->u.legend.aiPixel;
    box[0] = 10, box[1] = 10, box[2] = 50, box[3] = 50;
    EXPECT_EQ(DrawingLegendHitTest(src, 20, 20), nullptr); // hidden
    FindDrawObject(src, legend)->u.legend.fHide = 0;
    EXPECT_NE(DrawingLegendHitTest(src, 20, 20), nullptr);

    int symbol = IDrawPSymbol(src, 0, 300, 300, 340, 340, 4, 2);
    // The symbol ends at x = 340, so the widened box ends at 365: 364 is a hit and 365 itself is
    // not.
    EXPECT_EQ(DrawingLineHitTest(src, 364, 320), FindDrawObject(src, symbol));
    EXPECT_EQ(DrawingLineHitTest(src, 365, 320), nullptr); // strictly inside the box widened by 25
    IDrawPLine(src, 0, 2000, 2000, 2090, 3000, 2);         // narrow: anywhere in the box widened by 50
    // The box is 90 wide and reaches 2090 + 50 = 2140. The point is far from the line itself,
    // which is near x = 2009 at this height.
    EXPECT_NE(DrawingLineHitTest(src, 2130, 2100), nullptr);
    IDrawPLine(src, 0, 4000, 4000, 5000, 5000, 2); // wide and high: near the line only
    // Both points lie inside the line's box. The first is 50 below or above the diagonal and hits,
    // the second is 300 off and misses.
    EXPECT_NE(DrawingLineHitTest(src, 4500, 4550), nullptr);
    EXPECT_EQ(DrawingLineHitTest(src, 4500, 4800), nullptr);

    int axis = IDrawAxis(src, 0, 1, 0, 0, 1, 0, 1, 0, 0);
    int *p = FindDrawObject(src, axis)->u.axis.aiPixel;
    p[0] = 0, p[1] = 6000, p[2] = 1000, p[3] = 6000;
    EXPECT_NE(DrawingAxisHitTest(src, 500, 6200), nullptr); // 200 from the line
    EXPECT_EQ(DrawingAxisHitTest(src, 500, 6400), nullptr);
    p[2] = 0, p[3] = 6000; // no length: no division by zero
    // The point is 100 from the axis, closer than the 200 that hit before, so the miss comes from
    // the missing length.
    EXPECT_EQ(DrawingAxisHitTest(src, 0, 6100), nullptr);

    int text = IDrawPText(src, 0, "hit", 7000, 7000, -1, 300, 0);
    // The text starts at 7000 and is made 600 wide, so 7300 falls inside it and 7700 falls 100
    // past its end.
    FindDrawObject(src, text)->u.text.iTextWidth = 600;
    EXPECT_NE(DrawingTextHitTest(src, 7300, 7100), nullptr);
    EXPECT_EQ(DrawingTextHitTest(src, 7700, 7100), nullptr);
}

TEST_F(Copies, SeriesRescaleToAReference)
{
    const double a[] = {0, 10, 20}, b[] = {100, 102, 104}, c[] = {5, 5, 5};
    int ref = IDrawVector(src, 0, a, 3, "a", nullptr, 0, nullptr, 0, 1, 0, 2);
    int other = IDrawVector(src, 0, b, 3, "b", nullptr, 0, nullptr, 0, 1, 0, 3);
    DrawVectorScaling(src, 0, ref, 1, 1);
    // The ranges are 4 for b and 20 for a, giving a scale of 0.2. The shift is 102 - 10 * 0.2 =
    // 100, so that 0 in a corresponds to 100 in b and 20 to 104.
    EXPECT_DOUBLE_EQ(FindDrawObject(src, other)->u.data.dScale, 4.0 / 20);
    EXPECT_DOUBLE_EQ(FindDrawObject(src, other)->u.data.dShift, 102 - 10 * 0.2);
    int flat = IDrawVector(src, 1, c, 3, "c", nullptr, 0, nullptr, 0, 1, 0, 2);
    int moved = IDrawVector(src, 1, b, 3, "b", nullptr, 0, nullptr, 0, 1, 0, 3);
    // The fourth argument is 0 this time, and the shift stays 0 while the scale becomes 4 / 1.
    DrawVectorScaling(src, 1, flat, 0, 1); // a constant reference has range 1
    EXPECT_DOUBLE_EQ(FindDrawObject(src, moved)->u.data.dScale, 4);
    EXPECT_EQ(FindDrawObject(src, moved)->u.data.dShift, 0);
}

} // namespace
