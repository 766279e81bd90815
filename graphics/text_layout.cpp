// Text layout with a small TeX-like markup: math mode, superscripts and
// subscripts (stacked when a subscript group and a superscript group follow
// each other), groups, fonts and sizes, operator names, accents composed into
// Latin-1 letters, spacing, and the Greek and mathematical symbols of the
// Symbol font. Texts are measured with a table of character widths, so layout
// never asks the output device; drawing emits text, font and move codes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/math_constants.h"
#include "graphics/device_internal.h"
#include "graphics/text_char_widths.h"
#include "yvgdi.h"

namespace {

constexpr int kLevels = 10;
constexpr int kMaxFontSize = 1000000;
constexpr int kSymbolFont = 1;
constexpr int kItalicFont = 3;
constexpr int kWidthUnitsPerSize = 300; // widths are in 1/300 of the size
constexpr int kOutsideTableWidth = 200;

// Command codes.
constexpr int kFirstFont = -3, kLastFont = -12;
constexpr int kSmaller = -13, kNormalSize = -14, kLarger = -15;
constexpr int kOperator = -20, kAccent = -21, kSpecialLetter = -22;

struct Command {
    char name[11];
    int code;
    int ch;
};

// Fonts, sizes, operator names, accents and special letters, searched in this
// order before the symbols.
const Command kCommands[] = {
    {"bf", -5, 0},
    {"bi", -7, 0},
    {"f0", -3, 0},
    {"f1", -4, 0},
    {"f2", -5, 0},
    {"f3", -6, 0},
    {"f4", -7, 0},
    {"f5", -8, 0},
    {"f6", -9, 0},
    {"f7", -10, 0},
    {"f8", -11, 0},
    {"f9", -12, 0},
    {"it", -6, 0},
    {"rm", -3, 0},
    {"sf", -8, 0},
    {"tt", -9, 0},
    {"small", kSmaller, 0},
    {"large", kLarger, 0},
    {"normalsize", kNormalSize, 0},
    {"arccos", kOperator, 0},
    {"arcsin", kOperator, 0},
    {"arctan", kOperator, 0},
    {"arg", kOperator, 0},
    {"cos", kOperator, 0},
    {"cosh", kOperator, 0},
    {"cot", kOperator, 0},
    {"coth", kOperator, 0},
    {"csc", kOperator, 0},
    {"deg", kOperator, 0},
    {"det", kOperator, 0},
    {"dim", kOperator, 0},
    {"exp", kOperator, 0},
    {"gcd", kOperator, 0},
    {"hom", kOperator, 0},
    {"inf", kOperator, 0},
    {"ker", kOperator, 0},
    {"lg", kOperator, 0},
    {"lim", kOperator, 0},
    {"liminf", kOperator, 0},
    {"limsup", kOperator, 0},
    {"ln", kOperator, 0},
    {"log", kOperator, 0},
    {"max", kOperator, 0},
    {"min", kOperator, 0},
    {"Pr", kOperator, 0},
    {"sec", kOperator, 0},
    {"sin", kOperator, 0},
    {"sinh", kOperator, 0},
    {"sup", kOperator, 0},
    {"tan", kOperator, 0},
    {"tanh", kOperator, 0},
    {"hat", kAccent, 94},
    {"check", kAccent, 126},
    {"acute", kAccent, 180},
    {"grave", kAccent, 96},
    {"bar", kAccent, 175},
    {"vec", kAccent, 126},
    {"dot", kAccent, 183},
    {"ddot", kAccent, 168},
    {"breve", kAccent, 126},
    {"tilde", kAccent, 126},
    {"ae", kSpecialLetter, 230},
    {"AE", kSpecialLetter, 198},
    {"aa", kSpecialLetter, 229},
    {"AA", kSpecialLetter, 197},
    {"o", kSpecialLetter, 248},
    {"O", kSpecialLetter, 216},
    {"ss", kSpecialLetter, 223},
    {"P", kSpecialLetter, 182},
    {"S", kSpecialLetter, 167},
    {"pounds", kSpecialLetter, 163},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == 71);

struct Symbol {
    char name[15];
    int code;
    bool arrow;
};

// Symbol-font characters by name, in byte order of the names.
const Symbol kSymbols[] = {
    {"(", 40, false},
    {")", 41, false},
    {"Delta", 68, false},
    {"Diamond", 224, false},
    {"Downarrow", 223, true},
    {"Euro", 160, false},
    {"Gamma", 71, false},
    {"Im", 193, false},
    {"Lambda", 76, false},
    {"Leftarrow", 220, true},
    {"Leftrightarrow", 219, true},
    {"Omega", 87, false},
    {"Phi", 70, false},
    {"Pi", 80, false},
    {"Psi", 89, false},
    {"Re", 194, false},
    {"Rightarrow", 222, true},
    {"Sigma", 83, false},
    {"Theta", 81, false},
    {"Uparrow", 221, true},
    {"Upsilon", 161, false},
    {"Xi", 88, false},
    {"[", 91, false},
    {"]", 93, false},
    {"aleph", 192, false},
    {"alpha", 97, false},
    {"angle", 208, false},
    {"approx", 187, false},
    {"arrowext", 190, true},
    {"ast", 42, false},
    {"beta", 98, false},
    {"bullet", 183, false},
    {"cap", 199, false},
    {"carriagereturn", 191, false},
    {"cdot", 215, false},
    {"chi", 99, false},
    {"clubsuit", 167, false},
    {"cong", 64, false},
    {"copyright", 211, false},
    {"cup", 200, false},
    {"degree", 176, false},
    {"delta", 100, false},
    {"diamondsuit", 168, false},
    {"div", 184, false},
    {"downarrow", 175, true},
    {"emptyset", 198, false},
    {"epsilon", 101, false},
    {"equiv", 186, false},
    {"eta", 104, false},
    {"exists", 36, false},
    {"florin", 166, false},
    {"forall", 34, false},
    {"gamma", 103, false},
    {"geq", 179, false},
    {"gt", 62, false},
    {"heartsuit", 169, false},
    {"in", 206, false},
    {"infty", 165, false},
    {"int", 242, false},
    {"iota", 105, false},
    {"kappa", 107, false},
    {"lambda", 108, false},
    {"langle", 225, false},
    {"lceil", 233, false},
    {"ldots", 188, false},
    {"leftarrow", 172, true},
    {"leftrightarrow", 171, true},
    {"leq", 163, false},
    {"lfloor", 235, false},
    {"lt", 60, false},
    {"mid", 124, false},
    {"mu", 109, false},
    {"neg", 216, false},
    {"neq", 185, false},
    {"ni", 39, false},
    {"nu", 110, false},
    {"omega", 119, false},
    {"oplus", 197, false},
    {"otimes", 196, false},
    {"partial", 182, false},
    {"perp", 94, false},
    {"phi", 102, false},
    {"pi", 112, false},
    {"pm", 177, false},
    {"prime", 162, false},
    {"prod", 213, false},
    {"propto", 181, false},
    {"psi", 121, false},
    {"rangle", 241, false},
    {"rceil", 249, false},
    {"registered", 210, false},
    {"rfloor", 251, false},
    {"rho", 114, false},
    {"rightarrow", 174, true},
    {"sigma", 115, false},
    {"sim", 126, false},
    {"spadesuit", 170, false},
    {"subset", 204, false},
    {"subseteq", 205, false},
    {"sum", 229, false},
    {"supset", 201, false},
    {"supseteq", 202, false},
    {"surd", 214, false},
    {"tau", 116, false},
    {"therefore", 92, false},
    {"theta", 113, false},
    {"times", 180, false},
    {"trademark", 212, false},
    {"triangledown", 209, false},
    {"uparrow", 173, true},
    {"upsilon", 117, false},
    {"varepsilon", 101, false},
    {"varphi", 106, false},
    {"varpi", 118, false},
    {"varrho", 114, false},
    {"varsigma", 86, false},
    {"vartheta", 74, false},
    {"vee", 218, false},
    {"wedge", 217, false},
    {"wp", 195, false},
    {"xi", 120, false},
    {"zeta", 122, false},
    {"{", 123, false},
    {"}", 125, false},
};
static_assert(sizeof kSymbols / sizeof kSymbols[0] == 124);

// Accent characters (Latin-1).
constexpr int kGrave = 96, kAcute = 180, kCircumflex = 94, kDieresis = 168, kTilde = 126, kMiddleDot = 183;

// An accent still to be drawn over the first character of the next run.
int s_chDead = 0;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The Latin-1 letter of an accent over a vowel, or 0.
int ComposedLetter(int accent, int letter)
{
    static const char kVowels[] = "AEIOUaeiou";
    static const unsigned char kGraves[] = {192, 200, 204, 210, 217, 224, 232, 236, 242, 249};
    static const unsigned char kAcutes[] = {193, 201, 205, 211, 218, 225, 233, 237, 243, 250};
    static const unsigned char kCircumflexes[] = {194, 202, 206, 212, 219, 226, 234, 238, 244, 251};
    static const unsigned char kDiereses[] = {196, 203, 207, 214, 220, 228, 235, 239, 246, 252};
    const char *v = letter ? std::strchr(kVowels, letter) : nullptr;
    if (!v)
        return 0;
    int k = static_cast<int>(v - kVowels);
    switch (accent) {
    case kGrave:
        return kGraves[k];
    case kAcute:
        return kAcutes[k];
    case kCircumflex:
        return kCircumflexes[k];
    case kDieresis:
        return kDiereses[k];
    case kTilde:
        switch (letter) {
        case 'A':
            return 195;
        case 'O':
            return 213;
        case 'a':
            return 227;
        case 'o':
            return 245;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// Letters without ascenders, over which an accent needs no extra raise.
bool IsShortLetter(int c, bool symbolFont)
{
    if (symbolFont)
        return c == 'a' || c == 'c' || c == 'e' || (c >= 'g' && c <= 'k') || (c >= 'm' && c <= 'p') || c == 'y';
    return c == 'a' || c == 'c' || c == 'e' || c == 'g' || (c >= 'm' && c <= 's') || (c >= 'u' && c <= 'z');
}

struct Level {
    int font = 0;
    int size = 0;
    int dir = 0;   // +1 superscript, -1 subscript, 0 none
    int shift = 0; // baseline shift of the level
    int raise = 0; // what this level raised its parent's baseline by
    bool gap = false;
    long long scriptWidth = 0;
    int lastDir = 0;
    long long lastWidth = 0;
};

// What an item is drawn as.
enum class Kind { Run, Upright, SymbolChar };

class Layout {
public:
    // Measuring works on a copy of the pending accent, so that an accent it
    // meets is not left over for the drawing of the same text.
    Layout(GDIsheet *sheet, bool draw) : sheet_(sheet), draw_(draw && sheet), measured_(s_chDead)
    {
        int d = sheet ? sheet->textDirection : 0;
        if (d != 0 && d != 360) {
            double r = d * kPi / 180;
            cos_ = std::cos(r);
            sin_ = std::sin(r);
        }
        // Sizes come from drawings that files describe: keep their sums in range.
        normal_ = sheet ? std::clamp(sheet->fontSize, 0, kMaxFontSize) : 0;
        lv_[0].size = normal_;
    }

    void Run(const char *t)
    {
        size_t n = std::strlen(t);
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            switch (c) {
            case '\n':
                Flush();
                LineFeed();
                continue;
            case '\r':
                continue;
            case '$':
                if (t[i + 1] == '$') {
                    AddChar('$');
                    ++i;
                } else if (math_ || std::strchr(t + i + 1, '$')) {
                    Flush();
                    if (math_)
                        CloseGroup();
                    else
                        OpenGroup();
                    math_ = !math_;
                } else {
                    AddChar('$');
                }
                continue;
            case '{':
                Flush();
                OpenGroup();
                continue;
            case '}':
                Flush();
                CloseGroup();
                continue;
            case '^':
            case '_':
                if (!math_)
                    break;
                Flush();
                pending_ = c == '^' ? 1 : -1;
                if (c == '_')
                    lineSub_ = true;
                continue;
            case '\\':
                i = Backslash(t, i);
                continue;
            default:
                break;
            }
            AddChar(c);
        }
        Flush();
    }

    int Lines() const { return lines_; }
    int Width() const { return static_cast<int>(std::max(widest_, x_) / kWidthUnitsPerSize); }
    int Height() const { return drop_; }

private:
    Level &Top() { return lv_[top_]; }

    // ---- moves --------------------------------------------------------------

    int Along(double l, bool x) const { return static_cast<int>(x ? l * cos_ : l * sin_); }
    int Up(double l, bool x) const { return static_cast<int>(x ? -l * sin_ : l * cos_); }

    void Move(int along, int up)
    {
        if (draw_)
            GDIprmoveTo(Along(along, true) + Up(up, true), Along(along, false) + Up(up, false));
    }

    // Moves on along the line by width units times size, counting the width.
    void Advance(long long units)
    {
        x_ += units;
        for (int k = 1; k <= top_; ++k)
            lv_[k].scriptWidth += units;
    }
    void MoveOn(long long units)
    {
        Move(static_cast<int>(units / kWidthUnitsPerSize), 0);
        Advance(units);
    }

    void SelectFont(int font, int size)
    {
        if (draw_)
            GDItextFont(font, size);
    }

    // ---- items ----------------------------------------------------------------

    static long long Width(const std::string &text, int font)
    {
        long long w = 0;
        for (unsigned char c : text)
            w += getCharWidth(c, font);
        return w;
    }

    void AddChar(int c)
    {
        if (pending_) {
            Flush();
            Put(std::string(1, static_cast<char>(c)), Kind::Run);
            return;
        }
        run_ += static_cast<char>(c);
        if (math_)
            Flush();
    }

    void Flush()
    {
        if (run_.empty())
            return;
        std::string text;
        text.swap(run_);
        Put(text, Kind::Run);
    }

    // Measures one item in the state of the current level, and draws it:
    // a run, upright text or one Symbol-font character, as a script of the
    // pending direction when one is pending.
    void Put(const std::string &text, Kind kind)
    {
        Level &L = Top();
        int script = pending_;
        pending_ = 0;
        int font = L.font;
        bool symbol = kind == Kind::SymbolChar;
        bool gapAfter = false;
        if (kind == Kind::Run && math_) {
            unsigned char first = static_cast<unsigned char>(text[0]);
            if (IsLetter(first)) {
                font = kItalicFont;
                gapAfter = true;
            } else if (text.size() == 1 && (first == '-' || first == '+')) {
                symbol = true;
            }
        }
        if (symbol)
            font = kSymbolFont;
        int size = script ? L.size * 4 / 5 : L.size;
        long long width = Width(text, font) * size;

        if (!script && L.gap) {
            Move(L.size / 12, 0);
            Advance(25LL * L.size);
            L.gap = false;
        }
        int shift = script * (size / 2);
        if (script)
            Move(0, shift);
        if (!symbol)
            SelectFont(font, size);
        if (draw_ && dead_)
            DrawAccent(static_cast<unsigned char>(text[0]), font, size, kind == Kind::SymbolChar);
        Emit(text, symbol, size);
        if (script) {
            Move(0, -shift);
            SelectFont(L.font, L.size);
        }
        Advance(width);
        L.lastDir = 0;
        if (gapAfter)
            L.gap = true;
    }

    void Emit(const std::string &text, bool symbol, int size)
    {
        if (!draw_)
            return;
        unsigned char c = static_cast<unsigned char>(text[0]);
        if (symbol)
            ADDGDICODE(sheet_, GDI_SYMBOL_CHAR, c, size);
        else if (text.size() == 1)
            ADDGDICODE(sheet_, GDI_CHAR, c, 0);
        else
            GDItextTo(text.c_str());
    }

    // The pending accent over the first character of a run: centred over it,
    // raised for its shape and for a tall letter, drawn as its own text; the
    // position then moves back.
    void DrawAccent(int first, int font, int size, bool fromSymbolName)
    {
        int accent = dead_;
        dead_ = 0;
        int along =
            static_cast<int>((getCharWidth(first, font) - getCharWidth(accent, font)) * size / 2 / kWidthUnitsPerSize);
        int up = accent == kTilde   ? 2 * size / 7
            : accent == kMiddleDot  ? size / 3
            : accent == kCircumflex ? size / 8
                                    : 0;
        bool symbolFont = font == kSymbolFont;
        bool isShort = IsShortLetter(first, symbolFont);
        if (!isShort)
            up += size / 4;
        else if (fromSymbolName)
            up += size / 8;
        char text[2] = {static_cast<char>(accent), 0};
        Move(along, up);
        GDItextout(text);
        Move(-along, -up);
    }

    // ---- groups ---------------------------------------------------------------

    void OpenGroup()
    {
        int script = pending_;
        pending_ = 0;
        if (top_ + 1 >= kLevels)
            return;
        Level &parent = Top();
        Level child;
        child.font = parent.font;
        child.size = parent.size;
        child.shift = parent.shift;
        if (script) {
            if (parent.lastDir == -script)
                MoveOn(-parent.lastWidth); // stack under or over the last script
            child.dir = script;
            child.size = parent.size * 4 / 5;
            child.raise = script * (child.size / 2);
            child.shift += child.raise;
        } else {
            child.gap = parent.gap;
            parent.gap = false;
        }
        lv_[++top_] = child;
        if (script) {
            SelectFont(child.font, child.size);
            Move(0, child.raise);
        }
    }

    void CloseGroup()
    {
        if (top_ == 0)
            return;
        Level child = Top();
        Level &parent = lv_[--top_];
        if (child.dir) {
            Move(0, -child.raise);
            if (parent.lastDir == -child.dir) {
                if (parent.lastWidth > child.scriptWidth)
                    MoveOn(parent.lastWidth - child.scriptWidth);
                parent.lastDir = 0;
                parent.lastWidth = 0;
                parent.gap = true;
            } else {
                parent.lastDir = child.dir;
                parent.lastWidth = child.scriptWidth;
            }
        }
        SelectFont(parent.font, parent.size);
    }

    // ---- lines ----------------------------------------------------------------

    void LineFeed()
    {
        widest_ = std::max(widest_, x_);
        int drop = normal_ + (lineSub_ ? normal_ / 4 : 0);
        if (draw_) {
            GDItextTable(1, 0);
            Move(static_cast<int>(-x_ / kWidthUnitsPerSize), -drop);
        }
        drop_ += drop;
        x_ = 0;
        for (int k = 1; k <= top_; ++k)
            lv_[k].scriptWidth = 0;
        ++lines_;
        lineSub_ = false;
    }

    // ---- backslash --------------------------------------------------------------

    // Handles the backslash at t[i]; returns the index of the last character
    // it used.
    size_t Backslash(const char *t, size_t i)
    {
        char next = t[i + 1];
        if (next && std::strchr(" #$%&\\_{}", next)) {
            AddChar(static_cast<unsigned char>(next));
            return i + 1;
        }
        static const char kQuick[] = "\"'.=^`~";
        static const int kQuickAccents[] = {kDieresis, kAcute, kMiddleDot, 175, kCircumflex, kGrave, kTilde};
        if (next && std::strchr(kQuick, next))
            return Accent(t, i + 1, kQuickAccents[std::strchr(kQuick, next) - kQuick]);
        if (next && std::strchr(",:;!", next)) {
            Flush();
            int s = Top().size;
            int step = next == ',' ? s / 12 : next == ':' ? s / 4 : next == ';' ? s / 2 : -(s / 12);
            MoveOn(static_cast<long long>(step) * kWidthUnitsPerSize);
            return i + 1;
        }
        const char *name = t + i + 1;
        auto matches = [&](const char *entry) {
            size_t len = std::strlen(entry);
            return std::strncmp(name, entry, len) == 0 && !IsLetter(static_cast<unsigned char>(name[len]));
        };
        auto skipName = [&](const char *entry) {
            size_t end = i + std::strlen(entry);
            return t[end + 1] == ' ' ? end + 1 : end;
        };
        for (const Command &c : kCommands) {
            if (!matches(c.name))
                continue;
            size_t last = skipName(c.name);
            if (c.code <= kFirstFont && c.code >= kLastFont) {
                Flush();
                Top().font = kFirstFont - c.code;
            } else if (c.code == kSmaller || c.code == kNormalSize || c.code == kLarger) {
                Flush();
                Top().size = c.code == kSmaller ? normal_ * 10 / 12 : c.code == kLarger ? normal_ * 12 / 10 : normal_;
            } else if (c.code == kOperator) {
                Flush();
                Put(c.name, Kind::Upright);
                Top().gap = true;
            } else if (c.code == kAccent) {
                return Accent(t, last, c.ch);
            } else {
                AddChar(c.ch);
            }
            return last;
        }
        for (const Symbol &s : kSymbols) {
            if (!matches(s.name))
                continue;
            Flush();
            Put(std::string(1, static_cast<char>(s.code)), Kind::SymbolChar);
            if (!s.arrow)
                Top().gap = true;
            return skipName(s.name);
        }
        size_t len = 0;
        while (IsLetter(static_cast<unsigned char>(name[len])))
            ++len;
        if (len == 0) {
            AddChar('\\');
            return i;
        }
        Flush();
        Put("\\" + std::string(name, len), Kind::Upright);
        Top().gap = true;
        return i + len;
    }

    // An accent whose last character is at t[at]: composed with a following
    // vowel (after spaces) when Latin-1 has the letter, else left pending.
    size_t Accent(const char *t, size_t at, int accent)
    {
        size_t k = at + 1;
        while (t[k] == ' ')
            ++k;
        if (int letter = ComposedLetter(accent, static_cast<unsigned char>(t[k]))) {
            AddChar(letter);
            return k;
        }
        Flush();
        dead_ = accent;
        return at;
    }

    GDIsheet *sheet_;
    bool draw_;
    int measured_;
    int &dead_ = draw_ ? s_chDead : measured_;
    double cos_ = 1, sin_ = 0;
    int normal_ = 0;
    Level lv_[kLevels];
    int top_ = 0;
    bool math_ = false;
    int pending_ = 0;
    std::string run_;
    long long x_ = 0;
    long long widest_ = 0;
    int drop_ = 0;
    int lines_ = 1;
    bool lineSub_ = false;
};

} // namespace

std::string GDILatin1FromUtf8(const char *text)
{
    std::string out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        unsigned c = *p;
        int extra = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 && c < 0xe0 ? 1 : 0;
        if (c < 0x80 || c >= 0xf8 || extra == 0) {
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        unsigned code = c & (0x3f >> extra);
        int k = 1;
        for (; k <= extra && (p[k] & 0xc0) == 0x80; ++k)
            code = code << 6 | (p[k] & 0x3f);
        if (k <= extra) { // broken sequence: the byte as it is
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        out += code < 256 ? static_cast<char>(code) : '?';
        p += extra + 1;
    }
    return out;
}

int getCharWidth(int c, int font)
{
    if (c < 32 || c > 255)
        return kOutsideTableWidth;
    if (font < 0 || font >= kWidthFonts)
        font = 0;
    return kCharWidths[c - 32][font];
}

int GDItextMetrics(const char *text, int *lines, int *width, int fDraw)
{
    if (lines)
        *lines = 1;
    if (width)
        *width = 0;
    if (!text)
        return 0;
    Layout layout(GDIgetSheet(), fDraw != 0);
    layout.Run(text);
    if (lines)
        *lines = layout.Lines();
    if (width)
        *width = layout.Width();
    return layout.Height();
}

int GDItext(const char *text) { return GDItextMetrics(text, nullptr, nullptr, 1); }

int GDItextA(const char *text)
{
    if (!text)
        return 0;
    return GDItext(GDILatin1FromUtf8(text).c_str());
}

void GDItextForgetAccent(void) { s_chDead = 0; }
