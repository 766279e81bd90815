// Axis scaling: nice steps for plain numbers, time-series axes (years with a
// fraction for the period) and calendar axes (Julian day numbers), and the
// value transforms of logarithmic and standardised axes.
#ifndef YV_GRAPHICS_AXIS_SCALING_H
#define YV_GRAPHICS_AXIS_SCALING_H

#include <vector>

// Axis transform codes.
enum AxisTransform { kAxisLinear = 0, kAxisLn = 1, kAxisLog10 = 2, kAxisStandardised = 3, kAxisCalendar = 4 };

// A nice step for about n intervals; min and max widened to multiples of it.
void getDataScale(double *min, double *max, int n, double *step);

// Calendar scaling of Julian days; each output but min, max and step may be
// null.
void getJulianScale(double *min, double *max, int n, double *step, double *minor, double *firstLabel,
                    double *lastLabel);

// Scaling of one axis of an area whose axis is length sheet units long:
// frequency -1 calendar dates, below 1 plain numbers, else a time series of
// that many periods a year. With fAdjust the range itself changes.
void GDIniceDataArea(int length, double *min, double *max, int frequency, int fAdjust, int fShift, double *firstTick,
                     double *step, double *minor, int fCentre, int labelLength, int tickUnit);

// Scaling of a transformed axis running from tMin to tMax (transformed).
void getAxisNewScale(int mode, double *lo, double *hi, double origin, double labelSpacing, double minorSpacing,
                     double *first, double *step, double *minor, double *factor, int *ticks, double a, double b,
                     double tMin, double tMax);

// The ticks of a logarithmic axis from lo to hi (untransformed values,
// 0 < lo < hi) on which a decade takes decadeLength sheet units and two
// labels need at least spacing units: labels at every decade, or at 1, 2 and
// 5 times a decade (or at every mantissa 1..9) when there is room, or every
// few decades when there is not; within less than one decade, nice linear
// steps. Two labels are never closer than spacing on the log scale (one label
// is all an axis too short for two gets). Minor ticks mark the values
// between them that fit.
struct LogTicks {
    std::vector<double> labels, minor;
};
LogTicks GetLogAxisTicks(double lo, double hi, double decadeLength, double spacing);

// A calendar date: year, month and day.
struct AxisDate {
    int y, m, d;
};

// The date of the day a Julian day falls on (its fraction, the time, dropped).
AxisDate DateOf(double jd);

// A value on a transformed axis, and back.
double dAxVal(int mode, double v, double a, double b);
double dAxValInv(int mode, double v, double a, double b);

#endif
