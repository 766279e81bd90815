#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gdi_sheet_fixture.h"
#include "yvgdi.h"

namespace {

using yvtest::Code;

class Sheet : public yvtest::SheetTest {
protected:
    // The codes of the buffer in order, empty slots skipped (coordinates
    // only; texts and colours as 0).
    std::vector<Code> Codes() const
    {
        std::vector<Code> out;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes) {
                if (c.op == GDI_EMPTY)
                    continue;
                bool plain = c.op != GDI_TEXT_OUT && c.op != GDI_TEXT_TO && c.op != GDI_COLOR_FILL;
                out.push_back({static_cast<int>(c.op), plain ? c.u.p.x : 0, plain ? c.u.p.y : 0});
            }
        return out;
    }
};

TEST_F(Sheet, OpensWithTheWholeSheetAndAreaZeroCurrent)
{
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GDIgetSheet(), sheet);
    EXPECT_EQ(sheet->width, 15000);
    EXPECT_EQ(sheet->height, 10000);
    EXPECT_EQ(sheet->area, &sheet->areas[0]);
    EXPECT_EQ(sheet->color, 1);
    EXPECT_EQ(sheet->clipX1, 14999);
    EXPECT_EQ(sheet->clipY1, 9999);
    int px0, py0, px1, py1;
    EXPECT_EQ(IGDIpgetArea(&px0, &py0, &px1, &py1), 0);
    EXPECT_EQ(px1, 14999);
    EXPECT_EQ(py1, 9999);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(Sheet, BlocksHold255CodesAndKeepTheirLastEntryEmpty)
{
    for (int i = 0; i < 255; ++i)
        GDIlineWidth(i);
    EXPECT_EQ(sheet->first->next, nullptr);
    EXPECT_EQ(sheet->used, 255);
    GDIlineWidth(7);
    ASSERT_NE(sheet->first->next, nullptr);
    EXPECT_EQ(sheet->current, sheet->first->next);
    EXPECT_EQ(sheet->used, 1);
    EXPECT_EQ(sheet->first->codes[255].op, static_cast<uint32_t>(GDI_EMPTY));
    EXPECT_EQ(sheet->current->codes[0].u.p.x, 7);
    EXPECT_EQ(Codes().size(), 256u);

    // Clearing frees every block but the first and empties it.
    GDItextout("kept until the clear");
    GDIclearSheet(sheet);
    EXPECT_EQ(sheet->first->next, nullptr);
    EXPECT_EQ(sheet->used, 0);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(Sheet, MovesMergeOnlyWithinABlock)
{
    GDIpmoveTo(1, 2);
    GDIpmoveTo(3, 4);
    EXPECT_EQ(Codes(), (std::vector<Code>{{GDI_MOVE, 3, 4}}));
    EXPECT_EQ(sheet->penX, 3);

    // A block started by a reservation (as text layout makes) does not
    // merge its first move with the last move of the block before.
    GDIclearSheet(sheet);
    for (int i = 0; i < 200; ++i)
        GDIlineWidth(1);
    GDIpmoveTo(5, 5);
    ASSERT_EQ(fGDIcheckSpace(sheet, 60), 1);
    EXPECT_EQ(sheet->used, 0);
    GDIpmoveTo(6, 6);
    std::vector<Code> codes = Codes();
    ASSERT_EQ(codes.size(), 202u);
    EXPECT_EQ(codes[200], (Code{GDI_MOVE, 5, 5}));
    EXPECT_EQ(codes[201], (Code{GDI_MOVE, 6, 6}));
}

TEST_F(Sheet, LinesAreClippedAndThePenEndsAtTheTrueEnd)
{
    GDIpredefineArea(1000, 1000, 2000, 2000);
    GDIclipArea(1);
    struct Case {
        int x0, y0, x1, y1;
        std::vector<Code> codes;
    } cases[] = {
        // inside: one line
        {1100, 1100, 1900, 1500, {{GDI_MOVE, 1100, 1100}, {GDI_LINE, 1900, 1500}}},
        // wholly outside: only a move
        {0, 0, 500, 3000, {{GDI_MOVE, 500, 3000}}},
        // inside to outside: move, line to the boundary, move to the end
        {1500, 1500, 2500, 1500, {{GDI_MOVE, 1500, 1500}, {GDI_LINE, 2000, 1500}, {GDI_MOVE, 2500, 1500}}},
        // crossing two boundaries; the crossing truncates toward zero
        {0, 0, 3000, 2000, {{GDI_MOVE, 1500, 1000}, {GDI_LINE, 2000, 1334}, {GDI_MOVE, 3000, 2000}}},
        // clipped endpoints keep the order of the segment
        {2500, 1500, 1500, 1500, {{GDI_MOVE, 2000, 1500}, {GDI_LINE, 1500, 1500}, {GDI_MOVE, 1500, 1500}}},
    };
    for (const Case &c : cases) {
        GDIclearSheet(sheet);
        GDIclipArea(1);
        GDIpmoveTo(c.x0, c.y0);
        GDIplineTo(c.x1, c.y1);
        EXPECT_EQ(Codes(), c.codes) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(sheet->penX, c.x1);
        EXPECT_EQ(sheet->penY, c.y1);
    }
}

TEST_F(Sheet, PolygonsClipEdgeByEdge)
{
    GDIpredefineArea(0, 0, 100, 100);
    GDIclipArea(1);
    GDIptriangle(10, 10, 50, 90, 90, 10);
    EXPECT_EQ(
        Codes(),
        (std::vector<Code>{
            {GDI_BEGIN_PATH, 0, 0}, {GDI_MOVE, 10, 10}, {GDI_LINE, 50, 90}, {GDI_LINE, 90, 10}, {GDI_END_PATH, 0, 0}}));
    GDIclearSheet(sheet);
    GDIclipArea(1);
    GDIsetPathFill(1);
    // The right edge sticks out: each edge that shows gives its two ends.
    GDIprect(50, 50, 150, 50, 150, 90, 50, 90);
    EXPECT_EQ(Codes(),
              (std::vector<Code>{{GDI_BEGIN_PATH, 0, 0},
                                 {GDI_MOVE, 50, 50},
                                 {GDI_LINE, 100, 50},
                                 {GDI_LINE, 100, 90},
                                 {GDI_LINE, 50, 90},
                                 {GDI_LINE, 50, 90},
                                 {GDI_LINE, 50, 50},
                                 {GDI_END_PATH, 1, 0}}));
    GDIclearSheet(sheet);
    GDIclipArea(1);
    GDIprect(200, 200, 300, 200, 300, 300, 200, 300);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(Sheet, SettingsFoldAndSkipRepeats)
{
    GDIcolor(257);
    EXPECT_EQ(sheet->color, 1);
    GDItextFont(17, 300);
    EXPECT_EQ(sheet->font, 1);
    GDItextFont(1, 300); // the same font and size: no code
    GDItextDirection(720);
    EXPECT_EQ(sheet->textDirection, 0); // stored 0 already: no code
    GDItextDirection(360);
    EXPECT_EQ(sheet->textDirection, 360);
    GDIlineType(16);      // beyond the styles: nothing
    GDIlineWidth(2500);   // too wide: nothing
    GDIpsymbol(12, 1, 1); // no such symbol: nothing
    GDIpsymbol(4, 30, 40);
    GDIprmoveTo(0, 0); // no move
    EXPECT_EQ(Codes(),
              (std::vector<Code>{
                  {GDI_COLOR, 1, 0}, {GDI_TEXT_FONT, 1, 300}, {GDI_TEXT_DIR, 360, 0}, {GDI_SYMBOL + 4, 30, 40}}));
}

TEST_F(Sheet, AreasDefineMapAndLayOut)
{
    // A box larger than the sheet changes nothing but selects the area.
    GDIdefineArea(5, 0, 0, 16000, 100, 0, 0, 1, 1);
    EXPECT_EQ(sheet->area, &sheet->areas[5]);
    EXPECT_EQ(sheet->areas[5].px1, 14999);

    GDIdefineArea(3, 1000, 2000, 3000, 6000, -1, 10, 1, 20);
    int px, py;
    GDIwToP(0, 15, &px, &py);
    EXPECT_EQ(px, 2000);
    EXPECT_EQ(py, 4000);
    double x, y;
    GDIpToW(3000, 6000, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_DOUBLE_EQ(GDIplenToX(1000), 1);
    // A point far out of the area's range converts without overflow.
    GDIwToP(1e300, -1e300, &px, &py);

    GDIsetAreas(2, 3, 300);
    int x0[6], y0[6];
    for (int k = 0; k < 6; ++k) {
        int px1, py1;
        GDIsetArea(k);
        EXPECT_EQ(IGDIpgetArea(&x0[k], &y0[k], &px1, &py1), k);
    }
    EXPECT_LT(x0[0], x0[1]);
    EXPECT_LT(x0[1], x0[2]);
    EXPECT_EQ(y0[0], y0[2]);
    EXPECT_EQ(x0[3], x0[0]);
    EXPECT_GT(y0[0], y0[3]); // the first row is on top
    EXPECT_EQ(GDIsetArea(36), 0);
}

TEST(GdiMissing, NaNAndBeyond1e200AreGaps)
{
    EXPECT_TRUE(IsGDImisval(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(IsGDImisval(1e201));
    EXPECT_TRUE(IsGDImisval(-1e201));
    EXPECT_FALSE(IsGDImisval(1e200));
    EXPECT_TRUE(std::isnan(DGDIgetMisval()));
    EXPECT_EQ(DGDIgetMaxval(), 1e200);
}

TEST(GdiNoSheet, PrimitivesWithoutASheetDoNothing)
{
    GDIsetSheet(nullptr);
    GDIpmoveTo(1, 1);
    GDIplineTo(2, 2);
    GDItextout("x");
    GDIdefineArea(0, 0, 0, 10, 10, 0, 0, 1, 1);
    EXPECT_EQ(GDIgetPathFill(), 0);
    EXPECT_EQ(GDIpixelIsInside(0, 0), 0);
}

} // namespace
