// The builders of drawing objects: series, bars and bands, histograms, lines
// and symbols, texts and titles, legends, axes, area records and surfaces.
// Each appends one object (or finds the one an area already has) and returns
// its index; -1 for missing or too short data, -2 when no object was made.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/delaunay.h"
#include "graphics/device_internal.h"
#include "graphics/drawing_internal.h"
#include "graphics/series_plots.h"
#include "graphics/surfaces.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

// IDrawPText takes these as its title argument and uses the sign as well: a positive kind replaces
// a title of that kind already in the area, a negative one keeps it. Zero means plain text.
constexpr int kTitleArea = 1, kTitleX = 2, kTitleY = 3, kTitleZ = 4;
constexpr int kMaxGridSide = 25;
constexpr int kMaxHistogramBins = 1 << 16;
// Pixel position of a new legend, kept for a coordinate the caller passes as negative.
constexpr int kLegendStart = 20;

bool Missing(double v) { return IsGDImisval(v); }

// Stands for the object just appended, so builders call it after a successful newDrawObject with
// no other append in between. IDrawPLegend, which may find an older object, uses IndexOf instead.
int Index(const Drawing *d) { return DrawObjectIndex(d); }

// fPixel records which set of coordinates the caller will fill: 0 for the world fields dX1 to dZ2,
// 1 for the pixel fields iPX1 to iPY2.
DrawObject *NewLine(Drawing *d, int area, int colour, int symbol, int fPixel)
{
    DrawObject *o = newDrawObject(d, area, colour, DRAW_LINE);
    if (o) {
        o->u.line.iSymbol = symbol;
        o->u.line.fPixel = fPixel;
    }
    return o;
}

int WorldLine(Drawing *d, int area, double x1, double y1, double z1, double x2, double y2, double z2, int symbol,
              int colour)
{
    DrawObject *o = NewLine(d, area, colour, symbol, 0);
    if (!o)
        return -2;
    DrawLinePart &l = o->u.line;
    l.dX1 = x1;
    l.dY1 = y1;
    l.dZ1 = z1;
    l.dX2 = x2;
    l.dY2 = y2;
    l.dZ2 = z2;
    return Index(d);
}

int PixelLine(Drawing *d, int area, int px1, int py1, int px2, int py2, int symbol, int colour)
{
    DrawObject *o = NewLine(d, area, colour, symbol, 1);
    if (!o)
        return -2;
    DrawLinePart &l = o->u.line;
    l.iPX1 = px1;
    l.iPY1 = py1;
    l.iPX2 = px2;
    l.iPY2 = py2;
    return Index(d);
}

// Treats the vector as a matrix of one column, hence the address of the pointer. The result of the
// call is dropped, so callers that need it call GetGDImatExtremes themselves, as iDrawVectorEx
// does.
void Extremes(const double *v, int n, double *lo, double *hi) { GetGDImatExtremes(&v, 1, n, lo, hi, nullptr, nullptr); }

// The index of an object in the drawing's list, or -1.
int IndexOf(const Drawing *d, const DrawObject *o)
{
    for (int i = 0; i < d->cObjects; ++i)
        if (FindDrawObject(d, i) == o)
            return i;
    return -1;
}

// Axis names of a surface become the area's axis titles.
void SurfaceTitles(Drawing *d, int area, const char *sX, const char *sY, const char *sZ)
{
    // Reads the automatic settings, so IDrawMesh calls InitGDIauto first.
    if (!GetGDIautoStyle3d())
        return;
    // The kinds are positive, so a new surface renames axes that already have titles; an empty or
    // null name leaves the old title, because IDrawPText returns before touching it.
    IDrawPText(d, area, sX, 0, 0, -1, -1, kTitleX);
    IDrawPText(d, area, sY, 0, 0, -1, -1, kTitleY);
    IDrawPText(d, area, sZ, 0, 0, -1, -1, kTitleZ);
    IDrawPLegend(d, area, -1, -1, 1);
}

// The points (x, y, z) of the first n with no missing coordinate; none when
// a coordinate vector is missing altogether.
struct ValidPoints {
    // Parallel vectors: they grow together, so the length of x is the length of all three and
    // entry k is one point.
    std::vector<double> x, y, z;
    ValidPoints(const double *xs, const double *ys, const double *zs, int n)
    {
        if (!xs || !ys || !zs)
            return;
        // A point is dropped as a whole. With x = 1, 2, 3 and only the second z missing, the
        // points left are the first and the third, now at positions 0 and 1.
        for (int k = 0; k < n; ++k)
            if (!Missing(xs[k]) && !Missing(ys[k]) && !Missing(zs[k])) {
                x.push_back(xs[k]);
                y.push_back(ys[k]);
                z.push_back(zs[k]);
            }
    }
    int Count() const { return static_cast<int>(x.size()); }
};

// A series of freq periods a year (at least one) starting at the given
// period of year: draw(first x, x step) makes it and it keeps the frequency.
template <class Draw>
int TimeSeries(Drawing *d, int year, int period, int freq, Draw draw)
{
    // Keeps both divisions below from dividing by zero.
    freq = std::max(freq, 1);
    // Period 1 falls on the year itself: 1990, period 3, frequency 4 gives 1990 + 2/4 = 1990.5
    // with a step of 0.25.
    int i = draw(year + (period - 1) / static_cast<double>(freq), 1.0 / freq);
    if (i >= 0)
        SetDrawVecFreq(d, i, freq);
    return i;
}

} // namespace

// Sets the x, y and z ranges from the mesh points that have all three coordinates. When there is
// no such point the ranges stay as they were. IDrawMesh calls it once its points are filled in.
void CheckMesh(DrawDataPart &v)
{
    bool any = false;
    for (int i = 0; i < v.mesh.rows; ++i)
        for (int j = 0; j < v.mesh.columns; ++j) {
            const MeshPoint &p = v.mesh.row[i][j];
            if (Missing(p.x) || Missing(p.y) || Missing(p.z))
                continue;
            // The first valid point seeds all six bounds; otherwise the values the fields held
            // before would count as data.
            if (!any) {
                v.dXMin = v.dXMax = p.x;
                v.dYMin = v.dYMax = p.y;
                v.dZMin = v.dZMax = p.z;
                any = true;
            }
            v.dXMin = std::fmin(v.dXMin, p.x);
            v.dXMax = std::fmax(v.dXMax, p.x);
            v.dYMin = std::fmin(v.dYMin, p.y);
            v.dYMax = std::fmax(v.dYMax, p.y);
            v.dZMin = std::fmin(v.dZMin, p.z);
            v.dZMax = std::fmax(v.dZMax, p.z);
        }
}

// Only ever widens the y range, so dYMin, dYMax, pY, pZ and cObs must be set beforehand; IDrawBar
// gets all but pZ from iDrawVectorEx.
void DrawWidenToBars(DrawDataPart &v, double factor, bool aroundZero)
{
    double lo, hi;
    // Passing no centre vector stands for bars around zero instead of around y.
    GetGDIvecBarExtremes(aroundZero ? nullptr : v.pY, v.cObs, v.pZ, factor, &lo, &hi);
    v.dYMin = std::fmin(v.dYMin, lo);
    v.dYMax = std::fmax(v.dYMax, hi);
}

// ---- Series -----------------------------------------------------------------

int iDrawVectorEx(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx,
                  const char *sX, int style, int colour, int fLabels, double xFirst, double xStep)
{
    if (!y || cy < 1)
        return -1;
    // Labels need both names. The negative kinds keep titles the area already has, so the first
    // labelled series names the axes. These objects are appended before the series, which leaves
    // the series as the last one for Index at the end.
    if (sX && *sX && sY && *sY && fLabels) {
        IDrawPText(d, area, sX, 0, 0, -1, -1, -kTitleX);
        IDrawPText(d, area, sY, 0, 0, -1, -1, -kTitleY);
        IDrawPLegend(d, area, -1, -1, 1);
    }
    DrawObject *o = newDrawObject(d, area, colour, DRAW_DATA);
    if (!o)
        return -2;
    DrawDataPart &v = o->u.data;
    // The values live in the data store: hY holds the lease and pY is read through it, so a null
    // pY is how a failed store shows.
    v.hY = StoreOrFindAndLease(y, cy);
    v.pY = GetDsVectorData(v.hY);
    if (x && cx > 0) {
        v.hX = StoreOrFindAndLease(x, cx);
        v.pX = GetDsVectorData(v.hX);
    }
    if (!v.pY || (x && cx > 0 && !v.pX))
        return -2;
    // The shorter vector decides: 100 values of y with 80 of x give 80 observations.
    v.cObs = v.pX ? std::min(cy, cx) : cy;
    v.sY = DrawCopyText(sY);
    v.sX = DrawCopyText(sX);
    v.dXStep = xStep;
    // Styles outside 0 to 5 fall back to 0. That includes -1, which asks for an automatic choice
    // and may become 2 below.
    v.iStyle = style >= 0 && style <= 5 ? style : 0;
    GetGDIautoSymbol(o->iColour, &v.iSymbolType, &v.iSymbolSize);
    v.dScale = 1;
    v.dShift = 0;
    v.iRegColour = v.iRegLine = v.iZColour = v.iZLine = 4;
    // The extremes call has to stay the left operand: it fills dYMin and dYMax for every style,
    // while its result matters only for style -1.
    if (GetGDImatExtremes(&v.pY, 1, v.cObs, &v.dYMin, &v.dYMax, nullptr, nullptr) && style == -1)
        v.iStyle = 2;
    if (v.pX) {
        Extremes(v.pX, v.cObs, &v.dXMin, &v.dXMax);
    } else {
        // Without x, dXMin doubles as the position of observation 0, and observation i lies at
        // dXMin + i * dXStep. The range ends one step past the last of them: 10 observations from
        // 0 with step 1 give 0 to 10.
        v.dXMin = xFirst;
        v.dXMax = xFirst + v.cObs * xStep;
    }
    return Index(d);
}

int IDrawVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx, const char *sX,
                double xFirst, double xStep, int style, int colour)
{
    // Must come before GetGDIautoStyle2d, which is read for the fLabels argument below.
    InitGDIauto();
    return iDrawVectorEx(d, area, y, cy, sY, x, cx, sX, style, colour, GetGDIautoStyle2d(), xFirst, xStep);
}

int IDrawXVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, const char *sX,
                 int style, int colour)
{
    // Passes cy as the length of x too, so x needs at least cy values. A null x places the
    // observations at 0, 1, 2 and so on.
    return IDrawVector(d, area, y, cy, sY, x, cy, sX, 0, 1, style, colour);
}

int IDrawTimeVector(Drawing *d, int area, const double *y, int cy, const char *sY, int year, int period, int freq,
                    int style, int colour)
{
    // Passes no x vector and no labels, so the dates come only from the first position and the
    // step.
    return TimeSeries(d, year, period, freq, [&](double first, double step) {
        return iDrawVectorEx(d, area, y, cy, sY, nullptr, 0, nullptr, style, colour, 0, first, step);
    });
}

// Builds an ordinary series in style 0 and then adds the bars to it. The sign of factor picks the
// centre: negative draws around zero, otherwise around y; its size scales z.
int IDrawBar(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, double xFirst,
             double xStep, int cx, const double *z, double factor, int fFlag, int zColour, int zLine, int colour)
{
    // Checked before the series is made, so a call without z leaves the drawing as it was.
    if (!z)
        return -1;
    int i = iDrawVectorEx(d, area, y, cy, sY, x, cx, nullptr, 0, colour, 0, xFirst, xStep);
    if (i < 0)
        return i;
    DrawDataPart &v = FindDrawObject(d, i)->u.data;
    // Stores cy values, so z needs that many even where a shorter x cuts the number of
    // observations.
    v.hZ = StoreOrFindAndLease(z, cy);
    v.pZ = GetDsVectorData(v.hZ);
    if (!v.pZ)
        return -2;
    v.iZMode = fFlag ? 3 : 4;
    // Kept with its sign, because VecInfo reads the centre from it again when series are rescaled.
    v.dZFactor = factor;
    v.iZColour = zColour;
    v.iZLine = zLine;
    // Size and sign go in separately here, and the range set by iDrawVectorEx grows to take in the
    // bars.
    DrawWidenToBars(v, std::fabs(factor), factor < 0);
    return i;
}

int IDrawTimeBar(Drawing *d, int area, const double *y, int cy, const char *sY, int year, int period, int freq,
                 const double *z, double factor, int fFlag, int zColour, int zLine, int colour)
{
    return TimeSeries(d, year, period, freq, [&](double first, double step) {
        return IDrawBar(d, area, y, cy, sY, nullptr, first, step, 0, z, factor, fFlag, zColour, zLine, colour);
    });
}

// ---- Histograms ----------------------------------------------------------------

int iDrawHist(Drawing *d, int area, const double *heights, int n, double xFirst, double xLast, int colour,
              double barFirst, double barLast, double yMin, double yMax)
{
    if (!heights || n < 1)
        return -1;
    DrawObject *o = newDrawObject(d, area, colour, DRAW_HIST);
    if (!o)
        return -2;
    DrawHistPart &h = o->u.hist;
    h.hY = StoreOrFindAndLease(heights, n);
    h.pY = GetDsVectorData(h.hY);
    if (!h.pY)
        return -2;
    h.cBars = n;
    // Two spans are kept: dXMin to dXMax is the x range of the object, dBarFirst to dBarLast the
    // part the bars fill. IDrawHist makes the first wider than the second, IDrawHistogram makes
    // them equal.
    h.dXMin = xFirst;
    h.dXMax = xLast;
    h.dBarFirst = barFirst;
    h.dBarLast = barLast;
    h.dYMin = yMin;
    h.dYMax = yMax;
    // The settings must be initialised before the automatic histogram style is read.
    InitGDIauto();
    h.iHistStyle = GetGDIautoHisto();
    return Index(d);
}

// Takes bar heights that are already counted; IDrawHist is the one that counts raw data.
int IDrawHistogram(Drawing *d, int area, const double *y, int cy, double xFirst, double width, int colour, int style)
{
    if (!y || cy < 1)
        return -1;
    // Works on a copy, so that missing heights can become 0 without changing the caller's array.
    std::vector<double> heights(y, y + cy);
    // Starts at the base line: the minimum passed on is 0, so top must not fall below it.
    double top = 0;
    for (double &h : heights) {
        if (Missing(h))
            h = 0;
        top = std::max(top, h);
    }
    // Five bars of width 2 from 10 end at 20.
    double xLast = xFirst + cy * width;
    int i = iDrawHist(d, area, heights.data(), cy, xFirst, xLast, colour, xFirst, xLast, 0, top);
    // iDrawHist has put in the automatic style, so the caller's style has to be written
    // afterwards.
    if (i >= 0)
        FindDrawObject(d, i)->u.hist.iHistStyle = style;
    return i;
}

int IDrawHist(Drawing *d, int area, const double *data, int n, int bins, double start, double end, int fStandardise,
              double mean, double sd, int colour, int fDensity, int fScale)
{
    if (!data || n < 3)
        return -1;
    double width;
    if (bins < 1) {
        // Start, mean and sd are this function's own copies, so the values chosen here stay local
        // and feed the counting below. The end argument is not used on this path, where the last
        // edge follows from start, bins and width.
        bins = IGetGDIbarInfo(data, n, 256, 1.06, -0.2, &start, &width, fStandardise, &mean, &sd);
        if (bins < 1)
            return -1;
    } else {
        // More bars than a sheet has points across cannot be told apart; the
        // cap also keeps a mistyped count from asking for gigabytes.
        bins = std::min(bins, kMaxHistogramBins);
        // From 0 to 10 in 20 bars gives a width of 0.5.
        width = (end - start) / bins;
    }
    // Written as a negated test so that a NaN width is refused too. An end at or before start also
    // stops here, before the counts are allocated.
    if (!(width > 0) || !std::isfinite(width))
        return -1;
    std::vector<double> counts(static_cast<size_t>(bins));
    // Mean 0 and sd 1 stand for data that are not standardised.
    GDIGetHistogram(data, n, counts.data(), bins, fDensity, fScale, start, width, fStandardise ? mean : 0,
                    fStandardise ? sd : 1);
    double top = 0;
    for (double c : counts)
        top = std::max(top, c);
    double last = start + bins * width;
    // Leaves one empty bar width free on each side: 20 bars of 0.5 from 0 fill 0 to 10 in an x
    // range of -0.5 to 10.5.
    return iDrawHist(d, area, counts.data(), bins, start - width, last + width, colour, start, last, 0, top);
}

// ---- Lines and symbols -------------------------------------------------------------

int IDrawLine(Drawing *d, int area, double x1, double y1, double x2, double y2, int colour)
{
    // A line is a symbol object with kLineSymbol, which is also how DrawingLineHitTest tells the
    // two apart. The z values are 0 in the plane.
    return WorldLine(d, area, x1, y1, 0, x2, y2, 0, kLineSymbol, colour);
}

int IDrawPLine(Drawing *d, int area, int px1, int py1, int px2, int py2, int colour)
{
    return PixelLine(d, area, px1, py1, px2, py2, kLineSymbol, colour);
}

int IDrawSymbol(Drawing *d, int area, double x1, double y1, double x2, double y2, int symbol, int colour)
{
    return WorldLine(d, area, x1, y1, 0, x2, y2, 0, symbol, colour);
}

int IDrawSymbol3(Drawing *d, int area, double x1, double y1, double z1, double x2, double y2, double z2, int symbol,
                 int colour)
{
    return WorldLine(d, area, x1, y1, z1, x2, y2, z2, symbol, colour);
}

int IDrawPSymbol(Drawing *d, int area, int px1, int py1, int px2, int py2, int symbol, int colour)
{
    return PixelLine(d, area, px1, py1, px2, py2, symbol, colour);
}

// ---- Texts and legends -------------------------------------------------------------

int IDrawPText(Drawing *d, int area, const char *text, int px, int py, int font, int size, int title)
{
    // Returns before an old title is looked up, so an empty text never blanks one.
    if (!text || !*text)
        return -2;
    // The size of title is the kind; its sign only says what happens to a title already there.
    int kind = std::abs(title);
    if (title != 0) {
        int index;
        if (DrawObject *old = FindTitle(d, area, kind, &index)) {
            // A caller with a negative kind gets the index of the existing title, whose text, font
            // and place are left alone.
            if (title < 0)
                return index;
            DrawTextPart &t = old->u.text;
            // The old title is emptied, not removed, so the indices of the objects after it still
            // hold. Kind 0 takes it out of the title's role and length 0 makes DrawingTextHitTest
            // pass it over. The pointer is cleared because its text has just been freed.
            std::free(t.sText);
            t.sText = nullptr;
            t.iTitle = t.cText = t.iTextWidth = t.iTextHeight = 0;
        }
    }
    DrawObject *o = newDrawObject(d, area, 1, DRAW_TEXT);
    if (!o)
        return -2;
    DrawTextPart &t = o->u.text;
    t.iPX = px;
    t.iPY = py;
    t.sText = DrawCopyText(text);
    t.cText = t.sText ? static_cast<int>(std::strlen(t.sText)) : 0;
    t.iTitle = kind;
    t.iDirection = 0;
    InitGDIauto();
    int defaultFont, defaultSize;
    GetGDIautoFont(&defaultFont, &defaultSize);
    // Titles take the axis font size, but only where the caller leaves the size negative.
    if (title != 0)
        defaultSize = GetGDIautoAxisFontSize();
    t.iFont = font < 0 ? defaultFont : font;
    t.iFontSize = size < 0 ? defaultSize : size;
    // An estimate of the right end at half the font size per character: size 300 with 10
    // characters from 100 gives 100 + 1500 = 1600. The product is taken in 64 bits so it cannot
    // overflow before the clamp.
    t.iPX2 = GDIclampCoordinate(px + static_cast<long long>(t.iFontSize) * t.cText / 2);
    t.iPY2 = GDIclampCoordinate(static_cast<long long>(py) + t.iFontSize);
    return Index(d);
}

// The positive kind makes a second call replace the area's title; the font and size of -1 ask for
// the automatic ones.
int IDrawTitle(Drawing *d, int area, const char *text) { return IDrawPText(d, area, text, -1, -1, -1, -1, kTitleArea); }

int IDrawText3(Drawing *d, int area, const char *text, double x, double y, double z, int font, int size, int title,
               int direction)
{
    int i = IDrawPText(d, area, text, 0, 0, font, size, title);
    // Every failure becomes -1 here, including the -2 that IDrawPText gives for empty text.
    if (i < 0)
        return -1;
    DrawTextPart &t = FindDrawObject(d, i)->u.text;
    // Only plain text is tied to world coordinates; a title does not get fWorld or the position
    // passed in.
    if (title == 0) {
        t.dX = x;
        t.dY = y;
        t.dZ = z;
        t.fWorld = 1;
    }
    // Set last, since IDrawPText writes 0 into a new text. With a negative kind the index may be
    // that of an existing title, which then takes this direction.
    t.iDirection = direction;
    return i;
}

int IDrawText(Drawing *d, int area, const char *text, double x, double y, int font, int size, int title)
{
    return IDrawText3(d, area, text, x, y, 0, font, size, title, 0);
}

int IDrawPLegend(Drawing *d, int area, int px, int py, int fHide)
{
    // An area has one legend: the first call makes it and later calls change it.
    DrawObject *o = GetDrawObject(d, area, DRAW_LEGEND, 0);
    if (!o) {
        o = newDrawObject(d, area, 1, DRAW_LEGEND);
        if (!o)
            return -1;
        o->u.legend.iPX = o->u.legend.iPY = kLegendStart;
        o->u.legend.fLegendFit = 1;
    }
    DrawLegendPart &l = o->u.legend;
    // A negative coordinate leaves that one as it is, so -1, -1 updates the legend without moving
    // it.
    if (px >= 0)
        l.iPX = px;
    if (py >= 0)
        l.iPY = py;
    InitGDIauto();
    // Read afresh on every call, so an existing legend follows the settings in force at the latest
    // call.
    l.iFontSize = IGetGDIautoLegendFontSize();
    GetGDIautoLegend(&l.fLegendBox, &l.cLegendCols);
    l.fResize = FGetGDIautoLegendResize();
    // Overwritten each time: a call with 0 shows a legend that labelling a series or surface had
    // hidden.
    l.fHide = fHide;
    // The legend may be older than other objects, so its place has to be searched for; Index would
    // not do.
    return IndexOf(d, o);
}

// ---- Axes --------------------------------------------------------------------

int IDrawAxis3(Drawing *d, int area, int axis, double anchor, double anchor2, double min, double max, double firstLarge,
               double largeStep, double smallStep, int freq)
{
    // Only the limits are required; a missing first step position or step size gets a default
    // below.
    if (Missing(min) || Missing(max))
        return -1;
    DrawObject *o = newDrawObject(d, area, 1, DRAW_AXIS);
    if (!o)
        return -2;
    InitGDIauto();
    const GDIauto *s = GetGDIauto();
    DrawAxisPart &a = o->u.axis;
    a.dAnchor = anchor;
    a.dAnchor2 = anchor2;
    a.dMin = min;
    a.dMax = max;
    a.dFirstLarge = Missing(firstLarge) ? min : firstLarge;
    a.dLargeStep = Missing(largeStep) ? 0 : largeStep;
    a.dSmallStep = Missing(smallStep) ? 0 : smallStep;
    a.iFreq = freq;
    a.iAxis = axis;
    GetGDIautoAxis(&a.iFontSize, &a.iAxisDiv, &a.iTick);
    // Axis 1 follows the X settings and 0 the Y settings. Any other axis has a grid only when both
    // grids are on, and no axis line.
    a.fGrid = axis == 1 ? s->fGridX : axis == 0 ? s->fGridY : (s->fGridX && s->fGridY);
    GetGDIautoGrid(&a.iGridColour, &a.iGridLine);
    a.fAxisLine = axis == 1 ? s->fAxisLineX : axis == 0 ? s->fAxisLineY : 0;
    a.iAxisCentre = s->iAxisCentre;
    a.iAxisLine4 = s->iAxisLine4;
    a.fZeros = s->fAxisZeros;
    // The mode follows from whether an anchor was given; IDrawAxisAuto3 overwrites it with the
    // caller's own.
    a.iAnchorMode = Missing(anchor) ? 0 : 2;
    a.fAuto = 0;
    a.dAxisScale = 1.0;
    return Index(d);
}

int IDrawAxis(Drawing *d, int area, int axis, double anchor, double min, double max, double firstLarge,
              double largeStep, double smallStep, int freq)
{
    return IDrawAxis3(d, area, axis, anchor, 0, min, max, firstLarge, largeStep, smallStep, freq);
}

int IDrawAxisAuto3(Drawing *d, int area, int axis, int fShow, int anchorMode, double anchor, double anchor2)
{
    // The zeros only fill the slots for limits and steps; not being missing, they pass the check
    // in IDrawAxis3. The axis is marked automatic afterwards, because IDrawAxis3 clears fAuto.
    int i = IDrawAxis3(d, area, axis, anchor, anchor2, 0, 0, 0, 0, 0, 0);
    if (i >= 0) {
        DrawAxisPart &a = FindDrawObject(d, i)->u.axis;
        a.fAuto = 1;
        a.iAnchorMode = anchorMode;
        a.fHidden = !fShow;
    }
    return i;
}

int IDrawAxisAuto(Drawing *d, int area, int axis, int fShow, int anchorMode, double anchor)
{
    return IDrawAxisAuto3(d, area, axis, fShow, anchorMode, anchor, 0);
}

// ---- Areas -------------------------------------------------------------------

DrawObject *getArea(Drawing *d, int area, int f3D)
{
    // An area has one record. Asking for 3D turns an existing plane area into a boxed 3D one,
    // while asking for 2D never turns it back.
    DrawObject *o = GetDrawObject(d, area, DRAW_AREA, 0);
    if (!o) {
        o = newDrawObject(d, area, 0, DRAW_AREA);
        if (!o)
            return nullptr;
        o->u.area.f3D = o->u.area.fAreaBox = f3D;
    } else if (f3D && !o->u.area.f3D) {
        o->u.area.f3D = o->u.area.fAreaBox = 1;
    }
    return o;
}

void setDrawArea(Drawing *d, int area, int px, int py, int w, int h, int fPixel, int fX, int fY, double zMin,
                 double zMax, int fZ, int fMerge, double xMin, double xMax, double yMin, double yMax)
{
    // fZ doubles as the 3D flag, so setting a z range makes the area three-dimensional. The other
    // flags choose which parts of the record are written; the rest stay.
    DrawObject *o = getArea(d, area, fZ);
    if (!o)
        return;
    DrawAreaPart &a = o->u.area;
    if (fPixel) {
        a.iPX1 = px;
        a.iPY1 = py;
        // The corners are inclusive: left 100 and width 50 end at 149. A negative width or height
        // leaves the far corner where it was.
        if (w >= 0)
            a.iPX2 = px + w - 1;
        if (h >= 0)
            a.iPY2 = py + h - 1;
        a.fPixelBox = 1;
    }
    auto range = [&](int f, int &set, double &lo, double &hi, double newLo, double newHi) {
        if (!f)
            return;
        // Merging needs a range set earlier; a first range is taken as it is, so the unset values
        // do not join in. Merging 5 to 20 into 0 to 10 gives 0 to 20.
        if (fMerge && set) {
            lo = std::fmin(lo, newLo);
            hi = std::fmax(hi, newHi);
        } else {
            lo = newLo;
            hi = newHi;
        }
        set = 1;
    };
    range(fX, a.fXSet, a.dXMin, a.dXMax, xMin, xMax);
    range(fY, a.fYSet, a.dYMin, a.dYMax, yMin, yMax);
    range(fZ, a.fZSet, a.dZMin, a.dZMax, zMin, zMax);
}

// ---- Surfaces ------------------------------------------------------------------

int IDrawMesh(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x, int nx, const char *sX,
              const double *const *zRows, const char *sZ, double y0, double yStep, double x0, double xStep,
              int fTransposed, int palette, int colour)
{
    if (!zRows || ny < 1 || nx < 1)
        return -1;
    InitGDIauto();
    // Titles and legend go in before the surface, so that Index at the end gives the surface and
    // not one of them.
    SurfaceTitles(d, area, sX, sY, sZ);
    DrawObject *o = newDrawObject(d, area, colour, DRAW_DATA);
    if (!o)
        return -2;
    DrawDataPart &v = o->u.data;
    v.sX = DrawCopyText(sX);
    v.sY = DrawCopyText(sY);
    v.sZ = DrawCopyText(sZ);
    v.iPalette = palette;
    v.iZMode = kZModeMesh;
    v.cContours = 10;
    v.dScale = 1;
    if (!MeshAlloc(&v.mesh, ny, nx))
        return -2;
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j) {
            MeshPoint &p = v.mesh.row[i][j];
            // Rows run along y and columns along x. Without a vector the positions are evenly
            // spaced, such as x0 + 3 * xStep for column 3.
            p.x = x ? x[j] : x0 + j * xStep;
            p.y = y ? y[i] : y0 + i * yStep;
            // Transposed input is indexed by column first, so zRows must then hold nx rows of ny
            // values.
            p.z = fTransposed ? zRows[j][i] : zRows[i][j];
            p.w = 0;
            // One missing coordinate marks the whole point, so testing any of the three tells
            // whether it can be used.
            if (Missing(p.x) || Missing(p.y) || Missing(p.z))
                p.x = p.y = p.z = DGDIgetMisval();
        }
    // Needs the finished points, as it takes the ranges from them.
    CheckMesh(v);
    return Index(d);
}

int IDrawTriangulation(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x, int nx,
                       const char *sX, const double *z, const char *sZ, int palette, int colour)
{
    // Reads as many z values as the shorter of x and y has. Fewer than three complete points
    // cannot form a triangle, and the call then ends before an object is made.
    ValidPoints pts(x, y, z, std::min(ny, nx));
    if (pts.Count() < 3)
        return -1;
    DrawObject *o = newDrawObject(d, area, colour, DRAW_DATA);
    if (!o)
        return -2;
    DrawDataPart &v = o->u.data;
    int n = pts.Count();
    // The filtered points are stored, not the caller's vectors, so pX, pY and pZ stay in step with
    // each other.
    v.hX = StoreDsVector(pts.x.data(), n);
    v.hY = StoreDsVector(pts.y.data(), n);
    v.hZ = StoreDsVector(pts.z.data(), n);
    v.pX = GetDsVectorData(v.hX);
    v.pY = GetDsVectorData(v.hY);
    v.pZ = GetDsVectorData(v.hZ);
    if (!v.pX || !v.pY || !v.pZ)
        return -2;
    v.cObs = n;
    v.sX = DrawCopyText(sX);
    v.sY = DrawCopyText(sY);
    v.sZ = DrawCopyText(sZ);
    v.iPalette = palette;
    v.iZMode = kZModeTriangles;
    v.dScale = 1;
    Extremes(v.pX, n, &v.dXMin, &v.dXMax);
    Extremes(v.pY, n, &v.dYMin, &v.dYMax);
    Extremes(v.pZ, n, &v.dZMin, &v.dZMax);
    // The indices count within the filtered points; replacing or reordering the stored vectors
    // would make them point at the wrong corners.
    v.triangles.indices = Triangulate(v.pX, v.pY, n, &v.triangles.count);
    return Index(d);
}

int IDrawTriangulationGrid(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x, int nx,
                           const char *sX, const double *z, const char *sZ, int palette, int colour)
{
    ValidPoints pts(x, y, z, std::min(ny, nx));
    int n = pts.Count();
    // About one grid cell per point, up to the cap: 30 points give a side of 5, and 1000 give 31,
    // cut to 25. At least four complete points are needed for a side of 2.
    int g = std::min(kMaxGridSide, static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))));
    if (g < 2)
        return -1;
    int cells;
    double grid[4];
    // No grid vectors are passed, so the grid comes back in grid[]: first x, x step, first y, y
    // step, as the loop below uses them.
    double **found = TriangulateGrid(pts.x.data(), pts.y.data(), n, &cells, nullptr, g, nullptr, g, grid);
    if (!found)
        return -2;
    std::vector<double> heights(static_cast<size_t>(g) * g);
    std::vector<const double *> rows(static_cast<size_t>(g));
    for (int k = 0; k < g; ++k) {
        // Cell k * g + m is row k in y and column m in x, the same order in found and in heights.
        for (int m = 0; m < g; ++m)
            heights[static_cast<size_t>(k) * g + m] =
                GDItriangleGetZ(found, k * g + m, pts.x.data(), pts.y.data(), pts.z.data(), grid[0] + m * grid[1],
                                grid[2] + k * grid[3]);
        // These pointers stay good because heights has its full size from the start and never
        // grows. Both vectors live until IDrawMesh returns, which copies the z values into its own
        // mesh.
        rows[static_cast<size_t>(k)] = &heights[static_cast<size_t>(k) * g];
    }
    // Freed only after the last height has been read from it.
    TriangulateFree(found);
    // IDrawMesh rebuilds the positions from the same starts and steps at which the heights were
    // computed.
    return IDrawMesh(d, area, nullptr, g, sY, nullptr, g, sX, rows.data(), sZ, grid[2], grid[3], grid[0], grid[1], 0,
                     palette, colour);
}

int IDraw3D(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx, const char *sX,
            const double *z, int cz, const char *sZ, int fTransposed, int palette, int colour, int style)
{
    if (!d || !x || !y || !z)
        return -1;
    int i;
    // As many z as y means scattered points (x, y, z). This test comes first, so a single x with
    // equal counts of y and z is also taken as points, not as a one-column grid.
    if (cz == cy) {
        i = style == -1 ? IDrawTriangulation(d, area, y, cy, sY, x, cx, sX, z, sZ, palette, colour)
                        : IDrawTriangulationGrid(d, area, y, cy, sY, x, cx, sX, z, sZ, palette, colour);
    } else if (static_cast<long long>(cy) * cx == cz) {
        // The flat z is cut into rows that suit IDrawMesh: with 3 y and 4 x, 12 values make 3 rows
        // of 4, or 4 rows of 3 when transposed. The product is tested in 64 bits to avoid
        // overflow.
        int r = fTransposed ? cx : cy, c = fTransposed ? cy : cx;
        std::vector<const double *> rows(static_cast<size_t>(r));
        for (int k = 0; k < r; ++k)
            rows[static_cast<size_t>(k)] = z + static_cast<size_t>(k) * c;
        i = IDrawMesh(d, area, y, cy, sY, x, cx, sX, rows.data(), sZ, 0, 1, 0, 1, fTransposed, palette, colour);
    } else {
        return -2;
    }
    // Style 2 is applied to the finished surface, whichever of the three builders made it.
    if (i >= 0 && style == 2) {
        SetDrawContour(d, i, nullptr, 10, 2);
        SetDrawPalette(d, i, -1);
    }
    return i;
}
