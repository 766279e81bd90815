// A generated set of figures, every plot kind of the reference in grids of
// 1 to 36 areas, with names of 1 to 80 characters, values from 1e-300 to
// 1e300 on linear and logarithmic axes and 3-D boxes seen from several
// sides: each is read by Ghostscript with every mark inside its bounding
// box, every text in the room of its area and clear of the others, and its
// graphics file saved, read and saved again keeps its bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "drawing_fixture.h"
#include "ghostscript_check.h"
#include "graphics/axis_scaling.h"
#include "yvdraw.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

namespace {

// A small deterministic generator, so that every run draws the same figures.
struct Lcg {
    unsigned long long s;
    unsigned Next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(s >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
    double Unit() { return Next() / 2147483648.0; }
};

// A name of the given length made of words.
std::string NameOf(size_t length, Lcg &g)
{
    static const char *const kWords[] = {"income", "household", "consumption", "rate", "of",    "real",
                                         "GDP",    "prices",    "index",       "log",  "share", "growth"};
    std::string name;
    while (name.size() < length)
        name += std::string(name.empty() ? "" : " ") + kWords[g.Below(12)];
    name.resize(length);
    while (!name.empty() && name.back() == ' ')
        name.back() = 'x';
    return name;
}

constexpr int kKinds = 20;

// Draws one plot of the given kind into an area.
void DrawKind(Drawing *d, int area, int kind, Lcg &g)
{
    static const size_t kLengths[] = {1, 3, 8, 15, 24, 40, 60, 80};
    static const int kExponents[] = {-300, -150, -20, -3, 0, 3, 20, 150, 300};
    std::string name = NameOf(kLengths[g.Below(8)], g), other = NameOf(kLengths[g.Below(8)], g);
    double scale = std::pow(10.0, kExponents[g.Below(9)]);
    const int n = 40;
    std::vector<double> y, x, z;
    for (int k = 0; k < n; ++k) {
        y.push_back(scale * (std::sin(k / 4.0 + area) + 0.3 * g.Unit()));
        x.push_back(scale * (k + g.Unit()));
        z.push_back(scale * 0.1 * (1 + g.Unit()));
    }
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: // lines, symbols, both, index lines, bars; two series
        IDrawVector(d, area, y.data(), n, name.c_str(), nullptr, 0, nullptr, 1, 1, kind, 2);
        IDrawVector(d, area, z.data(), n, other.c_str(), nullptr, 0, nullptr, 1, 1, kind, 3);
        break;
    case 5: { // time series, quarterly, monthly or annual
        static const int kFreq[] = {1, 4, 12};
        int freq = kFreq[g.Below(3)];
        IDrawTimeVector(d, area, y.data(), n, name.c_str(), 1950 + g.Below(60), 1, freq, 0, 2);
        break;
    }
    case 6: // cross plot
        IDrawXVector(d, area, y.data(), n, name.c_str(), x.data(), other.c_str(), 1, 2);
        break;
    case 7:
    case 8:
    case 9: { // surface, contours, triangles, at a view
        const int m = 8;
        std::vector<double> gx, gy, grid, tx, ty, tz;
        for (int k = 0; k < m; ++k) {
            gx.push_back(scale * k);
            gy.push_back(scale * (k * k + 1));
        }
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                grid.push_back(scale * std::sin(i / 2.0) * std::cos(j / 3.0));
                tx.push_back(gx[static_cast<size_t>(j)] + scale * 0.3 * g.Unit());
                ty.push_back(gy[static_cast<size_t>(i)] + scale * 0.3 * g.Unit());
                tz.push_back(grid.back());
            }
        if (kind == 9)
            IDraw3D(d, area, ty.data(), m * m, name.c_str(), tx.data(), m * m, other.c_str(), tz.data(), m * m, "z", 1,
                    2, 1, -1);
        else
            IDraw3D(d, area, gy.data(), m, name.c_str(), gx.data(), m, other.c_str(), grid.data(), m * m, "height", 1,
                    2 + g.Below(6), 1, kind == 8 ? 2 : 0);
        if (kind != 8 && g.Below(2)) {
            static const double kAzimuth[] = {10, 60, 135, 200, 290}, kElevation[] = {5, 25, 50, 80};
            DrawAdjust(d, area, 15, kAzimuth[g.Below(5)], kElevation[g.Below(4)], 5 + g.Below(10), 0);
        }
        break;
    }
    case 10:
        IDrawHistogram(d, area, z.data(), 20, scale, scale, 2, g.Below(2));
        break;
    case 11:
        DrawDensity(d, area, y.data(), n, name.c_str(), 1, g.Below(2), g.Below(2), 0, 0, 0, 2);
        break;
    case 12:
        DrawQQ(d, area, y.data(), n, name.c_str(), g.Below(5), 3, 5);
        break;
    case 13:
        IDrawAcf(d, area, y.data(), n, 12, name.c_str(), 1, g.Below(2), 1, 2, 1);
        break;
    case 14:
        DrawCorrelogram(d, area, y.data(), n, name.c_str(), 10);
        break;
    case 15:
        DrawSpectrum(d, area, y.data(), n, name.c_str(), 8, 2);
        break;
    case 16:
        DrawBoxPlot(d, area, y.data(), n, name.c_str(), 2);
        break;
    case 17: { // a series with bars, bands, symbols or fans of z
        static const int kModes[] = {1, 3, 4, 5, 7};
        int i = IDrawVector(d, area, y.data(), n, name.c_str(), nullptr, 0, nullptr, 1, 1, 0, 2);
        SetDrawVecZ(d, i, z.data(), n, other.c_str(), kModes[g.Below(5)], 2, 4);
        break;
    }
    case 18: // lines and symbols in world coordinates
        IDrawVector(d, area, y.data(), n, name.c_str(), nullptr, 0, nullptr, 1, 1, 0, 2);
        IDrawLine(d, area, 1, y[0], n, y[n - 1], 3);
        IDrawSymbol(d, area, 5, y[5], 8, y[5] + scale * 0.2, 4, 4);
        break;
    case 20:
    case 21:
    case 22:
    case 23: { // x and y each linear or logarithmic (log10 or ln), with grids,
        // over ranges decades apart
        bool logX = kind & 1, logY = kind & 2;
        double xScale = std::pow(10.0, kExponents[g.Below(9)] / 10),
               yScale = std::pow(10.0, kExponents[g.Below(9)] / 30);
        int xFormat = 1 + g.Below(2), yFormat = 1 + g.Below(2);
        auto logOf = [](double v, int format) { return format == 1 ? std::log(v) : std::log10(v); };
        std::vector<double> lx, ly;
        for (int k = 0; k < n; ++k) {
            double vx = xScale * (1 + k * (1 + g.Below(3)) * 0.7), vy = yScale * (2 + std::sin(k / 5.0)) * (1 + k);
            lx.push_back(logX ? logOf(vx, xFormat) : vx);
            ly.push_back(logY ? logOf(vy, yFormat) : vy);
        }
        IDrawXVector(d, area, ly.data(), n, name.c_str(), lx.data(), other.c_str(), g.Below(3), 2);
        for (int axis : {1, 0}) {
            IDrawAxisAuto3(d, area, axis, 1, 0, 0, 0);
            if (axis == 1 ? logX : logY)
                DrawAdjust(d, -1, 19, axis == 1 ? xFormat : yFormat, 1, 0, -1);
            DrawAdjust(d, -1, 7, 1, -1, -1, 0);
        }
        break;
    }
    default: { // a logarithmic axis over the data's logarithms
        std::vector<double> logs;
        int format = 1 + g.Below(2);
        double hi = kExponents[g.Below(9)] * (format == 1 ? std::log(10.0) : 1);
        double span = std::pow(10.0, g.Below(4) - 1.0);
        for (int k = 0; k < n; ++k)
            logs.push_back(hi - span * (1 + std::sin(k / 5.0)) * (format == 1 ? std::log(10.0) : 1));
        IDrawVector(d, area, logs.data(), n, name.c_str(), nullptr, 0, nullptr, 1, 1, 0, 2);
        IDrawAxisAuto3(d, area, 0, 1, 0, 0, 0);
        DrawAdjust(d, -1, 19, format, 1, 0, -1);
        break;
    }
    }
    if (g.Below(3) == 0)
        IDrawTitle(d, area, NameOf(kLengths[g.Below(8)], g).c_str());
    if (kind < 7 && g.Below(3) == 0) {
        IDrawText(d, area, NameOf(kLengths[g.Below(5)], g).c_str(), 0, 0, -1, -1, 2);
        IDrawText(d, area, NameOf(kLengths[g.Below(5)], g).c_str(), 0, 0, -1, -1, 3);
    }
}

class FigureSweep : public yvtest::FigureTest {
protected:
    FigureSweep() { prefix = "sweep"; }

    // Draws figure number figure of the sweep of a seed in a grid of areas,
    // checks that it is kept (saved, read and saved again, the same bytes)
    // and saves it as EPS for Check, which checks it as a reader sees it.
    // The kind of area a is (figure * 7 + a) % kKinds unless kinds (of
    // which area a takes the kind a % count) are given.
    void DrawFigure(unsigned long long seed, int figure, int areas, const std::vector<int> &kinds = {})
    {
        Lcg g{static_cast<unsigned long long>(figure) * 7919 + 17 + seed * 1000003};
        DrawResetForTests();
        GDIautoForget();
        d = DrawingOpen();
        for (int a = 0; a < areas; ++a)
            DrawKind(d, a, kinds.empty() ? (figure * 7 + a) % kKinds : kinds[static_cast<size_t>(a) % kinds.size()], g);
        DrawDrawing(d);
        std::string what = std::to_string(seed) + "_" + std::to_string(figure) + "_" + std::to_string(areas);
        SCOPED_TRACE("figure " + what);
        std::string eps = Name(what, ".eps");
        ASSERT_EQ(GDIsaveAsPostScriptFile(eps.c_str(), d->pSheet, 1, 3), 1);
        pending.push_back({eps, {d->cAreaRows, d->cAreaCols, d->iMargin, d->pSheet->width, d->pSheet->height}});
        std::string first = Name(what + "_first", ".vpl"), second = Name(what + "_second", ".vpl");
        ASSERT_EQ(DrawingWrite(first.c_str(), d), 1);
        GDIautoForget();
        Drawing *read = DrawingOpenFile(first.c_str());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(DrawingWrite(second.c_str(), read), 1);
        EXPECT_TRUE(yvtest::FileText(first) == yvtest::FileText(second)) << "saved, read and saved again differs";
        DrawingClose(read);
    }

    // Checks the figures drawn since the last check, all in two runs of
    // Ghostscript.
    void Check()
    {
        yvtest::ExpectFiguresLaidOut(pending);
        pending.clear();
    }

    std::vector<yvtest::SavedFigure> pending;
};

// The seed of the sweep: 0 unless YV_SWEEP_SEED names another, so that a
// local run can look at other figures.
unsigned long long SweepSeed()
{
    const char *text = std::getenv("YV_SWEEP_SEED");
    return text ? std::strtoull(text, nullptr, 10) : 0;
}

TEST_F(FigureSweep, EveryKindInEveryGridIsLaidOutAndKeptWhole)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const int grids[] = {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 9, 10, 12, 14, 16, 20, 25, 30, 36};
    const unsigned long long seed = SweepSeed();
    int figure = 0;
    for (int areas : grids)
        DrawFigure(seed, figure++, areas);
    Check();
}

// Every pair of linear and logarithmic axes of x and y, with their grids,
// over ranges of their own, in grids of 1 to 9 areas.
TEST_F(FigureSweep, LinearAndLogarithmicAxesWithGrids)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const unsigned long long seed = SweepSeed();
    int figure = 100;
    for (int areas : {1, 2, 4, 9})
        for (int first = 0; first < 4; ++first)
            DrawFigure(seed, figure++, areas,
                       {20 + first, 20 + (first + 1) % 4, 20 + (first + 2) % 4, 20 + (first + 3) % 4});
    Check();
}

// Figures of other seeds: a time series beside 3-D boxes in 36 areas whose
// automatic axis was labelled by the data's frequency only when built (its
// texts moved when read); 3-D boxes whose tick labels at a shared corner ran
// together; symbols and lines at values beyond the largest, once drawn as
// shapes too large for a PostScript reader; titles of 3-D boxes sent off the
// sheet; legends and titles of flat areas run into by the tick labels and
// titles of 3-D boxes in their area or beside it; the titles of x and y of
// a box seen from 5 degrees above, along one edge; long titles of 3-D boxes
// beside labels and titles with no room further out; titles of 3-D boxes
// with no clear place in their area's room, once set in the room of none;
// the title of a 3-D box raised over its labels into the title of the axis
// of the area above, or in the first row off the sheet; a long title of a
// 3-D box with no clear place beside its edges, once set over another
// title; the title of a 3-D axis set beyond its area's room.
TEST_F(FigureSweep, FiguresOfOtherSeeds)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        unsigned long long seed;
        int figure, areas;
    } const cases[] = {{3, 22, 36},  {10, 22, 36}, {2, 21, 30},   {12, 9, 5},  {4, 12, 8},
                       {36, 4, 2},   {35, 7, 4},   {26, 12, 8},   {7, 22, 36}, {8, 15, 10},
                       {39, 19, 20}, {14, 22, 36}, {121, 21, 30}, {100, 1, 1}, {171, 22, 36}};
    for (const Case &c : cases)
        DrawFigure(c.seed, c.figure, c.areas);
    Check();
}

} // namespace
