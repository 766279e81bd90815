/* The graphics device layer: a sheet of device codes in 36 mapped areas.
 *
 * Drawing code calls the primitives below, which append codes to the current
 * sheet's code buffer; writers (PostScript) and hosts replay the buffer.
 * Sheet units are integers on a 15000 x 10000 sheet whose y axis grows
 * upwards.  Coordinates are held in 32 bits, so a scaled drawing never wraps.
 * All state is process-wide and single-threaded. */
#ifndef YVGDI_H
#define YVGDI_H

#include <stdint.h>
#include <stdio.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- Device codes ---- */

enum {
    GDI_EMPTY = 0,        /* unused slot; readers skip it */
    GDI_MOVE = 1,         /* x, y: move to an absolute point */
    GDI_RMOVE = 2,        /* dx, dy: relative move */
    GDI_LINE = 3,         /* x, y: line from the current point */
    GDI_RLINE = 4,        /* dx, dy: relative line */
    GDI_BOX = 5,          /* x, y: outline box from the current point */
    GDI_LINE_TYPE = 6,    /* line style 0..15 */
    GDI_LINE_WIDTH = 7,   /* width in sheet units */
    GDI_COLOR = 8,        /* colour index */
    GDI_COLOR_FILL = 9,   /* rgb: fill colour of the next filled path */
    GDI_TEXT_DIR = 10,    /* degrees; 360: horizontal, ending at the point */
    GDI_TEXT_FONT = 11,   /* font 0..15, size */
    GDI_TEXT_OUT = 12,    /* text at the last moved-to point */
    GDI_TEXT_TO = 13,     /* text at the current point, advancing */
    GDI_SYMBOL_CHAR = 14, /* character of the Symbol font, size */
    GDI_CHAR = 15,        /* character of the current font */
    GDI_TAB = 16,         /* tab-column step 0..3, value */
    GDI_SYMBOL = 18,      /* 18 + s, s = 0..11: symbol of width x, height y */
    GDI_BEGIN_PATH = 31,
    GDI_END_PATH = 32 /* fill mode: 0 outline, 1 fill, 2 fill and outline */
};

#define GDI_BLOCK_CODES  256
#define GDI_AREAS        36
#define GDI_SHEET_WIDTH  15000
#define GDI_SHEET_HEIGHT 10000

/* One device code: the opcode with two coordinates, an RGB word (red in the
 * low byte) or a text that the code owns. */
typedef struct GDIcode {
    uint32_t op;
    union {
        struct {
            int32_t x, y;
        } p;
        uint32_t rgb;
        char *text;
    } u;
} GDIcode;

/* A block of the code buffer; only entries 0..254 are filled, so the last
 * one of every block stays empty. */
typedef struct GDIblock {
    struct GDIblock *next;
    GDIcode codes[GDI_BLOCK_CODES];
} GDIblock;

/* One area: a pixel box and a world box that define a linear mapping, and
 * the 3-D view that the 3-D mapping sets. */
typedef struct GDIarea {
    int32_t px0, py0, px1, py1;
    double x0, y0, x1, y1;
    double z0, z1;
    double worldPerPixelX, worldPerPixelY;
    double originX, originY;
    double pixelsPerUnitX, pixelsPerUnitY;
    double zMapA, zMapB;
    int32_t f3d;
    double eye[3];
    double azimuth, distance, elevation, twist;
    double mapping[9];
    double rotation[9];
} GDIarea;

typedef struct GDIsheet {
    GDIblock *first;
    GDIblock *current;
    int32_t used;
    GDIarea areas[GDI_AREAS];
    GDIarea *area;
    int32_t penX, penY;
    int32_t clipX0, clipY0, clipX1, clipY1;
    int32_t color;
    int32_t pathFill;
    int32_t font, fontSize;
    int32_t textDirection;
    int32_t width, height;
} GDIsheet;

/* ---- Sheet and buffer ---- */

YV_EXPORT GDIsheet *GDIopenSheet(void);
YV_EXPORT void GDIsetSheet(GDIsheet *sheet);
/* The current sheet, or null. */
YV_EXPORT GDIsheet *GDIgetSheet(void);
YV_EXPORT void GDIclearSheet(GDIsheet *sheet);
YV_EXPORT void GDIcloseSheet(GDIsheet *sheet);
/* Room for n more codes in the current block, chaining a new block when
 * needed: 1, or 0 when memory runs out. */
YV_EXPORT int fGDIcheckSpace(GDIsheet *sheet, int n);
YV_EXPORT void ADDGDICODE(GDIsheet *sheet, int op, int x, int y);

/* ---- Areas and mapping ---- */

YV_EXPORT void GDIdefineArea(int i, int px0, int py0, int px1, int py1, double x0, double y0, double x1, double y1);
YV_EXPORT void GDIsetAreaMapping(GDIarea *area, double x0, double y0, double x1, double y1);
YV_EXPORT void GDIredefineArea(double x0, double y0, double x1, double y1);
YV_EXPORT void GDIpredefineArea(int px0, int py0, int px1, int py1);
YV_EXPORT int GDIsetArea(int i);
YV_EXPORT int IGDIgetArea(double *x0, double *x1, double *y0, double *y1, double *z0, double *z1);
YV_EXPORT int IGDIpgetArea(int *px0, int *py0, int *px1, int *py1);
YV_EXPORT void GDIgetAreaZmapping(double *a, double *b);
YV_EXPORT void GDIsetAreas(int rows, int cols, int gap);
YV_EXPORT void GDIclipArea(int f);

/* ---- Conversions through the current area (truncated toward zero) ---- */

YV_EXPORT void GDIwToP(double x, double y, int *px, int *py);
YV_EXPORT void GDIpToW(int px, int py, double *x, double *y);
YV_EXPORT void GDIwlenToP(double dx, double dy, int *pdx, int *pdy);
YV_EXPORT double GDIplenToX(int p);
YV_EXPORT double GDIplenToY(int p);

/* ---- Primitives in sheet units ---- */

YV_EXPORT void GDIpmoveTo(int x, int y);
YV_EXPORT void GDIprmoveTo(int dx, int dy);
YV_EXPORT void GDIprlineTo(int dx, int dy);
YV_EXPORT void GDIpboxTo(int x, int y);
YV_EXPORT void GDIplineTo(int x, int y);
YV_EXPORT void GDIplineToNoClip(int x, int y);
YV_EXPORT void GDIlineType(int t);
YV_EXPORT void GDIlineWidth(int w);
YV_EXPORT void GDIcolor(int c);
YV_EXPORT void GDIcolorFill(uint32_t rgb);
YV_EXPORT void GDIsetPathFill(int mode);
YV_EXPORT int GDIgetPathFill(void);
YV_EXPORT void GDIbeginPath(void);
YV_EXPORT void GDIendPath(void);
YV_EXPORT void GDItextDirection(int degrees);
YV_EXPORT void GDItextFont(int font, int size);
YV_EXPORT void GDItextout(const char *text);
YV_EXPORT void GDItextTo(const char *text);
YV_EXPORT void GDItextTable(int step, int value);
YV_EXPORT void GDIpsymbol(int s, int w, int h);
YV_EXPORT void GDIpsymbolTo(int s, int dx, int dy);
YV_EXPORT void GDIareaFill(int px0, int py0, int px1, int py1);
YV_EXPORT void GDIprect(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
YV_EXPORT void GDIptriangle(int x0, int y0, int x1, int y1, int x2, int y2);
YV_EXPORT int GDIpixelIsInside(int x, int y);
YV_EXPORT void GDIboxArea(void);

/* ---- Primitives in world units ---- */

YV_EXPORT void GDImoveTo(double x, double y);
YV_EXPORT void GDIlineTo(double x, double y);
YV_EXPORT void GDIsymbolTo(int s, double w, double h);

/* ---- Missing values: NaN or beyond 1e200 leave a gap ---- */

YV_EXPORT double DGDIgetMisval(void);
YV_EXPORT double DGDIgetMaxval(void);
YV_EXPORT int IsGDImisval(double x);

/* ---- Three-dimensional areas ---- */

/* Makes the current area 3-D (only when z0 < z1) with the eye point given. */
YV_EXPORT void GDImakeArea3D(double ex, double ey, double ez, double z0, double z1);
YV_EXPORT void GDInewViewSettings(double azimuth, double distance, double elevation, double twist);
YV_EXPORT void GDIgetViewSettings(double *azimuth, double *distance, double *elevation, double *twist);
/* The rotation of a view from its azimuth, elevation and twist. */
YV_EXPORT void UpdateViewPoint(GDIarea *view);
/* Refits the current area's 2-D mapping to its projected box. */
YV_EXPORT void Update3Dmapping(void);
/* Projects a world point of an area in place (z becomes the view depth). */
YV_EXPORT void worldToScreen3(const GDIarea *area, double *x, double *y, double *z);
YV_EXPORT void GDIworldToScreen3(double *x, double *y, double *z);
YV_EXPORT void GDImoveTo3(double x, double y, double z);
YV_EXPORT void GDIlineTo3(double x, double y, double z);
YV_EXPORT void GDIwToP3(double x, double y, double z, int *px, int *py);
YV_EXPORT void GDIpToW3(int px, int py, double *x, double *y, double *z);
/* Direction in whole degrees of the line between two projected points. */
YV_EXPORT int GDIgetTextDir3(double x0, double y0, double z0, double x1, double y1, double z1);
/* The colour a fraction t of the way from c0 to c1, per channel. */
YV_EXPORT int GDIcolorGradient(int c0, int c1, double t);
YV_EXPORT double GDIplaneViewCosAngle(const double eye[3], const double p1[3], const double p2[3], const double p3[3],
                                      const double q[3]);
/* The faces of a box that the selector selects (0 all, else those turned
 * to the eye for a positive selector), filled (lines 0) or as edges. */
YV_EXPORT void GDIdrawBox3(int selector, int lines, double x0, double y0, double z0, double x1, double y1, double z1);
YV_EXPORT void GDIgetBoxEndXY(double x0, double y0, double z0, double x1, double y1, double z1, int selector,
                              double *xEnd, double *yEnd);
YV_EXPORT void GDIboxArea3(int selector);
YV_EXPORT void GDIfillArea3(void);

/* ---- Text layout ---- */

/* Lays out a text with its markup at the pen, in the sheet's text direction
 * and font size, starting in font 0; draws it with fDraw.  lines and width
 * (each may be null) receive the line count and the widest line in sheet
 * units; returns the distance the line breaks moved down. */
YV_EXPORT int GDItextMetrics(const char *text, int *lines, int *width, int fDraw);
YV_EXPORT int GDItext(const char *text);
/* GDItext of a UTF-8 text: characters beyond Latin-1 become '?'. */
YV_EXPORT int GDItextA(const char *text);
/* Width of a character in 1/300 of the font size (fonts 7 and up read font
 * 0; codes outside 32..255 are 200 wide). */
YV_EXPORT int getCharWidth(int c, int font);
/* Drops an accent left pending by the last text (tests). */
YV_EXPORT void GDItextForgetAccent(void);

/* ---- PostScript and EPS output ---- */

/* Writes the sheet as EPS (fEps) or full-page PostScript in colour model
 * 0..3 (any other value: the print model of the graphics settings); 1, or 0
 * when the file cannot be opened. */
YV_EXPORT int GDIsaveAsPostScriptFile(const char *name, const GDIsheet *sheet, int fEps, int model);
/* The device codes of a sheet as PostScript lines. */
YV_EXPORT void GDIprintSheet(FILE *stream, const GDIsheet *sheet);
/* A PostScript string literal: parentheses and backslashes escaped, bytes
 * from 128 up as three octal digits. */
YV_EXPORT void putStringT(FILE *stream, const char *text);

YV_EXTERN_C_END

#endif
