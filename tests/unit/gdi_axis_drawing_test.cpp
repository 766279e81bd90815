#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // The codes drawn, or those of one opcode.
    int Codes(int op = -1) const
    {
        int n = 0;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &c : b->codes)
                n += op < 0 ? c.op != GDI_EMPTY : static_cast<int>(c.op) == op;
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
    // "02" would overlap "2000", and "06" and "10" the label before them:
    // they are left out.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2000", "04", "08"}));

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

// Logarithmic axes hold untransformed values over data drawn as logarithms:
// labels at 1, 2 and 5 times each decade, at each decade, or every other
// decade, by the room a decade takes, and within less than a decade linear
// steps; the grid at the labelled values.
TEST_F(Axis, LogarithmicLabels)
{
    struct Case {
        int mode, code, height;
        double t0, t1, min, max;
        std::vector<std::string> texts;
    } cases[] = {
        {2,
         0,
         6000,
         0,
         4,
         1,
         1e4,
         {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000", "2000", "5000", "10000"}},
        {1, 1, 6000, 0, std::log(1e4), 1, 1e4, {"1", "10", "100", "1000", "10000"}},
        {2, 0, 1500, -1, 5, 0.1, 1e5, {"1", "100", "10000"}},
        {2, 0, 1500, std::log10(2), std::log10(2.8), 2, 2.8, {"2", "2.25", "2.5", "2.75"}},
    };
    for (const Case &c : cases) {
        GDIclearSheet(sheet);
        GDIpredefineArea(2000, 2000, 12000, 2000 + c.height);
        if (c.code == 0)
            GDIredefineArea(0, c.t0, 1, c.t1);
        else
            GDIredefineArea(c.t0, 0, c.t1, 1);
        GDIclipArea(1);
        AxisSpec a{};
        a.min = c.min;
        a.max = c.max;
        a.step = 1;
        a.code = c.code;
        a.tickLength = 100;
        a.labelSize = 300;
        a.mode = c.mode;
        GDIplotXYZaxis(&a);
        EXPECT_EQ(Texts(), c.texts) << c.mode << " " << c.min << ".." << c.max;
    }
    // A logarithmic axis reaching 0 cannot be one: drawn linear.
    GDIclearSheet(sheet);
    GDIredefineArea(0, 0, 1, 10);
    AxisSpec a{};
    a.max = 10;
    a.step = 5;
    a.code = 0;
    a.labelSize = 300;
    a.mode = 2;
    GDIplotXYZaxis(&a);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "5", "10"}));
}

// Grid lines of a logarithmic axis stand at its labels, on x as on y, for
// few and for many decades, in log10 and ln.
TEST_F(Axis, LogGridFollowsTheLabels)
{
    struct Case {
        int code, mode;
        double min, max;
    } const cases[] = {{1, 2, 0.01, 100}, {0, 2, 0.01, 100}, {1, 2, 1, 1e4},  {0, 2, 1, 1e4},
                       {1, 1, 0.5, 2e3},  {0, 1, 0.5, 2e3},  {1, 2, 1, 1e30}, {0, 2, 3, 7}};
    for (const Case &c : cases) {
        double t0 = c.mode == 1 ? std::log(c.min) : std::log10(c.min),
               t1 = c.mode == 1 ? std::log(c.max) : std::log10(c.max);
        GDIclearSheet(sheet);
        if (c.code == 1)
            GDIredefineArea(t0, 0, t1, 1);
        else
            GDIredefineArea(0, t0, 1, t1);
        AxisSpec a{};
        a.min = c.min;
        a.max = c.max;
        a.step = 1;
        a.code = c.code;
        a.labelSize = 300;
        a.mode = c.mode;
        a.tickLength = 100;
        GDIplotXYZaxis(&a);
        // Where the axis's ticks and the grid's lines start, along the axis.
        auto moves = [&] {
            std::vector<int> at;
            for (const GDIblock *b = sheet->first; b; b = b->next)
                for (const GDIcode &k : b->codes)
                    if (k.op == GDI_MOVE)
                        at.push_back(c.code == 1 ? k.u.p.x : k.u.p.y);
            return at;
        };
        std::vector<int> ticks = moves();
        size_t labels = Texts().size();
        GDIclearSheet(sheet);
        GDIplotXYZgrid(&a, 1, 0);
        std::vector<int> lines = moves();
        EXPECT_EQ(lines.size(), labels) << c.code << " " << c.mode << " " << c.min << ".." << c.max;
        for (int at : lines)
            EXPECT_NE(std::find(ticks.begin(), ticks.end(), at), ticks.end())
                << c.code << " " << c.min << ".." << c.max;
        EXPECT_GE(labels, 2u) << c.code << " " << c.mode << " " << c.min << ".." << c.max;
    }
}

TEST_F(Axis, GridsAndTitles)
{
    GDIredefineArea(0, 0, 10, 10);
    AxisSpec grid{};
    grid.max = 10;
    grid.step = 2;
    grid.code = 1;
    GDIplotXYZgrid(&grid, 10, 0);
    EXPECT_EQ(Codes(GDI_LINE), 6);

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
