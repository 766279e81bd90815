// Surfaces in a 3-D area: meshes over a grid and triangle sets over scattered
// points, as wire frames, as filled surfaces painted from back to front (one
// depth per cell or triangle, comb-sorted) with colours graded by height, and
// contour lines through each cell with labels per level.
#include "graphics/surfaces.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/comb_sort.h"
#include "graphics/axis_drawing.h"
#include "yvgdi.h"
#include "yvmatrix.h"
#include "yvnan.h"

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

bool Hole(const MeshPoint &p) { return IsGDImisval(p.z); }
bool Missing(double v) { return IsGDImisval(v); }

// The colour of a height: c1 at the top of the z range, c2 at its bottom.
int HeightColour(int c1, int c2, double v, double z0, double z1)
{
    return GDIcolorGradient(c1, c2, (v - z1) / (z0 - z1));
}

void Fill(int colour) { GDIcolorFill(static_cast<uint32_t>(colour)); }

// Sorts positions 0..n-1 of order by ascending depth.
template <class Depth>
void SortByDepth(int *order, int n, Depth depth)
{
    if (n < 2)
        return;
    combsort::Sort(
        0, n, n, [&](int a, int b) { return depth(order[a]) > depth(order[b]); },
        [&](int a, int b) { std::swap(order[a], order[b]); });
}

void Set3(double *out, const MeshPoint &p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The cell's corners in contour order: 00, 01, 11, 10.
void CellCorners(const Mesh *m, int i, int j, double p[4][3])
{
    Set3(p[0], m->row[i][j]);
    Set3(p[1], m->row[i][j + 1]);
    Set3(p[2], m->row[i + 1][j + 1]);
    Set3(p[3], m->row[i + 1][j]);
}

struct Corner {
    int px, py;
    double z;     // height of the mesh as given
    double depth; // projected depth
};

void PaintCell(const Mesh *mesh, const Mesh &projected, int i, int j, int c1, int c2, double z0, double z1)
{
    // Corners in the order 00, 10, 11, 01.
    const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
    Corner c[4];
    bool hole[4];
    for (int k = 0; k < 4; ++k) {
        const MeshPoint &p = projected.row[i + di[k]][j + dj[k]];
        hole[k] = Hole(p);
        GDIwToP(p.x, p.y, &c[k].px, &c[k].py);
        c[k].z = mesh->row[i + di[k]][j + dj[k]].z;
        c[k].depth = p.z;
    }
    enum { k00, k10, k11, k01 };
    // Only the first hole is filled in, from a neighbouring corner.
    if (hole[k00])
        c[k00] = c[k10];
    else if (hole[k10])
        c[k10] = c[k11];
    else if (hole[k11]) {
        c[k11] = c[k10];
        c[k11].z = c[k01].z;
    } else if (hole[k01])
        c[k01] = c[k00];

    if (c[k10].z > c[k00].z && c[k10].z > c[k11].z && c[k01].z > c[k00].z && c[k01].z > c[k11].z) {
        const Corner *t1[3] = {&c[k10], &c[k11], &c[k01]}, *t2[3] = {&c[k10], &c[k00], &c[k01]};
        auto mean = [](const Corner *const *t, bool depth) {
            return depth ? (t[0]->depth + t[1]->depth + t[2]->depth) / 3 : (t[0]->z + t[1]->z + t[2]->z) / 3;
        };
        const Corner *const *first = t1, *const *second = t2;
        if (mean(t1, true) > mean(t2, true))
            std::swap(first, second);
        for (const Corner *const *t : {first, second}) {
            Fill(HeightColour(c1, c2, mean(t, false), z0, z1));
            GDIptriangle(t[0]->px, t[0]->py, t[1]->px, t[1]->py, t[2]->px, t[2]->py);
        }
        return;
    }
    Fill(HeightColour(c1, c2, (c[k00].z + c[k10].z + c[k11].z + c[k01].z) / 4, z0, z1));
    GDIprect(c[k00].px, c[k00].py, c[k10].px, c[k10].py, c[k11].px, c[k11].py, c[k01].px, c[k01].py);
}

double LevelAt(const double *levels, int k, double z0, double step) { return levels ? levels[k] : z0 + (k + 1) * step; }

} // namespace

int MeshAlloc(Mesh *mesh, int r, int c)
{
    std::memset(mesh, 0, sizeof *mesh);
    if (r < 0 || c < 0)
        return 0;
    if (r == 0 || c == 0)
        return 1;
    size_t count = static_cast<size_t>(r) * static_cast<size_t>(c);
    MeshPoint **rows = static_cast<MeshPoint **>(std::malloc(sizeof(MeshPoint *) * static_cast<size_t>(r)));
    MeshPoint *block = static_cast<MeshPoint *>(std::malloc(sizeof(MeshPoint) * count));
    if (!rows || !block) {
        std::free(rows);
        std::free(block);
        return 0;
    }
    for (int i = 0; i < r; ++i)
        rows[i] = block + static_cast<size_t>(i) * static_cast<size_t>(c);
    mesh->rows = r;
    mesh->columns = c;
    mesh->row = rows;
    return 1;
}

void MeshFree(Mesh *mesh)
{
    if (!mesh->row)
        return;
    std::free(mesh->row[0]);
    std::free(mesh->row);
    std::free(mesh->cellOrder);
    std::memset(mesh, 0, sizeof *mesh);
}

int MeshCopy(Mesh *dst, const Mesh *src)
{
    if (!src->row)
        return 1;
    if (!MeshAlloc(dst, src->rows, src->columns))
        return 0;
    std::memcpy(dst->row[0], src->row[0],
                sizeof(MeshPoint) * static_cast<size_t>(src->rows) * static_cast<size_t>(src->columns));
    return 1;
}

void TriangleFree(TriangleSet *set)
{
    MatFreeBlock(set->indices);
    std::free(set->order);
    std::free(set->depths);
    std::memset(set, 0, sizeof *set);
}

int TriangleCopy(TriangleSet *dst, const TriangleSet *src)
{
    std::memset(dst, 0, sizeof *dst);
    if (!src->indices || src->count <= 0)
        return 1;
    dst->indices = MatDup(src->indices, src->count, 3);
    if (!dst->indices)
        return 0;
    dst->count = src->count;
    return 1;
}

void GDIworldToScreen3Mesh(Mesh *mesh)
{
    for (int i = 0; i < mesh->rows; ++i)
        for (int j = 0; j < mesh->columns; ++j) {
            MeshPoint &p = mesh->row[i][j];
            if (!Hole(p))
                GDIworldToScreen3(&p.x, &p.y, &p.z);
        }
}

void GDIplotWireMesh(const Mesh *mesh)
{
    auto polyline = [](int n, auto point) {
        GDIbeginPath();
        bool drawing = false;
        for (int k = 0; k < n; ++k) {
            const MeshPoint &p = point(k);
            if (Hole(p)) {
                drawing = false;
                continue;
            }
            if (drawing)
                GDIlineTo3(p.x, p.y, p.z);
            else
                GDImoveTo3(p.x, p.y, p.z);
            drawing = true;
        }
        GDIendPath();
    };
    for (int i = 0; i < mesh->rows; ++i)
        polyline(mesh->columns, [&](int j) -> const MeshPoint & { return mesh->row[i][j]; });
    for (int j = 0; j < mesh->columns; ++j)
        polyline(mesh->rows, [&](int i) -> const MeshPoint & { return mesh->row[i][j]; });
}

int GDIplotPatchContourLines(const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                             double first[3], double second[3], int setZ, double level)
{
    if (setZ)
        first[2] = second[2] = level;
    const double *p[4] = {p0, p1, p2, p3};
    // A cell with a hole has no contour through it.
    for (const double *q : p)
        if (Missing(q[2]))
            return 0;
    double crossing[4][2];
    int found = 0;
    for (int k = 0; k < 4; ++k) {
        const double *a = p[k], *b = p[(k + 1) % 4];
        if ((a[2] >= level) == (b[2] >= level))
            continue;
        double wa = std::fabs(b[2] - level), wb = std::fabs(a[2] - level);
        crossing[found][0] = (wa * a[0] + wb * b[0]) / (wa + wb);
        crossing[found][1] = (wa * a[1] + wb * b[1]) / (wa + wb);
        ++found;
    }
    for (int k = 0; k + 1 < found; k += 2) {
        first[0] = crossing[k][0];
        first[1] = crossing[k][1];
        second[0] = crossing[k + 1][0];
        second[1] = crossing[k + 1][1];
        GDImoveTo3(first[0], first[1], first[2]);
        GDIlineTo3(second[0], second[1], second[2]);
    }
    return found >= 2;
}

void GDIplotContourLabels(const double *positions, const double *directions, const double *levels, int n, double base,
                          double step)
{
    for (int k = 0; k < n; ++k) {
        const double *p = positions + 3 * k;
        if (Missing(p[2]))
            continue;
        char text[40];
        TcsPrintDouble(text, LevelAt(levels, k, base, step), 8, 6, 1, 1, 0);
        const char *t = text;
        while (*t == ' ')
            ++t;
        int dir = directions
            ? GDIgetTextDir3(p[0], p[1], p[2], directions[3 * k], directions[3 * k + 1], directions[3 * k + 2])
            : 0;
        // A label that would cover another, or leave its area, is left out.
        int px, py, lines, width;
        GDIwToP3(p[0], p[1], p[2], &px, &py);
        GDItextMetrics(t, &lines, &width, 0);
        if (!GDIclaimLabel(px, py, width, GDIgetSheet() ? GDIgetSheet()->fontSize : 0, dir))
            continue;
        GDImoveTo3(p[0], p[1], p[2]);
        if (directions)
            GDItextDirection(dir);
        GDItext(t);
    }
    if (directions)
        GDItextDirection(0);
}

void GDIplotMesh(const Mesh *mesh, int c1, int c2, const double *levels, int n)
{
    int r = mesh->rows, c = mesh->columns;
    if (r < 2 || c < 2)
        return;
    Mesh projected{};
    if (!MeshCopy(&projected, mesh))
        return;
    GDIworldToScreen3Mesh(&projected);
    int cells = (r - 1) * (c - 1);
    int *order = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(cells)));
    double *positions =
        n > 0 ? static_cast<double *>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(n))) : nullptr;
    if (!order || (n > 0 && !positions)) {
        std::free(order);
        std::free(positions);
        MeshFree(&projected);
        return;
    }
    int listed = 0;
    for (int i = 0; i + 1 < r; ++i)
        for (int j = 0; j + 1 < c; ++j) {
            const MeshPoint *corner[4] = {&projected.row[i][j], &projected.row[i][j + 1], &projected.row[i + 1][j],
                                          &projected.row[i + 1][j + 1]};
            int holes = 0;
            double sum = 0;
            for (const MeshPoint *p : corner) {
                if (Hole(*p))
                    ++holes;
                else
                    sum += p->z;
            }
            double depth = holes >= 2 ? kMissing : sum / (4 - holes);
            projected.row[i][j].w = depth;
            if (!Missing(depth))
                order[listed++] = i * (c - 1) + j;
        }
    SortByDepth(order, listed, [&](int cell) { return projected.row[cell / (c - 1)][cell % (c - 1)].w; });

    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    double step = n > 0 ? (z1 - z0) / n : 1;
    for (int k = 0; k < n; ++k)
        positions[3 * k + 2] = kMissing;
    for (int s = 0; s < listed; ++s) {
        int i = order[s] / (c - 1), j = order[s] % (c - 1);
        PaintCell(mesh, projected, i, j, c1, c2, z0, z1);
        double p[4][3];
        CellCorners(mesh, i, j, p);
        for (int k = 0; k < n; ++k) {
            // The second end of the level's last segment is where its label goes.
            double first[3], second[3];
            if (GDIplotPatchContourLines(p[0], p[1], p[2], p[3], first, second, 1, LevelAt(levels, k, z0, step)))
                std::memcpy(positions + 3 * k, second, sizeof second);
        }
    }
    if (n > 0)
        GDIplotContourLabels(positions, nullptr, levels, n, z0, step);
    std::free(order);
    std::free(positions);
    MeshFree(&projected);
}

void GDIplotWireMeshContour(const Mesh *mesh, const double *levels, int n, int onSurface)
{
    int r = mesh->rows, c = mesh->columns;
    if (r < 2 || c < 2 || n < 1)
        return;
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    double step = (z1 - z0) / n;
    size_t slots = 4 * static_cast<size_t>(n);
    double *a = static_cast<double *>(std::malloc(sizeof(double) * 3 * slots));
    double *b = static_cast<double *>(std::malloc(sizeof(double) * 3 * slots));
    if (!a || !b) {
        std::free(a);
        std::free(b);
        return;
    }
    for (size_t s = 0; s < slots; ++s)
        a[3 * s + 2] = b[3 * s + 2] = kMissing;
    double first[3] = {0, 0, z0}, second[3] = {0, 0, z0};
    for (int i = 0; i + 1 < r; ++i)
        for (int j = 0; j + 1 < c; ++j) {
            double p[4][3];
            CellCorners(mesh, i, j, p);
            for (int k = 0; k < n; ++k) {
                if (!GDIplotPatchContourLines(p[0], p[1], p[2], p[3], first, second, onSurface,
                                              LevelAt(levels, k, z0, step)) ||
                    onSurface)
                    continue;
                int q = i / (r / 2) + 2 * (j / (c / 2));
                size_t slot = static_cast<size_t>(q) * static_cast<size_t>(n) + static_cast<size_t>(k);
                bool nearDiagonal = std::abs(i - j) <= 2 || (r - 3 <= i + j && i + j <= r + 1);
                if (Missing(a[3 * slot + 2]) || nearDiagonal) {
                    const double *left = first[0] <= second[0] ? first : second;
                    const double *right = left == first ? second : first;
                    std::memcpy(a + 3 * slot, left, sizeof(double) * 3);
                    std::memcpy(b + 3 * slot, right, sizeof(double) * 3);
                }
            }
        }
    if (!onSurface)
        for (int q = 0; q < 4; ++q)
            GDIplotContourLabels(a + 3 * q * n, b + 3 * q * n, levels, n, z0, step);
    std::free(a);
    std::free(b);
}

void GDIplotWireTriangle(double **indices, int n, const double *x, const double *y, const double *z)
{
    for (int t = 0; t < n; ++t) {
        int v[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            v[k] = static_cast<int>(indices[t][k]);
            inside = inside && indices[t][k] >= 0;
        }
        if (!inside)
            continue;
        GDIbeginPath();
        GDImoveTo3(x[v[0]], y[v[0]], z[v[0]]);
        for (int k : {1, 2, 0})
            GDIlineTo3(x[v[k]], y[v[k]], z[v[k]]);
        GDIendPath();
    }
}

void GDIplotTriangle(TriangleSet *set, const double *x, const double *y, const double *z, int c1, int c2)
{
    int n = set->count;
    if (n <= 0 || !set->indices)
        return;
    set->order = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
    set->depths = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
    if (!set->order || !set->depths) {
        std::free(set->order);
        std::free(set->depths);
        set->order = nullptr;
        set->depths = nullptr;
        GDIplotWireTriangle(set->indices, n, x, y, z);
        return;
    }
    int listed = 0;
    for (int t = 0; t < n; ++t) {
        const double *row = set->indices[t];
        if (row[0] < 0 || row[1] < 0 || row[2] < 0)
            continue;
        int v[3] = {static_cast<int>(row[0]), static_cast<int>(row[1]), static_cast<int>(row[2])};
        double depth = HUGE_VAL;
        for (auto [p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
            double mx = (x[v[p]] + x[v[q]]) / 2, my = (y[v[p]] + y[v[q]]) / 2, mz = (z[v[p]] + z[v[q]]) / 2;
            GDIworldToScreen3(&mx, &my, &mz);
            depth = std::fmin(depth, mz);
        }
        set->depths[t] = depth;
        set->order[listed++] = t;
    }
    SortByDepth(set->order, listed, [&](int t) { return set->depths[t]; });
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    for (int s = 0; s < listed; ++s) {
        const double *row = set->indices[set->order[s]];
        int px[3], py[3];
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            int v = static_cast<int>(row[k]);
            GDIwToP3(x[v], y[v], z[v], &px[k], &py[k]);
            sum += z[v];
        }
        Fill(HeightColour(c1, c2, sum / 3, z0, z1));
        GDIptriangle(px[0], py[0], px[1], py[1], px[2], py[2]);
    }
    std::free(set->order);
    std::free(set->depths);
    set->order = nullptr;
    set->depths = nullptr;
}

double GDItriangleGetZ(double **indices, int t, const double *x, const double *y, const double *z, double px, double py)
{
    const double *row = indices[t];
    int a = static_cast<int>(row[0]), b = static_cast<int>(row[1]), c = static_cast<int>(row[2]);
    if (row[0] >= 0 && row[1] >= 0 && row[2] >= 0) {
        double wa = (x[b] - px) * (y[c] - py) - (y[b] - py) * (x[c] - px);
        double wb = (x[c] - px) * (y[a] - py) - (y[c] - py) * (x[a] - px);
        double wc = (y[b] - py) * (x[a] - px) - (x[b] - px) * (y[a] - py);
        return (wa * z[a] + wb * z[b] + wc * z[c]) / (wa + wb + wc);
    }
    double best = HUGE_VAL, out = kMissing;
    for (int k = 0; k < 3; ++k) {
        if (row[k] < 0)
            continue;
        int v = static_cast<int>(row[k]);
        double d = std::hypot(x[v] - px, y[v] - py);
        if (d < best) {
            best = d;
            out = z[v];
        }
    }
    return out;
}
