// Series plotting into the current area of the current sheet, and the
// extremes and histogram bins that size plots. A series is n values with an x
// vector, or with x[i] = x0 + i dx when x is null; optional vectors are null
// when absent. Points with a missing value are skipped.
#ifndef YV_GRAPHICS_SERIES_PLOTS_H
#define YV_GRAPHICS_SERIES_PLOTS_H

// One path through the valid points; after a gap a move with fBreak, else a
// line across it.
void GDIplotLine(const double *x, double x0, double dx, const double *y, int n, const double *z, int fBreak);
// A vertical line from hi[i] to lo[i] at each x.
void GDIplotHiLo(const double *x, double x0, double dx, const double *hi, int n, const double *lo);
// Symbol 0..11 of a fixed size, or of sizes[i], at each point.
void GDIplotSymbols(const double *x, double x0, double dx, const double *y, int n, int symbol, int size,
                    const double *sizes, const double *z);
// The number values[i] written at each point in font 0 of the size given.
void GDIplotValues(const double *x, double x0, double dx, const double *y, int n, const double *values, int fontSize);
// Error bars (fBars) or bands of y +- factor |error|; caps of the half-width
// given in sheet units.
void GDIplotBar(const double *x, double x0, double dx, const double *y, int n, const double *errors, double factor,
                int fBars, int capHalfWidth);
// A fan of count nested filled bands y +- widths[k] error, coloured from one
// colour to another (the widths default to normal quantiles for 10%..90%).
void GDIplotRiver(const double *x, double x0, double dx, const double *y, int n, const double *errors,
                  const double *widths, int count, int colourFrom, int colourTo);
// A vertical line per point to y + offsets[i], or to the base without
// offsets; caps of the width given in sheet units.
void GDIplotIndex(const double *x, double x0, double dx, const double *y, const double *offsets, int n, double base,
                  int capWidth, const double *z);
// Histogram bars of bins heights over xStart..xEnd from the base.
void GDIPlotHist(const double *heights, int bins, double xStart, double xEnd, double base, int fillColour, int fillRgb,
                 int colour, int lineType, int position, int seriesCount);
// Bin counts: cumulative unless fDensity; with fScale proportions or a
// density.
void GDIGetHistogram(const double *data, int n, double *counts, int bins, int fDensity, int fScale, double start,
                     double width, double mean, double sd);
// The number of histogram bins, their start and width, and the data's mean
// and standard deviation; 0 when the data hardly vary.
int IGetGDIbarInfo(const double *data, int n, int maxBins, double factor, double power, double *start, double *width,
                   int fStandardise, double *mean, double *sd);
// Extremes and moments of the valid values of a matrix; 1 when a valid value
// has no valid neighbour in its row.
int GetGDImatExtremes(const double *const *rows, int rowCount, int colCount, double *min, double *max, double *mean,
                      double *variance);
// The range of y +- factor |error| (y taken as 0 when null).
void GetGDIvecBarExtremes(const double *y, int n, const double *errors, double factor, double *min, double *max);
// Decimal digits after the first "." of a number's text.
int GDIcountNumPrecision(const char *text);

#endif
