// The built-ins on strings: the positions of characters and substrings in
// strings and of strings in arrays of strings (forwards and backwards, with
// and without regard to case), upper and lower case, and trimming white
// space.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/intmath.h"
#include "yvext.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// How a "strfind" relative searches: from the end, without regard to case.
struct FindMode {
    bool fromEnd;
    bool noCase;
};

unsigned char Fold(unsigned char c, bool noCase) { return noCase ? static_cast<unsigned char>(std::tolower(c)) : c; }

bool SameChar(char a, char b, bool noCase)
{
    return Fold(static_cast<unsigned char>(a), noCase) == Fold(static_cast<unsigned char>(b), noCase);
}

int Length(const YvValue *s) { return s->str ? s->w1 : 0; }

// Position of the first (last) occurrence of `what` in `text`; -1 when `what`
// is empty or longer than `text`, or absent.
int FindText(const char *text, int n, const char *what, int k, FindMode mode)
{
    if (k < 1 || k > n)
        return -1;
    auto matchesAt = [&](int p) {
        if (!SameChar(text[p], what[0], mode.noCase))
            return false;
        for (int i = 1; i < k; ++i)
            if (!SameChar(text[p + i], what[i], mode.noCase))
                return false;
        return true;
    };
    if (mode.fromEnd) {
        for (int p = n - k; p >= 0; --p)
            if (matchesAt(p))
                return p;
    } else {
        for (int p = 0; p <= n - k; ++p)
            if (matchesAt(p))
                return p;
    }
    return -1;
}

// Position of the character with code `code` in the text, -1 when absent (a
// code that is no byte is never found).
int FindChar(const char *text, int n, int code, FindMode mode)
{
    if (code < 0 || code > 255)
        return -1;
    const char c = static_cast<char>(code);
    return FindText(text, n, &c, 1, mode);
}

bool SameString(const YvValue *a, const YvValue *b, bool noCase)
{
    const int n = Length(a);
    if (n != Length(b))
        return false;
    for (int i = 0; i < n; ++i)
        if (!SameChar(a->str[i], b->str[i], noCase))
            return false;
    return true;
}

// Index of the first (last) element of the array that is a string equal to s.
int FindInArray(const YvValue *array, const YvValue *s, FindMode mode)
{
    const int n = array->w1;
    for (int k = 0; k < n; ++k) {
        const int i = mode.fromEnd ? n - 1 - k : k;
        const YvValue *e = &array->arr[i];
        if (Is(e, YVT_STRING) && SameString(e, s, mode.noCase))
            return i;
    }
    return -1;
}

int WithBase(int position, int base) { return position < 0 ? -1 : IntAddWrap(position, base); }

void StrFind(YvValue *rtn, YvValue *args, int count, FindMode mode)
{
    const int base = count >= 3 ? IntArg(args, 2) : 0;
    YvValue *where = &args[0], *what = &args[1];
    if (Is(where, YVT_STRING)) {
        const char *text = where->str;
        const int n = Length(where);
        if (Is(what, YVT_STRING)) {
            YvValSetInt(rtn, WithBase(FindText(text, n, what->str, Length(what), mode), base));
            return;
        }
        if (Is(what, YVT_MATRIX) && ElementCount(what) > 1) {
            Mat out(1, static_cast<int>(ElementCount(what)));
            int k = 0;
            for (int i = 0; i < what->w1; ++i)
                for (int j = 0; j < what->w2; ++j)
                    out(0, k++) = WithBase(FindChar(text, n, IDoubleToInt(what->mat[i][j]), mode), base);
            out.Give(rtn);
            return;
        }
        const int code = IntArg(args, 1);
        YvValSetInt(rtn, WithBase(FindChar(text, n, code, mode), base));
        return;
    }
    YvLibCheckType(YVT_ARRAY, args, 0, 0);
    if (YvValIsAddress(where))
        YvLibArgError(1);
    if (Is(what, YVT_STRING)) {
        YvValSetInt(rtn, WithBase(FindInArray(where, what, mode), base));
        return;
    }
    if (!Is(what, YVT_ARRAY) || YvValIsAddress(what))
        YvLibArgTypeError(2, YVT_ARRAY, YvValType(what));
    const int n = what->w1;
    Mat out(n > 0 ? 1 : 0, n);
    for (int k = 0; k < n; ++k) {
        const YvValue *e = &what->arr[k];
        out(0, k) = Is(e, YVT_STRING) ? WithBase(FindInArray(where, e, mode), base) : -1;
    }
    out.Give(rtn);
}

void StringCase(YvValue *rtn, YvValue *args, int (*map)(int))
{
    YvLibCheckType(YVT_STRING, args, 0, 0);
    int n = args[0].w1;
    YvValue out{};
    YvLibValStrMalloc(&out, n);
    const unsigned char *src = reinterpret_cast<const unsigned char *>(args[0].str);
    for (int i = 0; i < n; ++i)
        out.str[i] = static_cast<char>(map(src[i]));
    YvFreeByValue(rtn);
    *rtn = out;
}

} // namespace

static void fnStrfind(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {false, false}); }
static void fnStrifind(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {false, true}); }
static void fnStrfindr(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {true, false}); }
static void fnStrifindr(YvValue *rtn, YvValue *args, int count) { StrFind(rtn, args, count, {true, true}); }

static void fnStrlwr(YvValue *rtn, YvValue *args, int)
{
    StringCase(rtn, args, [](int c) { return std::tolower(c); });
}

static void fnStrupr(YvValue *rtn, YvValue *args, int)
{
    StringCase(rtn, args, [](int c) { return std::toupper(c); });
}

// "strtrim": the string without leading and trailing white space.
static void fnStrtrim(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_STRING, args, 0, 0);
    const char *s = args[0].str ? args[0].str : "";
    size_t n = args[0].str ? strnlen(s, static_cast<size_t>(args[0].w1 > 0 ? args[0].w1 : 0)) : 0;
    size_t b = 0;
    while (b < n && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (n > b && std::isspace(static_cast<unsigned char>(s[n - 1])))
        --n;
    YvValue v{};
    YvLibValStrMalloc(&v, static_cast<int>(n - b));
    if (n > b)
        std::memcpy(v.str, s + b, n - b);
    builtin::GiveResult(rtn, v);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kStringEntries[] = {
    {"c$strlwr", fnStrlwr, 0},
    {"c$strtrim", fnStrtrim, 0},
    {"c$strupr", fnStrupr, 0},
    {"cc$strfind", fnStrfind, 1},
    {"cc$strfindr", fnStrfindr, 1},
    {"cc$strifind", fnStrifind, 1},
    {"cc$strifindr", fnStrifindr, 1},
};
// clang-format on
const BuiltinTable kStringBuiltins = kStringEntries;
