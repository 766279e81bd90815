/*
 * Draws statistical plots from small fixed samples and checks the objects they leave in a drawing.
 * A test calls a plot function for an area, then counts that area's objects by type or reads their
 * labels and values. Objects accumulate in the fixture's drawing d during a test, so successful
 * plots go to separate areas, and a refused plot is recognised by an unchanged object count. Some
 * plots also occupy the following area, which the area numbers have to allow for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"
#include "yvtextwin.h"

namespace {

class StatPlots : public yvtest::DrawingTest {
protected:
    // Gives an empty string both when the area has no title and when the title has no text, so a
    // comparison fails cleanly instead of reading a null pointer.
    std::string Title(int area) const
    {
        const DrawObject *t = FindTitle(d, area, 1, nullptr);
        return t && t->u.text.sText ? t->u.text.sText : "";
    }
};

TEST_F(StatPlots, BoxPlots)
{
    // Five and six observations lie on either side of the minimum sample size: the first call adds
    // nothing, the second draws the plot.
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
    // The data object holds the outliers alone, not the sample: of the seven values only 100 is in
    // it.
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
    // Three observations get the probabilities 1/4, 2/4 and 3/4. The normal quantile at 1/4 is
    // -0.6745, which with mean 3 and s = 1 gives about 2.3255.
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
    // A constant sample has no spread, so nothing is drawn even with all the parts requested.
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
    // A separate drawing, because area 0 of d already holds the density plot and would distort the
    // counts.
    Drawing *e = DrawingOpen();
    DrawFit(e, 0, fitted, actual, "fit", "act", nullptr, 3, 0, 5, nullptr, 2, 0, 0, 1, &s);
    for (int i = 0; i < e->cObjects; ++i) {
        if (FindDrawObject(e, i)->iType == DRAW_DATA) {
            EXPECT_STRNE(FindDrawObject(e, i)->u.data.sY, "act"); // the actual run is too short
        }
    }
    EXPECT_EQ(CountDrawObject(e, 0, DRAW_LINE), 1); // the line before the forecasts

    // The points lie exactly on y = 2x + 1, so the fitted line runs from (0, 1) to (3, 7). The
    // return value is the number of lines; a single observation gives none.
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    double xs[2], ys[2];
    ASSERT_EQ(FRegressionLine(x, 0, 0, y, 4, 0, xs, ys), 1);
    EXPECT_DOUBLE_EQ(xs[0], 0);
    EXPECT_DOUBLE_EQ(ys[1], 7);
    EXPECT_EQ(FRegressionLine(x, 0, 0, y, 1, 0, xs, ys), 0);
}

TEST_F(StatPlots, CorrelationPlots)
{
    std::vector<double> trend;
    for (int k = 0; k < 50; ++k)
        trend.push_back(k + std::sin(k * 2.3)); // every autocorrelation positive
    // The return value is the number of areas used: 1 here and for the overlaid pair, 2 when the
    // PACF gets its own area, 0 when neither function is requested.
    EXPECT_EQ(IDrawAcf(d, 0, trend.data(), 50, 5, "x", 1, 0, 1, 2, 1), 1);
    // All positive: the upper band only, and the range from 0.
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_DATA), 1);
    EXPECT_EQ(CountDrawObject(d, 0, DRAW_LINE), 1);
    const DrawObject *area = GetDrawObject(d, 0, DRAW_AREA, 0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->u.area.dYMin, 0);
    EXPECT_EQ(area->u.area.dYMax, 1);
    EXPECT_EQ(IDrawAcf(d, 1, trend.data(), 50, 5, "x", 1, 1, 1, 2, 1), 1); // both in one area
    EXPECT_EQ(CountDrawObject(d, 1, DRAW_DATA), 2);
    EXPECT_EQ(IDrawAcf(d, 2, trend.data(), 50, 5, "x", 1, 1, 1, 2, 0), 2);
    EXPECT_EQ(CountDrawObject(d, 3, DRAW_DATA), 1); // the PACF in the next area
    EXPECT_EQ(IDrawAcf(d, 9, trend.data(), 50, 5, "x", 0, 0, 1, 2, 0), 0);

    std::vector<std::string> messages;
    // The handler is a plain function pointer, so its lambda cannot capture messages and reaches
    // it through this static pointer.
    static std::vector<std::string> *s_messages;
    s_messages = &messages;
    YvPopMessageFn previous = SetPopMessage([](const char *, const char *text) { s_messages->push_back(text); });
    DrawCorrelogram(d, -1, trend.data(), 5, "x", 4); // text mode: too few
    // Restoring the handler here also keeps later messages from being written to the vector after
    // the test has returned.
    SetPopMessage(previous);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Too few observations for correlogram");
    int before = d->cObjects;
    DrawCorrelogram(d, 4, trend.data(), 5, "x", 4); // drawing mode: nothing
    EXPECT_EQ(d->cObjects, before);
    DrawCorrelogram(d, 4, trend.data(), 50, "x", 4);
    EXPECT_EQ(Title(4), "Correlogram");
    DrawSpectrum(d, 5, trend.data(), 50, "x", 10, 2);
    EXPECT_EQ(Title(5), "Spectral density");
    DrawPeriodogram(d, 6, trend.data(), 0, 49, "x", 2);
    // The range 0 to 49 covers 50 observations, which give 50 / 2 = 25 periodogram points.
    EXPECT_EQ(GetDrawObject(d, 6, DRAW_DATA, 0)->u.data.cObs, 25);
    EXPECT_EQ(IDrawAcfCross(d, 7, trend.data(), trend.data(), 50, 4, "x", "y", 1, 2, 0), 1);
    EXPECT_STREQ(GetDrawObject(d, 7, DRAW_DATA, 0)->u.data.sY, "CCF-x x y");
}

} // namespace
