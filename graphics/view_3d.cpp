// Three-dimensional areas: the view (eye point, azimuth, elevation, twist and
// their rotation), the perspective projection of world points onto the area,
// the refitting of the area's 2-D mapping to the projected cube, moves and
// lines in 3-D, and the box around a 3-D area with its visible faces.
#include <cmath>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "graphics/device_internal.h"
#include "yvgdi.h"

namespace {

using Vec = double[3];

// Null when there is no current sheet, or when the sheet has no area; callers must test the result
// before using it.
GDIarea *CurrentArea()
{
    GDIsheet *s = GDIgetSheet();
    return s ? s->area : nullptr;
}

// Rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
void RotationZ(double a, double m[9])
{
    const double r[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}

// Rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a).
void RotationX(double a, double m[9])
{
    const double r[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}

// The product is built in a local array and copied out last, so out may be the same array as a or
// b. UpdateViewPoint relies on this when it multiplies r in place.
void Multiply(const double a[9], const double b[9], double out[9])
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    for (int i = 0; i < 9; ++i)
        out[i] = r[i];
}

double Dot(const Vec a, const Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The eight corners of a box, corner k taking x1 for bit 0, y1 for bit 1 and
// z1 for bit 2.
void Corner(int k, const double lo[3], const double hi[3], Vec out)
{
    for (int a = 0; a < 3; ++a)
        out[a] = (k >> a) & 1 ? hi[a] : lo[a];
}

// The corners of face (axis, side) in order around it.
void FaceCorners(int axis, int side, int corners[4])
{
    // The two other axes follow cyclically, and neighbouring corners differ in a single bit, so
    // the outline never crosses itself. For axis 0, side 1 the base is 1 and the corners are 1, 3,
    // 7, 5, which all have bit 0 set.
    int b = (axis + 1) % 3, c = (axis + 2) % 3;
    int base = side << axis;
    corners[0] = base;
    corners[1] = base | 1 << b;
    corners[2] = base | 1 << b | 1 << c;
    corners[3] = base | 1 << c;
}

// Which of the six faces (axis * 2 + side) the selector selects.
void SelectedFaces(int selector, const double lo[3], const double hi[3], bool selected[6])
{
    GDIarea *a = CurrentArea();
    Vec centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    for (int f = 0; f < 6; ++f) {
        // Selector 0 takes all six faces and needs no area. Any other selector needs the area's
        // eye point, so without an area it selects nothing.
        if (selector == 0 || !a) {
            selected[f] = selector == 0;
            continue;
        }
        int corners[4];
        FaceCorners(f / 2, f % 2, corners);
        Vec p1, p2, p3;
        Corner(corners[0], lo, hi, p1);
        Corner(corners[1], lo, hi, p2);
        Corner(corners[2], lo, hi, p3);
        // With the box centre as reference the normal points into the box, so the cosine is
        // positive for a face turned towards the eye. A positive selector therefore picks the
        // faces towards the eye and a negative one those turned away; a face seen exactly edge-on
        // gives 0 and passes for both signs.
        selected[f] = selector * GDIplaneViewCosAngle(a->eye, p1, p2, p3, centre) >= 0;
    }
}

} // namespace

// Composes twist * tilt * azimuth, so a point is turned by the azimuth first and by the twist
// last. The third row comes out as (cos e cos a, cos e sin a, sin e) for azimuth a and elevation
// e: the unit vector towards the eye, independent of the twist. Call it after changing an angle
// and before anything is projected.
void UpdateViewPoint(GDIarea *view)
{
    double z1[9], x[9], z2[9], r[9];
    RotationZ(view->twist, z1);
    RotationX(kPi / 2 - view->elevation, x);
    RotationZ(kPi / 2 + view->azimuth, z2);
    Multiply(z1, x, r);
    Multiply(r, z2, r);
    for (int i = 0; i < 9; ++i)
        view->rotation[i] = r[i];
    // Stores the transpose, which for a rotation is also its inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            view->mapping[3 * i + j] = r[3 * j + i];
}

void worldToScreen3(const GDIarea *area, double *x, double *y, double *z)
{
    // World coordinates become fractions of the area's ranges, with the lower corner (x0, y0, z0)
    // as origin, so the view does not depend on the units of the axes. Each range must have a
    // nonzero width.
    double u = (*x - area->x0) / (area->x1 - area->x0);
    double v = (*y - area->y0) / (area->y1 - area->y0);
    double w = (*z - area->z0) / (area->z1 - area->z0);
    const double *r = area->rotation;
    double u1 = r[0] * u + r[1] * v + r[2] * w;
    double v1 = r[3] * u + r[4] * v + r[5] * w;
    double w1 = r[6] * u + r[7] * v + r[8] * w;
    // w1 is the depth measured towards the eye, so nearer points are enlarged: at distance 5 a
    // point with w1 = 1 is scaled by 1/4, one with w1 = 0 by 1/5.
    double f = 1 / (area->distance - w1);
    *x = u1 * f;
    *y = v1 * f;
    *z = w1 * f;
}

void GDIworldToScreen3(double *x, double *y, double *z)
{
    if (GDIarea *a = CurrentArea())
        worldToScreen3(a, x, y, z);
}

// Needs the rotation and distance to be current, because it projects the box with them. Afterwards
// the 2-D mapping works in projected coordinates, which is why the 3-D moves can project a point
// and hand it to the 2-D calls.
void Update3Dmapping(void)
{
    GDIarea *a = CurrentArea();
    if (!a)
        return;
    const double lo[3] = {a->x0, a->y0, a->z0}, hi[3] = {a->x1, a->y1, a->z1};
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, minZ = HUGE_VAL, maxZ = -HUGE_VAL;
    // The eight corners are enough: with the box in front of the eye, the projection of every
    // other point of it falls within their bounds.
    for (int k = 0; k < 8; ++k) {
        Vec p;
        Corner(k, lo, hi, p);
        worldToScreen3(a, &p[0], &p[1], &p[2]);
        minX = std::fmin(minX, p[0]);
        maxX = std::fmax(maxX, p[0]);
        minY = std::fmin(minY, p[1]);
        maxY = std::fmax(maxY, p[1]);
        minZ = std::fmin(minZ, p[2]);
        maxZ = std::fmax(maxZ, p[2]);
    }
    GDIsetAreaMapping(a, minX, minY, maxX, maxY);
    a->zMapA = minZ;
    a->zMapB = maxZ;
}

void GDImakeArea3D(double ex, double ey, double ez, double z0, double z1)
{
    GDIarea *a = CurrentArea();
    // Written as a negated comparison so that a NaN limit is refused along with an empty or
    // reversed range; the area is then left untouched.
    if (!a || !(z0 < z1))
        return;
    a->f3d = 1;
    a->z0 = z0;
    a->z1 = z1;
    a->eye[0] = ex;
    a->eye[1] = ey;
    a->eye[2] = ez;
    // The eye is given in the scaled coordinates of the unit cube, relative to its lower corner.
    // An eye at (3, 4, 12) gives distance 13, azimuth atan2(4, 3) and elevation asin(12/13).
    a->azimuth = std::atan2(ey, ex);
    a->distance = std::sqrt(ex * ex + ey * ey + ez * ez);
    a->elevation = a->distance > 0 ? std::asin(ez / a->distance) : 0;
    a->twist = 0;
    UpdateViewPoint(a);
    Update3Dmapping();
}

void GDInewViewSettings(double azimuth, double distance, double elevation, double twist)
{
    GDIarea *a = CurrentArea();
    if (!a)
        return;
    a->azimuth = azimuth;
    a->distance = distance;
    a->elevation = elevation;
    a->twist = twist;
    UpdateViewPoint(a);
    Update3Dmapping();
    // The third row is the unit vector towards the eye, so this must follow UpdateViewPoint.
    // Azimuth 0 and elevation 0 put the eye at (distance, 0, 0).
    for (int i = 0; i < 3; ++i)
        a->eye[i] = distance * a->rotation[6 + i];
}

void GDIgetViewSettings(double *azimuth, double *distance, double *elevation, double *twist)
{
    GDIarea *a = CurrentArea();
    if (!a)
        return;
    *azimuth = a->azimuth;
    *distance = a->distance;
    *elevation = a->elevation;
    *twist = a->twist;
}

// The coordinates are local copies, so projecting them in place does not affect the caller. In a
// flat area z is ignored.
void GDImoveTo3(double x, double y, double z)
{
    GDIarea *a = CurrentArea();
    if (a && a->f3d)
        worldToScreen3(a, &x, &y, &z);
    GDImoveTo(x, y);
}

void GDIlineTo3(double x, double y, double z)
{
    GDIarea *a = CurrentArea();
    if (a && a->f3d)
        worldToScreen3(a, &x, &y, &z);
    GDIlineTo(x, y);
}

void GDIwToP3(double x, double y, double z, int *px, int *py)
{
    GDIarea *a = CurrentArea();
    if (a && a->f3d)
        worldToScreen3(a, &x, &y, &z);
    GDIwToP(x, y, px, py);
}

void GDIpToW3(int px, int py, double *x, double *y, double *z)
{
    GDIpToW(px, py, x, y);
    *z = 0;
    GDIarea *a = CurrentArea();
    if (!a || !a->f3d)
        return;
    // At view depth 0 the perspective factor is 1 / distance; the rotation is
    // orthogonal, so its transpose undoes it.
    double u1 = *x * a->distance, v1 = *y * a->distance;
    const double *r = a->rotation;
    // The terms of the third row drop out because the depth is taken as 0. The result is thus the
    // point under the pixel on the plane through the lower corner, square to the view direction; a
    // point off that plane does not survive a round trip through GDIwToP3.
    double u = r[0] * u1 + r[3] * v1, v = r[1] * u1 + r[4] * v1, w = r[2] * u1 + r[5] * v1;
    *x = a->x0 + u * (a->x1 - a->x0);
    *y = a->y0 + v * (a->y1 - a->y0);
    *z = a->z0 + w * (a->z1 - a->z0);
}

int GDIgetTextDir3(double x0, double y0, double z0, double x1, double y1, double z1)
{
    int px0, py0, px1, py1;
    GDIwToP3(x0, y0, z0, &px0, &py0);
    GDIwToP3(x1, y1, z1, &px1, &py1);
    double dy = static_cast<double>(py1) - py0 + 1, dx = static_cast<double>(px1) - px0 + 1;
    // Rounds to whole degrees with halves going up, so -90.5 becomes -90.
    return IDoubleToInt(std::floor(std::atan2(dy, dx) * 180 / kPi + 0.5));
}

// Interpolates the three low bytes separately, so no channel carries into the next; bits above 23
// are dropped. From 0 to 200 with t = 0.25 a channel becomes 50. Keep t within 0 to 1, since the
// mask wraps a channel instead of clamping it.
int GDIcolorGradient(int c0, int c1, double t)
{
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = (c0 >> shift) & 255, b = (c1 >> shift) & 255;
        int v = IDoubleToInt(a + (b - a) * t) & 255;
        out |= v << shift;
    }
    return out;
}

double GDIplaneViewCosAngle(const double eye[3], const double p1[3], const double p2[3], const double p3[3],
                            const double q[3])
{
    GDIarea *a = CurrentArea();
    if (!a)
        return 0;
    const double lo[3] = {a->x0, a->y0, a->z0}, hi[3] = {a->x1, a->y1, a->z1};
    Vec e, d1, d2, n, c, v;
    for (int i = 0; i < 3; ++i) {
        // The eye arrives in unit-cube coordinates but the points are in world coordinates, so it
        // is scaled to the area's ranges first.
        e[i] = lo[i] + (hi[i] - lo[i]) * eye[i];
        d1[i] = p1[i] - p2[i];
        d2[i] = p1[i] - p3[i];
    }
    n[0] = d1[1] * d2[2] - d1[2] * d2[1];
    n[1] = d1[2] * d2[0] - d1[0] * d2[2];
    n[2] = d1[0] * d2[1] - d1[1] * d2[0];
    // Turns the normal to the side of the plane where q lies. With a null q its direction depends
    // on the order of the three points.
    if (q && Dot(n, q) < Dot(n, p1))
        for (double &x : n)
            x = -x;
    for (int i = 0; i < 3; ++i) {
        // A weighted point, not the exact centre of a face, but it lies in the plane, and every
        // point of the plane gives the same sign for the cosine.
        c[i] = ((p1[i] + p2[i]) / 2 + p3[i]) / 2;
        v[i] = c[i] - e[i];
    }
    double norms = std::sqrt(Dot(n, n)) * std::sqrt(Dot(v, v));
    // Points in one line, or an eye exactly at c, have no angle and yield 0, which SelectedFaces
    // accepts as selected.
    return norms > 0 ? Dot(v, n) / norms : 0;
}

void GDIdrawBox3(int selector, int lines, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    bool selected[6];
    SelectedFaces(selector, lo, hi, selected);
    if (!lines) {
        for (int f = 0; f < 6; ++f) {
            if (!selected[f])
                continue;
            int corners[4], px[4], py[4];
            FaceCorners(f / 2, f % 2, corners);
            for (int k = 0; k < 4; ++k) {
                Vec p;
                Corner(corners[k], lo, hi, p);
                GDIwToP3(p[0], p[1], p[2], &px[k], &py[k]);
            }
            GDIprect(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
        }
        return;
    }
    // Each edge joins corner k to corner k with one bit set; it borders the
    // faces of the two other axes on the sides its corners share.
    for (int k = 0; k < 8; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            // Starting only from corners with this bit clear visits each of the twelve edges once.
            if ((k >> axis) & 1)
                continue;
            int b = (axis + 1) % 3, c = (axis + 2) % 3;
            // For k = 2 and axis 0 the edge runs from corner 2 to corner 3 and borders faces 3
            // (y1) and 4 (z0); either one being selected is enough to draw it.
            if (!selected[2 * b + ((k >> b) & 1)] && !selected[2 * c + ((k >> c) & 1)])
                continue;
            Vec p, q;
            Corner(k, lo, hi, p);
            Corner(k | 1 << axis, lo, hi, q);
            GDImoveTo3(p[0], p[1], p[2]);
            GDIlineTo3(q[0], q[1], q[2]);
        }
}

// Prefers the upper end: x1 or y1 is returned whenever that face is selected, even if the opposite
// one is too. Selector 0 therefore gives x1 and y1.
void GDIgetBoxEndXY(double x0, double y0, double z0, double x1, double y1, double z1, int selector, double *xEnd,
                    double *yEnd)
{
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    bool selected[6];
    SelectedFaces(selector, lo, hi, selected);
    *xEnd = selected[1] ? x1 : x0;
    *yEnd = selected[3] ? y1 : y0;
}

void GDIboxArea3(int selector)
{
    GDIarea *a = CurrentArea();
    if (!a)
        return;
    if (a->f3d) {
        GDIclipArea(1);
        GDIdrawBox3(selector, 1, a->x0, a->y0, a->z0, a->x1, a->y1, a->z1);
    } else if (selector >= 0) {
        // A flat area has no faces turned away from the eye, so a negative selector draws no
        // frame.
        GDIboxArea();
    }
}

void GDIfillArea3(void)
{
    GDIarea *a = CurrentArea();
    if (!a)
        return;
    if (a->f3d) {
        GDIclipArea(1);
        // The fill mode must be on while the faces are drawn. It is switched off afterwards, not
        // put back to an earlier setting.
        GDIsetPathFill(1);
        GDIdrawBox3(1, 0, a->x0, a->y0, a->z0, a->x1, a->y1, a->z1);
        GDIsetPathFill(0);
    } else {
        GDIareaFill(a->px0, a->py0, a->px1, a->py1);
    }
}
