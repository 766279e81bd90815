// The graphics settings record: its defaults and resets, the accessors with
// their fallbacks for out-of-range indexes, the numbered drawing options, and
// the settings written out as a script of "setdraw" lines.
#include <algorithm>
#include <cstdint>

#include "graphics/drawing_internal.h"
#include "yvgdiauto.h"
#include "yvtextwin.h"

namespace {

// The one record behind the accessors below, which read and write it without any locking.
// GetGDIauto hands out its address, so outside code can change it as well.
GDIauto s_auto;
// Set by InitGDIauto and cleared by GDIautoForget. While it is false, the next InitGDIauto call
// overwrites the layout, lines, symbols, colours and palettes with defaults.
bool s_initialized = false;

constexpr int kMaxFont = 10;
constexpr int kMaxPrintModel = 3;
constexpr int kMaxLineType = 4;
constexpr int kSymbolShapes = 12;
// Serves in two roles: as the shape stored when a symbol type is refused, and as the style index
// read when a symbol getter gets an index out of range.
constexpr int kFallbackSymbol = 2;
constexpr int kFallbackColour = 2;
constexpr int kFallbackPalette = 2;
constexpr int kBlackWhiteMode = 1;
constexpr int kDottedType = 1;
// Also stands in for a dash "on" length below 1, not just for a width below 1.
constexpr int kDefaultLineWidth = 10;

// Red sits in the low byte, green in the next and blue in the third, so Rgb(255, 0, 0) is 255 and
// Rgb(0, 0, 255) is 16711680. Components are not masked here: one outside 0 to 255 would spill
// into its neighbour, which is why OptionRgb masks them first.
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
int Red(int rgb) { return rgb & 255; }
int Green(int rgb) { return (rgb >> 8) & 255; }
int Blue(int rgb) { return (rgb >> 16) & 255; }
// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
int Byte(int x) { return x & 255; }

bool IsStyle(int i) { return i >= 0 && i < GDI_STYLES; }
bool IsMode(int m) { return m >= 0 && m < GDI_LINE_MODES; }
bool IsPalette(int i) { return i >= 0 && i < GDI_PALETTES; }

// Indexed by style. The order matters to grey output too, since GetGDIautoModeColorValue turns
// styles 0 to 7 black and computes a grey from the colour for the rest.
const int kDefaultColours[GDI_STYLES] = {
    Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(255, 0, 0),     Rgb(0, 0, 255),
    Rgb(0, 128, 128),   Rgb(255, 0, 255),   Rgb(0, 192, 0),     Rgb(128, 128, 0),
    Rgb(128, 0, 128),   Rgb(255, 255, 128), Rgb(128, 255, 128), Rgb(128, 255, 255),
    Rgb(0, 255, 255),   Rgb(64, 64, 64),    Rgb(128, 128, 128), Rgb(192, 192, 192),
};

const int kDefaultPaletteHigh[GDI_PALETTES] = {
    Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(255, 192, 192), Rgb(192, 192, 255),
    Rgb(164, 255, 255), Rgb(255, 164, 255), Rgb(164, 255, 164), Rgb(255, 255, 164),
};
const int kDefaultPaletteLow[GDI_PALETTES] = {
    Rgb(255, 255, 255), Rgb(62, 62, 62), Rgb(255, 0, 0), Rgb(0, 0, 160),
    Rgb(0, 64, 64),     Rgb(128, 0, 64), Rgb(0, 128, 0), Rgb(128, 128, 0),
};

const int kDefaultSymbolTypes[GDI_STYLES] = {2, 2, 2, 1, 4, 7, 11, 9, 0, 6, 8, 10, 2, 2, 2, 2};
constexpr int kDefaultSymbolSize = 90;

// Applied to every line mode by ResetLines, which then replaces the widths of styles 2 to 4 in
// black-and-white mode.
const int kDefaultLineWidths[GDI_STYLES] = {10, 6, 10, 10, 10, 10, 20, 30, 10, 20, 30, 20, 30, 50, 10, 10};

// A null record means the shared one, so the reset functions work both on a caller's own copy and
// on the live settings.
GDIauto *Target(GDIauto *rec) { return rec ? rec : &s_auto; }

// Leaves iMode, iPageWidth and iPageHeight alone: a layout reset keeps the current line mode and
// the page size. GDIautoForget is what clears those.
void ResetLayout(GDIauto *a)
{
    a->iMargin = 640;
    a->iPaperColour = 0;
    a->fBox = 0;
    a->fGridX = 0;
    a->fGridY = 0;
    a->iGridColour = 14;
    a->iGridLine = 14;
    a->iFont = 0;
    a->iFontSize = 330;
    a->iAxisFontSize = 300;
    a->iAxisDiv = 1000;
    a->iAxisTick = 60;
    a->fAxisLineX = 0;
    a->fAxisLineY = 0;
    a->iAxisCentre = 0;
    a->iAxisLine4 = 0;
    a->fAxisZeros = 1;
    a->aiAxisFormat[0] = 8;
    a->aiAxisFormat[1] = 6;
    a->aiAxisFormat[2] = 1;
    a->aiAxisFormat[3] = 1;
    a->fLegendBox = 1;
    a->cLegendCols = 2;
    a->fLegendHide = 0;
    a->fLegendResize = 1;
    a->iLegendFontSize = 300;
    a->iHistStyle = 0;
    a->fStyle2d = 0;
    a->fStyle3d = 1;
    a->iPrintModel = 1;
    a->iPrintPage = 0;
    a->fLandscape = 1;
}

// Type and width of every style; on and off only where a default names them.
void ResetLineStyle(GDIauto *a, int m, int i, int type, int width)
{
    a->aiLineType[m][i] = type;
    a->aiLineWidth[m][i] = width;
}
void ResetDash(GDIauto *a, int m, int i, int on, int off)
{
    a->aiLineOn[m][i] = on;
    a->aiLineOff[m][i] = off;
}

// Resets more than lines: symbols, colours and palettes go back to their defaults as well. Styles
// given type 0 by the loop keep whatever dash lengths they had, because ResetDash is called only
// for the dashed ones.
void ResetLines(GDIauto *a)
{
    for (int m = 0; m < GDI_LINE_MODES; ++m)
        for (int i = 0; i < GDI_STYLES; ++i) {
            // Styles 5 to 7 get type 1 with 35 on and 35 off, styles 8 to 10 get type 3 with 160
            // on and 80 off, and the others stay at type 0.
            int type = 0;
            if (i >= 5 && i <= 7) {
                type = 1;
                ResetDash(a, m, i, 35, 35);
            } else if (i >= 8 && i <= 10) {
                type = 3;
                ResetDash(a, m, i, 160, 80);
            }
            ResetLineStyle(a, m, i, type, kDefaultLineWidths[i]);
        }
    // These overrides must follow the loop, which has just written the same cells for this mode.
    // Styles 2 to 4 are told apart by width and dash here: 14 wide undashed, 24 wide with type 1,
    // and 10 wide with type 3.
    ResetLineStyle(a, kBlackWhiteMode, 2, 0, 14);
    ResetDash(a, kBlackWhiteMode, 2, 0, 0);
    ResetLineStyle(a, kBlackWhiteMode, 3, 1, 24);
    ResetDash(a, kBlackWhiteMode, 3, 35, 35);
    ResetLineStyle(a, kBlackWhiteMode, 4, 3, 10);
    ResetDash(a, kBlackWhiteMode, 4, 160, 80);
    // Symbols and colours are stored once per style, not per line mode, so they are set outside
    // the mode loop.
    for (int i = 0; i < GDI_STYLES; ++i) {
        a->aiSymbolType[i] = kDefaultSymbolTypes[i];
        a->aiSymbolSize[i] = kDefaultSymbolSize;
        a->aiColour[i] = kDefaultColours[i];
    }
    ResetGDIautoPalette(a);
}

// Black-and-white mode shares palette 1 whatever index is asked for. With i = 5 the result is 1 in
// that mode and 5 in mode 0; with i = -1 in mode 0 it is the fallback 2.
int PaletteIndex(int mode, int i)
{
    if (mode == kBlackWhiteMode)
        return 1;
    return IsPalette(i) ? i : kFallbackPalette;
}

// Only exactly 1 counts as on; 2 or -1 gives 0.
bool Flag(int x) { return x == 1; }

// The colour of a drawing option: three components, each taken mod 256.
int OptionRgb(int r, int g, int b) { return Rgb(Byte(r), Byte(g), Byte(b)); }

} // namespace

// ---- The record --------------------------------------------------------------

void InitGDIauto(void)
{
    // Later calls must not undo settings already made. The plain accessors do not call this
    // function, so it has to run before them: a margin set first would be put back to 640 by the
    // first SetDrawOptions or WriteGDIautoAsBatch.
    if (s_initialized)
        return;
    s_initialized = true;
    ResetGDIauto(nullptr, 1, 1);
}

// The two flags are independent, and with both zero nothing changes. fLines also covers symbols,
// colours and palettes.
void ResetGDIauto(GDIauto *rec, int fLayout, int fLines)
{
    GDIauto *a = Target(rec);
    if (fLayout)
        ResetLayout(a);
    if (fLines)
        ResetLines(a);
}

void ResetGDIautoPalette(GDIauto *rec)
{
    GDIauto *a = Target(rec);
    for (int i = 0; i < GDI_PALETTES; ++i) {
        a->aiPaletteMax[i] = kDefaultPaletteHigh[i];
        a->aiPaletteMin[i] = kDefaultPaletteLow[i];
    }
}

// Copies the whole record, including line mode and page size, without range checks; null is
// ignored. It does not mark the settings as initialised, so a first InitGDIauto afterwards would
// replace most of what was copied.
void SetGDIauto(const GDIauto *rec)
{
    if (rec)
        s_auto = *rec;
}

// Points at the live record, not a copy. Writes through it skip the range checks of the setters,
// and the contents change under the holder on a reset, SetGDIauto or GDIautoForget.
GDIauto *GetGDIauto(void) { return &s_auto; }

// Empties the record instead of restoring defaults; those return with the next InitGDIauto. Until
// then the getters read the emptied values.
void GDIautoForget(void)
{
    s_auto = GDIauto{};
    s_initialized = false;
}

// ---- Layout --------------------------------------------------------------------

void SetGDIautoMargin(int margin) { s_auto.iMargin = margin; }
int GetGDIautoMargin(void) { return s_auto.iMargin; }
void SetGDIautoPaperColor(int rgb) { s_auto.iPaperColour = rgb; }
int GetGDIautoPaperColor(void) { return s_auto.iPaperColour; }
void SetGDIautoHisto(int style) { s_auto.iHistStyle = style; }
int GetGDIautoHisto(void) { return s_auto.iHistStyle; }

void SetGDIautoBox(int box, int gridX, int gridY)
{
    s_auto.fBox = box;
    s_auto.fGridX = gridX;
    s_auto.fGridY = gridY;
}
// The pointers here and in the other layout getters are written without a null check, unlike those
// of GetGDIautoSymbol and GetGDIautoModeLine.
void GetGDIautoBox(int *box, int *gridX, int *gridY)
{
    *box = s_auto.fBox;
    *gridX = s_auto.fGridX;
    *gridY = s_auto.fGridY;
}
int FGetGDIautoBox(void) { return s_auto.fBox; }

void SetGDIautoGrid(int colour, int line)
{
    s_auto.iGridColour = colour;
    s_auto.iGridLine = line;
}
void GetGDIautoGrid(int *colour, int *line)
{
    *colour = s_auto.iGridColour;
    *line = s_auto.iGridLine;
}

void SetGDIautoAxis(int fontSize, int div, int tick)
{
    s_auto.iAxisFontSize = fontSize;
    s_auto.iAxisDiv = div;
    s_auto.iAxisTick = tick;
}
void GetGDIautoAxis(int *fontSize, int *div, int *tick)
{
    *fontSize = s_auto.iAxisFontSize;
    *div = s_auto.iAxisDiv;
    *tick = s_auto.iAxisTick;
}
int GetGDIautoAxisFontSize(void) { return s_auto.iAxisFontSize; }
int GetGDIautoAxisDiv(void) { return s_auto.iAxisDiv; }
int GetGDIautoAxisTick(void) { return s_auto.iAxisTick; }

void SetGDIautoAxisLine(int x, int y, int centre, int fourth)
{
    s_auto.fAxisLineX = x;
    s_auto.fAxisLineY = y;
    s_auto.iAxisCentre = centre;
    s_auto.iAxisLine4 = fourth;
}
void GetGDIautoAxisLine(int *x, int *y, int *centre, int *fourth)
{
    *x = s_auto.fAxisLineX;
    *y = s_auto.fAxisLineY;
    *centre = s_auto.iAxisCentre;
    *fourth = s_auto.iAxisLine4;
}
int IGetGDIautoAxisCentre(void) { return s_auto.iAxisCentre; }
void SetGDIautoAxisZeros(int f) { s_auto.fAxisZeros = f; }
int GetGDIautoAxisZeros(void) { return s_auto.fAxisZeros; }

void SetGDIautoAxisFormat(int width, int precision, int flag1, int flag2)
{
    s_auto.aiAxisFormat[0] = width;
    s_auto.aiAxisFormat[1] = precision;
    s_auto.aiAxisFormat[2] = flag1;
    s_auto.aiAxisFormat[3] = flag2;
}
void GetGDIautoAxisFormat(int *width, int *precision, int *flag1, int *flag2)
{
    *width = s_auto.aiAxisFormat[0];
    *precision = s_auto.aiAxisFormat[1];
    *flag1 = s_auto.aiAxisFormat[2];
    *flag2 = s_auto.aiAxisFormat[3];
}

void SetGDIautoLegend(int box, int columns)
{
    s_auto.fLegendBox = box;
    s_auto.cLegendCols = columns;
}
void GetGDIautoLegend(int *box, int *columns)
{
    *box = s_auto.fLegendBox;
    *columns = s_auto.cLegendCols;
}
void SetGDIautoLegendHide(int f) { s_auto.fLegendHide = f; }
int FGetGDIautoLegendHide(void) { return s_auto.fLegendHide; }
void SetGDIautoLegendResize(int f) { s_auto.fLegendResize = f; }
int FGetGDIautoLegendResize(void) { return s_auto.fLegendResize; }
void SetGDIautoLegendFontSize(int size) { s_auto.iLegendFontSize = size; }
int IGetGDIautoLegendFontSize(void) { return s_auto.iLegendFontSize; }

void SetGDIautoFont(int font, int size)
{
    // An out-of-range font goes to the highest number, not to the nearest valid one, so -1 becomes
    // 10. The size is stored as given.
    s_auto.iFont = font < 0 || font > kMaxFont ? kMaxFont : font;
    s_auto.iFontSize = size;
}
void GetGDIautoFont(int *font, int *size)
{
    *font = s_auto.iFont;
    *size = s_auto.iFontSize;
}

// Returns the model actually stored, which lets the caller see a replacement: both -1 and 7 come
// back as 3.
int SetGDIautoPrintModel(int model)
{
    s_auto.iPrintModel = model < 0 || model > kMaxPrintModel ? kMaxPrintModel : model;
    return s_auto.iPrintModel;
}
void GetGDIautoPrintModel(int *model) { *model = s_auto.iPrintModel; }

void SetGDIautoPrintPage(int page, int landscape, int width, int height)
{
    s_auto.iPrintPage = page;
    s_auto.fLandscape = landscape;
    s_auto.iPageWidth = width;
    s_auto.iPageHeight = height;
}
void GetGDIautoPrintPage(int *page, int *landscape, int *width, int *height)
{
    *page = s_auto.iPrintPage;
    *landscape = s_auto.fLandscape;
    *width = s_auto.iPageWidth;
    *height = s_auto.iPageHeight;
}

void SetGDIautoStyle2d(int f) { s_auto.fStyle2d = f; }
int GetGDIautoStyle2d(void) { return s_auto.fStyle2d; }
void SetGDIautoStyle3d(int f) { s_auto.fStyle3d = f; }
int GetGDIautoStyle3d(void) { return s_auto.fStyle3d; }

// ---- Symbols -----------------------------------------------------------------

void SetGDIautoSymbol(int i, int type, int size)
{
    // A bad index is dropped on writing, while the getters answer it with style 2.
    if (!IsStyle(i))
        return;
    // kLineSymbol is refused along with the out-of-range types, so this setter never stores it.
    if (type < 0 || type >= kSymbolShapes || type == kLineSymbol)
        type = kFallbackSymbol;
    s_auto.aiSymbolType[i] = type;
    s_auto.aiSymbolSize[i] = size;
}

// The type is in bits 8 to 15 and the size in the low byte: 1114 is 4 * 256 + 90, which gives type
// 4 and size 90.
void SetGDIautoSymbolValue(int i, int packed) { SetGDIautoSymbol(i, (packed >> 8) & 255, packed & 255); }

// Either pointer may be null when the caller wants only the other value.
void GetGDIautoSymbol(int i, int *type, int *size)
{
    if (!IsStyle(i))
        i = kFallbackSymbol;
    if (type)
        *type = s_auto.aiSymbolType[i];
    if (size)
        *size = s_auto.aiSymbolSize[i];
}

int GetGDIautoSymbolValue(int i)
{
    if (!IsStyle(i))
        i = kFallbackSymbol;
    // The inverse of SetGDIautoSymbolValue for sizes from 0 to 255, the range the low byte can
    // hold.
    return s_auto.aiSymbolType[i] * 256 + s_auto.aiSymbolSize[i];
}

// ---- Line modes and styles -----------------------------------------------------

int SetGDIautoMode(int mode)
{
    // An invalid mode leaves the current one in force. The return value is the mode now in use, so
    // passing -1 works as a query.
    if (IsMode(mode))
        s_auto.iMode = mode;
    return s_auto.iMode;
}
int GetGDIautoMode(void) { return s_auto.iMode; }

// A bad mode or index changes nothing, but bad values are replaced: type 7, width 0 and on 0 are
// stored as type 4, width 10 and on 10. The off length is kept unchecked, even when it is 0 or
// negative.
void SetGDIautoModeLine(int mode, int i, int type, int width, int on, int off)
{
    if (!IsMode(mode) || !IsStyle(i))
        return;
    s_auto.aiLineType[mode][i] = type < 0 || type > kMaxLineType ? kMaxLineType : type;
    s_auto.aiLineWidth[mode][i] = width < 1 ? kDefaultLineWidth : width;
    s_auto.aiLineOn[mode][i] = on < 1 ? kDefaultLineWidth : on;
    s_auto.aiLineOff[mode][i] = off;
}

void SetGDIautoLine(int i, int type, int width, int on, int off)
{
    SetGDIautoModeLine(s_auto.iMode, i, type, width, on, off);
}

// Unlike the setter, this always answers: a bad mode and a bad index each fall back to 0 on their
// own. Null pointers are skipped, and the off length is also the return value.
int GetGDIautoModeLine(int mode, int i, int *type, int *width, int *on, int *off)
{
    if (!IsMode(mode))
        mode = 0;
    if (!IsStyle(i))
        i = 0;
    if (type)
        *type = s_auto.aiLineType[mode][i];
    if (width)
        *width = s_auto.aiLineWidth[mode][i];
    if (on)
        *on = s_auto.aiLineOn[mode][i];
    if (off)
        *off = s_auto.aiLineOff[mode][i];
    return s_auto.aiLineOff[mode][i];
}

int GetGDIautoLine(int i, int *type, int *width, int *on, int *off)
{
    return GetGDIautoModeLine(s_auto.iMode, i, type, width, on, off);
}

void SetGDIautoModeLineValue(int mode, int i, int packed)
{
    // Going unsigned first makes the shift by 24 yield 0 to 255 even when the packed int is
    // negative, as it is for widths of 128 and up. From high to low the bytes are width, on, off
    // and type: 0x0A232301 is width 10, on 35, off 35, type 1.
    uint32_t v = static_cast<uint32_t>(packed);
    SetGDIautoModeLine(mode, i, static_cast<int>(v & 255), static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255),
                       static_cast<int>((v >> 8) & 255));
}

void SetGDIautoLineValue(int i, int packed) { SetGDIautoModeLineValue(s_auto.iMode, i, packed); }

int GetGDIautoModeLineValue(int mode, int i)
{
    // Answers 0 here instead of falling back to mode 0 or style 0 as GetGDIautoModeLine does.
    if (!IsMode(mode) || !IsStyle(i))
        return 0;
    // Clamping keeps a large value from running into the neighbouring byte. A width of 300 is
    // packed as 255, so packing and unpacking is exact only for values that fit a byte.
    auto capped = [](int x) { return static_cast<uint32_t>(std::clamp(x, 0, 255)); };
    uint32_t v = capped(s_auto.aiLineWidth[mode][i]) << 24 | capped(s_auto.aiLineOn[mode][i]) << 16 |
        capped(s_auto.aiLineOff[mode][i]) << 8 | capped(s_auto.aiLineType[mode][i]);
    return static_cast<int>(v);
}

int GetGDIautoLineValue(int i) { return GetGDIautoModeLineValue(s_auto.iMode, i); }

// Finds the narrowest style of type 1 in the mode. With the defaults, black-and-white mode first
// meets style 3 at width 24, then takes style 5 at width 10, and styles 6 and 7 are wider.
int GetGDIautoModeDottedLine(int mode)
{
    if (!IsMode(mode))
        mode = 0;
    // Zero means none found yet, which works because the search starts at style 1. The strict
    // comparison lets the lowest index win among equal widths; if no style has type 1, the answer
    // is 1.
    int best = 0;
    for (int i = 1; i < GDI_STYLES; ++i)
        if (s_auto.aiLineType[mode][i] == kDottedType &&
            (best == 0 || s_auto.aiLineWidth[mode][i] < s_auto.aiLineWidth[mode][best]))
            best = i;
    return best == 0 ? 1 : best;
}

int GetGDIautoDottedLine(void) { return GetGDIautoModeDottedLine(s_auto.iMode); }

// ---- Colours and palettes --------------------------------------------------------

void SetGDIautoModeColorValue(int mode, int i, int rgb)
{
    if (mode == 0 && IsStyle(i))
        s_auto.aiColour[i] = rgb;
}

// The first argument is a grey flag, not a line mode: any nonzero value asks for grey. A bad index
// reads style 2.
int GetGDIautoModeColorValue(int fGray, int i)
{
    if (!IsStyle(i))
        i = kFallbackColour;
    int rgb = s_auto.aiColour[i];
    if (!fGray)
        return rgb;
    // Styles below 8 come out black in grey output whatever colour is stored, including style 0,
    // which is white by default.
    if (i < 8)
        return 0;
    // Weighted brightness, cut to an integer. Default style 9 is (255, 255, 128): 76.5 + 150.45 +
    // 14.08 = 241.03, so each component becomes 241.
    int g = static_cast<int>(0.3 * Red(rgb) + 0.59 * Green(rgb) + 0.11 * Blue(rgb));
    return Rgb(g, g, g);
}

void GetGDIautoModePalette(int mode, int i, int *high, int *low)
{
    int k = PaletteIndex(mode, i);
    *high = s_auto.aiPaletteMax[k];
    *low = s_auto.aiPaletteMin[k];
}

void SetGDIautoModePalette(int mode, int i, int high, int low)
{
    // The index is checked before the mode is applied, so a bad one is dropped even in
    // black-and-white mode, where any valid index writes palette 1. Mode 0 reads that same entry
    // as its own palette 1.
    if (!IsPalette(i))
        return;
    int k = PaletteIndex(mode, i);
    // A negative colour means "leave this end as it is", which lets options 15 and 16 each change
    // one end only.
    if (high >= 0)
        s_auto.aiPaletteMax[k] = high;
    if (low >= 0)
        s_auto.aiPaletteMin[k] = low;
}

void GetGDIautoPalette(int i, int *high, int *low) { GetGDIautoModePalette(s_auto.iMode, i, high, low); }
void SetGDIautoPalette(int i, int high, int low) { SetGDIautoModePalette(s_auto.iMode, i, high, low); }

// ---- Options ---------------------------------------------------------------------

void SetDrawOptions(int code, int i1, int i2, int i3, int i4, int i5)
{
    // The defaults must be in place before the option is stored; otherwise a later first
    // initialisation would wipe it out.
    InitGDIauto();
    // Built for every code but used only by 10, 15, 16 and 19, whose first argument is an index
    // and whose colour therefore starts at i2.
    int rgb = OptionRgb(i2, i3, i4);
    switch (code) {
    case 0:
        // 0 resets everything, 1 the layout only, 2 lines with symbols, colours and palettes, and
        // 3 the palettes only. Other values do nothing.
        if (i1 >= 0 && i1 <= 2)
            ResetGDIauto(nullptr, i1 != 2, i1 != 1);
        else if (i1 == 3)
            ResetGDIautoPalette(nullptr);
        break;
    case 1:
        // The option takes two margins but the record holds one, so the larger is kept.
        // WriteLayout prints the stored margin twice, which reads back as the same value.
        SetGDIautoMargin(std::max(i1, i2));
        break;
    case 2:
        SetGDIautoBox(Flag(i1), Flag(i2), Flag(i3));
        break;
    case 3:
        SetGDIautoFont(i1, i2);
        break;
    case 4:
        SetGDIautoAxis(i1, i2, i3);
        break;
    case 5:
        SetGDIautoAxisLine(Flag(i1), Flag(i2), Flag(i3), Flag(i4));
        break;
    case 6:
        SetGDIautoGrid(i1, i2);
        break;
    case 7:
        SetGDIautoLegend(Flag(i1), i2);
        break;
    case 8:
        SetGDIautoLegendHide(Flag(i1));
        break;
    case 9:
        SetGDIautoHisto(i1);
        break;
    case 10:
        SetGDIautoModeColorValue(0, i1, rgb);
        break;
    case 11:
        SetGDIautoSymbol(i1, i2, i3);
        break;
    case 12:
        // Writes mode 0 whatever mode is current, as option 20 does for mode 1. The palette
        // options below go through the current mode instead.
        SetGDIautoModeLine(0, i1, i2, i3, i4, i5);
        break;
    case 13:
        SetGDIautoPrintModel(i1);
        break;
    case 14:
        SetGDIautoPrintPage(i1, i2, i3, i4);
        break;
    case 15:
        SetGDIautoPalette(i1, rgb, -1);
        break;
    case 16:
        SetGDIautoPalette(i1, -1, rgb);
        break;
    case 17:
        SetGDIautoStyle2d(i1);
        SetGDIautoStyle3d(i2);
        break;
    case 18:
        // This option has no index, so its components start at i1 and the rgb built above does not
        // apply.
        SetGDIautoPaperColor(OptionRgb(i1, i2, i3));
        break;
    // Colours are kept for line mode 0 only: this option stores nothing.
    case 19:
        SetGDIautoModeColorValue(1, i1, rgb);
        break;
    case 20:
        SetGDIautoModeLine(1, i1, i2, i3, i4, i5);
        break;
    case 21:
        SetGDIautoAxisZeros(Flag(i1));
        break;
    case 22:
        SetGDIautoAxisFormat(i1, i2, Flag(i3), Flag(i4));
        break;
    case 23:
        SetGDIautoLegendResize(Flag(i1));
        break;
    case 24:
        SetGDIautoLegendFontSize(i1);
        break;
    default:
        break;
    }
}

// ---- The settings script -----------------------------------------------------------

namespace {

void WriteLayout(const GDIauto &a)
{
    SWprintf("\n// Current layout settings\n");
    SWprintf("setdraw(\"margin\", %d, %d);\n", a.iMargin, a.iMargin);
    SWprintf("setdraw(\"box\", %d, %d, %d);\n", a.fBox, a.fGridX, a.fGridY);
    SWprintf("setdraw(\"font\", %d, %d);\n", a.iFont, a.iFontSize);
    SWprintf("setdraw(\"papercolor\", %d, %d, %d);\n", Red(a.iPaperColour), Green(a.iPaperColour),
             Blue(a.iPaperColour));
    SWprintf("setdraw(\"axis\", %d, %d, %d);\n", a.iAxisFontSize, a.iAxisDiv, a.iAxisTick);
    SWprintf("setdraw(\"axisline\", %d, %d, 0, %d);\n", a.fAxisLineX, a.fAxisLineY, a.iAxisLine4);
    SWprintf("setdraw(\"axiszeros\", %d);\n", a.fAxisZeros);
    SWprintf("setdraw(\"axisformat\", %d, %d, %d, %d);\n", a.aiAxisFormat[0], a.aiAxisFormat[1], a.aiAxisFormat[2],
             a.aiAxisFormat[3]);
    SWprintf("setdraw(\"grid\", %d, %d);\n", a.iGridColour, a.iGridLine);
    SWprintf("setdraw(\"legend\", %d, %d);\n", a.fLegendBox, a.cLegendCols);
    SWprintf("setdraw(\"legendhide\", %d);\n", a.fLegendHide);
    SWprintf("setdraw(\"legendresize\", %d);\n", a.fLegendResize);
    SWprintf("setdraw(\"legendfontsize\", %d);\n", a.iLegendFontSize);
    SWprintf("setdraw(\"xystyle\", %d, %d);\n", a.fStyle2d, a.fStyle3d);
    SWprintf("setdraw(\"histogram\", %d);\n", a.iHistStyle);
    SWprintf("// PostScript:\n");
    SWprintf("setdraw(\"colormodel\", %d);\n", a.iPrintModel);
    SWprintf("setdraw(\"printpage\", %d, %d, %d, %d);\n", a.iPrintPage, a.fLandscape, a.iPageWidth, a.iPageHeight);
}

// Starts at style 1, so style 0 is not part of the script; the colour and symbol loops in
// WriteLines do the same.
void WriteLineMode(const GDIauto &a, int mode, const char *word)
{
    for (int i = 1; i < GDI_STYLES; ++i)
        SWprintf("setdraw(\"%s\", %d, %d, %d, %d, %d);\n", word, i, a.aiLineType[mode][i], a.aiLineWidth[mode][i],
                 a.aiLineOn[mode][i], a.aiLineOff[mode][i]);
}

void WriteLines(const GDIauto &a)
{
    SWprintf("\n// Current line settings (type, width, on, off)\n");
    WriteLineMode(a, 0, "line");
    SWprintf("\n// Current color settings (red, green, blue)\n");
    for (int i = 1; i < GDI_STYLES; ++i)
        SWprintf("setdraw(\"color\", %d, %d, %d, %d);\n", i, Red(a.aiColour[i]), Green(a.aiColour[i]),
                 Blue(a.aiColour[i]));
    SWprintf("\n// Current symbol settings (type, size)\n");
    for (int i = 1; i < GDI_STYLES; ++i)
        SWprintf("setdraw(\"symbol\", %d, %d, %d);\n", i, a.aiSymbolType[i], a.aiSymbolSize[i]);
}

void WritePalettes(const GDIauto &a)
{
    SWprintf("\n// Current palette settings (red, green, blue)\n");
    for (int i = 0; i < GDI_PALETTES; ++i) {
        int hi = a.aiPaletteMax[i], lo = a.aiPaletteMin[i];
        SWprintf("setdraw(\"palette_max\", %d, %d, %d, %d);\n", i, Red(hi), Green(hi), Blue(hi));
        SWprintf("setdraw(\"palette_min\", %d, %d, %d, %d);\n", i, Red(lo), Green(lo), Blue(lo));
    }
    SWprintf("\n");
}

} // namespace

// A null record writes the shared settings. iLines selects the line sections: 1 for mode 0 lines
// with colours and symbols, 2 for the black-and-white lines, 3 for both, and any other value for
// neither.
void WriteGDIautoAsBatch(const GDIauto *rec, int fLayout, int /*unread*/, int iLines, int fPalette)
{
    // Needed for the null case, so that the script shows defaults and not an empty record when
    // nothing has been set up yet.
    InitGDIauto();
    const GDIauto &a = rec ? *rec : s_auto;
    if (fLayout)
        WriteLayout(a);
    if (iLines == 1 || iLines == 3)
        WriteLines(a);
    if (iLines == 2 || iLines == 3) {
        SWprintf("\n// Current B&W line settings (type, width, on, off)\n");
        WriteLineMode(a, kBlackWhiteMode, "linebw");
    }
    if (fPalette)
        WritePalettes(a);
}
