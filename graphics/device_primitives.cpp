// The drawing primitives of the device layer: moves, lines clipped against the
// sheet's clip box (Cohen and Sutherland's outcode method), boxes, paths,
// clipped polygons, symbols, text codes and the pen, colour, font and
// direction settings. Each appends codes to the current sheet.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/intmath.h"
#include "graphics/device_internal.h"

namespace {

constexpr int kLineStyles = 16;
constexpr int kFonts = 16;
constexpr int kColors = 256;
constexpr int kMaxLineWidth = 2499;
constexpr int kSymbols = 12;

// Outcode bits of a point against the clip box.
constexpr int kRight = 1, kLeft = 2, kTop = 4, kBottom = 8;

struct Point {
    int32_t x, y;
};

int Outcode(const GDIsheet *s, Point p)
{
    int code = 0;
    if (p.x > s->clipX1)
        code |= kRight;
    else if (p.x < s->clipX0)
        code |= kLeft;
    if (p.y > s->clipY1)
        code |= kTop;
    else if (p.y < s->clipY0)
        code |= kBottom;
    return code;
}

// The coordinate of the moved point along the other axis where the segment
// crosses the boundary c: p + trunc((o - p) (c - q) / (r - q)), in double so
// that no product overflows.
int32_t Crossing(int32_t p, int32_t q, int32_t o, int32_t r, int32_t c)
{
    double t = std::trunc(static_cast<double>(o - static_cast<double>(p)) * (static_cast<double>(c) - q) /
                          (static_cast<double>(r) - q));
    return IDoubleToInt(p + t);
}

// Clips the segment a-b to the clip box: 1 wholly inside (unchanged), 0
// wholly outside, 2 clipped (a and b replaced by the visible part, in the
// order given).
int ClipLine(const GDIsheet *s, Point &a, Point &b)
{
    int codeA = Outcode(s, a), codeB = Outcode(s, b);
    if ((codeA | codeB) == 0)
        return 1;
    Point *p = &a, *q = &b;
    int *cp = &codeA, *cq = &codeB;
    // Each pass puts one endpoint on a boundary its code names; four passes
    // per endpoint settle any segment, the bound guards the loop.
    for (int pass = 0; pass < 16; ++pass) {
        if ((*cp | *cq) == 0)
            return 2;
        if (*cp & *cq)
            return 0;
        if (*cp == 0) {
            std::swap(p, q);
            std::swap(cp, cq);
        }
        if (*cp & kLeft) {
            p->y = Crossing(p->y, p->x, q->y, q->x, s->clipX0);
            p->x = s->clipX0;
        } else if (*cp & kRight) {
            p->y = Crossing(p->y, p->x, q->y, q->x, s->clipX1);
            p->x = s->clipX1;
        } else if (*cp & kTop) {
            p->x = Crossing(p->x, p->y, q->x, q->y, s->clipY1);
            p->y = s->clipY1;
        } else {
            p->x = Crossing(p->x, p->y, q->x, q->y, s->clipY0);
            p->y = s->clipY0;
        }
        *cp = Outcode(s, *p);
    }
    return 0;
}

void Add(int op, int x, int y)
{
    if (GDIsheet *s = GDIgetSheet())
        ADDGDICODE(s, op, x, y);
}

void AddText(int op, const char *text)
{
    GDIsheet *s = GDIgetSheet();
    if (!s || !text)
        return;
    char *copy = strdup(text);
    if (!copy)
        return;
    GDIcode *code = GDIappendCode(s, op);
    if (!code) {
        std::free(copy);
        return;
    }
    code->u.text = copy;
}

void LineNoClip(GDIsheet *s, int x, int y)
{
    ADDGDICODE(s, GDI_LINE, x, y);
    s->penX = x;
    s->penY = y;
}

// A polygon of n corners as one path, each edge clipped on its own when the
// edges that decide it are not wholly inside.
void ClippedPolygon(const Point *corners, int n, bool whollyInside)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    if (whollyInside) {
        GDIbeginPath();
        GDIpmoveTo(corners[0].x, corners[0].y);
        for (int k = 1; k < n; ++k)
            LineNoClip(s, corners[k].x, corners[k].y);
        GDIendPath();
        return;
    }
    Point visible[8];
    int count = 0;
    for (int k = 0; k < n; ++k) {
        Point a = corners[k], b = corners[(k + 1) % n];
        if (ClipLine(s, a, b) != 0) {
            visible[count++] = a;
            visible[count++] = b;
        }
    }
    if (count == 0)
        return;
    GDIbeginPath();
    GDIpmoveTo(visible[0].x, visible[0].y);
    for (int k = 1; k < count; ++k)
        LineNoClip(s, visible[k].x, visible[k].y);
    GDIendPath();
}

bool EdgeInside(const GDIsheet *s, Point a, Point b) { return ClipLine(s, a, b) == 1; }

} // namespace

// ---- Pen ---------------------------------------------------------------------

void GDIpmoveTo(int x, int y)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    s->penX = x;
    s->penY = y;
    // Two moves in a row leave one: the later replaces the earlier, within
    // the block that holds it.
    if (s->used > 0) {
        GDIcode &last = s->current->codes[s->used - 1];
        if (last.op == GDI_MOVE) {
            last.u.p.x = x;
            last.u.p.y = y;
            return;
        }
    }
    ADDGDICODE(s, GDI_MOVE, x, y);
}

void GDIprmoveTo(int dx, int dy)
{
    GDIsheet *s = GDIgetSheet();
    if (!s || (dx == 0 && dy == 0))
        return;
    ADDGDICODE(s, GDI_RMOVE, dx, dy);
    s->penX = IntAddWrap(s->penX, dx);
    s->penY = IntAddWrap(s->penY, dy);
}

void GDIprlineTo(int dx, int dy)
{
    GDIsheet *s = GDIgetSheet();
    if (!s || (dx == 0 && dy == 0))
        return;
    ADDGDICODE(s, GDI_RLINE, dx, dy);
    s->penX = IntAddWrap(s->penX, dx);
    s->penY = IntAddWrap(s->penY, dy);
}

void GDIpboxTo(int x, int y)
{
    GDIsheet *s = GDIgetSheet();
    if (!s || (x == 0 && y == 0))
        return;
    ADDGDICODE(s, GDI_BOX, x, y);
    s->penX = x;
    s->penY = y;
}

void GDIplineToNoClip(int x, int y)
{
    if (GDIsheet *s = GDIgetSheet())
        LineNoClip(s, x, y);
}

void GDIplineTo(int x, int y)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    Point a{s->penX, s->penY}, b{x, y};
    switch (ClipLine(s, a, b)) {
    case 1:
        LineNoClip(s, x, y);
        break;
    case 0:
        GDIpmoveTo(x, y);
        break;
    default:
        GDIpmoveTo(a.x, a.y);
        LineNoClip(s, b.x, b.y);
        GDIpmoveTo(x, y);
        break;
    }
}

int GDIpixelIsInside(int x, int y)
{
    GDIsheet *s = GDIgetSheet();
    return s && Outcode(s, Point{x, y}) == 0;
}

// ---- Styles ------------------------------------------------------------------

void GDIlineType(int t)
{
    if (t < kLineStyles)
        Add(GDI_LINE_TYPE, t, 0);
}

void GDIlineWidth(int w)
{
    if (w <= kMaxLineWidth)
        Add(GDI_LINE_WIDTH, w, 0);
}

void GDIcolor(int c)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    s->color = c % kColors;
    ADDGDICODE(s, GDI_COLOR, s->color, 0);
}

void GDIcolorFill(uint32_t rgb)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    if (GDIcode *code = GDIappendCode(s, GDI_COLOR_FILL))
        code->u.rgb = rgb;
}

void GDIsetPathFill(int mode)
{
    if (GDIsheet *s = GDIgetSheet())
        s->pathFill = mode;
}

int GDIgetPathFill(void)
{
    GDIsheet *s = GDIgetSheet();
    return s ? s->pathFill : 0;
}

void GDIbeginPath(void) { Add(GDI_BEGIN_PATH, 0, 0); }

void GDIendPath(void)
{
    if (GDIsheet *s = GDIgetSheet())
        ADDGDICODE(s, GDI_END_PATH, s->pathFill, 0);
}

// ---- Text --------------------------------------------------------------------

void GDItextDirection(int degrees)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    if (degrees > 360)
        degrees %= 360;
    if (degrees == s->textDirection)
        return;
    s->textDirection = degrees;
    ADDGDICODE(s, GDI_TEXT_DIR, degrees, 0);
}

void GDItextFont(int font, int size)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    font %= kFonts;
    if (font == s->font && size == s->fontSize)
        return;
    s->font = font;
    s->fontSize = size;
    ADDGDICODE(s, GDI_TEXT_FONT, font, size);
}

void GDItextout(const char *text) { AddText(GDI_TEXT_OUT, text); }
void GDItextTo(const char *text) { AddText(GDI_TEXT_TO, text); }
void GDItextTable(int step, int value) { Add(GDI_TAB, step, value); }

// ---- Symbols, areas and polygons -----------------------------------------------

void GDIpsymbol(int s, int w, int h)
{
    if (s >= 0 && s < kSymbols)
        Add(GDI_SYMBOL + s, w, h);
}

void GDIpsymbolTo(int sym, int dx, int dy)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    Point pen{s->penX, s->penY};
    Point c1 = pen, c2{IntAddWrap(pen.x, dx), IntAddWrap(pen.y, dy)};
    if (dx < 0)
        std::swap(c1, c2);
    if (GDIpixelIsInside(c1.x, c1.y) || GDIpixelIsInside(c2.x, c2.y))
        GDIpsymbol(sym, IntSubWrap(c2.x, c1.x), IntSubWrap(c2.y, c1.y));
    GDIpmoveTo(pen.x, pen.y);
}

void GDIareaFill(int px0, int py0, int px1, int py1)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    if (px1 < 0)
        px1 = s->width;
    if (py1 < 0)
        py1 = s->height;
    int mode = s->pathFill;
    s->pathFill = 1;
    GDIbeginPath();
    GDIpmoveTo(px0, py0);
    LineNoClip(s, px0, py1);
    LineNoClip(s, px1, py1);
    LineNoClip(s, px1, py0);
    GDIendPath();
    s->pathFill = mode;
}

void GDIprect(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    const Point c[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    // With the first and third edges inside, all four corners are.
    ClippedPolygon(c, 4, EdgeInside(s, c[0], c[1]) && EdgeInside(s, c[2], c[3]));
}

void GDIptriangle(int x0, int y0, int x1, int y1, int x2, int y2)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    const Point c[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
    ClippedPolygon(c, 3, EdgeInside(s, c[0], c[1]) && EdgeInside(s, c[1], c[2]));
}

void GDIboxArea(void)
{
    GDIsheet *s = GDIgetSheet();
    if (!s)
        return;
    const GDIarea *a = s->area;
    GDIcolor(1);
    GDIlineType(1);
    GDIpmoveTo(a->px0, a->py0);
    LineNoClip(s, a->px1, a->py0);
    LineNoClip(s, a->px1, a->py1);
    LineNoClip(s, a->px0, a->py1);
    LineNoClip(s, a->px0, a->py0);
}

// ---- World units -----------------------------------------------------------------

void GDImoveTo(double x, double y)
{
    int px, py;
    GDIwToP(x, y, &px, &py);
    GDIpmoveTo(px, py);
}

void GDIlineTo(double x, double y)
{
    int px, py;
    GDIwToP(x, y, &px, &py);
    GDIplineTo(px, py);
}

void GDIsymbolTo(int s, double w, double h)
{
    int pw, ph;
    GDIwlenToP(w, h, &pw, &ph);
    GDIpsymbolTo(s, pw, ph);
}
