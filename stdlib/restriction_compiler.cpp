// The restriction compiler: parameter restrictions and tests from their text
// to one token code each, with the error text that collects the messages and
// their line numbers.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/memory_limit.h"
#include "stdlib/restriction_internal.h"

namespace restriction {

// Loops because markers can follow one another, for example when several are written before the
// next token. A marker's digits end at the first byte that is not a decimal digit.
void TokenReader::SkipMarkers()
{
    while (*pos == kLine) {
        ++pos;
        while (*pos >= '0' && *pos <= '9')
            ++pos;
    }
}

// Consumes one token. The end token and a zero byte are returned without moving past them, so
// repeated calls at the end keep giving the same answer and cannot run off the code. For a token
// with text, `text` points into the code itself and the position moves past its terminating zero;
// a token without text leaves `text` as it was.
unsigned char TokenReader::Next()
{
    SkipMarkers();
    unsigned char t = *pos;
    if (t == kEnd || t == 0)
        return t;
    ++pos;
    if (HasText(t)) {
        text = reinterpret_cast<const char *>(pos);
        pos += std::strlen(text) + 1;
    }
    return t;
}

// Walks forward from the start, so that the text of a token can never be
// taken for a marker.
int TokenReader::Line() const
{
    int line = 1;
    const unsigned char *p = start;
    while (p < pos && *p != kEnd && *p != 0) {
        unsigned char t = *p++;
        if (t == kLine) {
            long long n = 0;
            // placeholder
            for (; *p >= '0' && *p <= '9'; ++p)
                if (n < INT_MAX)
                    n = n * 10 + (*p - '0');
            line = n > INT_MAX ? INT_MAX : static_cast<int>(n);
        } else if (HasText(t)) {
            p += std::strlen(reinterpret_cast<const char *>(p)) + 1;
        }
    }
    return line;
}

// Accepts d and D as exponent letters by turning them into e in a copy, so "1d3" gives 1000 and
// the token text in the code stays unchanged.
double NumberOf(const char *text)
{
    char buffer[320];
    size_t n = 0;
    for (; text[n] && n + 1 < sizeof buffer; ++n)
        buffer[n] = text[n] == 'd' || text[n] == 'D' ? 'e' : text[n];
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

// Reads leading digits only: "12.7" gives 12 and text without a leading digit gives 0. Too large a
// number saturates at INT_MAX, which then fails the callers' range checks instead of wrapping
// round to a valid index.
int IntegerPartOf(const char *text)
{
    long long n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (n <= INT_MAX)
            n = n * 10 + (*text - '0');
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

const char *sTokenName(unsigned char token)
{
    // Shared by all calls: a returned one-character name lasts only until the next such call, so
    // it must be used or copied at once.
    static char single[2];
    switch (token) {
    case kAmpersand:
        return "&";
    case kNumber:
        return "constant";
    case kStart:
        return "Start of code";
    }
    single[0] = static_cast<char>(token);
    single[1] = '\0';
    return single;
}

namespace {

constexpr size_t kErrorSize = 512;
// A message joins the text only while text and message stay below this.
constexpr size_t kErrorRoom = 480;
// Holds the messages of the latest compile. Each compile entry point clears it first, and
// GetRestrError hands out this very buffer.
char s_error[kErrorSize];

// Adds one message; with a reader, " on line N" of its position follows.
void AddError(const char *message, const TokenReader *at)
{
    size_t used = std::strlen(s_error);
    if (used == 0) {
        std::snprintf(s_error, kErrorSize, "Error: %s", message);
    } else if (used + std::strlen(message) < kErrorRoom) {
        std::snprintf(s_error + used, kErrorSize - used, "\n%s", message);
    } else {
        // A message that does not fit is dropped whole, together with its line number, so the
        // suffix never lands on an earlier message.
        return;
    }
    if (at) {
        used = std::strlen(s_error);
        std::snprintf(s_error + used, kErrorSize - used, " on line %d", at->Line());
    }
}

// The reader has already consumed the token found instead, so the line reported is that of the
// wrong token, not of the one before it.
void AddMissing(unsigned char token, const TokenReader &at)
{
    char message[64];
    std::snprintf(message, sizeof message, "Missing %s", sTokenName(token));
    AddError(message, &at);
}

const char kFormMessage[] = "Restrictions must be of the form: &1 = ....;";

bool CanBeginExpression(unsigned char t) { return t == kAmpersand || t == kNumber || t == '+' || t == '-' || t == '('; }

// Checks the right-hand side of restriction k (or a test, ended by "=" when
// testForm) up to and including its terminator. With codes, a restricted
// parameter may be used only when its number is below k. Operands and
// operators must alternate, so that what passes has one meaning.
bool CheckExpression(TokenReader &r, int k, RestrictionCode *codes, int count, bool testForm)
{
    int depth = 0;
    bool operand = true; // an operand comes next
    // In the switch, `continue` accepts the token and `break` leads to the shared "Unexpected
    // token" error below. Tokens without a case, the end token included, take that error too, so
    // an unterminated expression cannot loop forever.
    for (;;) {
        unsigned char t = r.Next();
        switch (t) {
        case '(':
            if (!operand)
                break;
            // `operand` stays true after an opening parenthesis, which is why "()" is refused: the
            // closing one needs a finished operand before it.
            ++depth;
            continue;
        case ')':
            if (depth == 0) {
                AddError("Unbalanced ()", &r);
                return false;
            }
            if (operand)
                break;
            --depth;
            continue;
        case '+':
        case '-':
            // A sign is valid in both states, as an operator after an operand or as a prefix
            // before one, so "1 - -2" passes. An operand must still follow, so "1 -;" fails at the
            // terminator.
            operand = true;
            continue;
        case '*':
        case '/':
        case '^':
            if (operand)
                break;
            operand = true;
            continue;
        case kNumber:
            if (!operand)
                break;
            operand = false;
            continue;
        case kAmpersand: {
            if (!operand)
                break;
            if (r.Next() != kNumber) {
                AddMissing(kNumber, r);
                return false;
            }
            // Must come before IntegerPartOf, which would quietly read "&1.5" as parameter 1.
            if (std::strpbrk(r.text, "EeDd.")) {
                AddError("Parameter number must be integer", &r);
                return false;
            }
            int j = IntegerPartOf(r.text);
            // Parameters are numbered from 0: with a count of 3, &0 to &2 are valid and &3 is not.
            if (j >= count) {
                char message[64];
                std::snprintf(message, sizeof message, "Invalid parameter: &%d", j);
                AddError(message, &r);
                return false;
            }
            // `j >= k` also catches a restriction that refers to itself, because codes[k] is set
            // by then. A higher parameter that is free may be used, as free values are filled in
            // before any restriction is evaluated. No line is given: the reader here walks a
            // stored code, whose line count starts afresh.
            if (codes && j >= k && codes[j]) {
                AddError("Cannot access higher restricted parameter", nullptr);
                return false;
            }
            operand = false;
            continue;
        }
        case '=':
            if (!testForm)
                break;
            // In a test the "=" ends the expression, so it goes through the same closing checks as
            // ";".
            [[fallthrough]];
        case ';':
            if (depth != 0) {
                AddError("Unbalanced ()", &r);
                return false;
            }
            if (operand)
                break;
            return true;
        }
        AddError("Unexpected token", &r);
        return false;
    }
}

// Byte 1, then the tokens from `from` up to the reader's position, then
// zero padding.
RestrictionCode StoreCode(const unsigned char *from, const unsigned char *to)
{
    // The zeros give a reader a stop after the last token, as Next() does not move past a zero
    // byte.
    constexpr size_t kPadding = 8;
    size_t n = static_cast<size_t>(to - from);
    auto *code = static_cast<unsigned char *>(std::calloc(n + 1 + kPadding, 1));
    if (!code)
        return nullptr;
    // Stored codes open with a start token like scanned ones, so every reader of a code discards
    // one token before the expression.
    code[0] = kStart;
    std::memcpy(code + 1, from, n);
    return code;
}

// The start clause after its "start": "=", numbers (each with an optional
// leading "-") separated by commas, ";".
bool ReadStartValues(TokenReader &r, std::vector<double> &values)
{
    if (r.Next() != '=') {
        AddMissing('=', r);
        return false;
    }
    for (;;) {
        unsigned char t = r.Next();
        bool negative = t == '-';
        if (negative)
            t = r.Next();
        if (t != kNumber) {
            AddMissing(kNumber, r);
            return false;
        }
        double v = NumberOf(r.text);
        values.push_back(negative ? -v : v);
        // Only a comma continues the list, and a number must follow it, so a trailing comma is an
        // error. On success `values` therefore holds at least one element.
        if (r.Peek() != ',')
            break;
        r.Next();
    }
    if (r.Next() != ';') {
        AddMissing(';', r);
        return false;
    }
    return true;
}

// The code array being built; freed unless released. The count comes from
// the program, so the array is null past the memory bound.
struct Codes {
    // Starts zeroed, and a null entry has a meaning: a free parameter, or an unused test slot. It
    // also lets the destructor free an array that is only partly filled.
    RestrictionCode *codes = nullptr;
    int count;
    explicit Codes(int n) : count(n)
    {
        size_t bytes = 0;
        // A count of 0 still allocates one element, so a null array can only mean that memory
        // failed, not that there was nothing to compile.
        if (YvMemoryFor(n > 0 ? n : 1, sizeof(RestrictionCode), &bytes))
            codes = static_cast<RestrictionCode *>(std::calloc(1, bytes));
    }
    ~Codes() { FreeRestrictionsCode(codes, count); }
    // Passes ownership to the caller; the destructor then finds null and frees nothing.
    RestrictionCode *Release()
    {
        RestrictionCode *c = codes;
        codes = nullptr;
        return c;
    }
};

// A scanned text; its context is closed on every path.
struct Scanned {
    VecLanContext context{};
    bool ok = false;
    explicit Scanned(const char *text)
    {
        if (!VecLanOpen(&context)) {
            AddError("Out of heap memory", nullptr);
            return;
        }
        ok = VecLanScanSource(&context, text, nullptr) != 0;
        if (!ok)
            AddError(context.error, nullptr);
    }
    ~Scanned() { VecLanClose(&context); }
    // Borrowed from the context, so it is valid only while this object lives. That is why
    // StoreCode copies the tokens that are kept.
    const unsigned char *Code() const { return context.source.code; }
};

// Works in two passes. The first reads every "&k = ...;" and stores its right-hand side; the
// second checks references between restrictions, which needs the complete set. The optional start
// clause follows, and then the text must end. Any early return frees what was built through
// `built`.
RestrictionCode *CompileParams(int *pcFree, int cPar, std::vector<double> &start, bool &haveStart, const char *text)
{
    Scanned scanned(text);
    if (!scanned.ok)
        return nullptr;
    if (cPar <= 0) {
        AddError("No parameters to restrict", nullptr);
        return nullptr;
    }
    Codes built(cPar);
    if (!built.codes) {
        AddError("Out of heap memory", nullptr);
        return nullptr;
    }
    RestrictionCode *codes = built.codes;
    TokenReader r(scanned.Code());
    r.Next();

    while (r.Peek() == kAmpersand) {
        r.Next();
        if (r.Next() != kNumber) {
            AddMissing(kNumber, r);
            AddError(kFormMessage, &r);
            return nullptr;
        }
        int k = IntegerPartOf(r.text);
        if (k < 0 || k >= cPar) {
            AddError("Cannot constrain parameter", &r);
            return nullptr;
        }
        if (r.Next() != '=') {
            AddMissing('=', r);
            AddError(kFormMessage, &r);
            return nullptr;
        }
        // Taken after the "=", so the stored code holds the right-hand side and its ";" but not
        // the parameter number, which is the array index.
        const unsigned char *from = r.pos;
        if (!CheckExpression(r, k, nullptr, cPar, false))
            return nullptr;
        // Has to precede the store, which would otherwise overwrite and leak the first code.
        if (codes[k]) {
            char message[80];
            std::snprintf(message, sizeof message, "Constraint on parameter %d defined twice", k);
            AddError(message, &r);
            return nullptr;
        }
        if (!(codes[k] = StoreCode(from, r.pos))) {
            AddError("Out of heap memory", nullptr);
            return nullptr;
        }
    }

    // With restrictions on &1 and &2, "&2 = &1;" passes and "&1 = &2;" fails, whichever is written
    // first. The syntax was accepted in the first pass, so only the rule on higher restricted
    // parameters can fail here.
    for (int k = 0; k < cPar; ++k)
        if (codes[k]) {
            TokenReader again(codes[k]);
            again.Next();
            if (!CheckExpression(again, k, codes, cPar, false))
                return nullptr;
        }

    // The identifier's text begins right after its token byte. Peeking leaves any other identifier
    // unread, to be reported by the end check below.
    if (r.Peek() == kIdent && std::strcmp(reinterpret_cast<const char *>(r.pos + 1), "start") == 0) {
        r.Next();
        haveStart = true;
        if (!ReadStartValues(r, start))
            return nullptr;
    }
    if (r.Next() != kEnd) {
        AddError("Unexpected character found", &r);
        AddError(kFormMessage, &r);
        return nullptr;
    }

    int cFree = 0;
    for (int k = 0; k < cPar; ++k)
        cFree += codes[k] == nullptr;
    // Surplus starting values are accepted; only too few are an error. With 5 parameters and 2
    // restrictions, at least 3 values are needed.
    if (haveStart && static_cast<int>(start.size()) < cFree) {
        AddError("Not enough starting values supplied", nullptr);
        *pcFree = cPar;
        return nullptr;
    }
    *pcFree = cFree;
    return built.Release();
}

} // namespace

void clearRestrError() { s_error[0] = '\0'; }

} // namespace restriction

using namespace restriction;

extern "C" {

const char *GetRestrError(void) { return s_error; }

// `count` must be the length the array was built with. Null entries are fine, and so is a null
// array.
void FreeRestrictionsCode(RestrictionCode *codes, int count)
{
    if (!codes)
        return;
    for (int k = 0; k < count; ++k)
        std::free(codes[k]);
    std::free(codes);
}

// Returns one slot per parameter, null where it is free, or null on failure. The caller frees the
// codes with FreeRestrictionsCode and the start values with free(). Exhausted memory is caught
// here, so that it reaches C callers as a null result.
RestrictionCode *CompileParamRestrictions(int *pcFree, int cPar, double **pvStart, int *pcStart, const char *text)
{
    clearRestrError();
    int cFree = 0;
    std::vector<double> start;
    bool haveStart = false;
    RestrictionCode *codes = nullptr;
    double *values = nullptr;
    try {
        codes = CompileParams(&cFree, cPar, start, haveStart, text);
        if (codes && haveStart) {
            values = static_cast<double *>(std::malloc(start.size() * sizeof(double)));
            if (!values) {
                // The array was already released from its guard, so it must be freed by hand here.
                FreeRestrictionsCode(codes, cPar);
                codes = nullptr;
                cFree = 0;
            } else {
                std::memcpy(values, start.data(), start.size() * sizeof(double));
            }
        }
    } catch (const std::bad_alloc &) {
        AddError("Out of heap memory", nullptr);
        // Nothing leaks: an exception can only come out of CompileParams, whose guard has freed
        // the partial array by then.
        codes = nullptr;
        cFree = 0;
    }
    if (pcFree)
        *pcFree = cFree;
    if (pvStart)
        *pvStart = values;
    else
        std::free(values);
    if (pcStart)
        *pcStart = values ? static_cast<int>(start.size()) : 0;
    return codes;
}

// Fills slots from 0 without gaps and reports how many stay empty: with cMax 5 and two tests,
// *pcUnused is 3 and the caller derives 2 tests. cMax serves both as the number of parameters and
// as the limit on tests.
RestrictionCode *CompileTestRestrictions(int *pcUnused, int cMax, const char *text)
{
    clearRestrError();
    if (pcUnused)
        *pcUnused = 0;
    if (cMax < 0)
        cMax = 0;
    try {
        Scanned scanned(text);
        if (!scanned.ok)
            return nullptr;
        Codes built(cMax);
        if (!built.codes) {
            AddError("Out of heap memory", nullptr);
            return nullptr;
        }
        TokenReader r(scanned.Code());
        r.Next();
        int used = 0;
        while (CanBeginExpression(r.Peek())) {
            if (used >= cMax) {
                AddError("Too many restrictions", &r);
                return nullptr;
            }
            const unsigned char *from = r.pos;
            // Without codes the rule on higher restricted parameters is off, so a test may use
            // every parameter below cMax.
            if (!CheckExpression(r, used, nullptr, cMax, true))
                return nullptr;
            if (!(built.codes[used] = StoreCode(from, r.pos))) {
                AddError("Out of heap memory", nullptr);
                return nullptr;
            }
            if (r.Next() != kNumber) {
                AddMissing(kNumber, r);
                return nullptr;
            }
            // Only a zero makes a test; any other constant would silently
            // test another hypothesis.
            if (NumberOf(r.text) != 0) {
                AddError("Expected 0", &r);
                return nullptr;
            }
            if (r.Next() != ';') {
                AddMissing(';', r);
                return nullptr;
            }
            ++used;
        }
        if (pcUnused)
            *pcUnused = cMax - used;
        return built.Release();
    } catch (const std::bad_alloc &) {
        AddError("Out of heap memory", nullptr);
        return nullptr;
    }
}

} // extern "C"
