// The graphics file: a drawing written as text (its layout settings and one
// record per object, data vectors in full) and read back into a drawing.
// The reader trusts nothing: counts are checked against what the rest of the
// file can hold before anything is allocated, and a record that cannot be
// read ends the reading with the objects read so far kept.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <type_traits>

#include "base/atomic_file.h"
#include "base/intmath.h"
#include "graphics/device_internal.h"
#include "graphics/drawing_internal.h"
#include "graphics/series_plots.h"
#include "graphics/surfaces.h"
#include "yvdraw.h"
#include "yvfile.h"
#include "yvgdiauto.h"
#include "yvtextwin.h"

namespace {

// Saves a drawing as readable text and rebuilds it from that text. DrawingWrite puts out a header,
// the sheet settings and one record for each object through WriteObject, in the shape
// keyword(area,colour,line) { items }. DrawingRead reads the keyword and its numbers and hands the
// body to the matching Read function, which creates the object with the ordinary drawing calls and
// then lets ReadItems apply the labelled items. All of them advance the same FILE through one
// Reader, so each must leave the position just after what it used. Writer and reader must agree on
// the order of values and items.
constexpr int kFormat = 11;
// The reader checks this lower bound alone, so a higher number than kFormat is also tried; labels
// it does not know are skipped with their values.
constexpr int kOldestFormat = 9;
// Longer names are read through to the closing quote but cut to this many characters.
constexpr size_t kMaxName = 220;

// Labels of items, by index; 25 and 26 are the end of a record and of the
// file.
const char kLabels[][8] = {"z",    "yr",     "freq", "symbol",  "scale",   "index",   "reg",   "zmode", "label",
                           "grid", "set",    "bar",  "pset",    "wset",    "wsetx",   "wsety", "wsetz", "rot",
                           "3d",   "3dview", "box",  "palette", "anchor2", "contour", "idxbar"};
// The order must match kLabels: the writer indexes the table with these values, and Reader::Label
// returns the index as one of them. kEnd doubles as the number of labels, so a new label goes
// before it in both places. Label text is limited to what the scan in Reader::Label accepts:
// lower-case letters and the digits 2 and 3.
enum Label {
    kZ,
    kYr,
    kFreq,
    kSymbol,
    kScale,
    kIndex,
    kReg,
    kZMode,
    kLabelItem,
    kGrid,
    kSet,
    kBar,
    kPSet,
    kWSet,
    kWSetX,
    kWSetY,
    kWSetZ,
    kRot,
    k3d,
    k3dView,
    kBox,
    kPalette,
    kAnchor2,
    kContour,
    kIdxBar,
    kEnd,
    kEof
};

void Warn(const char *text) { PopWarningMessage(text); }

// ---- writing ----------------------------------------------------------------

// A double as the reader takes it back exactly: 16 significant digits, or
// 17 where 16 would round it to another double. (A drawing read back must
// lay out as it was saved.)
std::string ExactDouble(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.16g", v);
    // The sum of 0.1 and 0.2 prints as 0.3 with 16 digits, which reads back as another double, so
    // it is written as 0.30000000000000004. NaN and infinities skip the test, since NaN equals
    // nothing.
    if (std::isfinite(v) && std::strtod(text, nullptr) != v)
        std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// fprintf for the formats of the file (%d, %c, %s and %.16g), every %.16g
// written by ExactDouble.
__attribute__((format(printf, 2, 3))) void Put(FILE *f, const char *format, ...)
{
    // Arguments are taken in the order of the format, each with the type its letter names, so a
    // mismatch would shift all that follow. The format attribute lets the compiler check the
    // calls.
    va_list args;
    va_start(args, format);
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            std::fputc(*p, f);
        } else if (std::strncmp(p, "%.16g", 5) == 0) {
            std::fputs(ExactDouble(va_arg(args, double)).c_str(), f);
            // Skips four characters here and the fifth in the loop, the length of %.16g.
            p += 4;
        } else if (p[1] == 'd') {
            std::fprintf(f, "%d", va_arg(args, int));
            ++p;
        } else if (p[1] == 'c') {
            std::fputc(va_arg(args, int), f);
            ++p;
        } else if (p[1] == 's') {
            std::fputs(va_arg(args, const char *), f);
            ++p;
        }
    }
    va_end(args);
}

void putDouble(FILE *f, double v)
{
    // The lone point is no number, so Reader::Double turns it back into the missing value.
    if (IsGDImisval(v))
        std::fputs(" . ", f);
    else
        Put(f, " %.16g", v);
}

// A name as the reader takes it back: a double quote inside it would end it.
std::string SafeName(const char *name)
{
    // A missing name is written as an empty pair of quotes, which NameOrNone turns back into null.
    std::string s = name ? name : "";
    for (char &c : s)
        if (c == '"')
            c = '\'';
    return s;
}

// Writes the name, the count and the values between angle brackets. Null data is written as count
// 0 without brackets, so a series without x values still has its line and the reader stays in
// step.
void putVector(FILE *f, const char *name, int count, const double *data)
{
    if (!data)
        count = 0;
    Put(f, " \"%s\" %d\n", SafeName(name).c_str(), count);
    if (count < 1)
        return;
    std::fputs(" <", f);
    for (int k = 0; k < count; ++k) {
        putDouble(f, data[k]);
        // Four values to a line for legibility; the reader treats line ends as any other space.
        if ((k + 1) % 4 == 0)
            std::fputs("\n  ", f);
    }
    std::fputs(" >\n", f);
}

const char *L(Label l) { return kLabels[l]; }

// Chooses one of three record forms by iZMode: mesh, triangle or xvec. It opens the brace but
// leaves the closing one to WriteObject, so the early returns end the items and not the record.
void WriteData(FILE *f, const DrawObject *o)
{
    const DrawDataPart &v = o->u.data;
    if (v.iZMode == kZModeMesh) {
        Put(f, "mesh(%d,%d,%d)\n{\n", o->iArea, o->iColour, o->iLine);
        Put(f, " \"%s\" %d\n", SafeName(v.sY).c_str(), v.mesh.rows);
        Put(f, " \"%s\" %d\n", SafeName(v.sX).c_str(), v.mesh.columns);
        // The mesh size comes from the first two counts, so the third is a plain 0; all
        // coordinates follow in one block.
        Put(f, " \"%s\" %d\n", SafeName(v.sZ).c_str(), 0);
        std::fputs(" <", f);
        // Row by row, x, y and z of each point together. ReadMesh fills the mesh in this order and
        // sets w to 0.
        for (int i = 0; i < v.mesh.rows; ++i)
            for (int j = 0; j < v.mesh.columns; ++j) {
                const MeshPoint &p = v.mesh.row[i][j];
                putDouble(f, p.x);
                putDouble(f, p.y);
                putDouble(f, p.z);
                std::fputs("\n  ", f);
            }
        std::fputs(" >\n", f);
        Put(f, " %s:%d;\n", L(kPalette), v.iPalette);
        if (v.iFreq)
            Put(f, " %s:%d;\n", L(kFreq), v.iFreq);
        if (v.iContourMode)
            Put(f, " %s:%d %d;\n", L(kContour), v.iContourMode, v.cContours);
        return;
    }
    // The vectors alone are saved; ReadTriangle has the triangles formed anew from them.
    if (v.iZMode == kZModeTriangles) {
        Put(f, "triangle(%d,%d,%d)\n{\n", o->iArea, o->iColour, o->iLine);
        putVector(f, v.sY, v.cObs, v.pY);
        putVector(f, v.sX, v.cObs, v.pX);
        putVector(f, v.sZ, v.cObs, v.pZ);
        Put(f, " %s:%d;\n", L(kPalette), v.iPalette);
        return;
    }
    Put(f, "xvec(%d,%d,%d)\n{\n", o->iArea, o->iColour, o->iLine);
    putVector(f, v.sY, v.cObs, v.pY);
    putVector(f, v.sX, v.cObs, v.pX);
    // Written even when the series has its own x values, because ReadXVec expects this line
    // between the vectors and the labelled items.
    Put(f, " %.16g %.16g;\n", v.dXMin, v.dXStep);
    double lo, hi;
    const double *y = v.pY;
    GetGDImatExtremes(&y, 1, v.cObs, &lo, &hi, nullptr, nullptr);
    // The range is saved where it differs from the extremes of the data, for instance after
    // SetDrawVecMinMax. Otherwise the reader leaves the range the new object was given.
    if (v.dYMin != lo || v.dYMax != hi)
        Put(f, " %s: %.16g %.16g;\n", L(kYr), v.dYMin, v.dYMax);
    if (v.iFreq)
        Put(f, " %s:%d;\n", L(kFreq), v.iFreq);
    Put(f, " %s:%d %d %d;\n", L(kSymbol), v.iStyle, v.iSymbolType, v.iSymbolSize);
    // Shift comes before scale, and ReadXVec takes them in that order. The neutral pair, scale 1
    // and shift 0, is left out.
    if (v.dScale != 1 || v.dShift != 0)
        Put(f, " %s:%.16g %.16g;\n", L(kScale), v.dShift, v.dScale);
    // Must follow the symbol item: on reading, the index item picks style 3 or 4 by looking at the
    // style already set.
    if (v.iStyle == 3 || v.iStyle == 4)
        Put(f, " %s:%.16g;\n", L(kIndex), v.dIndexBase);
    if (v.iStyle == 5)
        Put(f, " %s:%.16g;\n", L(kIdxBar), v.dIndexBase);
    if (v.iReg)
        Put(f, " %s:%d %d %d %d;\n", L(kReg), v.iReg, v.iRegKind, v.iRegColour, v.iRegLine);
    // The vector goes before its mode, since reading mode 6 computes the z range from the values.
    // The bar item is added for the modes that use a factor and colours.
    if (v.pZ) {
        Put(f, " %s: ", L(kZ));
        putVector(f, v.sZ, v.cObs, v.pZ);
        Put(f, " %s:%d;\n", L(kZMode), v.iZMode);
        if (v.iZMode == 3 || v.iZMode == 4 || v.iZMode == 7)
            Put(f, " %s: %.16g %d %d;\n", L(kBar), v.dZFactor, v.iZColour, v.iZLine);
    }
}

// Each case writes the keyword line with the opening brace and then its items; the closing brace
// is shared at the end. A case that leaves early with break still gets it.
void WriteObject(FILE *f, const DrawObject *o)
{
    switch (o->iType) {
    case DRAW_DATA:
        WriteData(f, o);
        break;
    case DRAW_AXIS: {
        const DrawAxisPart &a = o->u.axis;
        Put(f, "axis(%d,%d)\n{\n", o->iArea, o->iColour);
        Put(f, " %c", a.iAxis == 1 ? 'x' : a.iAxis == 0 ? 'y' : 'z');
        // An automatic axis is written as its letter alone. ReadAxis takes fewer than seven
        // numbers as the sign to set fAuto again.
        if (!a.fAuto)
            Put(f, " %.16g %.16g %.16g %.16g %.16g %.16g %d", a.dAnchor, a.dMin, a.dMax, a.dFirstLarge, a.dLargeStep,
                a.dSmallStep, a.iFreq);
        std::fputs(";\n", f);
        Put(f, " %s: %.16g;\n", L(kAnchor2), a.dAnchor2);
        Put(f, " %s:%d %d %d;\n", L(kLabelItem), a.iFontSize, a.iAxisDiv, a.iTick);
        Put(f, " %s:%d %d %d;\n", L(kGrid), a.fGrid, a.iGridColour, a.iGridLine);
        Put(f, " %s:%d %d %d %d %d %d %d;\n", L(kSet), a.fHidden, a.fZeros, a.iAxisOption, a.fAxisLine, a.iAxisCentre,
            a.iAxisLine4, a.iAnchorMode);
        Put(f, " %s:%d;\n", L(kRot), a.iRot);
        if (a.iFormat)
            Put(f, " %s:%d %.16g %.16g;\n", L(kScale), a.iFormat, a.dAxisLocation, a.dAxisScale);
        break;
    }
    case DRAW_LINE: {
        const DrawLinePart &l = o->u.line;
        Put(f, "line(%d,%d,%d)\n{\n", o->iArea, o->iColour, o->iLine);
        // A line in pixels needs just this item; break goes on to the closing brace.
        if (l.fPixel) {
            Put(f, " %s:%d %d %d %d %d;\n", L(kPSet), l.iPX1, l.iPY1, l.iPX2, l.iPY2, l.iSymbol);
            break;
        }
        // Has to come before the item below, because ReadLine creates the object as soon as it
        // meets the end points and uses the z values held by then.
        if (l.dZ1 != 0 || l.dZ2 != 0)
            Put(f, " %s: %.16g %.16g;\n", L(kWSetZ), l.dZ1, l.dZ2);
        Put(f, " %s:%.16g %.16g %.16g %.16g %d;\n", L(kWSet), l.dX1, l.dY1, l.dX2, l.dY2, l.iSymbol);
        break;
    }
    case DRAW_HIST: {
        const DrawHistPart &h = o->u.hist;
        Put(f, "hist(%d,%d,%d)\n{\n", o->iArea, o->iColour, o->iLine);
        putVector(f, "", h.cBars, h.pY);
        // ReadHist relies on this order: first and last bar, x range, y range, style.
        Put(f, " %.16g %.16g %.16g %.16g %.16g %.16g %d;\n", h.dBarFirst, h.dBarLast, h.dXMin, h.dXMax, h.dYMin,
            h.dYMax, h.iHistStyle);
        break;
    }
    case DRAW_AREA: {
        const DrawAreaPart &a = o->u.area;
        Put(f, "area(%d,%d)\n{\n", o->iArea, o->iColour);
        if (a.fPixelBox)
            Put(f, " %s: %d %d %d %d;\n", L(kPSet), a.iPX1, a.iPY1, a.iPX2, a.iPY2);
        if (a.fXSet)
            Put(f, " %s: %.16g %.16g;\n", L(kWSetX), a.dXMin, a.dXMax);
        if (a.fYSet)
            Put(f, " %s: %.16g %.16g;\n", L(kWSetY), a.dYMin, a.dYMax);
        if (a.fZSet)
            Put(f, " %s: %.16g %.16g;\n", L(kWSetZ), a.dZMin, a.dZMax);
        if (a.f3D)
            Put(f, " %s;\n", L(k3d));
        if (a.f3D && a.fViewSet)
            Put(f, " %s: %.16g %.16g %.16g %.16g;\n", L(k3dView), a.adView[0], a.adView[1], a.adView[2], a.adView[3]);
        if (a.fAreaBox)
            Put(f, " %s;\n", L(kBox));
        break;
    }
    case DRAW_TEXT: {
        const DrawTextPart &t = o->u.text;
        Put(f, "text(%d,%d)\n{\n", o->iArea, o->iColour);
        // The length stands before the text so that the text may contain semicolons, braces and
        // line ends. It must equal the number of bytes written after the dollar sign.
        Put(f, " %d %d %d$%s;\n", t.iPX, t.iPY, t.cText, t.sText);
        Put(f, " %s:%d %d %d;\n", L(kSet), t.iFont, t.iFontSize, t.iTitle);
        if (t.fWorld) {
            Put(f, " %s: %.16g %.16g;\n", L(kWSet), t.dX, t.dY);
            if (t.dZ != 0)
                Put(f, " %s: %.16g;\n", L(kWSetZ), t.dZ);
        }
        if (t.iDirection)
            Put(f, " %s: %d;\n", L(kRot), t.iDirection);
        break;
    }
    case DRAW_LEGEND: {
        const DrawLegendPart &l = o->u.legend;
        Put(f, "legend(%d,%d)\n{\n", o->iArea, o->iColour);
        Put(f, " %d %d %d;\n", l.iPX, l.iPY, l.fHide);
        Put(f, " %s:%d %d %d %d;\n", L(kSet), l.iFontSize, l.fLegendBox, l.cLegendCols, l.fResize);
        break;
    }
    default:
        // Nothing was opened, so the closing brace must not be written.
        return;
    }
    std::fputs("}\n", f);
}

// Decides which objects become records. Objects emptied by FreeDrawObject are left out, and so are
// texts with no characters, which also keeps a null string away from the writer.
bool Written(const DrawObject *o)
{
    switch (o->iType) {
    case DRAW_DATA:
    case DRAW_AXIS:
    case DRAW_LINE:
    case DRAW_HIST:
    case DRAW_AREA:
    case DRAW_LEGEND:
        return true;
    case DRAW_TEXT:
        return o->u.text.cText >= 1 && o->u.text.sText;
    default:
        return false;
    }
}

// ---- reading ----------------------------------------------------------------

class Reader {
public:
    // The file is borrowed: whoever opened it closes it. The size is taken once and compared with
    // the current position.
    Reader(FILE *f, long size) : f_(f), size_(size) { }

    long Remaining() const
    {
        long at = std::ftell(f_);
        // An unknown position counts as nothing left, so the size checks built on it refuse the
        // data.
        return at < 0 ? 0 : size_ - at;
    }

    // Returns the index of the next known label with the file placed at its values, kEnd after
    // using up the closing brace, or kEof. Unknown labels are passed over with their values, so
    // one strange item does not end the record.
    int Label()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF && std::isspace(c))
            ;
        if (c == EOF) {
            Warn("Unexpected end of file");
            return kEof;
        }
        if (c == '}')
            return kEnd;
        std::ungetc(c, f_);
        for (;;) {
            char word[21] = "";
            // The colon is optional in effect: for an item without values, such as 3d followed by
            // a semicolon, the word still counts as scanned and the semicolon stays for the
            // caller's SkipItem. The width of 20 leaves room for the terminator in word.
            if (std::fscanf(f_, " %20[23a-z] : ", word) < 1) {
                // Not a label: skip to the next ";" or up to the next "}".
                if (!SkipItem())
                    return kEof;
                // The skipped item may have been the last, so the end of the record is tested
                // before another label is tried.
                if ((c = PeekNonSpace()) == '}') {
                    std::fgetc(f_);
                    return kEnd;
                }
                if (c == EOF) {
                    Warn("Unexpected end of file");
                    return kEof;
                }
                continue;
            }
            // kEnd is the number of labels, so the whole table is searched.
            for (int k = 0; k < kEnd; ++k)
                if (std::strcmp(word, kLabels[k]) == 0)
                    return k;
            if (!SkipItem())
                return kEof;
            c = PeekNonSpace();
            if (c == '}') {
                std::fgetc(f_);
                return kEnd;
            }
            if (c == EOF) {
                Warn("Unexpected end of file");
                return kEof;
            }
        }
    }

    // Skips up to and including the next ";", or up to the next "}".
    bool SkipItem()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF) {
            if (c == ';')
                return true;
            if (c == '}') {
                // The brace is put back because Label or the caller must still see the end of the
                // record.
                std::ungetc(c, f_);
                return true;
            }
        }
        return false;
    }

    // Stops after the first closing brace and does not look at what lies between, so it suits a
    // record whose remaining items are unwanted.
    void SkipToEnd()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF && c != '}')
            ;
    }

    // Uses up white space but leaves the character itself to be read. Returns EOF when nothing
    // follows.
    int PeekNonSpace()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF && std::isspace(c))
            ;
        if (c != EOF)
            std::ungetc(c, f_);
        return c;
    }

    // One value; a word that is not a number (such as ".") is the missing
    // value and is used up.
    double Double()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF && std::isspace(c))
            ;
        std::string word;
        // Stops before the marks that end an item, a vector or a record and leaves them for the
        // caller. The limit of 64 characters keeps a long run of rubbish from being gathered
        // whole.
        while (c != EOF && !std::isspace(c) && c != ';' && c != '>' && c != '}' && word.size() < 64) {
            word += static_cast<char>(c);
            c = std::fgetc(f_);
        }
        if (c != EOF)
            std::ungetc(c, f_);
        char *end = nullptr;
        errno = 0;
        double v = std::strtod(word.c_str(), &end);
        // The largest doubles are written with 16 digits, which round beyond
        // them: read back as the largest, so that the next save is the same.
        if (errno == ERANGE && std::isinf(v))
            v = std::copysign(DBL_MAX, v);
        // The whole word must be a number: 12 is accepted, while 12x gives the missing value. When
        // a closing mark comes at once, the word is empty and the result is also missing, with the
        // mark left in place.
        return !word.empty() && end && *end == '\0' ? v : DGDIgetMisval();
    }

    // Up to n values of a labelled item, then its ";"; returns how many scanned.
    template <class T>
    int Values(T *out, int n)
    {
        int got = Scan(out, n);
        // Surplus values are dropped here together with the semicolon, so the next label is found.
        SkipItem();
        return got;
    }

    // Up to n values, a whole number after the n-th into *last when one
    // follows, then the ";"; returns how many scanned, *last counting.
    int ValuesThenInt(double *out, int n, int *last)
    {
        int got = Scan(out, n);
        // The next character is tested first because scanning for a number is pointless at the
        // semicolon. Without a number *last keeps its value, and the result of n + 1 tells the
        // caller that it was given; ReadAxis depends on that.
        if (got == n && PeekNonSpace() != ';' && std::fscanf(f_, " %d", last) == 1) {
            *last = GDIclampCoordinate(*last);
            ++got;
        }
        SkipItem();
        return got;
    }

    // The values of a labelled item into the given fields, in order, then its
    // ";": a field with no value given keeps what it held.
    template <class T, class... More>
    void Fields(T &first, More &...more)
    {
        // Values are read into a copy that starts with the present contents, so an item that ends
        // early changes just the leading fields. The arrays hold one type, so all fields of a call
        // must share it.
        T values[] = {first, more...};
        T *fields[] = {&first, &more...};
        int n = static_cast<int>(std::size(values));
        Values(values, n);
        for (int k = 0; k < n; ++k)
            *fields[k] = values[k];
    }

    // A vector's name and count.
    bool VectorInfo(std::string *name, int *count)
    {
        name->clear();
        int c = PeekNonSpace();
        if (c == EOF)
            return false;
        std::fgetc(f_);
        if (c == '"') {
            // Reading goes on to the closing quote even when the name is full, or the rest of the
            // name would be taken for the count.
            while ((c = std::fgetc(f_)) != EOF && c != '"')
                if (name->size() < kMaxName)
                    *name += static_cast<char>(c);
        }
        return std::fscanf(f_, " %d", count) == 1;
    }

    // A vector's values in a new stored vector; the empty handle for a count
    // below 1 or one the rest of the file cannot hold.
    DsValue *VectorData(int count)
    {
        // Each value takes at least a character and a separator, so 100 remaining bytes can hold
        // no more than 50 values. A larger count is refused before memory is asked for.
        if (count < 1 || count > Remaining() / 2)
            return HDsEmptyValue();
        // Nothing is converted here, so 0 is the normal result; EOF signals that the file ended.
        if (std::fscanf(f_, " <") != 0)
            return HDsEmptyValue();
        DsValue *h = AllocDsVector(count);
        double *data = GetDsVectorData(h);
        if (!data)
            return HDsEmptyValue();
        // A list shorter than its count is filled up: with count 4 and just 1 and 2 before the
        // bracket, the last two become missing, because Double does not read past the bracket.
        for (int k = 0; k < count; ++k)
            data[k] = Double();
        int c;
        // Passes over surplus values and the closing bracket, leaving the file at the next item.
        while ((c = std::fgetc(f_)) != EOF && c != '>')
            ;
        return h;
    }

    // For scans that do not fit the methods here. Mixing them is possible because the Reader holds
    // no text of its own; the position lives in the FILE.
    FILE *File() { return f_; }

private:
    // Up to n values, stopping at the item's end; returns how many scanned.
    template <class T>
    int Scan(T *out, int n)
    {
        int got = 0;
        for (; got < n; ++got) {
            int c = PeekNonSpace();
            if (c == ';' || c == '}' || c == EOF)
                break;
            // Integers and doubles fail differently: a word that is no integer ends the scan and
            // leaves the rest of the fields alone, whereas Double turns it into the missing value
            // and goes on.
            if constexpr (std::is_same_v<T, int>) {
                if (std::fscanf(f_, " %d", &out[got]) != 1)
                    break;
                // Positions and sizes are held where layout can add them.
                out[got] = GDIclampCoordinate(out[got]);
            } else {
                out[got] = Double();
            }
        }
        return got;
    }

    FILE *f_;
    long size_;
};

// Reads the labelled items of a record up to its "}", handing each label to
// item, which reads (or skips) the item's values: true at the "}", false at
// the end of the file or when item stops the reading (returns false).
template <class Item>
bool ReadItems(Reader &r, Item item)
{
    for (;;) {
        int label = r.Label();
        if (label == kEnd)
            return true;
        if (label == kEof || !item(label))
            return false;
    }
}

// Accepts null, so the readers can release handles they did not fill.
void Release(DsValue *h)
{
    if (h)
        StopDataLease(h);
}

// The result points into s and is valid while s lives, long enough for the call it is passed to.
const char *NameOrNone(const std::string &s) { return s.empty() ? nullptr : s.c_str(); }

// Builds a series with iDrawVectorEx from the two vectors and the start and step, then overlays
// the labelled items. A series without y values is refused. Once the object exists, a failure in
// the items leaves it in the drawing.
bool ReadXVec(Drawing *d, Reader &r, int area, int colour, int line)
{
    std::string sY, sX;
    int cY = 0, cX = 0;
    if (!r.VectorInfo(&sY, &cY) || cY == 0)
        return false;
    DsValue *hY = r.VectorData(cY);
    if (!hY)
        return false;
    DsValue *hX = nullptr;
    if (!r.VectorInfo(&sX, &cX)) {
        Release(hY);
        return false;
    }
    // Count 0 means the series has no x values; the start and step read below are passed on for
    // it.
    if (cX != 0)
        hX = r.VectorData(cX);
    double start[2] = {0, 1};
    r.Values(start, 2);
    double *x = hX ? GetDsVectorData(hX) : nullptr;
    int i = iDrawVectorEx(d, area, GetDsVectorData(hY), cY, NameOrNone(sY), x, x ? cX : 0, NameOrNone(sX), 0, colour, 0,
                          start[0], start[1]);
    // The reader's own leases end here whether or not the object was made, so the checks after
    // this point need no clean-up.
    Release(hY);
    Release(hX);
    if (i < 0)
        return false;
    DrawObject *o = FindDrawObject(d, i);
    o->iLine = line;
    // Bound to the object itself, so the handler below writes straight into it.
    DrawDataPart &v = o->u.data;
    return ReadItems(r, [&](int label) {
        switch (label) {
        // This item ends with the closing bracket of its vector, which VectorData has used up, so
        // there is no SkipItem as in the other cases.
        case kZ: {
            std::string sZ;
            int cZ;
            if (!r.VectorInfo(&sZ, &cZ))
                return false;
            DsValue *hZ = r.VectorData(cZ);
            // A vector with fewer values than the series has observations is refused, since z is
            // read for each of them. On success the object takes over the lease and gives up its
            // old one.
            if (hZ && cZ >= v.cObs) {
                Release(v.hZ);
                v.hZ = hZ;
                v.pZ = GetDsVectorData(hZ);
                std::free(v.sZ);
                v.sZ = DrawCopyText(sZ.c_str());
            } else {
                Release(hZ);
            }
            break;
        }
        case kYr:
            r.Fields(v.dYMin, v.dYMax);
            break;
        case kFreq:
            r.Values(&v.iFreq, 1);
            break;
        case kSymbol:
            r.Fields(v.iStyle, v.iSymbolType, v.iSymbolSize);
            break;
        case kScale:
            r.Fields(v.dShift, v.dScale);
            break;
        case kIndex:
            r.Values(&v.dIndexBase, 1);
            // Same choice as SetDrawVecIndex with which 1: a style that shows symbols becomes 4,
            // another 3.
            v.iStyle = (v.iStyle == 1 || v.iStyle == 2 || v.iStyle == 4) ? 4 : 3;
            break;
        case kIdxBar:
            r.Values(&v.dIndexBase, 1);
            v.iStyle = 5;
            break;
        case kReg: {
            int a[4] = {0, 0, 0, 0};
            int got = r.Values(a, 4);
            // A negative first number selects the kinds 2 and 3: the item -2 0 5 gives iReg 2,
            // kind 2 and colour 5. As just three numbers were given, the line takes 5 as well.
            if (a[0] < 0) {
                a[0] = -a[0];
                a[1] = a[1] == 0 ? 2 : 3;
            }
            if (got < 4)
                a[3] = a[2];
            v.iReg = a[0];
            v.iRegKind = a[1];
            v.iRegColour = a[2];
            v.iRegLine = a[3];
            break;
        }
        case kZMode:
            r.Values(&v.iZMode, 1);
            // The z range is not in the file for this mode, so it is computed from the values; the
            // z item must have come earlier.
            if (v.iZMode == 6 && v.pZ) {
                const double *z = v.pZ;
                GetGDImatExtremes(&z, 1, v.cObs, &v.dZMin, &v.dZMax, nullptr, nullptr);
            }
            break;
        case kBar: {
            double factor = v.dZFactor;
            int got = 0;
            // The factor is a double and the colours are integers, so Fields cannot read them
            // together.
            factor = r.Double();
            int a[2] = {v.iZColour, v.iZLine};
            got = r.Values(a, 2);
            v.dZFactor = factor;
            v.iZColour = a[0];
            // With one colour given, the line takes the same one.
            v.iZLine = got < 2 ? a[0] : a[1];
            break;
        }
        default:
            r.SkipItem();
            break;
        }
        return true;
    });
}

// Reads the three names and counts, then one block of points, and last the items. The object is
// made directly with newDrawObject, so the fields that must not be 0 are set here.
bool ReadMesh(Drawing *d, Reader &r, int area, int colour, int line)
{
    std::string names[3];
    int counts[3];
    for (int k = 0; k < 3; ++k)
        if (!r.VectorInfo(&names[k], &counts[k]))
            return false;
    int rows = counts[0], cols = counts[1];
    // Three values of at least two characters each per point.
    if (rows < 1 || cols < 1 || static_cast<long long>(rows) * cols > r.Remaining() / 6)
        return false;
    DrawObject *o = newDrawObject(d, area, colour, DRAW_DATA);
    if (!o)
        return false;
    o->iLine = line;
    DrawDataPart &v = o->u.data;
    v.sY = DrawCopyText(names[0].c_str());
    v.sX = DrawCopyText(names[1].c_str());
    v.sZ = DrawCopyText(names[2].c_str());
    // newDrawObject zeroes the part, and the neutral scale is 1.
    v.dScale = 1;
    if (!MeshAlloc(&v.mesh, rows, cols))
        return false;
    // Set once the points are allocated, because WriteData walks the mesh rows of any object with
    // this mode.
    v.iZMode = kZModeMesh;
    // The count that stands when the record has no contour item.
    v.cContours = 10;
    if (std::fscanf(r.File(), " <") != 0)
        return false;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            MeshPoint &p = v.mesh.row[i][j];
            p.x = r.Double();
            p.y = r.Double();
            p.z = r.Double();
            p.w = 0;
        }
    int c;
    while ((c = std::fgetc(r.File())) != EOF && c != '>')
        ;
    // Has to come after the points and before the items: contour levels of mode 2 are computed
    // from the z range this finds.
    CheckMesh(v);
    return ReadItems(r, [&](int label) {
        if (label == kFreq)
            r.Values(&v.iFreq, 1);
        else if (label == kPalette)
            r.Values(&v.iPalette, 1);
        else if (label == kContour) {
            int a[2] = {0, 10};
            r.Values(a, 2);
            // Index -1 is this mesh, as no object has been added since. No levels are passed, so
            // mode 2 computes them and other modes keep the count.
            SetDrawContour(d, -1, nullptr, a[1], a[0]);
        } else
            r.SkipItem();
        return true;
    });
}

bool ReadTriangle(Drawing *d, Reader &r, int area, int line)
{
    std::string names[3];
    int counts[3] = {};
    DsValue *h[3] = {};
    bool ok = true;
    // Stops at the first vector that cannot be read. The handles start as null, so the release
    // loop below covers however many were obtained.
    for (int k = 0; k < 3 && ok; ++k) {
        ok = r.VectorInfo(&names[k], &counts[k]) && (k > 0 || counts[0] >= 1);
        if (ok && counts[k] != 0)
            h[k] = r.VectorData(counts[k]);
    }
    int i = -1;
    if (ok && h[0] && h[1] && h[2])
        i = IDrawTriangulation(d, area, GetDsVectorData(h[0]), counts[0], NameOrNone(names[0]), GetDsVectorData(h[1]),
                               counts[1], NameOrNone(names[1]), GetDsVectorData(h[2]), NameOrNone(names[2]), 2, 1);
    // Runs on success and failure alike, before the result is tested.
    for (DsValue *v : h)
        Release(v);
    if (i < 0)
        return false;
    DrawObject *o = FindDrawObject(d, i);
    o->iLine = line;
    return ReadItems(r, [&](int label) {
        if (label == kPalette)
            r.Values(&o->u.data.iPalette, 1);
        else
            r.SkipItem();
        return true;
    });
}

bool ReadAxis(Drawing *d, Reader &r, int area)
{
    int c = r.PeekNonSpace();
    if (c == EOF)
        return false;
    std::fgetc(r.File());
    // The writer's letters in reverse: x is 1, y is 0 and z is 2.
    int axis = c == 'x' ? 1 : c == 'y' ? 0 : c == 'z' ? 2 : -1;
    if (axis < 0) {
        Warn("Unknown axis type");
        return false;
    }
    double v[6] = {DGDIgetMisval(), 0, 0, 0, 0, 0};
    int freq = 0;
    // Seven numbers are six doubles and the integer frequency. What is not given keeps the
    // defaults above, with a missing anchor.
    int got = r.ValuesThenInt(v, 6, &freq);
    int i = IDrawAxis(d, area, axis, v[0], v[1], v[2], v[3], v[4], v[5], freq);
    if (i < 0)
        return false;
    DrawAxisPart &a = FindDrawObject(d, i)->u.axis;
    // WriteObject leaves the numbers out for an automatic axis, so a short list restores the flag.
    if (got < 7)
        a.fAuto = 1;
    return ReadItems(r, [&](int label) {
        switch (label) {
        case kScale:
            // The first value is a whole number followed by doubles, so all three are read as
            // doubles and this one is converted.
            a.iFormat = IDoubleToInt(r.Double());
            a.dAxisLocation = r.Double();
            a.dAxisScale = r.Double();
            r.SkipItem();
            break;
        case kLabelItem:
            r.Fields(a.iFontSize, a.iAxisDiv, a.iTick);
            break;
        case kGrid:
            r.Fields(a.fGrid, a.iGridColour, a.iGridLine);
            break;
        case kSet:
            r.Fields(a.fHidden, a.fZeros, a.iAxisOption, a.fAxisLine, a.iAxisCentre, a.iAxisLine4, a.iAnchorMode);
            break;
        case kRot:
            r.Values(&a.iRot, 1);
            break;
        case kAnchor2:
            r.Values(&a.dAnchor2, 1);
            break;
        default:
            r.SkipItem();
            break;
        }
        return true;
    });
}

// No object exists until an item with end points is met, and each such item adds one, so a record
// with two of them gives two lines. The symbol kind and the z values carry over from item to item.
bool ReadLine(Drawing *d, Reader &r, int area, int colour, int line)
{
    int kind = kLineSymbol;
    double z[2] = {0, 0};
    return ReadItems(r, [&](int label) {
        int i = -1;
        if (label == kPSet) {
            int a[5] = {0, 0, 0, 0, kind};
            r.Values(a, 5);
            kind = a[4];
            i = IDrawPSymbol(d, area, a[0], a[1], a[2], a[3], kind, colour);
        } else if (label == kWSetZ) {
            // Cleared first, so an item with one value does not keep the second from an earlier
            // item.
            z[0] = z[1] = 0;
            r.Values(z, 2);
            return true;
        } else if (label == kWSet) {
            double a[4] = {0, 0, 0, 0};
            // Without a fifth number kind stays as it was, at first kLineSymbol.
            r.ValuesThenInt(a, 4, &kind);
            i = IDrawSymbol3(d, area, a[0], a[1], z[0], a[2], a[3], z[1], kind, colour);
        } else {
            r.SkipItem();
            return true;
        }
        if (i < 0)
            return false;
        // When both numbers are equal, the line keeps what its creation gave it.
        if (line != colour)
            FindDrawObject(d, i)->iLine = line;
        return true;
    });
}

bool ReadHist(Drawing *d, Reader &r, int area, int colour, int line)
{
    std::string name;
    int n;
    if (!r.VectorInfo(&name, &n) || n < 1)
        return false;
    DsValue *h = r.VectorData(n);
    if (!h)
        return false;
    const double *y = GetDsVectorData(h);
    // The highest value that is not missing, and not below 0, serves as the top of the y range if
    // the file gives none.
    double top = 0;
    for (int k = 0; k < n; ++k)
        if (!IsGDImisval(y[k]))
            top = std::fmax(top, y[k]);
    InitGDIauto();
    double v[6] = {y[0], y[n - 1], y[0], y[n - 1], 0, top};
    int style = GetGDIautoHisto();
    r.ValuesThenInt(v, 6, &style);
    // The file lists the bars before the x range, while the call takes the x range first, hence
    // the changed order of indexes.
    int i = iDrawHist(d, area, y, n, v[2], v[3], colour, v[0], v[1], v[4], v[5]);
    Release(h);
    if (i < 0)
        return false;
    DrawObject *o = FindDrawObject(d, i);
    o->iLine = line;
    o->u.hist.iHistStyle = style;
    // No labelled items apply to a histogram; they are skipped to reach the closing brace.
    return ReadItems(r, [&](int) {
        r.SkipItem();
        return true;
    });
}

} // namespace

int fReadArea(Drawing *d, FILE *f, int area);
int fReadText(Drawing *d, FILE *f, int area);
int fReadLegend(Drawing *d, FILE *f, int area);

namespace {

bool ReadArea(Drawing *d, Reader &r, int area)
{
    DrawObject *o = getArea(d, area, 0);
    if (!o)
        return false;
    DrawAreaPart &a = o->u.area;
    // The file marks a box by the presence of its item, so the flag is cleared first and its
    // absence means no box.
    a.fAreaBox = 0;
    return ReadItems(r, [&](int label) {
        switch (label) {
        case kPSet:
            r.Fields(a.iPX1, a.iPY1, a.iPX2, a.iPY2);
            a.fPixelBox = 1;
            break;
        case kWSet:
            r.Fields(a.dXMin, a.dYMin, a.dXMax, a.dYMax);
            a.fXSet = 1;
            break;
        case kWSetX:
            r.Fields(a.dXMin, a.dXMax);
            a.fXSet = 1;
            break;
        case kWSetY:
            r.Fields(a.dYMin, a.dYMax);
            a.fYSet = 1;
            break;
        case kWSetZ:
            r.Fields(a.dZMin, a.dZMax);
            a.fZSet = 1;
            break;
        case k3d:
            r.SkipItem();
            a.f3D = 1;
            break;
        case k3dView:
            r.Values(a.adView, 4);
            a.fViewSet = 1;
            break;
        case kBox:
            r.SkipItem();
            a.fAreaBox = 1;
            break;
        default:
            r.SkipItem();
            break;
        }
        return true;
    });
}

bool ReadText(Drawing *d, Reader &r, int area)
{
    int x, y, length;
    // The length is compared with the rest of the file before a string of that size is made.
    if (std::fscanf(r.File(), " %d %d %d$", &x, &y, &length) != 3 || length < 0 || length > r.Remaining())
        return false;
    x = GDIclampCoordinate(x);
    y = GDIclampCoordinate(y);
    // An empty text makes no object, but its record is used up and reading continues.
    if (length == 0) {
        r.SkipToEnd();
        return true;
    }
    std::string text(static_cast<size_t>(length), '\0');
    // Reads exactly the stated number of bytes, so marks inside the text do not end it.
    if (std::fread(text.data(), 1, text.size(), r.File()) != text.size())
        return false;
    r.SkipItem();
    int i = IDrawPText(d, area, text.c_str(), x, y, -1, -1, 0);
    if (i < 0)
        return false;
    DrawTextPart &t = FindDrawObject(d, i)->u.text;
    return ReadItems(r, [&](int label) {
        switch (label) {
        case kSet:
            r.Fields(t.iFont, t.iFontSize, t.iTitle);
            break;
        case kWSet:
            // World coordinates count once this item is present; the pixel position from the first
            // line stays stored beside them.
            r.Fields(t.dX, t.dY);
            t.fWorld = 1;
            break;
        case kWSetZ:
            r.Values(&t.dZ, 1);
            break;
        case kRot:
            r.Values(&t.iDirection, 1);
            break;
        default:
            r.SkipItem();
            break;
        }
        return true;
    });
}

bool ReadLegend(Drawing *d, Reader &r, int area)
{
    // Position and hide flag used where the record gives fewer than three numbers.
    int b[3] = {20, 20, 0};
    r.Values(b, 3);
    int i = IDrawPLegend(d, area, b[0], b[1], b[2]);
    if (i < 0)
        return false;
    DrawLegendPart &l = FindDrawObject(d, i)->u.legend;
    return ReadItems(r, [&](int label) {
        if (label == kSet) {
            r.Fields(l.iFontSize, l.fLegendBox, l.cLegendCols, l.fResize);
        } else {
            r.SkipItem();
        }
        return true;
    });
}

long FileSize(FILE *f)
{
    struct stat st;
    // Asks the open descriptor, which leaves the reading position alone. On failure the size is 0,
    // and the readers then refuse counted data.
    return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

} // namespace

// Reads the body of one area record from the current position of f, which must stand after the
// opening brace. The file stays open, placed where the reading ended, and the result tells whether
// the closing brace was reached.
int fReadArea(Drawing *d, FILE *f, int area)
{
    Reader r(f, FileSize(f));
    return ReadArea(d, r, area);
}

int fReadText(Drawing *d, FILE *f, int area)
{
    Reader r(f, FileSize(f));
    return ReadText(d, r, area);
}

int fReadLegend(Drawing *d, FILE *f, int area)
{
    Reader r(f, FileSize(f));
    return ReadLegend(d, r, area);
}

int DrawingWrite(const char *name, Drawing *d)
{
    if (!d || !d->pFirst || !name)
        return 0;
    // Output becomes the named file through Commit at the end; the early return below happens
    // before anything is written.
    AtomicFile file;
    FILE *f = file.Open(name);
    if (!f)
        return 0;
    Put(f, "Vantrigal %d %d %d\n", kFormat, d->cAreaRows, d->cAreaCols);
    // Stored in hundredths of a percent: 80 is written as 8000 and divided by 100 on reading. The
    // usual 100 is left out.
    if (d->iPaperPercent != 100)
        Put(f, "paper(%d,%d)\n", GDI_SHEET_WIDTH, d->iPaperPercent * 100);
    if (d->iPaperColour || d->iAreaColour)
        Put(f, "color(%d,%d)\n", d->iPaperColour, d->iAreaColour);
    Put(f, "box(%d,%d)\n", d->fBox, d->iMargin);
    Put(f, "mode(%d,%d)\n", d->iPrintModel, d->iMode);
    // Records follow list order, so the objects come back in the same order when read.
    for (ListCell *c = d->pFirst; c != ListEnd(); c = c->next) {
        auto *o = static_cast<DrawObject *>(c->item);
        if (Written(o))
            WriteObject(f, o);
    }
    return file.Commit() ? 1 : 0;
}

// Adds the objects of the file to the drawing given, or to a new one for null. Null is returned
// when the file cannot be opened, its header is not accepted or no drawing can be made. After that
// the drawing is returned even if a record fails, with a warning when objects are lacking.
Drawing *DrawingRead(Drawing *drawing, const char *name)
{
    FILE *f = name ? FileOpen(name, "rb") : nullptr;
    if (!f)
        return nullptr;
    Reader r(f, FileSize(f));
    char word[64];
    int format = 0, rows = 0, cols = 0;
    if (std::fscanf(f, "%63s %d %d %d\n", word, &format, &rows, &cols) != 4 || format < kOldestFormat) {
        std::fclose(f);
        Warn("This is not a correct Vantrigal Graphics file");
        return nullptr;
    }
    Drawing *d = drawing ? drawing : DrawingOpen();
    if (!d) {
        std::fclose(f);
        return nullptr;
    }
    // Sizes that SetDrawingAreas refuses leave the layout as it was.
    SetDrawingAreas(d, rows, cols);
    int expected = 0;
    for (;;) {
        char keyword[11] = "";
        int a = 0, b = 0, c = 0;
        // The keyword runs up to the parenthesis, at most 10 characters. Anything that does not
        // have this shape, the end of the file included, ends the loop.
        if (std::fscanf(f, " %10[^(]( %d , %d ", keyword, &a, &b) != 3 || !*keyword)
            break;
        // Records such as axis, area, text and legend carry two numbers; the third then equals the
        // second, so the line follows the colour.
        c = b;
        if (r.PeekNonSpace() == ',')
            (void)std::fscanf(f, ", %d", &c);
        (void)std::fscanf(f, " )");
        (void)std::fscanf(f, " { ");
        // Compares the beginning of the keyword, so blanks before the parenthesis do no harm. No
        // keyword tested here begins with another, which leaves the order of the tests free.
        auto is = [&](const char *k) { return std::strncmp(keyword, k, std::strlen(k)) == 0; };
        bool ok;
        if (is("paper")) {
            // The first number, the sheet width, is not needed on reading.
            d->iPaperPercent = b / 100;
            continue;
        }
        if (is("color")) {
            d->iPaperColour = a;
            d->iAreaColour = b;
            continue;
        }
        if (is("mode")) {
            d->iPrintModel = a;
            d->iMode = b;
            continue;
        }
        if (is("box")) {
            d->fBox = a;
            d->iMargin = GDIclampGap(b);
            continue;
        }
        // Reached by records and not by settings, so it can be compared with the number of objects
        // at the end.
        ++expected;
        if (is("xvec"))
            ok = ReadXVec(d, r, a, b, c);
        else if (is("mesh"))
            ok = ReadMesh(d, r, a, b, c);
        else if (is("triangle"))
            ok = ReadTriangle(d, r, a, c);
        else if (is("axis"))
            ok = ReadAxis(d, r, a);
        else if (is("area"))
            ok = ReadArea(d, r, a);
        else if (is("line"))
            ok = ReadLine(d, r, a, b, c);
        else if (is("hist"))
            ok = ReadHist(d, r, a, b, c);
        else if (is("text"))
            ok = ReadText(d, r, a);
        else if (is("legend"))
            ok = ReadLegend(d, r, a);
        else
            continue;
        // After a failure the position may lie anywhere inside the record, so the records behind
        // it are not attempted.
        if (!ok)
            break;
    }
    std::fclose(f);
    if (d->cObjects < expected)
        Warn("Could not read all graphics objects");
    return d;
}

// Finds the file for a name given with or without its extension, reads it into a new drawing and
// draws it. Returns null, with nothing left open, if any step up to the reading fails.
Drawing *DrawingOpenFile(const char *name)
{
    if (!name)
        return nullptr;
    std::string file = name;
    const char *slash = std::strrchr(name, '/');
    // The search starts after the last slash, so a dot in a directory name is not taken for an
    // extension. The comparison below ignores case.
    const char *dot = std::strrchr(slash ? slash + 1 : name, '.');
    if (!dot || strcasecmp(dot, ".vpl") != 0) {
        std::string appended = file + ".vpl";
        // For plot.txt the first try is plot.txt.vpl and the second plot.vpl. Without a dot both
        // names are the same.
        std::string replaced = (dot ? file.substr(0, static_cast<size_t>(dot - name)) : file) + ".vpl";
        if (IFileExistA(appended.c_str()))
            file = appended;
        else if (IFileExistA(replaced.c_str()))
            file = replaced;
        else {
            std::string message = std::string("Failed to find the Vantrigal Graphics (.vpl) file for\n") + name +
                "\nwhich is required to load this file type.";
            PopErrorMessage(message.c_str());
            return nullptr;
        }
    }
    Drawing *d = DrawingOpen();
    if (!d)
        return nullptr;
    if (!DrawingRead(d, file.c_str())) {
        // The drawing was opened here, so a failed reading has to close it; DrawingRead does not.
        DrawingClose(d);
        return nullptr;
    }
    DrawingSetFilename(d, name);
    DrawDrawing(d);
    return d;
}
