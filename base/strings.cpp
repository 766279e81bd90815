// Duplication, conversion and in-place editing of zero-terminated strings.
//
// Every character is looked at as an unsigned byte, so the <ctype.h> calls
// and comparisons see 0..255 and byte 0xFF is an ordinary character.
#include "yvstring.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The copy comes from malloc, so the caller owns it and releases it with free; null comes back for
// a null s or when memory runs out.
char *DupBytes(const char *s)
{
    if (s == nullptr)
        return nullptr;
    size_t len = std::strlen(s);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy != nullptr)
        std::memcpy(copy, s, len + 1);
    return copy;
}

// n is the size of dst with the terminating zero included: with n = 4, "abcdef" is cut to "abc". A
// null src gives an empty string.
char *CopyBounded(char *dst, size_t n, const char *src)
{
    if (dst == nullptr || n == 0)
        return dst;
    size_t len = src ? std::strlen(src) : 0;
    // n is at least 1 here, so n - 1 cannot wrap.
    if (len > n - 1)
        len = n - 1;
    if (len > 0)
        std::memmove(dst, src, len);
    dst[len] = '\0';
    return dst;
}

// Upper and lower case follow the C library's current locale.
int LowerByte(int c) { return std::tolower(c); }
int UpperByte(int c) { return std::toupper(c); }

template <int (*Map)(int)>
char *MapChars(char *s)
{
    if (s == nullptr)
        return nullptr;
    for (; *s != '\0'; ++s)
        *s = static_cast<char>(Map(static_cast<unsigned char>(*s)));
    return s;
}

char *TrimTrailing(char *s)
{
    if (s == nullptr)
        return s;
    size_t len = std::strlen(s);
    // Testing len first keeps s[len - 1] inside the string when it is empty or all white space.
    while (len > 0 && std::isspace(static_cast<unsigned char>(s[len - 1])))
        --len;
    s[len] = '\0';
    return s;
}

// Returns the new length. For "abcdef", pos 2 and n 3, the two bytes "f" and zero move down to
// give "abf", length 3.
size_t DeleteAt(char *s, size_t pos, size_t n)
{
    if (s == nullptr)
        return 0;
    size_t len = std::strlen(s);
    if (pos >= len || n == 0)
        return len;
    // Comparing with len - pos rather than adding pos + n avoids overflow, so a huge n simply
    // deletes to the end.
    if (n > len - pos)
        n = len - pos;
    // Moves the tail including its terminating zero.
    std::memmove(s + pos, s + pos + n, len - pos - n + 1);
    return len - n;
}

// Opens a gap of min(limit - length, want) characters at pos and returns its
// size through *gap; the result is the length before the gap, or SIZE_MAX
// when pos is beyond the end.
size_t OpenGap(char *s, size_t pos, size_t want, size_t limit, size_t *gap)
{
    size_t len = std::strlen(s);
    *gap = 0;
    if (pos > len)
        return SIZE_MAX;
    // limit counts characters without the terminating zero, so the buffer needs limit + 1 bytes. A
    // text already past the limit gets no room instead of a wrapped difference.
    size_t room = limit > len ? limit - len : 0;
    size_t k = want < room ? want : room;
    if (k > 0)
        std::memmove(s + pos + k, s + pos, len - pos + 1);
    *gap = k;
    return len;
}

// Inserts as many copies of c as fit: length 5, limit 8 and n = 6 give three. A pos beyond the end
// changes nothing and returns 0, not the length.
size_t InsertChars(char *s, size_t pos, int c, size_t n, size_t limit)
{
    if (s == nullptr)
        return 0;
    size_t gap;
    size_t len = OpenGap(s, pos, n, limit, &gap);
    if (len == SIZE_MAX)
        return 0;
    std::memset(s + pos, static_cast<unsigned char>(c), gap);
    return len + gap;
}

// The search resumes at the start of the replacement, not after it, so new matches it forms are
// replaced too: two blanks replaced by one shrink a run of four blanks to one, with a count of 3.
// Where snew contains sold, only n or limit ends the loop.
int Replace(char *s, const char *snew, const char *sold, size_t n, size_t limit)
{
    if (s == nullptr || n == 0 || sold == nullptr || *sold == '\0')
        return 0;
    if (snew == nullptr)
        snew = "";
    const size_t lold = std::strlen(sold);
    const size_t lnew = std::strlen(snew);
    // The count is returned as an int, so n is capped at INT_MAX.
    const size_t most = n < static_cast<size_t>(INT_MAX) ? n : static_cast<size_t>(INT_MAX);

    // Replacing a text by itself leaves the match in place, so it would be
    // found again at once until the count runs out: give that count directly.
    if (lold == lnew && std::memcmp(snew, sold, lold) == 0)
        return std::strstr(s, sold) ? static_cast<int>(most) : 0;

    size_t len = std::strlen(s);
    size_t pos = 0;
    size_t count = 0;
    while (count < most) {
        const char *hit = std::strstr(s + pos, sold);
        if (hit == nullptr)
            break;
        pos = static_cast<size_t>(hit - s);
        if (lnew > lold) {
            size_t d = lnew - lold;
            // Checked before the gap is opened, since InsertChars would otherwise open a shorter
            // one and the memcpy below would overwrite text after the match.
            if (len + d > limit)
                break; // the text would pass its bound
            // The blanks are only placeholders: the d new bytes and the old match together make up
            // the lnew bytes written below.
            len = InsertChars(s, pos, ' ', d, limit);
        } else if (lnew < lold) {
            len = DeleteAt(s, pos, lold - lnew);
        }
        std::memcpy(s + pos, snew, lnew);
        ++count;
    }
    return static_cast<int>(count);
}

// A zero cold matches nothing, as the scan stops at the terminating zero. A zero cnew ends the
// text at the first match, but the scan continues to the old end: "a,b,c" with commas zeroed
// counts 2.
int ReplaceChar(char *s, int cnew, int cold)
{
    if (s == nullptr)
        return 0;
    const unsigned char from = static_cast<unsigned char>(cold);
    const char to = static_cast<char>(static_cast<unsigned char>(cnew));
    int count = 0;
    for (; *s != '\0'; ++s) {
        if (static_cast<unsigned char>(*s) == from) {
            *s = to;
            ++count;
        }
    }
    return count;
}

// a and b point to elements of an array of strings, as qsort passes them, hence the extra
// dereference. Null entries sort before strings and equal each other, so cmp never sees null.
int CompareNames(const void *a, const void *b, int (*cmp)(const char *, const char *))
{
    const char *sa = *static_cast<const char *const *>(a);
    const char *sb = *static_cast<const char *const *>(b);
    if (sa == nullptr || sb == nullptr)
        return (sa != nullptr) - (sb != nullptr);
    return cmp(sa, sb);
}

} // namespace

extern "C" {

char *StrDup(const char *s) { return DupBytes(s); }
char *StrDupPlain(const char *s) { return DupBytes(s); }
char *TcsDup(const char *s) { return DupBytes(s); }
char *A2T_dup(const char *s) { return DupBytes(s); }
char *T2A_dup(const char *s) { return DupBytes(s); }

// Returns its argument without allocating, so the result lives as long as s and is not freed
// separately.
const char *A2T_tmp(const char *s) { return s; }
const char *T2A_tmp(const char *s) { return s; }

size_t A2T_len(const char *s) { return s ? std::strlen(s) : 0; }
size_t T2A_len(const char *s) { return s ? std::strlen(s) : 0; }

char *A2T_cpy(char *dst, size_t n, const char *src) { return CopyBounded(dst, n, src); }
char *T2A_cpy(char *dst, size_t n, const char *src) { return CopyBounded(dst, n, src); }

// Unlike CopyBounded, reads at most n - 1 characters of src, so src needs no terminating zero
// within that range. It copies forward one byte at a time.
char *T2A_cpyasc(char *dst, size_t n, const char *src)
{
    if (dst == nullptr || n == 0)
        return dst;
    size_t i = 0;
    if (src != nullptr)
        for (; i + 1 < n && src[i] != '\0'; ++i)
            dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

char *StrLower(char *s) { return MapChars<LowerByte>(s); }
char *TcsLower(char *s) { return MapChars<LowerByte>(s); }
char *StrUpper(char *s) { return MapChars<UpperByte>(s); }
char *TcsUpper(char *s) { return MapChars<UpperByte>(s); }

char *StrTrim(char *s) { return TrimTrailing(s); }
char *TcsTrim(char *s) { return TrimTrailing(s); }

char *TcsjLeft(char *s)
{
    if (s == nullptr)
        return s;
    // Only blanks and tabs are stripped here, whereas TrimTrailing removes whatever isspace
    // accepts.
    size_t lead = std::strspn(s, " \t");
    if (lead > 0)
        std::memmove(s, s + lead, std::strlen(s + lead) + 1);
    return s;
}

// Pads on the left to width w, so the buffer needs w + 1 bytes; a text of w or more characters
// stays as it is.
char *TcsjRight(char *s, size_t w)
{
    if (s == nullptr)
        return s;
    size_t len = std::strlen(s);
    if (len < w) {
        // The text must move before the blanks are written over its old place: "ab" with w = 5
        // moves up three bytes, then three blanks fill the front.
        std::memmove(s + (w - len), s, len + 1);
        std::memset(s, ' ', w - len);
    }
    return s;
}

size_t StrDel(char *s, size_t pos, size_t n) { return DeleteAt(s, pos, n); }
size_t TcsDel(char *s, size_t pos, size_t n) { return DeleteAt(s, pos, n); }

// Inserts only the part of ins that fits: "xyz" into "abcd" with limit 6 adds "xy" and returns 6.
// ins must not lie within s, whose tail moves before ins is copied.
size_t TcsIns(char *s, size_t pos, const char *ins, size_t limit)
{
    if (s == nullptr)
        return 0;
    size_t want = ins ? std::strlen(ins) : 0;
    size_t gap;
    size_t len = OpenGap(s, pos, want, limit, &gap);
    if (len == SIZE_MAX)
        return 0;
    if (gap > 0)
        std::memcpy(s + pos, ins, gap);
    return len + gap;
}

size_t StrCIns(char *s, size_t pos, int c, size_t n, size_t limit) { return InsertChars(s, pos, c, n, limit); }
size_t TcsCIns(char *s, size_t pos, int c, size_t n, size_t limit) { return InsertChars(s, pos, c, n, limit); }

int StrRep(char *s, const char *snew, const char *sold, size_t n, size_t limit)
{
    return Replace(s, snew, sold, n, limit);
}
int TcsRep(char *s, const char *snew, const char *sold, size_t n, size_t limit)
{
    return Replace(s, snew, sold, n, limit);
}

int StrRepCh(char *s, int cnew, int cold) { return ReplaceChar(s, cnew, cold); }
int TcsRepCh(char *s, int cnew, int cold) { return ReplaceChar(s, cnew, cold); }

int ILexCmp(const void *a, const void *b) { return CompareNames(a, b, std::strcmp); }
int ILexiCmp(const void *a, const void *b) { return CompareNames(a, b, strcasecmp); }

} // extern "C"
