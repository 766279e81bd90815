// The device sheet: its code buffer of chained blocks, its 36 areas with their
// world-to-sheet mappings, the conversions through the current area, and the
// missing-value rule of the graphics.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/intmath.h"
#include "graphics/device_internal.h"
#include "yvnan.h"

namespace {

GDIsheet *s_pSheet = nullptr;

constexpr double kMaxValue = 1e200;

// The last entry of a block stays empty, so a block holds one code less.
constexpr int kCodesPerBlock = GDI_BLOCK_CODES - 1;

// Sheet coordinates of points far outside the sheet (or missing) are held at
// +-1e9: drawing code adds offsets to them, which must not overflow an int.
constexpr double kFar = 1e9;
int FarClamped(double v)
{
    if (!(v > -kFar))
        return static_cast<int>(-kFar);
    return v < kFar ? static_cast<int>(v) : static_cast<int>(kFar);
}

GDIblock *NewBlock() { return static_cast<GDIblock *>(std::calloc(1, sizeof(GDIblock))); }

void FreeTexts(GDIblock *b)
{
    for (GDIcode &code : b->codes)
        if (code.op == GDI_TEXT_OUT || code.op == GDI_TEXT_TO)
            std::free(code.u.text);
}

void ClipWholeSheet(GDIsheet *sheet)
{
    sheet->clipX0 = 0;
    sheet->clipY0 = 0;
    sheet->clipX1 = sheet->width - 1;
    sheet->clipY1 = sheet->height - 1;
}

// An area's box on the sheet (pixels) and in world units.
void SetPixelBox(GDIarea *area, int px0, int py0, int px1, int py1)
{
    area->px0 = px0;
    area->py0 = py0;
    area->px1 = px1;
    area->py1 = py1;
}

void SetWorldBox(GDIarea *area, double x0, double y0, double x1, double y1)
{
    area->x0 = x0;
    area->y0 = y0;
    area->x1 = x1;
    area->y1 = y1;
}

} // namespace

// ---- Sheet and buffer --------------------------------------------------------

GDIsheet *GDIopenSheet(void)
{
    GDIsheet *sheet = static_cast<GDIsheet *>(std::calloc(1, sizeof(GDIsheet)));
    GDIblock *first = NewBlock();
    if (!sheet || !first) {
        std::free(sheet);
        std::free(first);
        return nullptr;
    }
    sheet->first = sheet->current = first;
    sheet->width = GDI_SHEET_WIDTH;
    sheet->height = GDI_SHEET_HEIGHT;
    s_pSheet = sheet;
    for (int i = GDI_AREAS - 1; i >= 0; --i)
        GDIdefineArea(i, 0, 0, GDI_SHEET_WIDTH - 1, GDI_SHEET_HEIGHT - 1, 0, 0, 1, 1);
    ClipWholeSheet(sheet);
    sheet->color = 1;
    return sheet;
}

void GDIsetSheet(GDIsheet *sheet) { s_pSheet = sheet; }

GDIsheet *GDIgetSheet(void) { return s_pSheet; }

void GDIclearSheet(GDIsheet *sheet)
{
    if (!sheet)
        return;
    GDIblock *rest = sheet->first->next;
    while (rest) {
        GDIblock *next = rest->next;
        FreeTexts(rest);
        std::free(rest);
        rest = next;
    }
    FreeTexts(sheet->first);
    *sheet->first = GDIblock{};
    sheet->current = sheet->first;
    sheet->used = 0;
    sheet->penX = sheet->penY = 0;
    sheet->color = 1;
    sheet->pathFill = 0;
    // The cleared sheet itself, not whichever sheet is current: clearing one
    // drawing's sheet must not change the clipping of another.
    ClipWholeSheet(sheet);
}

void GDIcloseSheet(GDIsheet *sheet)
{
    if (!sheet)
        return;
    for (GDIblock *b = sheet->first; b;) {
        GDIblock *next = b->next;
        FreeTexts(b);
        std::free(b);
        b = next;
    }
    std::free(sheet);
}

int fGDIcheckSpace(GDIsheet *sheet, int n)
{
    if (sheet->used < GDI_BLOCK_CODES - n)
        return 1;
    GDIblock *b = NewBlock();
    if (!b)
        return 0;
    b->next = sheet->current->next;
    sheet->current->next = b;
    sheet->current = b;
    sheet->used = 0;
    return 1;
}

GDIcode *GDIappendCode(GDIsheet *sheet, int op)
{
    if (sheet->used >= kCodesPerBlock && !fGDIcheckSpace(sheet, 1))
        return nullptr;
    GDIcode *code = &sheet->current->codes[sheet->used++];
    code->op = static_cast<uint32_t>(op);
    return code;
}

void ADDGDICODE(GDIsheet *sheet, int op, int x, int y)
{
    if (GDIcode *code = GDIappendCode(sheet, op)) {
        code->u.p.x = x;
        code->u.p.y = y;
    }
}

// ---- Areas and mapping -------------------------------------------------------

void GDIsetAreaMapping(GDIarea *area, double x0, double y0, double x1, double y1)
{
    area->originX = x0;
    area->originY = y0;
    area->pixelsPerUnitX = (area->px1 - area->px0) / (x1 - x0);
    area->pixelsPerUnitY = (area->py1 - area->py0) / (y1 - y0);
    area->worldPerPixelX = (area->x1 - area->x0) / (area->px1 - area->px0);
    area->worldPerPixelY = (area->y1 - area->y0) / (area->py1 - area->py0);
}

void GDIdefineArea(int i, int px0, int py0, int px1, int py1, double x0, double y0, double x1, double y1)
{
    GDIsheet *sheet = s_pSheet;
    if (!sheet || i < 0 || i >= GDI_AREAS)
        return;
    GDIarea *area = &sheet->areas[i];
    sheet->area = area;
    if (px0 < 0)
        return;
    bool pixelsFit = px0 < px1 && px1 <= sheet->width && 0 <= py0 && py0 < py1 && py1 <= sheet->height;
    if (!pixelsFit || !(x0 < x1) || !(y0 < y1))
        return;
    SetPixelBox(area, px0, py0, px1, py1);
    SetWorldBox(area, x0, y0, x1, y1);
    area->z0 = area->z1 = 0;
    area->f3d = 0;
    GDIsetAreaMapping(area, x0, y0, x1, y1);
    ClipWholeSheet(sheet);
}

void GDIredefineArea(double x0, double y0, double x1, double y1)
{
    if (!s_pSheet || !(x0 < x1) || !(y0 < y1))
        return;
    GDIarea *area = s_pSheet->area;
    SetWorldBox(area, x0, y0, x1, y1);
    GDIsetAreaMapping(area, x0, y0, x1, y1);
}

void GDIpredefineArea(int px0, int py0, int px1, int py1)
{
    if (!s_pSheet || px0 >= px1 || py0 >= py1)
        return;
    GDIarea *area = s_pSheet->area;
    SetPixelBox(area, px0, py0, px1, py1);
    GDIsetAreaMapping(area, area->x0, area->y0, area->x1, area->y1);
}

int GDIsetArea(int i)
{
    if (!s_pSheet || i < 0 || i >= GDI_AREAS)
        return 0;
    s_pSheet->area = &s_pSheet->areas[i];
    ClipWholeSheet(s_pSheet);
    return s_pSheet->area->f3d;
}

int IGDIgetArea(double *x0, double *x1, double *y0, double *y1, double *z0, double *z1)
{
    if (!s_pSheet)
        return 0;
    const GDIarea *a = s_pSheet->area;
    *x0 = a->x0;
    *x1 = a->x1;
    *y0 = a->y0;
    *y1 = a->y1;
    *z0 = a->z0;
    *z1 = a->z1;
    return static_cast<int>(a - s_pSheet->areas);
}

int IGDIpgetArea(int *px0, int *py0, int *px1, int *py1)
{
    if (!s_pSheet)
        return 0;
    const GDIarea *a = s_pSheet->area;
    *px0 = a->px0;
    *py0 = a->py0;
    *px1 = a->px1;
    *py1 = a->py1;
    return static_cast<int>(a - s_pSheet->areas);
}

void GDIgetAreaZmapping(double *a, double *b)
{
    if (!s_pSheet)
        return;
    *a = s_pSheet->area->zMapA;
    *b = s_pSheet->area->zMapB;
}

// A grid of at least one row and column and a gap in range, on the sheet
// (or on one of the standard size before there is one).
static void NormalGrid(int *rows, int *cols, int *gap, int *width, int *height)
{
    *rows = *rows < 1 ? 1 : *rows;
    *cols = *cols < 1 ? 1 : *cols;
    *gap = GDIclampGap(*gap);
    *width = s_pSheet ? s_pSheet->width : GDI_SHEET_WIDTH;
    *height = s_pSheet ? s_pSheet->height : GDI_SHEET_HEIGHT;
}

void GDIgridCell(int rows, int cols, int gap, int k, int cell[4])
{
    int width, height;
    NormalGrid(&rows, &cols, &gap, &width, &height);
    int w = (width - gap) / cols - gap, h = (height - gap) / rows - gap;
    int r = k / cols, c = k % cols;
    cell[0] = gap / 4 + gap + c * (w + gap);
    cell[2] = cell[0] + w - gap / 4;
    cell[3] = height - gap - r * (gap + h);
    cell[1] = cell[3] - h;
}

void GDIgridRoom(int rows, int cols, int gap, int k, int room[4])
{
    int width, height, cell[4];
    NormalGrid(&rows, &cols, &gap, &width, &height);
    GDIgridCell(rows, cols, gap, k, cell);
    int r = k / cols, c = k % cols;
    room[0] = c == 0 ? 0 : cell[0] - (gap + gap / 4);
    // On the right the room ends where the next column's begins: its
    // margin holds that column's labels of y.
    room[2] = c == cols - 1 ? width : cell[2];
    room[1] = r == rows - 1 ? 0 : cell[1] - gap;
    room[3] = r == 0 ? height : cell[3] + gap;
}

void GDIsetAreas(int rows, int cols, int gap)
{
    if (!s_pSheet)
        return;
    int width, height;
    NormalGrid(&rows, &cols, &gap, &width, &height);
    // Only the first GDI_AREAS areas are kept.
    for (int k = 0; k < GDI_AREAS && k < static_cast<long long>(rows) * cols; ++k) {
        int cell[4];
        GDIgridCell(rows, cols, gap, k, cell);
        GDIdefineArea(k, cell[0], cell[1], cell[2], cell[3], 0, 0, 1, 1);
    }
}

void GDIclipArea(int f)
{
    GDIsheet *sheet = s_pSheet;
    if (!sheet)
        return;
    if (f == 0) {
        ClipWholeSheet(sheet);
        return;
    }
    // The part of the area on the sheet: an area may reach far beyond it,
    // and what is drawn there is never seen.
    sheet->clipX0 = std::max(sheet->area->px0, 0);
    sheet->clipY0 = std::max(sheet->area->py0, 0);
    sheet->clipX1 = std::min(sheet->area->px1, sheet->width);
    sheet->clipY1 = std::min(sheet->area->py1, sheet->height);
}

// ---- Conversions ---------------------------------------------------------------

void GDIwToP(double x, double y, int *px, int *py)
{
    if (!s_pSheet) {
        *px = *py = 0;
        return;
    }
    const GDIarea *a = s_pSheet->area;
    *px = FarClamped(std::trunc((x - a->originX) * a->pixelsPerUnitX) + a->px0);
    *py = FarClamped(std::trunc((y - a->originY) * a->pixelsPerUnitY) + a->py0);
}

void GDIpToW(int px, int py, double *x, double *y)
{
    if (!s_pSheet) {
        *x = *y = 0;
        return;
    }
    const GDIarea *a = s_pSheet->area;
    *x = (px - a->px0) / a->pixelsPerUnitX + a->originX;
    *y = (py - a->py0) / a->pixelsPerUnitY + a->originY;
}

void GDIwlenToP(double dx, double dy, int *pdx, int *pdy)
{
    if (!s_pSheet) {
        *pdx = *pdy = 0;
        return;
    }
    *pdx = FarClamped(std::trunc(dx * s_pSheet->area->pixelsPerUnitX));
    *pdy = FarClamped(std::trunc(dy * s_pSheet->area->pixelsPerUnitY));
}

double GDIplenToX(int p) { return s_pSheet ? p * s_pSheet->area->worldPerPixelX : 0; }
double GDIplenToY(int p) { return s_pSheet ? p * s_pSheet->area->worldPerPixelY : 0; }

// ---- Missing values --------------------------------------------------------------

double DGDIgetMisval(void) { return DNaN(); }
double DGDIgetMaxval(void) { return kMaxValue; }
int IsGDImisval(double x) { return std::isnan(x) || std::fabs(x) > kMaxValue; }
