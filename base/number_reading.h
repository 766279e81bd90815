// The one rule by which text becomes a number: what the C library's
// scanf("%lf") reads, character for character. Every reader of number text
// (data files, pasted text, matrix text, the value scanner) goes through it.
//
// A number is an optional sign, then either a decimal number (digits with
// at most one point, at least one digit, an exponent "e" only after a digit),
// a hexadecimal one ("0x", hexadecimal digits with at most one point, an
// exponent "p"), or one of the words "nan", "inf" and "infinity" in any
// case. The characters taken are those scanf takes: an exponent letter and
// its sign are taken even when no digits follow ("1e+x" takes "1e+" and is
// 1), a word that breaks off ("infin") fails, and "nan" ends after its
// third letter ("nan(1)" takes "nan"). Leading white space is the caller's.
#ifndef YV_BASE_NUMBER_READING_H
#define YV_BASE_NUMBER_READING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// The characters of one number, fed one at a time.
class NumberChars {
public:
    // limit: the most characters the number may take.
    explicit NumberChars(size_t limit = SIZE_MAX) : limit_(limit) { }
    enum Step {
        kTake,     // c belongs to the number
        kTakeLast, // c belongs to the number and ends it
        kStop,     // c does not belong (give it back); the number ends before it
        kFail,     // c was needed and is wrong: it is used up and nothing was read
    };
    // c is a character 0..255, or -1 at the end of the input.
    Step Take(int c);
    // After the last character taken: the value of the n characters taken at
    // text (those given to Take), or false when they are no number.
    bool Value(const char *text, size_t n, double *x) const;
    // Characters taken so far.
    size_t Count() const { return n_; }

private:
    enum State : uint8_t { kStart, kAfterSign, kAfterZero, kMantissa, kWord };
    State state_ = kStart;
    bool negative_ = false, hex_ = false, digits_ = false, point_ = false, exponent_ = false;
    bool afterExponentLetter_ = false, failed_ = false;
    uint8_t sign_ = 0;            // characters of the sign (0 or 1)
    const char *word_ = nullptr;  // "nan", "inf" or "infinity" while one is read
    uint8_t wordAt_ = 0;          // letters of it matched
    size_t n_ = 0, valueEnd_ = 0; // characters taken; end of the longest complete number
    size_t limit_;

    Step mantissa(int c);
};

// Reads one number from the text at s, taking at most limit characters.
// Returns the characters used, 0 when there is no number (nothing used).
// A decimal number without a limit is read straight, and its value is
// found by ExactDecimal where that can; the result is always the one
// ReadNumberTextByRule gives.
size_t ReadNumberText(const char *s, size_t limit, double *x);
inline size_t ReadNumberText(const char *s, double *x) { return ReadNumberText(s, SIZE_MAX, x); }
// The same, character by character through NumberChars.
size_t ReadNumberTextByRule(const char *s, size_t limit, double *x);

// The correctly rounded value of digits x 10^scale when one rounding of
// double arithmetic gives it (digits up to 2^53, |scale| up to 22);
// false when the value must be converted from the text instead.
bool ExactDecimal(uint64_t digits, int scale, double *x);

// Reads one number from a stream of characters as fscanf does: get() gives
// the next character or -1, unget(c) gives one back. The characters of a
// failed number stay used, except the one that showed the failure when it
// could start something else. Returns 1 with *x set, 0 when there is no
// number, -1 when the input ended before its first character.
template <class Get, class Unget>
int ReadNumberStream(Get get, Unget unget, size_t limit, double *x)
{
    char small[64];
    std::unique_ptr<char[]> big;
    char *text = small;
    size_t size = sizeof small;
    NumberChars chars(limit);
    bool ended = false;
    while (chars.Count() < limit) {
        const int c = get();
        const NumberChars::Step step = chars.Take(c);
        if (step == NumberChars::kStop) {
            if (c >= 0)
                unget(c);
            ended = c < 0 && chars.Count() == 0;
            break;
        }
        if (step == NumberChars::kFail)
            break;
        if (chars.Count() > size) {
            std::unique_ptr<char[]> bigger(new char[size * 2]);
            std::memcpy(bigger.get(), text, size);
            big = std::move(bigger);
            text = big.get();
            size *= 2;
        }
        text[chars.Count() - 1] = static_cast<char>(c);
        if (step == NumberChars::kTakeLast)
            break;
    }
    const bool ok = chars.Value(text, chars.Count(), x);
    if (ended)
        return -1;
    return ok ? 1 : 0;
}

#endif
