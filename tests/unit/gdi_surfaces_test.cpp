/*
 * Draws meshes and triangle sets on a three-dimensional area and judges the outcome mostly by
 * counting drawing codes, since projected coordinates are awkward to predict. The fixture owns one
 * sheet and one mesh; a test fills the mesh, plots it, and clears the sheet before the next count.
 * Contour end points and interpolated heights are returned as world values, so those are compared
 * directly. Triangle sets are local to their tests and must be freed there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/delaunay.h"
#include "graphics/surfaces.h"
#include "yvgdi.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Surface : public ::testing::Test {
protected:
    void SetUp() override
    {
        sheet = GDIopenSheet();
        // Order matters: the area belongs to the open sheet, and the next call turns that same
        // area into a view from the given eye point with heights 0 to 1. The unit square and unit
        // height match the meshes built below.
        GDIdefineArea(0, 1000, 1000, 9000, 9000, 0, 0, 1, 1);
        GDImakeArea3D(-1000, -1414.213562373095, 750, 0, 1);
        GDIsetPathFill(1);
    }
    void TearDown() override
    {
        MeshFree(&mesh);
        GDIcloseSheet(sheet);
        GDIsetSheet(nullptr);
    }
    // A mesh over the unit square with the heights given row by row.
    void Make(int r, int c, const std::vector<double> &z)
    {
        // Releases the mesh of an earlier call, so a test can call Make repeatedly.
        MeshFree(&mesh);
        // A failed ASSERT returns from this helper only, which is why it has to be void.
        ASSERT_EQ(MeshAlloc(&mesh, r, c), 1);
        // Columns spread over x and rows over y from 0 to 1; with three rows y is 0, 0.5, 1. A
        // single row or column sits at 0, which avoids dividing by zero.
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                mesh.row[i][j] = {c > 1 ? j / (c - 1.0) : 0, r > 1 ? i / (r - 1.0) : 0, z[i * c + j], 0};
    }
    // Looks at each code unfiltered, texts included, so labels can be counted as well.
    int Count(int op) const
    {
        int n = 0;
        for (const GDIblock *b = sheet->first; b; b = b->next)
            for (const GDIcode &code : b->codes)
                n += static_cast<int>(code.op) == op;
        return n;
    }
    void Clear() { GDIclearSheet(sheet); }
    GDIsheet *sheet = nullptr;
    // Zeroed at the start, so that freeing it is valid even in a test that never builds a mesh.
    Mesh mesh{};
};

TEST_F(Surface, MeshRecords)
{
    // An empty mesh counts as success and holds no rows.
    EXPECT_EQ(MeshAlloc(&mesh, 0, 5), 1);
    EXPECT_EQ(mesh.row, nullptr);
    Make(2, 3, {0, 1, 2, 3, 4, 5});
    // The copy needs storage of its own: it is freed here, and TearDown frees the original later.
    Mesh copy{};
    ASSERT_EQ(MeshCopy(&copy, &mesh), 1);
    EXPECT_EQ(copy.row[1][2].z, 5);
    MeshFree(&copy);
    EXPECT_EQ(copy.rows, 0);

    TriangleSet set{}, dup{};
    int count;
    const double x[] = {0, 1, 0, 1}, y[] = {0, 0, 1, 1};
    // The index rows now belong to the set, and TriangleFree releases them. Four corners of a
    // square give two triangles.
    set.indices = Triangulate(x, y, 4, &count);
    set.count = count;
    ASSERT_EQ(TriangleCopy(&dup, &set), 1);
    EXPECT_EQ(dup.count, 2);
    EXPECT_EQ(dup.indices[1][2], set.indices[1][2]);
    TriangleFree(&dup);
    TriangleFree(&set);
    EXPECT_EQ(set.indices, nullptr);
}

TEST_F(Surface, OneRowHasNoCells)
{
    // The heights cross 0.5 twice, but contours are traced through cells and one row has none, so
    // neither line nor label appears.
    Make(1, 4, {0.1, 0.5, 0.9, 0.2});
    const double levels[] = {0.5};
    GDIplotMesh(&mesh, 0, 0xffffff, levels, 1);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 0);
    EXPECT_EQ(Count(GDI_TEXT_TO) + Count(GDI_CHAR), 0);
    GDIplotWireMesh(&mesh);
    // One row polyline and four one-point column paths.
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 5);
    EXPECT_GE(Count(GDI_LINE), 3);
}

TEST_F(Surface, CellsArePaintedAsQuadsTrianglesOrNothing)
{
    Make(2, 2, {0.2, 0.3, 0.4, 0.5});
    GDIplotMesh(&mesh, 0, 0xffffff, nullptr, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 1); // one quadrilateral
    Clear();
    Make(2, 2, {0.1, 0.9, 0.8, 0.2}); // 10 and 01 above 00 and 11
    GDIplotMesh(&mesh, 0, 0xffffff, nullptr, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 2); // split along 10-01
    Clear();
    Make(2, 2, {kNaN, 0.3, 0.4, 0.5}); // one hole: still painted
    GDIplotMesh(&mesh, 0, 0xffffff, nullptr, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 1);
    Clear();
    Make(2, 2, {kNaN, kNaN, 0.4, 0.5}); // two holes: not painted
    GDIplotMesh(&mesh, 0, 0xffffff, nullptr, 0);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 0);

    // A level crossing the surface gets its label; one above it none.
    Clear();
    // Level 0.4 passes between heights 0.2 and 0.5, while 2 lies above the peak of 0.9.
    Make(3, 3, {0.1, 0.2, 0.3, 0.2, 0.5, 0.6, 0.3, 0.6, 0.9});
    const double levels[] = {0.4, 2};
    GDIplotMesh(&mesh, 0, 0xffffff, levels, 2);
    EXPECT_GE(Count(GDI_LINE), 2);
    EXPECT_EQ(Count(GDI_TEXT_TO) + Count(GDI_CHAR), 1); // "0.4" only
}

TEST_F(Surface, ContoursOfOneCell)
{
    // Heights alternate 1, 0, 1, 0 around the cell, so level 0.5 cuts all four edges at their
    // midpoints.
    const double p0[3] = {0, 0, 1}, p1[3] = {1, 0, 0}, p2[3] = {1, 1, 1}, p3[3] = {0, 1, 0};
    double a[3], b[3];
    EXPECT_EQ(GDIplotPatchContourLines(p0, p1, p2, p3, a, b, 1, 0.5), 1);
    EXPECT_EQ(Count(GDI_LINE), 2); // four crossings, two segments
    EXPECT_EQ(a[2], 0.5);
    EXPECT_DOUBLE_EQ(a[0], 0.5); // on the edge p2-p3
    EXPECT_DOUBLE_EQ(a[1], 1);
    // This end lies on the edge p3-p0, halfway between (0, 1) and (0, 0).
    EXPECT_DOUBLE_EQ(b[0], 0);
    EXPECT_DOUBLE_EQ(b[1], 0.5);

    Clear();
    Make(3, 3, {0.1, 0.2, 0.3, 0.2, 0.5, 0.6, 0.3, 0.6, 0.9});
    // No level array is passed, only a count of 3, so the levels are chosen by the call. The last
    // argument selects drawing on the surface (1) or off it (0).
    GDIplotWireMeshContour(&mesh, nullptr, 3, 1);
    EXPECT_GT(Count(GDI_LINE), 0);
    EXPECT_EQ(Count(GDI_TEXT_TO) + Count(GDI_CHAR), 0); // on the surface: no labels
    Clear();
    GDIplotWireMeshContour(&mesh, nullptr, 3, 0);
    EXPECT_GT(Count(GDI_TEXT_TO) + Count(GDI_CHAR), 0);
    // The text direction is stored on the sheet; left turned, it would affect later texts.
    EXPECT_EQ(sheet->textDirection, 0);
}

TEST_F(Surface, TrianglesPaintAndGiveHeights)
{
    // Four corners and the centre: each side of the square forms a triangle with the middle point.
    const double x[] = {0, 1, 0, 1, 0.5}, y[] = {0, 0, 1, 1, 0.5}, z[] = {0, 0.2, 0.4, 0.6, 1};
    TriangleSet set{};
    set.indices = Triangulate(x, y, 5, &set.count);
    ASSERT_EQ(set.count, 4);
    GDIplotTriangle(&set, x, y, z, 0, 0xffffff);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 4);
    // The plot must leave no drawing order attached to the set.
    EXPECT_EQ(set.order, nullptr);

    // At a triangle's own corner the interpolated height must equal that corner's height, which
    // checks every corner of every triangle.
    for (int t = 0; t < set.count; ++t)
        for (int k = 0; k < 3; ++k) {
            // Vertex numbers are stored as doubles and need a cast before indexing.
            int v = static_cast<int>(set.indices[t][k]);
            EXPECT_NEAR(GDItriangleGetZ(set.indices, t, x, y, z, x[v], y[v]), z[v], 1e-12);
        }
    // A negative entry marks a missing vertex. With only 1 and 4 real, the height comes from the
    // one nearer to (0.9, 0.1): vertex 1 at (1, 0), not vertex 4 at (0.5, 0.5).
    double outside[3] = {-1, 1, 4};
    double *rows[1] = {outside};
    EXPECT_EQ(GDItriangleGetZ(rows, 0, x, y, z, 0.9, 0.1), z[1]);
    // With no real vertex left there is no height to take, and the result is NaN.
    outside[1] = -1;
    outside[2] = -1;
    EXPECT_TRUE(std::isnan(GDItriangleGetZ(rows, 0, x, y, z, 0.9, 0.1)));
    Clear();
    GDIplotWireTriangle(set.indices, set.count, x, y, z);
    EXPECT_EQ(Count(GDI_BEGIN_PATH), 4);
    TriangleFree(&set);
}

} // namespace
