// Variable names: cleaning, lag suffixes, prefixes and default names of
// expressions.
#include "data/data_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/char_classes.h"

namespace {

using chars::isDigit;
using chars::isLetter;
using chars::isSpace;
// Edits variable names in place and proposes a name for the result of an expression. A lag is kept
// in the name as a trailing _k, which suffixPosition finds; the prefix function takes it off and
// has SSetNameLag put it back, so it stays last. SGetDefaultNameFromExpr parses a call such as
// log(CONS) and builds its name with those same functions. A name passed for a lag or prefix needs
// a buffer of YV_NAME_BUFFER_SIZE bytes, as it can grow.
bool isNameChar(int c) { return isLetter(c) || isDigit(c) || c == '_'; }

// Position of the lag suffix "_[-]d{1,4}" at the end of name, or -1.
int suffixPosition(const char *name)
{
    const int len = static_cast<int>(std::strlen(name));
    if (len < 2)
        return -1;
    int p = len;
    while (p > 0 && isDigit(static_cast<unsigned char>(name[p - 1])))
        --p;
    const int digits = len - p;
    // CONS_12 gives p = 5 and 2 digits, so the result is 4; CONS_12345 has 5 digits and counts as
    // a plain name.
    if (digits < 1 || digits > 4)
        return -1;
    if (p > 0 && name[p - 1] == '-')
        --p;
    if (p < 1 || name[p - 1] != '_')
        return -1;
    return p - 1;
}

// Copies at most limit characters of src into dst (limit + 1 bytes).
void copyBounded(char *dst, const char *src, size_t limit)
{
    size_t n = 0;
    while (n < limit && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

} // namespace

extern "C" {

// No suffix and a suffix of 0 both give 0, so the result doesn't tell whether there is one.
int IGetNameLag(const char *name)
{
    if (name == nullptr)
        return 0;
    const int p = suffixPosition(name);
    return p < 0 ? 0 : std::atoi(name + p + 1);
}

char *SSetNameLag(char *name, int k)
{
    if (name == nullptr || k == 0)
        return name;
    const int p = suffixPosition(name);
    // k is added to the lag already there: Y_1 with k = 2 becomes Y_3, and with k = -1 the suffix
    // goes. long long keeps the sum from overflowing.
    const long long lag = static_cast<long long>(p < 0 ? 0 : std::atoi(name + p + 1)) + k;
    int pos = p < 0 ? static_cast<int>(std::strlen(name)) : p;
    if (pos > 60)
        pos = 60;
    if (lag == 0)
        name[pos] = '\0';
    else
        std::snprintf(name + pos, YV_NAME_BUFFER_SIZE - pos, "_%lld", lag);
    return name;
}

char *SNamePrefix(char *name, const char *prefix)
{
    if (name == nullptr || prefix == nullptr)
        return name;
    // Read before the cut below removes it: CONS_1 with prefix D becomes CONS, then DCONS, then
    // DCONS_1.
    const int lag = IGetNameLag(name);
    const int p = suffixPosition(name);
    if (p >= 0)
        name[p] = '\0';
    size_t lp = std::strlen(prefix);
    if (lp > YV_NAME_MAX)
        lp = YV_NAME_MAX;
    // When both don't fit, the name loses characters at its end, not the prefix.
    if (std::strlen(name) + lp > YV_NAME_MAX)
        name[YV_NAME_MAX - lp] = '\0';
    const size_t ln = std::strlen(name);
    // Source and target overlap, hence memmove; ln + 1 takes the terminating zero along.
    std::memmove(name + lp, name, ln + 1);
    std::memcpy(name, prefix, lp);
    return SSetNameLag(name, lag);
}

char *SNameToken(char *name)
{
    if (name == nullptr)
        return name;
    if (std::strlen(name) > YV_NAME_MAX)
        name[YV_NAME_MAX] = '\0';
    size_t start = 0;
    while (isSpace(static_cast<unsigned char>(name[start])))
        ++start;
    if (start > 0)
        std::memmove(name, name + start, std::strlen(name + start) + 1);
    size_t len = std::strlen(name);
    // Drops bytes of 128 and up at the end as well as blanks and control characters below 33;
    // blanks inside stay.
    while (len > 0) {
        const unsigned char c = static_cast<unsigned char>(name[len - 1]);
        if (c >= 33 && c < 128)
            break;
        --len;
    }
    name[len] = '\0';
    for (char *q = name; *q; ++q)
        if (*q == '"')
            *q = '_';
    return name;
}

int FIsIdentifier(const char *text)
{
    if (text == nullptr)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    if (!isLetter(*p) && *p != '_')
        return 0;
    for (++p; *p; ++p)
        if (!isNameChar(*p))
            return 0;
    return 1;
}

char *SGetDefaultNameFromExpr(char *result, const char *expr)
{
    result[0] = '\0';
    if (expr == nullptr)
        return result;
    const char *p = expr;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    char function[YV_NAME_MAX + 1] = "";
    if (isLetter(static_cast<unsigned char>(*p))) {
        const char *start = p;
        while (isNameChar(static_cast<unsigned char>(*p)))
            ++p;
        copyBounded(function, start, std::min<size_t>(p - start, YV_NAME_MAX));
    }
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    // Text without an opening bracket at this point gives an empty name.
    if (*p != '(')
        return result;
    ++p;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    const bool quoted = *p == '"';
    const char *start, *end;
    if (quoted) {
        start = ++p;
        while (*p != '\0' && *p != '"')
            ++p;
        end = p;
        if (*p == '"')
            ++p;
    } else {
        start = p;
        while (isNameChar(static_cast<unsigned char>(*p)))
            ++p;
        end = p;
    }
    // The argument is cut to a name's length before it is copied.
    copyBounded(result, start, std::min<size_t>(end - start, YV_NAME_MAX));
    int k = -1;
    bool hasK = false;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == ',') {
        ++p;
        while (isSpace(static_cast<unsigned char>(*p)))
            ++p;
        if (isDigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-') {
            k = static_cast<int>(std::strtol(p, nullptr, 10));
            hasK = true;
        }
    }
    // log(-X) ends here: the argument scan stops at the minus sign, and an empty name gets no
    // prefix.
    if (result[0] == '\0')
        return result;

    if (std::strcmp(function, "log") == 0) {
        SNamePrefix(result, "L");
    } else if (std::strcmp(function, "log10") == 0) {
        SNamePrefix(result, "L10");
    } else if (std::strcmp(function, "exp") == 0) {
        SNamePrefix(result, "E");
    } else if (std::strcmp(function, "dlog") == 0) {
        SNamePrefix(result, "DL");
    } else if (std::strcmp(function, "diff") == 0) {
        char prefix[16];
        // diff(CONS,4) gives D4CONS; a count of 1, or none, gives DCONS.
        if (k >= 2)
            std::snprintf(prefix, sizeof prefix, "D%d", k);
        else
            std::snprintf(prefix, sizeof prefix, "D");
        SNamePrefix(result, prefix);
    } else if (std::strcmp(function, "lag") == 0) {
        // lag(X) without a count is a lag of one, as the function computes.
        SSetNameLag(result, hasK ? k : 1);
    } else if (function[0] != '\0') {
        // Another function lends its first four characters: smooth(X) becomes smooX.
        char prefix[5];
        copyBounded(prefix, function, 4);
        SNamePrefix(result, prefix);
    }
    // The quotes were left out while the prefix was added, so they now enclose the whole:
    // log("Real GDP") becomes "LReal GDP".
    if (quoted) {
        // Room for the two quotes within the name buffer.
        const size_t len = std::min<size_t>(std::strlen(result), YV_NAME_BUFFER_SIZE - 3);
        std::memmove(result + 1, result, len);
        result[0] = '"';
        result[len + 1] = '"';
        result[len + 2] = '\0';
    }
    return result;
}

} // extern "C"
