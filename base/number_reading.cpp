// The one rule by which text becomes a number (see number_reading.h): the
// characters scanf("%lf") takes, and the value strtod gives them.
#include "base/number_reading.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/char_classes.h"

namespace {

using chars::isDigit;
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The value of the digits first..last in the format, as strtod gives it
// beyond the range of doubles (an infinity, or a denormal or zero); false
// when they are no number.
bool convert(const char *first, const char *last, std::chars_format format, double *x)
{
    const auto r = std::from_chars(first, last, *x, format);
    if (r.ec == std::errc::result_out_of_range) {
        std::string copy = format == std::chars_format::hex ? "0x" : "";
        copy.append(first, last);
        *x = std::strtod(copy.c_str(), nullptr);
        return true;
    }
    return r.ec == std::errc();
}

} // namespace

bool ExactDecimal(uint64_t digits, int scale, double *x)
{
    // Below 2^53 the integer is a double exactly, as is a power of ten up to
    // 10^22; one multiplication or division of the two is then rounded once,
    // which is the correctly rounded value of the decimal number.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
#if FLT_EVAL_METHOD == 0
    if (digits == 0) {
        *x = 0;
        return true;
    }
    if (digits > (uint64_t{1} << 53) || scale < -22 || scale > 22)
        return false;
    const double m = static_cast<double>(digits);
    *x = scale < 0 ? m / kPowers[-scale] : m * kPowers[scale];
    return true;
#else
    (void)digits, (void)scale, (void)x, (void)kPowers;
    return false;
#endif
}

NumberChars::Step NumberChars::Take(int c)
{
    if (state_ == kWord) {
        // "inf" may go on to "infinity"; anything else ends it there.
        if (wordAt_ == 3 && word_[3] == '\0') {
            if (lower(c) != 'i')
                return kStop;
            word_ = "infinity";
        }
        if (c < 0 || lower(c) != word_[wordAt_]) {
            failed_ = true;
            return c < 0 ? kStop : kFail;
        }
        ++n_;
        ++wordAt_;
        // "nan" and "infinity" end with their last letter; "inf" looks ahead.
        const bool last = word_[wordAt_] == '\0' && (word_[0] == 'n' || wordAt_ == 8);
        return last ? kTakeLast : kTake;
    }
    if (state_ == kStart && (c == '+' || c == '-')) {
        negative_ = c == '-';
        sign_ = 1;
        ++n_;
        state_ = kAfterSign;
        return kTake;
    }
    if (state_ == kStart || state_ == kAfterSign) {
        if (lower(c) == 'n' || lower(c) == 'i') {
            word_ = lower(c) == 'n' ? "nan" : "inf";
            wordAt_ = 1;
            state_ = kWord;
            ++n_;
            return kTake;
        }
        if (c == '0') {
            digits_ = true;
            valueEnd_ = ++n_;
            state_ = kAfterZero;
            return kTake;
        }
        state_ = kMantissa;
        return mantissa(c);
    }
    if (state_ == kAfterZero) {
        state_ = kMantissa;
        // The "x" is taken only when the limit leaves room for a digit.
        if ((c == 'x' || c == 'X') && n_ + 1 < limit_) {
            hex_ = true;
            digits_ = false;
            ++n_;
            return kTake;
        }
    }
    return mantissa(c);
}

NumberChars::Step NumberChars::mantissa(int c)
{
    const bool digit = isDigit(c) || (hex_ && !exponent_ && isHexDigit(c));
    if (digit) {
        digits_ = true;
        valueEnd_ = n_ + 1;
    } else if (afterExponentLetter_ && (c == '+' || c == '-')) {
        // the exponent's sign
    } else if (digits_ && !exponent_ && lower(c) == (hex_ ? 'p' : 'e')) {
        exponent_ = point_ = true;
    } else if (!point_ && c == '.') {
        point_ = true;
    } else {
        return kStop;
    }
    afterExponentLetter_ = !digit && lower(c) == (hex_ ? 'p' : 'e');
    ++n_;
    return kTake;
}

bool NumberChars::Value(const char *text, size_t n, double *x) const
{
    if (failed_)
        return false;
    if (state_ == kWord) {
        if (word_[wordAt_] != '\0')
            return false;
        const double v = word_[0] == 'n' ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
        *x = negative_ ? -v : v;
        return true;
    }
    // A sign alone, "0x" alone and a point without digits are no number;
    // "0x" with a point or an exponent letter after it reads as the "0".
    if (n == sign_ || (hex_ && n == sign_ + 2u) || (!hex_ && !digits_))
        return false;
    double v = 0;
    if ((!hex_ || digits_) &&
        !convert(text + sign_ + (hex_ ? 2 : 0), text + valueEnd_,
                 hex_ ? std::chars_format::hex : std::chars_format::general, &v))
        return false;
    *x = negative_ ? -v : v;
    return true;
}

size_t ReadNumberTextByRule(const char *s, size_t limit, double *x)
{
    NumberChars chars(limit);
    while (chars.Count() < limit) {
        const unsigned char c = static_cast<unsigned char>(s[chars.Count()]);
        const NumberChars::Step step = chars.Take(c == '\0' ? -1 : c);
        if (step != NumberChars::kTake)
            break;
    }
    return chars.Value(s, chars.Count(), x) ? chars.Count() : 0;
}

size_t ReadNumberText(const char *s, size_t limit, double *x)
{
    // The common decimal number without a limit, read straight (the same
    // characters as NumberChars takes); anything else goes through it.
    const char *p = s + (*s == '+' || *s == '-');
    if (limit != SIZE_MAX || !(isDigit(*p) || *p == '.') || (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        return ReadNumberTextByRule(s, limit, x);
    // The digits gather into an integer, which holds them exactly while
    // there are at most 19 from the first that is not 0; a number with more
    // is converted from its text.
    const char *mantissa = p;
    uint64_t digits = 0;
    unsigned d;
    auto gather = [&] {
        for (; (d = static_cast<unsigned char>(*p) - '0') < 10; ++p)
            digits = digits * 10 + d;
    };
    while (*p == '0')
        ++p;
    const char *significant = p;
    gather();
    int64_t count = p - significant, scale = 0;
    if (*p == '.') {
        const char *fraction = ++p;
        if (count == 0)
            while (*p == '0')
                ++p;
        significant = p;
        gather();
        count += p - significant;
        scale = -(p - fraction);
    }
    if (p == mantissa || (p == mantissa + 1 && *mantissa == '.'))
        return 0; // no digit
    const bool exact = count <= 19;
    const char *valueEnd = p;
    if (*p == 'e' || *p == 'E') {
        const bool minus = p[1] == '-';
        p += 1 + (p[1] == '+' || p[1] == '-');
        if (isDigit(*p)) {
            int64_t power = 0;
            for (; isDigit(*p); ++p)
                if (power < 100000)
                    power = power * 10 + (*p - '0');
            scale += minus ? -power : power;
            valueEnd = p;
        }
    }
    double v;
    if (!(exact && scale >= INT_MIN && scale <= INT_MAX && ExactDecimal(digits, static_cast<int>(scale), &v)) &&
        !convert(mantissa, valueEnd, std::chars_format::general, &v))
        return 0;
    *x = *s == '-' ? -v : v;
    return static_cast<size_t>(p - s);
}
