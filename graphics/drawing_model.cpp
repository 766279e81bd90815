// Drawings and their objects: the table of open drawings, opening and
// closing, area layouts, the object list with its lookups, freeing what
// objects own, stored vectors shared by lease, and the setters on objects.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/axis_scaling.h"
#include "graphics/drawing_internal.h"
#include "graphics/series_plots.h"
#include "graphics/surfaces.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace {

// Keeps each drawing as a linked list of typed objects and offers the calls that find, change and
// free them. DrawingOpen pairs a drawing with a device sheet and enters it in this table,
// newDrawObject appends zeroed objects to its list, and the setters reach them again by list index
// through FindDrawObject. An object emptied by FreeDrawObject stays in the list as DRAW_EMPTY, so
// the indexes of the others hold until DrawingClose frees the cells. Data vectors are held by
// lease: StoreOrFindAndLease obtains one and EndLease gives it back.
Drawing *s_apDrawings[DRAW_MAX_DRAWINGS];
// Counts up with each drawing opened, so a handle is not reused after its drawing closes;
// DrawResetForTests sets it back to 0.
int s_nextHandle = 0;

// Colour indexes above 15 fold into 2..15.
int FoldColour(int colour) { return colour > 15 ? (colour - 2) % 14 + 2 : colour; }

// Takes the handle by reference so that it is null afterwards; a second call on the same field
// then does nothing instead of ending the lease twice.
void EndLease(DsValue *&h)
{
    if (h)
        StopDataLease(h);
    h = nullptr;
}

// Visits the objects in list order, emptied ones included, so a visitor has to test iType itself.
// The next cell is read after the visit, so a visitor must not free cells.
template <class Visit>
void ForEachObject(const Drawing *d, Visit visit)
{
    if (!d || !d->pFirst)
        return;
    for (ListCell *c = d->pFirst; c != ListEnd(); c = c->next)
        visit(static_cast<DrawObject *>(c->item));
}

} // namespace

// The copy comes from malloc and is released with std::free. Null also comes back when memory runs
// out.
char *DrawCopyText(const char *text)
{
    if (!text || !*text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// The slot is cleared before the close, and the loop holds references, so the table is emptied
// while it is walked.
void DrawResetForTests()
{
    for (Drawing *&d : s_apDrawings)
        if (d) {
            Drawing *open = d;
            d = nullptr;
            DrawingClose(open);
        }
    s_nextHandle = 0;
}

// ---- Drawings ----------------------------------------------------------------

Drawing *DrawingOpen(void)
{
    GDIsheet *sheet = GDIopenSheet();
    if (!sheet)
        return nullptr;
    // The defaults are initialised before GetGDIauto hands them out below; the new drawing starts
    // from them.
    InitGDIauto();
    Drawing *d = static_cast<Drawing *>(std::calloc(1, sizeof(Drawing)));
    if (!d) {
        GDIcloseSheet(sheet);
        return nullptr;
    }
    const GDIauto *a = GetGDIauto();
    d->pSheet = sheet;
    // The list is empty while pFirst equals ListEnd(); a null pFirst means there is no list, and
    // the methods here then refuse the drawing.
    d->pFirst = d->pLast = ListInit();
    d->iHandle = s_nextHandle++;
    d->fBox = a->fBox;
    d->iMargin = a->iMargin;
    d->iPaperColour = a->iPaperColour;
    d->iMode = a->iMode;
    d->iPrintModel = a->iPrintModel;
    d->iPaperPercent = 100;
    // Takes the first free slot. The table serves the lookup by handle and the test reset; callers
    // who hold the pointer do not depend on it.
    for (Drawing *&slot : s_apDrawings)
        if (!slot) {
            slot = d;
            break;
        }
    return d;
}

// Frees everything the drawing owns, in the order table slot, objects, file name, sheet, drawing.
// The pointer and all object pointers taken from it are dead afterwards. Null is ignored.
void DrawingClose(Drawing *d)
{
    if (!d)
        return;
    for (Drawing *&slot : s_apDrawings)
        if (slot == d)
            slot = nullptr;
    if (d->pFirst) {
        for (ListCell *c = d->pFirst; c != ListEnd();) {
            // The next cell is fetched first because the current one is freed in this pass.
            ListCell *next = c->next;
            auto *o = static_cast<DrawObject *>(c->item);
            // Releases what the object owns; the object and its list cell are separate blocks and
            // follow.
            FreeDrawObject(o);
            std::free(o);
            std::free(c);
            c = next;
        }
    }
    std::free(d->sFileName);
    // The current sheet is dropped before it is closed, or the device layer would keep pointing at
    // a closed sheet.
    if (GDIgetSheet() == d->pSheet)
        GDIsetSheet(nullptr);
    GDIcloseSheet(d->pSheet);
    std::free(d);
}

void DrawingSetFilename(Drawing *d, const char *name)
{
    if (!d)
        return;
    std::free(d->sFileName);
    d->sFileName = DrawCopyText(name);
}

Drawing *FindDrawingByHandle(int handle)
{
    for (Drawing *d : s_apDrawings)
        if (d && d->iHandle == handle)
            return d;
    return nullptr;
}

// The product is formed in long long so that large counts cannot overflow before the comparison.
// Refused values leave the old layout in place; 0 is accepted.
void SetDrawingAreas(Drawing *d, int rows, int cols)
{
    if (!d || rows < 0 || cols < 0 || static_cast<long long>(rows) * cols > DRAW_MAX_AREAS)
        return;
    d->cAreaRows = rows;
    d->cAreaCols = cols;
}

int IGetDrawingAreas(const Drawing *d) { return d ? d->cAreas : 0; }

GDIarea *GetDrawingArea(Drawing *d, int k)
{
    // Bounded twice: by the areas in use and by the size of the sheet's own array.
    if (!d || k < 0 || k >= d->cAreas || k >= GDI_AREAS)
        return nullptr;
    return &d->pSheet->areas[k];
}

// Finds the k-th pair whose product holds all areas: j runs upward and its partner is areas / j
// rounded up. For 3 areas the pairs are (1,3), (2,2) and (3,1), numbered 0, 1 and 2. Returns 0
// past the last pair, which is what ends the loop in GetDrawingAreasLayoutIndex.
int GetDrawingAreasLayout(const Drawing *d, int k, int *first, int *second)
{
    if (!d || k < 0)
        return 0;
    int areas = d->cAreas, index = 0;
    for (int j = 1; j <= areas; ++j) {
        int other = (areas + j - 1) / j;
        if (j * other > DRAW_MAX_AREAS)
            continue;
        // Pairs over DRAW_MAX_AREAS were passed over above and take no number.
        if (index++ == k) {
            *first = j;
            *second = other;
            return 1;
        }
    }
    return 0;
}

int GetDrawingAreasLayoutIndex(const Drawing *d, int first, int second)
{
    int a, b;
    for (int k = 0; GetDrawingAreasLayout(d, k, &a, &b); ++k)
        if (a == first && b == second)
            return k;
    return -1;
}

// Empties the objects of one area and moves the later areas down by one: freeing area 1 of 3 turns
// area 2 into area 1. The emptied objects keep their area number, but lookups by type no longer
// match them, and object indexes do not shift.
void FreeDrawArea(Drawing *d, int area)
{
    if (!d || area < 0 || area >= d->cAreas)
        return;
    ForEachObject(d, [&](DrawObject *o) {
        if (o->iArea == area)
            FreeDrawObject(o);
        else if (o->iArea > area)
            --o->iArea;
    });
    --d->cAreas;
}

// ---- Objects -------------------------------------------------------------------

DrawObject *newDrawObject(Drawing *d, int area, int colour, int type)
{
    if (!d || !d->pFirst || area < 0 || area >= DRAW_MAX_AREAS)
        return nullptr;
    auto *o = static_cast<DrawObject *>(std::calloc(1, sizeof(DrawObject)));
    if (!o)
        return nullptr;
    // Both blocks are obtained before the list is touched, so a failed allocation leaves the
    // drawing as it was.
    ListCell *cell = static_cast<ListCell *>(std::malloc(sizeof(ListCell)));
    if (!cell) {
        std::free(o);
        return nullptr;
    }
    cell->next = ListEnd();
    cell->item = o;
    if (d->pFirst == ListEnd())
        d->pFirst = cell;
    else
        d->pLast->next = cell;
    d->pLast = cell;
    ++d->cObjects;
    // The number of areas grows to include the highest one used: an object in area 4 of an empty
    // drawing makes five areas.
    d->cAreas = std::max(d->cAreas, area + 1);
    o->iArea = area;
    o->iType = type;
    o->iColour = o->iLine = FoldColour(colour);
    return o;
}

// Releases what the object's part of the union owns, chosen by iType, and marks it DRAW_EMPTY. The
// struct stays allocated. A repeated call finds the new type and frees nothing more.
void FreeDrawObject(DrawObject *o)
{
    if (!o)
        return;
    switch (o->iType) {
    case DRAW_HIST:
        EndLease(o->u.hist.hY);
        break;
    case DRAW_TEXT:
        std::free(o->u.text.sText);
        o->u.text.sText = nullptr;
        o->u.text.cText = 0;
        break;
    case DRAW_DATA: {
        DrawDataPart &v = o->u.data;
        std::free(v.sY);
        std::free(v.sX);
        std::free(v.sZ);
        v.sY = v.sX = v.sZ = nullptr;
        EndLease(v.hY);
        EndLease(v.hX);
        EndLease(v.hZ);
        // These point into the vectors whose leases have just ended, so they must not outlive
        // them.
        v.pY = v.pX = v.pZ = nullptr;
        MeshFree(&v.mesh);
        std::free(v.pContours);
        v.pContours = nullptr;
        TriangleFree(&v.triangles);
        break;
    }
    default:
        break;
    }
    o->iType = DRAW_EMPTY;
}

// Index -1 means the object last added; other indexes are positions in the list, counting emptied
// objects. The walk starts at the front, so the cost grows with i.
DrawObject *FindDrawObject(const Drawing *d, int i)
{
    if (!d || !d->pFirst || d->pFirst == ListEnd() || i >= d->cObjects || i < -1)
        return nullptr;
    if (i == -1)
        return static_cast<DrawObject *>(d->pLast->item);
    ListCell *c = d->pFirst;
    for (int k = 0; k < i && c != ListEnd(); ++k)
        c = c->next;
    return c != ListEnd() ? static_cast<DrawObject *>(c->item) : nullptr;
}

// Lets a caller step through matching objects without starting over: cursor and count carry over
// between calls while k rises by one. Start with a null cursor and a count of 0. After k = 0 the
// count is 1, and the call with k = 1 resumes at the cell after the match. Null ends the walk and
// resets the cursor.
DrawObject *GetNextDrawObject(const Drawing *d, int area, int type, int k, ListCell **cursor, int *count)
{
    if (!d || !d->pFirst)
        return nullptr;
    for (ListCell *c = *cursor ? *cursor : d->pFirst; c != ListEnd(); c = c->next) {
        auto *o = static_cast<DrawObject *>(c->item);
        if (o->iArea != area || o->iType != type)
            continue;
        if (++*count == k + 1) {
            *cursor = c->next;
            return o;
        }
    }
    *cursor = nullptr;
    return nullptr;
}

DrawObject *GetDrawObject(const Drawing *d, int area, int type, int k)
{
    ListCell *cursor = nullptr;
    int count = 0;
    return GetNextDrawObject(d, area, type, k, &cursor, &count);
}

int CountDrawObject(const Drawing *d, int area, int type)
{
    int n = 0;
    ForEachObject(d, [&](DrawObject *o) { n += o->iArea == area && o->iType == type; });
    return n;
}

int IGetDrawFreq(const Drawing *d, int area)
{
    int freq = 0;
    ForEachObject(d, [&](DrawObject *o) {
        if (o->iArea == area && o->iType == DRAW_DATA)
            freq = std::max(freq, o->u.data.iFreq);
    });
    return freq;
}

// An equal vector already stored is shared under a new lease rather than stored again. The caller
// keeps the handle and later ends its lease.
DsValue *StoreOrFindAndLease(const double *values, int n)
{
    if (!values || n <= 0)
        return HDsEmptyValue();
    if (DsValue *h = FindDsVector(values, n, nullptr)) {
        StartDataLease(h);
        return h;
    }
    return StoreDsVector(values, n);
}

// Holds because newDrawObject appends and emptied objects are still counted.
int DrawObjectIndex(const Drawing *d) { return d->cObjects - 1; }

// ---- Setters -------------------------------------------------------------------

namespace {

// Gives null for a wrong index or an object of another type, which is why the setters built on it
// quietly do nothing then.
DrawDataPart *DataObject(Drawing *d, int i)
{
    DrawObject *o = FindDrawObject(d, i);
    return o && o->iType == DRAW_DATA ? &o->u.data : nullptr;
}

bool ShowsSymbols(int style) { return style == 1 || style == 2 || style == 4; }

} // namespace

void SetDrawColour(Drawing *d, int i, int colour, int line)
{
    if (DrawObject *o = FindDrawObject(d, i)) {
        if (colour >= 0)
            o->iColour = FoldColour(colour);
        if (line >= 0)
            o->iLine = line;
    }
}

void SetDrawVecSymbolUse(Drawing *d, int i, int style)
{
    if (DrawDataPart *v = DataObject(d, i))
        v->iStyle = style >= 0 && style <= 5 ? style : 0;
}

void SetDrawVecFreq(Drawing *d, int i, int freq)
{
    if (DrawDataPart *v = DataObject(d, i))
        v->iFreq = freq;
}

void SetDrawVecScale(Drawing *d, int i, double scale, double shift)
{
    if (DrawDataPart *v = DataObject(d, i)) {
        v->dScale = scale;
        v->dShift = shift;
    }
}

void SetDrawVecMinMax(Drawing *d, int i, double min, double max)
{
    DrawObject *o = FindDrawObject(d, i);
    if (!o)
        return;
    if (o->iType == DRAW_DATA) {
        // The range can grow but not shrink here; fmin and fmax also pass over a NaN argument.
        o->u.data.dYMin = std::fmin(o->u.data.dYMin, min);
        o->u.data.dYMax = std::fmax(o->u.data.dYMax, max);
    } else if (o->iType == DRAW_HIST) {
        o->u.hist.dYMin = std::fmin(o->u.hist.dYMin, min);
        o->u.hist.dYMax = std::fmax(o->u.hist.dYMax, max);
    }
}

void SetDrawPalette(Drawing *d, int i, int palette)
{
    if (DrawDataPart *v = DataObject(d, i))
        v->iPalette = palette;
}

// Switches the style to an index form, keeping symbols where the old style showed them: which 1
// turns style 2 into 4 and style 0 into 3. Styles 3, 4 and 5 are the ones saved with a base.
void SetDrawVecIndex(Drawing *d, int i, int which, double base)
{
    DrawDataPart *v = DataObject(d, i);
    if (!v)
        return;
    if (which == 0)
        v->iStyle = ShowsSymbols(v->iStyle) ? 2 : 0;
    else if (which == 1)
        v->iStyle = ShowsSymbols(v->iStyle) ? 4 : 3;
    else if (which == 2)
        v->iStyle = v->pX ? 3 : 5;
    // A missing base counts as 0, and the y range is lowered to take it in: a range of 2 to 5 with
    // base 0 becomes 0 to 5.
    v->dIndexBase = IsGDImisval(base) ? 0 : base;
    v->dYMin = std::fmin(v->dYMin, v->dIndexBase);
}

void SetDrawVecZ(Drawing *d, int i, const double *z, int cz, const char *sZ, int mode, double factor, int colour)
{
    DrawObject *o = FindDrawObject(d, i);
    // z must cover every observation; of a longer vector the first cObs values are used.
    if (!o || o->iType != DRAW_DATA || !z || o->u.data.cObs > cz)
        return;
    DrawDataPart &v = o->u.data;
    EndLease(v.hZ);
    v.hZ = StoreOrFindAndLease(z, v.cObs);
    v.pZ = GetDsVectorData(v.hZ);
    std::free(v.sZ);
    v.sZ = DrawCopyText(sZ);
    v.iZMode = mode;
    double lo, hi;
    switch (mode) {
    case 2:
        v.iSymbolSize = GetGDIauto()->iFontSize;
        break;
    case 6:
        if (sZ && *sZ)
            IDrawPText(d, o->iArea, sZ, 0, 0, -1, -1, -4);
        getArea(d, o->iArea, 1);
        GetGDImatExtremes(&v.pZ, 1, v.cObs, &v.dZMin, &v.dZMax, nullptr, nullptr);
        break;
    case 5:
        GetGDImatExtremes(&v.pZ, 1, v.cObs, &lo, &hi, nullptr, nullptr);
        v.dYMin = std::fmin(v.dYMin, lo);
        v.dYMax = std::fmax(v.dYMax, hi);
        break;
    case 1:
        // The x range widens when the area is laid out: dXMin is also the
        // series' first x.
        v.dYMax += 0.05 * (v.dYMax - v.dYMin);
        // Uses the maximum just raised: 0 to 100 becomes -5.25 to 105.
        v.dYMin -= 0.05 * (v.dYMax - v.dYMin);
        break;
    default:
        v.dZFactor = factor;
        v.iZColour = v.iZLine = colour;
        // The sign of factor chooses the centre of the bars and its size their length; a negative
        // one measures from 0.
        DrawWidenToBars(v, std::fabs(factor), factor < 0);
        break;
    }
}

// Applies to meshes and needs at least two levels. Given levels are copied; without them, mode 2
// computes them from the z range, and other modes store no array, just the count.
void SetDrawContour(Drawing *d, int i, const double *levels, int count, int mode)
{
    DrawDataPart *v = DataObject(d, i);
    if (!v || v->iZMode != kZModeMesh || count <= 1)
        return;
    double *copy = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(count)));
    if (!copy)
        return;
    if (levels) {
        std::memcpy(copy, levels, sizeof(double) * static_cast<size_t>(count));
    } else if (mode == 2) {
        double lo = v->dZMin, hi = v->dZMax, first, step, minor;
        GDIniceDataArea(1000, &lo, &hi, 0, 1, 0, &first, &step, &minor, 0, 0, 60);
        // Starts at the low end and stops one step short of the high end: 5 levels over 0 to 10
        // are 0, 2, 4, 6 and 8.
        for (int k = 0; k < count; ++k)
            copy[k] = lo + k * (hi - lo) / count;
    } else {
        std::free(copy);
        copy = nullptr;
    }
    // The old levels go once the new ones are ready, so a failed allocation above keeps them.
    std::free(v->pContours);
    v->pContours = copy;
    v->cContours = count;
    v->iContourMode = mode;
}

void SetDrawAxisShow(Drawing *d, int i, int fShow)
{
    DrawObject *o = FindDrawObject(d, i);
    if (o && o->iType == DRAW_AXIS)
        o->u.axis.fHidden = !fShow;
}

// ---- Queries -------------------------------------------------------------------

void AreaHasDateAxes(const Drawing *d, int area, int *x, int *y, int *z)
{
    // Flags are set but not cleared, so the caller zeroes them first. A null pointer skips that
    // axis.
    ForEachObject(d, [&](DrawObject *o) {
        if (o->iArea != area || o->iType != DRAW_AXIS || o->u.axis.iFormat != kAxisCalendar)
            return;
        int *flag = o->u.axis.iAxis == 1 ? x : o->u.axis.iAxis == 0 ? y : z;
        if (flag)
            *flag = 1;
    });
}

DrawObject *FindTitle(const Drawing *d, int area, int kind, int *index)
{
    DrawObject *found = nullptr;
    int k = 0;
    ForEachObject(d, [&](DrawObject *o) {
        if (!found && o->iArea == area && o->iType == DRAW_TEXT && o->u.text.iTitle == kind) {
            found = o;
            if (index)
                *index = k;
        }
        // Counts all objects, not just texts, so the index fits FindDrawObject.
        ++k;
    });
    return found;
}
