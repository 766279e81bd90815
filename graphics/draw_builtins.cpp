// The drawing built-ins: each turns its arguments into drawing requests for
// the installed drawing call-back (one request per row of a data matrix for
// the matrix forms), or into a window command; and the registrar of the
// drawing package, which also installs the default back end.
#include <algorithm>
#include <cstring>

#include "graphics/draw_backend.h"
#include "graphics/drawing_internal.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "yvext.h"
#include "yvhost.h"

namespace {

using namespace builtin;

// Matches the sheet's 36 areas; the forms that give each row its own area stop there.
constexpr int kAreas = 36;
// Default colour index of the first row; later rows count up from it where they share an area.
constexpr int kFirstIndex = 2;

// One drawing request, its unread parts empty.
struct Request {
    // Must be spelled exactly as doYvDraw compares it, since an unknown type draws nothing there
    // and is simply answered with 0.
    const char *type;
    int area = 0;
    const double *y = nullptr;
    int cy = 0;
    const char *sY = nullptr;
    const double *x = nullptr;
    int cx = 0;
    const char *sX = nullptr;
    const double *z = nullptr;
    int cz = 0;
    const char *sZ = nullptr;
    int code = 0;
    int index = 0;
    // Six is what Density sends, the longest list. Ints does not check the length, so a longer
    // list needs a larger array here; the same holds for the seven doubles of Axis3.
    int ints[6] = {};
    int cInts = 0;
    double doubles[7] = {};
    int cDoubles = 0;

    explicit Request(const char *t) : type(t) { }
    // The data and names still belong to the arguments, so a request is sent before the built-in
    // returns. Empty lists go out as null with count 0, which the default back end reads as zeros.
    int Send() const
    {
        return YvDraw(type, area, y, cy, sY, x, cx, sX, z, cz, sZ, code, index, cInts ? ints : nullptr, cInts,
                      cDoubles ? doubles : nullptr, cDoubles);
    }
    void Ints(std::initializer_list<int> v)
    {
        cInts = 0;
        for (int i : v)
            ints[cInts++] = i;
    }
    void Doubles(std::initializer_list<double> v)
    {
        cDoubles = 0;
        for (double d : v)
            doubles[cDoubles++] = d;
    }
};

// Only an argument left out takes the default; one that is given goes through IntArg, whatever its
// value.
int IntOr(YvValue *args, int count, int i, int otherwise) { return i < count ? IntArg(args, i) : otherwise; }
double DoubleOr(YvValue *args, int count, int i, double otherwise)
{
    return i < count ? DoubleArg(args, i) : otherwise;
}

// A matrix argument; one with rows but no columns (which holds no row
// storage) counts as one without rows, so that no row is ever drawn from it.
const YvValue &MatrixOf(YvValue *args, int i)
{
    // The return value is not used: the fields below are read from args[i] itself, so this call
    // has to come first.
    MatrixArg(args, i);
    // Zeroed, so its row count is 0 and loops over it do nothing; static, so the returned
    // reference outlives the call.
    static const YvValue s_noRows{};
    return args[i].w2 > 0 && args[i].mat ? args[i] : s_noRows;
}

// The name of row i from a names argument: element i of an array when it is a
// string, else the string itself for every row, else none.
const char *RowName(YvValue *args, int count, int arg, int i)
{
    if (arg >= count)
        return nullptr;
    const YvValue &v = args[arg];
    if (Is(&v, YVT_STRING))
        return v.str;
    if (Is(&v, YVT_ARRAY) && i < v.w1 && Is(&v.arr[i], YVT_STRING))
        return v.arr[i].str;
    // An array shorter than the matrix leaves the later rows unnamed: with two names and three
    // rows, row 2 gets none.
    return nullptr;
}

// A string argument when it is one (an optional x name), else none.
const char *StringOrNone(YvValue *args, int count, int i)
{
    return i < count && Is(&args[i], YVT_STRING) ? args[i].str : nullptr;
}

// The whole matrix as one vector, row by row.
const double *WholeMatrix(const YvValue &m) { return m.w1 > 0 && m.w2 > 0 ? m.mat[0] : nullptr; }

void SetResult(YvValue *rtn, int v) { YvValSetInt(rtn, v); }

// ---- one request per row -------------------------------------------------------

void fnDraw(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    double start = DoubleOr(args, count, 2, 1.0), step = DoubleOr(args, count, 3, 1.0);
    // Stays 0 for a matrix without rows; otherwise the result is that of the last row's request,
    // since each row overwrites it.
    int result = 0;
    for (int i = 0; i < m.w1; ++i) {
        Request r("Vector");
        r.area = area;
        r.y = m.mat[i];
        r.cy = m.w2;
        r.index = kFirstIndex + i;
        r.Doubles({start, step});
        result = r.Send();
    }
    SetResult(rtn, result);
}

void fnDrawMatrix(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    double start = DoubleOr(args, count, 3, 1.0), step = DoubleOr(args, count, 4, 1.0);
    // Without a base the rows count from 2 as in fnDraw; with base 5, row 2 gets index 7.
    int style = IntOr(args, count, 5, 0), base = IntOr(args, count, 6, kFirstIndex);
    int result = 0;
    for (int i = 0; i < m.w1; ++i) {
        Request r("Vector");
        r.area = area;
        r.y = m.mat[i];
        r.cy = m.w2;
        r.sY = RowName(args, count, 2, i);
        r.code = style;
        r.index = base + i;
        r.Doubles({start, step});
        result = r.Send();
    }
    SetResult(rtn, result);
}

// A matrix of one column does not count as dates; the callers then read the arguments from that
// place on as year, period and frequency.
bool IsDateMatrix(YvValue *args, int count, int i) { return i < count && Is(&args[i], YVT_MATRIX) && args[i].w2 >= 2; }

// Rows of m against dates or against a year, period and frequency.
int DrawTimeRows(YvValue *args, int count, const YvValue &m, int area, int namesArg, int dateArg, int xNameArg,
                 int style, int base, int year, int period, int freq)
{
    int result = 0;
    bool dated = IsDateMatrix(args, count, dateArg);
    const YvValue *dates = dated ? &args[dateArg] : nullptr;
    // Dates and values are paired column by column, so only the shared length is drawn: 12 values
    // against 10 dates give 10.
    int n = dated ? std::min(m.w2, dates->w2) : m.w2;
    // Guards dates->mat[0] below, which exists only when there is a row of dates.
    if (dated && (n == 0 || dates->w1 == 0))
        return 0;
    for (int i = 0; i < m.w1; ++i) {
        Request r(dated ? "DateVector" : "TimeVector");
        r.area = area;
        r.y = m.mat[i];
        r.cy = n;
        r.sY = RowName(args, count, namesArg, i);
        r.index = base + i;
        r.code = style;
        if (dated) {
            // The first row of dates serves all rows of m; further rows of dates are ignored.
            r.x = dates->mat[0];
            r.cx = n;
            r.sX = StringOrNone(args, count, xNameArg);
        } else {
            r.Ints({year, period, freq});
        }
        result = r.Send();
    }
    return result;
}

void fnDrawT(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    if (IsDateMatrix(args, count, 2)) {
        SetResult(rtn, DrawTimeRows(args, count, m, area, -1, 2, -1, 1, kFirstIndex, 0, 0, 0));
        return;
    }
    int year = IntArg(args, 2), period = IntArg(args, 3), freq = IntArg(args, 4);
    SetResult(rtn, DrawTimeRows(args, count, m, area, -1, -1, -1, 0, kFirstIndex, year, period, freq));
}

void fnDrawTMatrix(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    // Style and base keep places 6 and 7 in both forms. With dates, place 4 is the name of x and
    // place 5 is not read.
    int style = IntOr(args, count, 6, 0), base = IntOr(args, count, 7, kFirstIndex);
    if (IsDateMatrix(args, count, 3)) {
        SetResult(rtn, DrawTimeRows(args, count, m, area, 2, 3, 4, style, base, 0, 0, 0));
        return;
    }
    int year = IntOr(args, count, 3, 1), period = IntOr(args, count, 4, 1), freq = IntOr(args, count, 5, 1);
    SetResult(rtn, DrawTimeRows(args, count, m, area, 2, -1, -1, style, base, year, period, freq));
}

int DrawXRows(YvValue *args, int count, const YvValue &m, const YvValue &xm, int area, int namesArg, const char *sX,
              int style, int base)
{
    // Values beyond the shorter of the two are dropped. Only the first row of xm is used, for all
    // rows of m alike.
    int n = std::min(m.w2, xm.w2);
    if (n == 0 || xm.w1 == 0)
        return 0;
    int result = 0;
    for (int i = 0; i < m.w1; ++i) {
        Request r("XVector");
        r.area = area;
        r.y = m.mat[i];
        r.cy = n;
        r.x = xm.mat[0];
        r.cx = n;
        r.sY = RowName(args, count, namesArg, i);
        r.sX = sX;
        r.code = style;
        r.index = base + i;
        result = r.Send();
    }
    return result;
}

void fnDrawX(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    const YvValue &xm = MatrixOf(args, 2);
    // Style is fixed at 1 here, while fnDrawXMatrix takes it from the caller and defaults to 0.
    SetResult(rtn, DrawXRows(args, count, m, xm, area, -1, nullptr, 1, kFirstIndex));
}

void fnDrawXMatrix(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    const YvValue &xm = MatrixOf(args, 3);
    SetResult(rtn,
              DrawXRows(args, count, m, xm, area, 2, StringOrNone(args, count, 4), IntOr(args, count, 5, 0),
                        IntOr(args, count, 6, kFirstIndex)));
}

void fnDrawHistogram(YvValue *rtn, YvValue *args, int count)
{
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    double first = DoubleOr(args, count, 2, 1.0), width = DoubleOr(args, count, 3, 1.0);
    int index = IntOr(args, count, 4, kFirstIndex), style = IntOr(args, count, 5, 0);
    // Each row goes to its own area, and rows past the last area are dropped: from area 34, five
    // rows fill areas 34 and 35 only.
    for (int i = 0; i < m.w1 && area + i < kAreas; ++i) {
        Request r("Histogram");
        r.area = area + i;
        r.y = m.mat[i];
        r.cy = m.w2;
        r.code = style;
        r.index = index;
        r.Doubles({first, width});
        r.Send();
    }
    SetResult(rtn, 0);
}

// Statistical plots: one request per row, row i in area + i while there are
// areas.
void DrawRowsPerArea(YvValue *args, int count, Request base, int namesArg)
{
    // The base request carries what all rows share (type, code, index, ints and doubles); area,
    // data and name are filled in per row. The results of the requests are not passed back, so the
    // callers return 0.
    int area = IntArg(args, 0);
    const YvValue &m = MatrixOf(args, 1);
    for (int i = 0; i < m.w1 && area + i < kAreas; ++i) {
        Request r = base;
        r.area = area + i;
        r.y = m.mat[i];
        r.cy = m.w2;
        // A negative namesArg means that the plot has no names argument, as for box plots.
        r.sY = namesArg >= 0 ? RowName(args, count, namesArg, i) : nullptr;
        r.Send();
    }
}

void fnDrawBoxPlot(YvValue *rtn, YvValue *args, int count)
{
    Request r("BoxPlot");
    // Argument 2 is the index here, where the other plots sent through DrawRowsPerArea have the
    // names.
    r.index = IntArg(args, 2);
    DrawRowsPerArea(args, count, r, -1);
    SetResult(rtn, 0);
}

void fnDrawDensity(YvValue *rtn, YvValue *args, int count)
{
    Request r("Density");
    // Argument 3 + k becomes int k, in the order in which doYvDraw hands them to DrawDensity. Left
    // out, the first is 1 and the rest are 0.
    r.Ints({IntOr(args, count, 3, 1), IntOr(args, count, 4, 0), IntOr(args, count, 5, 0), IntOr(args, count, 6, 0),
            IntOr(args, count, 7, 0), IntOr(args, count, 8, 0)});
    r.index = IntOr(args, count, 9, kFirstIndex);
    DrawRowsPerArea(args, count, r, 2);
    SetResult(rtn, 0);
}

void fnDrawQQ(YvValue *rtn, YvValue *args, int count)
{
    Request r("QQ");
    r.code = IntArg(args, 3);
    r.index = kFirstIndex;
    r.Doubles({DoubleArg(args, 4), DoubleArg(args, 5)});
    DrawRowsPerArea(args, count, r, 2);
    SetResult(rtn, 0);
}

void fnDrawAcf(YvValue *rtn, YvValue *args, int count)
{
    Request r("Acf");
    // Arguments 3 to 6 become ints 0 to 3; the index and the code follow at 7 and 8, in that
    // order.
    r.Ints({IntArg(args, 3), IntOr(args, count, 4, 1), IntOr(args, count, 5, 0), IntOr(args, count, 6, 0)});
    r.index = IntOr(args, count, 7, kFirstIndex);
    r.code = IntOr(args, count, 8, 1);
    DrawRowsPerArea(args, count, r, 2);
    SetResult(rtn, 0);
}

void fnDrawCorrelogram(YvValue *rtn, YvValue *args, int count)
{
    Request r("Correlogram");
    r.code = 1;
    r.index = kFirstIndex;
    r.Ints({IntArg(args, 3)});
    DrawRowsPerArea(args, count, r, 2);
    SetResult(rtn, 0);
}

void fnDrawSpectrum(YvValue *rtn, YvValue *args, int count)
{
    Request r("Spectrum");
    r.index = kFirstIndex;
    r.Ints({IntArg(args, 3)});
    DrawRowsPerArea(args, count, r, 2);
    SetResult(rtn, 0);
}

// ---- single requests -------------------------------------------------------------

void fnDrawXYZ(YvValue *rtn, YvValue *args, int count)
{
    Request r("3D");
    r.area = IntArg(args, 0);
    const YvValue &y = MatrixOf(args, 1), &x = MatrixOf(args, 2), &z = MatrixOf(args, 3);
    r.y = WholeMatrix(y);
    // Each matrix goes as one vector of all its elements, which relies on the rows lying one after
    // another from mat[0]: 2 rows of 3 columns give 6 values.
    r.cy = y.w1 * y.w2;
    r.x = WholeMatrix(x);
    r.cx = x.w1 * x.w2;
    r.z = WholeMatrix(z);
    r.cz = z.w1 * z.w2;
    r.code = IntOr(args, count, 4, 0);
    r.sY = StringOrNone(args, count, 5);
    r.sX = StringOrNone(args, count, 6);
    r.sZ = StringOrNone(args, count, 7);
    // The first int is fixed at 1 and not open to the caller; the second defaults to 2.
    r.Ints({1, IntOr(args, count, 8, 2)});
    r.index = IntOr(args, count, 9, 1);
    SetResult(rtn, r.Send());
}

void fnDrawZ(YvValue *rtn, YvValue *args, int count)
{
    Request r("Z");
    r.area = -1;
    const YvValue &z = MatrixOf(args, 0);
    r.z = WholeMatrix(z);
    r.cz = z.w1 * z.w2;
    r.sZ = count > 1 ? StringArg(args, 1) : nullptr;
    r.code = IntOr(args, count, 2, 3);
    r.Doubles({DoubleOr(args, count, 3, 2.0)});
    r.index = IntOr(args, count, 4, 4);
    r.Send();
    SetResult(rtn, 0);
}

// Lines and symbols take the area, the ends (x1, y1, x2, y2; with more
// arguments than that form takes, x1, y1, z1, x2, y2, z2), the kind of symbol
// unless it is a line (symbol kind kLineSymbol), then the colour index.
void SendLineOrSymbol(YvValue *rtn, YvValue *args, int count, const char *flat, bool line)
{
    int area = IntArg(args, 0);
    // Shifts the places after the ends by one for symbols, which carry their kind there.
    int kind = line ? 0 : 1;
    // The count alone decides the form. A flat line has 6 arguments and a flat symbol 7; one more
    // means ends with z, so a line with 7 is taken as an area and six coordinates, with the index
    // defaulted.
    if (count <= 6 + kind) {
        Request r(flat);
        r.area = area;
        r.Doubles({DoubleArg(args, 1), DoubleArg(args, 2), DoubleArg(args, 3), DoubleArg(args, 4)});
        if (!line)
            r.code = IntArg(args, 5);
        r.index = IntArg(args, 5 + kind);
        SetResult(rtn, r.Send());
        return;
    }
    Request r("Symbol3");
    r.area = area;
    r.Doubles({DoubleArg(args, 1), DoubleArg(args, 2), DoubleArg(args, 3), DoubleArg(args, 4), DoubleArg(args, 5),
               DoubleArg(args, 6)});
    r.code = line ? kLineSymbol : IntArg(args, 7);
    // Place 7 for a line, 8 for a symbol, whose kind takes place 7.
    r.index = IntOr(args, count, 7 + kind, kFirstIndex);
    SetResult(rtn, r.Send());
}

// The same in pixels, flat only.
void SendPixelLineOrSymbol(YvValue *rtn, YvValue *args, const char *name, bool line)
{
    Request r(name);
    r.area = IntArg(args, 0);
    r.Ints({IntArg(args, 1), IntArg(args, 2), IntArg(args, 3), IntArg(args, 4)});
    if (!line)
        r.code = IntArg(args, 5);
    r.index = IntArg(args, line ? 5 : 6);
    SetResult(rtn, r.Send());
}

void fnDrawLine(YvValue *rtn, YvValue *args, int count) { SendLineOrSymbol(rtn, args, count, "Line", true); }

void fnDrawPLine(YvValue *rtn, YvValue *args, int) { SendPixelLineOrSymbol(rtn, args, "PLine", true); }

void fnDrawSymbol(YvValue *rtn, YvValue *args, int count) { SendLineOrSymbol(rtn, args, count, "Symbol", false); }

void fnDrawPSymbol(YvValue *rtn, YvValue *args, int) { SendPixelLineOrSymbol(rtn, args, "PSymbol", false); }

void fnDrawText(YvValue *rtn, YvValue *args, int count)
{
    Request r("Text3");
    r.area = IntArg(args, 0);
    r.sY = StringArg(args, 1);
    double x = DoubleArg(args, 2), y = DoubleArg(args, 3);
    r.Ints({IntOr(args, count, 4, -1), IntOr(args, count, 5, -1), IntOr(args, count, 6, 0), IntOr(args, count, 7, 0)});
    // The third coordinate is the last argument, and a call without it draws at 0.
    r.Doubles({x, y, DoubleOr(args, count, 8, 0)});
    SetResult(rtn, r.Send());
}

void fnDrawPText(YvValue *rtn, YvValue *args, int count)
{
    Request r("PText");
    r.area = IntArg(args, 0);
    r.sY = StringArg(args, 1);
    // The position travels as ints 0 and 1, ahead of the three optional settings; in Text3 it goes
    // in the doubles.
    r.Ints({IntArg(args, 2), IntArg(args, 3), IntOr(args, count, 4, -1), IntOr(args, count, 5, -1),
            IntOr(args, count, 6, 0)});
    SetResult(rtn, r.Send());
}

void fnDrawTitle(YvValue *rtn, YvValue *args, int)
{
    Request r("Title");
    r.area = IntArg(args, 0);
    r.sY = StringArg(args, 1);
    SetResult(rtn, r.Send());
}

void fnDrawPLegend(YvValue *rtn, YvValue *args, int)
{
    Request r("PLegend");
    r.area = IntArg(args, 0);
    r.Ints({IntArg(args, 1), IntArg(args, 2), IntArg(args, 3)});
    SetResult(rtn, r.Send());
}

void fnDrawAxis3(YvValue *rtn, YvValue *args, int count)
{
    Request r("Axis3");
    r.area = IntArg(args, 0);
    r.code = IntArg(args, 1);
    double anchor = DoubleArg(args, 2), min = DoubleArg(args, 3), max = DoubleArg(args, 4), first = DoubleArg(args, 5),
           large = DoubleArg(args, 6), small = DoubleArg(args, 7);
    r.Ints({IntArg(args, 8)});
    // The optional argument 9 goes second, right after the anchor, and pushes the rest back by
    // one: the doubles are arguments 2, 9, 3, 4, 5, 6 and 7. doYvDraw passes them on by position,
    // so the order must hold.
    r.Doubles({anchor, DoubleOr(args, count, 9, 0), min, max, first, large, small});
    SetResult(rtn, r.Send());
}

void fnDrawAxisAuto3(YvValue *rtn, YvValue *args, int count)
{
    Request r("AxisAuto3");
    r.area = IntArg(args, 0);
    r.code = IntArg(args, 1);
    r.Ints({IntOr(args, count, 2, 1), IntOr(args, count, 3, 0)});
    r.Doubles({DoubleOr(args, count, 4, 0), DoubleOr(args, count, 5, 0)});
    SetResult(rtn, r.Send());
}

// Codes of DrawAdjust that act on an area named by their second argument.
bool AdjustTakesArea(int code)
{
    return code == 9 || code == 10 || code == 11 || code == 15 || code == 18 || code == 23;
}

void fnDrawAdjust(YvValue *rtn, YvValue *args, int count)
{
    Request r("DrawAdjust");
    r.code = IntArg(args, 0);
    int first = 1;
    r.area = -1;
    if (AdjustTakesArea(r.code)) {
        // Without its area such a code has nothing to act on, so no request is sent.
        if (count < 2) {
            SetResult(rtn, 0);
            return;
        }
        r.area = IntArg(args, 1);
        // Values start after the area: arguments 9, 3, 5 give area 3 and first value 5, whereas 2,
        // 3 give area -1 and first value 3.
        first = 2;
    }
    // A value left out is sent as -1, except the second of code 2, which is 0. Arguments past the
    // fourth value are ignored.
    double v[4] = {-1, r.code == 2 ? 0.0 : -1, -1, -1};
    for (int k = 0; k < 4 && first + k < count; ++k)
        v[k] = DoubleArg(args, first + k);
    r.Doubles({v[0], v[1], v[2], v[3]});
    r.Send();
    SetResult(rtn, 0);
}

void fnSetDrawOptions(YvValue *rtn, YvValue *args, int count)
{
    Request r("SetDrawOptions");
    // Not an area: the first argument travels in this field, and doYvDraw hands it to
    // SetDrawOptions as it is.
    r.area = IntArg(args, 0);
    r.Ints({IntOr(args, count, 1, 0), IntOr(args, count, 2, 0), IntOr(args, count, 3, 0), IntOr(args, count, 4, 0),
            IntOr(args, count, 5, 0)});
    r.Send();
    SetResult(rtn, 0);
}

// ---- windows -------------------------------------------------------------------

void fnSetTextWindow(YvValue *rtn, YvValue *args, int)
{
    YvTextWindow("Set", StringArg(args, 0));
    SetResult(rtn, 0);
}

void fnSaveDrawWindow(YvValue *rtn, YvValue *args, int)
{
    // The result is 0 even when the file cannot be written; the default back end reports that by a
    // message.
    YvDrawWindow("Save", StringArg(args, 0));
    SetResult(rtn, 0);
}

void fnSetDrawWindow(YvValue *rtn, YvValue *args, int)
{
    // The default back end has no Set command and ignores this one.
    YvDrawWindow("Set", StringArg(args, 0));
    SetResult(rtn, 0);
}

void fnShowDrawWindow(YvValue *rtn, YvValue *, int)
{
    // With the default back end the next drawing request after this starts a new drawing.
    YvDrawWindow("Show", nullptr);
    SetResult(rtn, 0);
}

void fnCloseDrawWindow(YvValue *rtn, YvValue *, int)
{
    YvDrawWindow("Close", nullptr);
    SetResult(rtn, 0);
}

// The functions count on the c's before the dollar sign: places up to that number are read without
// a look at count, as in fnDrawQQ, which has six and reads arguments 0 to 5. The last field is 1
// for the functions that also read places beyond them. A change to the arguments of a function has
// to be matched here.
const BuiltinEntry kDrawEntries[] = {
    {"$CloseDrawWindow", fnCloseDrawWindow, 0},
    {"c$SaveDrawWindow", fnSaveDrawWindow, 0},
    {"c$SetDrawWindow", fnSetDrawWindow, 0},
    {"c$SetTextWindow", fnSetTextWindow, 0},
    {"$ShowDrawWindow", fnShowDrawWindow, 0},
    {"cccc$DrawAcf", fnDrawAcf, 1},
    {"ccc$DrawBoxPlot", fnDrawBoxPlot, 0},
    {"cccc$DrawCorrelogram", fnDrawCorrelogram, 0},
    {"ccc$DrawDensity", fnDrawDensity, 1},
    {"cc$DrawHistogram", fnDrawHistogram, 1},
    {"cccccc$DrawQQ", fnDrawQQ, 0},
    {"cccc$DrawSpectrum", fnDrawSpectrum, 0},
    {"cc$Draw", fnDraw, 1},
    {"ccccc$DrawMatrix", fnDrawMatrix, 1},
    {"ccccc$DrawT", fnDrawT, 0},
    {"ccc$DrawTMatrix", fnDrawTMatrix, 1},
    {"ccc$DrawX", fnDrawX, 0},
    {"ccccc$DrawXMatrix", fnDrawXMatrix, 1},
    {"cccc$DrawXYZ", fnDrawXYZ, 1},
    {"c$DrawZ", fnDrawZ, 1},
    {"ccccccccc$DrawAxis", fnDrawAxis3, 1},
    {"cc$DrawAxisAuto", fnDrawAxisAuto3, 1},
    {"cccc$DrawLegend", fnDrawPLegend, 0},
    {"cccccc$DrawLine", fnDrawLine, 1},
    {"cccccc$DrawPLine", fnDrawPLine, 0},
    {"ccccccc$DrawPSymbol", fnDrawPSymbol, 0},
    {"cccc$DrawPText", fnDrawPText, 1},
    {"ccccccc$DrawSymbol", fnDrawSymbol, 1},
    {"cccc$DrawText", fnDrawText, 1},
    {"cc$DrawTitle", fnDrawTitle, 0},
    {"c$SetDraw", fnSetDrawOptions, 1},
    {"c$DrawAdjust", fnDrawAdjust, 1},
};

} // namespace

// A const object at namespace scope is private to its file unless declared extern; this one has to
// be reachable from outside, while the entries stay local.
extern const BuiltinTable kDrawBuiltins = kDrawEntries;
