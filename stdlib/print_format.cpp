// Print settings, format classes and the safe use of program-supplied
// formats.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "stdlib/print_internal.h"
#include "yvhost.h"

namespace {

constexpr const char *kDefaultDoubleFormat = "%g";
constexpr const char *kDefaultIntFormat = "%d";
constexpr const char *kDefaultMatrixFormat = "%#13.5g";
constexpr int kDefaultMatrixWidth = 13;
constexpr int kDefaultLineLength = 80;

std::string s_doubleFormat = kDefaultDoubleFormat;
std::string s_intFormat = kDefaultIntFormat;
std::string s_matrixFormat = kDefaultMatrixFormat;
int s_matrixWidth = kDefaultMatrixWidth;
int s_lineLength = kDefaultLineLength;

constexpr const char *kFieldLengthMessage = "print format: field width or precision above 1000000";
static_assert(kMaxFormatField == 1000000, "the message above names the limit");

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at *p, advancing it; saturates instead of overflowing.
int readNumber(const char *&p)
{
    long n = 0;
    while (isDigit(static_cast<unsigned char>(*p))) {
        if (n < 100000000)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(n);
}

int classOfLetter(char c)
{
    switch (c) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return FMT_INT;
    case 'f':
    case 'g':
    case 'G':
    case 'e':
    case 'E':
        return FMT_DOUBLE;
    case 'm':
    case 'M':
        return FMT_MATRIX;
    case 's':
        return FMT_STRING;
    case 'c':
        return FMT_CHAR;
    case 'C':
        return FMT_CALENDAR;
    case 'v':
        return FMT_REREAD;
    case 'p':
        return FMT_ADDRESS;
    default:
        return FMT_NONE;
    }
}

// The parts of a format around its one conversion.
struct FormatParts {
    const char *conversion = nullptr; // the '%' that starts it
    const char *letter = nullptr;     // the conversion letter
    int prefixLength = 0;             // printed characters before the '%'
    int givenWidth = 0;
    int precision = 0;
};

// Finds the conversion: "\%" and "%%" count as one printed character each.
bool splitFormat(const char *format, FormatParts &parts)
{
    const char *p = format;
    int count = 0;
    while (*p) {
        if ((p[0] == '\\' && p[1] == '%') || (p[0] == '%' && p[1] == '%')) {
            p += 2;
            ++count;
        } else if (*p == '%') {
            break;
        } else {
            ++p;
            ++count;
        }
    }
    if (*p != '%')
        return false;
    parts.conversion = p;
    parts.prefixLength = count;
    ++p;
    while (*p && std::strchr("-+0 #", *p))
        ++p;
    parts.givenWidth = readNumber(p);
    if (*p == '.') {
        ++p;
        parts.precision = readNumber(p);
    }
    parts.letter = p;
    return true;
}

// The C library builds a whole field in memory before it writes any of it,
// so an oversized field is refused before it is formatted.
void checkFieldLength(const FormatParts &parts)
{
    if (!YvPrintFieldLengthFits(parts.givenWidth, parts.precision))
        YvRunErrorMessage(kFieldLengthMessage);
}

// The C library form of a format: its one conversion as written, every other
// percent sign doubled so that it prints as itself ("\%" prints as "%").
// With a letter other than NUL, that letter replaces the conversion letter.
std::string safeFormat(const char *format, const FormatParts &parts, char letter = '\0')
{
    checkFieldLength(parts);
    std::string out;
    for (const char *p = format; p < parts.conversion;) {
        if ((p[0] == '\\' && p[1] == '%') || (p[0] == '%' && p[1] == '%')) {
            out += "%%";
            p += 2;
        } else {
            out += *p++;
        }
    }
    out.append(parts.conversion, parts.letter + 1);
    if (letter)
        out.back() = letter;
    for (const char *p = parts.letter + 1; *p;) {
        if (p[0] == '%' && p[1] == '%') {
            out += "%%";
            p += 2;
        } else if (*p == '%') {
            out += "%%";
            ++p;
        } else {
            out += *p++;
        }
    }
    return out;
}

// The format with its conversion letter replaced, in C library form.
std::string withLetter(const char *format, char letter)
{
    FormatParts parts;
    if (!format || !splitFormat(format, parts) || !*parts.letter)
        return std::string("%") + letter;
    return safeFormat(format, parts, letter);
}

} // namespace

const char *YvPrintDoubleFormat(void) { return s_doubleFormat.c_str(); }
const char *YvPrintIntFormat(void) { return s_intFormat.c_str(); }
const char *YvPrintMatrixFormat(void) { return s_matrixFormat.c_str(); }
int YvPrintMatrixWidth(void) { return s_matrixWidth; }
int YvPrintLineLength(void) { return s_lineLength; }

void YvPrintSetDoubleFormat(const char *format)
{
    int width = 0, given = 0;
    iFmtPrint(format, &width, &given);
    s_doubleFormat = format;
    s_matrixFormat = format;
    s_matrixWidth = width;
}

void YvPrintSetIntFormat(const char *format) { s_intFormat = format; }
// A line shorter than nothing lays out as an empty one: one column per block.
void YvPrintSetLineLength(int length) { s_lineLength = std::max(length, 0); }

void YvPrintResetSettings(void)
{
    s_doubleFormat = kDefaultDoubleFormat;
    s_intFormat = kDefaultIntFormat;
    s_matrixFormat = kDefaultMatrixFormat;
    s_matrixWidth = kDefaultMatrixWidth;
    s_lineLength = kDefaultLineLength;
}

int iFmtPrint(const char *format, int *width, int *givenWidth)
{
    FormatParts parts;
    int cls = FMT_NONE;
    // Counted wide: a long prefix or suffix with a large field passes INT_MAX.
    long long w = 0;
    if (format && splitFormat(format, parts)) {
        cls = classOfLetter(*parts.letter);
        long long given = parts.givenWidth;
        long long prefix = parts.prefixLength;
        if (cls == FMT_DOUBLE)
            w = given > 0 ? given + prefix : (parts.precision ? parts.precision : 6) + prefix + 7;
        else if (cls == FMT_INT)
            w = given > 0 ? given + prefix : (parts.precision ? parts.precision : 1) + prefix;
        else
            w = given;
        if (*parts.letter)
            w += static_cast<long long>(std::strlen(parts.letter + 1));
    }
    if (width)
        *width = static_cast<int>(std::min<long long>(w, INT_MAX));
    if (givenWidth)
        *givenWidth = parts.givenWidth;
    return cls;
}

int YvPrintFieldLengthFits(int width, int precision)
{
    return width >= 0 && width <= kMaxFormatField && precision >= 0 && precision <= kMaxFormatField;
}

void YvPrintCheckFormat(const char *format)
{
    FormatParts parts;
    if (format && splitFormat(format, parts))
        checkFieldLength(parts);
}

void yvprintFmtInt(PrintSink *sink, const char *format, int value)
{
    FormatParts parts;
    if (!format || !splitFormat(format, parts))
        return;
    int cls = classOfLetter(*parts.letter);
    if (cls != FMT_INT && cls != FMT_CHAR)
        return;
    std::string fmt = safeFormat(format, parts);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    yvprintf(sink, fmt.c_str(), value);
#pragma GCC diagnostic pop
}

void yvprintFmtDouble(PrintSink *sink, const char *format, double value)
{
    // Matrices print many elements through one format: keep the last one.
    static std::string s_lastFormat, s_lastSafe;
    if (!format)
        return;
    if (s_lastSafe.empty() || s_lastFormat != format) {
        FormatParts parts;
        if (!splitFormat(format, parts) || classOfLetter(*parts.letter) != FMT_DOUBLE)
            return;
        s_lastFormat = format;
        s_lastSafe = safeFormat(format, parts);
    }
    const std::string &fmt = s_lastSafe;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    yvprintf(sink, fmt.c_str(), value);
#pragma GCC diagnostic pop
}

void yvprintFmtString(PrintSink *sink, const char *format, const char *value)
{
    // Any conversion letter prints the text: the caller chose a string.
    std::string fmt = withLetter(format, 's');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    yvprintf(sink, fmt.c_str(), value ? value : "");
#pragma GCC diagnostic pop
}

const char *yvGetStringFmt(int width, const char *format)
{
    static char s_text[64];
    FormatParts parts;
    if (!format || std::strlen(format) >= 32 || !splitFormat(format, parts)) {
        std::snprintf(s_text, sizeof s_text, "%%%ds", width < 1 ? 1 : width);
        return s_text;
    }
    // Keep the text before the conversion, its flags and field width; the
    // zero flag goes, so that the text is padded with blanks.
    const char *p = parts.conversion + 1;
    std::string text(format, p);
    for (; *p && std::strchr("-+0 #", *p); ++p)
        if (*p != '0')
            text += *p;
    while (isDigit(static_cast<unsigned char>(*p)))
        text += *p++;
    text += 's';
    if (*parts.letter)
        text += parts.letter + 1;
    std::snprintf(s_text, sizeof s_text, "%s", text.c_str());
    return s_text;
}
