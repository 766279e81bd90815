/* The graphics settings record: the defaults that new drawings and objects
 * take, the line styles, colours, symbols and palettes, and the PostScript
 * print model and page.  One record for the whole process, initialised on
 * first use. */
#ifndef YVGDIAUTO_H
#define YVGDIAUTO_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

#define GDI_STYLES     16
#define GDI_LINE_MODES 4
#define GDI_PALETTES   8

/* Colours are R + 256 G + 65536 B. */
typedef struct GDIauto {
    int iMargin;
    int iPaperColour;
    int fBox;
    int fGridX;
    int fGridY;
    int iGridColour;
    int iGridLine;
    int iFont;
    int iFontSize;
    int iAxisFontSize;
    int iAxisDiv;
    int iAxisTick;
    int fAxisLineX;
    int fAxisLineY;
    int iAxisCentre;
    int iAxisLine4;
    int fAxisZeros;
    int aiAxisFormat[4];
    int fLegendBox;
    int cLegendCols;
    int fLegendHide;
    int fLegendResize;
    int iLegendFontSize;
    int iHistStyle;
    int fStyle2d;
    int fStyle3d;
    int iPrintModel;
    int iPrintPage;
    int fLandscape;
    int iPageWidth, iPageHeight;
    int iMode;
    int aiSymbolType[GDI_STYLES];
    int aiSymbolSize[GDI_STYLES];
    int aiLineType[GDI_LINE_MODES][GDI_STYLES];
    int aiLineWidth[GDI_LINE_MODES][GDI_STYLES];
    int aiLineOn[GDI_LINE_MODES][GDI_STYLES];
    int aiLineOff[GDI_LINE_MODES][GDI_STYLES];
    int aiColour[GDI_STYLES];
    int aiPaletteMin[GDI_PALETTES];
    int aiPaletteMax[GDI_PALETTES];
} GDIauto;

/* ---- The record ---- */

YV_EXPORT void InitGDIauto(void);
/* Resets rec (the current record when null): fLayout the layout fields,
 * fLines the line styles, symbols, colours and palettes. */
YV_EXPORT void ResetGDIauto(GDIauto *rec, int fLayout, int fLines);
YV_EXPORT void ResetGDIautoPalette(GDIauto *rec);
YV_EXPORT void SetGDIauto(const GDIauto *rec);
YV_EXPORT GDIauto *GetGDIauto(void);
/* Forgets the record, so that the next use starts from the defaults (tests). */
YV_EXPORT void GDIautoForget(void);

/* ---- Layout ---- */

YV_EXPORT void SetGDIautoMargin(int margin);
YV_EXPORT int GetGDIautoMargin(void);
YV_EXPORT void SetGDIautoPaperColor(int rgb);
YV_EXPORT int GetGDIautoPaperColor(void);
YV_EXPORT void SetGDIautoHisto(int style);
YV_EXPORT int GetGDIautoHisto(void);
YV_EXPORT void SetGDIautoBox(int box, int gridX, int gridY);
YV_EXPORT void GetGDIautoBox(int *box, int *gridX, int *gridY);
YV_EXPORT int FGetGDIautoBox(void);
YV_EXPORT void SetGDIautoGrid(int colour, int line);
YV_EXPORT void GetGDIautoGrid(int *colour, int *line);
YV_EXPORT void SetGDIautoAxis(int fontSize, int div, int tick);
YV_EXPORT void GetGDIautoAxis(int *fontSize, int *div, int *tick);
YV_EXPORT int GetGDIautoAxisFontSize(void);
YV_EXPORT int GetGDIautoAxisDiv(void);
YV_EXPORT int GetGDIautoAxisTick(void);
YV_EXPORT void SetGDIautoAxisLine(int x, int y, int centre, int fourth);
YV_EXPORT void GetGDIautoAxisLine(int *x, int *y, int *centre, int *fourth);
YV_EXPORT int IGetGDIautoAxisCentre(void);
YV_EXPORT void SetGDIautoAxisZeros(int f);
YV_EXPORT int GetGDIautoAxisZeros(void);
YV_EXPORT void SetGDIautoAxisFormat(int width, int precision, int flag1, int flag2);
YV_EXPORT void GetGDIautoAxisFormat(int *width, int *precision, int *flag1, int *flag2);
YV_EXPORT void SetGDIautoLegend(int box, int columns);
YV_EXPORT void GetGDIautoLegend(int *box, int *columns);
YV_EXPORT void SetGDIautoLegendHide(int f);
YV_EXPORT int FGetGDIautoLegendHide(void);
YV_EXPORT void SetGDIautoLegendResize(int f);
YV_EXPORT int FGetGDIautoLegendResize(void);
YV_EXPORT void SetGDIautoLegendFontSize(int size);
YV_EXPORT int IGetGDIautoLegendFontSize(void);
YV_EXPORT void SetGDIautoFont(int font, int size);
YV_EXPORT void GetGDIautoFont(int *font, int *size);
YV_EXPORT int SetGDIautoPrintModel(int model);
YV_EXPORT void GetGDIautoPrintModel(int *model);
YV_EXPORT void SetGDIautoPrintPage(int page, int landscape, int width, int height);
YV_EXPORT void GetGDIautoPrintPage(int *page, int *landscape, int *width, int *height);
YV_EXPORT void SetGDIautoStyle2d(int f);
YV_EXPORT int GetGDIautoStyle2d(void);
YV_EXPORT void SetGDIautoStyle3d(int f);
YV_EXPORT int GetGDIautoStyle3d(void);

/* ---- Symbols: packed as type * 256 + size ---- */

YV_EXPORT void SetGDIautoSymbol(int i, int type, int size);
YV_EXPORT void SetGDIautoSymbolValue(int i, int packed);
YV_EXPORT void GetGDIautoSymbol(int i, int *type, int *size);
YV_EXPORT int GetGDIautoSymbolValue(int i);

/* ---- Line modes and line styles: packed as width * 2^24 + on * 2^16 +
 * off * 2^8 + type ---- */

YV_EXPORT int SetGDIautoMode(int mode);
YV_EXPORT int GetGDIautoMode(void);
YV_EXPORT void SetGDIautoModeLine(int mode, int i, int type, int width, int on, int off);
YV_EXPORT void SetGDIautoLine(int i, int type, int width, int on, int off);
/* Line style i of a mode (mode 0 outside 0..3, style 0 outside 0..15); each
 * pointer may be null; returns the off length. */
YV_EXPORT int GetGDIautoModeLine(int mode, int i, int *type, int *width, int *on, int *off);
YV_EXPORT int GetGDIautoLine(int i, int *type, int *width, int *on, int *off);
YV_EXPORT void SetGDIautoModeLineValue(int mode, int i, int packed);
YV_EXPORT void SetGDIautoLineValue(int i, int packed);
YV_EXPORT int GetGDIautoModeLineValue(int mode, int i);
YV_EXPORT int GetGDIautoLineValue(int i);
YV_EXPORT int GetGDIautoModeDottedLine(int mode);
YV_EXPORT int GetGDIautoDottedLine(void);

/* ---- Colours and palettes ---- */

YV_EXPORT void SetGDIautoModeColorValue(int mode, int i, int rgb);
/* Colour i as an RGB word (colour 2 outside 0..15); with fGray, colours 0..7
 * are black and 8..15 their gray. */
YV_EXPORT int GetGDIautoModeColorValue(int fGray, int i);
YV_EXPORT void GetGDIautoModePalette(int mode, int i, int *high, int *low);
YV_EXPORT void SetGDIautoModePalette(int mode, int i, int high, int low);
YV_EXPORT void GetGDIautoPalette(int i, int *high, int *low);
YV_EXPORT void SetGDIautoPalette(int i, int high, int low);

/* ---- Options and the settings script ---- */

YV_EXPORT void SetDrawOptions(int code, int i1, int i2, int i3, int i4, int i5);
YV_EXPORT void WriteGDIautoAsBatch(const GDIauto *rec, int fLayout, int unread, int iLines, int fPalette);

YV_EXTERN_C_END

#endif
