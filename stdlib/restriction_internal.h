// What the restriction compiler, its evaluator and the restriction built-ins
// share: the token bytes of scanned code, a reader over them, number
// conversion and evaluation with and without gradients.
#ifndef YV_STDLIB_RESTRICTION_INTERNAL_H
#define YV_STDLIB_RESTRICTION_INTERNAL_H

#include "yvrestrict.h"

namespace restriction {

// Token bytes that carry meaning beyond their own character.
constexpr unsigned char kStart = 1;
constexpr unsigned char kEnd = 2;
constexpr unsigned char kLine = 127;
constexpr unsigned char kIdent = 'I';
constexpr unsigned char kNumber = 'C';
constexpr unsigned char kString = '"';
constexpr unsigned char kAmpersand = '@';

// Whether a token byte is followed by a NUL-terminated text.
inline bool HasText(unsigned char t) { return t == kIdent || t == kNumber || t == kString; }

// Reads tokens of a code, stepping over line markers. It never moves past an
// end token or a NUL (the padding behind a stored code).
struct TokenReader {
    const unsigned char *start;
    const unsigned char *pos;
    const char *text = ""; // text of the last token read, when it has one

    explicit TokenReader(const unsigned char *code) : start(code), pos(code) { }
    void SkipMarkers();
    // The next token without reading it.
    unsigned char Peek()
    {
        SkipMarkers();
        return *pos;
    }
    unsigned char Next();
    // The line of the current position: that of the last marker before it,
    // 1 when there is none.
    int Line() const;
};

// The number a constant's text stands for; "d" and "D" are exponent letters
// like "e".
double NumberOf(const char *text);
// The integer part of a constant's text (digits before any point or
// exponent), saturated at INT_MAX.
int IntegerPartOf(const char *text);

// Value of a code at the parameters p[0..n-1].
double Value(const unsigned char *code, const double *p, int n);
// Value of a code, and in grad[0..n-1] its gradient given the chain matrix
// R (n rows of n): the gradient of a parameter &k is row k of R.
double ValueAndGradient(const unsigned char *code, const double *p, int n, double *const *R, double *grad);

// Name of a token in messages: "&", "constant", "Start of code", or the
// token's own character.
const char *sTokenName(unsigned char token);
// Empties the error text that GetRestrError returns.
void clearRestrError();

} // namespace restriction

#endif
