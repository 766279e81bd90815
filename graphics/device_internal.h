// What the files of the device layer share: the append of one code.
#ifndef YV_GRAPHICS_DEVICE_INTERNAL_H
#define YV_GRAPHICS_DEVICE_INTERNAL_H

#include <string>

#include "yvgdi.h"

// A new code of the given opcode at the end of the sheet's buffer, chaining a
// block when the current one is full; null when memory runs out (the code is
// then dropped).
GDIcode *GDIappendCode(GDIsheet *sheet, int op);

// A UTF-8 text in Latin-1, the code of the sheet and its fonts: characters
// beyond Latin-1 become '?'; bytes that do not form UTF-8 are taken as
// Latin-1 already.
std::string GDILatin1FromUtf8(const char *text);

// A sheet coordinate computed from values that may come from a file, held at
// +-1e9 so that adding offsets to it cannot overflow an int.
inline int GDIclampCoordinate(long long v)
{
    return v < -1000000000LL ? -1000000000 : v > 1000000000LL ? 1000000000 : static_cast<int>(v);
}

// The gap between the areas of a grid (a margin from a program or a file):
// 0 to the sheet's width. A wider gap leaves areas that are refused, never
// sums that overflow.
inline int GDIclampGap(int gap) { return gap < 0 ? 0 : gap > GDI_SHEET_WIDTH ? GDI_SHEET_WIDTH : gap; }

// The pixel box of area k of a grid of rows by cols areas with a gap between
// them (x0, y0, x1, y1), and the room around it its labels and titles may
// take: the margin on its left (where its labels of y go), the margins above
// and below, up to the next column on its right, the sheet's edges for the
// outer areas.
void GDIgridCell(int rows, int cols, int gap, int k, int cell[4]);
void GDIgridRoom(int rows, int cols, int gap, int k, int room[4]);

#endif
