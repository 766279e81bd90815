#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/axis_drawing.h"
#include "yvgdi.h"
#include "yvgdiauto.h"
#include "yvtime.h"

namespace {

class Axis : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDIautoForget();
        InitGDIauto();
        sheet = GDIopenSheet();
        GDIdefineArea(0, 2000, 2000, 12000, 8000, 0, 0, 1, 1);
    }
    void TearDown() override
    {
        GDIcloseSheet(sheet);
        GDIsetSheet(nullptr);
        GDIautoForget();
    }
    // The texts drawn, one character ones included.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes) {
                if (c.op == GDI_TEXT_TO || c.op == GDI_TEXT_OUT)
                    out.push_back(c.u.text);
                else if (c.op == GDI_CHAR)
                    out.push_back(std::string(1, static_cast<char>(c.u.p.x)));
            }
        return out;
    }
    int Codes() const
    {
        int n = 0;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes)
                n += c.op != GDI_EMPTY;
        return n;
    }
    AxisSpec XAxis(double min, double max, double step, double minor)
    {
        GDIredefineArea(min, 0, max, 1);
        AxisSpec a{};
        a.min = min;
        a.max = max;
        a.step = step;
        a.minor = minor;
        a.code = 1; // v along x
        a.tickLength = 100;
        a.labelSize = 300;
        a.fAxisLine = 1;
        return a;
    }
    GDIsheet *sheet = nullptr;
};

TEST_F(Axis, OrientationCodesPermuteTheWorldPoint)
{
    struct Case {
        int code;
        double x, y, z;
    } cases[] = {{0, 2, 1, 3}, {2, 2, 3, 1}, {10, 3, 1, 2}, {11, 1, 3, 2}, {12, 3, 2, 1}, {1, 1, 2, 3}, {7, 1, 2, 3}};
    for (const Case &c : cases) {
        double x, y, z;
        XYZfromAxis(c.code, 1, 2, 3, &x, &y, &z);
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
        EXPECT_EQ(z, c.z) << c.code;
    }
}

TEST_F(Axis, NumberLabelsShareTheirDecimals)
{
    AxisSpec a = XAxis(0, 1, 0.25, 0.05);
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));

    GDIclearSheet(sheet);
    a.step = 0; // nothing, not even the axis line
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Codes(), 0);
}

TEST_F(Axis, TimeSeriesAndCalendarLabels)
{
    AxisSpec a = XAxis(1990, 1991, 0.25, 1.0 / 12);
    a.frequency = 12;
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1990", "1990(4)", "1990(7)", "1990(10)", "1991"}));

    // Years on a calendar axis; crowded, later labels have two digits and
    // every other one is empty.
    GDIclearSheet(sheet);
    double lo = GetJulianDay(2000, 1, 1), hi = GetJulianDay(2010, 1, 1);
    a = XAxis(lo, hi, 365.25, 0);
    a.mode = 4;
    GDIplotXYZaxis(&a);
    std::vector<std::string> years = Texts();
    ASSERT_EQ(years.size(), 11u);
    EXPECT_EQ(years[0], "2000");
    EXPECT_EQ(years[10], "2010");
    GDIclearSheet(sheet);
    GDIpredefineArea(2000, 2000, 3500, 8000);
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2000", "02", "04", "06", "08", "10"}));

    // Months: the year with the first month and with January.
    GDIclearSheet(sheet);
    GDIpredefineArea(2000, 2000, 12000, 8000);
    a = XAxis(GetJulianDay(2000, 11, 1), GetJulianDay(2001, 2, 1), 30.5, 0);
    a.mode = 4;
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2000-11", "12", "2001-1", "2"}));

    // Days, and hours within a day.
    GDIclearSheet(sheet);
    a = XAxis(GetJulianDay(2000, 2, 28), GetJulianDay(2000, 3, 1), 1, 0);
    a.mode = 4;
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2000-02-28", "2000-02-29", "2000-03-01"}));
    GDIclearSheet(sheet);
    a = XAxis(GetJulianDay(2000, 2, 28), GetJulianDay(2000, 2, 28) + 0.5, 0.25, 0);
    a.mode = 4;
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"00:00", "06:00", "12:00"}));
}

TEST_F(Axis, GridsAndTitles)
{
    GDIredefineArea(0, 0, 10, 10);
    GDIplotXYZgrid(1, 0, 10, 2, 0, 0, 1, 0, 0, 10, 0);
    int lines = 0;
    for (const GDIblock *b = sheet->first; b; b = b->next)
        for (const GDIcode &c : b->codes)
            lines += c.op == GDI_LINE;
    EXPECT_EQ(lines, 6);

    int x, y;
    EXPECT_EQ(GDIgetLabelPos(1000, 300, 2, 800, &x, &y), 0);
    EXPECT_EQ(x, 2000 + (10000 - 1000) / 2);
    EXPECT_EQ(y, 2000 - 625);
    GDIpredefineArea(2000, 100, 12000, 8000);
    GDIgetLabelPos(1000, 300, 2, 5000, &x, &y);
    EXPECT_EQ(y, 50); // never below 50
    EXPECT_EQ(GDIgetLabelPos(1000, 300, 3, 800, &x, &y), 90);
    EXPECT_EQ(GDIgetLabelPos(1000, 300, 4, 800, &x, &y), 0);
    EXPECT_EQ(x, -1);
}

} // namespace
