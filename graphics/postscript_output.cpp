// PostScript and EPS output of a sheet: the header and the prolog of
// procedures that interpret the device codes, the line-style, font and colour
// tables taken from the graphics settings, the page set-up, and every device
// code written as one PostScript line.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/atomic_file.h"
#include "yvfile.h"
#include "yvgdi.h"
#include "yvgdiauto.h"

namespace {

// EPS width of the sheet in points: one sheet unit is 0.0288 point.
constexpr int kEpsWidth = 432;
constexpr int kColorModels = 4;
constexpr int kDefinedFonts = 10;
constexpr int kStyles = 16;
constexpr int kTabSteps = 4;
// Page of a user page size that is not set: A4 in whole points.
constexpr int kFallbackPageWidth = 595, kFallbackPageHeight = 842;
constexpr unsigned kNoFill = 0xffffffffu;

constexpr char kProcedures[] =
    "%functions\n"
    "/X    0 def\n"
    "/Y    0 def\n"
    "/Rot  0 def\n"
    "/tabX 0 def\n"
    "/tabW 0 def\n"
    "/colW 0 def\n"
    "/Slt      { Ltp 0 setdash Lwd setlinewidth } def\n"
    "/Solid    { [ ] 0 setdash Lwd setlinewidth } def\n"
    "/Mto      { /Y exch def /X exch def X Y moveto} def\n"
    "/Lto      { gsave dup 3 -1 roll dup 4 -1 roll newpath X Y moveto lineto stroke exch Mto grestore } def\n"
    "/mt       { moveto } def\n"
    "/lt       { lineto } def\n"
    "/Rt       { rmoveto currentpoint Mto} def\n"
    "/Rlt      { 2 copy currentpoint gsave newpath moveto rlineto stroke grestore Rt } def\n"
    "/BgnPath  { gsave newpath } def\n"
    "/EndPath  { stroke grestore} def\n"
    "/Width    { /H exch def /W exch def } def\n"
    "/SymBox   { newpath X Y moveto X W add Y lineto X W add Y H add lineto X Y H add lineto X Y lineto closepath } "
    "bind def\n"
    "/SymTri   { newpath X Y moveto X W 2 div add Y H add lineto X W add Y lineto X Y lineto closepath } bind def\n"
    "/SymCross { newpath X Y moveto X W add Y H add lineto X W add Y moveto X Y H add lineto closepath } bind def\n"
    "/SymPlus  { newpath X Y H 2 div add moveto X W add Y H 2 div add lineto X W 2 div add Y moveto X W 2 div add Y "
    "H add lineto closepath } bind def\n"
    "/SymDiam  { newpath X Y H 2 div add moveto X W 2 div add Y H add lineto X W add Y H 2 div add lineto  X W 2 div "
    "add Y lineto X Y H 2 div add lineto closepath } bind def\n"
    "/SymCirc  { 1 H W div scale newpath X W 2 div add Y H 2 div add W H div mul W 2 div 0 360 arc closepath } bind "
    "def\n"
    "/SymDash  { newpath X Y H 2 div add moveto X W add Y H 2 div add lineto closepath } bind def\n"
    "/FillStr  { closepath gsave FillColor fill grestore stroke grestore } def\n"
    "/Fill     { closepath FillColor fill grestore } def\n"
    "/FillBox  { gsave Width SymBox fill grestore } def\n"
    "/Box      { gsave Width SymBox Solid stroke grestore } def\n"
    "/Boxto    { currentpoint Mto Y sub exch X sub exch Box} def\n"
    "/Plus     { gsave Width SymPlus Solid stroke grestore } def\n"
    "/FillCir  { gsave Width SymCirc fill stroke grestore } def\n"
    "/Circle   { gsave Width SymCirc Solid stroke grestore } def\n"
    "/Dash     { gsave Width SymDash Solid stroke grestore } def\n"
    "/Cross    { gsave Width SymCross Solid stroke grestore } def\n"
    "/FillDiam { gsave Width SymDiam fill stroke grestore } def\n"
    "/Diam     { gsave Width SymDiam Solid stroke grestore } def\n"
    "/FillTri  { gsave Width SymTri  fill stroke grestore } def\n"
    "/Tri      { gsave Width SymTri  Solid stroke grestore } def\n"
    "/Text     { gsave X Y moveto\n"
    "            Rot 360 eq {dup stringwidth pop neg 0 rmoveto}{Rot rotate} ifelse\n"
    "            show grestore\n"
    "          } def\n"
    "/T        { gsave\n"
    "            Rot 360 eq {dup stringwidth pop neg 0 rmoveto}{Rot rotate} ifelse\n"
    "            show Rot neg rotate currentpoint Mto grestore X Y moveto} def\n"
    "/tb0      { /tabX currentpoint pop def /tabW 0 def} def\n"
    "/tb1      { tabW currentpoint pop tabX sub gt {tabW}{currentpoint pop tabX sub} ifelse /tabW exch def } def\n"
    "/tb2      { /colW tabW def } def\n"
    "/tb3      { colW 0 rmoveto } def\n"
    "/A4       { /ptX 595.3 def /ptY 841.9 def } def\n"
    "/Letter   { /ptX 612 def /ptY 792 def } def\n"
    "/ISOLatin1{ findfont\n"
    "            dup length dict\n"
    "            begin { 1 index /FID ne {def}{pop pop} ifelse } forall\n"
    "              /Encoding ISOLatin1Encoding def\n"
    "              currentdict\n"
    "            end definefont pop } def\n"
    "/Font     { findfont exch scalefont setfont } def\n";

constexpr char kFonts[] = "/F0 /Times-Roman ISOLatin1\n"
                          "/F1 /Symbol findfont definefont pop\n"
                          "/F2 /Times-Bold ISOLatin1\n"
                          "/F3 /Times-Italic ISOLatin1\n"
                          "/F4 /Times-BoldItalic ISOLatin1\n"
                          "/F5 /Helvetica ISOLatin1\n"
                          "/F6 /Courier ISOLatin1\n"
                          "/F7 /Times-Roman ISOLatin1\n"
                          "/F8 /Times-Roman ISOLatin1\n"
                          "/F9 /Times-Roman ISOLatin1\n";

constexpr char kColorProcedures[] = "/SetColor\n"
                                    "  { ColorModel 0 eq\n"
                                    "     { 0 eq {1 setgray}{0 setgray} ifelse }\n"
                                    "     { ColorModel 1 eq\n"
                                    "        { BWG exch get setgray}\n"
                                    "        { ColorModel 2 eq\n"
                                    "           { Gray exch get setgray}\n"
                                    "           { RGB exch get aload pop setrgbcolor} ifelse\n"
                                    "        } ifelse\n"
                                    "     } ifelse\n"
                                    "} def\n"
                                    "/FillColor\n"
                                    "  { ColorModel 3 eq\n"
                                    "     { setrgbcolor }\n"
                                    "     { add add 3 div setgray }\n"
                                    "     ifelse\n"
                                    "} def\n";

// The procedure that draws each symbol; none for symbol 5.
const char kSymbolProcedures[][9] = {"FillBox", "Box", "Plus",    "Dash", "Circle",   "",
                                     "FillCir", "Tri", "FillTri", "Diam", "FillDiam", "Cross"};

double Red(unsigned rgb) { return (rgb & 255) / 255.0; }
double Green(unsigned rgb) { return ((rgb >> 8) & 255) / 255.0; }
double Blue(unsigned rgb) { return ((rgb >> 16) & 255) / 255.0; }
double GrayLevel(unsigned rgb)
{
    return (0.3 * (rgb & 255) + 0.59 * ((rgb >> 8) & 255) + 0.11 * ((rgb >> 16) & 255)) / 255;
}

// A colour or line-style index as the prolog's tables hold it: 0..15 as it
// is, anything else folded into 2..15 as the colour rule does, so that no
// index beyond the tables reaches the PostScript.
int FoldStyle(int i)
{
    if (i >= 0 && i < kStyles)
        return i;
    // In 64 bits: i - 2 passes the int range at INT_MIN.
    const int k = static_cast<int>((int64_t{i} - 2) % 14);
    return (k < 0 ? k + 14 : k) + 2;
}

// Fonts beyond the ten the prolog defines are shown in the first.
int FoldFont(int f) { return f >= 0 && f < kDefinedFonts ? f : 0; }

// A font scaled to 0 cannot show text, and an ellipse of no width or height
// divides by 0 in SymCirc: either stops a PostScript interpreter, so sizes
// below 1 are written as 1 and a zero extent of a circle as 1.
int ShowableSize(int size) { return std::max(size, 1); }
int CircleExtent(int extent) { return extent == 0 ? 1 : extent; }

bool IsSolid(int on, int off) { return on == 0 && off == 0; }

// The dash pattern of a line type: 0 solid, 1..3 fixed, else the stored one.
void DashOf(int type, int storedOn, int storedOff, int *on, int *off)
{
    static const int kOn[] = {0, 35, 70, 160}, kOff[] = {0, 35, 70, 80};
    if (type >= 0 && type <= 3) {
        *on = kOn[type];
        *off = kOff[type];
    } else {
        *on = storedOn;
        *off = storedOff;
    }
}

void PutLineStyles(FILE *f, int model)
{
    std::fprintf(f, "%%lines\n");
    bool solid2 = false;
    for (int i = 0; i < kStyles; ++i) {
        int type, width, storedOn, storedOff, on, off;
        GetGDIautoModeLine(0, i, &type, &width, &storedOn, &storedOff);
        DashOf(type, storedOn, storedOff, &on, &off);
        bool solid = IsSolid(on, off);
        if (i == 2)
            solid2 = solid;
        if (model == 1 && i == 3 && solid && solid2)
            std::fprintf(f, "/Linetype%d [50 20] def", i);
        else if (solid)
            std::fprintf(f, "/Linetype%d [ ] def", i);
        else
            std::fprintf(f, "/Linetype%d [%d %d] def", i, on, off);
        std::fprintf(f, "  /Linewidth%d %d def\n", i, width);
    }
}

void PutColors(FILE *f)
{
    std::fprintf(f,
                 "%%colors\n/BWG  16 array def\n/Gray 16 array def\n/RGB  16 array def\n"
                 "%% first set all to black\n"
                 "0 1 15 { dup Gray exch 0 put RGB exch [0 0 0] put } for\n\n"
                 "%% color 0: white <-- background colour\n"
                 "%% color 1: black <-- foreground colour\n");
    for (int i = 0; i < kStyles; ++i) {
        unsigned gray = static_cast<unsigned>(GetGDIautoModeColorValue(1, i));
        unsigned rgb = static_cast<unsigned>(GetGDIautoModeColorValue(0, i));
        std::fprintf(f, "BWG %2d %.2f put  Gray %2d %.2f put  RGB %2d [%.2f %.2f %.2f] put\n", i, GrayLevel(gray), i,
                     GrayLevel(rgb), i, Red(rgb), Green(rgb), Blue(rgb));
    }
}

void PutPageProcedures(FILE *f, int w, int h)
{
    double aspect = static_cast<double>(w) / h;
    std::fprintf(f, "/FullPage { Landscape 1 eq { ptX ptY /ptX exch def /ptY exch def } if\n");
    std::fprintf(f, "            ptX %g div ptY le\n", aspect);
    std::fprintf(f, "            {/ax ptX def /ay ptX %g mul def}\n", aspect);
    std::fprintf(f, "            {/ax ptY %g div def /ay ptY def} ifelse\n", aspect);
    std::fprintf(f, "            /ax ax %d div def ax ax scale\n", w + 2000);
    std::fprintf(f, "            Landscape 1 eq { 90 rotate 0 ptY ax div neg translate } if\n");
    std::fprintf(f, "            ptX ax div %d sub 2 div ptY ax div %d sub 2 div translate\n", w, h);
    std::fprintf(f, "          } def\n");
    std::fprintf(f, "/EpsPage  { 0.0288 0.0288 scale } def\n\n");
}

// A text code that shows at the PostScript current point.
bool ShowsAtCurrentPoint(unsigned op) { return op == GDI_TEXT_TO || op == GDI_SYMBOL_CHAR || op == GDI_CHAR; }

void PutChar(FILE *f, int c)
{
    char text[2] = {static_cast<char>(c), 0};
    putStringT(f, text);
}

struct Writer {
    FILE *f;
    bool inPath = false;
    int fontSize = 300;
    int font = 0;
    unsigned fill = 0;
    unsigned previous = GDI_EMPTY;

    void Code(const GDIcode &c)
    {
        int x = c.u.p.x, y = c.u.p.y;
        // Text shown at the current point starts from the pen: the line and
        // path procedures leave the current point where it was before them.
        if (ShowsAtCurrentPoint(c.op) && !ShowsAtCurrentPoint(previous))
            std::fprintf(f, "X Y mt\n");
        previous = c.op;
        switch (c.op) {
        case GDI_MOVE:
            std::fprintf(f, "%d %d %s\n", x, y, inPath ? "mt" : "Mto");
            break;
        case GDI_RMOVE:
            std::fprintf(f, "%d %d Rt\n", x, y);
            break;
        case GDI_LINE:
            std::fprintf(f, "%d %d %s\n", x, y, inPath ? "lt" : "Lto");
            break;
        case GDI_RLINE:
            std::fprintf(f, "%d %d Rlt\n", x, y);
            break;
        case GDI_BOX:
            std::fprintf(f, "%d %d Boxto\n", x, y);
            break;
        case GDI_LINE_TYPE:
            std::fprintf(f, "/Ltp { Linetype%d } def /Lwd { Linewidth%d } def Slt\n", FoldStyle(x), FoldStyle(x));
            break;
        case GDI_LINE_WIDTH:
            std::fprintf(f, "%d setlinewidth\n", x);
            break;
        case GDI_COLOR:
            std::fprintf(f, "%d SetColor\n", FoldStyle(x));
            break;
        case GDI_COLOR_FILL:
            fill = c.u.rgb;
            break;
        case GDI_TEXT_DIR:
            std::fprintf(f, "/Rot %d def\n", x);
            break;
        case GDI_TEXT_FONT:
            fontSize = ShowableSize(y);
            font = FoldFont(x);
            std::fprintf(f, "%d /F%d Font\n", fontSize, font);
            break;
        case GDI_TEXT_OUT:
            putStringT(f, c.u.text);
            std::fprintf(f, " Text\n");
            break;
        case GDI_TEXT_TO:
            putStringT(f, c.u.text);
            std::fprintf(f, "T\n");
            break;
        case GDI_SYMBOL_CHAR:
            std::fprintf(f, "%d /F1 Font", ShowableSize(y));
            PutChar(f, x);
            std::fprintf(f, "T %d /F%d Font\n", fontSize, font);
            break;
        case GDI_CHAR:
            PutChar(f, x);
            std::fprintf(f, " T\n");
            break;
        case GDI_TAB:
            if (x >= 0 && x < kTabSteps)
                std::fprintf(f, "tb%d\n", x);
            break;
        case GDI_BEGIN_PATH:
            std::fprintf(f, "BgnPath\n");
            inPath = true;
            break;
        case GDI_END_PATH:
            if ((x == 1 || x == 2) && fill != kNoFill)
                std::fprintf(f, " %.3g %.3g %.3g %s\n", Red(fill), Green(fill), Blue(fill),
                             x == 1 ? "Fill" : "FillStr");
            else
                std::fprintf(f, "EndPath\n");
            inPath = false;
            break;
        default:
            if (c.op >= GDI_SYMBOL && c.op < GDI_SYMBOL + 12) {
                bool circle = c.op == GDI_SYMBOL + 4 || c.op == GDI_SYMBOL + 6;
                if (const char *proc = kSymbolProcedures[c.op - GDI_SYMBOL]; *proc)
                    std::fprintf(f, "%d %d %s\n", circle ? CircleExtent(x) : x, circle ? CircleExtent(y) : y, proc);
            }
            break;
        }
    }
};

} // namespace

void putStringT(FILE *stream, const char *text)
{
    std::fputc('(', stream);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
        if (*p == '(' || *p == ')' || *p == '\\')
            std::fprintf(stream, "\\%c", *p);
        else if (*p < 128)
            std::fputc(*p, stream);
        else
            std::fprintf(stream, "\\%03o", *p);
    }
    std::fputc(')', stream);
}

void GDIprintSheet(FILE *stream, const GDIsheet *sheet)
{
    if (!stream || !sheet)
        return;
    std::fprintf(stream, "%%Graph start\n");
    Writer w{stream};
    for (const GDIblock *b = sheet->first; b; b = b->next)
        for (const GDIcode &c : b->codes)
            if (c.op != GDI_EMPTY)
                w.Code(c);
    std::fprintf(stream, "%%Graph end\n");
}

int GDIsaveAsPostScriptFile(const char *name, const GDIsheet *sheet, int fEps, int model)
{
    AtomicFile file;
    FILE *f = name ? file.Open(name) : nullptr;
    if (!f)
        return 0;
    InitGDIauto();
    if (model < 0 || model >= kColorModels)
        GetGDIautoPrintModel(&model);
    int w = sheet ? sheet->width : GDI_SHEET_WIDTH;
    int h = sheet ? sheet->height : GDI_SHEET_HEIGHT;
    int page, landscape, userWidth, userHeight;
    GetGDIautoPrintPage(&page, &landscape, &userWidth, &userHeight);
    // A user page that was never given a size would divide by zero in the
    // page set-up.
    if (userWidth < 1 || userHeight < 1) {
        userWidth = kFallbackPageWidth;
        userHeight = kFallbackPageHeight;
    }

    std::fprintf(f,
                 "%%!PS-Adobe-2.0 EPSF-2.0\n%%%%BoundingBox: 0 0 %d %d\n%%%%Creator: Yv\n%%%%Pages: 0\n"
                 "%%%%EndComments\n\n",
                 kEpsWidth, static_cast<int>(static_cast<long long>(h) * kEpsWidth / w));
    std::fputs(kProcedures, f);
    PutPageProcedures(f, w, h);
    PutLineStyles(f, model);
    std::fprintf(f, "\n%%fonts\n");
    std::fputs(kFonts, f);
    std::fprintf(f, "\n");
    PutColors(f);
    std::fprintf(f,
                 "\n%%choose a ColorModel: 0=black/white; 1=black/white/gray; 2=gray; 3=color\n"
                 "/ColorModel %d def\n\n",
                 model);
    std::fputs(kColorProcedures, f);
    std::fprintf(f,
                 "\n%%init\nsave\n1 setlinejoin\n280 /F0 Font\n10 setlinewidth\n/Ltp Linetype1 def\n"
                 "/Lwd Linewidth1 def\n\n/User { /ptX %d def /ptY %d def} def\n",
                 userWidth, userHeight);
    std::fprintf(f,
                 "%%.PS uses full page printing\n"
                 "%%  select papersize: A4, Letter, User (in points: 72/inch)\n"
                 "%%  select orientation: 0 portrait mode, 1 landscape\n"
                 "%%  full page printing for .PS, else use EpsPage\n"
                 "%%.EPS defers scaling/rotation to document\n\n");
    const char *pageName = page == 0 ? "A4" : page == 1 ? "Letter" : "User";
    std::fprintf(f, "%sEpsPage\n", fEps ? "" : "%");
    std::fprintf(f, "%s%s  /Landscape %d def  FullPage\n\n", fEps ? "%" : "", pageName, landscape);
    GDIprintSheet(f, sheet);
    std::fprintf(f, "\nrestore\nshowpage\n%%%%EOF\n");
    return file.Commit() ? 1 : 0;
}
