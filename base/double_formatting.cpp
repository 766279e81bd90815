// Number text: one double formatted into a field of fixed width with a
// precision, as the data layer and the axis labels of the graphics show it.
//
// The text is made in a local buffer large enough for any precision (capped
// at YV_PRINTDOUBLE_MAXPREC) and then copied to the caller's buffer, whose
// size contract is given in yvnan.h.

#include "yvnan.h"
#include "yvstring.h"

#include "base/intmath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Longest text: a %g form of YV_PRINTDOUBLE_MAXPREC digits with sign, point,
// leading "0.000" and exponent, or an int; the zero included.
constexpr int kWorkSize = YV_PRINTDOUBLE_MAXPREC + 16;

struct NumberText {
    char text[kWorkSize];
    const char *fmt;

    void Print(int q, double x)
    {
        q = std::clamp(q, 0, YV_PRINTDOUBLE_MAXPREC);
        std::snprintf(text, sizeof text, fmt, q, x);
    }
    void Set(const char *s) { std::snprintf(text, sizeof text, "%s", s); }
    bool Has(char ch) const { return std::strchr(text, ch) != nullptr; }
};

int DecimalDigits(int i)
{
    unsigned u = i < 0 ? 0u - static_cast<unsigned>(i) : static_cast<unsigned>(i);
    int d = 1;
    while (u >= 10) {
        u /= 10;
        ++d;
    }
    return d;
}

size_t Bound(int width) { return static_cast<size_t>(width) + 1; }

// Drops the trailing zeros of the decimals beyond the first cMinDecimals.
void TrimDecimals(char *s, int cMinDecimals)
{
    char *point = std::strchr(s, '.');
    if (point == nullptr)
        return;
    const int first = static_cast<int>(point - s) + 1;
    int end = first;
    while (s[end] != '\0' && s[end] != 'e')
        ++end;
    const int n = end - first;
    int t = 0;
    while (t < n && s[end - 1 - t] == '0')
        ++t;
    if (n > cMinDecimals && t > 0) {
        const int drop = std::min(n - cMinDecimals, t);
        StrDel(s, static_cast<size_t>(end - drop), static_cast<size_t>(drop));
    }
}

// Steps for 0 < |x| < 1.
void FormatBelowOne(NumberText &nt, double x, double ax, int width, int prec, int fLeadZero)
{
    if (ax < 1e-99) {
        nt.Print(std::min(prec, width - 7), x);
    } else if (ax < 1e-9) {
        nt.Print(std::min(prec, width - 6), x);
        StrRep(nt.text, "e-", "e-0", 1, Bound(width));
    } else if (ax < 1e-4) {
        nt.Print(std::min(prec, width - 5), x);
        StrRep(nt.text, "e-", "e-00", 1, Bound(width));
    } else {
        int k = 0;
        for (double y = ax; y < 1.0; y *= 10.0)
            ++k;
        const int z = fLeadZero ? 1 : 0;
        nt.Print(std::min(prec, width - k - z - 1), x);
        if (!fLeadZero) {
            if (std::strncmp(nt.text, "0.", 2) == 0)
                StrDel(nt.text, 0, 1);
            else if (std::strncmp(nt.text, "-0.", 3) == 0)
                StrDel(nt.text, 1, 1);
        }
    }
}

// Steps for |x| >= 1; returns true when the exponent is to be shortened.
bool FormatFromOne(NumberText &nt, double x, double ax, int i, int width, int prec, int fCompact)
{
    // width is at least 8 here; taking 7 or 6 first keeps width + c in range.
    const int c = fCompact ? 1 : 0;
    if (ax >= 1e100) {
        nt.Print(std::min(prec, width - 7 + c), x);
        return true;
    }
    if (ax > 2147483647.0) {
        nt.Print(std::min(prec, width - 6 + c), x);
        return true;
    }
    const int d = DecimalDigits(i);
    if (d > width - 2) {
        nt.Print(std::min(prec, width - 6 + c), x);
        return true;
    }
    nt.Print(prec > width - 2 ? width - 2 : std::max(prec, d), x);
    if (!fCompact && !nt.Has('.'))
        std::strcat(nt.text, ".");
    return false;
}

// "e+0" goes up to two times, each search starting where the last replacement
// was made, so a two-digit exponent loses its zero and a three-digit one both.
void ShortenExponent(char *s, int width, int fCompact)
{
    StrRep(s, "e+", "e+0", 2, Bound(width));
    if (fCompact)
        StrRep(s, "e", "e+", 1, Bound(width));
}

void FormatNumber(NumberText &nt, double x, int width, int prec, int fCompact, int fLeadZero, int cMinDecimals)
{
    if (FIsNaN(x)) {
        nt.Set(".NaN");
        return;
    }
    if (FIsInf(x)) {
        nt.Set(x > 0 ? "+.Inf" : "-.Inf");
        return;
    }
    const int i = IDoubleToInt(x);
    const double ax = x < 0 ? -x : x;
    if (cMinDecimals == 0 && x == static_cast<double>(i) && ax <= 2147483647.0) {
        std::snprintf(nt.text, sizeof nt.text, "%d", i);
        if (static_cast<int>(std::strlen(nt.text)) <= width)
            return;
    }
    if (width < 8 || prec < 1) {
        nt.Set("####");
        return;
    }
    nt.fmt = cMinDecimals != 0 ? "%#.*g" : "%.*g";
    if (ax == 0) {
        nt.Print(prec, x);
    } else if (ax < 1) {
        FormatBelowOne(nt, x, ax, width, prec, fLeadZero);
    } else if (FormatFromOne(nt, x, ax, i, width, prec, fCompact)) {
        ShortenExponent(nt.text, width, fCompact);
    }
    if (cMinDecimals != 0)
        TrimDecimals(nt.text, cMinDecimals);
}

} // namespace

char *StrPrintDouble(char *buf, double x, int width, int prec, int fCompact, int fLeadZero, int cMinDecimals)
{
    NumberText nt;
    nt.text[0] = '\0';
    nt.fmt = "%.*g";
    FormatNumber(nt, x, width, prec, fCompact, fLeadZero, cMinDecimals);
    std::strcpy(buf, nt.text);
    return buf;
}

char *TcsPrintDouble(char *dst, double x, int width, int prec, int fCompact, int fLeadZero, int cMinDecimals)
{
    // A precision of at most 32 keeps every text within 39 characters.
    char tmp[40];
    StrPrintDouble(tmp, x, width, std::min(prec, 32), fCompact, fLeadZero, cMinDecimals);
    std::strcpy(dst, tmp);
    return dst;
}
