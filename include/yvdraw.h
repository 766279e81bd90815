/* Drawings: a device sheet, up to 36 areas and a list of drawing objects
 * (data series, surfaces, axes, lines and symbols, histograms, area records,
 * texts and legends), the table of open drawings, and the builders, setters
 * and lookups that hosts and the drawing built-ins use.  Object i is the i-th
 * in the list (0-based), -1 the last. */
#ifndef YVDRAW_H
#define YVDRAW_H

#include "yvdata.h"
#include "yvexport.h"
#include "yvgdi.h"
#include "yvstore.h"

YV_EXTERN_C_BEGIN

#define DRAW_MAX_DRAWINGS 100
#define DRAW_MAX_AREAS    36

/* Object types. */
enum {
    DRAW_EMPTY = 0,
    DRAW_DATA = 1,
    DRAW_AXIS = 2,
    DRAW_LINE = 4,
    DRAW_HIST = 5,
    DRAW_AREA = 6,
    DRAW_TEXT = 7,
    DRAW_LEGEND = 8
};

/* A point of a mesh: x, y, z, and w, which painting uses as scratch. */
typedef struct MeshPoint {
    double x, y, z, w;
} MeshPoint;

/* r x c points in one block; a point whose z is missing is a hole. */
typedef struct Mesh {
    int rows;
    int columns;
    MeshPoint **row;
    int *cellOrder;
    int cellCount;
} Mesh;

/* n triangles as rows of three vertex numbers into x, y and z vectors; a
 * negative number is a vertex outside the data. */
typedef struct TriangleSet {
    int count;
    double **indices;
    int *order;
    double *depths;
} TriangleSet;

typedef struct DrawDataPart {
    double *pY;
    int cObs;
    char *sY;
    double dYMin, dYMax, dXMin, dXMax, dZMin, dZMax;
    int iStyle; /* 0 line, 1 symbols, 2 both, 3 index lines, 4 index and symbols, 5 bars */
    int iSymbolSize;
    int iSymbolType;
    double dScale, dShift;
    double *pX;
    char *sX;
    double dXStep;
    int iFreq;
    double dIndexBase;
    int iReg, iRegKind, iRegColour, iRegLine;
    double *pZ;
    char *sZ;
    int iZMode; /* 1 sizes, 2 values, 3 bars, 4 bands, 5 high-low, 6 3-D, 7 fan, 256 mesh, 257 triangles */
    double dZFactor;
    int iZColour, iZLine;
    Mesh mesh;
    TriangleSet triangles;
    int iPalette;
    int iContourMode;
    int cContours;
    double *pContours;
    DsValue *hY, *hX, *hZ;
} DrawDataPart;

typedef struct DrawAxisPart {
    double dAnchor, dAnchor2;
    double dMin, dMax;
    double dFirstLarge, dLargeStep, dSmallStep;
    int iFreq;
    int iAxis; /* 0 y, 1 x, 2 z */
    int iFontSize, iAxisDiv, iTick;
    int fGrid, iGridColour, iGridLine, fZeros;
    int iAxisOption;
    int fAxisLine, iAxisCentre, iAxisLine4;
    int fAuto;
    int iRot;
    int iAnchorMode; /* 0 start of the other axis, 1 its end, 2 at dAnchor */
    int fHidden;
    int aiPixel[4];
    int iFormat; /* 0 linear, 1 ln, 2 log10, 3 standardised, 4 calendar */
    double dAxisLocation, dAxisScale;
} DrawAxisPart;

typedef struct DrawLinePart {
    double dX1, dY1, dZ1, dX2, dY2, dZ2;
    int iPX1, iPY1, iPX2, iPY2;
    int iSymbol; /* 5 a line, else a symbol type */
    int fPixel;
} DrawLinePart;

typedef struct DrawHistPart {
    double *pY;
    int cBars;
    double dBarFirst, dBarLast, dYMin, dYMax, dXMin, dXMax;
    int iHistStyle;
    DsValue *hY;
} DrawHistPart;

typedef struct DrawAreaPart {
    int iPX1, iPY1, iPX2, iPY2;
    double dXMin, dYMin, dXMax, dYMax, dZMin, dZMax;
    int fPixelBox, fXSet, fYSet, fZSet, f3D, fAreaBox;
    double adView[4]; /* azimuth, distance, elevation, twist */
    int fViewSet;
} DrawAreaPart;

typedef struct DrawTextPart {
    int iPX, iPY, iPX2, iPY2;
    double dX, dY, dZ;
    int iFont, iFontSize;
    int iTitle; /* 0 free, 1 area title, 2 x label, 3 y label, 4 z label */
    char *sText;
    int cText;
    int iTextWidth, iTextHeight;
    int iDirection;
    int fWorld;
} DrawTextPart;

typedef struct DrawLegendPart {
    int iPX, iPY;
    int aiPixel[4];
    int iFontSize;
    int fHide;
    int fLegendBox;
    int fLegendFit;
    int cLegendCols;
    int fResize;
} DrawLegendPart;

typedef struct DrawObject {
    int iArea;
    int iType;
    int iColour;
    int iLine;
    union {
        DrawDataPart data;
        DrawAxisPart axis;
        DrawLinePart line;
        DrawHistPart hist;
        DrawAreaPart area;
        DrawTextPart text;
        DrawLegendPart legend;
    } u;
} DrawObject;

typedef struct Drawing {
    GDIsheet *pSheet;
    ListCell *pFirst;
    ListCell *pLast;
    int cObjects;
    int iHandle;
    int cAreas;
    int cAreaCols;
    int cAreaRows;
    int fBox;
    int iMargin;
    int iPaperColour;
    int iAreaColour;
    int iMode;
    int iPrintModel;
    int iPaperPercent;
    char *sFileName;
} Drawing;

/* ---- Drawings ---- */

YV_EXPORT Drawing *DrawingOpen(void);
YV_EXPORT void DrawingClose(Drawing *d);
YV_EXPORT void DrawingSetFilename(Drawing *d, const char *name);
YV_EXPORT Drawing *FindDrawingByHandle(int handle);
YV_EXPORT void SetDrawingAreas(Drawing *d, int rows, int cols);
YV_EXPORT int IGetDrawingAreas(const Drawing *d);
YV_EXPORT GDIarea *GetDrawingArea(Drawing *d, int k);
YV_EXPORT int GetDrawingAreasLayout(const Drawing *d, int k, int *first, int *second);
YV_EXPORT int GetDrawingAreasLayoutIndex(const Drawing *d, int first, int second);
YV_EXPORT void FreeDrawArea(Drawing *d, int area);

/* ---- Objects ---- */

YV_EXPORT DrawObject *newDrawObject(Drawing *d, int area, int colour, int type);
YV_EXPORT void FreeDrawObject(DrawObject *o);
YV_EXPORT DrawObject *FindDrawObject(const Drawing *d, int i);
YV_EXPORT DrawObject *GetDrawObject(const Drawing *d, int area, int type, int k);
YV_EXPORT DrawObject *GetNextDrawObject(const Drawing *d, int area, int type, int k, ListCell **cursor, int *count);
YV_EXPORT int CountDrawObject(const Drawing *d, int area, int type);
YV_EXPORT int IGetDrawFreq(const Drawing *d, int area);
YV_EXPORT DsValue *StoreOrFindAndLease(const double *values, int n);

/* ---- Builders: the new object's index; -1 bad input, -2 no object ---- */

YV_EXPORT int iDrawVectorEx(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx,
                            const char *sX, int style, int colour, int fLabels, double xFirst, double xStep);
YV_EXPORT int IDrawVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx,
                          const char *sX, double xFirst, double xStep, int style, int colour);
YV_EXPORT int IDrawXVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x,
                           const char *sX, int style, int colour);
YV_EXPORT int IDrawTimeVector(Drawing *d, int area, const double *y, int cy, const char *sY, int year, int period,
                              int freq, int style, int colour);
YV_EXPORT int IDrawBar(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, double xFirst,
                       double xStep, int cx, const double *z, double factor, int fFlag, int zColour, int zLine,
                       int colour);
YV_EXPORT int IDrawTimeBar(Drawing *d, int area, const double *y, int cy, const char *sY, int year, int period,
                           int freq, const double *z, double factor, int fFlag, int zColour, int zLine, int colour);
YV_EXPORT int iDrawHist(Drawing *d, int area, const double *heights, int n, double xFirst, double xLast, int colour,
                        double barFirst, double barLast, double yMin, double yMax);
YV_EXPORT int IDrawHistogram(Drawing *d, int area, const double *y, int cy, double xFirst, double width, int colour,
                             int style);
/* A histogram of raw data (at least 3 values): bins bars from start to end,
 * or as many as the data suggest when bins < 1; standardised by mean and sd
 * when asked; counts cumulative unless fDensity, as proportions or a density
 * with fScale. */
YV_EXPORT int IDrawHist(Drawing *d, int area, const double *data, int n, int bins, double start, double end,
                        int fStandardise, double mean, double sd, int colour, int fDensity, int fScale);
YV_EXPORT int IDrawLine(Drawing *d, int area, double x1, double y1, double x2, double y2, int colour);
YV_EXPORT int IDrawPLine(Drawing *d, int area, int px1, int py1, int px2, int py2, int colour);
YV_EXPORT int IDrawSymbol(Drawing *d, int area, double x1, double y1, double x2, double y2, int symbol, int colour);
YV_EXPORT int IDrawSymbol3(Drawing *d, int area, double x1, double y1, double z1, double x2, double y2, double z2,
                           int symbol, int colour);
YV_EXPORT int IDrawPSymbol(Drawing *d, int area, int px1, int py1, int px2, int py2, int symbol, int colour);
YV_EXPORT int IDrawPText(Drawing *d, int area, const char *text, int px, int py, int font, int size, int title);
YV_EXPORT int IDrawTitle(Drawing *d, int area, const char *text);
YV_EXPORT int IDrawText(Drawing *d, int area, const char *text, double x, double y, int font, int size, int title);
YV_EXPORT int IDrawText3(Drawing *d, int area, const char *text, double x, double y, double z, int font, int size,
                         int title, int direction);
YV_EXPORT int IDrawPLegend(Drawing *d, int area, int px, int py, int fHide);
YV_EXPORT int IDrawAxis(Drawing *d, int area, int axis, double anchor, double min, double max, double firstLarge,
                        double largeStep, double smallStep, int freq);
YV_EXPORT int IDrawAxis3(Drawing *d, int area, int axis, double anchor, double anchor2, double min, double max,
                         double firstLarge, double largeStep, double smallStep, int freq);
YV_EXPORT int IDrawAxisAuto(Drawing *d, int area, int axis, int fShow, int anchorMode, double anchor);
YV_EXPORT int IDrawAxisAuto3(Drawing *d, int area, int axis, int fShow, int anchorMode, double anchor, double anchor2);
YV_EXPORT int IDrawMesh(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x, int nx,
                        const char *sX, const double *const *zRows, const char *sZ, double y0, double yStep, double x0,
                        double xStep, int fTransposed, int palette, int colour);
YV_EXPORT int IDrawTriangulation(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x, int nx,
                                 const char *sX, const double *z, const char *sZ, int palette, int colour);
YV_EXPORT int IDrawTriangulationGrid(Drawing *d, int area, const double *y, int ny, const char *sY, const double *x,
                                     int nx, const char *sX, const double *z, const char *sZ, int palette, int colour);
YV_EXPORT int IDraw3D(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x, int cx,
                      const char *sX, const double *z, int cz, const char *sZ, int fTransposed, int palette, int colour,
                      int style);
YV_EXPORT DrawObject *getArea(Drawing *d, int area, int f3D);
YV_EXPORT void setDrawArea(Drawing *d, int area, int px, int py, int w, int h, int fPixel, int fX, int fY, double zMin,
                           double zMax, int fZ, int fMerge, double xMin, double xMax, double yMin, double yMax);

/* ---- Setters on object i (-1 the last); an object of another type is
 * left alone ---- */

YV_EXPORT void SetDrawColour(Drawing *d, int i, int colour, int line);
YV_EXPORT void SetDrawVecSymbolUse(Drawing *d, int i, int style);
YV_EXPORT void SetDrawVecFreq(Drawing *d, int i, int freq);
YV_EXPORT void SetDrawVecScale(Drawing *d, int i, double scale, double shift);
YV_EXPORT void SetDrawVecMinMax(Drawing *d, int i, double min, double max);
YV_EXPORT void SetDrawPalette(Drawing *d, int i, int palette);
YV_EXPORT void SetDrawVecIndex(Drawing *d, int i, int which, double base);
YV_EXPORT void SetDrawVecZ(Drawing *d, int i, const double *z, int cz, const char *sZ, int mode, double factor,
                           int colour);
YV_EXPORT void SetDrawContour(Drawing *d, int i, const double *levels, int count, int mode);
YV_EXPORT void SetDrawAxisShow(Drawing *d, int i, int fShow);

/* ---- Rendering ---- */

/* Lays out the areas, completes ranges and default axes, and renders. */
YV_EXPORT void DrawDrawing(Drawing *d);
/* Renders with the ranges and axes as they stand. */
YV_EXPORT void RedrawDrawing(Drawing *d);
YV_EXPORT void DrawArea(Drawing *d, int area);
/* The paper height becomes factor times 10000. */
YV_EXPORT void ScaleDrawing(Drawing *d, double factor);
/* Numbered adjustments 0..26 of an object, an area or the drawing. */
YV_EXPORT void DrawAdjust(Drawing *d, int index, int code, double d0, double d1, double d2, double d3);
/* A series whose x values are Julian dates, with a calendar x axis. */
YV_EXPORT int IDrawDateVector(Drawing *d, int area, const double *y, int cy, const char *sY, const double *x,
                              const char *sX, int style, int colour);

/* ---- Graphics files ---- */

/* Writes the drawing as a graphics file: 1, or 0 when it has no objects or
 * the file cannot be written. */
YV_EXPORT int DrawingWrite(const char *name, Drawing *d);
/* Reads a graphics file into the drawing (a new one when null); null when
 * the file cannot be opened or is not a graphics file. */
YV_EXPORT Drawing *DrawingRead(Drawing *d, const char *name);
/* A new drawing from the graphics file of a name, rendered. */
YV_EXPORT Drawing *DrawingOpenFile(const char *name);

/* ---- Copies, hit tests and rescaling, for hosts (after rendering) ---- */

/* Copies every area of src into dst: area -1 puts each into a new area (and
 * an empty dst takes src's layout settings), another area merges them all
 * there without axes, area records and legends.  0 for a missing drawing. */
YV_EXPORT int FCopyDrawing(Drawing *dst, int area, const Drawing *src);
YV_EXPORT int FCopyDrawingArea(Drawing *dst, int area, const Drawing *src, int k);
/* The object under a pixel point, or null. */
YV_EXPORT DrawObject *DrawingAreaHitTest(const Drawing *d, int px, int py);
YV_EXPORT DrawObject *DrawingNearestAreaHitTest(const Drawing *d, int px, int py);
YV_EXPORT DrawObject *DrawingAxisHitTest(const Drawing *d, int px, int py);
YV_EXPORT DrawObject *DrawingTextHitTest(const Drawing *d, int px, int py);
YV_EXPORT DrawObject *DrawingLegendHitTest(const Drawing *d, int px, int py);
YV_EXPORT DrawObject *DrawingLineHitTest(const Drawing *d, int px, int py);
/* Rescales the series of an area to the data object ref (an object index):
 * shifted to its mean with fShift, scaled to its range with fScale. */
YV_EXPORT void DrawVectorScaling(Drawing *d, int area, int ref, int fShift, int fScale);

/* ---- Statistical plots ---- */

/* Time plots of k series (the i-th is series[index[i]] with an index array)
 * over observations t1..t2 of the sample, or one cross plot of two series
 * (mode 1: the first against the second; other modes but 0 and -2: the
 * reverse); returns the last builder result. */
YV_EXPORT int PlotData(Drawing *d, int area, const double *const *series, const int *index, int k,
                       const char *const *names, const SampleRecord *sample, int t1, int t2, int mode, int colour);
/* Actual and fitted values to the last estimation observation e and the
 * forecasts after it, with error bars from the forecasts' standard errors. */
YV_EXPORT int DrawFit(Drawing *d, int area, const double *fitted, const double *actual, const char *sFitted,
                      const char *sActual, const char *unused, int e, int t1, int t2, const double *se, double factor,
                      int fCross, int fIndex, double scale, const SampleRecord *sample);
YV_EXPORT void DrawSe(Drawing *d, int area, const double *values, const double *se, const char *name, int unused,
                      int t1, int t2, double factor, const SampleRecord *sample);
YV_EXPORT void DrawBoxPlot(Drawing *d, int area, const double *values, int count, const char *name, int colour);
/* Against 0 chi-squared, 1 F, 2 normal, 3 t, any other code uniform. */
YV_EXPORT void DrawQQ(Drawing *d, int area, const double *values, int count, const char *name, int distribution,
                      double p1, double p2);
YV_EXPORT void DrawDensity(Drawing *d, int area, const double *values, int count, const char *name, int fDensity,
                           int fHistogram, int fNormal, int fDistribution, int fStandardise, int bars, int colour);
/* In text mode (a negative area) the correlogram, the spectrum and the
 * periodogram print their values instead of drawing. */
YV_EXPORT void DrawCorrelogram(Drawing *d, int area, const double *values, int count, const char *name, int lags);
/* ACF and PACF bar plots with bands at +-2/sqrt(N); the PACF in the next
 * area unless fSame. Returns the number of areas used. */
YV_EXPORT int IDrawAcf(Drawing *d, int area, const double *values, int count, int lags, const char *name, int fAcf,
                       int fPacf, int fBand, int colour, int fSame);
YV_EXPORT int IDrawAcfCross(Drawing *d, int area, const double *x, const double *y, int count, int lags, const char *sX,
                            const char *sY, int fBand, int colour, int fSame);
YV_EXPORT void DrawSpectrum(Drawing *d, int area, const double *values, int count, const char *name, int lags,
                            int colour);
YV_EXPORT void DrawPeriodogram(Drawing *d, int area, const double *values, int t1, int t2, const char *name,
                               int colour);
/* The least-squares line of y on x (x on y with fSwap) kept within the data:
 * its x ends in xOut, its y ends in yOut; 1, or 0 when there is no line. */
YV_EXPORT int FRegressionLine(const double *x, double xStart, double xStep, const double *y, int count, int fSwap,
                              double *xOut, double *yOut);

/* ---- Queries ---- */

YV_EXPORT void AreaHasDateAxes(const Drawing *d, int area, int *x, int *y, int *z);
YV_EXPORT DrawObject *FindTitle(const Drawing *d, int area, int kind, int *index);

YV_EXTERN_C_END

#endif
