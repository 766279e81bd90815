#include <gtest/gtest.h>

#include <cmath>

#include "gdi_sheet_fixture.h"
#include "yvgdi.h"

namespace {

class View3d : public yvtest::SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        GDIdefineArea(0, 1000, 1000, 9000, 9000, 0, 0, 10, 10);
    }
    int CodeCount() const
    {
        int n = 0;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes)
                n += c.op != GDI_EMPTY;
        return n;
    }
};

constexpr double kEye[3] = {-1000, -1414.213562373095, 750};

TEST_F(View3d, MakesAreasThreeDimensional)
{
    GDImakeArea3D(kEye[0], kEye[1], kEye[2], 5, 5);
    EXPECT_EQ(sheet->area->f3d, 0);
    GDImakeArea3D(kEye[0], kEye[1], kEye[2], 0, 1);
    EXPECT_EQ(sheet->area->f3d, 1);
    double az, dist, el, tw;
    GDIgetViewSettings(&az, &dist, &el, &tw);
    double d = std::sqrt(kEye[0] * kEye[0] + kEye[1] * kEye[1] + kEye[2] * kEye[2]);
    EXPECT_DOUBLE_EQ(az, std::atan2(kEye[1], kEye[0]));
    EXPECT_DOUBLE_EQ(dist, d);
    EXPECT_DOUBLE_EQ(el, std::asin(kEye[2] / d));
    EXPECT_EQ(tw, 0);

    // The rotation is orthogonal and the mapping is its transpose.
    const double *r = sheet->area->rotation, *m = sheet->area->mapping;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = r[3 * i] * r[3 * j] + r[3 * i + 1] * r[3 * j + 1] + r[3 * i + 2] * r[3 * j + 2];
            EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-12);
            EXPECT_EQ(m[3 * i + j], r[3 * j + i]);
        }
    // The projected box fills the pixel box: its corners map inside it and
    // some reach its edges.
    int minX = 1 << 30, maxX = -(1 << 30);
    for (int k = 0; k < 8; ++k) {
        int px, py;
        GDIwToP3(k & 1 ? 10 : 0, k & 2 ? 10 : 0, k & 4 ? 1 : 0, &px, &py);
        EXPECT_GE(px, 999);
        EXPECT_LE(px, 9000);
        EXPECT_GE(py, 999);
        EXPECT_LE(py, 9000);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
    }
    EXPECT_LE(minX, 1001);
    EXPECT_GE(maxX, 8999);
    EXPECT_LT(sheet->area->zMapA, sheet->area->zMapB);

    // The world point found for a pixel projects back onto that pixel.
    double x, y, z;
    GDIpToW3(5000, 4000, &x, &y, &z);
    int px, py;
    GDIwToP3(x, y, z, &px, &py);
    EXPECT_NEAR(px, 5000, 1);
    EXPECT_NEAR(py, 4000, 1);
    GDInewViewSettings(0.3, 2000, 0.4, 0);
    EXPECT_NEAR(sheet->area->eye[2], 2000 * sheet->area->rotation[8], 1e-9);
}

TEST_F(View3d, DirectionsGradientsAndBoxes)
{
    EXPECT_EQ(GDIgetTextDir3(1, 1, 0, 1, 1, 0), 45); // the same pixel
    int red = GDIcolorGradient(0, 255, 0.5);
    EXPECT_EQ(red, 127);
    EXPECT_EQ(GDIcolorGradient(0x00ff00, 0x0000ff, 1.0), 0x0000ff);

    GDIboxArea3(-1); // a 2-D area: nothing
    EXPECT_EQ(CodeCount(), 0);
    GDIboxArea3(0); // the frame: colour, line type, move and four lines
    EXPECT_EQ(CodeCount(), 7);

    GDIclearSheet(sheet);
    GDImakeArea3D(kEye[0], kEye[1], kEye[2], 0, 1);
    GDIboxArea3(0); // all twelve edges, each a move and a line
    EXPECT_EQ(CodeCount(), 24);
    GDIclearSheet(sheet);
    GDIboxArea3(1); // the faces turned away from the eye: fewer edges
    int some = CodeCount();
    EXPECT_GT(some, 0);
    EXPECT_LT(some, 24);
    double xEnd, yEnd;
    GDIgetBoxEndXY(0, 0, 0, 10, 10, 1, 1, &xEnd, &yEnd);
    EXPECT_TRUE(xEnd == 0 || xEnd == 10);
    GDIclearSheet(sheet);
    GDIfillArea3();
    EXPECT_EQ(GDIgetPathFill(), 0);
    EXPECT_GT(CodeCount(), 0);
}

} // namespace
