/*
 * Checks triangulations mostly by properties a correct answer must have, not by stored triangles.
 * The random test uses a signed area and a hull counter to verify count, orientation, empty
 * circumcircles and use of every point; the others use small or regular sets whose answer can be
 * worked out by hand. Result rows hold point indices as doubles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "graphics/delaunay.h"

namespace {

// Owns the rows from Triangulate for one scope; m is null when no triangle exists, so the
// destructor can pass null on.
struct Triangles {
    double **m = nullptr;
    int count = 0;
    Triangles(const std::vector<double> &x, const std::vector<double> &y)
    {
        m = Triangulate(x.data(), y.data(), static_cast<int>(x.size()), &count);
    }
    ~Triangles() { TriangulateFree(m); }
};

// Twice the signed area of a, b, c: positive when counter-clockwise, zero when collinear. (0,0),
// (1,0), (0,1) gives 1.
double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Number of vertices of the convex hull (monotone chain, collinear points
// left out).
int HullSize(std::vector<std::pair<double, double>> p)
{
    std::sort(p.begin(), p.end());
    std::vector<std::pair<double, double>> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 &&
               Cross(h[k - 2].first, h[k - 2].second, h[k - 1].first, h[k - 1].second, p[i].first, p[i].second) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back starts at the last sorted point, which already ends the lower chain; t keeps it
    // from being popped.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t &&
               Cross(h[k - 2].first, h[k - 2].second, h[k - 1].first, h[k - 1].second, p[i - 1].first,
                     p[i - 1].second) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The first point has been pushed again at the end, so a triangle leaves k at 4 and gives 3.
    return static_cast<int>(k) - 1;
}

TEST(Delaunay, RandomPointsGiveADelaunayTriangulation)
{
    uint64_t state = 12345;
    auto uniform = [&] {
        // Unsigned wrap-around keeps the series repeatable; the top 53 bits over 2^53 give a value
        // in [0, 1).
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int n : {3, 10, 300}) {
        std::vector<double> x, y;
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < n; ++i) {
            x.push_back(uniform() * 10);
            y.push_back(uniform() * 4);
            pts.push_back({x.back(), y.back()});
        }
        Triangles t(x, y);
        // Euler's formula with h hull points: n = 3 and h = 3 give 1 triangle.
        EXPECT_EQ(t.count, 2 * n - 2 - HullSize(pts)) << n << " points";
        std::set<int> used;
        for (int r = 0; r < t.count; ++r) {
            int a = static_cast<int>(t.m[r][0]), b = static_cast<int>(t.m[r][1]), c = static_cast<int>(t.m[r][2]);
            used.insert({a, b, c});
            // Counter-clockwise, and no point strictly inside the circumcircle.
            ASSERT_GT(Cross(x[a], y[a], x[b], y[b], x[c], y[c]), 0);
            for (int d = 0; d < n; ++d) {
                if (d == a || d == b || d == c)
                    continue;
                // With d moved to the origin, the determinant is positive when d lies inside the
                // circle, but only for counter-clockwise corners, hence the orientation check
                // first. The 1e-9 absorbs rounding.
                double ax = x[a] - x[d], ay = y[a] - y[d], bx = x[b] - x[d], by = y[b] - y[d], cx = x[c] - x[d],
                       cy = y[c] - y[d];
                double det = (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
                    (cx * cx + cy * cy) * (ax * by - ay * bx);
                EXPECT_LE(det, 1e-9) << "point " << d << " inside triangle " << r;
            }
        }
        EXPECT_EQ(static_cast<int>(used.size()), n);
    }
}

TEST(Delaunay, AGridOfPointsKeepsEveryCell)
{
    // A 10 x 10 grid: two triangles a cell, none lost along the straight hull.
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            x.push_back(j);
            y.push_back(0.1 * i);
        }
    Triangles t(x, y);
    // All 36 border points count as hull points here: 2 * 100 - 2 - 36 = 162.
    EXPECT_EQ(t.count, 2 * 9 * 9);
}

TEST(Delaunay, DuplicatesCollinearAndDegenerateSets)
{
    std::vector<double> x = {0, 1, 0, 1, 0.5}, y = {0, 0, 1, 1, 0.4};
    Triangles plain(x, y);
    x.push_back(1 + 1e-8); // a repeat of point 1 within 1e-6
    y.push_back(0);
    Triangles repeated(x, y);
    ASSERT_EQ(repeated.count, plain.count);
    for (int r = 0; r < plain.count; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(repeated.m[r][c], plain.m[r][c]);

    Triangles line({0, 1, 2, 3}, {0, 1, 2, 3}); // no triangle
    EXPECT_EQ(line.count, 0);
    EXPECT_EQ(line.m, nullptr);
    Triangles same({2, 2, 2}, {5, 5, 5});
    EXPECT_EQ(same.count, 0);
    EXPECT_EQ(same.m, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Triangles missing({0, 1, nan, 0}, {0, 0, 3, 1}); // the missing point is left out
    EXPECT_EQ(missing.count, 1);
}

TEST(Delaunay, GridPointsFindTheirTriangles)
{
    std::vector<double> x = {0, 2, 0, 2}, y = {0, 0, 2, 2};
    double gx[] = {0.5, 1.5, 3}, gy[] = {0.5, 1.5}, grid[4];
    int count;
    double **m = TriangulateGrid(x.data(), y.data(), 4, &count, gx, 3, gy, 2, grid);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(count, 6);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j) {
            // One row per grid point, with x running fastest.
            double *row = m[k * 3 + j];
            if (j == 2) { // outside the data box
                EXPECT_EQ(row[0], -1);
                continue;
            }
            // Each inner grid point lies on a diagonal of the square, and either diagonal is a
            // valid split, so only the index range is checked.
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(row[c], 0);
                EXPECT_LT(row[c], 4);
            }
        }
    EXPECT_DOUBLE_EQ(grid[0], 2.0 / 4);
    EXPECT_DOUBLE_EQ(grid[1], 2.0 / 4);
    TriangulateFree(m);
}

} // namespace
