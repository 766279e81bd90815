// The box a text covers on the sheet, and the convex outlines (a projected
// 3-D box, a row of labels) texts keep clear of: the measures that the
// layout of labels and titles and the figure tests' reading of drawn texts
// share.
#ifndef YV_GRAPHICS_TEXT_BOX_H
#define YV_GRAPHICS_TEXT_BOX_H

#include <algorithm>
#include <utility>
#include <vector>

// Glyphs reach a quarter of the size below the baseline (descenders) and
// three quarters above it (capitals and ascenders).
inline constexpr double kTextDescent = 0.25, kTextAscent = 0.75;

// The room a text of a measured width needs along its line: the table of
// character widths rounds each character to thirteenths of the size, digits
// down by up to 8%, so a text may be drawn up to a tenth wider than it
// measures.
inline double GDItextRoom(double measured) { return measured * 1.1; }

// The corners of a text's box in order round it (start below, end below,
// end above, start above): from (x, y) along the unit direction (c, s) for
// width, across from its descent to its ascent, drawn in by inset all round
// (to a line where the inset passes the middle).
struct TextBox {
    double x[4], y[4];
};
inline TextBox GDItextBox(double x, double y, double width, double size, double c, double s, double inset = 0)
{
    double a0 = inset, a1 = std::max(inset, width - inset), up = kTextAscent * size - inset,
           down = -kTextDescent * size + inset;
    if (up < down)
        up = down = (up + down) / 2;
    const double along[4] = {a0, a1, a1, a0}, across[4] = {down, down, up, up};
    TextBox box;
    for (int k = 0; k < 4; ++k) {
        box.x[k] = x + along[k] * c - across[k] * s;
        box.y[k] = y + along[k] * s + across[k] * c;
    }
    return box;
}

// A convex outline on the sheet, its corners in order round it.
using SheetOutline = std::vector<std::pair<double, double>>;

// The convex hull of a set of points, in order round it (Andrew's monotone
// chain); fewer than three points as they are.
inline SheetOutline GDIconvexHull(SheetOutline p)
{
    std::sort(p.begin(), p.end());
    if (p.size() < 3)
        return p;
    auto cross = [](const std::pair<double, double> &o, const std::pair<double, double> &a,
                    const std::pair<double, double> &b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    SheetOutline hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0)
            --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Whether two convex outlines overlap: no side of either separates them
// (outlines that only touch do not).
inline bool GDIoutlinesMeet(const SheetOutline &a, const SheetOutline &b)
{
    if (a.empty() || b.empty())
        return false;
    for (const SheetOutline *p : {&a, &b})
        for (size_t i = 0; i < p->size(); ++i) {
            const auto &u = (*p)[i], &w = (*p)[(i + 1) % p->size()];
            double nx = w.second - u.second, ny = u.first - w.first;
            double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
            for (const auto &q : a)
                alo = std::min(alo, q.first * nx + q.second * ny), ahi = std::max(ahi, q.first * nx + q.second * ny);
            for (const auto &q : b)
                blo = std::min(blo, q.first * nx + q.second * ny), bhi = std::max(bhi, q.first * nx + q.second * ny);
            if (ahi <= blo || bhi <= alo)
                return false;
        }
    return true;
}

#endif
