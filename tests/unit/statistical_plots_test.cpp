#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

class StatPlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawResetForTests();
        GDIautoForget();
        d = DrawingOpen();
    }
    void TearDown() override
    {
        DrawResetForTests();
        GDIautoForget();
    }
    std::string Title(int area) const
    {
        const DrawObject *t = FindTitle(d, area, 1, nullptr);
        return t && t->u.text.sText ? t->u.text.sText : "";
    }
    Drawing *d = nullptr;
};

TEST_F(StatPlots, BoxPlots)
{
    const double five[] = {1, 2, 3, 4, 5}, six[] = {1, 2, 3, 4, 5, 6};
    DrawBoxPlot(d, 0, five, 5, "x", 2);
    EXPECT_EQ(d->cObjects, 0);
    DrawBoxPlot(d, 0, six, 6, "x", 2);
    // Seven lines, the box, the title and the hidden axis; no outliers.
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_LINE), 8);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_DATA), 0);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_LEGEND), 0);
    EXPECT_EQ(Title(0), "x");
    const double outlying[] = {1, 2, 3, 4, 5, 6, 100};
    DrawBoxPlot(d, 1, outlying, 7, "y", 2);
    const DrawObject *o = GetDrawObject(d, 1, DRAW_DATA, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->u.data.cObs, 1);
    EXPECT_EQ(o->u.data.pY[0], 100);
}

TEST_F(StatPlots, QuantilePlots)
{
    const double v[] = {0.2, 0.9, 0.5, 1.2, 0.7}; // mean 0.7
    DrawQQ(d, 0, v, 5, "v", 0, 0, 0);
    const DrawObject *q = GetDrawObject(d, 0, DRAW_DATA, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->u.data.sX, "Chi^2(1)");
    EXPECT_EQ(Title(0), "QQ plot");
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_LINE), 1);

    const double same[] = {3, 3, 3};
    DrawQQ(d, 1, same, 3, "same", 2, 0, 0); // s taken as 1
    const DrawObject *n = GetDrawObject(d, 1, DRAW_DATA, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->u.data.pX[1], 3, 1e-12); // the median quantile
    EXPECT_NEAR(n->u.data.pX[0], 3 - 0.6744897501960817, 1e-9);

    DrawQQ(d, 2, v, 5, "u", 9, 0, 0);
    EXPECT_EQ(Title(2), "Q plot");
    EXPECT_EQ(CountDrawObject(d, 2, DRAW_LINE), 0);
    int before = d->cObjects;
    DrawQQ(d, 3, v, 5, "f", 1, 3, 0); // F without its second degrees of freedom
    EXPECT_EQ(d->cObjects, before);
}

TEST_F(StatPlots, DensityFitAndRegressionLines)
{
    const double flat[] = {2, 2, 2, 2};
    DrawDensity(d, 0, flat, 4, "flat", 1, 1, 1, 1, 0, 0, 2);
    EXPECT_EQ(d->cObjects, 0);
    std::vector<double> v;
    for (int k = 0; k < 200; ++k)
        v.push_back(std::sin(k * 0.37) + 0.2 * std::cos(k * 1.1));
    DrawDensity(d, 0, v.data(), 200, "v", 1, 1, 1, 1, 0, 0, 2);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_HIST), 1);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_DATA), 2); // density and normal
    EXPECT_EQ(CountDrawObject(d, 1, DRAW_DATA), 1); // the distribution in the next area
    EXPECT_EQ(Title(1), "Distribution");

    SampleRecord s{1990, 1, 1999, 4, 4};
    const double fitted[] = {1, 2, 3, 4, 5, 6}, actual[] = {1, DGDIgetMisval(), 3, 4, 5, 6};
    Drawing *e = DrawingOpen();
    DrawFit(e, 0, fitted, actual, "fit", "act", nullptr, 3, 0, 5, nullptr, 2, 0, 0, 1, &s);
    for (int i = 0; i < e->cObjects; ++i) {
        if (FindDrawObject(e, i)->iType == DRAW_DATA) {
            EXPECT_STRNE(FindDrawObject(e, i)->u.data.sY, "act"); // the actual run is too short
        }
    }
    EXPECT_EQ(CountDrawObject(e, 0, DRAW_LINE), 1); // the line before the forecasts

    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    double xs[2], ys[2];
    ASSERT_EQ(FRegressionLine(x, 0, 0, y, 4, 0, xs, ys), 1);
    EXPECT_DOUBLE_EQ(xs[0], 0);
    EXPECT_DOUBLE_EQ(ys[1], 7);
    EXPECT_EQ(FRegressionLine(x, 0, 0, y, 1, 0, xs, ys), 0);
}

} // namespace
