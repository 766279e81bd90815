// Rendering a drawing: laying out its areas, gathering each area's data
// ranges, nice axis ranges and default axes, recording the area objects, and
// drawing every object area by area with the legends; also the numbered
// adjustments of drawings and objects, the paper height and dated series.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "graphics/axis_drawing.h"
#include "graphics/axis_scaling.h"
#include "graphics/device_internal.h"
#include "graphics/drawing_internal.h"
#include "graphics/rendering.h"
#include "graphics/series_plots.h"
#include "graphics/surfaces.h"
#include "graphics/text_box.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

constexpr int kX = 0, kY = 1, kZ = 2; // directions
constexpr double kEye[3] = {-1000.0, -1414.213562373095, 750.0};
constexpr int kMaxLegendEntries = 32;
constexpr int kMinLegendFont = 150;
constexpr int kMaxFontSize = 1000000;
constexpr int kMaxPaperPercent = 10000;
constexpr unsigned kWhite = 0xFFFFFF;
// Times a title of a 3-D box with no clear place is set a quarter smaller.
constexpr int kTitleShrinks = 8;

bool Missing(double v) { return IsGDImisval(v); }

// Direction of an axis object, and the orientation code it is drawn with.
int DirOf(int iAxis) { return iAxis == 1 ? kX : iAxis == 0 ? kY : kZ; }
int CodeOf(int dir) { return dir == kX ? 1 : dir == kY ? 0 : 2; }

struct Range {
    double lo = DBL_MAX, hi = -DBL_MAX;
    void Widen(double a, double b)
    {
        if (!Missing(a))
            lo = std::min(lo, a);
        if (!Missing(b))
            hi = std::max(hi, b);
    }
};

struct AreaInfo {
    Range range[3];
    bool imposed[3] = {};
    int freq = 0;
    bool is3d = false;
    bool hasAxis[3] = {};
    bool dateAxis[3] = {};
    DrawObject *autoAxis[3][2] = {};
    // The first axis of each direction: its label spacing and tick length
    // scale the direction (the settings do where there is none yet), so a
    // drawing read from a file is laid out as it was saved.
    const DrawAxisPart *firstAxis[3] = {};
    DrawObject *areaObj = nullptr;
};

template <class Visit>
void ForArea(Drawing *d, int area, Visit visit)
{
    if (!d->pFirst)
        return;
    for (ListCell *c = d->pFirst; c != ListEnd(); c = c->next) {
        auto *o = static_cast<DrawObject *>(c->item);
        if (o->iArea == area && o->iType != DRAW_EMPTY)
            visit(o);
    }
}

void GridOf(int areas, bool tall, int *rows, int *cols)
{
    struct Row {
        int upTo, rows, cols;
    } static const kTable[] = {{0, 0, 0},  {1, 1, 1},  {4, 2, 2},  {6, 3, 2},  {8, 4, 2}, {9, 3, 3},
                               {12, 4, 3}, {16, 4, 4}, {20, 5, 4}, {25, 5, 5}, {30, 6, 5}};
    if (areas == 2 || areas == 3) {
        *rows = tall ? areas : 1;
        *cols = tall ? 1 : areas;
        return;
    }
    for (const Row &r : kTable)
        if (areas <= r.upTo) {
            *rows = r.rows;
            *cols = r.cols;
            return;
        }
    *rows = *cols = 6;
}

void GetAxisInfo(AreaInfo &info, DrawObject *o)
{
    const DrawAxisPart &a = o->u.axis;
    int dir = DirOf(a.iAxis);
    if (!a.fAuto) {
        // An axis holds untransformed values; the area, the data as drawn.
        info.range[dir].Widen(dAxVal(a.iFormat, a.dMin, a.dAxisLocation, a.dAxisScale),
                              dAxVal(a.iFormat, a.dMax, a.dAxisLocation, a.dAxisScale));
        if (a.iAnchorMode == 2) {
            int other = dir == kY ? kX : kY;
            info.range[other].Widen(a.dAnchor, a.dAnchor);
        }
    } else if (!info.autoAxis[dir][0]) {
        info.autoAxis[dir][0] = o;
    } else if (!info.autoAxis[dir][1]) {
        info.autoAxis[dir][1] = o;
    }
    info.hasAxis[dir] = true;
    if (!info.firstAxis[dir])
        info.firstAxis[dir] = &a;
    if (a.iFormat == kAxisCalendar)
        info.dateAxis[dir] = true;
}

void Gather(Drawing *d, int area, AreaInfo &info)
{
    ForArea(d, area, [&](DrawObject *o) {
        switch (o->iType) {
        case DRAW_DATA: {
            const DrawDataPart &v = o->u.data;
            if (v.iZMode == kZModeMesh || v.iZMode == kZModeTriangles) {
                info.range[kX].Widen(v.dXMin, v.dXMax);
                info.range[kY].Widen(v.dYMin, v.dYMax);
                info.range[kZ].Widen(v.dZMin, v.dZMax);
                if (v.iContourMode != 2)
                    info.is3d = true;
                break;
            }
            info.freq = std::max(info.freq, v.iFreq);
            if (v.iZMode == 1 && v.pZ) {
                // Room for symbols sized by z: a twentieth more each way.
                double hi = v.dXMax + 0.05 * (v.dXMax - v.dXMin);
                info.range[kX].Widen(v.dXMin - 0.05 * (hi - v.dXMin), hi);
            } else {
                info.range[kX].Widen(v.dXMin, v.dXMax);
            }
            double a = (v.dYMin - v.dShift) / v.dScale, b = (v.dYMax - v.dShift) / v.dScale;
            info.range[kY].Widen(std::min(a, b), std::max(a, b));
            if (v.iZMode == 6) {
                info.range[kZ].Widen(v.dZMin, v.dZMax);
                info.is3d = true;
            }
            break;
        }
        case DRAW_AXIS:
            GetAxisInfo(info, o);
            break;
        case DRAW_LINE:
            if (!o->u.line.fPixel) {
                info.range[kX].Widen(o->u.line.dX1, o->u.line.dX2);
                info.range[kY].Widen(o->u.line.dY1, o->u.line.dY2);
            }
            break;
        case DRAW_HIST:
            info.range[kX].Widen(o->u.hist.dXMin, o->u.hist.dXMax);
            info.range[kY].Widen(o->u.hist.dYMin, o->u.hist.dYMax);
            break;
        case DRAW_AREA: {
            const DrawAreaPart &a = o->u.area;
            if (a.fPixelBox)
                GDIpredefineArea(a.iPX1, a.iPY1, a.iPX2, a.iPY2);
            if (a.f3D)
                info.is3d = true;
            info.areaObj = o;
            break;
        }
        default:
            break;
        }
    });
    if (DrawObject *o = info.areaObj) {
        const DrawAreaPart &a = o->u.area;
        const int set[3] = {a.fXSet, a.fYSet, a.fZSet};
        const double lo[3] = {a.dXMin, a.dYMin, a.dZMin}, hi[3] = {a.dXMax, a.dYMax, a.dZMax};
        for (int k = 0; k < 3; ++k)
            if (set[k]) {
                info.range[k].lo = lo[k];
                info.range[k].hi = hi[k];
                info.imposed[k] = true;
            }
        if (a.fZSet)
            info.is3d = true;
    }
}

struct Scaled {
    double lo, hi, first, step, minor;
};

Scaled Nice(AreaInfo &info, int dir, int length, int frequency, int fShift, int fCentre)
{
    Range &r = info.range[dir];
    checkAxisInfo(&r.lo, &r.hi);
    Scaled s{r.lo, r.hi, r.lo, 0, 0};
    int fAdjust = info.imposed[dir] ? 0 : !info.hasAxis[dir] ? 1 : info.autoAxis[dir][0] != nullptr;
    const DrawAxisPart *a = info.firstAxis[dir];
    GDIniceDataArea(length, &s.lo, &s.hi, frequency, fAdjust, fShift, &s.first, &s.step, &s.minor, fCentre,
                    a ? a->iAxisDiv : GetGDIautoAxisDiv(), a ? a->iTick : GetGDIautoAxisTick());
    return s;
}

void DefaultAxis(Drawing *d, int area, AreaInfo &info, int dir, double anchor, double anchor2, const Scaled &s,
                 int freq)
{
    if (info.hasAxis[dir]) {
        for (DrawObject *o : info.autoAxis[dir]) {
            if (!o)
                continue;
            DrawAxisPart &a = o->u.axis;
            a.dMin = dAxValInv(a.iFormat, s.lo, a.dAxisLocation, a.dAxisScale);
            a.dMax = dAxValInv(a.iFormat, s.hi, a.dAxisLocation, a.dAxisScale);
            a.dFirstLarge = s.first;
            a.dLargeStep = s.step;
            a.dSmallStep = s.minor;
            // Not kept in a file: set from the data like the steps it
            // labels.
            a.iFreq = freq;
            if (a.iAnchorMode != 2) {
                a.dAnchor = anchor;
                a.dAnchor2 = anchor2;
            }
        }
        return;
    }
    int i = IDrawAxis3(d, area,
                       dir == kX       ? 1
                           : dir == kY ? 0
                                       : 2,
                       anchor, anchor2, s.lo, s.hi, s.first, s.step, s.minor, freq);
    if (i < 0)
        return;
    DrawAxisPart &a = FindDrawObject(d, i)->u.axis;
    a.fAuto = 1;
    a.iAnchorMode = 0;
    if (dir == kZ || (dir == kY && (info.is3d || FindTitle(d, area, 3, nullptr))))
        a.iRot = 1;
}

struct PixelBox {
    int x0, y0, x1, y1;
};
bool FitLabels(Drawing *d, int area, const PixelBox &cell);

// Scales an area from its objects: its nice ranges for the lengths of the
// pixel box it has (or of the box given), its mapping and its automatic axes.
void ScaleArea(Drawing *d, int area, AreaInfo &info, Scaled &x, Scaled &y, Scaled &z, const PixelBox *lengths = nullptr)
{
    Gather(d, area, info);
    int px0, py0, px1, py1;
    IGDIpgetArea(&px0, &py0, &px1, &py1);
    if (lengths) {
        px0 = lengths->x0;
        py0 = lengths->y0;
        px1 = lengths->x1;
        py1 = lengths->y1;
    }
    int divisor = info.is3d ? 2 : 1;
    x = Nice(info, kX, (px1 - px0 + 1) / divisor, info.dateAxis[kX] ? -1 : info.freq, info.is3d ? 0 : 1, 0);
    y = Nice(info, kY, (py1 - py0 + 1) / divisor, info.dateAxis[kY] ? -1 : 0, 0, 0);
    GDIredefineArea(x.lo, y.lo, x.hi, y.hi);
    z = Scaled{0, 0, 0, 0, 0};
    if (info.is3d) {
        z = Nice(info, kZ, (py1 - py0 + 1) / divisor, info.dateAxis[kZ] ? -1 : 0, 0,
                 info.firstAxis[kZ] ? info.firstAxis[kZ]->iAxisCentre : IGetGDIautoAxisCentre());
        GDImakeArea3D(kEye[0], kEye[1], kEye[2], z.lo, z.hi);
        if (DrawObject *o = info.areaObj) {
            o->u.area.f3D = 1;
            if (o->u.area.fViewSet)
                GDInewViewSettings(o->u.area.adView[0], o->u.area.adView[1], o->u.area.adView[2], o->u.area.adView[3]);
        }
    }
    DefaultAxis(d, area, info, kX, y.lo, z.lo, x, info.freq);
    DefaultAxis(d, area, info, kY, x.lo, z.lo, y, 0);
    if (info.is3d)
        DefaultAxis(d, area, info, kZ, x.lo, y.hi, z, 0);
}

void LayOutArea(Drawing *d, int area)
{
    GDIsetArea(area);
    AreaInfo info;
    Scaled x, y, z;
    ScaleArea(d, area, info, x, y, z);
    bool fixedBox = info.areaObj && info.areaObj->u.area.fPixelBox;
    int px0, py0, px1, py1;
    IGDIpgetArea(&px0, &py0, &px1, &py1);
    // A box narrowed for its labels keeps the steps of the whole box, and so
    // its labels.
    const PixelBox cell{px0, py0, px1, py1};
    for (int round = 0; round < 3 && !fixedBox && FitLabels(d, area, cell); ++round) {
        info = AreaInfo();
        ScaleArea(d, area, info, x, y, z, &cell);
    }
    IGDIpgetArea(&px0, &py0, &px1, &py1);

    DrawObject *o = info.areaObj;
    if (!o) {
        o = newDrawObject(d, area, 0, DRAW_AREA);
        if (!o)
            return;
        o->u.area.f3D = o->u.area.fAreaBox = info.is3d;
    }
    DrawAreaPart &a = o->u.area;
    if (!a.fPixelBox) {
        a.iPX1 = px0;
        a.iPY1 = py0;
        a.iPX2 = px1;
        a.iPY2 = py1;
    }
    if (!a.fXSet) {
        a.dXMin = x.lo;
        a.dXMax = x.hi;
    }
    if (!a.fYSet) {
        a.dYMin = y.lo;
        a.dYMax = y.hi;
    }
    if (!a.fZSet) {
        a.dZMin = z.lo;
        a.dZMax = z.hi;
    }
    if (info.is3d && !a.fViewSet)
        GDIgetViewSettings(&a.adView[0], &a.adView[1], &a.adView[2], &a.adView[3]);
}

// ---- drawing objects ------------------------------------------------------------

struct AreaBox {
    double x0, x1, y0, y1, z0, z1;
    int px0, py0, px1, py1;
    bool is3d;
};

AreaBox CurrentBox()
{
    AreaBox b{};
    IGDIgetArea(&b.x0, &b.x1, &b.y0, &b.y1, &b.z0, &b.z1);
    IGDIpgetArea(&b.px0, &b.py0, &b.px1, &b.py1);
    GDIsheet *s = GDIgetSheet();
    b.is3d = s && s->area->f3d;
    return b;
}

void Style(int colour, int line)
{
    GDIcolor(colour);
    GDIlineType(line);
}

// The two other coordinates of an axis at its anchor. On a 3-D box an axis
// at the start of the others stands on the edge of the outline the view
// gives it, so that its labels stand outside the box.
void AnchorOf(const DrawAxisPart &a, const AreaBox &b, double *first, double *second)
{
    int dir = DirOf(a.iAxis);
    if (b.is3d && a.iAnchorMode == 0) {
        GDIoutlineEdge3(dir, first, second);
        return;
    }
    if (dir == kZ) {
        *first = a.iAnchorMode == 2 ? a.dAnchor : a.iAnchorMode == 1 ? b.x1 : b.x0;
        *second = a.iAnchorMode == 2 ? a.dAnchor2 : a.iAnchorMode == 1 ? b.y0 : b.y1;
        return;
    }
    double lo = dir == kX ? b.y0 : b.x0, hi = dir == kX ? b.y1 : b.x1;
    *first = a.iAnchorMode == 2 ? a.dAnchor : a.iAnchorMode == 1 ? hi : lo;
    *second = b.is3d ? (a.iAnchorMode == 2 ? a.dAnchor2 : b.z0) : 0;
}

AxisSpec SpecOf(const DrawAxisPart &a, const AreaBox &b);

void DrawGrid(const DrawAxisPart &a, const AreaBox &b)
{
    int dir = DirOf(a.iAxis);
    Style(a.iGridColour, a.iGridLine);
    AxisSpec s = SpecOf(a, b);
    auto grid = [&](double a0, double b0, double a1, double b1) {
        s.a = a0, s.b = b0;
        GDIplotXYZgrid(&s, a1, b1);
    };
    if (dir == kX) {
        grid(b.y0, b.z0, b.y1, b.z0);
        if (b.is3d)
            grid(b.y1, b.z0, b.y1, b.z1);
    } else if (dir == kY) {
        grid(b.x0, b.z0, b.x1, b.z0);
        if (b.is3d)
            grid(b.x0, b.z0, b.x0, b.z1);
    } else {
        grid(b.x0, b.y1, b.x1, b.y1);
        grid(b.x0, b.y0, b.x0, b.y1);
    }
}

// How an axis object is drawn in the current area.
AxisSpec SpecOf(const DrawAxisPart &a, const AreaBox &b)
{
    AxisSpec s{};
    AnchorOf(a, b, &s.a, &s.b);
    s.min = a.dMin;
    s.max = a.dMax;
    s.step = a.dLargeStep;
    s.minor = a.dSmallStep;
    s.first = a.dFirstLarge;
    s.code = CodeOf(DirOf(a.iAxis));
    s.tickLength = std::clamp(a.iTick, -kMaxFontSize, kMaxFontSize);
    s.labelSize = std::clamp(a.iFontSize, 0, kMaxFontSize);
    s.mode = a.iFormat;
    s.loc = a.dAxisLocation;
    s.scale = a.dAxisScale;
    s.frequency = a.iFreq;
    s.fOtherSide = a.iAnchorMode == 1;
    s.fAxisLine = a.fAxisLine;
    return s;
}

// How the shown axes of an area are drawn.
std::vector<AxisSpec> ShownAxes(Drawing *d, int area, const AreaBox &b)
{
    std::vector<AxisSpec> axes;
    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType == DRAW_AXIS && !o->u.axis.fHidden)
            axes.push_back(SpecOf(o->u.axis, b));
    });
    return axes;
}

// The box that the tick labels of an area's shown axes of one direction
// (of every direction when dir < 0) cover, the area mapped as it is now.
AxisLabelBox AreaLabels(Drawing *d, int area, int dir)
{
    AxisLabelBox box;
    AreaBox b = CurrentBox();
    GDIclipArea(1);
    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType != DRAW_AXIS || o->u.axis.fHidden || (dir >= 0 && DirOf(o->u.axis.iAxis) != dir))
            return;
        AxisSpec s = SpecOf(o->u.axis, b);
        AxisLabelBox l = GDIaxisLabelBox(&s);
        if (l.empty)
            return;
        if (box.empty)
            box = l;
        box.x0 = std::min(box.x0, l.x0);
        box.y0 = std::min(box.y0, l.y0);
        box.x1 = std::max(box.x1, l.x1);
        box.y1 = std::max(box.y1, l.y1);
    });
    return box;
}

// Glyphs reach this far above and below their baseline.
int Ascent(int size) { return static_cast<int>(kTextAscent * size); }
int Descent(int size) { return static_cast<int>(kTextDescent * size); }
// Between labels, titles and what is beside them.
int Clearance(int size) { return size / 6; }
// An area's title stands this far above its box (above the labels that
// stand over the box, but within its cell's room: the area above keeps its
// texts clear of a title this far above the cell).
int TitleLift(int size) { return size / 5; }
// The room a text of a measured width needs along its line.
int RoomFor(int width) { return static_cast<int>(std::min<double>(GDItextRoom(width), INT_MAX / 2)); }

int TitleSize(Drawing *d, int area, int kind)
{
    DrawObject *t = area >= 0 ? FindTitle(d, area, kind, nullptr) : nullptr;
    return t ? std::clamp(t->u.text.iFontSize, 0, kMaxFontSize) : -1;
}

// Where the title of an axis of a flat area goes: beside the area as the
// margin allows, and beyond the tick labels of the axis it names.
int FlatAxisTitle(Drawing *d, int area, int kind, int width, int size, int *x, int *y)
{
    int dir = GDIgetLabelPos(width, size, kind, GDIclampGap(d->iMargin), x, y);
    // Beyond the labels of every axis: a turned label of y may reach below
    // the area.
    AxisLabelBox l = AreaLabels(d, area, -1);
    if (l.empty)
        return dir;
    if (kind == 2)
        *y = std::max(std::min(*y, l.y0 - Clearance(size) - Ascent(size)), Descent(size));
    else
        *x = std::max(std::min(*x, l.x0 - Clearance(size) - Descent(size)), Ascent(size));
    return dir;
}

// Where a text of an area goes: its position, direction and the size it is
// set in, with its width at that size. False for a text that is not drawn.
struct PlacedText {
    int x, y, dir, size, width;
};
bool PlaceText(Drawing *d, DrawObject *o, const AreaBox &b, PlacedText *p);

// The box a placed text covers in any direction: along by the room its
// width needs, across from its descent to its ascent.
AxisLabelBox BoxOf(const PlacedText &p)
{
    double r = p.dir * kPi / 180;
    const TextBox q = GDItextBox(p.x, p.y, RoomFor(p.width), p.size, std::cos(r), std::sin(r));
    AxisLabelBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN, false};
    for (int k = 0; k < 4; ++k) {
        int x = static_cast<int>(q.x[k]), y = static_cast<int>(q.y[k]);
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
    }
    return box;
}

// Narrows the pixel box of a flat area in a grid when its tick labels and
// titles reach beyond the room around the box the grid gave it (cell): the
// sheet's edge, the neighbour on the left, the title of the area below.
// Whether the box changed.
bool FitLabels(Drawing *d, int area, const PixelBox &cell)
{
    int rows = std::max(d->cAreaRows, 1), cols = std::max(d->cAreaCols, 1), gap = GDIclampGap(d->iMargin);
    GDIsheet *sheet = GDIgetSheet();
    if (!sheet || area >= rows * cols)
        return false;
    int r = area / cols, c = area % cols;
    AreaBox b = CurrentBox();
    AxisLabelBox l = AreaLabels(d, area, -1);
    if (l.empty)
        l = {b.px0, b.py0, b.px1, b.py1, false};
    // Clear of the labels by a part of their size: that of the area's axes.
    int labelSize = -1;
    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType == DRAW_AXIS && !o->u.axis.fHidden)
            labelSize = std::max(labelSize, std::clamp(o->u.axis.iFontSize, 0, kMaxFontSize));
    });
    int pad = (labelSize >= 0 ? labelSize : GetGDIautoAxisFontSize()) / 6;
    // Axis titles go beyond the labels: below and left of a flat area, on
    // any side of a 3-D box.
    if (b.is3d) {
        // Where they are placed, and where they want to be: beside the
        // edges their axes stand on, beyond those axes' labels.
        std::vector<AxisSpec> labels = ShownAxes(d, area, b);
        ForArea(d, area, [&](DrawObject *o) {
            PlacedText p;
            if (o->iType != DRAW_TEXT || o->u.text.iTitle < 2 || o->u.text.iTitle > 4 || !PlaceText(d, o, b, &p))
                return;
            for (const AxisLabelBox &t : {BoxOf(p),
                                          GDIgetXYZlabelWish(p.width, p.size, o->u.text.iTitle - 2, labels.data(),
                                                             static_cast<int>(labels.size()))}) {
                l.x0 = std::min(l.x0, t.x0);
                l.y0 = std::min(l.y0, t.y0);
                l.x1 = std::max(l.x1, t.x1);
                l.y1 = std::max(l.y1, t.y1);
            }
        });
    } else {
        if (int size = TitleSize(d, area, 2); size >= 0)
            l.y0 -= Clearance(size) + Ascent(size) + Descent(size);
        if (int size = TitleSize(d, area, 3); size >= 0)
            l.x0 -= Clearance(size) + Descent(size) + Ascent(size);
    }
    // Labels may stand over the box (a turned label at the top of an axis of
    // y, those of a 3-D box), the title over the box or, on a 3-D box, over
    // those labels.
    int labelsTop = std::max(b.py1, l.y1), top = b.py1, titleDescent = 0;
    if (DrawObject *t = FindTitle(d, area, 1, nullptr); t) {
        PlacedText p;
        if (PlaceText(d, t, b, &p)) {
            titleDescent = p.y - b.py1 > TitleLift(p.size) ? Descent(p.size) : 0;
            top = p.y + Ascent(p.size);
        }
    }
    // Within the room of the cell, clear of the sheet's edges and of the
    // title of the area below.
    int room[4];
    GDIgridRoom(rows, cols, gap, area, room);
    int left = room[0] + pad, right = c == cols - 1 ? room[2] - pad : room[2], bottom = room[1] + pad;
    if (r < rows - 1) {
        int below = TitleSize(d, area + cols, 1);
        bottom += below >= 0 ? TitleLift(below) + Ascent(below) : 0;
    }
    int dl = std::max(0, left - l.x0), dr = std::max(0, l.x1 - right), db = std::max(0, bottom - l.y0),
        dt = r == 0 ? std::max(0, std::max(top, labelsTop) - (sheet->height - pad))
                    : std::max(0, labelsTop - (cell.y1 - titleDescent));
    if (dl + dr + db + dt == 0)
        return false;
    // An area is never given up for its labels: it keeps a third of its
    // cell each way (a 3-D box, whose labels and titles stand on every side,
    // a fifth), narrowed on each side in proportion to what that side asked.
    auto narrow = [](int lo, int hi, int dLo, int dHi, int least) {
        long long keep = std::max<long long>(least, static_cast<long long>(hi - lo) - dLo - dHi);
        long long cut = (hi - lo) - keep, asked = static_cast<long long>(dLo) + dHi;
        long long cutLo = asked > 0 ? cut * dLo / asked : 0;
        return std::pair<int, int>{static_cast<int>(lo + cutLo), static_cast<int>(hi - (cut - cutLo))};
    };
    int part = b.is3d ? 5 : 3;
    auto [px0, px1] = narrow(b.px0, b.px1, dl, dr, (cell.x1 - cell.x0) / part);
    auto [py0, py1] = narrow(b.py0, b.py1, db, dt, (cell.y1 - cell.y0) / part);
    if (px0 == b.px0 && px1 == b.px1 && py0 == b.py0 && py1 == b.py1)
        return false;
    GDIpredefineArea(px0, py0, px1, py1);
    return true;
}

} // namespace

void checkAxisInfo(double *min, double *max)
{
    if (*max - *min > 2.220446049250313e-14)
        return;
    if (*min == DBL_MAX && *max == -DBL_MAX) {
        *min = 0;
        *max = 1;
        return;
    }
    if (*min > *max) {
        std::swap(*min, *max);
        if (*max - *min > 2.220446049250313e-14)
            return;
    }
    double m = *min;
    if (std::fabs(m) <= 0.05) {
        *min = -0.1;
        *max = 0.1;
    } else {
        *min -= 0.1 * std::fabs(m);
        *max += 0.1 * std::fabs(m);
    }
}

void drawLine(DrawObject *o)
{
    DrawLinePart &l = o->u.line;
    // An end beyond the largest value is missing, as in the data: the line
    // or symbol has no place and is not drawn.
    if (!l.fPixel &&
        (Missing(l.dX1) || Missing(l.dY1) || Missing(l.dZ1) || Missing(l.dX2) || Missing(l.dY2) || Missing(l.dZ2)))
        return;
    Style(o->iColour, o->iLine);
    if (!l.fPixel) {
        GDIwToP3(l.dX1, l.dY1, l.dZ1, &l.iPX1, &l.iPY1);
        GDIwToP3(l.dX2, l.dY2, l.dZ2, &l.iPX2, &l.iPY2);
    }
    if (l.iSymbol == kLineSymbol) {
        GDIpmoveTo(l.iPX1, l.iPY1);
        GDIplineTo(l.iPX2, l.iPY2);
        return;
    }
    GDIpmoveTo(std::min(l.iPX1, l.iPX2), std::min(l.iPY1, l.iPY2));
    GDIpsymbolTo(l.iSymbol, GDIclampCoordinate(std::llabs(static_cast<long long>(l.iPX2) - l.iPX1)),
                 GDIclampCoordinate(std::llabs(static_cast<long long>(l.iPY2) - l.iPY1)));
}

void DrawAreaAxis(DrawObject *o, int f3D, bool fLogY)
{
    DrawAxisPart &a = o->u.axis;
    AreaBox b = CurrentBox();
    Style(o->iColour, o->iLine);
    GDIclipArea(1);
    if (!a.fHidden) {
        AxisSpec s = SpecOf(a, b);
        GDIplotXYZaxis(&s);
        wToPXYZ(s.code, &a.aiPixel[0], &a.aiPixel[1], dAxVal(a.iFormat, a.dMin, a.dAxisLocation, a.dAxisScale), s.a,
                s.b);
        wToPXYZ(s.code, &a.aiPixel[2], &a.aiPixel[3], dAxVal(a.iFormat, a.dMax, a.dAxisLocation, a.dAxisScale), s.a,
                s.b);
    }
    if (!f3D && !fLogY && a.fZeros && DirOf(a.iAxis) == kX && b.y0 < 0 && b.y1 > 0) {
        Style(a.iGridColour, a.iGridLine);
        GDImoveTo(b.x0, 0);
        GDIlineTo(b.x1, 0);
    }
}

namespace {

int ContourCount(const Drawing *d, const DrawDataPart &v)
{
    if (v.iContourMode == 0)
        return 0;
    if (v.pContours || d->cAreas == 1)
        return v.cContours;
    return d->cAreas <= 9 ? v.cContours / 2 : 0;
}

bool PlaceText(Drawing *d, DrawObject *o, const AreaBox &b, PlacedText *p)
{
    DrawTextPart &t = o->u.text;
    if (!t.sText || !*t.sText)
        return false;
    // Sizes and positions may come from a file: keep their sums in range.
    int size = std::clamp(t.iFontSize, 0, kMaxFontSize), x = GDIclampCoordinate(t.iPX), y = GDIclampCoordinate(t.iPY),
        dir = t.iDirection;
    GDItextFont(t.iFont, size);
    int lines, width;
    GDItextDirection(0);
    GDItextMetrics(t.sText, &lines, &width, 0);
    // Sets the text smaller, in proportion to the room it has along its
    // line (at least 1).
    auto shrink = [&](long long room) {
        size = static_cast<int>(std::max<long long>(1, size * std::max(room, 0LL) / std::max(RoomFor(width), 1)));
        GDItextFont(t.iFont, size);
        GDItextMetrics(t.sText, &lines, &width, 0);
    };
    // A title longer than the side of its area it goes along is set smaller
    // to fit it: the area's width, for an axis of y its height (for the edge
    // of a 3-D box, see below).
    if (t.iTitle >= 1 && t.iTitle <= 4 && !(b.is3d && t.iTitle >= 2)) {
        long long room = t.iTitle == 3 ? b.py1 - b.py0 : b.px1 - b.px0;
        if (RoomFor(width) > room && size > 1)
            shrink(room);
    }
    if (t.iTitle == 1) {
        // Over its area: a title wider than the room after the indent moves
        // left, clear of the labels of the area on the right.
        x = static_cast<int>(std::max<long long>(b.px0, std::min<long long>(b.px0 + size, b.px1 - RoomFor(width))));
        y = b.py1 + TitleLift(size);
        // Above the labels beneath it that stand over the top of the box (a
        // turned label of y, those of a 3-D box).
        LabelSpan span{x + RoomFor(width) / 2.0, static_cast<double>(b.py1), 1, 0, 0, 1, RoomFor(width) / 2.0};
        double reach = -1e9;
        ForArea(d, o->iArea, [&](DrawObject *a) {
            if (a->iType == DRAW_AXIS && !a->u.axis.fHidden) {
                AxisSpec spec = SpecOf(a->u.axis, b);
                reach = std::max(reach, GDIaxisLabelReach(&spec, span));
            }
        });
        // An area laid out in the grid keeps it within its cell's room, over
        // the labels beneath it, which are then left out.
        if (reach > 0) {
            long long raised = static_cast<long long>(b.py1 + reach) + TitleLift(size) + Descent(size);
            DrawObject *a = GetDrawObject(d, o->iArea, DRAW_AREA, 0);
            if (!(a && a->u.area.fPixelBox)) {
                int cell[4];
                GDIgridCell(d->cAreaRows, d->cAreaCols, d->iMargin, o->iArea, cell);
                GDIsheet *sheet = GDIgetSheet();
                long long highest = o->iArea < std::max(d->cAreaCols, 1) && sheet
                    ? sheet->height - Ascent(size)
                    : static_cast<long long>(cell[3]) + TitleLift(size);
                raised = std::min(raised, highest);
            }
            y = static_cast<int>(std::clamp<long long>(raised, y, INT_MAX / 2));
        }
    } else if (t.iTitle >= 2 && t.iTitle <= 4) {
        if (b.is3d) {
            std::vector<AxisSpec> labels = ShownAxes(d, o->iArea, b);
            // In the room of the area's cell of the grid: one longer than
            // half the larger side of the box, or than that room has along
            // its edge, is set smaller to fit it, and one with no clear place
            // there smaller still, a quarter at a time, before it goes
            // anywhere else.
            int cellRoom[4];
            GDIgridRoom(d->cAreaRows, d->cAreaCols, d->iMargin, o->iArea, cellRoom);
            long long room = std::min<long long>(std::max(b.px1 - b.px0, b.py1 - b.py0) / 2,
                                                 GDIgetXYZlabelRoom(size, t.iTitle - 2, cellRoom));
            if (RoomFor(width) > room && size > 1)
                shrink(room);
            for (int round = 0;; ++round) {
                bool cramped = false, last = round == kTitleShrinks || size <= 1;
                dir = GDIgetXYZlabelPos(width, size, t.iTitle - 2, &x, &y, labels.data(),
                                        static_cast<int>(labels.size()), cellRoom, last ? nullptr : &cramped);
                if (!cramped)
                    break;
                shrink(RoomFor(width) * 3LL / 4);
            }
        } else if (t.iTitle == 4)
            return false;
        else
            dir = FlatAxisTitle(d, o->iArea, t.iTitle, width, size, &x, &y);
    } else if (t.fWorld) {
        GDIwToP3(t.dX, t.dY, t.dZ, &x, &y);
    }
    *p = {x, y, dir, size, width};
    return true;
}

void DrawTextObject(Drawing *d, DrawObject *o, const AreaBox &b)
{
    DrawTextPart &t = o->u.text;
    PlacedText p;
    if (!PlaceText(d, o, b, &p))
        return;
    int x = p.x, y = p.y, dir = p.dir, size = p.size, lines;
    GDIcolor(o->iColour);
    GDItextDirection(dir);
    GDIpmoveTo(x, y);
    t.iTextHeight =
        GDIclampCoordinate(static_cast<long long>(GDItextMetrics(t.sText, &lines, &t.iTextWidth, 1)) + size);
    t.iPX = x;
    t.iPY = y;
    t.iPX2 = GDIclampCoordinate(static_cast<long long>(x) + t.iTextWidth);
    t.iPY2 = GDIclampCoordinate(static_cast<long long>(y) + size);
    GDItextDirection(0);
}

void RegressionLines(const DrawDataPart &v, const AreaBox &b, int colour, int line)
{
    int pieces = std::abs(v.iReg);
    struct P {
        double x, y;
    };
    std::vector<P> pts;
    for (int i = 0; i < v.cObs; ++i) {
        double x = v.pX ? v.pX[i] : v.dXMin + i * v.dXStep, y = v.pY[i];
        if (Missing(x) || Missing(y) || x < b.x0 || x > b.x1)
            continue;
        pts.push_back({x, y});
    }
    int n = static_cast<int>(pts.size());
    if (n < 2 || pieces < 1)
        return;
    if (v.pX)
        std::stable_sort(pts.begin(), pts.end(), [](const P &a, const P &c) { return a.x < c.x; });
    int per = n / pieces;
    if (per < 1)
        return;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int k = 0; k < pieces; ++k) {
        int from = k * per, to = k == pieces - 1 ? n : from + per;
        if (v.iRegKind < 2) {
            sx = sy = sxx = sxy = 0;
            count = 0;
        }
        for (int i = from; i < to; ++i) {
            sx += pts[i].x;
            sy += pts[i].y;
            sxx += pts[i].x * pts[i].x;
            sxy += pts[i].x * pts[i].y;
            ++count;
        }
        double det = count * sxx - sx * sx;
        if (std::fabs(det) < 1e-20)
            continue;
        double slope = (count * sxy - sx * sy) / det, intercept = (sy - slope * sx) / count;
        double half = v.pX ? 0 : v.dXStep / 2, xa = pts[from].x - half, xb = pts[to - 1].x + half;
        Style(colour, line);
        GDImoveTo(xa, intercept + slope * xa);
        GDIlineTo(xb, intercept + slope * xb);
        if (v.iRegKind == 1 || v.iRegKind == 3)
            for (int i = from; i < to; ++i) {
                GDImoveTo(pts[i].x, intercept + slope * pts[i].x);
                GDIlineTo(pts[i].x, pts[i].y);
            }
    }
}

void DrawSeries(Drawing *d, DrawObject *o, const AreaBox &b, int barIndex, int barCount)
{
    const DrawDataPart &v = o->u.data;
    if (!v.pY || v.cObs < 1)
        return;
    bool rescaled = v.dScale != 1 || v.dShift != 0;
    if (rescaled)
        GDIredefineArea(b.x0, v.dScale * b.y0 + v.dShift, b.x1, v.dScale * b.y1 + v.dShift);
    AreaBox box = CurrentBox();
    if (v.iReg != 0 && v.cObs >= 2)
        RegressionLines(v, box, v.iRegColour, v.iRegLine);
    const double *x = v.pX, *y = v.pY, *z = v.pZ;
    double x0 = v.dXMin, dx = v.dXStep;
    int n = v.cObs;
    const double *third = v.iZMode == 6 ? z : nullptr;
    if (z) {
        switch (v.iZMode) {
        case 1:
            Style(o->iColour, o->iLine);
            GDIplotSymbols(x, x0, dx, y, n, v.iSymbolType, v.iSymbolSize, z, nullptr);
            break;
        case 2:
            Style(o->iColour, o->iLine);
            GDIplotValues(x, x0, dx, y, n, z, v.iSymbolSize);
            break;
        case 3:
        case 4: {
            Style(v.iZColour, v.iZLine);
            std::vector<double> zeros;
            const double *from = y;
            if (!(v.dZFactor > 0)) {
                zeros.assign(static_cast<size_t>(n), 0.0);
                from = zeros.data();
            }
            GDIplotBar(x, x0, dx, from, n, z, std::fabs(v.dZFactor), v.iZMode == 3, v.iSymbolSize);
            break;
        }
        case 5:
            Style(o->iColour, o->iLine);
            GDIplotHiLo(x, x0, dx, y, n, z);
            break;
        case 7: {
            int hi, lo;
            GetGDIautoModePalette(d->iMode, v.iZColour, &hi, &lo);
            GDIplotRiver(x, x0, dx, y, n, z, nullptr, 9, hi, lo);
            break;
        }
        default:
            break;
        }
    }
    double base = std::clamp(v.dIndexBase, std::min(box.y0, box.y1), std::max(box.y0, box.y1));
    Style(o->iColour, o->iLine);
    switch (v.iStyle) {
    case 3:
    case 4:
        GDIplotIndex(x, x0, dx, y, nullptr, n, base, 0, third);
        break;
    case 5: {
        double width = x ? (n > 1 ? (v.dXMax - v.dXMin) / (n - 1) : 1) : dx;
        double start = (x ? v.dXMin : x0) - width / 2;
        int fill = GetGDIautoModeColorValue(d->iMode == 1, o->iColour);
        GDIPlotHist(y, n, start, start + n * width, base, o->iColour, fill, o->iColour, o->iLine,
                    barCount > 1 ? barIndex : 0, barCount > 1 ? barCount : 0);
        break;
    }
    default:
        break;
    }
    if ((v.iStyle == 0 || v.iStyle == 2) && v.iZMode != 5)
        GDIplotLine(x, x0, dx, y, n, third, 1);
    if ((v.iStyle == 1 || v.iStyle == 2 || v.iStyle == 4) && v.iZMode != 1 && v.iZMode != 2 && v.iZMode != 5)
        GDIplotSymbols(x, x0, dx, y, n, v.iSymbolType, v.iSymbolSize, nullptr, third);
    if (rescaled)
        GDIredefineArea(b.x0, b.y0, b.x1, b.y1);
}

void DrawSurface(Drawing *d, DrawObject *o)
{
    DrawDataPart &v = o->u.data;
    int hi = 0, lo = 0;
    if (v.iPalette >= 0)
        GetGDIautoModePalette(d->iMode, v.iPalette, &hi, &lo);
    Style(o->iColour, o->iLine);
    if (v.iZMode == kZModeMesh) {
        int contours = ContourCount(d, v);
        if (v.iPalette >= 0) {
            GDIsetPathFill(v.iStyle == 1 ? 1 : 2);
            GDIplotMesh(&v.mesh, hi, lo, v.pContours, contours);
            GDIsetPathFill(0);
        } else {
            GDIplotWireMeshContour(&v.mesh, v.pContours, contours, v.iContourMode != 2);
            if (v.iContourMode != 2)
                GDIplotWireMesh(&v.mesh);
        }
    } else if (v.triangles.indices) {
        if (v.iPalette >= 0) {
            GDIsetPathFill(2);
            GDIplotTriangle(&v.triangles, v.pX, v.pY, v.pZ, hi, lo);
            GDIsetPathFill(0);
        } else {
            GDIplotWireTriangle(v.triangles.indices, v.triangles.count, v.pX, v.pY, v.pZ);
        }
    }
}

// The legend of an area: one entry per named series, in a table of columns.
// With hold it is only laid out, and its frame held from the labels placed
// after it.
void DrawLegendOf(Drawing *d, int area, bool hold)
{
    std::vector<DrawObject *> entries;
    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType == DRAW_DATA && entries.size() < kMaxLegendEntries &&
            ((o->u.data.sY && *o->u.data.sY) || (o->u.data.sX && *o->u.data.sX)))
            entries.push_back(o);
    });
    DrawObject *lo = GetDrawObject(d, area, DRAW_LEGEND, 0);
    if (!lo) {
        int i = IDrawPLegend(d, area, -1, -1, FGetGDIautoLegendHide());
        if (i < 0)
            return;
        lo = FindDrawObject(d, i);
    }
    DrawLegendPart &l = lo->u.legend;
    if (entries.empty() || l.fHide)
        return;
    AreaBox b = CurrentBox();
    int w = b.px1 - b.px0, h = b.py1 - b.py0;
    int size = std::clamp(l.iFontSize, 0, kMaxFontSize);
    if (l.fResize)
        size = static_cast<int>(size * ((std::min(h, 6000) / 60 + std::min(w, 10000) / 100 + 140) / 340.0));
    if (l.fResize && size < kMinLegendFont)
        return;
    int font, fontSize;
    GetGDIautoFont(&font, &fontSize);
    GDItextDirection(0);
    std::vector<std::string> texts;
    for (DrawObject *o : entries) {
        const DrawDataPart &v = o->u.data;
        std::string text;
        for (const char *part : {v.sY, v.sX, v.sZ})
            if (part && *part)
                text += (text.empty() ? "" : " $\\times$ ") + std::string(part);
        texts.push_back(text + " ");
    }
    // A table has no more columns than entries: the count comes from a file
    // or a program, and one column more than that would only be empty.
    int count = static_cast<int>(entries.size());
    int cols = std::clamp(l.cLegendCols, 1, count), rows = 0;
    int sample = 0, gap = 0, rowHeight = 0, x = 0, top = 0, totalWidth = 0;
    std::vector<int> colWidth;
    auto layOut = [&] {
        GDItextFont(font, size);
        rows = (count + cols - 1) / cols;
        sample = 2 * size;
        gap = size / 3;
        rowHeight = size * 6 / 5;
        colWidth.assign(static_cast<size_t>(cols), 0);
        for (size_t k = 0; k < texts.size(); ++k) {
            int lines, width;
            GDItextMetrics(texts[k].c_str(), &lines, &width, 0);
            size_t c = k % static_cast<size_t>(cols);
            colWidth[c] = std::max(colWidth[c], sample + gap + RoomFor(width) + gap);
        }
        totalWidth = 0;
        for (int cw : colWidth)
            totalWidth = static_cast<int>(std::min<long long>(static_cast<long long>(totalWidth) + cw, INT_MAX / 2));
        x = GDIclampCoordinate(b.px0 + static_cast<long long>(w) * l.iPX / 1000);
        top = GDIclampCoordinate(b.py1 - static_cast<long long>(h) * l.iPY / 1000);
        // A legend placed inside its area keeps its frame inside it, clear of
        // the axis on the left and of the area's title above.
        if (l.iPX >= 0 && l.iPX <= 1000)
            x = std::max(x, b.px0 + gap * 3 / 2);
        if (l.iPY >= 0 && l.iPY <= 1000)
            top = std::min(top, b.py1 - gap * 3 / 2);
    };
    layOut();
    // A legend inside its area stays inside it: fewer columns first, then
    // a smaller font, but never below the size a legend is drawn at, then
    // more columns where the rows run out of height; one that still does not
    // fit is not drawn, as one whose scaled font is too small.
    if (l.iPX >= 0 && l.iPX <= 1000 && l.iPY >= 0 && l.iPY <= 1000) {
        auto roomX = [&] { return static_cast<long long>(b.px1) - x; };
        auto roomY = [&] { return static_cast<long long>(top) - gap - b.py0; };
        auto tallEnough = [&] { return static_cast<long long>(rows) * rowHeight + gap <= roomY(); };
        auto fits = [&] { return totalWidth <= roomX() && tallEnough(); };
        while (!fits() && cols > 1) {
            --cols;
            layOut();
        }
        const int least = std::min(size, kMinLegendFont);
        for (int round = 0; round < 8 && !fits() && size > least; ++round) {
            double scale = std::min(static_cast<double>(std::max(roomX(), 1LL)) / std::max(totalWidth, 1),
                                    static_cast<double>(std::max(roomY(), 1LL)) /
                                        std::max(static_cast<long long>(rows) * rowHeight + gap, 1LL));
            size = std::max(least, std::min(size - 1, static_cast<int>(size * scale)));
            layOut();
        }
        while (!tallEnough() && cols < count) {
            ++cols;
            layOut();
        }
        if (!fits())
            return;
    }
    int boxX0 = x - gap, boxY1 = top + gap, boxX1 = x + totalWidth, boxY0 = top - rows * rowHeight - gap;
    if (hold) {
        GDIholdLabelBox(boxX0, boxY0, boxX1, boxY1);
        return;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const DrawDataPart &v = entries[k]->u.data;
        int c = static_cast<int>(k % static_cast<size_t>(cols)), r = static_cast<int>(k / static_cast<size_t>(cols));
        int ex = x, ey = top - (r + 1) * rowHeight + size / 4;
        for (int j = 0; j < c; ++j)
            ex += colWidth[static_cast<size_t>(j)];
        int mid = ey + size / 3;
        Style(entries[k]->iColour, entries[k]->iLine);
        if (v.iStyle != 1) {
            GDIpmoveTo(ex, mid);
            GDIplineToNoClip(ex + sample, mid);
        }
        if ((v.iStyle == 1 || v.iStyle == 2 || v.iStyle == 4) && v.iZMode != 2)
            for (int sx : {ex, ex + sample}) {
                GDIpmoveTo(sx - v.iSymbolSize / 2, mid - v.iSymbolSize / 2);
                GDIpsymbol(v.iSymbolType, v.iSymbolSize, v.iSymbolSize);
            }
        GDIcolor(1);
        GDIpmoveTo(ex + sample + gap, ey);
        GDItext(texts[k].c_str());
    }
    if (l.fLegendFit || (l.aiPixel[2] == 0 && l.aiPixel[3] == 0)) {
        l.aiPixel[0] = boxX0;
        l.aiPixel[1] = boxY0;
    }
    l.aiPixel[2] = boxX1;
    l.aiPixel[3] = boxY1;
    if (l.fLegendBox) {
        Style(1, 0);
        GDIpmoveTo(l.aiPixel[0], l.aiPixel[1]);
        GDIplineToNoClip(l.aiPixel[2], l.aiPixel[1]);
        GDIplineToNoClip(l.aiPixel[2], l.aiPixel[3]);
        GDIplineToNoClip(l.aiPixel[0], l.aiPixel[3]);
        GDIplineToNoClip(l.aiPixel[0], l.aiPixel[1]);
    }
}

// Whether a text is the title of an axis of a 3-D box.
bool AxisTitleOf3d(const DrawObject *o, const AreaBox &b)
{
    return b.is3d && o->iType == DRAW_TEXT && o->u.text.iTitle >= 2 && o->u.text.iTitle <= 4;
}

// Holds the places of an area's legend, its title and, on a flat area, its
// axis titles from the labels drawn after them.
void HoldLegendAndTitles(Drawing *d, int area)
{
    GDIsetArea(area);
    AreaBox b = CurrentBox();
    ForArea(d, area, [&](DrawObject *o) {
        PlacedText p;
        if (o->iType != DRAW_TEXT || o->u.text.iTitle < 1 || o->u.text.iTitle > 3 ||
            (b.is3d && o->u.text.iTitle != 1) || !PlaceText(d, o, b, &p))
            return;
        AxisLabelBox t = BoxOf(p);
        GDIholdLabelBox(t.x0, t.y0, t.x1, t.y1);
    });
    DrawLegendOf(d, area, true);
}

} // namespace

void DrawArea(Drawing *d, int area)
{
    GDIsetSheet(d->pSheet);
    GDIsetArea(area);
    int font, size;
    GetGDIautoFont(&font, &size);
    GDItextFont(font, size);
    GDIsetPathFill(0);
    GDItextDirection(0);
    AreaBox b = CurrentBox();
    DrawObject *areaObj = GetDrawObject(d, area, DRAW_AREA, 0);
    bool box = d->fBox || (areaObj && areaObj->u.area.fAreaBox);
    // The tick labels of a 3-D box are drawn after its contours: their places
    // are kept from the contour labels.
    std::vector<AxisSpec> axes = b.is3d ? ShownAxes(d, area, b) : std::vector<AxisSpec>{};
    GDInoteAxisLabelPlaces(axes.data(), static_cast<int>(axes.size()));

    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType == DRAW_AXIS && o->u.axis.fGrid)
            DrawGrid(o->u.axis, b);
        else if (o->iType == DRAW_LINE && o->u.line.iSymbol != kLineSymbol)
            drawLine(o);
    });
    if (box) {
        Style(1, GetGDIautoModeDottedLine(d->iMode));
        GDIboxArea3(-1);
    }
    bool logY = false;
    ForArea(d, area, [&](DrawObject *o) {
        logY = logY ||
            (o->iType == DRAW_AXIS && DirOf(o->u.axis.iAxis) == kY &&
             (o->u.axis.iFormat == kAxisLn || o->u.axis.iFormat == kAxisLog10));
    });
    int barCount = 0;
    ForArea(d, area, [&](DrawObject *o) {
        if (o->iType == DRAW_AXIS && !b.is3d)
            DrawAreaAxis(o, 0, logY);
        else if (o->iType == DRAW_HIST) {
            const DrawHistPart &h = o->u.hist;
            int fill = GetGDIautoModeColorValue(d->iMode == 1, o->iColour);
            GDIPlotHist(h.pY, h.cBars, h.dBarFirst, h.dBarLast, 0, h.iHistStyle == 0 ? o->iColour : -1, fill,
                        o->iColour, o->iLine, 0, 0);
        } else if (o->iType == DRAW_DATA && o->u.data.iStyle == 5 && o->u.data.iZMode < kZModeMesh)
            ++barCount;
    });
    int barIndex = 0;
    ForArea(d, area, [&](DrawObject *o) {
        switch (o->iType) {
        case DRAW_LINE:
            if (o->u.line.iSymbol == kLineSymbol)
                drawLine(o);
            break;
        case DRAW_TEXT:
            if (!AxisTitleOf3d(o, b))
                DrawTextObject(d, o, b);
            break;
        case DRAW_DATA:
            if (o->u.data.iZMode >= kZModeMesh)
                DrawSurface(d, o);
            else {
                DrawSeries(d, o, b, barIndex, barCount);
                if (o->u.data.iStyle == 5)
                    ++barIndex;
            }
            break;
        default:
            break;
        }
    });
    if (b.is3d) {
        // The shown axes in the order that leaves each labels where it can,
        // as ShownAxes lists them.
        std::vector<DrawObject *> shown;
        ForArea(d, area, [&](DrawObject *o) {
            if (o->iType == DRAW_AXIS && !o->u.axis.fHidden)
                shown.push_back(o);
        });
        for (int k : GDIaxisDrawingOrder(axes.data(), static_cast<int>(axes.size())))
            DrawAreaAxis(shown[static_cast<size_t>(k)], 1);
        // The axes' titles after their tick labels: each goes beside the
        // labels its axis shows, and no label gives way to a title.
        GDImarkAxisLabelsDrawn();
        ForArea(d, area, [&](DrawObject *o) {
            if (o->iType == DRAW_TEXT && AxisTitleOf3d(o, b))
                DrawTextObject(d, o, b);
        });
        if (box) {
            Style(1, 1);
            GDIboxArea3(1);
        }
    }
}

void RedrawDrawing(Drawing *d)
{
    if (!d || !d->pSheet)
        return;
    GDIsetSheet(d->pSheet);
    GDIclearSheet(d->pSheet);
    InitGDIauto();
    if (d->iPaperColour) {
        GDIcolorFill(static_cast<uint32_t>(d->iPaperColour));
        GDIareaFill(0, 0, -1, -1);
        for (int a = 0; a < d->cAreas; ++a) {
            GDIsetArea(a);
            int px0, py0, px1, py1;
            IGDIpgetArea(&px0, &py0, &px1, &py1);
            GDIcolorFill(d->iAreaColour ? static_cast<uint32_t>(d->iAreaColour) : kWhite);
            GDIareaFill(px0, py0, px1, py1);
        }
        GDIcolorFill(kWhite);
        GDIcolor(0);
    }
    // No tick label, contour label or title of a 3-D box covers one drawn
    // before it, in its area or beside it.
    // Legends and the titles of flat areas have their places first: the
    // labels drawn after them keep clear of them.
    GDIcollectAxisLabels(true);
    for (int a = 0; a < d->cAreas; ++a)
        HoldLegendAndTitles(d, a);
    for (int a = 0; a < d->cAreas; ++a) {
        DrawArea(d, a);
        DrawLegendOf(d, a, false);
    }
    GDIcollectAxisLabels(false);
}

void DrawDrawing(Drawing *d)
{
    if (!d || !d->pSheet)
        return;
    InitGDIauto();
    GDIsheet *sheet = d->pSheet;
    // A paper height from a file is held between 1% and 100 times the sheet.
    d->iPaperPercent = std::clamp(d->iPaperPercent, 1, kMaxPaperPercent);
    if (d->iPaperPercent != 100)
        sheet->height = 100 * d->iPaperPercent;
    bool tall = sheet->height > sheet->width / 2;
    if (d->cAreaRows == 0 || d->cAreaCols == 0)
        GridOf(d->cAreas, tall, &d->cAreaRows, &d->cAreaCols);
    GDIsetSheet(sheet);
    GDIclearSheet(sheet);
    GDIsetAreas(std::max(d->cAreaRows, 1), std::max(d->cAreaCols, 1), GDIclampGap(d->iMargin));
    for (int a = 0; a < d->cAreas; ++a)
        LayOutArea(d, a);
    RedrawDrawing(d);
}

void ScaleDrawing(Drawing *d, double factor)
{
    if (!d || !d->pSheet || !(factor > 0) || factor > 100)
        return;
    int old = d->pSheet->height;
    int height = static_cast<int>(factor * 10000);
    if (height >= 9996 && height <= 10004)
        height = 10000;
    d->pSheet->height = height;
    d->iPaperPercent = height / 100;
    if (old <= 0)
        return;
    auto scale = [&](int &v) { v = static_cast<int>(static_cast<long long>(v) * height / old); };
    if (!d->pFirst)
        return;
    for (ListCell *c = d->pFirst; c != ListEnd(); c = c->next) {
        auto *o = static_cast<DrawObject *>(c->item);
        if (o->iType == DRAW_AREA) {
            scale(o->u.area.iPY1);
            scale(o->u.area.iPY2);
        } else if (o->iType == DRAW_TEXT) {
            scale(o->u.text.iPY);
            scale(o->u.text.iPY2);
        } else if (o->iType == DRAW_LINE) {
            scale(o->u.line.iPY1);
            scale(o->u.line.iPY2);
        }
    }
}

int IDrawDateVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, const char *sX,
                    int style, int colour)
{
    int dx = 0, dy = 0, dz = 0;
    AreaHasDateAxes(d, area, &dx, &dy, &dz);
    if (!dx) {
        int i = IDrawAxisAuto(d, area, 1, 1, 0, 0);
        if (i >= 0)
            DrawAdjust(d, i, 19, 4, 0, 0, 0);
    }
    return IDrawVector(d, area, y, cy, sY, x, cy, sX, 0, 1, style, colour);
}

void DrawAdjust(Drawing *d, int index, int code, double d0, double d1, double d2, double d3)
{
    if (!d)
        return;
    auto trunc = [](double v) { return IDoubleToInt(std::trunc(v)); };
    int i0 = trunc(d0), i1 = trunc(d1), i2 = trunc(d2), i3 = trunc(d3);
    DrawObject *o = FindDrawObject(d, index);
    auto of = [&](int type) { return o && o->iType == type ? o : nullptr; };
    auto areaObject = [&](bool make3d) -> DrawAreaPart * {
        DrawObject *a = getArea(d, index, make3d);
        return a ? &a->u.area : nullptr;
    };
    const double radians = kTwoPi / 360;
    switch (code) {
    case 0:
        SetDrawColour(d, index, i0, i1);
        break;
    case 1:
        if (DrawObject *v = of(DRAW_DATA)) {
            if (i0 >= 0 && i0 <= 12)
                v->u.data.iSymbolType = i0;
            if (i1 >= 1)
                v->u.data.iSymbolSize = i1;
        }
        break;
    case 2:
        SetDrawVecIndex(d, index, i0, d1);
        break;
    case 3:
        SetDrawVecScale(d, index, d0, d1);
        break;
    case 4:
        SetDrawVecMinMax(d, index, d0, d1);
        break;
    case 5:
        if (DrawObject *a = of(DRAW_AXIS))
            a->u.axis.fHidden = i0 != 0;
        break;
    case 6:
        if (DrawObject *a = of(DRAW_AXIS)) {
            if (i0 >= 0)
                a->u.axis.fZeros = i0;
            if (i1 >= 0)
                a->u.axis.iAxisOption = i1;
            if (i2 >= 0)
                a->u.axis.fAxisLine = i2;
            if (i3 >= 0)
                a->u.axis.iAxisLine4 = i3;
        }
        break;
    case 7:
        if (DrawObject *a = of(DRAW_AXIS)) {
            if (i0 >= 0)
                a->u.axis.fGrid = i0;
            if (i1 >= 0)
                a->u.axis.iGridColour = i1;
            if (i2 >= 0)
                a->u.axis.iGridLine = i2;
        }
        break;
    case 8:
        SetDrawVecSymbolUse(d, index, i0);
        break;
    case 9:
        setDrawArea(d, index, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, i2 >= 1, d0, d1, 0, 0);
        break;
    case 10:
        setDrawArea(d, index, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, i2 >= 1, 0, 0, d0, d1);
        break;
    case 11:
        setDrawArea(d, index, i0, i1, i2, i3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        break;
    case 12:
        SetDrawingAreas(d, i0, i1);
        if (i2 >= 0)
            d->fBox = i2;
        if (i3 >= 0)
            d->iMargin = i3;
        break;
    case 13:
        if (DrawObject *t = of(DRAW_TEXT))
            t->u.text.iDirection = i0;
        break;
    case 14:
        if (DrawObject *a = of(DRAW_AXIS)) {
            if (i0 >= 0)
                a->u.axis.iRot = i0;
            if (i1 >= 0)
                a->u.axis.iFontSize = i1;
            if (i2 >= 0)
                a->u.axis.iTick = i2;
        }
        break;
    case 15:
        if (DrawAreaPart *a = areaObject(true)) {
            a->adView[0] = d0 * radians;
            a->adView[1] = d2;
            a->adView[2] = d1 * radians;
            a->adView[3] = d3 * radians;
            a->fViewSet = 1;
        }
        break;
    case 16:
        if (DrawObject *ao = GetDrawObject(d, index, DRAW_AREA, 0); ao && ao->u.area.f3D) {
            DrawAreaPart &a = ao->u.area;
            a.adView[0] += d0;
            a.adView[1] *= d1 + 1;
            a.adView[2] += d2;
            a.adView[3] += d3;
            a.fViewSet = 1;
        }
        break;
    case 17:
        if (DrawObject *ao = GetDrawObject(d, index, DRAW_AREA, 0))
            ao->u.area.fViewSet = 0;
        break;
    case 18:
        setDrawArea(d, index, 0, 0, 0, 0, 0, 0, 0, d0, d1, 1, i2 >= 1, 0, 0, 0, 0);
        break;
    case 19:
        if (DrawObject *a = of(DRAW_AXIS)) {
            a->u.axis.iFormat = i0;
            a->u.axis.dAxisScale = d1;
            a->u.axis.dAxisLocation = d2;
        }
        break;
    case 20:
        if (DrawObject *a = of(DRAW_AXIS); a && i0 >= 0)
            a->u.axis.iAxisCentre = i0;
        break;
    case 21:
        areaObject(true);
        break;
    case 22:
        ScaleDrawing(d, d0 / 100);
        break;
    case 23: {
        DrawObject *lo = GetDrawObject(d, index, DRAW_LEGEND, 0);
        if (!lo) {
            int i = IDrawPLegend(d, index, -1, -1, 0);
            lo = i >= 0 ? FindDrawObject(d, i) : nullptr;
        }
        if (!lo)
            break;
        DrawLegendPart &l = lo->u.legend;
        if (i0 > 0)
            l.cLegendCols = i0;
        if (i1 > 0)
            l.iFontSize = i1;
        if (i2 >= 0)
            l.fResize = i2;
        if (i3 >= 0)
            l.fLegendBox = i3;
        break;
    }
    case 24:
        d->iMode = i0;
        d->iPrintModel = i1;
        break;
    case 25:
        d->iPaperColour = (i0 & 255) + 256 * (i1 & 255) + 65536 * (i2 & 255);
        break;
    case 26:
        d->iAreaColour = (i0 & 255) + 256 * (i1 & 255) + 65536 * (i2 & 255);
        break;
    default:
        break;
    }
}
