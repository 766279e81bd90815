// The scanner of the restriction language: source text or a stream to the
// token byte string that the restriction compiler reads (format in
// include/yvrestrict.h).
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "stdlib/restriction_internal.h"
#include "yvbinio.h"
#include "yvtextwin.h"

namespace {

using namespace restriction;

// Longest text of an identifier, number or string.
constexpr size_t kMaxToken = 256;
// The code buffer grows by this much whenever a token could come within
// kMargin bytes of its end.
constexpr size_t kChunk = 8192;
// A pass of the scan loop adds at most 258 bytes (token byte, 256 characters, NUL), so this margin
// cannot be used up between two checks.
constexpr size_t kMargin = 1024;

// Lies outside 0 to 255, so no byte of the source can be mistaken for the end.
constexpr int kEof = -1;

struct ScanError {
    const char *message;
    std::string shown; // the offending text, when the message shows one
};

// Bytes of a text up to its NUL, or of a stream to its end, with one byte of
// push-back.
class CharSource {
public:
    // When both a text and a stream are given, the text is read and the stream is ignored.
    CharSource(const char *text, FILE *stream) : text_(reinterpret_cast<const unsigned char *>(text)), stream_(stream)
    { }
    int Get()
    {
        if (pushed_ != kEof) {
            int c = pushed_;
            pushed_ = kEof;
            return c;
        }
        // The pointer stays on the NUL, so every later read of a text reports its end again;
        // callers may push kEof back and meet it once more.
        if (text_)
            return *text_ ? *text_++ : kEof;
        unsigned char ch;
        return ReadCharUTF8(stream_, &ch) ? ch : kEof;
    }
    void Unget(int c) { pushed_ = c; }

private:
    const unsigned char *text_;
    FILE *stream_;
    int pushed_ = kEof;
};

bool IsWordChar(int c) { return c != kEof && (std::isalnum(c) || c == '_'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

const char kOperators[] = ",{}()=!<>;?:[]^*/+-&|";

// The array just holds "FREQUENCY" with its NUL; a longer keyword needs a larger one.
struct Keyword {
    char word[10];
    unsigned char token;
};
// Matched by exact case, so "true" is an identifier. A keyword's token carries no text, and its
// byte must differ from the other token bytes, among them 'I', 'C' and the comparison letters N,
// L, E and G.
const Keyword kKeywords[] = {{"FALSE", 'F'},   {"TRUE", 'T'}, {"FREQUENCY", 'f'},
                             {"MISSING", 'M'}, {"PI", 'P'},   {"NOBS", '#'}};

// Serves one scan: Run once, then Code and Capacity. LineNumber also holds after Run has thrown,
// which is how a failure gets its line.
class Scanner {
public:
    Scanner(const char *text, FILE *stream) : in_(text, stream) { code_.reserve(kChunk); }

    // The token string; throws ScanError.
    void Run()
    {
        code_.push_back(kStart);
        for (;;) {
            // Only the size is counted here; the vector grows by itself. At 7168 bytes, 7168 +
            // 1024 reaches 8192 and the capacity becomes 16384. At least kMargin bytes thus remain
            // behind the end token.
            if (code_.size() + kMargin >= capacity_)
                capacity_ += kChunk;
            int c = in_.Get();
            if (c == ' ' || c == '\t' || c == '\r')
                continue;
            if (c == '\n') {
                if (line_ < INT_MAX)
                    ++line_;
                Marker();
                continue;
            }
            if (c == '/') {
                Slash();
                continue;
            }
            // An end byte in the source stops the scan like its real end; whatever follows it is
            // not read.
            if (c == kEof || c == kEnd) {
                code_.push_back(kEnd);
                return;
            }
            if (c == kLine) { // a raw marker byte stands for the current line
                Marker();
                continue;
            }
            if (c == '"') {
                String();
                continue;
            }
            Word(c);
        }
    }

    std::vector<unsigned char> &Code() { return code_; }
    size_t Capacity() const { return capacity_ > code_.size() ? capacity_ : code_.size(); }
    int LineNumber() const { return line_; }

private:
    void Marker()
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", line_);
        code_.push_back(kLine);
        for (const char *d = digits; *d; ++d)
            code_.push_back(static_cast<unsigned char>(*d));
    }

    void Text(unsigned char token, const std::string &text)
    {
        code_.push_back(token);
        code_.insert(code_.end(), text.begin(), text.end());
        code_.push_back(0);
    }

    // A slash opens a block or line comment, or is the division token.
    void Slash()
    {
        int d = in_.Get();
        if (d == '*') {
            int prev = 0;
            for (;;) {
                int c = in_.Get();
                if (c == kEof)
                    throw ScanError{"Unexpected end of code", ""};
                if (c == '\n' && line_ < INT_MAX)
                    ++line_;
                if (prev == '*' && c == '/')
                    return;
                prev = c;
            }
        }
        if (d == '/') {
            int c;
            do
                c = in_.Get();
            while (c != '\n' && c != kEof);
            // The newline goes back so that Run counts it and writes its marker.
            in_.Unget(c);
            return;
        }
        in_.Unget(d);
        code_.push_back('/');
    }

    void String()
    {
        std::string text;
        for (;;) {
            int c = in_.Get();
            if (c == kEof)
                throw ScanError{"Unexpected end of code", ""};
            // The newline is not counted, so the message names the line on which the string
            // stands.
            if (c == '\n')
                throw ScanError{"End of string missing", ""};
            if (c == '"')
                break;
            if (text.size() >= kMaxToken)
                throw ScanError{"Token too long", ""};
            text += static_cast<char>(c);
        }
        Text(kString, text);
    }

    // Takes whatever Run has not handled: keywords, operators, identifiers and numbers, in that
    // order. A byte that fits none of them ends in Number, which refuses it.
    void Word(int first)
    {
        std::string word(1, static_cast<char>(first));
        // Letters and digits are gathered together, so "12ab" is one word and is refused as a
        // number instead of splitting in two.
        if (IsWordChar(first)) {
            int c;
            while (IsWordChar(c = in_.Get())) {
                if (word.size() >= kMaxToken)
                    throw ScanError{"Token too long", ""};
                word += static_cast<char>(c);
            }
            in_.Unget(c);
        }
        for (const Keyword &k : kKeywords)
            if (word == k.word) {
                code_.push_back(k.token);
                return;
            }
        // strchr also finds the terminating NUL, so without the test for 0 a zero byte from a
        // stream would pass as an operator.
        if (word.size() == 1 && first != 0 && std::strchr(kOperators, first)) {
            Operator(first);
            return;
        }
        if (std::isalpha(first) || first == '_') {
            Text(kIdent, word);
            return;
        }
        Number(word);
    }

    void Operator(int c)
    {
        int d = in_.Get();
        switch (c) {
        case '!':
        case '<':
        case '=':
        case '>':
            if (d == '=') {
                // Two-character comparisons become one letter: N for "!=", L for "<=", E for "==",
                // G for ">=".
                code_.push_back(c == '!' ? 'N' : c == '<' ? 'L' : c == '=' ? 'E' : 'G');
                return;
            }
            break;
        case '&':
            // "&&" keeps the byte '&', while a single one becomes '@'; "&1" is therefore '@'
            // followed by a number token.
            if (d == '&') {
                code_.push_back('&');
                return;
            }
            in_.Unget(d);
            code_.push_back(kAmpersand);
            return;
        case '|':
            if (d == '|') {
                code_.push_back('|');
                return;
            }
            // A single bar has no token of its own.
            throw ScanError{"Missing", "|"};
        }
        in_.Unget(d);
        code_.push_back(static_cast<unsigned char>(c));
    }

    // Digits, an optional fraction and an optional exponent, kept as written.
    // A number needs a digit before its exponent; an exponent needs a point
    // before it ("1e5" is refused) and a digit after its sign.
    void Number(std::string text)
    {
        // A word that starts with a point is the point alone, so its digits are still to come.
        bool digits = text[0] != '.';
        if (digits)
            for (char ch : text)
                if (!IsDigit(static_cast<unsigned char>(ch)))
                    throw ScanError{"Unrecognized", text};
        auto add = [&](int c) {
            if (text.size() >= kMaxToken)
                throw ScanError{"Token too long", ""};
            text += static_cast<char>(c);
        };
        int c = in_.Get();
        // "12" ends here. For "2.5e-3" the word is "2", and the point, "5", "e", "-" and "3" are
        // added below.
        if (text[0] != '.') {
            if (c != '.') {
                in_.Unget(c);
                Text(kNumber, text);
                return;
            }
            add(c);
            c = in_.Get();
        }
        for (; IsDigit(c); c = in_.Get()) {
            add(c);
            digits = true;
        }
        // Refuses "." and ".e5"; "5." passes, having its digit before the point.
        if (!digits)
            throw ScanError{"Unrecognized", text};
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            add(c);
            c = in_.Get();
            if (c == '+' || c == '-') {
                add(c);
                c = in_.Get();
            }
            if (!IsDigit(c))
                throw ScanError{"Unrecognized", text};
            for (; IsDigit(c); c = in_.Get())
                add(c);
        }
        // The number ends at the first character that does not fit: "1.5x" gives 1.5 and the
        // identifier x.
        in_.Unget(c);
        Text(kNumber, text);
    }

    CharSource in_;
    std::vector<unsigned char> code_;
    size_t capacity_ = kChunk;
    int line_ = 1;
};

void Fail(VecLanContext *context, const char *message, const std::string &shown, int line)
{
    std::snprintf(context->error, VECLAN_ERROR_SIZE, "Scan error: %s %s on line %d", shown.c_str(), message, line);
    PopErrorMessage(context->error);
}

} // namespace

extern "C" {

// Clears the context without freeing anything, so one in use must go through VecLanClose first.
// The returned buffer belongs to the context; null means there is none, and scans then return 0.
char *VecLanOpen(VecLanContext *context)
{
    if (!context)
        return nullptr;
    std::memset(context, 0, sizeof *context);
    context->error = static_cast<char *>(std::calloc(VECLAN_ERROR_SIZE, 1));
    return context->error;
}

int VecLanScanSource(VecLanContext *context, const char *text, FILE *stream)
{
    if (!context || !context->error)
        return 0;
    // The previous code is released before anything can fail, so after a return of 0 from here on
    // the context holds no code.
    VecLanCloseScannedSource(&context->source);
    context->error[0] = '\0';
    if (!text && !stream) {
        Fail(context, "Unexpected end of code", "", 1);
        return 0;
    }
    Scanner scanner(text, stream);
    try {
        scanner.Run();
    } catch (const ScanError &e) {
        // The line is the scanner's own count, right also after a comment
        // that spans lines (which writes no markers).
        Fail(context, e.message, e.shown, scanner.LineNumber());
        return 0;
    } catch (const std::bad_alloc &) {
        Fail(context, "Out of heap memory", "", scanner.LineNumber());
        return 0;
    }
    size_t capacity = scanner.Capacity();
    // The context stores the capacity as an int.
    if (capacity > INT_MAX) {
        Fail(context, "Out of heap memory", "", scanner.LineNumber());
        return 0;
    }
    // Zeroed memory supplies the NUL padding behind the end token, at which a TokenReader stops.
    auto *code = static_cast<unsigned char *>(std::calloc(capacity, 1));
    if (!code) {
        Fail(context, "Out of heap memory", "", scanner.LineNumber());
        return 0;
    }
    std::memcpy(code, scanner.Code().data(), scanner.Code().size());
    context->source.code = code;
    context->source.capacity = static_cast<int>(capacity);
    return 1;
}

void VecLanCloseScannedSource(VecLanSource *scanned)
{
    if (!scanned)
        return;
    std::free(scanned->code);
    // Clearing the pointer makes a second call harmless.
    std::memset(scanned, 0, sizeof *scanned);
}

// Frees what the context owns, including the error buffer that VecLanOpen returned, so no pointer
// to that may be used afterwards.
void VecLanClose(VecLanContext *context)
{
    if (!context)
        return;
    VecLanCloseScannedSource(&context->source);
    std::free(context->error);
    if (context->stackBase) {
        // stackTop is one past the last entry in use; the texts the entries own must go before the
        // array that holds them.
        for (VecLanStackEntry *e = context->stackBase; e < context->stackTop; ++e)
            std::free(e->owned);
        std::free(context->stackBase);
    }
    for (char *b : context->buffers)
        std::free(b);
    std::memset(context, 0, sizeof *context);
}

// Returns its argument, null included, so the call can stand inside another. The scanner does not
// read the base line: its markers and messages count from 1.
VecLanContext *VlSetCodeBaseLine(VecLanContext *context, int line)
{
    if (context)
        context->baseLine = line;
    return context;
}

} // extern "C"
