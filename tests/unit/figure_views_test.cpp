// Every 3-D kind (surface, wire mesh, contours, points) seen from every
// azimuth (0..345 in steps of 15) and elevation (-80..80 in steps of 20), in
// grids of 1, 4 and 9 areas, read back through Ghostscript's txtwrite: each
// axis title lies nearer its own axis's tick labels than any other axis's
// of its area (a label tells its axis by its value: the axes' ranges lie
// decades apart); no tick label lies inside the projected box or is crossed
// by its edges; every axis shows at least one label (but one with no edge
// on the box's outline, or seen end on, whose labels have no place); and the
// texts keep apart and within their rooms. Near means the least gap between
// the title's box and a label's box, as drawn (turned with the text): a
// reader joins a title to the labels it comes closest to, so a title whose
// end comes closer to another axis's labels than its side comes to its own
// fails, even where its middle lies beside its own. Contour levels are labelled on the surface: a z value
// inside the box is a level's, no axis label. Many figures go to one
// Ghostscript run; each test writes into a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "drawing_fixture.h"
#include "ghostscript_check.h"
#include "yvdraw.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

namespace {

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

enum Kind { kSurface, kMesh, kContour, kPoints, kKinds };

struct View {
    int kind, azimuth, elevation;
};

// Every view of every kind, in the order the sweep takes them.
std::vector<View> AllViews()
{
    std::vector<View> views;
    for (int kind = 0; kind < kKinds; ++kind)
        for (int azimuth = 0; azimuth < 360; azimuth += 15)
            for (int elevation = -80; elevation <= 80; elevation += 20)
                views.push_back({kind, azimuth, elevation});
    return views;
}

// The data of one area: the ranges of x, y and z lie decades apart (in an
// order the seed draws), each of its own width, so that every tick label
// tells its axis.
struct AxisData {
    double lo, hi;
    std::string name;
};

struct AreaData {
    AxisData axis[3]; // x, y, z
};

AreaData DataFor(Lcg &g)
{
    static const int kExponents[] = {-3, 0, 3};
    static const char *const kWords[] = {"Income", "Price", "Rate", "Share", "Output", "Wage", "Yield", "Stock"};
    int order[3] = {0, 1, 2};
    for (int k = 2; k > 0; --k)
        std::swap(order[k], order[g.Below(k + 1)]);
    AreaData data;
    for (int k = 0; k < 3; ++k) {
        double unit = std::pow(10.0, kExponents[order[k]]);
        double lo = (1 + g.Below(4)) * unit, width = (1 + g.Below(8)) * unit;
        // A name of 1 to 4 words, each axis's its own (by its letter).
        std::string name(1, "XYZ"[k]);
        for (int w = g.Below(4); w >= 0; --w)
            name += kWords[g.Below(8)];
        data.axis[k] = {lo, lo + width, name};
    }
    return data;
}

void DrawView(Drawing *d, int area, const View &v, const AreaData &data, Lcg &g)
{
    const int m = 7;
    std::vector<double> x, y, grid;
    auto at = [&](int k, double t) { return data.axis[k].lo + t * (data.axis[k].hi - data.axis[k].lo); };
    for (int k = 0; k < m; ++k) {
        x.push_back(at(0, k / (m - 1.0)));
        y.push_back(at(1, k / (m - 1.0)));
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            grid.push_back(at(2, 0.5 + 0.5 * std::sin(i / 2.0 + g.Unit()) * std::cos(j / 3.0)));
    const char *sx = data.axis[0].name.c_str(), *sy = data.axis[1].name.c_str(), *sz = data.axis[2].name.c_str();
    switch (v.kind) {
    case kSurface:
        IDraw3D(d, area, y.data(), m, sy, x.data(), m, sx, grid.data(), m * m, sz, 1, 2, 1, 0);
        break;
    case kMesh:
        IDraw3D(d, area, y.data(), m, sy, x.data(), m, sx, grid.data(), m * m, sz, 1, -1, 1, 0);
        break;
    case kContour:
        IDraw3D(d, area, y.data(), m, sy, x.data(), m, sx, grid.data(), m * m, sz, 1, 2, 1, 2);
        break;
    default: { // symbols at points in space, with their axes' titles
        std::vector<double> px, py, pz;
        for (int k = 0; k < 20; ++k) {
            px.push_back(at(0, g.Unit()));
            py.push_back(at(1, g.Unit()));
            pz.push_back(at(2, g.Unit()));
        }
        int i = IDrawVector(d, area, py.data(), 20, "", px.data(), 20, "", 1, 1, 1, 2);
        SetDrawVecZ(d, i, pz.data(), 20, "", 6, 1, 2);
        IDrawPText(d, area, sx, 0, 0, -1, -1, 2);
        IDrawPText(d, area, sy, 0, 0, -1, -1, 3);
        IDrawPText(d, area, sz, 0, 0, -1, -1, 4);
        break;
    }
    }
    DrawAdjust(d, area, 15, v.azimuth, v.elevation, 5 + g.Below(10), 0);
}

// The axis (0 x, 1 y, 2 z) whose range, widened by half its width for the
// nice ends of the axis, holds a label's value: of several, the narrowest
// (the ranges lie decades apart, and a wide one's labels are too coarse for
// a narrow one's); -1 for a text that is no number, for 0 and for a value no
// range holds.
int AxisOfLabel(const std::string &text, const AreaData &data)
{
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || v == 0)
        return -1;
    int found = -1;
    for (int k = 0; k < 3; ++k) {
        double width = data.axis[k].hi - data.axis[k].lo;
        if (v >= data.axis[k].lo - width / 2 && v <= data.axis[k].hi + width / 2 &&
            (found < 0 || width < data.axis[found].hi - data.axis[found].lo))
            found = k;
    }
    return found;
}

using Point = std::pair<double, double>;

double SegmentDistance(const Point &p, const Point &a, const Point &b)
{
    double dx = b.first - a.first, dy = b.second - a.second, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy);
}

// Whether a point lies inside a convex polygon (corners in order).
bool Inside(const Point &p, const std::vector<Point> &polygon)
{
    bool left = false, right = false;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point &u = polygon[i], &w = polygon[(i + 1) % polygon.size()];
        double side = (w.first - u.first) * (p.second - u.second) - (w.second - u.second) * (p.first - u.first);
        left = left || side > 0;
        right = right || side < 0;
    }
    return !(left && right);
}

// The corners of a drawn text's box in order round it, drawn in by inset
// points all round.
std::vector<Point> Quad(const yvtest::DrawnText &t, double inset) { return yvtest::TextCorners(t, inset); }

double Distance(const yvtest::DrawnText &a, const yvtest::DrawnText &b)
{
    std::vector<Point> qa = Quad(a, 0), qb = Quad(b, 0);
    if (GDIoutlinesMeet(qa, qb))
        return 0;
    double best = 1e300;
    for (const auto *p : {&qa, &qb}) {
        const auto &o = p == &qa ? qb : qa;
        for (const Point &c : *p)
            for (size_t i = 0; i < o.size(); ++i)
                best = std::min(best, SegmentDistance(c, o[i], o[(i + 1) % o.size()]));
    }
    return best;
}

// The corners, in points, of the projected box of area a of a drawn
// drawing: corner 4i + 2j + k at (x_i, y_j, z_k) of its ranges.
std::vector<Point> BoxCorners(Drawing *d, int a)
{
    GDIsetArea(a);
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    const double unit = 432.0 / d->pSheet->width;
    std::vector<Point> p;
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            for (double z : {z0, z1}) {
                int px, py;
                GDIwToP3(x, y, z, &px, &py);
                p.push_back({px * unit, py * unit});
            }
    return p;
}

// Of each axis (x, y, z) of a box by its corners, whether one of its four
// edges lies on the box's outline: every corner on one side of its line
// (within the sheet units' rounding).
std::array<bool, 3> AxesOnOutline(const std::vector<Point> &corners)
{
    std::array<bool, 3> on{};
    const int bit[3] = {4, 2, 1};
    for (size_t k = 0; k < 3; ++k)
        for (int c = 0; c < 8; ++c) {
            if (c & bit[k])
                continue;
            const Point &p = corners[static_cast<size_t>(c)], &q = corners[static_cast<size_t>(c | bit[k])];
            double dx = q.first - p.first, dy = q.second - p.second, length = std::hypot(dx, dy);
            bool left = false, right = false;
            for (const Point &r : corners) {
                double side = (dx * (r.second - p.second) - dy * (r.first - p.first)) / std::max(length, 1e-9);
                left = left || side > 0.1;
                right = right || side < -0.1;
            }
            on[k] = on[k] || (length > 0 && !(left && right));
        }
    return on;
}

// The width on the sheet of the narrowest tick label of a linear axis, its
// values written in the fewest digits (its labels are no narrower).
double NarrowestLabel(const DrawAxisPart &axis)
{
    double narrowest = 1e300;
    if (!(axis.dLargeStep > 0))
        return narrowest;
    const double tol = axis.dLargeStep / 100;
    double t = axis.dFirstLarge;
    for (int k = 0; k < 1000 && t <= axis.dMax + tol; ++k, t = axis.dFirstLarge + k * axis.dLargeStep) {
        if (t < axis.dMin - tol)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%g", std::fabs(t) < tol ? 0.0 : t);
        double width = 0;
        for (const char *c = text; *c; ++c)
            width += getCharWidth(static_cast<unsigned char>(*c), 0);
        narrowest = std::min(narrowest, width * axis.iFontSize / 300);
    }
    return narrowest;
}

struct Figure {
    std::string eps;
    int rows, cols, margin, width, height;
    std::vector<View> views;
    std::vector<AreaData> data;
    std::vector<std::vector<Point>> outlines;
    // Of each area, each axis's (x, y, z) length on the sheet in label
    // sizes, whether it has an edge on the box's outline, and whether every
    // label it has is longer than it (one read along it: of x and z).
    std::vector<std::array<double, 3>> axisLengths;
    std::vector<std::array<bool, 3>> onOutline;
    std::vector<std::array<bool, 3>> labelsLonger;
    // Of each area, the ends of each axis's line on the sheet, in points
    // (NaN for an axis not drawn).
    std::vector<std::array<std::array<Point, 2>, 3>> axisLines;
};

class FigureViews : public yvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        std::string pattern = std::string(::testing::TempDir()) + "yv_views_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        if (!std::getenv("YV_KEEP_TEST_FILES"))
            std::filesystem::remove_all(dir);
        DrawingTest::TearDown();
    }

    // Saves the drawing, laid out, as the figure f of the views and data
    // drawn, with the outlines of its boxes.
    void Save(Figure &f, const std::string &what)
    {
        DrawDrawing(d);
        for (int a = 0; a < static_cast<int>(f.views.size()); ++a) {
            const std::vector<Point> corners = BoxCorners(d, a);
            f.outlines.push_back(GDIconvexHull(corners));
            f.onOutline.push_back(AxesOnOutline(corners));
            std::array<double, 3> lengths{1e300, 1e300, 1e300};
            std::array<bool, 3> longer{};
            const double nan = std::nan("");
            std::array<std::array<Point, 2>, 3> lines;
            lines.fill({Point{nan, nan}, Point{nan, nan}});
            const double unit = 432.0 / d->pSheet->width;
            for (int j = 0; DrawObject *o = GetDrawObject(d, a, DRAW_AXIS, j); ++j) {
                const DrawAxisPart &axis = o->u.axis;
                size_t k = axis.iAxis == 0 ? 1 : axis.iAxis == 1 ? 0 : 2;
                const double length = std::hypot(axis.aiPixel[2] - axis.aiPixel[0], axis.aiPixel[3] - axis.aiPixel[1]);
                lengths[k] = length / std::max(axis.iFontSize, 1);
                longer[k] = k != 1 && NarrowestLabel(axis) > length;
                if (!axis.fHidden)
                    lines[k] = {Point{axis.aiPixel[0] * unit, axis.aiPixel[1] * unit},
                                Point{axis.aiPixel[2] * unit, axis.aiPixel[3] * unit}};
            }
            f.axisLengths.push_back(lengths);
            f.labelsLonger.push_back(longer);
            f.axisLines.push_back(lines);
        }
        f.eps = dir + "/" + what + ".eps";
        f.rows = d->cAreaRows, f.cols = d->cAreaCols, f.margin = d->iMargin;
        f.width = d->pSheet->width, f.height = d->pSheet->height;
        ASSERT_EQ(GDIsaveAsPostScriptFile(f.eps.c_str(), d->pSheet, 1, 3), 1);
    }

    // Checks a batch of saved figures with one Ghostscript run.
    void Check(std::vector<Figure> &batch)
    {
        std::vector<std::string> names;
        for (const Figure &f : batch)
            names.push_back(f.eps);
        std::vector<std::vector<yvtest::DrawnText>> pages = yvtest::DrawnPages(names);
        for (size_t k = 0; k < batch.size(); ++k)
            CheckPage(batch[k], pages[k]);
        batch.clear();
    }

    // Draws the views given in figures of the given number of areas and
    // checks them, 64 figures a Ghostscript run. With only, just the figures
    // whose first view has one of those indices (the others are drawn, so
    // that these get the data the whole sweep gives them, but not laid out),
    // left in pending for one Check of several sweeps.
    void Sweep(unsigned long long seed, const std::vector<View> &views, int areas, const std::vector<size_t> &only = {})
    {
        Lcg g{seed * 2654435761ULL + 12345};
        std::vector<Figure> &batch = pending;
        for (size_t first = 0; first < views.size(); first += static_cast<size_t>(areas)) {
            DrawResetForTests();
            GDIautoForget();
            d = DrawingOpen();
            Figure f;
            for (int a = 0; a < areas && first + static_cast<size_t>(a) < views.size(); ++a) {
                f.views.push_back(views[first + static_cast<size_t>(a)]);
                f.data.push_back(DataFor(g));
                DrawView(d, a, f.views.back(), f.data.back(), g);
            }
            if (!only.empty() && std::find(only.begin(), only.end(), first) == only.end())
                continue;
            DrawAdjust(d, -1, 12, areas == 1 ? 1 : areas == 4 ? 2 : 3, areas == 1 ? 1 : areas == 4 ? 2 : 3, -1, -1);
            Save(f, std::to_string(seed) + "_" + std::to_string(areas) + "_" + std::to_string(first));
            batch.push_back(f);
            if (batch.size() == 64)
                Check(batch);
        }
        if (only.empty())
            Check(batch);
    }

    static std::string Describe(const Figure &f)
    {
        std::string s = f.eps + " (";
        for (const View &v : f.views)
            s += " kind " + std::to_string(v.kind) + " az " + std::to_string(v.azimuth) + " el " +
                std::to_string(v.elevation) + ";";
        return s + " )";
    }

    void CheckPage(const Figure &f, const std::vector<yvtest::DrawnText> &texts)
    {
        std::string what = Describe(f);
        yvtest::ExpectTextsLaidOut(texts, what, {f.rows, f.cols, f.margin, f.width, f.height});
        // The distance of a text's middle from the outline of area b.
        auto fromOutline = [&](const yvtest::DrawnText &t, size_t b) {
            double best = 1e300;
            for (size_t i = 0; i < f.outlines[b].size(); ++i)
                best = std::min(best,
                                SegmentDistance({(t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2}, f.outlines[b][i],
                                                f.outlines[b][(i + 1) % f.outlines[b].size()]));
            return best;
        };
        // The area a text belongs to: for a title, the area whose axis it
        // names; where several name theirs alike, the titles of that name go
        // to their axes in the way that keeps the sum of their distances
        // from the areas' outlines least (so that a title halfway between
        // two areas goes to the one that has no other). For a label, of the
        // areas whose ranges hold its value, the one whose box it lies in (a
        // contour level), else the one beside whose axis of that value it
        // stands: a label at the corner of a box in a grid may come nearer
        // the outline of the box beside it than its own.
        std::vector<std::array<const yvtest::DrawnText *, 3>> titlesOf(f.views.size());
        {
            std::vector<std::string> names;
            for (const AreaData &data : f.data)
                for (const AxisData &axis : data.axis)
                    if (std::find(names.begin(), names.end(), axis.name) == names.end())
                        names.push_back(axis.name);
            for (const std::string &name : names) {
                std::vector<std::pair<size_t, size_t>> axes; // (area, axis)
                std::vector<const yvtest::DrawnText *> drawn;
                for (size_t a = 0; a < f.views.size(); ++a)
                    for (size_t k = 0; k < 3; ++k)
                        if (f.data[a].axis[k].name == name)
                            axes.push_back({a, k});
                for (const yvtest::DrawnText &t : texts)
                    if (t.text == name)
                        drawn.push_back(&t);
                // Every way of giving the titles drawn to the axes (a title
                // left out gives none); a name is rarely drawn more than
                // three times, and the tries are bounded all the same.
                std::vector<size_t> order(std::max(axes.size(), drawn.size()));
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                double best = 1e300;
                for (int tries = 0; tries < 40320; ++tries) {
                    double sum = 0;
                    for (size_t i = 0; i < axes.size(); ++i)
                        if (order[i] < drawn.size())
                            sum += fromOutline(*drawn[order[i]], axes[i].first);
                    if (sum < best) {
                        best = sum;
                        for (size_t i = 0; i < axes.size(); ++i)
                            titlesOf[axes[i].first][axes[i].second] =
                                order[i] < drawn.size() ? drawn[order[i]] : nullptr;
                    }
                    if (!std::next_permutation(order.begin(), order.end()))
                        break;
                }
            }
        }
        for (size_t a = 0; a < f.views.size(); ++a) {
            const AreaData &data = f.data[a];
            std::vector<const yvtest::DrawnText *> labels[3];
            const auto &titles = titlesOf[a];
            for (const yvtest::DrawnText &t : texts) {
                if (int k = AxisOfLabel(t.text, data); k >= 0) {
                    size_t nearest = a;
                    double best = 1e300;
                    for (size_t b = 0; b < f.outlines.size(); ++b) {
                        const int kb = AxisOfLabel(t.text, f.data[b]);
                        if (kb < 0)
                            continue;
                        const Point middle{(t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2};
                        const auto &line = f.axisLines[b][static_cast<size_t>(kb)];
                        double dist = Inside(middle, f.outlines[b]) ? 0
                            : std::isnan(line[0].first)             ? fromOutline(t, b)
                                                                    : SegmentDistance(middle, line[0], line[1]);
                        if (dist < best)
                            best = dist, nearest = b;
                    }
                    // Contour levels are labelled on the surface, inside
                    // the box: they are no axis's labels.
                    bool level = k == 2 && f.views[a].kind == kContour &&
                        Inside({(t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2}, f.outlines[a]);
                    if (nearest == a && !level)
                        labels[k].push_back(&t);
                }
            }
            for (int k = 0; k < 3; ++k) {
                // Contour levels are labelled on the surface: one may
                // cross the box's outline (and no value tells it from the
                // axis's own labels).
                for (const yvtest::DrawnText *l : labels[k]) {
                    if (!(k == 2 && f.views[a].kind == kContour)) {
                        EXPECT_FALSE(GDIoutlinesMeet(Quad(*l, 0.5), f.outlines[a]))
                            << what << ": the label \"" << l->text << "\" of axis " << k << " of area " << a << " at "
                            << l->x0 << " " << l->y0 << " lies in its box";
                    }
                }
                // Every axis shows at least one label, but one whose labels
                // have no place: one with no edge on the box's outline (seen
                // from high above or below in perspective, the edges of z
                // all lie within it, and a label beside them would lie in
                // the box), or one seen end on, shorter than two label
                // sizes or than each of the labels read along it, whose
                // labels reach its ends and may all give way to those of the
                // axes meeting there.
                const size_t ks = static_cast<size_t>(k);
                bool endOn = !f.onOutline[a][ks] || f.axisLengths[a][ks] < 2 || f.labelsLonger[a][ks];
                EXPECT_TRUE(titles[k] && (!labels[k].empty() || endOn))
                    << what << ": axis " << k << " of area " << a << " (" << data.axis[k].name << " " << data.axis[k].lo
                    << ".." << data.axis[k].hi << ") has " << (titles[k] ? "a" : "no") << " title and "
                    << labels[k].size() << " labels";
                if (!titles[k] || labels[k].empty())
                    continue;
                double own = 1e300, other = 1e300;
                const yvtest::DrawnText *nearest = nullptr;
                for (int j = 0; j < 3; ++j)
                    for (const yvtest::DrawnText *l : labels[j])
                        if (double dist = Distance(*titles[k], *l); j == k)
                            own = std::min(own, dist);
                        else if (dist < other)
                            other = dist, nearest = l;
                if (checkTitles) {
                    EXPECT_LT(own, other)
                        << what << ": the title \"" << titles[k]->text << "\" of axis " << k << " of area " << a
                        << " lies nearer another axis's labels (\"" << (nearest ? nearest->text : "") << "\" at "
                        << other << " pt, its own at " << own << " pt)";
                }
            }
        }
    }

    std::string dir;
    std::vector<Figure> pending; // saved, not yet checked
    bool checkTitles = true;     // each title nearer its own axis's labels
};

// The seeds of the sweep: 0 unless YV_SWEEP_SEEDS names others, one ("7")
// or a range ("1-10").
std::vector<unsigned long long> SweepSeeds()
{
    const char *text = std::getenv("YV_SWEEP_SEEDS");
    if (!text)
        return {0};
    char *end = nullptr;
    unsigned long long first = std::strtoull(text, &end, 10),
                       last = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : first;
    std::vector<unsigned long long> seeds;
    for (unsigned long long s = first; s <= last && seeds.size() < 1000; ++s)
        seeds.push_back(s);
    return seeds;
}

// The views a seed's sweep takes: seed 0 every view; another seed, with
// other data, a twelfth of them (every twelfth from its own start), so that
// many seeds stay cheap.
std::vector<View> SeedViews(unsigned long long seed)
{
    const std::vector<View> all = AllViews();
    std::vector<View> views;
    for (size_t k = 0; k < all.size(); ++k)
        if (seed == 0 || k % 12 == seed % 12)
            views.push_back(all[k]);
    return views;
}

// The sweep, a test for each grid (of 1, 4 and 9 areas) so that the three
// run side by side; YV_SWEEP_SEEDS draws other data (tests/CMakeLists.txt
// holds the runs of 50 other seeds).
class FigureViewsSweep : public FigureViews, public ::testing::WithParamInterface<int> { };

INSTANTIATE_TEST_SUITE_P(InGridsOf1And4And9, FigureViewsSweep, ::testing::Values(1, 4, 9),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Areas" + std::to_string(info.param);
                         });

TEST_P(FigureViewsSweep, EveryKindFromEveryView)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    for (unsigned long long seed : SweepSeeds())
        Sweep(seed, SeedViews(seed), GetParam());
}

// Figures of the sweep (seed, areas, first view) whose axis titles came
// close to another axis's labels: in cells of 9, a title with little room
// beside its own labels; a title whose own labels nearby gave way to other
// texts; a title whose end, drawn wider than it measures, reached towards a
// label at the corner of the box; titles whose gaps to their own labels and
// to another's differed by less than Ghostscript's whole points. Each title
// lies nearer its own axis's labels, as the sweep checks.
TEST_F(FigureViews, AxisTitlesBesideTheirOwnLabelsInCloseCalls)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        unsigned long long seed;
        int areas;
        std::vector<size_t> firsts;
    };
    const Case cases[] = {{0, 9, {90, 135, 153, 495, 783}},
                          {2, 4, {48}},
                          {5, 9, {54}},
                          {7, 9, {9, 27}},
                          {17, 9, {9}},
                          {30, 9, {9}},
                          {40, 9, {18}},
                          {41, 9, {27}},
                          {75, 9, {27}},
                          {86, 9, {63}}};
    for (const Case &c : cases)
        Sweep(c.seed, SeedViews(c.seed), c.areas, c.firsts);
    EXPECT_EQ(pending.size(), 15u);
    Check(pending);
}

// The views steep enough to look down z, where its edges lie within the
// box's outline and its labels have no place, and those whose labels meet
// those of x and y at a corner of the box, in cells of 1 and 9 areas: every
// tick label outside the box, every axis labelled that can be, no texts
// overlapping (the sweep above checks the titles too).
TEST_F(FigureViews, TickLabelsOutsideTheBoxAndOnEveryAxis)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    std::vector<View> views;
    const std::array<int, 5> azimuths{45, 75, 180, 225, 330};
    for (const View &v : AllViews())
        if (std::find(azimuths.begin(), azimuths.end(), v.azimuth) != azimuths.end() && std::abs(v.elevation) >= 60)
            views.push_back(v);
    checkTitles = false;
    for (int areas : {1, 9})
        Sweep(0, views, areas);
}

// A short z edge in a cell of 9, whose labels meet those of x or y at a
// corner of the box, keeps a label: of two axes that cannot both keep one,
// the shorter on the sheet gives way (seed 13's first figure of 9: z, level
// with the floor, 2.2 label sizes long, lost its only label to x's, seen end
// on, 1.2 long), and a label longer than its axis gives way to a shorter
// one of the axis (seed 94's sixth: z's "0.006", longer than z, reached
// over y's label at the corner, and "0.01", which fits, was left out after
// it). The sweep's figures, labels only.
TEST_F(FigureViews, ShortAxesKeepALabelAtTheBoxCorners)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    checkTitles = false;
    Sweep(13, SeedViews(13), 9, {0});
    Sweep(94, SeedViews(94), 9, {45});
    ASSERT_EQ(pending.size(), 2u);
    Check(pending);
}

// Contour levels are labelled on the surface, inside the box: seen from
// round about, above and below, no z value drawn with its middle inside the
// box's outline reaches over it (where it would stand among the axes'
// labels and read as one of them).
TEST_F(FigureViews, ContourLabelsStayWithinTheBox)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    Lcg g{7};
    std::vector<Figure> batch;
    for (int azimuth = 0; azimuth < 360; azimuth += 45)
        for (int elevation : {-60, 20, 60}) {
            DrawResetForTests();
            GDIautoForget();
            d = DrawingOpen();
            Figure f;
            f.views.push_back({kContour, azimuth, elevation});
            f.data.push_back(DataFor(g));
            DrawView(d, 0, f.views.back(), f.data.back(), g);
            Save(f, "contour_" + std::to_string(azimuth) + "_" + std::to_string(elevation));
            batch.push_back(f);
        }
    std::vector<std::string> names;
    for (const Figure &f : batch)
        names.push_back(f.eps);
    std::vector<std::vector<yvtest::DrawnText>> pages = yvtest::DrawnPages(names);
    int levels = 0;
    for (size_t k = 0; k < batch.size(); ++k)
        for (const yvtest::DrawnText &t : pages[k]) {
            if (AxisOfLabel(t.text, batch[k].data[0]) != 2 ||
                !Inside({(t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2}, batch[k].outlines[0]))
                continue;
            ++levels;
            for (const Point &c : Quad(t, 0.5))
                EXPECT_TRUE(Inside(c, batch[k].outlines[0]))
                    << Describe(batch[k]) << ": the level \"" << t.text << "\" at " << t.x0 << " " << t.y0
                    << " reaches over the box's outline";
        }
    EXPECT_GT(levels, 24);
}

// A surface over FIRST 0..10 (rows) and SECOND 100..200 (columns) with a
// spike at FIRST 0, SECOND 200 (from 1000 to 1500), seen from round about and in the default
// view: each title beside its own axis's labels, every label outside the
// box and clear of its edges.
TEST_F(FigureViews, SurfaceTitlesBesideTheirOwnAxesFromEveryAzimuth)
{
    if (!yvtest::HaveGhostscript())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    std::vector<double> first, second, z(121, 1000.0);
    for (int k = 0; k <= 10; ++k) {
        first.push_back(k);
        second.push_back(100 + 10 * k);
    }
    z[10] = 1500;
    std::vector<Figure> batch;
    for (int azimuth : {-1, 0, 30, 45, 60, 180, 240, 300}) {
        DrawResetForTests();
        GDIautoForget();
        d = DrawingOpen();
        IDraw3D(d, 0, first.data(), 11, "FIRST", second.data(), 11, "SECOND", z.data(), 121, "HEIGHT", 1, 2, 1, 0);
        if (azimuth >= 0)
            DrawAdjust(d, 0, 15, azimuth, 25, 10, 0);
        Figure f;
        f.views.push_back({kSurface, azimuth, 25});
        f.data.push_back({{{100, 200, "SECOND"}, {0, 10, "FIRST"}, {1000, 1500, "HEIGHT"}}});
        Save(f, "surface_" + std::to_string(azimuth));
        batch.push_back(f);
    }
    Check(batch);
}

} // namespace
