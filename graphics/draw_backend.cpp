// The default drawing back end: the drawing requests of the built-ins add
// objects to one current drawing; the window commands render it and save it
// as EPS, PostScript or a graphics file by the file's extension, show it (a
// console cannot) or close it.
#include "graphics/draw_backend.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "graphics/device_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"
#include "yvhost.h"

namespace {

// Null until the first request opens a drawing. Requests then add to it until Close ends it or,
// after a Show, the next request replaces it; saving leaves it open.
Drawing *s_drawing = nullptr;
bool s_haveShown = false;

void CloseCurrent()
{
    DrawingClose(s_drawing);
    s_drawing = nullptr;
    // The flag goes with the drawing: left set, it would make each following request close the
    // drawing that the one before had just opened.
    s_haveShown = false;
}

// The fixed arguments a request type reads; a host that sends fewer reads
// zeros, never past its arrays.
struct Args {
    const int *ints;
    int cInts;
    const double *doubles;
    int cDoubles;
    // Zero stands in for a null array or an index at or past its count: with three ints sent, I(2)
    // is read and I(3) is 0.
    int I(int k) const { return ints && k < cInts ? ints[k] : 0; }
    double D(int k) const { return doubles && k < cDoubles ? doubles[k] : 0; }
};

// The part of a file name after its last "." that comes after its last "/".
const char *Extension(const char *file)
{
    // Cutting the directories off first keeps a dot in one of them from counting: "out.d/plot" has
    // no extension, "a.b/plot.ps" has ".ps". The result keeps the dot and points into file, or is
    // null.
    const char *slash = std::strrchr(file, '/');
    const char *base = slash ? slash + 1 : file;
    return std::strrchr(base, '.');
}

} // namespace

void DrawBackendReset() { CloseCurrent(); }

// Readies the names and the current drawing, then picks the call by the exact type name. Types
// whose drawing function yields a value return it; the others return 0, as do an unknown type, a
// null type and a drawing that cannot be opened.
int doYvDraw(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX, int cX,
             const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex, const int *aiArgs,
             int cIntArgs, const double *adArgs, int cDblArgs)
{
    if (!sType)
        return 0;
    // Names arrive as UTF-8; drawings hold Latin-1.
    std::string nameY = sY ? GDILatin1FromUtf8(sY) : "", nameX = sX ? GDILatin1FromUtf8(sX) : "",
                nameZ = sZ ? GDILatin1FromUtf8(sZ) : "";
    // A name not given stays null and so differs from an empty one. The pointers lead into the
    // three strings above, which must live until the drawing call returns.
    const char *y = sY ? nameY.c_str() : nullptr, *x = sX ? nameX.c_str() : nullptr, *z = sZ ? nameZ.c_str() : nullptr;
    // A shown drawing is closed here, when the next request arrives, so a Save between the two
    // still finds it.
    if (s_haveShown)
        CloseCurrent();
    if (!s_drawing && !(s_drawing = DrawingOpen()))
        return 0;
    Drawing *d = s_drawing;
    Args a{aiArgs, cIntArgs, adArgs, cDblArgs};
    std::string type = sType;
    if (type == "Acf")
        return IDrawAcf(d, iArea, pY, cY, a.I(0), y, a.I(1), a.I(2), a.I(3), iIndex, iCode);
    if (type == "Correlogram") {
        DrawCorrelogram(d, iArea, pY, cY, y, a.I(0));
        return 0;
    }
    if (type == "Spectrum") {
        DrawSpectrum(d, iArea, pY, cY, y, a.I(0), iIndex);
        return 0;
    }
    if (type == "BoxPlot") {
        DrawBoxPlot(d, iArea, pY, cY, y, iIndex);
        return 0;
    }
    if (type == "Density") {
        DrawDensity(d, iArea, pY, cY, y, a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), iIndex);
        return 0;
    }
    if (type == "QQ") {
        DrawQQ(d, iArea, pY, cY, y, iCode, a.D(0), a.D(1));
        return 0;
    }
    if (type == "Histogram") {
        IDrawHistogram(d, iArea, pY, cY, a.D(0), a.D(1), iIndex, iCode);
        return 0;
    }
    if (type == "Vector")
        return IDrawVector(d, iArea, pY, cY, y, nullptr, 0, nullptr, a.D(0), a.D(1), iCode, iIndex);
    if (type == "TimeVector")
        return IDrawTimeVector(d, iArea, pY, cY, y, a.I(0), a.I(1), a.I(2), iCode, iIndex);
    // cX is not passed on, here or for DateVector, so pX must hold at least cY values; the
    // built-ins cut both to the shorter length before sending.
    if (type == "XVector")
        return IDrawXVector(d, iArea, pY, cY, y, pX, x, iCode, iIndex);
    if (type == "DateVector")
        return IDrawDateVector(d, iArea, pY, cY, y, pX, x, iCode, iIndex);
    if (type == "3D")
        return IDraw3D(d, iArea, pY, cY, y, pX, cX, x, pZ, cZ, z, a.I(0), a.I(1), iIndex, iCode);
    if (type == "Z") {
        SetDrawVecZ(d, -1, pZ, cZ, z, iCode, a.D(0), iIndex);
        return 0;
    }
    if (type == "Line")
        return IDrawLine(d, iArea, a.D(0), a.D(1), a.D(2), a.D(3), iIndex);
    if (type == "Symbol")
        return IDrawSymbol(d, iArea, a.D(0), a.D(1), a.D(2), a.D(3), iCode, iIndex);
    if (type == "Symbol3")
        return IDrawSymbol3(d, iArea, a.D(0), a.D(1), a.D(2), a.D(3), a.D(4), a.D(5), iCode, iIndex);
    if (type == "PLine")
        return IDrawPLine(d, iArea, a.I(0), a.I(1), a.I(2), a.I(3), iIndex);
    if (type == "PSymbol")
        return IDrawPSymbol(d, iArea, a.I(0), a.I(1), a.I(2), a.I(3), iCode, iIndex);
    if (type == "Text3")
        return IDrawText3(d, iArea, y, a.D(0), a.D(1), a.D(2), a.I(0), a.I(1), a.I(2), a.I(3));
    if (type == "PText")
        return IDrawPText(d, iArea, y, a.I(0), a.I(1), a.I(2), a.I(3), a.I(4));
    if (type == "Title")
        return IDrawTitle(d, iArea, y);
    if (type == "PLegend")
        return IDrawPLegend(d, iArea, a.I(0), a.I(1), a.I(2));
    if (type == "Axis3")
        return IDrawAxis3(d, iArea, iCode, a.D(0), a.D(1), a.D(2), a.D(3), a.D(4), a.D(5), a.D(6), a.I(0));
    if (type == "AxisAuto3")
        return IDrawAxisAuto3(d, iArea, iCode, a.I(0), a.I(1), a.D(0), a.D(1));
    if (type == "DrawAdjust") {
        DrawAdjust(d, iArea, iCode, a.D(0), a.D(1), a.D(2), a.D(3));
        return 0;
    }
    // No drawing is handed over here, and iArea carries the first argument of the request, not an
    // area.
    if (type == "SetDrawOptions") {
        SetDrawOptions(iArea, a.I(0), a.I(1), a.I(2), a.I(3), a.I(4));
        return 0;
    }
    return 0;
}

// Returns 1 in every case; a failed save shows only as a message. Commands other than Save, Show
// and Close do nothing, and so does any command while no drawing is open.
int doYvDrawWindow(const char *command, const char *file)
{
    if (!command || !s_drawing)
        return 1;
    std::string cmd = command;
    if (cmd == "Save") {
        if (!file)
            return 1;
        // The PostScript writer takes the sheet, not the drawing, so the drawing has to be
        // rendered first.
        DrawDrawing(s_drawing);
        // No extension means EPS under the name as given. Case does not matter, so "plot.PS" is
        // PostScript. Any other extension is left to DrawingWrite.
        const char *ext = Extension(file);
        int ok;
        if (!ext || strcasecmp(ext, ".eps") == 0)
            ok = GDIsaveAsPostScriptFile(file, s_drawing->pSheet, 1, -1);
        else if (strcasecmp(ext, ".ps") == 0)
            ok = GDIsaveAsPostScriptFile(file, s_drawing->pSheet, 0, -1);
        else
            ok = DrawingWrite(file, s_drawing);
        // A drawing that could not be written must not pass unnoticed.
        if (!ok)
            YvRunMessage("Cannot write the drawing to \"%s\"", file);
    } else if (cmd == "Show") {
        DrawDrawing(s_drawing);
        YvRunMessage("Cannot show draw window!");
        s_haveShown = true;
    } else if (cmd == "Close") {
        CloseCurrent();
    }
    return 1;
}
