// Numbers and dates as text, and reading one value from a file or a string.
#include "data/data_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/char_classes.h"
#include "base/intmath.h"
#include "base/number_reading.h"
#include "yvnan.h"
#include "yvsort.h"
#include "yvtime.h"

namespace {

using chars::isDigit;
using chars::isSpace;

// Digits after p, at most 9 of them counted into the value: unsigned fields
// of dates and times. Returns the position after the digits, or null.
const char *readField(const char *p, int *value)
{
    // Null leaves *value untouched, so callers set their defaults first and a field without digits
    // keeps them.
    if (!isDigit(static_cast<unsigned char>(*p)))
        return nullptr;
    long v = 0;
    while (isDigit(static_cast<unsigned char>(*p))) {
        // The test lets a ninth digit in and no tenth, so v stays below 1000000000 and fits an
        // int. Later digits are passed over: "1234567890" gives 123456789, with p after the 0.
        if (v < 100000000)
            v = v * 10 + (*p - '0');
        ++p;
    }
    *value = static_cast<int>(v);
    return p;
}

// Sunday comes first because the day of the week is used as 1 to 7 and indexed less one.
const char kWeekdays[][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Appends printf text to buf (size bytes) at *used, never past its end.
__attribute__((format(printf, 4, 5))) void append(char *buf, size_t size, size_t *used, const char *format, ...)
{
    if (*used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf + *used, size - *used, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what fitted; the cap keeps *used on the
    // terminator after a cut, so later calls add nothing.
    if (n > 0)
        *used = std::min(size - 1, *used + static_cast<size_t>(n));
}

// Characters that match stay consumed even when the word fails; only the one that differs is put
// back, as ungetc guarantees no more than one. "Nax" tested for "NaN" leaves "x". The caller must
// hold the stream's lock.
bool matchWord(FILE *f, const char *word)
{
    for (const char *w = word; *w; ++w) {
        const int c = getc_unlocked(f);
        if (c != static_cast<unsigned char>(*w)) {
            if (c != EOF)
                std::ungetc(c, f);
            return false;
        }
    }
    return true;
}

// The newline itself stays unread, and the next IFScanDouble passes it as leading space.
void skipLine(FILE *f)
{
    int c;
    while ((c = getc_unlocked(f)) != EOF && c != '\n') { }
    if (c == '\n')
        std::ungetc(c, f);
}

} // namespace

extern "C" {

// buf must hold YV_DATA_TEXT_SIZE bytes, whatever width is asked for.
char *Dbl2StrA(char *buf, double x, int width, int digits)
{
    if (IsDbMissing(x)) {
        std::snprintf(buf, YV_DATA_TEXT_SIZE, "missing");
        return buf;
    }
    if (digits > 32)
        digits = 32;
    if (width > YV_DATA_TEXT_SIZE - 1)
        width = YV_DATA_TEXT_SIZE - 1;
    char text[64];
    StrPrintDouble(text, x, width, digits, 0, 0, 0);
    std::snprintf(buf, YV_DATA_TEXT_SIZE, "%s", text);
    return buf;
}

char *Dbl2Str(char *buf, double x, int width, int digits) { return Dbl2StrA(buf, x, width, digits); }

char *Dbl2DateStrA(char *buf, double x, int withWeekday, int forceTime, int spaceSeparator)
{
    const size_t size = YV_DATA_TEXT_SIZE;
    buf[0] = '\0';
    if (IsDbMissing(x)) {
        std::snprintf(buf, size, ".");
        return buf;
    }
    // Zero has neither a day nor a fraction, so both parts below would be skipped and the text
    // left empty.
    if (x == 0.0) {
        std::snprintf(buf, size, "00:00");
        return buf;
    }
    const int j = IDoubleToInt(std::trunc(x));
    const double fraction = x - std::trunc(x);
    size_t used = 0;
    // The whole part of x is the day and the fraction the time of day. With x = 0.5, j is 0 and
    // only a time is written, without a separator.
    if (j != 0) {
        int y, m, d;
        GetDateFromJulian(j, &y, &m, &d);
        append(buf, size, &used, "%d-%02d-%02d", y, m, d);
        if (withWeekday) {
            const int wd = GetDayOfWeekFromJulian(j);
            const char *name = wd >= 1 && wd <= 7 ? kWeekdays[wd - 1] : "???";
            append(buf, size, &used, " %s", name);
        }
        // Midnight has no fraction and would print as a bare date; any other time is written by
        // the block below, so it is not forced here.
        if (forceTime && fraction == 0.0)
            append(buf, size, &used, "%s", spaceSeparator ? " 00:00" : "T00:00");
    }
    if (fraction > 0.0 && fraction < 1.0) {
        int h, mi, s, hs;
        GetTimeFromJulian(fraction, &h, &mi, &s, &hs);
        if (used > 0)
            append(buf, size, &used, "%s", spaceSeparator ? " " : "T");
        append(buf, size, &used, "%02d:%02d", h, mi);
        // Hundredths need the seconds before them, so 5 hundredths past 12:00 print as
        // "12:00:00.05".
        if (s >= 1 || hs >= 1)
            append(buf, size, &used, ":%02d", s);
        if (hs >= 1)
            append(buf, size, &used, ".%02d", hs);
    }
    return buf;
}

char *Dbl2DateStr(char *buf, double x, int withWeekday, int forceTime, int spaceSeparator)
{
    char text[YV_DATA_TEXT_SIZE];
    Dbl2DateStrA(text, x, withWeekday, forceTime, spaceSeparator);
    std::memcpy(buf, text, std::strlen(text) + 1);
    return buf;
}

// Returns 1 with *x set, 0 when the text is no value, and -1 for a null stream or at its end. *x
// changes only when 1 is returned.
int IFScanDouble(FILE *f, double *x)
{
    if (f == nullptr)
        return -1;
    // The stream is locked once for the whole value: its characters are
    // then taken without a lock each.
    struct Lock {
        FILE *f;
        explicit Lock(FILE *stream) : f(stream) { flockfile(f); }
        // Every return below releases the lock through this destructor.
        ~Lock() { funlockfile(f); }
    } lock(f);
    int c;
    while ((c = getc_unlocked(f)) != EOF && isSpace(c)) { }
    // One comma may separate values, with space on either side. In "1,,2" the second comma is
    // taken for the value itself, which fails and drops the rest of the line.
    if (c == ',')
        while ((c = getc_unlocked(f)) != EOF && isSpace(c)) { }
    if (c == EOF)
        return -1;
    std::ungetc(c, f);

    // A number as fscanf reads it; what a failed one used stays used, so
    // that "-.Inf" leaves "Inf" and "." leaves what follows it.
    double value;
    const int got =
        ReadNumberStream([f] { return getc_unlocked(f); }, [f](int ch) { std::ungetc(ch, f); }, SIZE_MAX, &value);
    if (got > 0) {
        *x = IsDbMissing(value) ? DMisNaN() : value;
        return 1;
    }
    // The forms of other programs that fscanf does not read: "#" and "M"
    // or "m" are still there, a sign or "." has been used.
    const int first = c;
    // This takes the first letter, so the words matched below start at the second one.
    if (first == '#' || first == 'M' || first == 'm')
        getc_unlocked(f);
    if (first == '.') {
        // A lone "." means missing, and the character after it goes too: ". 5" leaves "5".
        if (!matchWord(f, "NaN")) {
            const int drop = getc_unlocked(f);
            (void)drop;
        }
        *x = DMisNaN();
        return 1;
    } else if (first == '#') {
        if (matchWord(f, "N/A")) {
            *x = DMisNaN();
            return 1;
        }
    } else if (first == '+' || first == '-') {
        // The sign is already used, so it comes from first, the character seen before the number
        // was tried.
        if (matchWord(f, "Inf")) {
            *x = first == '-' ? -DInf() : DInf();
            return 1;
        }
    } else if (first == 'M' || first == 'm') {
        // The word "missing" goes whole, so that the rest of its line stays.
        if (first == 'm')
            matchWord(f, "issing");
        *x = DMisNaN();
        return 1;
    }
    // Without this the next call would meet the same unreadable text again.
    skipLine(f);
    return 0;
}

// Returns the position after what was read. *kind becomes 0 for unreadable or null text, 1 for a
// number or a missing or infinite token, and 2 for a date or time. *notNumber is 0 only when
// digits were read as a value, so infinity tokens leave it 1.
const char *ScanDoubleA(const char *text, double *x, int *kind, int *notNumber)
{
    if (text == nullptr) {
        *x = DMisNaN();
        *kind = 0;
        *notNumber = 1;
        return text;
    }
    const char *p = text;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    *kind = 1;
    *notNumber = 1;
    // The character after "." decides: ".5" must go on to the number reader.
    if (*p == '.' && (p[1] == '\0' || isSpace(static_cast<unsigned char>(p[1])))) {
        *x = DMisNaN();
        return p + 1;
    }
    struct Token {
        // "missing" and its terminator fill all 8 bytes; a longer token needs a larger array.
        char text[8];
        int sign; // 0 missing, 1 plus infinity, -1 minus infinity
    };
    static const Token tokens[] = {{".NaN", 0},  {"#N/A", 0}, {"#NA", 0},   {"missing", 0},
                                   {"+.Inf", 1}, {".Inf", 1}, {"-.Inf", -1}};
    for (const Token &token : tokens) {
        const size_t len = std::strlen(token.text);
        if (std::strncmp(p, token.text, len) == 0) {
            *x = token.sign == 0 ? DMisNaN() : token.sign > 0 ? DInf() : -DInf();
            return p + len;
        }
    }
    double value;
    const size_t used = ReadNumberText(p, &value);
    if (used == 0) {
        // The whole word is passed over, so a caller can continue at the next blank.
        while (*p != '\0' && !isSpace(static_cast<unsigned char>(*p)))
            ++p;
        *x = DMisNaN();
        *kind = 0;
        return p;
    }
    p += used;
    *x = IsDbMissing(value) ? DMisNaN() : value;
    *notNumber = 0;
    // The bound keeps the casts to int below in range.
    const bool integral = value == std::trunc(value) && std::fabs(value) < 2147483647.0;
    // "2024-03-15" reads as 2024, stops at the dash, then takes month 3 and day 15. Parts left out
    // count as 1, so "2024-03" is the first of March.
    if (*p == '-' && integral) {
        // A date: year-Wweek or year[-month[-day]], then an optional time.
        const int year = static_cast<int>(value);
        const char *q = p + 1;
        int week = 1, month = 1, day = 1;
        const char *end = q;
        if (*q == 'W') {
            if (const char *r = readField(q + 1, &week))
                end = r;
            *x = GetWeekOfYear(year, week);
        } else {
            if (const char *r = readField(q, &month)) {
                end = r;
                if (*r == '-')
                    if (const char *r2 = readField(r + 1, &day))
                        end = r2;
            }
            *x = GetJulianDay(year, month, day);
        }
        // A time after "T", or after a blank when hours and minutes follow.
        if (*end == 'T' || *end == ' ') {
            int hour = 0, minute = 0, second = 0, hundredths = 0;
            const char *r = readField(end + 1, &hour);
            // After a blank, "2024-03-15 7" leaves " 7" unread as a separate value, while "T7" is
            // hour 7.
            if (r != nullptr && (*end == 'T' || *r == ':')) {
                const char *timeEnd = r;
                // r turns null when a field has no digits, so timeEnd remembers the last good
                // position: "T12:" ends before the colon.
                if (*r == ':' && (r = readField(r + 1, &minute)) != nullptr) {
                    timeEnd = r;
                    if (*r == ':' && (r = readField(r + 1, &second)) != nullptr) {
                        timeEnd = r;
                        if (*r == '.' && (r = readField(r + 1, &hundredths)) != nullptr)
                            timeEnd = r;
                    }
                }
                *x += GetJulianTime(hour, minute, second, hundredths);
                end = timeEnd;
            }
        }
        *kind = 2;
        return end;
    }
    // A time without a date: the number already read is the hour, and *x holds no day.
    if (*p == ':' && integral && value >= 0) {
        int minute = 0, second = 0, hundredths = 0;
        const char *end = p + 1;
        if (const char *r = readField(p + 1, &minute)) {
            end = r;
            if (*r == ':' && (r = readField(r + 1, &second)) != nullptr) {
                end = r;
                if (*r == '.' && (r = readField(r + 1, &hundredths)) != nullptr)
                    end = r;
            }
        }
        *x = GetJulianTime(static_cast<int>(value), minute, second, hundredths);
        *kind = 2;
        return end;
    }
    return p;
}

// Reads at most the first 62 characters, leading space included, from a terminated copy. The
// offset reached in the copy is carried back to text, so the result points into the caller's
// string.
const char *ScanDouble(const char *text, double *x, int *kind, int *notNumber)
{
    if (text == nullptr)
        return ScanDoubleA(text, x, kind, notNumber);
    char copy[63];
    size_t n = 0;
    while (n < sizeof copy - 1 && text[n] != '\0') {
        copy[n] = text[n];
        ++n;
    }
    copy[n] = '\0';
    const char *end = ScanDoubleA(copy, x, kind, notNumber);
    return text + (end - copy);
}

// Text after the value is not checked. *x is set even when 0 is returned, for instance to missing
// for "missing".
int Str2Dbl(double *x, const char *text)
{
    int kind, notNumber;
    ScanDouble(text, x, &kind, &notNumber);
    return notNumber == 0 ? 1 : 0;
}

} // extern "C"
