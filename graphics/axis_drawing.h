// Axis drawing: ticks, tick labels, grid lines and the positions of axis
// titles, for 2-D and 3-D areas alike. An axis runs along one world
// coordinate; an orientation code says which.
#ifndef YV_GRAPHICS_AXIS_DRAWING_H
#define YV_GRAPHICS_AXIS_DRAWING_H

#include <limits>
#include <vector>

// The world point of (v along the axis, a, b) by orientation code: 0 gives
// (a, v, b); 2 (a, b, v); 10 (b, v, a); 11 (v, b, a); 12 (b, a, v); every
// other code (v, a, b).
void XYZfromAxis(int code, double v, double a, double b, double *x, double *y, double *z);
void wToPXYZ(int code, int *px, int *py, double v, double a, double b);
void lineToXYZ(int code, double v, double a, double b);

// Minor ticks (dx, dy) in sheet units at tick + k step within from..to.
void plotTicks(int dx, int dy, int code, int mode, double loc, double scale, double a, double b, double tick,
               double from, double to, double step);

// One axis from (a, b) at v = min to v = max.
struct AxisSpec {
    double min, max;                                         // value range along the axis
    double step, minor;                                      // major and minor steps
    double first = std::numeric_limits<double>::quiet_NaN(); // first major tick; NaN: the minimum
    double a, b;                                             // the two other coordinates of the axis
    int code;                                                // orientation code
    int tickLength;                                          // sheet units
    int labelSize;                                           // font size of the labels
    int mode;          // transform: 0 linear, 1 ln, 2 log10, 3 standardised, 4 calendar
    double loc, scale; // location and scale of the standardised transform
    int frequency;     // periods a year of a time-series axis, else 0
    int fOtherSide;    // ticks and labels on the other side
    int fAxisLine;     // draw the axis line
};
// Draws an axis; a tick label that would overlap the one before it is left
// out, and so is one that would reach into the outline of a 3-D area's box
// or, read along an axis of it, is longer than the axis, and one that would
// overlap a label of another axis while collecting is on.
void GDIplotXYZaxis(const AxisSpec *axis);
// The order to draw the given axes of the current area in while collecting:
// as given, unless the labels of one would take the only places of
// another's (at a corner of a 3-D box), then the order that leaves the
// fewest axes without labels, and of those the shortest on the sheet.
std::vector<int> GDIaxisDrawingOrder(const AxisSpec *axes, int count);
// Turns collecting the labels shown on (for the axes of one area) or off,
// forgetting those collected.
void GDIcollectAxisLabels(bool on);
// While collecting: whether a text of the given width and size shown from
// (x, y) in the direction dir lies clear of every label collected, and
// inside the current area when asked, then clear of the places noted for
// its axes' labels too (it is then collected). Always true otherwise.
bool GDIclaimLabel(int x, int y, int width, int size, int dir, bool insideArea = true);
// While collecting: holds the box (x0, y0)-(x1, y1) of something placed
// before the labels are (a legend, a title of a flat area), so that every
// label claimed after it keeps clear of it. Nothing otherwise.
void GDIholdLabelBox(int x0, int y0, int x1, int y1);
// While collecting: notes the places the tick labels of the given axes of
// the current area may take (forgetting those of the area before), so that
// a text claimed inside the area (a contour label) gives way to them.
void GDInoteAxisLabelPlaces(const AxisSpec *axes, int count);

// The box, in sheet units, that the tick labels of an axis would cover.
struct AxisLabelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
};
AxisLabelBox GDIaxisLabelBox(const AxisSpec *axis);

// A span of a line on screen, in sheet units: its middle, the unit vector
// along it, the unit vector across it towards the side that is measured, and
// half its length.
struct LabelSpan {
    double ox, oy, tx, ty, nx, ny, half;
};
// How far across the line the tick labels of an axis that lie beside the
// span reach: the greatest distance of a corner of such a label from the
// line, towards the side measured; -1e9 when no label lies beside the span.
double GDIaxisLabelReach(const AxisSpec *axis, const LabelSpan &span);

// The edge of the current 3-D area's box that the axis of x (0), y (1) or
// z (2) is drawn along when it is placed by the view: an edge on the
// outline of the box on the sheet, so that its tick labels stand outside
// the box (of x and y the edge on the floor, or on the top where the floor
// has none on the outline; of z the vertical edge more to the left). Gives the axis's two other coordinates, (y, z) for x, (x, z)
// for y and (x, y) for z.
void GDIoutlineEdge3(int axis, double *a, double *b);

// Grid lines at the labelled ticks of an axis (on a logarithmic axis those
// its labels take), from the axis's own (a, b) to (a1, b1).
void GDIplotXYZgrid(const AxisSpec *axis, double a1, double b1);

// The position and direction of a 2-D axis title: side 2 below the area,
// side 3 left of it.
int GDIgetLabelPos(int width, int size, int side, int room, int *x, int *y);
// While collecting: marks the current area's axes drawn, so that the titles
// placed after them go beside the tick labels drawn (until the next area's
// places are noted).
void GDImarkAxisLabelsDrawn();
// The length that a title of the given size of axis 0 (x), 1 (y) or 2 (z)
// of the current 3-D area can have along the edge it goes beside within the
// room (x0, y0, x1, y1) (the sheet when null).
long long GDIgetXYZlabelRoom(int size, int axis, const int *room);
// The box on the sheet that the title of axis 0 (x), 1 (y) or 2 (z) of the
// current 3-D area wants: beside the edge its axis stands on, beyond the tick
// labels of the axes given, wherever that is (the layout makes room for it).
AxisLabelBox GDIgetXYZlabelWish(int width, int size, int axis, const AxisSpec *labels, int count);
// The position and direction of the title of axis 0 (x), 1 (y) or 2 (z) of a
// 3-D area, beyond the tick labels of the axes given that lie beside it and,
// while collecting labels, clear of those collected: beside the edge its axis
// stands on within the room (x0, y0, x1, y1) of the area, else anywhere in
// that room clear of the box and of those labels; in either, nearer its own
// axis's labels than any other's, however wide the texts are drawn. Once the
// area's axes are marked drawn, the labels are those they drew. With
// cramped, a title with no such place takes none and *cramped is set (so
// that it can be tried smaller); without, it goes beside its edges anywhere
// on the sheet and is held where it goes.
int GDIgetXYZlabelPos(int width, int size, int axis, int *x, int *y, const AxisSpec *labels = nullptr, int count = 0,
                      const int *room = nullptr, bool *cramped = nullptr);

#endif
