// Delaunay triangulation of scattered points, built incrementally on the
// quad-edge structure (Guibas and Stolfi, "Primitives for the manipulation of
// general subdivisions and the computation of Voronoi diagrams", 1985) inside
// a bounding triangle, with a walking point location; the triangles come back
// as a matrix of vertex numbers, or as the triangle holding each grid point.
#include "graphics/delaunay.h"

#include <cmath>
#include <cstdlib>

#include "yvgdi.h"
#include "yvmatrix.h"

namespace {

constexpr double kSame = 1e-6;            // points closer in x and y are one point
constexpr long kMaxLocateSteps = 1048577; // 2^20 + 1
// Bounding vertices take the numbers 0 to 2, so data point k is vertex k + 3, and any vertex
// number below 3 belongs to the bounding triangle.
constexpr int kBoundingVertices = 3;
// How far the bounding triangle stands from the data, in data extents.
constexpr double kBoundingScale = 1000;

struct Quad;

struct Point {
    double x, y;
};

// One directed edge record of a quad; records 0 and 2 are the edge and its
// reverse, 1 and 3 its dual.
struct EdgeRec {
    // Index of this record in its quad, 0 to 3. The edge functions step through the array by it,
    // so it must not change after MakeEdge.
    int rotation;
    EdgeRec *next; // Onext
    // Borrowed pointer into the point array or to a bounding vertex held by Subdivision. It is set
    // on records 0 and 2 only and stays null on the dual ones.
    const Point *origin;
    int mark;
    int vertex;
};

// The array must stay the first member, because QuadOf casts the address of record 0 straight to
// the quad.
struct Quad {
    EdgeRec e[4];
    Quad *prev, *link;
};

// A quarter turn to the dual edge, wrapping from record 3 to 0. The other moves round a vertex or
// a face are built from these turns and Onext alone.
EdgeRec *Rot(EdgeRec *e) { return e->rotation < 3 ? e + 1 : e - 3; }
EdgeRec *InvRot(EdgeRec *e) { return e->rotation > 0 ? e - 1 : e + 3; }
EdgeRec *Sym(EdgeRec *e) { return e->rotation < 2 ? e + 2 : e - 2; }
EdgeRec *Onext(EdgeRec *e) { return e->next; }
EdgeRec *Oprev(EdgeRec *e) { return Rot(Onext(Rot(e))); }
EdgeRec *Dprev(EdgeRec *e) { return InvRot(Onext(InvRot(e))); }
// Next edge counter-clockwise round the left face, found as a step round that face's dual vertex.
EdgeRec *Lnext(EdgeRec *e) { return Rot(Onext(InvRot(e))); }
const Point &Org(EdgeRec *e) { return *e->origin; }
const Point &Dest(EdgeRec *e) { return *Sym(e)->origin; }
Quad *QuadOf(EdgeRec *e) { return reinterpret_cast<Quad *>(e - e->rotation); }

// Twice the signed area of abc, positive when the corners run counter-clockwise: (0,0), (1,0),
// (0,1) gives 1.
double TriArea(const Point &a, const Point &b, const Point &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The test is strict, so a point on the line of e is not right of it; Locate relies on this to
// stop at an edge that holds the point.
bool RightOf(const Point &p, EdgeRec *e) { return TriArea(p, Dest(e), Org(e)) > 0; }

// True when d lies strictly inside the circle through a, b, c, which must run counter-clockwise.
// Points on the circle give false, so four cocircular points do not keep swapping their diagonal.
bool InCircle(const Point &a, const Point &b, const Point &c, const Point &d)
{
    return (a.x * a.x + a.y * a.y) * TriArea(b, c, d) - (b.x * b.x + b.y * b.y) * TriArea(a, c, d) +
        (c.x * c.x + c.y * c.y) * TriArea(a, b, d) - (d.x * d.x + d.y * d.y) * TriArea(a, b, c) >
        0;
}

bool Near(const Point &p, const Point &q) { return std::fabs(p.x - q.x) < kSame && std::fabs(p.y - q.y) < kSame; }

// Owns the quads through the list first..last. Edges point at a, b and c inside the object, so it
// must not be copied or moved once they are in use.
struct Subdivision {
    EdgeRec *start = nullptr;
    Quad *first = nullptr, *last = nullptr;
    Point a{}, b{}, c{};
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

    ~Subdivision() { Free(); }

    void Free()
    {
        for (Quad *q = first; q;) {
            Quad *next = q->link;
            std::free(q);
            q = next;
        }
        first = last = nullptr;
        start = nullptr;
    }

    // Adds an unconnected edge to the end of the list. Its end points stay null until EndPoints is
    // called, and calloc leaves the marks at 0 as Triangulate needs.
    EdgeRec *MakeEdge()
    {
        Quad *q = static_cast<Quad *>(std::calloc(1, sizeof(Quad)));
        if (!q)
            return nullptr;
        for (int r = 0; r < 4; ++r)
            q->e[r].rotation = r;
        q->e[0].next = &q->e[0];
        // Both sides of a lone edge are the same face, so the two dual records form one ring,
        // while each end is a ring of its own.
        q->e[1].next = &q->e[3];
        q->e[2].next = &q->e[2];
        q->e[3].next = &q->e[1];
        q->prev = last;
        if (last)
            last->link = q;
        else
            first = q;
        last = q;
        return &q->e[0];
    }

    // Takes the quad off the list only. The caller must first splice the edge out of its rings and
    // move start away from it.
    void DeleteQuad(Quad *q)
    {
        (q->prev ? q->prev->link : first) = q->link;
        (q->link ? q->link->prev : last) = q->prev;
        std::free(q);
    }

    // Walks from start towards p and returns an edge that ends at p, or one with p on it or in its
    // left triangle. The step limit ends a walk that rounding sends in circles; the result is then
    // null.
    EdgeRec *Locate(const Point &p) const
    {
        EdgeRec *e = start;
        for (long step = 0; step < kMaxLocateSteps; ++step) {
            if (Near(p, Org(e)) || Near(p, Dest(e)))
                return e;
            // Once p is not right of e, it is in the left triangle if it is right of the two other
            // sides, both taken here as pointing against the triangle's direction. Otherwise the
            // walk crosses to the side that fails.
            if (RightOf(p, e))
                e = Sym(e);
            else if (!RightOf(p, Onext(e)))
                e = Onext(e);
            else if (!RightOf(p, Dprev(e)))
                e = Dprev(e);
            else
                return e;
        }
        return nullptr;
    }
};

// Exchanges the Onext links of a and b and of their duals. This joins two separate origin rings or
// splits a shared one, and a second call undoes the first. Origins are not updated; callers use
// EndPoints for that.
void Splice(EdgeRec *a, EdgeRec *b)
{
    // Both duals must be found before any link changes, as they are reached through the old Onext.
    EdgeRec *alpha = Rot(Onext(a)), *beta = Rot(Onext(b));
    EdgeRec *t = a->next;
    a->next = b->next;
    b->next = t;
    t = alpha->next;
    alpha->next = beta->next;
    beta->next = t;
}

void EndPoints(EdgeRec *e, const Point *org, const Point *dest, int orgVertex, int destVertex)
{
    e->origin = org;
    e->vertex = orgVertex;
    Sym(e)->origin = dest;
    Sym(e)->vertex = destVertex;
}

// Adds an edge from the end of a to the start of b, with the same left face as both. Allocation
// comes first, so a failure leaves the subdivision as it was.
EdgeRec *Connect(Subdivision &s, EdgeRec *a, EdgeRec *b)
{
    EdgeRec *e = s.MakeEdge();
    if (!e)
        return nullptr;
    Splice(e, Lnext(a));
    Splice(Sym(e), b);
    EndPoints(e, Sym(a)->origin, b->origin, Sym(a)->vertex, b->vertex);
    return e;
}

// Turns e into the other diagonal of the quadrilateral formed by its two triangles. The first two
// splices detach it, the next two attach it at the opposite corners; the record is reused, so
// nothing is allocated.
void Swap(EdgeRec *e)
{
    EdgeRec *a = Oprev(e), *b = Oprev(Sym(e));
    Splice(e, a);
    Splice(Sym(e), b);
    Splice(e, Lnext(a));
    Splice(Sym(e), Lnext(b));
    EndPoints(e, Sym(a)->origin, Sym(b)->origin, Sym(a)->vertex, Sym(b)->vertex);
}

bool OnEdge(const Point &p, EdgeRec *e)
{
    const Point &o = Org(e), &d = Dest(e);
    double d1 = std::hypot(p.x - o.x, p.y - o.y), d2 = std::hypot(p.x - d.x, p.y - d.y);
    double length = std::hypot(d.x - o.x, d.y - o.y);
    if (d1 < kSame || d2 < kSame)
        return true;
    if (d1 > length || d2 > length || !(length > 0))
        return false;
    // Doubled area over length is the distance from the line. For the edge (0,0)-(2,0) and p = (1,
    // 5e-7) it is 1e-6 / 2 = 5e-7, which counts as on the edge.
    return std::fabs(TriArea(p, o, d)) / length < kSame;
}

// Inserts data point p (vertex number v); points that cannot be located or
// repeat a point are left out.
void Insert(Subdivision &s, const Point *p, int v)
{
    EdgeRec *e = s.Locate(*p);
    if (!e || Near(*p, Org(e)) || Near(*p, Dest(e)))
        return;
    // A point on an edge would make a flat triangle, so the edge is removed and its two triangles
    // become one four-sided face. Start moves to a neighbour first, since it may be the edge being
    // deleted.
    if (OnEdge(*p, e)) {
        e = Oprev(e);
        EdgeRec *t = Onext(e);
        s.start = e;
        Splice(t, Oprev(t));
        Splice(Sym(t), Oprev(Sym(t)));
        s.DeleteQuad(QuadOf(t));
    }
    EdgeRec *base = s.MakeEdge();
    if (!base)
        return;
    EndPoints(base, e->origin, p, e->vertex, v);
    Splice(base, e);
    s.start = base;
    // Joins p to the remaining corners of the face, going round until the first spoke is met
    // again: three spokes in a triangle, four where an edge was removed.
    do {
        base = Connect(s, e, Sym(base));
        if (!base)
            return;
        e = Oprev(base);
    } while (Lnext(e) != s.start);
    // Checks the edges facing p. If the corner beyond e lies in the circle of e and p, e is
    // swapped and the two outer edges it exposes are checked in turn; otherwise the walk goes on
    // to the next edge round p until it is back at the first spoke.
    for (;;) {
        EdgeRec *t = Oprev(e);
        // RightOf must hold first: it gives InCircle its counter-clockwise order and rejects the
        // outer sides of the bounding triangle, which have no triangle beyond them.
        if (RightOf(Dest(t), e) && InCircle(Org(e), Dest(t), Dest(e), *p)) {
            Swap(e);
            e = Oprev(e);
        } else if (Onext(e) == s.start) {
            return;
        } else {
            e = Sym(Onext(Onext(e)));
        }
    }
}

// The extremes of the points and the points as pairs; null when all points
// are one or memory runs out. Missing values are kept but not inserted.
Point *InitPoints(const double *x, const double *y, int n, double *xMin, double *yMin, double *xMax, double *yMax)
{
    if (n < 1)
        return nullptr;
    Point *pts = static_cast<Point *>(std::malloc(sizeof(Point) * static_cast<size_t>(n)));
    if (!pts)
        return nullptr;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        pts[k] = {x[k], y[k]};
        // A missing value must not stretch the box, but its slot stays so that array index and
        // vertex number keep in step.
        if (IsGDImisval(x[k]) || IsGDImisval(y[k]))
            continue;
        if (!any) {
            *xMin = *xMax = x[k];
            *yMin = *yMax = y[k];
            any = true;
        }
        *xMin = std::fmin(*xMin, x[k]);
        *xMax = std::fmax(*xMax, x[k]);
        *yMin = std::fmin(*yMin, y[k]);
        *yMax = std::fmax(*yMax, y[k]);
    }
    if (!any || std::fmax(*xMax - *xMin, *yMax - *yMin) == 0) {
        std::free(pts);
        return nullptr;
    }
    return pts;
}

// The bounding triangle and every point inserted in input order; false when
// memory runs out for the bounding triangle.
bool Triangulation(Subdivision &s, const Point *pts, int n)
{
    // The bounding vertices stand far from the data: near ones would lie
    // inside the wide circumcircles of triangles along the convex hull and
    // take those triangles away.
    double size = std::fmax(std::fmax(s.xMax - s.xMin, s.yMax - s.yMin), 0.1) * kBoundingScale;
    double cx = (s.xMin + s.xMax) / 2, cy = (s.yMin + s.yMax) / 2;
    // The corners run counter-clockwise, which puts the inside on the left of ab, bc and ca. Data
    // 2 wide and 1 high give size 2000 and corners (-6000,-2000), (6000,-2000) and (0,6000) from
    // the centre.
    s.a = {cx - 3 * size, cy - size};
    s.b = {cx + 3 * size, cy - size};
    s.c = {cx, cy + 3 * size};
    EdgeRec *ab = s.MakeEdge(), *bc = s.MakeEdge(), *ca = s.MakeEdge();
    if (!ab || !bc || !ca)
        return false;
    EndPoints(ab, &s.a, &s.b, 0, 1);
    EndPoints(bc, &s.b, &s.c, 1, 2);
    EndPoints(ca, &s.c, &s.a, 2, 0);
    Splice(Sym(ab), bc);
    Splice(Sym(bc), ca);
    Splice(Sym(ca), ab);
    s.start = ab;
    for (int k = 0; k < n; ++k)
        if (!IsGDImisval(pts[k].x) && !IsGDImisval(pts[k].y))
            Insert(s, &pts[k], k + kBoundingVertices);
    return true;
}

// The third corner is the far end of Onext(e), which holds only while the left face is a triangle.
bool TouchesBounding(EdgeRec *e)
{
    return e->vertex < kBoundingVertices || Sym(e)->vertex < kBoundingVertices ||
        Sym(Onext(e))->vertex < kBoundingVertices;
}

// Corners come out counter-clockwise. Vertex 3 becomes point 0, and a bounding vertex becomes -3
// to -1.
void PutTriangle(double *row, EdgeRec *e)
{
    row[0] = e->vertex - kBoundingVertices;
    row[1] = Sym(e)->vertex - kBoundingVertices;
    row[2] = Sym(Onext(e))->vertex - kBoundingVertices;
}

} // namespace

double **Triangulate(const double *x, const double *y, int n, int *count)
{
    *count = 0;
    Subdivision s;
    Point *pts = InitPoints(x, y, n, &s.xMin, &s.yMin, &s.xMax, &s.yMax);
    if (!pts)
        return nullptr;
    double **out = nullptr;
    if (Triangulation(s, pts, n)) {
        // Marks: every triangle is the left face of some edge; each is taken
        // once, and those with a bounding vertex are left out.
        for (Quad *q = s.first; q; q = q->link) {
            // t1 and t3 are the other two sides of the left face of e. Marking them means a later
            // visit gives them 11 or 101, so just one edge per face ends at 1.
            EdgeRec *e = &q->e[0], *t1 = Oprev(Sym(e)), *t3 = Sym(Onext(e));
            e->mark += 1;
            if (t1->mark == 0)
                t1->mark = 100;
            if (t3->mark == 0)
                t3->mark = 10;
            if (TouchesBounding(e))
                e->mark += 1000;
        }
        // Faces made only of reverse records are still unmarked. Here t and w are neighbouring
        // sides of the face right of the quad's edge; w gets 50 while t is 0, which leaves exactly
        // one side at 0 to stand for the face.
        for (Quad *q = s.first; q; q = q->link) {
            EdgeRec *t = Oprev(&q->e[0]), *w = Sym(Onext(t));
            if (t->mark == 0 && w->mark == 0)
                w->mark = 50;
            if (TouchesBounding(t))
                t->mark += 1000;
        }
        int m = 0;
        // The tests must match those of the filling loop below, or the rows written would not
        // agree with the m allocated.
        for (Quad *q = s.first; q; q = q->link)
            m += (q->e[0].mark == 1) + (Oprev(&q->e[0])->mark == 0);
        if (m > 0 && (out = MatAllocBlock(m, 3)) != nullptr) {
            int r = 0;
            for (Quad *q = s.first; q; q = q->link) {
                EdgeRec *e = &q->e[0], *t = Oprev(e);
                if (e->mark == 1)
                    PutTriangle(out[r++], e);
                if (t->mark == 0)
                    PutTriangle(out[r++], t);
            }
            *count = m;
        }
    }
    // The edges still point into pts, but the destructor of s frees the quads without reading
    // their origins.
    std::free(pts);
    return out;
}

double **TriangulateGrid(const double *x, const double *y, int n, int *count, const double *gridX, int nx,
                         const double *gridY, int ny, double *gridOut)
{
    *count = 0;
    // Tested in 64 bits, since the cell count and row index below are ints.
    if (nx < 1 || ny < 1 || static_cast<long long>(nx) * ny > 0x7fffffff)
        return nullptr;
    Subdivision s;
    Point *pts = InitPoints(x, y, n, &s.xMin, &s.yMin, &s.xMax, &s.yMax);
    if (!pts)
        return nullptr;
    double **out = nullptr;
    int cells = nx * ny;
    if (Triangulation(s, pts, n) && (out = MatAllocBlock(cells, 3)) != nullptr) {
        // Dividing by one more than the count keeps automatic points off the border: a box from 0
        // to 10 with nx = 4 has step 2 and points 2, 4, 6, 8.
        double dxg = (s.xMax - s.xMin) / (nx + 1), dyg = (s.yMax - s.yMin) / (ny + 1);
        for (int k = 0; k < ny; ++k)
            for (int m = 0; m < nx; ++m) {
                Point p{gridX ? gridX[m] : s.xMin + (m + 1) * dxg, gridY ? gridY[k] : s.yMin + (k + 1) * dyg};
                double *row = out[k * nx + m];
                row[0] = row[1] = row[2] = -1;
                // Points outside the data box are not searched for and keep their -1 row, as do
                // those Locate gives up on.
                bool inside = p.x >= s.xMin && p.x <= s.xMax && p.y >= s.yMin && p.y <= s.yMax;
                if (EdgeRec *e = inside ? s.Locate(p) : nullptr)
                    PutTriangle(row, e);
            }
        *count = cells;
        if (gridOut) {
            gridOut[0] = s.xMin + dxg;
            gridOut[1] = dxg;
            gridOut[2] = s.yMin + dyg;
            gridOut[3] = dyg;
        }
    }
    std::free(pts);
    return out;
}

void TriangulateFree(double **m) { MatFreeBlock(m); }
