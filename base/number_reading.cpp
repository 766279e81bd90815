// The one rule by which text becomes a number (see number_reading.h): the
// characters scanf("%lf") takes, and the value strtod gives them.
#include "base/number_reading.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

} // namespace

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
    if (!hex_ || digits_) {
        const char *first = text + sign_ + (hex_ ? 2 : 0);
        const auto r =
            std::from_chars(first, text + valueEnd_, v, hex_ ? std::chars_format::hex : std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Beyond the range of doubles: strtod gives the infinity or the
            // (denormal or zero) value of the sign.
            const std::string copy(text + sign_, valueEnd_ - sign_);
            v = std::strtod(copy.c_str(), nullptr);
        } else if (r.ec != std::errc()) {
            return false;
        }
    }
    *x = negative_ ? -v : v;
    return true;
}

size_t ReadNumberText(const char *s, size_t limit, double *x)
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
