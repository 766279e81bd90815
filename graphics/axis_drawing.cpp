// Axis drawing: major and minor ticks, tick labels for numbers, time series
// ("1990(4)") and calendar dates (with two-digit years where the axis is
// crowded), logarithmic and standardised axes, grid lines, and the positions
// of axis titles in 2-D and 3-D areas.
#include "graphics/axis_drawing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "graphics/axis_scaling.h"
#include "graphics/series_plots.h"
#include "graphics/text_box.h"
#include "yvdata.h"
#include "yvgdi.h"
#include "yvgdiauto.h"
#include "yvnan.h"
#include "yvtime.h"

namespace {

// No axis draws more ticks than this, whatever its step.
constexpr int kMaxTicks = 10000;
constexpr double kMonthStep = 30.5, kWeekStep = 7, kYear = 365.25;

bool Logarithmic(int mode, double value) { return (mode == kAxisLn || mode == kAxisLog10) && std::fabs(value) <= 300; }

// The transform that an axis value is drawn with: logarithmic modes beyond
// their range are drawn as linear.
int DrawnMode(int mode, double min, double max)
{
    if ((mode == kAxisLn || mode == kAxisLog10) &&
        !(Logarithmic(mode, dAxVal(mode, min, 0, 1)) && Logarithmic(mode, dAxVal(mode, max, 0, 1))))
        return kAxisLinear;
    return mode;
}

// The date of a day, or the time of a day's fraction.
std::string DayText(double t, bool fraction)
{
    char buf[YV_DATA_TEXT_SIZE];
    return Dbl2DateStr(buf, fraction ? t - std::floor(t) : std::floor(t), 0, 0, 1);
}

std::string Format(const char *fmt, int a, int b = 0, int c = 0)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// A year as a label: on a crowded axis after the first label, two digits
// unless they are 00.
std::string YearText(int year, bool shorten)
{
    if (shorten && year % 100 != 0)
        return Format("%02d", ((year % 100) + 100) % 100);
    return Format("%d", year);
}

// The estimated width of a label in sheet units.
int LabelWidth(const std::string &text, int size)
{
    double w = text.size() * size * 0.466;
    if (text.find('.') != std::string::npos)
        w -= size * 0.2;
    if (!text.empty() && text[0] == '-')
        w -= size / 6.0;
    return static_cast<int>(std::max(w, 0.0));
}

// The next major tick of a calendar axis stepping by months or years, from
// the previous tick.
double NextCalendarTick(double previous, double step)
{
    AxisDate d = DateOf(previous);
    if (step == kMonthStep)
        return d.m == 12 ? GetJulianDay(d.y + 1, 1, 1) : GetJulianDay(d.y, d.m + 1, 1);
    int years = static_cast<int>(std::lround(step / kYear));
    return GetJulianDay(d.y + std::max(years, 1), 1, 1);
}

// The corners of a label shown on the sheet.
using LabelQuad = TextBox;

// Whether two convex quadrilaterals overlap: no edge of either separates
// them.
bool QuadsOverlap(const LabelQuad &a, const LabelQuad &b)
{
    for (const LabelQuad *q : {&a, &b})
        for (int e = 0; e < 4; ++e) {
            double ex = q->x[(e + 1) % 4] - q->x[e], ey = q->y[(e + 1) % 4] - q->y[e];
            double nx = -ey, ny = ex;
            double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
            for (int k = 0; k < 4; ++k) {
                alo = std::min(alo, a.x[k] * nx + a.y[k] * ny);
                ahi = std::max(ahi, a.x[k] * nx + a.y[k] * ny);
                blo = std::min(blo, b.x[k] * nx + b.y[k] * ny);
                bhi = std::max(bhi, b.x[k] * nx + b.y[k] * ny);
            }
            if (ahi <= blo || bhi <= alo)
                return false;
        }
    return true;
}

// How far apart two convex quadrilaterals lie: 0 where they overlap, else
// the least distance of a corner of either from a side of the other.
double QuadsDistance(const LabelQuad &a, const LabelQuad &b)
{
    if (QuadsOverlap(a, b))
        return 0;
    double best = 1e300;
    for (const LabelQuad *p : {&a, &b}) {
        const LabelQuad &o = p == &a ? b : a;
        for (int c = 0; c < 4; ++c)
            for (int e = 0; e < 4; ++e) {
                double ux = o.x[e], uy = o.y[e], dx = o.x[(e + 1) % 4] - ux, dy = o.y[(e + 1) % 4] - uy;
                double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? std::clamp(((p->x[c] - ux) * dx + (p->y[c] - uy) * dy) / len2, 0.0, 1.0) : 0;
                best = std::min(best, std::hypot(p->x[c] - ux - t * dx, p->y[c] - uy - t * dy));
            }
    }
    return best;
}

// The corners of a quadrilateral as an outline.
SheetOutline OutlineOf(const LabelQuad &q)
{
    return {{q.x[0], q.y[0]}, {q.x[1], q.y[1]}, {q.x[2], q.y[2]}, {q.x[3], q.y[3]}};
}

// The outline on the sheet of the current area's 3-D box.
SheetOutline BoxOutline()
{
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    SheetOutline corners;
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            for (double z : {z0, z1}) {
                int px, py;
                GDIwToP3(x, y, z, &px, &py);
                corners.push_back({static_cast<double>(px), static_cast<double>(py)});
            }
    return GDIconvexHull(corners);
}

// Whether a quadrilateral lies within a convex outline (corners in either
// order round it).
bool WithinOutline(const LabelQuad &q, const SheetOutline &o)
{
    bool left = false, right = false;
    for (size_t e = 0; e < o.size(); ++e) {
        const auto &u = o[e], &w = o[(e + 1) % o.size()];
        for (int k = 0; k < 4; ++k) {
            double side = (w.first - u.first) * (q.y[k] - u.second) - (w.second - u.second) * (q.x[k] - u.first);
            left = left || side > 0;
            right = right || side < 0;
        }
    }
    return o.size() >= 3 && !(left && right);
}

// The labels shown since GDIcollectAxisLabels turned collecting on, so that
// the labels of one axis leave out those that would overlap another's (where
// the axes of a 3-D box meet), and contour labels those of the axes.
bool s_collecting = false;
std::vector<LabelQuad> s_shownLabels;
// The places the tick labels of the current area's 3-D axes may take, noted
// before its contours are labelled: a contour label gives way to them.
std::vector<LabelQuad> s_axisLabelPlaces;
// A tick label shown: the world coordinate (0 x, 1 y, 2 z) its axis runs
// along, where it starts, its width as measured (without the room a drawn
// text may take beyond it), size and direction.
struct ShownLabel {
    int along;
    double x, y, width, size;
    int dir;
};
// The tick labels the current area's axes have drawn while collecting, and
// whether all are drawn: the titles placed after them go beside those
// labels, not beside those the axes might have shown.
std::vector<ShownLabel> s_drawnLabels;
bool s_axisLabelsDrawn = false;

// The world coordinate, 0 (x), 1 (y) or 2 (z), that an axis of the given
// orientation code runs along.
int AxisOfCode(int code) { return code == 0 || code == 10 ? 1 : code == 2 || code == 12 ? 2 : 0; }

// Whether a label is free to be shown, clear of those collected; a free one
// is collected. Every label is free while collecting is off.
bool ClaimQuad(const LabelQuad &q, std::vector<LabelQuad> &claimed = s_shownLabels)
{
    if (!s_collecting)
        return true;
    for (const LabelQuad &other : claimed)
        if (QuadsOverlap(q, other))
            return false;
    claimed.push_back(q);
    return true;
}

// The corners of a text from (x, y) in the direction dir (degrees; 360 a
// text ending at the point), width long, from its descent to its ascent,
// drawn in by inset all round (widened by a negative one).
LabelQuad TextQuad(double x, double y, double width, double size, int dir, double inset = 0)
{
    double r = (dir == 360 ? 0 : dir) * kPi / 180, c = std::cos(r), sn = std::sin(r);
    double start = dir == 360 ? -width : 0;
    return GDItextBox(x + start * c, y + start * sn, width, size, c, sn, inset);
}

class AxisDrawer {
public:
    // With a box the drawer only measures: the box takes in every label, and
    // nothing is drawn. With quads and every, the places of all the labels the axis may show
    // are measured, those a label before them would leave out included: the
    // one before may itself give way to a text placed earlier when drawn.
    explicit AxisDrawer(const AxisSpec &a, AxisLabelBox *box = nullptr, const LabelSpan *span = nullptr,
                        std::vector<LabelQuad> *quads = nullptr, bool every = false)
        : ax_(a), box_(box), span_(span), quads_(quads), every_(every)
    { }

    // Measuring beside a span: how far the labels there reach across it.
    double Reach() const { return reach_; }

    // Tries the axis against the labels claimed so far: the labels it would
    // show are claimed there, nothing is drawn, and Shown() counts them.
    AxisDrawer &Trial(std::vector<LabelQuad> *claimed)
    {
        trial_ = claimed;
        return *this;
    }
    int Shown() const { return shownCount_; }
    // The length of the axis on the sheet in label sizes, once drawn.
    double LengthInLabels() const
    {
        return std::hypot(end_[0] - start_[0], end_[1] - start_[1]) / std::max(ax_.labelSize, 1);
    }

    // Measuring: notes each label the axis shows as well.
    AxisDrawer &Record(std::vector<ShownLabel> *labels)
    {
        record_ = labels;
        return *this;
    }

    void Draw()
    {
        const AxisSpec &a = ax_;
        if (!(a.step > 0) || !std::isfinite(a.min) || !std::isfinite(a.max))
            return;
        mode_ = DrawnMode(a.mode, a.min, a.max);
        int px0, py0, px1, py1;
        wToPXYZ(a.code, &px0, &py0, dAxVal(mode_, a.min, a.loc, a.scale), a.a, a.b);
        wToPXYZ(a.code, &px1, &py1, dAxVal(mode_, a.max, a.loc, a.scale), a.a, a.b);
        double tol = a.step / 100;
        if (a.minor > 0 && a.minor / 2 < tol)
            tol = a.minor / 2;
        Directions(px0, py0, px1, py1);
        start_[0] = px0, start_[1] = py0, end_[0] = px1, end_[1] = py1;

        double length = std::hypot(px1 - px0, py1 - py0);
        double labels = std::max(1.0, (a.max - a.min) / a.step);
        crowded_ = length / labels < (a.step < 1 ? 3 : 2) * a.labelSize;

        if (!Measuring())
            GDItextFont(0, a.labelSize);
        if (GDIsheet *sheet = GDIgetSheet(); sheet && sheet->area->f3d)
            outline_ = BoxOutline();
        InitGDIauto();
        GetGDIautoAxisFormat(&fmtWidth_, &fmtPrecision_, &fmtCompact_, &fmtLeadZero_);
        if (mode_ == kAxisLn || mode_ == kAxisLog10)
            DrawLogTicks(length);
        else
            DrawTicks(tol);
        if (Measuring())
            return;
        if (a.fAxisLine) {
            double v0 = dAxVal(mode_, a.min, a.loc, a.scale), v1 = dAxVal(mode_, a.max, a.loc, a.scale);
            double x, y, z;
            XYZfromAxis(a.code, v0, a.a, a.b, &x, &y, &z);
            GDImoveTo3(x, y, z);
            lineToXYZ(a.code, v1, a.a, a.b);
        }
        GDItextDirection(0);
    }

private:
    // The ticks and labels of a plain, standardised, time-series or calendar
    // axis, from the steps its caller scaled it with.
    void DrawTicks(double tol)
    {
        const AxisSpec &a = ax_;
        double first = std::isfinite(a.first) ? a.first : a.min, step = a.step, minor = a.minor;
        // A standardised axis is scaled again in its untransformed values; the
        // others keep the steps their caller scaled them with.
        if (mode_ == kAxisStandardised) {
            double lo, hi, factor;
            int ticks;
            getAxisNewScale(mode_, &lo, &hi, dAxVal(mode_, a.min, a.loc, a.scale), a.step, a.minor, &first, &step,
                            &minor, &factor, &ticks, a.loc, a.scale, dAxVal(mode_, a.min, a.loc, a.scale),
                            dAxVal(mode_, a.max, a.loc, a.scale));
            if (!(step > 0))
                return;
        }
        plainNumbers_ = a.frequency == 0 && (mode_ == kAxisLinear || mode_ == kAxisStandardised);
        if (plainNumbers_ && !crowded_ && fmtCompact_)
            decimals_ = std::max(GDIcountNumPrecision(NumberText(first).c_str()),
                                 GDIcountNumPrecision(NumberText(first + step).c_str()));

        if (minor > 0 && !Measuring())
            plotTicks(Scaled(nx_, a.tickLength / 2), Scaled(ny_, a.tickLength / 2), a.code, mode_, a.loc, a.scale, a.a,
                      a.b, first, a.min, a.max, minor);

        int count = 0;
        double t = first;
        for (int k = 0; k < kMaxTicks && t <= a.max + tol; ++k) {
            if (std::fabs(t) < 1e-10 && std::fabs(t) * 100 <= step)
                t = 0;
            int px, py;
            wToPXYZ(a.code, &px, &py, dAxVal(mode_, t, a.loc, a.scale), a.a, a.b);
            if (GDIpixelIsInside(px, py)) {
                DrawTick(px, py, ax_.tickLength);
                DrawLabel(px, py, LabelText(t, step, count));
                ++count;
            }
            t = NextTick(t, step);
        }
    }

    // The ticks and labels of a logarithmic axis, chosen by the room that a
    // decade takes on the axis and that a label needs.
    void DrawLogTicks(double length)
    {
        const AxisSpec &a = ax_;
        double t0 = dAxVal(mode_, a.min, a.loc, a.scale), t1 = dAxVal(mode_, a.max, a.loc, a.scale);
        if (!(t1 > t0))
            return;
        LogTicks ticks = LogTicksOf(length);
        for (double v : ticks.minor) {
            int px, py;
            wToPXYZ(a.code, &px, &py, dAxVal(mode_, v, a.loc, a.scale), a.a, a.b);
            if (GDIpixelIsInside(px, py))
                DrawTick(px, py, a.tickLength / 2);
        }
        for (double v : ticks.labels) {
            int px, py;
            wToPXYZ(a.code, &px, &py, dAxVal(mode_, v, a.loc, a.scale), a.a, a.b);
            if (!GDIpixelIsInside(px, py))
                continue;
            DrawTick(px, py, a.tickLength);
            DrawLabel(px, py, NumberText(v));
        }
    }

public:
    // The ticks of a logarithmic axis whose line is length long on the
    // sheet: labels as far apart as they need, minor ticks between.
    LogTicks LogTicksOf(double length)
    {
        const AxisSpec &a = ax_;
        mode_ = DrawnMode(a.mode, a.min, a.max);
        InitGDIauto();
        GetGDIautoAxisFormat(&fmtWidth_, &fmtPrecision_, &fmtCompact_, &fmtLeadZero_);
        double t0 = dAxVal(mode_, a.min, a.loc, a.scale), t1 = dAxVal(mode_, a.max, a.loc, a.scale);
        if (!(t1 > t0) || (mode_ != kAxisLn && mode_ != kAxisLog10))
            return {};
        double decadeLength = length / (t1 - t0) * (mode_ == kAxisLn ? std::log(10.0) : 1);
        // Labels read along the axis need their width, across it their height.
        int widest = std::max(LabelWidth(NumberText(a.min), a.labelSize), LabelWidth(NumberText(a.max), a.labelSize));
        double spacing = a.code == 0 ? 1.3 * a.labelSize : widest + a.labelSize;
        return GetLogAxisTicks(a.min, a.max, decadeLength, spacing);
    }

private:
    static int Scaled(double unit, int length) { return static_cast<int>(std::lround(unit * length)); }

    // The tick normal (into the area) and the label direction from the
    // direction of the axis on screen, folded into -90..90; a fold puts the
    // labels on the other side.
    void Directions(int px0, int py0, int px1, int py1)
    {
        const AxisSpec &a = ax_;
        double len = std::hypot(px1 - px0, py1 - py0);
        double ux = len > 0 ? (px1 - px0) / len : 1, uy = len > 0 ? (py1 - py0) / len : 0;
        double axisDir = std::floor(std::atan2(uy, ux) * 180 / kPi + 0.5);
        // Labels of an axis along the second coordinate read across it.
        int dir = static_cast<int>(a.code == 0 ? axisDir - 90 : axisDir);
        bool flip = a.fOtherSide != 0;
        while (dir > 90) {
            dir -= 180;
            flip = !flip;
        }
        while (dir < -90) {
            dir += 180;
            flip = !flip;
        }
        if (a.code == 0) {
            nx_ = uy;
            ny_ = -ux;
        } else {
            nx_ = -uy;
            ny_ = ux;
        }
        if (flip) {
            nx_ = -nx_;
            ny_ = -ny_;
        }
        // On a 3-D box the ticks point into the box and the labels away from
        // it, whatever the side the axis stands on.
        GDIsheet *sheet = GDIgetSheet();
        if (sheet && sheet->area->f3d) {
            double x0, x1, y0, y1, z0, z1;
            int cx, cy;
            IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
            GDIwToP3((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2, &cx, &cy);
            if (nx_ * (cx - (px0 + px1) / 2.0) + ny_ * (cy - (py0 + py1) / 2.0) < 0) {
                nx_ = -nx_;
                ny_ = -ny_;
            }
        }
        labelDir_ = dir;
        // Labels read across their axis, away from it: on the left a level
        // one ends at its anchor.
        if (a.code == 0 && dir == 0 && nx_ > 0)
            labelDir_ = 360;
    }

    double NextTick(double t, double step) const
    {
        if (mode_ == kAxisCalendar && (step == kMonthStep || step >= kYear))
            return NextCalendarTick(t, step);
        return t + step;
    }

    std::string NumberText(double t) const
    {
        char buf[48];
        TcsPrintDouble(buf, t, fmtWidth_, fmtPrecision_, fmtCompact_, fmtLeadZero_, decimals_);
        const char *p = buf;
        while (*p == ' ')
            ++p;
        return p;
    }

    std::string LabelText(double t, double step, int count) const
    {
        const AxisSpec &a = ax_;
        bool later = count > 0;
        if (mode_ == kAxisCalendar) {
            if (crowded_ && count % 2 == 1)
                return "";
            AxisDate d = DateOf(t);
            if (step >= kYear)
                return YearText(d.y, crowded_ && later);
            if (step == kMonthStep)
                return !later || d.m == 1 ? Format("%d-%d", d.y, d.m) : Format("%d", d.m);
            if (step == kWeekStep)
                return !later || (d.m == 1 && d.d <= 7) ? Format("%d-%d-%d", d.y, d.m, d.d) : Format("%d-%d", d.m, d.d);
            return DayText(t, step < 1);
        }
        if (a.frequency > 1 && step < 1 && std::fabs(step * a.frequency - std::round(step * a.frequency)) < 1e-6) {
            double year = std::floor(t + 1e-9);
            int period = IDoubleToInt(std::round((t - year) * a.frequency));
            int y = IDoubleToInt(year);
            std::string yearText = YearText(y, crowded_ && later);
            return period == 0 || period == a.frequency ? yearText : yearText + Format("(%d)", period + 1);
        }
        if (a.frequency >= 1 && crowded_ && later && t >= 1900 && t == std::floor(t))
            return YearText(IDoubleToInt(t), true);
        return NumberText(t);
    }

    void DrawTick(int px, int py, int length)
    {
        if (Measuring())
            return;
        GDIpmoveTo(px, py);
        GDIplineToNoClip(px + Scaled(nx_, length), py + Scaled(ny_, length));
    }

    // The label beside its tick, on the side away from the tick mark.
    void DrawLabel(int px, int py, const std::string &text)
    {
        if (text.empty())
            return;
        int size = ax_.labelSize, gap = size / 3;
        int width = LabelWidth(text, size);
        double ox = -nx_, oy = -ny_; // outward
        double ax = px + ox * gap, ay = py + oy * gap;
        if (labelDir_ == 360) {
            ay -= size / 3.0;
        } else if (ax_.code == 0) {
            // Read across the axis: from the anchor outwards, or ending there
            // when the text runs towards the axis; centred on the tick.
            double r = labelDir_ * kPi / 180, tx = std::cos(r), ty = std::sin(r);
            if (tx * ox + ty * oy < 0) {
                ax -= tx * width;
                ay -= ty * width;
            }
            double centre = (kTextAscent - kTextDescent) / 2 * size;
            ax += ty * centre;
            ay -= tx * centre;
        } else {
            double r = labelDir_ * kPi / 180, tx = std::cos(r), ty = std::sin(r);
            ax -= tx * width / 2;
            ay -= ty * width / 2;
            // On a 3-D box a label read along its axis stays within the
            // axis's ends, clear of the edges that meet there; one longer
            // than the axis has no place beside it (it would reach past both
            // ends, among the labels of the axes meeting there) and is left
            // out, so that a shorter one of the axis may show.
            GDIsheet *sheet = GDIgetSheet();
            double len = std::hypot(end_[0] - start_[0], end_[1] - start_[1]);
            bool boxed = ax_.code != 0 && sheet && sheet->area->f3d;
            if (boxed && BareWidth(text) >= len)
                return;
            if (boxed && width < len) {
                double along = (ax - start_[0]) * tx + (ay - start_[1]) * ty;
                double lo = std::min(0.0, ((end_[0] - start_[0]) * tx + (end_[1] - start_[1]) * ty)), hi = lo + len;
                double shift = along < lo ? lo - along : along + width > hi ? hi - along - width : 0;
                ax += tx * shift;
                ay += ty * shift;
            }
            double upx = -ty, upy = tx;
            if (ox * upx + oy * upy < 0) { // labels below their baseline's side
                ax += ox * size * 0.7;
                ay += oy * size * 0.7;
            }
        }
        // A label the sheet's edge would cut is moved onto the sheet; but the
        // box of a 3-D area's labels that the layout makes room for is where
        // they would stand (moved, one lands on the box).
        int x = static_cast<int>(ax), y = static_cast<int>(ay);
        if (outline_.empty() || !box_ || span_ || quads_)
            x = std::max(0, x), y = std::max(0, y);
        // On a 3-D box a label that would reach into the box's outline (one
        // beside an edge within the outline, as that of z seen from high
        // above, or one moved onto the sheet) is left out.
        if (!outline_.empty() &&
            GDIoutlinesMeet(OutlineOf(TextQuad(x, y, MeasuredWidth(text), size, labelDir_)), outline_))
            return;
        if (Overlaps(x, y, text))
            return;
        if (box_) {
            Measure(x, y, text);
            return;
        }
        if (trial_) {
            ++shownCount_;
            return;
        }
        if (s_collecting)
            s_drawnLabels.push_back({AxisOfCode(ax_.code), static_cast<double>(x), static_cast<double>(y),
                                     BareWidth(text), static_cast<double>(size), labelDir_});
        GDItextDirection(labelDir_);
        GDIpmoveTo(x, y);
        GDItext(text.c_str());
    }

    // The width of a label from the table of character widths, and with the
    // room a drawn text may take beyond it.
    double BareWidth(const std::string &text) const
    {
        double width = 0;
        for (unsigned char c : text)
            width += static_cast<double>(getCharWidth(c, 0)) * ax_.labelSize / 300;
        return width;
    }
    double MeasuredWidth(const std::string &text) const { return GDItextRoom(BareWidth(text)); }

    // Whether a label shown from (x, y) would overlap the label shown before
    // it on the axis (as an axis turned on screen may bring them); when not,
    // it becomes the one before the next, and is left out still where it
    // would cover a text placed earlier: an axis shows no label that it would
    // not show alone, those the layout made room for. Labels of an axis
    // share their direction, so their boxes are compared along and across
    // it. Labels keep a sixth of their size clear of each other, so that two
    // never read as one.
    bool Overlaps(int x, int y, const std::string &text)
    {
        double size = ax_.labelSize, width = MeasuredWidth(text) + size / 6;
        double r = (labelDir_ == 360 ? 0 : labelDir_) * kPi / 180, c = std::cos(r), sn = std::sin(r);
        double u = x * c + y * sn, v = -x * sn + y * c;
        double u0 = labelDir_ == 360 ? u - width : u, u1 = u0 + width, v0 = v - kTextDescent * size,
               v1 = v + kTextAscent * size;
        if (shown_ && !every_ && u0 < last_[1] && last_[0] < u1 && v0 < last_[3] && last_[2] < v1)
            return true;
        shown_ = true;
        last_[0] = u0, last_[1] = u1, last_[2] = v0, last_[3] = v1;
        if (!box_ && !ClaimQuad(TextQuad(x, y, width, size, labelDir_), trial_ ? *trial_ : s_shownLabels))
            return true;
        return false;
    }

    // Takes a label shown from (x, y) into the box: its measured width, from
    // a descender below the baseline to the height of a capital above it,
    // turned by the label's direction.
    void Measure(int x, int y, const std::string &text)
    {
        int size = ax_.labelSize;
        double width = MeasuredWidth(text);
        const LabelQuad q = TextQuad(x, y, width, size, labelDir_);
        double lo = 1e300, hi = -1e300, across = -1e300;
        for (int k = 0; k < 4; ++k) {
            int px = static_cast<int>(std::floor(q.x[k])), py = static_cast<int>(std::floor(q.y[k]));
            if (span_) {
                double along = (px - span_->ox) * span_->tx + (py - span_->oy) * span_->ty;
                lo = std::min(lo, along);
                hi = std::max(hi, along);
                across = std::max(across, (px - span_->ox) * span_->nx + (py - span_->oy) * span_->ny);
            }
            if (box_->empty) {
                *box_ = {px, py, px + 1, py + 1, false};
                continue;
            }
            box_->x0 = std::min(box_->x0, px);
            box_->y0 = std::min(box_->y0, py);
            box_->x1 = std::max(box_->x1, px + 1);
            box_->y1 = std::max(box_->y1, py + 1);
        }
        // The place a label claims when drawn: with the sixth of its size
        // it keeps clear of the label before it.
        if (quads_)
            quads_->push_back(TextQuad(x, y, width + size / 6.0, size, labelDir_));
        if (record_)
            record_->push_back({AxisOfCode(ax_.code), static_cast<double>(x), static_cast<double>(y), BareWidth(text),
                                static_cast<double>(size), labelDir_});
        if (span_ && lo < span_->half && hi > -span_->half)
            reach_ = std::max(reach_, across);
    }

    // Whether the drawer only measures or tries the axis, drawing nothing.
    bool Measuring() const { return box_ || trial_; }

    const AxisSpec &ax_;
    AxisLabelBox *box_;
    const LabelSpan *span_;
    std::vector<LabelQuad> *quads_;
    bool every_ = false;
    std::vector<LabelQuad> *trial_ = nullptr;
    std::vector<ShownLabel> *record_ = nullptr;
    int shownCount_ = 0;
    SheetOutline outline_; // of a 3-D area's box, else empty
    double reach_ = -1e9;
    int mode_ = 0;
    double nx_ = 0, ny_ = 1;
    double start_[2] = {}, end_[2] = {}; // the axis's ends on the sheet
    int labelDir_ = 0;
    bool crowded_ = false, plainNumbers_ = false;
    bool shown_ = false; // a label shown, with its box along and across the axis
    double last_[4] = {};
    int fmtWidth_ = 8, fmtPrecision_ = 6, fmtCompact_ = 1, fmtLeadZero_ = 1, decimals_ = 0;
};

} // namespace

bool GDIclaimLabel(int x, int y, int width, int size, int dir, bool insideArea)
{
    GDIsheet *sheet = GDIgetSheet();
    if (!s_collecting || !sheet)
        return true;
    LabelQuad q = TextQuad(x, y, GDItextRoom(width), size, dir);
    int px0, py0, px1, py1;
    IGDIpgetArea(&px0, &py0, &px1, &py1);
    for (int k = 0; k < 4 && insideArea; ++k)
        if (q.x[k] < px0 || q.x[k] > px1 || q.y[k] < py0 || q.y[k] > py1)
            return false;
    if (!insideArea)
        return ClaimQuad(q);
    // In a 3-D area, within the box's outline too: a contour label reaching
    // over it stands beside the axes' labels and reads as one of them.
    if (sheet->area && sheet->area->f3d && !WithinOutline(q, BoxOutline()))
        return false;
    // A label inside the area (a contour's) keeps a twelfth of its size
    // clear all round, so that two never read as one.
    q = TextQuad(x, y, GDItextRoom(width), size, dir, -size / 12.0);
    if (std::any_of(s_axisLabelPlaces.begin(), s_axisLabelPlaces.end(),
                    [&](const LabelQuad &l) { return QuadsOverlap(q, l); }))
        return false;
    return ClaimQuad(q);
}

void GDIholdLabelBox(int x0, int y0, int x1, int y1)
{
    if (s_collecting && GDIgetSheet()) {
        double l = x0, r = x1, b = y0, t = y1;
        s_shownLabels.push_back(LabelQuad{{l, r, r, l}, {b, b, t, t}});
    }
}

void GDInoteAxisLabelPlaces(const AxisSpec *axes, int count)
{
    s_axisLabelPlaces.clear();
    s_drawnLabels.clear();
    s_axisLabelsDrawn = false;
    if (!s_collecting || !GDIgetSheet())
        return;
    for (int k = 0; k < count; ++k) {
        AxisLabelBox box;
        AxisDrawer(axes[k], &box, nullptr, &s_axisLabelPlaces, true).Draw();
    }
}

std::vector<int> GDIaxisDrawingOrder(const AxisSpec *axes, int count)
{
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        order[static_cast<size_t>(k)] = k;
    if (!s_collecting || !GDIgetSheet() || count < 2)
        return order;
    // How an order leaves the axes: how many without a label, how long those
    // are on the sheet in label sizes, and how many labels it shows.
    struct Outcome {
        int bare = 0;
        double bareLength = 0;
        int shown = 0;
        // Fewer axes bare; of as many, the shorter ones bare (an axis seen
        // end on can spare its labels best), then more labels shown.
        bool Better(const Outcome &o) const
        {
            if (bare != o.bare)
                return bare < o.bare;
            if (std::fabs(bareLength - o.bareLength) > 1e-6)
                return bareLength < o.bareLength;
            return shown > o.shown;
        }
    };
    auto tryOrder = [&](const std::vector<int> &o) {
        std::vector<LabelQuad> claimed = s_shownLabels;
        Outcome outcome;
        for (int k : o) {
            AxisDrawer drawer(axes[k]);
            drawer.Trial(&claimed).Draw();
            outcome.shown += drawer.Shown();
            if (drawer.Shown() == 0) {
                ++outcome.bare;
                outcome.bareLength += drawer.LengthInLabels();
            }
        }
        return outcome;
    };
    Outcome best = tryOrder(order);
    if (best.bare == 0)
        return order;
    // Where the labels at a corner of the box take the only places of
    // another axis's, another order leaves that axis some.
    std::vector<int> o = order, bestOrder = order;
    for (int tries = 0; tries < 120 && std::next_permutation(o.begin(), o.end()); ++tries) {
        if (Outcome outcome = tryOrder(o); outcome.Better(best)) {
            best = outcome;
            bestOrder = o;
        }
    }
    return bestOrder;
}

void GDImarkAxisLabelsDrawn() { s_axisLabelsDrawn = s_collecting; }

void GDIcollectAxisLabels(bool on)
{
    s_collecting = on;
    s_shownLabels.clear();
    s_axisLabelPlaces.clear();
    s_drawnLabels.clear();
    s_axisLabelsDrawn = false;
}

void XYZfromAxis(int code, double v, double a, double b, double *x, double *y, double *z)
{
    switch (code) {
    case 0:
        *x = a, *y = v, *z = b;
        break;
    case 2:
        *x = a, *y = b, *z = v;
        break;
    case 10:
        *x = b, *y = v, *z = a;
        break;
    case 11:
        *x = v, *y = b, *z = a;
        break;
    case 12:
        *x = b, *y = a, *z = v;
        break;
    default:
        *x = v, *y = a, *z = b;
        break;
    }
}

void wToPXYZ(int code, int *px, int *py, double v, double a, double b)
{
    double x, y, z;
    XYZfromAxis(code, v, a, b, &x, &y, &z);
    GDIwToP3(x, y, z, px, py);
}

void lineToXYZ(int code, double v, double a, double b)
{
    double x, y, z;
    XYZfromAxis(code, v, a, b, &x, &y, &z);
    GDIlineTo3(x, y, z);
}

void plotTicks(int dx, int dy, int code, int mode, double loc, double scale, double a, double b, double tick,
               double from, double to, double step)
{
    if ((dx == 0 && dy == 0) || !(step > 0) || !std::isfinite(tick) || !std::isfinite(from) || !std::isfinite(to))
        return;
    double t = tick;
    if (t >= from + step)
        t -= std::ceil((t - (from + step)) / step + 1e-12) * step;
    // A step below the resolution of the tick values leaves t where it is:
    // a few more steps back, and no ticks when that does not reach from.
    for (int k = 0; k < 4 && t >= from + step; ++k)
        t -= step;
    if (t >= from + step)
        return;
    for (int k = 0; k < kMaxTicks && t <= to; ++k, t += step) {
        if (t < from)
            continue;
        int px, py;
        wToPXYZ(code, &px, &py, dAxVal(mode, t, loc, scale), a, b);
        if (!GDIpixelIsInside(px, py))
            continue;
        GDIpmoveTo(px, py);
        GDIplineToNoClip(px + dx, py + dy);
    }
}

void GDIplotXYZaxis(const AxisSpec *axis)
{
    if (axis && GDIgetSheet())
        AxisDrawer(*axis).Draw();
}

AxisLabelBox GDIaxisLabelBox(const AxisSpec *axis)
{
    AxisLabelBox box;
    if (axis && GDIgetSheet())
        AxisDrawer(*axis, &box).Draw();
    return box;
}

double GDIaxisLabelReach(const AxisSpec *axis, const LabelSpan &span)
{
    if (!axis || !GDIgetSheet())
        return -1e9;
    AxisLabelBox box;
    AxisDrawer drawer(*axis, &box, &span);
    drawer.Draw();
    return drawer.Reach();
}

void GDIplotXYZgrid(const AxisSpec *axis, double a1, double b1)
{
    if (!axis || !(axis->step > 0) || !GDIgetSheet())
        return;
    GDIclipArea(1);
    const AxisSpec &ax = *axis;
    int drawn = DrawnMode(ax.mode, ax.min, ax.max);
    auto line = [&](double t) {
        double v = dAxVal(drawn, t, ax.loc, ax.scale), x, y, z;
        XYZfromAxis(ax.code, v, ax.a, ax.b, &x, &y, &z);
        GDImoveTo3(x, y, z);
        lineToXYZ(ax.code, v, a1, b1);
    };
    if (drawn == kAxisLn || drawn == kAxisLog10) {
        // A line at each labelled value of the axis.
        int px0, py0, px1, py1;
        wToPXYZ(ax.code, &px0, &py0, dAxVal(drawn, ax.min, ax.loc, ax.scale), ax.a, ax.b);
        wToPXYZ(ax.code, &px1, &py1, dAxVal(drawn, ax.max, ax.loc, ax.scale), ax.a, ax.b);
        for (double t : AxisDrawer(ax).LogTicksOf(std::hypot(px1 - px0, py1 - py0)).labels)
            line(t);
        return;
    }
    double lo, hi, first = ax.min, s = ax.step, minor = 0, factor = 10;
    int ticks;
    getAxisNewScale(drawn, &lo, &hi, dAxVal(drawn, ax.min, ax.loc, ax.scale), ax.step, 0, &first, &s, &minor, &factor,
                    &ticks, ax.loc, ax.scale, dAxVal(drawn, ax.min, ax.loc, ax.scale),
                    dAxVal(drawn, ax.max, ax.loc, ax.scale));
    if (drawn == kAxisLinear)
        s = ax.step;
    if (!(s > 0))
        return;
    double t = first;
    for (int k = 0; k < kMaxTicks && t <= ax.max + s / 10; ++k, t += s)
        line(t);
}

void GDIoutlineEdge3(int axis, double *a, double *b)
{
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    // The edges an axis may take, the first where it stands by default.
    struct Edge {
        double a, b;
    };
    std::vector<Edge> edges;
    // An axis of x or y stands on the floor where the floor's edge is on
    // the outline, else on the top's (seen from high above in perspective,
    // the top may hide both edges of the floor).
    if (axis == 0)
        edges = {{y0, z0}, {y1, z0}, {y0, z1}, {y1, z1}};
    else if (axis == 1)
        edges = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
    else
        edges = {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
    *a = edges[0].a, *b = edges[0].b;
    GDIsheet *sheet = GDIgetSheet();
    if (!sheet || !sheet->area->f3d)
        return;
    // The box's corners as drawn; projected world points keep the outline
    // that the area's mapping onto the sheet then scales.
    auto project = [](double x, double y, double z, double p[2]) {
        GDIworldToScreen3(&x, &y, &z);
        p[0] = x, p[1] = y;
    };
    double corner[8][2], centre[2];
    int k = 0;
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            for (double z : {z0, z1})
                project(x, y, z, corner[k++]);
    project((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2, centre);
    double size = 0;
    for (const auto &c : corner)
        size = std::max(size, std::hypot(c[0] - centre[0], c[1] - centre[1]));
    // An axis leaves the line of an axis placed before it (of x for y, of x
    // and y for z) to that one: seen level with the floor, its edges lie on
    // one line, and looking along x the edges of x and z do.
    std::vector<std::array<double, 4>> taken;
    for (int before = 0; before < axis; ++before) {
        double ta, tb, p[2], q[2];
        GDIoutlineEdge3(before, &ta, &tb);
        if (before == 0)
            project(x0, ta, tb, p), project(x1, ta, tb, q);
        else
            project(ta, y0, tb, p), project(ta, y1, tb, q);
        taken.push_back({p[0], p[1], q[0], q[1]});
    }
    auto onTakenLine = [&](const double p[2], const double q[2]) {
        for (const auto &t : taken) {
            double dx = t[2] - t[0], dy = t[3] - t[1], length = std::hypot(dx, dy);
            if (!(length > 1e-9 * size))
                continue;
            auto off = [&](const double r[2]) { return std::fabs((r[0] - t[0]) * dy - (r[1] - t[1]) * dx) / length; };
            if (off(p) < 0.02 * size && off(q) < 0.02 * size)
                return true;
        }
        return false;
    };
    // An edge is on the outline when no corner lies beyond it: its score, how
    // far the farthest corner lies beyond it on the side away from the
    // centre, is 0 there and negative elsewhere.
    int best = -1;
    bool bestOnTaken = false;
    double bestScore = -1e300, bestLeft = 1e300;
    for (size_t e = 0; e < edges.size(); ++e) {
        double p[2], q[2];
        if (axis == 0)
            project(x0, edges[e].a, edges[e].b, p), project(x1, edges[e].a, edges[e].b, q);
        else if (axis == 1)
            project(edges[e].a, y0, edges[e].b, p), project(edges[e].a, y1, edges[e].b, q);
        else
            project(edges[e].a, edges[e].b, z0, p), project(edges[e].a, edges[e].b, z1, q);
        double dx = q[0] - p[0], dy = q[1] - p[1], length = std::hypot(dx, dy);
        if (!(length > 1e-9 * size))
            continue;
        double nx = -dy / length, ny = dx / length;
        if (nx * (centre[0] - p[0]) + ny * (centre[1] - p[1]) < 0)
            nx = -nx, ny = -ny;
        double score = 0;
        for (const auto &c : corner)
            score = std::min(score, nx * (c[0] - p[0]) + ny * (c[1] - p[1]));
        double left = std::min(p[0], q[0]);
        bool tie = std::fabs(score - bestScore) <= 1e-9 * size, onTaken = onTakenLine(p, q);
        if (!tie ? score > bestScore : bestOnTaken != onTaken ? !onTaken : axis == 2 && left < bestLeft) {
            best = static_cast<int>(e);
            bestScore = score;
            bestLeft = left;
            bestOnTaken = onTaken;
        }
    }
    if (best >= 0)
        *a = edges[static_cast<size_t>(best)].a, *b = edges[static_cast<size_t>(best)].b;
}

int GDIgetLabelPos(int width, int size, int side, int room, int *x, int *y)
{
    int px0, py0, px1, py1;
    if (!GDIgetSheet() || (side != 2 && side != 3)) {
        *x = *y = -1;
        return 0;
    }
    IGDIpgetArea(&px0, &py0, &px1, &py1);
    if (side == 2) {
        *x = px0 + (px1 - px0 - width) / 2;
        int below = std::min(room - 20, std::max(size / 12 + 2 * size, size / 2 + room / 2 + size / 6));
        *y = std::max(py0 - below, 50);
        return 0;
    }
    *y = py0 + (py1 - py0 - width) / 2;
    int left = std::min(room - 20, std::max(3 * size / 2, size / 2 + room / 2 + size / 12));
    *x = std::max(px0 - left, size);
    return 90;
}

namespace {

// An edge of a 3-D box that the title of an axis goes beside, on the sheet:
// its middle, the unit vector along it in the title's direction, the unit
// vector across it away from the box's centre, and that direction in
// degrees.
struct TitleEdge {
    double mx, my, tx, ty, nx, ny;
    int dir;
};

// The edge of axis 0 (x), 1 (y) or 2 (z) of the current area's box that its
// title goes beside: the edge its axis stands on.
TitleEdge TitleEdgeOf(int axis)
{
    double x0, x1, y0, y1, z0, z1;
    IGDIgetArea(&x0, &x1, &y0, &y1, &z0, &z1);
    double e0, e1;
    GDIoutlineEdge3(axis, &e0, &e1);
    double a[3], b[3];
    if (axis == 0) {
        a[0] = x0, a[1] = e0, a[2] = e1;
        b[0] = x1, b[1] = e0, b[2] = e1;
    } else if (axis == 1) {
        a[0] = e0, a[1] = y0, a[2] = e1;
        b[0] = e0, b[1] = y1, b[2] = e1;
    } else {
        a[0] = e0, a[1] = e1, a[2] = z0;
        b[0] = e0, b[1] = e1, b[2] = z1;
    }
    int cx, cy, ax, ay, bx, by;
    GDIwToP3((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2, &cx, &cy);
    GDIwToP3(a[0], a[1], a[2], &ax, &ay);
    GDIwToP3(b[0], b[1], b[2], &bx, &by);
    int dir = IDoubleToInt(std::floor(std::atan2(by - ay, bx - ax) * 180 / kPi + 0.5));
    while (dir > 90)
        dir -= 180;
    while (dir <= -90)
        dir += 180;
    if (std::abs(dir) <= 2)
        dir = 0;
    else if (std::abs(dir - 90) <= 2)
        dir = 90;
    else if (std::abs(dir + 90) <= 2)
        dir = -90;
    double r = dir * kPi / 180, tx = std::cos(r), ty = std::sin(r);
    double mx = (ax + bx) / 2.0, my = (ay + by) / 2.0;
    double nx = -ty, ny = tx;
    if (nx * (mx - cx) + ny * (my - cy) < 0)
        nx = -nx, ny = -ny;
    return {mx, my, tx, ty, nx, ny, dir};
}

// Where the title of an axis goes beside the edge its axis stands on: the edge
// and how far out from it, beyond the row of tick labels along the edge (a
// label's height and gap, the title's own height).
struct TitlePlace {
    TitleEdge edge;
    double away;
};
TitlePlace TitlePlaceOf(int width, int size, int axis, const AxisSpec *labels, int count)
{
    TitleEdge edge = TitleEdgeOf(axis);
    double away = (std::abs(edge.dir) > 45 ? 2.2 : 2.4) * size;
    // The title's near side is its descent when its top faces away from the
    // box, else its ascent; that side clears the tick labels beside it.
    LabelSpan span{edge.mx, edge.my, edge.tx, edge.ty, edge.nx, edge.ny, width / 2.0 + size};
    double nearSide = (-edge.ty * edge.nx + edge.tx * edge.ny > 0 ? kTextDescent : kTextAscent) * size;
    for (int k = 0; k < count; ++k)
        away = std::max(away, GDIaxisLabelReach(&labels[k], span) + size / 4.0 + nearSide);
    return {edge, away};
}

} // namespace

long long GDIgetXYZlabelRoom(int size, int axis, const int *room)
{
    GDIsheet *sheet = GDIgetSheet();
    if (!sheet)
        return 0;
    // The title's band, from its descent to its ascent, in the edge's
    // direction: its box is as wide as its length times the cosine and its
    // size times the sine, and as tall the other way round.
    double r = TitleEdgeOf(axis).dir * kPi / 180, c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
    double w = sheet->width, h = sheet->height;
    if (room) {
        w = std::min<double>(room[2], w) - std::max(room[0], 0);
        h = std::min<double>(room[3], h) - std::max(room[1], 0);
    }
    double along = 1e18;
    if (c > 1e-9)
        along = std::min(along, (w - size * sn) / c);
    if (sn > 1e-9)
        along = std::min(along, (h - size * c) / sn);
    return static_cast<long long>(std::clamp(along, 0.0, 1e18));
}

AxisLabelBox GDIgetXYZlabelWish(int width, int size, int axis, const AxisSpec *labels, int count)
{
    if (!GDIgetSheet())
        return {};
    const TitlePlace place = TitlePlaceOf(width, size, axis, labels, count);
    const TitleEdge &e = place.edge;
    LabelQuad q = TextQuad(e.mx - e.tx * width / 2.0 + e.nx * place.away, e.my - e.ty * width / 2.0 + e.ny * place.away,
                           GDItextRoom(width), size, e.dir);
    AxisLabelBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN, false};
    for (int k = 0; k < 4; ++k) {
        box.x0 = std::min(box.x0, static_cast<int>(std::floor(q.x[k])));
        box.y0 = std::min(box.y0, static_cast<int>(std::floor(q.y[k])));
        box.x1 = std::max(box.x1, static_cast<int>(std::ceil(q.x[k])));
        box.y1 = std::max(box.y1, static_cast<int>(std::ceil(q.y[k])));
    }
    return box;
}

int GDIgetXYZlabelPos(int width, int size, int axis, int *x, int *y, const AxisSpec *labels, int count,
                      const int *areaRoom, bool *cramped)
{
    GDIsheet *sheet = GDIgetSheet();
    if (!sheet) {
        *x = *y = -1;
        return 0;
    }
    // Beside the edge its axis stands on, beyond that axis's tick labels.
    const TitlePlace place = TitlePlaceOf(width, size, axis, labels, count);
    // The boxes of the tick labels of the area's axes, which a title keeps
    // clear of, and the outline of each axis's labels: a title goes beside
    // them, not between them. Once the axes are drawn, of the labels they
    // drew; before (laying out), of every place their labels may take.
    std::vector<LabelQuad> labelQuads;
    std::vector<SheetOutline> keepClear{BoxOutline()};
    auto keepClearOf = [&](size_t from) {
        SheetOutline corners;
        for (size_t i = from; i < labelQuads.size(); ++i)
            for (int c = 0; c < 4; ++c)
                corners.push_back({labelQuads[i].x[c], labelQuads[i].y[c]});
        if (!corners.empty())
            keepClear.push_back(GDIconvexHull(corners));
    };
    // The places of the labels the axes show, of the title's own axis and
    // of the others: a reader takes a title for the axis whose labels lie
    // nearest it, so a place nearer another axis's labels is taken only
    // where no other is left (while strict).
    std::vector<ShownLabel> shown;
    if (s_collecting && s_axisLabelsDrawn) {
        for (int k = 0; k < 3; ++k) {
            size_t from = labelQuads.size();
            for (const ShownLabel &l : s_drawnLabels)
                if (l.along == k) {
                    // As claimed: the room it may take and a sixth of its size.
                    labelQuads.push_back(TextQuad(l.x, l.y, GDItextRoom(l.width) + l.size / 6, l.size, l.dir));
                    shown.push_back(l);
                }
            keepClearOf(from);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            AxisLabelBox box;
            size_t from = labelQuads.size();
            AxisDrawer(labels[k], &box, nullptr, &labelQuads, true).Draw();
            keepClearOf(from);
            AxisDrawer(labels[k], &box).Record(&shown).Draw();
        }
    }
    // A drawn text is as wide as it measures or up to the room beyond it:
    // of each, the least box and the largest. Gaps that differ by less than
    // an eighth of the title's size and of the labels' tell a reader
    // nothing: the title's own are nearer by both.
    std::vector<LabelQuad> ownLeast, otherMost;
    double labelSize = 0;
    for (const ShownLabel &l : shown) {
        if (l.along == axis)
            ownLeast.push_back(TextQuad(l.x, l.y, l.width, l.size, l.dir));
        else
            otherMost.push_back(TextQuad(l.x, l.y, GDItextRoom(l.width), l.size, l.dir));
        labelSize = std::max(labelSize, l.size);
    }
    const double margin = (size + labelSize) / 8;
    bool strict = true;
    auto clearOfLabels = [&](int sx, int sy) {
        LabelQuad q = TextQuad(sx, sy, GDItextRoom(width), size, place.edge.dir);
        if (std::any_of(labelQuads.begin(), labelQuads.end(), [&](const LabelQuad &l) { return QuadsOverlap(q, l); }))
            return false;
        if (!strict || ownLeast.empty() || otherMost.empty())
            return true;
        auto nearest = [&](const LabelQuad &title, const std::vector<LabelQuad> &quads) {
            double d = 1e300;
            for (const LabelQuad &l : quads)
                d = std::min(d, QuadsDistance(title, l));
            return d;
        };
        // Nearer its own axis's labels however wide the texts are drawn:
        // its own at their farthest, the others at their nearest.
        return nearest(TextQuad(sx, sy, width, size, place.edge.dir), ownLeast) + margin < nearest(q, otherMost);
    };
    // The box of the title from its start: along by its measured width and
    // a tenth (as claimed), across from its descent to its ascent; held in
    // the box hold (x0, y0, x1, y1) however far out the box sends it.
    auto extent = [&](const TitleEdge &p, double lo[2], double hi[2]) {
        lo[0] = lo[1] = hi[0] = hi[1] = 0;
        const TextBox q = GDItextBox(0, 0, GDItextRoom(width), size, p.tx, p.ty);
        for (int k = 0; k < 4; ++k) {
            lo[0] = std::min(lo[0], q.x[k]), hi[0] = std::max(hi[0], q.x[k]);
            lo[1] = std::min(lo[1], q.y[k]), hi[1] = std::max(hi[1], q.y[k]);
        }
    };
    const double whole[4] = {0, 0, static_cast<double>(sheet->width), static_cast<double>(sheet->height)};
    auto start = [&](const TitlePlace &p, double along, double out, int *sx, int *sy, double box[4],
                     const double *hold) {
        double lo[2], hi[2];
        extent(p.edge, lo, hi);
        double fx = p.edge.mx + p.edge.tx * (along - width / 2.0) + p.edge.nx * out,
               fy = p.edge.my + p.edge.ty * (along - width / 2.0) + p.edge.ny * out;
        *sx = static_cast<int>(std::ceil(std::clamp(fx, hold[0] - lo[0], std::max(hold[0] - lo[0], hold[2] - hi[0]))));
        *sy = static_cast<int>(std::ceil(std::clamp(fy, hold[1] - lo[1], std::max(hold[1] - lo[1], hold[3] - hi[1]))));
        box[0] = *sx + lo[0], box[1] = *sy + lo[1], box[2] = *sx + hi[0], box[3] = *sy + hi[1];
    };
    // First a place clear of every title and label placed before it within
    // the room the layout gave the area (its box and the title's place
    // beside the near edge, within its cell's room): a little further out or
    // along the edge; then those places within the
    // room of the area's cell of the grid, then moved into it.
    double cell[4] = {whole[0], whole[1], whole[2], whole[3]}, near[4];
    if (areaRoom)
        for (int i = 0; i < 4; ++i)
            cell[i] = std::clamp<double>(areaRoom[i], whole[0], whole[i % 2 ? 3 : 2]);
    int px0, py0, px1, py1;
    IGDIpgetArea(&px0, &py0, &px1, &py1);
    int sx, sy;
    start(place, 0, place.away, &sx, &sy, near, whole);
    const int firstX = sx, firstY = sy;
    near[0] = std::max(cell[0], std::min<double>(px0, near[0]));
    near[1] = std::max(cell[1], std::min<double>(py0, near[1]));
    near[2] = std::min(cell[2], std::max<double>(px1, near[2]));
    near[3] = std::min(cell[3], std::max<double>(py1, near[3]));
    // The direction of the title when it takes a place beside an edge within
    // the room, held as pass.hold says; kNoPlace when none is clear.
    constexpr int kNoPlace = INT_MIN;
    struct Pass {
        const double *room, *hold;
    };
    auto besideEdges = [&](const Pass &pass) {
        for (int k = 0; k < 4; ++k)
            for (int j : {0, 1, -1, 2, -2}) {
                const double *room = pass.room;
                double box[4];
                start(place, j * size, place.away + k * size / 2.0, &sx, &sy, box, pass.hold);
                if (box[0] < room[0] || box[1] < room[1] || box[2] > room[2] || box[3] > room[3] ||
                    !clearOfLabels(sx, sy))
                    continue;
                if (GDIclaimLabel(sx, sy, width, size, place.edge.dir, false)) {
                    *x = sx, *y = sy;
                    return place.edge.dir;
                }
            }
        return kNoPlace;
    };
    // Else anywhere in the room of the cell clear of the box and of the tick
    // labels of its axes, in the near edge's direction, the places nearest
    // the first one tried first.
    auto anywhereInCell = [&]() {
        const TitleEdge &edge = place.edge;
        double lo[2], hi[2];
        extent(edge, lo, hi);
        // Steps of half the title's size, no more than 48 a side.
        double step = std::max({size / 2.0, (cell[2] - cell[0]) / 48, (cell[3] - cell[1]) / 48, 1.0});
        struct Spot {
            double distance;
            int x, y;
        };
        std::vector<Spot> spots;
        for (double fx = cell[0] - lo[0]; fx + hi[0] <= cell[2]; fx += step)
            for (double fy = cell[1] - lo[1]; fy + hi[1] <= cell[3]; fy += step) {
                int cx = static_cast<int>(std::ceil(fx)), cy = static_cast<int>(std::ceil(fy));
                const SheetOutline q = OutlineOf(TextQuad(cx, cy, GDItextRoom(width), size, edge.dir));
                if (cx + hi[0] > cell[2] || cy + hi[1] > cell[3] ||
                    std::any_of(keepClear.begin(), keepClear.end(),
                                [&](const SheetOutline &o) { return GDIoutlinesMeet(q, o); }))
                    continue;
                spots.push_back(
                    {std::hypot(static_cast<double>(cx) - firstX, static_cast<double>(cy) - firstY), cx, cy});
            }
        std::stable_sort(spots.begin(), spots.end(),
                         [](const Spot &a, const Spot &b) { return a.distance < b.distance; });
        for (const Spot &spot : spots)
            if (clearOfLabels(spot.x, spot.y) && GDIclaimLabel(spot.x, spot.y, width, size, edge.dir, false)) {
                *x = spot.x, *y = spot.y;
                return edge.dir;
            }
        return kNoPlace;
    };
    if (cramped)
        *cramped = false;
    auto inCell = [&]() {
        for (const Pass &pass : {Pass{near, whole}, Pass{cell, whole}, Pass{cell, cell}})
            if (int dir = besideEdges(pass); dir != kNoPlace)
                return dir;
        return anywhereInCell();
    };
    if (int dir = inCell(); dir != kNoPlace)
        return dir;
    if (cramped) {
        *cramped = true;
        *x = firstX, *y = firstY;
        return place.edge.dir;
    }
    // A title that finds no such place at its smallest size takes one
    // nearer another axis's labels, then one beside the edges anywhere on
    // the sheet; else further out beside the near edge while it would cover
    // a title or label placed before it.
    strict = false;
    if (int dir = inCell(); dir != kNoPlace)
        return dir;
    if (int dir = besideEdges(Pass{whole, whole}); dir != kNoPlace)
        return dir;
    for (int k = 0; k < 16; ++k) {
        double box[4];
        start(place, 0, place.away + k * size / 2.0, x, y, box, whole);
        if (clearOfLabels(*x, *y) && GDIclaimLabel(*x, *y, width, size, place.edge.dir, false))
            return place.edge.dir;
    }
    // A title placed where nothing is clear is still held, so that those
    // placed after it keep clear of it.
    if (s_collecting)
        s_shownLabels.push_back(TextQuad(*x, *y, GDItextRoom(width), size, place.edge.dir));
    return place.edge.dir;
}
