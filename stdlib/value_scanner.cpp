// The value scanner: "scan", "sscan" and "fscan" read typed values from the
// console, a string or a file under format strings, including the lexical
// tokens of the language and the re-readable "%v" form of any value.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/char_classes.h"
#include "base/number_reading.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "stdlib/text_helpers.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvsort.h"
#include "yvtime.h"

namespace {

using chars::isDigit;
using chars::isSpace;
bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
int digitIn(int c, int base)
{
    int d = isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    return d < base ? d : -1;
}

// Nesting of arrays and objects in a "%v" text beyond which reading stops.
constexpr int kMaxValueDepth = 200;
// A "%v" matrix may leave this many elements unwritten (they are NaN); more
// than that, beyond four times the elements given, is refused as too large.
constexpr int64_t kMaxSparseElements = int64_t{1} << 27;

// The source of one scan and the characters it has used.
struct Source {
    FILE *stream; // stdin: the console; null: the text
    const char *pos;
    long used = 0;
    int Get()
    {
        const int c = iDoScanChar(stream, &pos);
        if (c >= 0)
            ++used;
        return c;
    }
    void Unget(int c)
    {
        if (c >= 0 && iDoUnscanChar(c, stream, &pos) >= 0)
            --used;
    }
    // The first character after white space (not consumed), -1 at the end.
    int SkipWhite()
    {
        int c;
        while ((c = Get()) >= 0 && isSpace(c)) { }
        Unget(c);
        return c;
    }
};

// Records that free what they own when a run-time error unwinds past them.
struct Owned {
    YvValue v{};
    Owned() = default;
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { YvFreeByValue(&v); }
};
struct OwnedList {
    std::vector<YvValue> items;
    ~OwnedList()
    {
        for (YvValue &v : items)
            YvFreeByValue(&v);
    }
    void Push(YvValue &v)
    {
        try {
            items.push_back(v);
        } catch (const std::bad_alloc &) {
            YvFreeByValue(&v);
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        }
        v = YvValue{};
    }
};

YvValue intValue(int i)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = i;
    return v;
}
YvValue doubleValue(double x)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    v.d = x;
    return v;
}
YvValue stringValue(const std::string &s)
{
    YvValue v{};
    if (s.size() > INT_MAX - 1)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    YvLibValStrMalloc(&v, static_cast<int>(s.size()));
    if (!s.empty())
        std::memcpy(v.str, s.data(), s.size());
    return v;
}

// ---- Tokens of the language -------------------------------------------------

enum TokenKind { kEnd = -1, kIdentifier = 0, kConstant = 1, kOperator = 2, kWhite = 3 };

struct Token {
    int kind = kEnd;
    std::string text;  // as read
    std::string value; // identifier, operator, string constant or white space
    int type = 0;      // constants: YVT_INT, YVT_DOUBLE or YVT_STRING
    int i = 0;
    double d = 0;
    bool overflowedInt = false; // digits alone beyond INT_MAX, read as a double
    bool Is(const char *op) const { return kind == kOperator && value == op; }
};

constexpr const char *kOperatorStarts = "!*=&+-/:?^<>|~";
bool startsOperator(int c) { return c > 0 && std::strchr(kOperatorStarts, c) != nullptr; }
// The second character c2 joins c1 into one operator.
bool joins(int c1, int c2)
{
    if (c2 == '=')
        return true;
    if (c2 == c1 && c1 != '!' && c1 != '*')
        return true;
    return (c1 == '-' && c2 == '>') || (c1 == '/' && c2 == '*') || (c1 == '*' && c2 == '/');
}

// The string between quotes with its escape sequences resolved.
std::string unescape(const std::string &raw)
{
    std::string out;
    for (size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] != '\\' || k + 1 >= raw.size()) {
            out += raw[k];
            continue;
        }
        int used = 0;
        const int c = iEscSeq(raw.c_str() + k + 1, &used);
        out += static_cast<char>(c);
        k += static_cast<size_t>(used);
    }
    return out;
}

void readNumber(Source &src, int c, Token &t)
{
    t.kind = kConstant;
    if (c == '0') {
        const int x = src.Get();
        if (x == 'x' || x == 'X') {
            t.text = "0";
            t.text += static_cast<char>(x);
            uint32_t v = 0;
            int d, n = 0;
            for (c = src.Get(); n < 8 && (d = digitIn(c, 16)) >= 0; c = src.Get(), ++n) {
                v = v * 16 + static_cast<uint32_t>(d);
                t.text += static_cast<char>(c);
            }
            src.Unget(c);
            t.type = YVT_INT;
            t.i = static_cast<int32_t>(v);
            return;
        }
        src.Unget(x);
    }
    bool isDouble = false;
    for (; isDigit(c); c = src.Get())
        t.text += static_cast<char>(c);
    if (c == '.') {
        isDouble = true;
        t.text += '.';
        for (c = src.Get(); isDigit(c); c = src.Get())
            t.text += static_cast<char>(c);
    }
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        // A Fortran "d" exponent counts as "e".
        const int letter = c;
        int sign = src.Get();
        c = sign == '+' || sign == '-' ? src.Get() : sign;
        if (!isDigit(c)) {
            // No exponent digits: the letter (and sign) start the next token.
            src.Unget(c);
            if (c != sign)
                src.Unget(sign);
            c = letter;
        } else {
            isDouble = true;
            t.text += static_cast<char>(letter);
            if (c != sign)
                t.text += static_cast<char>(sign);
            for (; isDigit(c); c = src.Get())
                t.text += static_cast<char>(c);
        }
    }
    src.Unget(c);
    if (isDouble) {
        std::string number = t.text;
        for (char &ch : number)
            if (ch == 'd' || ch == 'D')
                ch = 'e';
        t.type = YVT_DOUBLE;
        if (ReadNumberText(number.c_str(), &t.d) == 0)
            t.d = 0;
        return;
    }
    int64_t v = 0;
    for (char ch : t.text)
        v = v <= INT64_MAX / 20 ? v * 10 + (ch - '0') : v;
    if (v > INT_MAX) {
        t.type = YVT_DOUBLE;
        ReadNumberText(t.text.c_str(), &t.d);
        t.overflowedInt = true;
    } else {
        t.type = YVT_INT;
        t.i = static_cast<int>(v);
    }
}

// Reads one token; white space and line feeds are skipped with skipWhite.
int readToken(Source &src, Token &t, bool skipWhite)
{
    for (;;) {
        t = Token{};
        int c = src.Get();
        if (c < 0)
            return t.kind = kEnd;
        if (c == '\n' || c == 26 || isSpace(c)) {
            t.kind = kWhite;
            t.text = static_cast<char>(c);
            t.value = c == '\n' ? "\n" : " ";
            if (c == 26) {
                while ((c = src.Get()) >= 0 && (c == 26 || isSpace(c)))
                    t.text += static_cast<char>(c);
            } else if (c != '\n') {
                while ((c = src.Get()) >= 0 && c != '\n' && isSpace(c))
                    t.text += static_cast<char>(c);
            } else {
                c = -2;
            }
            if (c != -2)
                src.Unget(c);
            if (skipWhite)
                continue;
            return t.kind;
        }
        if (c == '"') {
            std::string raw;
            t.text = "\"";
            while ((c = src.Get()) >= 0 && c != '"') {
                if (c == '\n') {
                    src.Unget(c);
                    break;
                }
                t.text += static_cast<char>(c);
                if (c == '\r')
                    continue;
                raw += static_cast<char>(c);
                if (c == '\\') {
                    if ((c = src.Get()) < 0)
                        break;
                    t.text += static_cast<char>(c);
                    raw += static_cast<char>(c);
                }
            }
            if (c == '"')
                t.text += '"';
            t.kind = kConstant;
            t.type = YVT_STRING;
            t.value = unescape(raw);
            return t.kind;
        }
        if (c == '\'') {
            const int next = src.Get();
            if (next != '\\') {
                src.Unget(next);
                t.kind = kOperator;
                t.text = t.value = "'";
                return t.kind;
            }
            std::string esc;
            t.text = "'\\";
            while (esc.size() < 4 && (c = src.Get()) >= 0 && c != '\n' && !(c == '\'' && !esc.empty())) {
                esc += static_cast<char>(c);
                t.text += static_cast<char>(c);
            }
            if (c == '\'')
                t.text += '\'';
            else
                src.Unget(c);
            int used = 0;
            t.kind = kConstant;
            t.type = YVT_INT;
            t.i = esc.empty() ? '\\' : iEscSeq(esc.c_str(), &used);
            return t.kind;
        }
        if (isAlpha(c)) {
            for (; isAlpha(c) || isDigit(c); c = src.Get())
                t.text += static_cast<char>(c);
            src.Unget(c);
            t.kind = kIdentifier;
            t.value = t.text;
            return t.kind;
        }
        if (isDigit(c)) {
            readNumber(src, c, t);
            return t.kind;
        }
        t.kind = kOperator;
        t.text = static_cast<char>(c);
        if (c == '.') {
            const int n = src.Get();
            if (isDigit(n)) {
                src.Unget(n);
                t = Token{};
                readNumber(src, '.', t);
                return t.kind;
            }
            if (n == '.') {
                t.text += '.';
                const int n2 = src.Get();
                if (n2 == '.')
                    t.text += '.';
                else
                    src.Unget(n2);
            } else if (startsOperator(n)) {
                t.text += static_cast<char>(n);
                const int n2 = src.Get();
                if (n2 >= 0 && joins(n, n2))
                    t.text += static_cast<char>(n2);
                else
                    src.Unget(n2);
            } else {
                src.Unget(n);
            }
        } else if (startsOperator(c)) {
            const int n = src.Get();
            if (n >= 0 && joins(c, n))
                t.text += static_cast<char>(n);
            else
                src.Unget(n);
        }
        t.value = t.text;
        return t.kind;
    }
}

YvValue tokenValue(const Token &t)
{
    if (t.kind == kConstant)
        return t.type == YVT_INT ? intValue(t.i) : t.type == YVT_DOUBLE ? doubleValue(t.d) : stringValue(t.value);
    return stringValue(t.value);
}

// ---- The "%v" form --------------------------------------------------------------

// Results of the readers: a value, an operator that is no value (its text
// in the token), nothing, or the end of the input.
enum ReadResult { kReadEnd = -1, kReadNothing = 0, kReadValue = 1, kReadOperator = 2, kReadObject = 3 };

// A scalar from its first token: a signed constant, or "." and a name for
// the missing value, infinity or null.
int iDoScanYvValueDbl(Source &src, Token &t, YvValue *out)
{
    int sign = 0;
    if (t.Is("+") || t.Is("-")) {
        sign = t.Is("-") ? -1 : 1;
        if (readToken(src, t, true) == kEnd)
            return kReadEnd;
    }
    if (t.kind == kConstant) {
        if (t.type == YVT_INT)
            *out = intValue(sign < 0 ? static_cast<int>(0u - static_cast<uint32_t>(t.i)) : t.i);
        else if (t.type == YVT_DOUBLE && sign < 0 && t.overflowedInt && t.d == 2147483648.0)
            *out = intValue(INT_MIN);
        else if (t.type == YVT_DOUBLE)
            *out = doubleValue(sign < 0 ? -t.d : t.d);
        else
            *out = stringValue(t.value);
        return kReadValue;
    }
    if (t.Is(".")) {
        const int c = src.Get();
        src.Unget(c);
        Token name;
        if (isAlpha(c))
            readToken(src, name, false);
        if (name.value == "Inf") {
            *out = doubleValue(sign < 0 ? -DInf() : DInf());
        } else if (name.value == "Null") {
            *out = doubleValue(0.0);
            out->type |= YVF_NULL;
        } else {
            *out = doubleValue(DMisNaN());
        }
        return kReadValue;
    }
    return t.kind == kOperator ? kReadOperator : kReadNothing;
}

int readValue(Source &src, Token &t, YvValue *target, YvValue *out, int depth);

// A matrix after its "<": elements by rows, "," and ";" between them.
int iDoScanYvValueMat(Source &src, YvValue *out)
{
    struct Entry {
        int row, col;
        double x;
    };
    std::vector<Entry> entries;
    int row = 0, col = 0;
    bool ended = false, separatorDue = false;
    for (;;) {
        Token t;
        if (readToken(src, t, true) == kEnd)
            break;
        if (!separatorDue) {
            YvValue v{};
            int r = iDoScanYvValueDbl(src, t, &v);
            if (r == kReadEnd)
                break;
            bool endAfter = false;
            if (r == kReadOperator && t.Is(".>")) {
                v = doubleValue(DMisNaN());
                r = kReadValue;
                endAfter = true;
            }
            if (r == kReadValue) {
                if (YvValType(&v) != YVT_INT && YvValType(&v) != YVT_DOUBLE) {
                    YvFreeByValue(&v);
                    break;
                }
                const double x = YvValType(&v) == YVT_INT ? v.w1 : (v.type & YVF_NULL) ? DMisNaN() : v.d;
                try {
                    entries.push_back({row, col, x});
                } catch (const std::bad_alloc &) {
                    YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
                }
                if (endAfter) {
                    ended = true;
                    break;
                }
                separatorDue = true;
                continue;
            }
        }
        // After an element only ",", ";" or ">" goes on; anything else ends
        // the reading there.
        separatorDue = false;
        if (t.Is(",") && col < INT_MAX - 1) {
            ++col;
        } else if (t.Is(";") && row < INT_MAX - 1) {
            ++row;
            col = 0;
        } else {
            ended = t.Is(">");
            break;
        }
    }
    // Only rows ended by ";" or ">" count.
    int rows = ended ? row + 1 : row, cols = 0;
    for (const Entry &e : entries)
        if (e.row < rows && e.col >= cols)
            cols = e.col + 1;
    if (cols == 0)
        rows = 0;
    const int64_t total = static_cast<int64_t>(rows) * cols;
    if (total > kMaxSparseElements && total > 4 * static_cast<int64_t>(entries.size()))
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    builtin::Mat m(rows, cols);
    m.Fill(DMisNaN());
    for (const Entry &e : entries)
        if (e.row < rows)
            m(e.row, e.col) = e.x;
    *out = m.v;
    m.v = YvValue{};
    return kReadValue;
}

// An array after its "{": values separated by ",".
int iDoScanYvValueArr(Source &src, YvValue *out, int depth)
{
    OwnedList elements;
    for (;;) {
        Token t;
        Owned v;
        const int r = readValue(src, t, nullptr, &v.v, depth + 1);
        if (r == kReadOperator && t.Is("}") && elements.items.empty())
            break;
        if (r != kReadValue)
            break;
        elements.Push(v.v);
        if (readToken(src, t, true) != kOperator || !t.Is(","))
            break;
    }
    const int n = static_cast<int>(elements.items.size());
    YvValue a{};
    YvLibValArrayCalloc(&a, n);
    for (int k = 0; k < n; ++k) {
        a.arr[k] = elements.items[static_cast<size_t>(k)];
        a.arr[k].type |= YVF_OWNED;
        if (YvValType(&a.arr[k]) == YVT_INT || YvValType(&a.arr[k]) == YVT_DOUBLE)
            a.arr[k].type &= ~YVF_OWNED;
    }
    elements.items.clear();
    *out = a;
    return kReadValue;
}

// An object after its "::": class names, then "{", members ".name = value;"
// and "}". Members are set in the target object when it has them.
int iDoScanYvValueObj(Source &src, YvValue *target, int depth)
{
    Token t;
    if (readToken(src, t, true) != kIdentifier)
        return kReadNothing;
    readToken(src, t, true);
    if (t.Is("::")) {
        if (readToken(src, t, true) != kIdentifier)
            return kReadNothing;
        readToken(src, t, true);
    }
    if (!t.Is("{"))
        return kReadNothing;
    const bool object = target && YvValType(target) == YVT_CLASS && !(target->type & YVF_NULL);
    for (;;) {
        if (readToken(src, t, true) != kOperator || !t.Is("."))
            break;
        Token name;
        if (readToken(src, name, true) != kIdentifier || readToken(src, t, true) != kOperator || !t.Is("="))
            return kReadNothing;
        Owned v;
        if (readValue(src, t, nullptr, &v.v, depth + 1) != kReadValue)
            return kReadNothing;
        if (object) {
            YvMakeByValue(&v.v);
            if (FYvSetDataMember(target, name.value.c_str(), &v.v))
                v.v = YvValue{};
        }
        if (readToken(src, t, true) != kOperator || !t.Is(";"))
            return kReadNothing;
    }
    return object && t.Is("}") ? kReadValue : kReadNothing;
}

// One value in "%v" form into out (an object into target); t receives the
// operator that was no value.
int readValue(Source &src, Token &t, YvValue *target, YvValue *out, int depth)
{
    if (readToken(src, t, true) == kEnd)
        return kReadEnd;
    if (depth > kMaxValueDepth)
        return kReadNothing;
    if (t.Is("<"))
        return iDoScanYvValueMat(src, out);
    if (t.Is("{"))
        return iDoScanYvValueArr(src, out, depth);
    if (t.Is("::"))
        return iDoScanYvValueObj(src, target, depth) == kReadValue ? kReadObject : kReadNothing;
    return iDoScanYvValueDbl(src, t, out);
}

// ---- One conversion ---------------------------------------------------------------

struct Conversion {
    std::string literal;
    std::string item; // "" for none
    bool suppress = false;
    bool dims = false; // "#": rows and columns follow as arguments
    int width = 0;     // 0: none given
};

Conversion parseFormat(const char *f)
{
    Conversion c;
    const char *p = f;
    while (*p) {
        if (p[0] == '%' && p[1] == '%') {
            p += 2;
            continue;
        }
        if (p[0] == '\\' && p[1] == '%') {
            p += 2;
            continue;
        }
        if (p[0] == '%')
            break;
        ++p;
    }
    c.literal.assign(f, static_cast<size_t>(p - f));
    if (*p != '%')
        return c;
    ++p;
    if (*p == '*') {
        c.suppress = true;
        ++p;
    } else if (*p == '#') {
        c.dims = true;
        ++p;
    }
    while (isDigit(static_cast<unsigned char>(*p))) {
        c.width = c.width < 100000000 ? c.width * 10 + (*p - '0') : c.width;
        ++p;
    }
    if (p[0] == 'l' && (p[1] == 'e' || p[1] == 'f' || p[1] == 'g')) {
        c.item = "f";
        return c;
    }
    if (*p && std::strchr("efgdiuoxmMszcCTtv", *p)) {
        c.item = *p;
        if (c.item == "e" || c.item == "g")
            c.item = "f";
    }
    return c;
}

// Matches the literal text of a format: white space takes any white space,
// "%%" and "\%" a percent sign. 1 matched, 0 not, -1 end of input.
int matchLiteral(Source &src, const std::string &lit)
{
    for (size_t k = 0; k < lit.size(); ++k) {
        int want = static_cast<unsigned char>(lit[k]);
        if (isSpace(want)) {
            src.SkipWhite();
            continue;
        }
        if ((want == '%' || want == '\\') && k + 1 < lit.size() && lit[k + 1] == '%') {
            want = '%';
            ++k;
        }
        const int c = src.Get();
        if (c < 0)
            return -1;
        if (c != want) {
            src.Unget(c);
            return 0;
        }
    }
    return 1;
}

// An integer in the base: saturated to the int range, or with wrap set
// (unsigned conversions) cut to its low 32 bits.
int readInteger(Source &src, int width, int base, YvValue *out, bool wrap)
{
    if (src.SkipWhite() < 0)
        return -1;
    // From a string a failed number uses nothing (a sign stays for the next
    // conversion); from a stream what fscanf would.
    const char *start = src.pos;
    const long startUsed = src.used;
    int c = src.Get();
    bool negative = false;
    int n = 0;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = src.Get();
        ++n;
    }
    // "0x" with no hexadecimal digit after it reads as the 0, as scanf does.
    bool zeroX = false;
    if (base == 16 && c == '0' && n + 1 < width) {
        const int x = src.Get();
        if (x == 'x' || x == 'X') {
            c = src.Get();
            n += 2;
            zeroX = true;
        } else {
            src.Unget(x);
        }
    }
    uint64_t v = 0;
    int digits = 0, d;
    for (; n < width && (d = digitIn(c, base)) >= 0; c = src.Get(), ++n, ++digits)
        v = v < (uint64_t{1} << 40) ? v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d) : v;
    src.Unget(c);
    if (digits == 0 && zeroX)
        digits = 1;
    if (digits == 0) {
        if (!src.stream) {
            src.pos = start;
            src.used = startUsed;
        }
        return 0;
    }
    int result;
    if (!wrap) {
        const int64_t s = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        result = s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
    } else {
        uint32_t u = static_cast<uint32_t>(v);
        result = static_cast<int32_t>(negative ? 0u - u : u);
    }
    *out = intValue(result);
    return 1;
}

// A number as the C library's "%lf" reads it, or the printed texts of the
// missing value and the infinities (".NaN", ".Inf", "+.Inf", "-.Inf"). From
// a string a failed number uses nothing; from a stream what fscanf would.
int readDouble(Source &src, int width, YvValue *out)
{
    if (src.SkipWhite() < 0)
        return -1;
    const size_t limit = static_cast<size_t>(width);
    double x = 0;
    if (!src.stream) {
        size_t used = ReadNumberText(src.pos, limit, &x);
        if (used == 0) {
            static const struct {
                const char *text;
                double sign; // 0: missing
            } kPrinted[] = {{".NaN", 0}, {".Inf", 1}, {"+.Inf", 1}, {"-.Inf", -1}};
            for (const auto &p : kPrinted) {
                const size_t n = std::strlen(p.text);
                if (n <= limit && std::strncmp(src.pos, p.text, n) == 0) {
                    used = n;
                    x = p.sign == 0 ? DMisNaN() : p.sign * DInf();
                    break;
                }
            }
            if (used == 0)
                return 0;
        }
        src.pos += used;
        src.used += static_cast<long>(used);
    } else {
        // The characters the number used, so that a failed "." or signed
        // "." can go on to a printed name.
        std::string taken;
        const int got = ReadNumberStream(
            [&] {
                const int c = src.Get();
                if (c >= 0)
                    taken += static_cast<char>(c);
                return c;
            },
            [&](int c) {
                src.Unget(c);
                taken.pop_back();
            },
            limit, &x);
        if (got < 0)
            return -1;
        if (got == 0) {
            if (taken != "." && taken != "+." && taken != "-.")
                return 0;
            // Letters are taken only while they spell a printed name, so
            // that a text such as ".e1" uses the "." alone, as fscanf does.
            std::string name;
            while (name.size() < 3 && taken.size() + name.size() < limit) {
                const int c = src.Get();
                const std::string longer = name + static_cast<char>(c < 0 ? 0 : c);
                if (c < 0 ||
                    (std::strncmp("NaN", longer.c_str(), longer.size()) != 0 &&
                     std::strncmp("Inf", longer.c_str(), longer.size()) != 0)) {
                    src.Unget(c);
                    break;
                }
                name = longer;
            }
            if (name == "NaN" && taken == ".")
                x = DMisNaN();
            else if (name == "Inf")
                x = taken[0] == '-' ? -DInf() : DInf();
            else
                return 0;
        }
    }
    *out = doubleValue(std::isnan(x) ? DMisNaN() : x);
    return 1;
}

// Digits of a date or time field (at most nine counted).
bool dateField(Source &src, int *value)
{
    int c = src.Get();
    if (!isDigit(c)) {
        src.Unget(c);
        return false;
    }
    int v = 0, n = 0;
    for (; isDigit(c); c = src.Get(), ++n)
        if (n < 9)
            v = v * 10 + (c - '0');
    src.Unget(c);
    *value = v;
    return true;
}

// Takes the character when it comes next.
bool takeChar(Source &src, int want)
{
    const int c = src.Get();
    if (c == want)
        return true;
    src.Unget(c);
    return false;
}

// A date and time: year[-month[-day]] or year-Wweek, then "T" and the time
// h:m[:s[:hh]] (or ".hh"); a number followed by ":" starts with the time.
int readDate(Source &src, YvValue *out)
{
    if (src.SkipWhite() < 0)
        return -1;
    int year = 0, month = 1, day = 1, week = 0, h = 0, mi = 0, s = 0, hs = 0;
    bool haveYear = false, haveWeek = false, any = false;
    int first = 0;
    if (dateField(src, &first)) {
        any = true;
        if (takeChar(src, ':')) {
            h = first;
            if (dateField(src, &mi) && takeChar(src, ':') && dateField(src, &s) &&
                (takeChar(src, ':') || takeChar(src, '.')))
                dateField(src, &hs);
        } else {
            year = first;
            haveYear = true;
            if (takeChar(src, '-')) {
                if (takeChar(src, 'W'))
                    haveWeek = dateField(src, &week);
                else if (dateField(src, &month) && takeChar(src, '-'))
                    dateField(src, &day);
            }
            if (takeChar(src, 'T') && dateField(src, &h) && takeChar(src, ':') && dateField(src, &mi) &&
                takeChar(src, ':') && dateField(src, &s) && (takeChar(src, ':') || takeChar(src, '.')))
                dateField(src, &hs);
        }
    }
    if (!any)
        return 0;
    double x = 0;
    if (haveYear)
        x = haveWeek ? GetWeekOfYear(year, week) : GetJulianDay(year, month, day);
    x += GetJulianTime(h, mi, s, hs);
    *out = doubleValue(x);
    return 1;
}

// Skips up to and including the next line feed.
void skipLine(Source &src)
{
    int c;
    while ((c = src.Get()) >= 0 && c != '\n') { }
}

// One conversion: 1 when a value was stored, 0 when none, -1 at the end.
int iScanVal(Source &src, YvValue *target, const Conversion &cv, int rows, int cols)
{
    if (!src.stream && (!src.pos || *src.pos == '\0'))
        return -1;
    if (!cv.literal.empty()) {
        if (src.stream == stdin) {
            YvPuts(cv.literal.c_str());
            YvFlush();
        } else {
            const int m = matchLiteral(src, cv.literal);
            if (m <= 0)
                return m;
        }
    }
    if (cv.item.empty() || (!target && !cv.suppress))
        return 0;
    const int cap = YvPrintBufferSize() > 0 ? YvPrintBufferSize() : 1;
    const int width = cv.width > 0 && cv.width < cap ? cv.width : cap;
    const char item = cv.item[0];
    Owned v;
    int r = 0;
    switch (item) {
    case 'f':
        r = readDouble(src, width, &v.v);
        break;
    case 'd':
    case 'i':
        r = readInteger(src, width, 10, &v.v, false);
        break;
    case 'u':
        r = readInteger(src, width, 10, &v.v, true);
        break;
    case 'o':
        r = readInteger(src, width, 8, &v.v, true);
        break;
    case 'x':
        r = readInteger(src, width, 16, &v.v, true);
        break;
    case 's': {
        if (src.SkipWhite() < 0)
            return -1;
        std::string word;
        int c = -1;
        while (static_cast<int>(word.size()) < width && (c = src.Get()) >= 0 && !isSpace(c))
            word += static_cast<char>(c);
        if (c >= 0 && isSpace(c))
            src.Unget(c);
        if (word.empty())
            return 0;
        v.v = stringValue(word);
        r = 1;
        break;
    }
    case 'z': {
        std::string line;
        int c = src.Get();
        if (c < 0)
            return -1;
        for (; c >= 0 && c != '\n' && static_cast<int>(line.size()) < width; c = src.Get())
            line += static_cast<char>(c);
        if (c != '\n')
            src.Unget(c);
        if (c != '\n' && c >= 0)
            skipLine(src);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        v.v = stringValue(line);
        r = line.empty() ? 0 : 1;
        if (r == 0 && target && !cv.suppress) {
            builtin::GiveResult(target, v.v);
            return 0;
        }
        break;
    }
    case 'c': {
        std::string chars;
        const int n = cv.width > 0 ? width : 1;
        int c;
        while (static_cast<int>(chars.size()) < n && (c = src.Get()) >= 0)
            chars += static_cast<char>(c);
        if (chars.empty())
            return -1;
        v.v = cv.width > 0 ? stringValue(chars) : intValue(static_cast<unsigned char>(chars[0]));
        r = 1;
        break;
    }
    case 'C':
        r = readDate(src, &v.v);
        break;
    case 'T':
    case 't': {
        Token t;
        if (readToken(src, t, item == 't') == kEnd)
            return 0;
        if (item == 't') {
            v.v = tokenValue(t);
        } else {
            YvLibValArrayCalloc(&v.v, 3);
            v.v.arr[0] = tokenValue(t);
            v.v.arr[1] = stringValue(t.text);
            v.v.arr[2] = intValue(t.kind);
        }
        r = 1;
        break;
    }
    case 'm':
    case 'M': {
        int used = 0;
        if (src.stream) {
            r = fScanMat(&v.v, src.stream, nullptr, nullptr, 0, rows, cols, nullptr);
        } else {
            r = fScanMat(&v.v, nullptr, nullptr, src.pos, 0, rows, cols, &used);
            src.pos += used;
            src.used += used;
        }
        break;
    }
    case 'v': {
        Token t;
        r = readValue(src, t, cv.suppress ? nullptr : target, &v.v, 0);
        if (r == kReadObject) // set in place
            return 1;
        if (r == kReadOperator)
            r = 0;
        break;
    }
    default:
        return 0;
    }
    if (r != 1 || cv.suppress)
        return r == 1 ? 0 : r;
    builtin::GiveResult(target, v.v);
    return 1;
}

// The driver of the three built-ins: formats and references from args.
int scan(Source &src, YvValue *args, int count)
{
    fCreatePrintBuffer();
    int total = 0;
    for (int i = 0; i < count; ++i) {
        Conversion cv;
        int rows = 0, cols = 0;
        if (builtin::Is(&args[i], YVT_STRING)) {
            cv = parseFormat(args[i].str ? args[i].str : "");
            if (cv.dims && i + 2 < count) {
                rows = builtin::IntArg(args, i + 1);
                cols = builtin::IntArg(args, i + 2);
                i += 2;
            }
        } else {
            cv.item = "f";
            --i; // the argument itself is the reference
        }
        YvValue *target = nullptr;
        if (!cv.item.empty() && !cv.suppress && i + 1 < count)
            target = builtin::AddressArg(args, ++i);
        const int r = iScanVal(src, target, cv, rows, cols);
        if (r < 0)
            return total == 0 ? -1 : total;
        total += r;
    }
    return total;
}

void fnScan(YvValue *rtn, YvValue *args, int count)
{
    Source src{stdin, nullptr};
    YvValSetInt(rtn, scan(src, args, count));
}

void fnSscan(YvValue *rtn, YvValue *args, int count)
{
    YvValue *from = &args[0];
    YvValue *ref = nullptr;
    if (YvValIsAddress(from)) {
        ref = builtin::AddressArg(args, 0);
        if (!builtin::Is(ref, YVT_STRING))
            YvLibArgTypeError(1, YVT_STRING, YvValType(ref));
        from = ref;
    } else {
        YvLibCheckType(YVT_STRING, args, 0, 0);
    }
    // The text is copied: a conversion may store into the very string.
    const std::string text =
        from->str ? std::string(from->str, strnlen(from->str, static_cast<size_t>(from->w1))) : std::string();
    Source src{nullptr, text.c_str()};
    const int r = scan(src, args + 1, count - 1);
    if (ref) {
        YvValue rest = stringValue(std::string(src.pos ? src.pos : ""));
        builtin::GiveResult(ref, rest);
    }
    YvValSetInt(rtn, r);
}

void fnFscan(YvValue *rtn, YvValue *args, int count)
{
    FILE *f = fileCheckRead(&args[0], 0);
    Source src{f, nullptr};
    YvValSetInt(rtn, scan(src, args + 1, count - 1));
}

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kScanEntries[] = {
    {"cc$fscan", fnFscan, 1},
    {"c$scan", fnScan, 1},
    {"cc$sscan", fnSscan, 1},
};
// clang-format on
const BuiltinTable kScanBuiltins = kScanEntries;
