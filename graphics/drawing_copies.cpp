// What a host does with drawings after they are built: copying a drawing or
// an area into another, finding the object under a pixel point (after
// rendering, which writes the pixel fields), and rescaling the series of an
// area to a reference series.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/math_constants.h"
#include "graphics/drawing_internal.h"
#include "graphics/surfaces.h"
#include "yvdraw.h"

namespace {

// A copy of an object's owned data for the copy o, whose words were copied
// from src; false when memory runs out (o then owns nothing it shares).
bool DuplicateOwned(DrawObject *o, const DrawObject *src)
{
    // On entry o still holds the pointers of src, copied with the union. Each owned one must be
    // replaced or cleared here, or both objects would free the same memory.
    switch (o->iType) {
    case DRAW_TEXT:
        o->u.text.sText = DrawCopyText(src->u.text.sText);
        // A source without text counts as success; only a failed copy gives false.
        return !src->u.text.sText || o->u.text.sText;
    case DRAW_HIST:
        // Stored values are shared, not copied. The extra lease lets either drawing give up its
        // own without taking the data from the other.
        if (o->u.hist.hY)
            StartDataLease(o->u.hist.hY);
        return true;
    case DRAW_AREA:
        // The copy does not keep the pixel box fixed for the source.
        o->u.area.fPixelBox = 0;
        return true;
    case DRAW_DATA: {
        DrawDataPart &v = o->u.data;
        const DrawDataPart &s = src->u.data;
        v.sY = DrawCopyText(s.sY);
        v.sX = DrawCopyText(s.sX);
        v.sZ = DrawCopyText(s.sZ);
        for (DsValue *h : {v.hY, v.hX, v.hZ})
            if (h)
                StartDataLease(h);
        // All three are cleared before the first copy that can fail, so an early return leaves no
        // pointer into the mesh, triangles or contours of src.
        v.mesh = Mesh{};
        v.triangles = TriangleSet{};
        v.pContours = nullptr;
        if (!MeshCopy(&v.mesh, &s.mesh) || !TriangleCopy(&v.triangles, &s.triangles))
            return false;
        if (s.pContours && s.cContours > 0) {
            size_t bytes = sizeof(double) * static_cast<size_t>(s.cContours);
            v.pContours = static_cast<double *>(std::malloc(bytes));
            if (!v.pContours)
                return false;
            std::memcpy(v.pContours, s.pContours, bytes);
        }
        return true;
    }
    default:
        return true;
    }
}

// The corners may come in either order, and points on the edge count as inside.
bool Inside(int px, int py, int x0, int y0, int x1, int y1)
{
    return px >= std::min(x0, x1) && px <= std::max(x0, x1) && py >= std::min(y0, y1) && py <= std::max(y0, y1);
}

// Widened before subtracting, since the distance between two ints may not fit in an int.
long long Span(int a, int b) { return std::llabs(static_cast<long long>(b) - a); }

template <class Visit>
void ForEach(const Drawing *d, Visit visit)
{
    if (!d || !d->pFirst)
        return;
    // The list ends at the cell ListEnd returns, not at a null pointer.
    for (ListCell *c = d->pFirst; c != ListEnd(); c = c->next)
        visit(static_cast<DrawObject *>(c->item));
}

// The object of the given type with the smallest measure(o) below limit, the
// first of equals; a measure not below the limit (HUGE_VAL) passes it over.
template <class T, class Measure>
DrawObject *Nearest(const Drawing *d, int type, T limit, Measure measure)
{
    DrawObject *best = nullptr;
    ForEach(d, [&](DrawObject *o) {
        if (o->iType != type)
            return;
        T dist = measure(o);
        // The limit shrinks with each hit, and the strict comparison is what keeps the first of
        // equals.
        if (dist < limit) {
            limit = dist;
            best = o;
        }
    });
    return best;
}

// The range and mean of the y values of a series inside a window, bars and
// bands included.
bool VecInfo(const DrawDataPart &v, double x0, double x1, double y0, double y1, double *range, double *mean)
{
    double lo = DBL_MAX, hi = -DBL_MAX, sum = 0;
    int n = 0;
    bool bars = v.pZ && (v.iZMode == 3 || v.iZMode == 4 || v.iZMode == 7);
    for (int i = 0; i < v.cObs; ++i) {
        double x = v.pX ? v.pX[i] : v.dXMin + i * v.dXStep, y = v.pY[i];
        // The window is tested on y alone, so a bar may reach outside it and still count in the
        // range.
        if (IsGDImisval(x) || IsGDImisval(y) || x < x0 || x > x1 || y < y0 || y > y1)
            continue;
        double a = y, b = y;
        if (bars && !IsGDImisval(v.pZ[i])) {
            // With y = 10 and z = 2, factor 1.5 gives a half length of 3 and a span of 7 to 13.
            // Factor -1.5 centres on 0, and with y included the span is -3 to 10.
            double e = std::fabs(v.dZFactor) * std::fabs(v.pZ[i]), centre = v.dZFactor < 0 ? 0 : y;
            a = std::min(y, centre - e);
            b = std::max(y, centre + e);
        }
        lo = std::min(lo, a);
        hi = std::max(hi, b);
        // Bars widen the range but do not enter the mean.
        sum += y;
        ++n;
    }
    if (n == 0)
        return false;
    *range = hi - lo;
    *mean = sum / n;
    return true;
}

} // namespace

// Copies area k of src. A target of zero or more merges the objects into that area; a negative one
// puts them in a new area after the last.
int FCopyDrawingArea(Drawing *dst, int area, const Drawing *src, int k)
{
    if (!dst || !src)
        return 0;
    bool merging = area >= 0;
    // Fixed before the loop, so that all objects land in the same area even if cAreas grows as
    // they are added.
    int target = merging ? area : dst->cAreas;
    // Taken once, so copying within one drawing does not go on to copy its own additions.
    int count = src->cObjects;
    for (int i = 0; i < count; ++i) {
        const DrawObject *s = FindDrawObject(src, i);
        if (!s || s->iArea != k || s->iType == DRAW_EMPTY)
            continue;
        // An area merged into keeps its own axes, area record and legend.
        if (merging && (s->iType == DRAW_AXIS || s->iType == DRAW_AREA || s->iType == DRAW_LEGEND))
            continue;
        DrawObject *o = newDrawObject(dst, target, s->iColour, s->iType);
        if (!o)
            break;
        // This also copies the pointers src owns, so DuplicateOwned has to follow before o is used
        // or released.
        o->u = s->u;
        o->iColour = s->iColour;
        o->iLine = s->iLine;
        if (!DuplicateOwned(o, s))
            break;
    }
    return 1;
}

int FCopyDrawing(Drawing *dst, int area, const Drawing *src)
{
    if (!dst || !src)
        return 0;
    int areas = src->cAreas;
    // Settings of the whole drawing are taken over only when appending to an empty one; a drawing
    // that has areas keeps its own.
    if (area == -1 && dst->cAreas == 0) {
        dst->cAreaRows = src->cAreaRows;
        dst->cAreaCols = src->cAreaCols;
        dst->fBox = src->fBox;
        dst->iMargin = src->iMargin;
        dst->iPaperColour = src->iPaperColour;
        dst->iAreaColour = src->iAreaColour;
        dst->iMode = src->iMode;
        dst->iPrintModel = src->iPrintModel;
        dst->iPaperPercent = src->iPaperPercent;
        DrawingSetFilename(dst, src->sFileName);
    }
    // With area -1 each source area becomes a new one; with a real target they all merge into it.
    for (int k = 0; k < areas; ++k)
        FCopyDrawingArea(dst, area, src, k);
    return 1;
}

DrawObject *DrawingAreaHitTest(const Drawing *d, int px, int py)
{
    DrawObject *best = nullptr;
    ForEach(d, [&](DrawObject *o) {
        if (o->iType != DRAW_AREA)
            return;
        const DrawAreaPart &a = o->u.area;
        if (!Inside(px, py, a.iPX1, a.iPY1, a.iPX2, a.iPY2))
            return;
        // A later area wins only when it is neither wider nor taller than the best so far, so an
        // inset is found before the area around it, whatever their order. Of equal areas the later
        // wins.
        if (best) {
            const DrawAreaPart &b = best->u.area;
            if (Span(b.iPX1, b.iPX2) < Span(a.iPX1, a.iPX2) || Span(b.iPY1, b.iPY2) < Span(a.iPY1, a.iPY2))
                return;
        }
        best = o;
    });
    return best;
}

DrawObject *DrawingNearestAreaHitTest(const Drawing *d, int px, int py)
{
    return Nearest(d, DRAW_AREA, static_cast<long long>(INT_MAX), [&](const DrawObject *o) {
        const DrawAreaPart &a = o->u.area;
        // Distance counts only to edges the point lies straight across from: for a box of 0 to 100
        // both ways, (150, 40) is 50 away. A point off a corner keeps LLONG_MAX, which is above
        // the limit, so the area is passed over.
        long long dist = LLONG_MAX;
        if (px >= std::min(a.iPX1, a.iPX2) && px <= std::max(a.iPX1, a.iPX2))
            dist = std::min({dist, Span(py, a.iPY1), Span(py, a.iPY2)});
        if (py >= std::min(a.iPY1, a.iPY2) && py <= std::max(a.iPY1, a.iPY2))
            dist = std::min({dist, Span(px, a.iPX1), Span(px, a.iPX2)});
        return dist;
    });
}

DrawObject *DrawingAxisHitTest(const Drawing *d, int px, int py)
{
    // An axis must be less than 300 pixels away to count.
    return Nearest(d, DRAW_AXIS, 300.0, [&](const DrawObject *o) {
        const int *p = o->u.axis.aiPixel;
        double ax = p[0], ay = p[1], bx = p[2], by = p[3];
        double ab2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        double ap2 = (px - ax) * (px - ax) + (py - ay) * (py - ay);
        double bp2 = (px - bx) * (px - bx) + (py - by) * (py - by);
        // Leaves out points further from either end than the axis is long. For an axis from (0, 0)
        // to (100, 0) the point (50, 20) passes, with 2900 against 10000, and its distance is 2000
        // / 100 = 20.
        if (ab2 < ap2 || ab2 < bp2)
            return HUGE_VAL;
        // The distance of P from the line through A and B (from A itself when
        // the axis has no length).
        return ab2 > 0 ? std::fabs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::sqrt(ab2) : std::sqrt(ap2);
    });
}

DrawObject *DrawingTextHitTest(const Drawing *d, int px, int py)
{
    DrawObject *best = nullptr;
    double smallest = HUGE_VAL;
    ForEach(d, [&](DrawObject *o) {
        if (o->iType != DRAW_TEXT || o->u.text.cText < 1)
            return;
        const DrawTextPart &t = o->u.text;
        double x0 = t.iPX, y0 = static_cast<double>(t.iPY) - t.iTextHeight;
        double x1 = static_cast<double>(t.iPX) + t.iTextWidth, y1 = static_cast<double>(t.iPY) + t.iFontSize;
        // Direction 360 is a case of its own, not a full turn: the text lies to the left of its
        // anchor.
        if (t.iDirection == 360) {
            x1 = t.iPX;
            x0 = static_cast<double>(t.iPX) - t.iTextWidth;
        } else if (t.iDirection != 0) {
            // Turns the far corner of the box about the anchor and takes the upright box between
            // the two.
            double r = t.iDirection * kPi / 180, dx = x1 - t.iPX, dy = y1 - t.iPY;
            double rx = dx * std::cos(r) - dy * std::sin(r), ry = dx * std::sin(r) + dy * std::cos(r);
            // Keeps the box from getting too thin to hit. At -10 degrees a text 1000 wide with
            // font size 200 has ry of about -174 + 197 = 23, which is raised to 200.
            if (std::fabs(rx) < t.iFontSize)
                rx = rx < 0 ? -t.iFontSize : t.iFontSize;
            if (std::fabs(ry) < t.iFontSize)
                ry = ry < 0 ? -t.iFontSize : t.iFontSize;
            x0 = t.iPX;
            y0 = t.iPY;
            x1 = t.iPX + rx;
            y1 = t.iPY + ry;
        }
        if (px < std::min(x0, x1) || px > std::max(x0, x1) || py < std::min(y0, y1) || py > std::max(y0, y1))
            return;
        double size = std::fabs(x1 - x0) * std::fabs(y1 - y0);
        // Of equal sizes the later text wins, unlike in Nearest.
        if (size <= smallest) {
            smallest = size;
            best = o;
        }
    });
    return best;
}

DrawObject *DrawingLegendHitTest(const Drawing *d, int px, int py)
{
    DrawObject *found = nullptr;
    ForEach(d, [&](DrawObject *o) {
        if (found || o->iType != DRAW_LEGEND)
            return;
        const int *b = o->u.legend.aiPixel;
        if (Inside(px, py, b[0], b[1], b[2], b[3]))
            found = o;
    });
    // The first legend under the point decides; if it is hidden, the result is null even when
    // another lies there too.
    return found && !found->u.legend.fHide ? found : nullptr;
}

DrawObject *DrawingLineHitTest(const Drawing *d, int px, int py)
{
    return Nearest(d, DRAW_LINE, HUGE_VAL, [&](const DrawObject *o) {
        const DrawLinePart &l = o->u.line;
        double x0 = std::min(l.iPX1, l.iPX2), x1 = std::max(l.iPX1, l.iPX2);
        double y0 = std::min(l.iPY1, l.iPY2), y1 = std::max(l.iPY1, l.iPY2);
        if (l.iSymbol != kLineSymbol) {
            // Symbols get a margin of 25 pixels around their box and lines one of 50, so that flat
            // or very small ones can still be hit.
            if (!(px > x0 - 25 && px < x1 + 25 && py > y0 - 25 && py < y1 + 25))
                return HUGE_VAL;
        } else {
            if (!(px >= x0 - 50 && px <= x1 + 50 && py >= y0 - 50 && py <= y1 + 50))
                return HUGE_VAL;
            // A long slanted line has a box that is mostly empty, so the point must also be near
            // the line: from (0, 0) to (200, 400), px = 50 gives at = 100, and py may be up to 99
            // away. The width test also keeps the divisor from being zero.
            if (x1 - x0 > 99 && y1 - y0 > 99) {
                double at = l.iPY1 +
                    (px - static_cast<double>(l.iPX1)) * (static_cast<double>(l.iPY2) - l.iPY1) /
                        (static_cast<double>(l.iPX2) - l.iPX1);
                if (std::fabs(py - at) > 99)
                    return HUGE_VAL;
            }
        }
        // The smallest box wins, not the shortest distance; a level or upright line measures 0.
        return (x1 - x0) * (y1 - y0);
    });
}

void DrawVectorScaling(Drawing *d, int area, int ref, int fShift, int fScale)
{
    DrawObject *r = FindDrawObject(d, ref);
    if (!r || r->iType != DRAW_DATA || !r->u.data.pY)
        return;
    // Without a usable area record the window is the whole range of values.
    double x0 = -DGDIgetMaxval(), x1 = DGDIgetMaxval(), y0 = x0, y1 = x1;
    bool gridded = d->cAreaRows > 0 && d->cAreaCols > 0 && area <= d->cAreaRows * d->cAreaCols;
    if (DrawObject *a = GetDrawObject(d, area, DRAW_AREA, 0); a && gridded) {
        x0 = a->u.area.dXMin;
        x1 = a->u.area.dXMax;
        y0 = a->u.area.dYMin;
        y1 = a->u.area.dYMax;
    }
    double refRange, refMean;
    // A reference with no values in the window ends the call before any series is changed.
    if (!VecInfo(r->u.data, x0, x1, y0, y1, &refRange, &refMean))
        return;
    // A flat reference would make the scale below divide by zero.
    if (refRange == 0)
        refRange = 1;
    r->u.data.dScale = 1;
    r->u.data.dShift = 0;
    ForEach(d, [&](DrawObject *o) {
        // Meshes and triangulations are left out, as are series of other areas.
        if (o == r || o->iArea != area || o->iType != DRAW_DATA || !o->u.data.pY || o->u.data.iZMode >= kZModeMesh)
            return;
        double range, mean;
        if (!VecInfo(o->u.data, x0, x1, y0, y1, &range, &mean))
            return;
        // The floor keeps the scale of a constant series above zero.
        double scale = fScale ? std::max(range / refRange, 1e-10) : 1;
        o->u.data.dScale = scale;
        // With a reference of range 10 and mean 5, a series of range 200 and mean 300 gets scale
        // 20 and shift 300 - 5 * 20 = 200, so (300 - 200) / 20 is the reference mean 5. The shift
        // therefore needs the scale first.
        o->u.data.dShift = fShift ? mean - refMean * scale : 0;
    });
}
