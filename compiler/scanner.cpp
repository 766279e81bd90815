// Scanner: characters, comments, words, strings, numbers and operators.
#include "compiler/scanner_internal.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/escapes.h"
#include "base/text_block.h"
#include "host/messages.h"
#include "image/keywords.h"
#include "yvhost.h"
#include "yvsource.h"

namespace {

// The state of the source being scanned sits behind one pointer, so that a nested compile can set
// it aside whole and bring it back. Functions take their reference from the pointer anew at each
// call; one kept across YvScanBeginNested or YvScanEndNested would refer to the wrong state.
std::unique_ptr<ScanFileState> g_state = std::make_unique<ScanFileState>();
// Kept outside the scan state, so a nested compile has to save and add up this count by itself.
int g_errors = 0;
// FYvScanInit leaves this switch and the next one as they are, so a setting lasts from one source
// to the next until it is changed.
int g_escapes = 1;
bool g_joinStrings = true; // off while a directive reads a file name

constexpr int kNumberFollows = -2; // operator routine: "." before a digit
constexpr int kNoToken = -1;       // nothing to deliver, scan on

// clang-format off
constexpr auto kScanMessages = MakeTextBlock(
    "unexpected end of file",
    "unrecognized",
    "missing",
    "error in escape sequence",
    "* or / expected",
    "symbol too long",
    "out of memory",
    "ending \" missing for string literal",
    "error in double constant",
    "error in hexadecimal constant",
    "hexadecimal constant truncated",
    "comment not closed",
    "include file not found",
    "include files nested too deeply",
    "unrecognized preprocessor directive",
    "no matching #if",
    "too many #defines",
    "end of include string missing",
    "warning: dot part of number, not dot operator",
    "ending ' missing for character literal",
    "previously #defined with different value",
    "warning: #if... statement not closed",
    "warning: #import filename has extension");
// clang-format on
static_assert(kScanMessages.size() == kScanImportHasExtension + 1, "one text per scan message code");

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The characters of words (letters, digits, "_"), by byte.
constexpr auto kWordChars = [] {
    // Built at compile time. Bytes from 128 up stay false, so they end a word.
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = isLetter(c) || isDigit(c) || c == '_';
    return t;
}();
// The range test comes first because c may be -1 at the end of input, which must not become an
// index.
bool isWordChar(int c) { return c >= 0 && c < 256 && kWordChars[static_cast<size_t>(c)]; }
// The language's keyword of a word of length bytes, or 0. A word is looked
// up only when some keyword begins with its first byte and has its length,
// which most names fail.
int yvKeyword(const char *word, size_t length)
{
    // Bit n of an entry is set when some keyword starts with that byte and is n bytes long: a
    // three-letter keyword in "f" sets bit 3 of the entry for 'f'. Filled at the first call.
    static const auto kLengths = [] {
        std::array<uint32_t, 256> t{};
        for (int i = 0; i < kYvKeywordCount; ++i) {
            const size_t n = std::strlen(g_yvKeywords[i].text);
            if (n < 32)
                t[static_cast<unsigned char>(g_yvKeywords[i].text[0])] |= uint32_t(1) << n;
        }
        return t;
    }();
    // The test for 32 comes first, as shifting a 32-bit value by 32 or more is undefined. word
    // needs a first byte, and a 0 after it for the search.
    if (length >= 32 || !(kLengths[static_cast<unsigned char>(word[0])] & (uint32_t(1) << length)))
        return 0;
    return IKeywordSearch(g_yvKeywords, kYvKeywordCount, word);
}
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    // Valid for hexadecimal digits alone. Setting bit 0x20 turns a capital into its small letter:
    // 'B' (0x42) becomes 'b' (0x62), which gives 11.
    return (c | 0x20) - 'a' + 10;
}
int lowerByte(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// ---- token text ----

void setText(const char *s, size_t n)
{
    ScanFileState &st = *g_state;
    // Longer text is cut without a report, leaving room for the closing 0; callers that want
    // "symbol too long" test the size themselves.
    if (n > YV_SCAN_TEXT_SIZE - 1)
        n = YV_SCAN_TEXT_SIZE - 1;
    // memcpy needs separate areas, so s must not point into st.text itself.
    std::memcpy(st.text, s, n);
    st.text[n] = 0;
    st.textLength = n;
}
void setText(const std::string &s) { setText(s.data(), s.size()); }
void setText(const char *s) { setText(s, std::strlen(s)); }

// ---- raw characters: replacement text, include file, main source ----

int rawGet()
{
    // Input is taken from the replacement text first, then from characters pushed back, then from
    // the open include file or the main source. The result is a byte from 0 to 255, or negative at
    // the end of input.
    ScanFileState &st = *g_state;
    if (st.replacing) {
        if (st.replacementPos < st.replacement.size())
            return static_cast<unsigned char>(st.replacement[st.replacementPos++]);
        // The replacement is used up: the same call goes on to the source below, so callers notice
        // no gap.
        st.replacing = false;
        st.replacement.clear();
        st.replacementPos = 0;
    }
    // Each include file has its own pushed back characters, so one that was read ahead returns to
    // the file it came from.
    ScanPushBack &pb = st.depth >= 0 ? st.includes[st.depth].pushed : st.mainPushed;
    if (pb.count > 0)
        return pb.chars[--pb.count];
    if (st.depth >= 0) {
        IncludeFile &inc = st.includes[st.depth];
        // The cast keeps byte 255 apart from the -1 that marks the end.
        return inc.pos < inc.bytes.size() ? static_cast<unsigned char>(inc.bytes[inc.pos++]) : -1;
    }
    return IYvGetSource();
}

void rawUnget(int c)
{
    ScanFileState &st = *g_state;
    if (c < 0)
        return; // the end of input is read again anyway
    // A character from the replacement is given back by stepping the position back. Once the
    // replacement has run out, replacing is false and the character goes to the source's stack
    // instead.
    if (st.replacing && st.replacementPos > 0) {
        --st.replacementPos;
        return;
    }
    ScanPushBack &pb = st.depth >= 0 ? st.includes[st.depth].pushed : st.mainPushed;
    // The stack is last in, first out, so several characters must be pushed back in reverse order,
    // and no more than kScanPushMax may wait at a time.
    if (pb.count < kScanPushMax)
        pb.chars[pb.count++] = c;
}

// The next character of a comment that began at firstLine, lines counted; at
// the end of input the comment is reported as not closed, at that line.
int commentChar(int firstLine)
{
    ScanFileState &st = *g_state;
    // Read raw, since ScanGetChar would take comment signs inside the comment for new comments.
    int c = rawGet();
    if (c < 0) {
        // The line is set back before the report because ScanReport takes its line number from the
        // state.
        st.line = firstLine;
        // Noted for the main source alone and when no error came before. fScanEndedInComment
        // combines this with the error count.
        if (st.depth < 0 && g_errors == 0)
            st.commentOpenAtEnd = true;
        ScanReport(kScanCommentNotClosed, nullptr);
    } else if (c == '\n') {
        ++st.line;
    }
    return c;
}

// Skips a block comment after its "/*"; false at the end of input.
bool skipBlockComment()
{
    const int firstLine = g_state->line;
    int depth = 1;
    for (;;) {
        int c = commentChar(firstLine);
        if (c < 0)
            return false;
        if (c == '/') {
            // The look ahead uses rawGet and rawUnget, which leave the line count alone. A newline
            // seen here is counted when commentChar reads it again.
            int d = rawGet();
            if (d == '*')
                ++depth;
            else
                rawUnget(d);
        } else if (c == '*') {
            int d = rawGet();
            if (d == '/') {
                if (--depth == 0)
                    return true;
            } else {
                rawUnget(d);
            }
        }
    }
}

// Skips a GAUSS comment after its opening "@"; false at the end of input.
bool skipAtComment()
{
    // These comments do not nest; the next "@" closes, whatever stands between.
    const int firstLine = g_state->line;
    for (;;) {
        int c = commentChar(firstLine);
        if (c < 0)
            return false;
        if (c == '@')
            return true;
    }
}

// Reads with the end-of-file check.
int getCharChecked()
{
    int c = ScanGetCharPlain();
    if (c < 0)
        ScanReport(kScanEof, nullptr);
    return c;
}

// ---- strings ----

// Reads an escape sequence after its backslash; the byte it stands for.
int readEscape()
{
    ScanFileState &st = *g_state;
    int c = getCharChecked();
    // Named escapes are tried first, so the cases below see just what INamedEscape answers with a
    // negative value.
    if (const int named = INamedEscape(c); named >= 0)
        return named;
    if (c == 'x') {
        // Takes at most two digits: "\x41B" gives 65 and leaves "B" in the input, while "\x4G"
        // gives 4 and pushes "G" back.
        int value = 0, digits = 0;
        int d = ScanGetCharPlain();
        while (digits < 2 && isHexDigit(d)) {
            value = value * 16 + hexValue(d);
            ++digits;
            // After the second digit nothing more is read, so there is nothing to give back in
            // that case.
            if (digits < 2)
                d = ScanGetCharPlain();
        }
        if (digits < 2)
            ScanUnGetChar(d);
        if (digits == 0)
            ScanReport(kScanEscape, nullptr);
        return value;
    }
    if (c >= '0' && c <= '7') {
        // Up to three digits, decimal in GAUSS and octal otherwise: "\101" is 101 in GAUSS and 65
        // in the other dialect.
        int base = st.gauss ? 10 : 8;
        int maxDigit = st.gauss ? '9' : '7';
        int value = c - '0';
        for (int i = 1; i < 3; ++i) {
            int d = ScanGetCharPlain();
            if (d < '0' || d > maxDigit) {
                ScanUnGetChar(d);
                break;
            }
            value = value * base + (d - '0');
        }
        // Three digits can exceed a byte: octal "\777" is 511 and is cut to 255.
        return value & 0xFF;
    }
    if (st.gauss) {
        if (c == 'g')
            return '\a';
        if (c == 'l')
            return '\n';
        // In GAUSS an unknown escape drops the backslash and keeps the character; the end of input
        // gives 0.
        return c < 0 ? 0 : c;
    }
    // The backslash stands for itself; the character is read again.
    ScanUnGetChar(c);
    return '\\';
}

} // namespace

// ---- shared with the preprocessor and the parsers ----

ScanFileState &ScanState() { return *g_state; }

// Puts the name, if there is one, in quotes before the message text and passes both on with the
// current line. Errors raise g_errors, warnings do not. msg indexes kScanMessages directly, so it
// must be one of the scan message codes.
void ScanReport(int msg, const char *name, bool warning)
{
    // These three codes are warnings whatever the caller passes.
    if (msg == kScanDotInNumber || msg == kScanIfNotClosed || msg == kScanImportHasExtension)
        warning = true;
    std::string s;
    if (name && *name) {
        s = "'";
        s += name;
        s += "' ";
    }
    s += kScanMessages[msg];
    YvCompileMessage(s.c_str(), IYvLineNo());
    if (!warning)
        ++g_errors;
}

int ScanGetCharPlain()
{
    int c = rawGet();
    if (c == '\n')
        ++g_state->line;
    return c;
}

// Undoes the line count of ScanGetCharPlain and ScanGetChar. A character taken with rawGet must go
// back through rawUnget instead, or a newline would lower the line number without having raised
// it.
void ScanUnGetChar(int c)
{
    if (c == '\n')
        --g_state->line;
    rawUnget(c);
}

int ScanGetChar()
{
    ScanFileState &st = *g_state;
    for (;;) {
        int c = ScanGetCharPlain();
        if (c == '/') {
            int d = rawGet();
            if (d == '/') {
                do
                    c = rawGet();
                while (c != '\n' && c >= 0);
                // The loop above reads raw, so the newline that ends the comment is counted here.
                if (c == '\n')
                    ++st.line;
                return c;
            }
            if (d == '*') {
                if (!skipBlockComment())
                    return -1;
                continue;
            }
            // No comment: the peeked character goes back, and '/' is delivered as an ordinary
            // character.
            rawUnget(d);
            return c;
        }
        if (c == '@' && st.gauss) {
            if (!skipAtComment())
                return -1;
            continue;
        }
        return c;
    }
}

// Reads a string after its opening quote into the token text.
static void ScanReadString()
{
    ScanFileState &st = *g_state;
    size_t n = 0;
    bool tooLong = false;
    auto append = [&](int c) {
        // n may reach YV_SCAN_TEXT_SIZE, and the end marker takes three more bytes, so st.text
        // must have room up to index YV_SCAN_TEXT_SIZE + 2. Text beyond that is read to the
        // closing quote but not stored, and reported once.
        if (n < YV_SCAN_TEXT_SIZE)
            st.text[n++] = static_cast<unsigned char>(c);
        else
            tooLong = true;
    };
    for (;;) {
        int c = ScanGetCharPlain();
        if (c < 0) {
            ScanReport(kScanEof, nullptr);
            break;
        }
        if (c == '"') {
            // Here the string ends at its quote with no look ahead. In space mode a look ahead
            // would swallow the blanks that ScanGetWord has to deliver as a token.
            if (YvIsInteractive() || st.spaceMode || !g_joinStrings)
                break;
            int d;
            // GAUSS joins two strings only when a backslash directly follows the closing quote;
            // the other dialect joins strings that stand next to each other.
            if (st.gauss) {
                d = ScanGetCharPlain();
                if (d != '\\') {
                    ScanUnGetChar(d);
                    break;
                }
            }
            // Skips blanks, newlines and comments up to a possible next quote. If there is none,
            // only the last character goes back; the blanks are gone but their lines stay counted.
            do
                d = ScanGetChar();
            while (d >= 0 && isBlank(d));
            if (d == '"')
                continue;
            ScanUnGetChar(d);
            break;
        }
        // Carriage returns are left out, so a string that spans lines holds plain newlines.
        if (c == '\r')
            continue;
        // A GAUSS string may span lines unless input is interactive. The newline is pushed back
        // before the report, which therefore names the line the string stands on.
        if (c == '\n' && (!st.gauss || YvIsInteractive())) {
            ScanUnGetChar(c);
            ScanReport(kScanStringNotEnded, nullptr);
            break;
        }
        // The result of an escape goes straight to append, so an escaped quote does not end the
        // string.
        if (c == '\\' && g_escapes)
            c = readEscape();
        append(c);
    }
    if (tooLong)
        ScanReport(kScanTooLong, nullptr);
    // The end marker 0, 0, 1 lets the string hold zero bytes.
    st.text[n] = 0;
    // Two zeros and a 1 follow the text, and textLength gives the length without them.
    st.text[n + 1] = 0;
    st.text[n + 2] = 1;
    st.textLength = n;
}

// Delivers a raw piece of input in the token text: YVTK_IDENT for any run of word characters,
// including keywords and numbers, or 0 for a single other character. scanOne sorts these further.
// With allowReplace, a defined word is exchanged for its replacement text.
int ScanGetWord(bool allowReplace)
{
    ScanFileState &st = *g_state;
    int c;
    bool skipped = false;
    for (;;) {
        c = ScanGetChar();
        // Character 26 (Ctrl-Z) counts as a blank.
        if (c >= 0 && (isBlank(c) || c == 26)) {
            skipped = true;
            continue;
        }
        break;
    }
    // In space mode a run of blanks becomes one space token, and the character after it is kept
    // for the next call.
    if (st.spaceMode && skipped) {
        ScanUnGetChar(c);
        setText(" ");
        return YVTK_G_SPACE;
    }
    if (c < 0) {
        setText("");
        return YVTK_EOF;
    }
    if (c == '"') {
        ScanReadString();
        return YVTK_STRCONST;
    }
    if (!isWordChar(c)) {
        char one = static_cast<char>(c);
        setText(&one, 1);
        return 0;
    }
    // A word that begins inside a replacement text is never replaced again.
    const bool inReplacement = st.replacing;
    std::string word;
    bool tooLong = false;
    while (c >= 0 && isWordChar(c)) {
        if (word.size() < YV_SCAN_TEXT_SIZE - 1)
            word += static_cast<char>(c);
        else
            tooLong = true;
        // Reading on past the limit consumes the whole word, so its tail does not turn up as
        // another token.
        c = ScanGetChar();
    }
    // No replacement has been started yet for a word of the source, so this character goes to the
    // source's stack and is read after the replacement text.
    ScanUnGetChar(c);
    if (tooLong)
        ScanReport(kScanTooLong, nullptr);

    // Defines are looked up with the word as written: a case-sensitive define
    // must match exactly, a GAUSS "#define" matches in any case.
    if (allowReplace && !inReplacement && !isDigit(word[0]) && ScanAnyReplacement()) {
        // A negative slot means no define. A define may also have no replacement text to offer,
        // and then the word stays as it is.
        int slot = ScanFindDefine(word.c_str());
        const char *repl = slot >= 0 ? ScanDefineReplacement(slot) : nullptr;
        if (repl) {
            st.replacement = repl;
            st.replacementPos = 0;
            st.replacing = true;
            // Reads the first piece of the replacement with lookup off; inReplacement guards the
            // later words. A define that names itself therefore cannot loop. With an empty
            // replacement the call reads on in the source.
            return ScanGetWord(false);
        }
    }
    if (YvIsCaseInsensitive())
        for (char &ch : word)
            ch = static_cast<char>(lowerByte(static_cast<unsigned char>(ch)));
    setText(word);
    return YVTK_IDENT;
}

namespace {

// ---- operators ----

struct OpForm {
    // At most three characters and the closing 0. Letters must be in lower case, because
    // matchForms folds just the input.
    char rest[4]; // characters after the first
    int code;
};

// Reads the longest form whose characters follow; pushes back every character
// read beyond it. The token text gets the first character and the form.
int matchForms(int first, const OpForm *forms, size_t n, int base)
{
    std::string got;
    int best = base;
    size_t bestLen = 0;
    for (;;) {
        // Reading goes on while some longer form begins with what was read. The order of the table
        // therefore does not matter: for ".<=" the form "<" matches first and "<=" then takes its
        // place.
        bool more = false;
        for (size_t i = 0; i < n && !more; ++i) {
            size_t len = std::strlen(forms[i].rest);
            if (len <= got.size())
                continue;
            bool prefix = true;
            for (size_t k = 0; k < got.size() && prefix; ++k)
                prefix = lowerByte(static_cast<unsigned char>(got[k])) == forms[i].rest[k];
            more = prefix;
        }
        if (!more)
            break;
        int c = ScanGetChar();
        // The end of input is not added to got, so it is not pushed back below.
        if (c < 0)
            break;
        got += static_cast<char>(c);
        for (size_t i = 0; i < n; ++i) {
            if (std::strlen(forms[i].rest) != got.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < got.size() && same; ++k)
                same = lowerByte(static_cast<unsigned char>(got[k])) == forms[i].rest[k];
            if (same) {
                best = forms[i].code;
                bestLen = got.size();
            }
        }
    }
    // The last character read goes back first, as the stack needs. For ".=a" outside GAUSS, "=" is
    // read in hope of "==", then "a" and "=" are returned and base is the result.
    for (size_t k = got.size(); k > bestLen; --k)
        ScanUnGetChar(static_cast<unsigned char>(got[k - 1]));
    std::string text(1, static_cast<char>(first));
    text += got.substr(0, bestLen);
    setText(text);
    return best;
}

template <size_t N>
int forms(int first, const OpForm (&f)[N], int base)
{
    return matchForms(first, f, N, base);
}

// After ".": a digit means a number follows.
int dotOrNumber()
{
    int c = ScanGetChar();
    // The digit stays in the input; scanNumber reads it after being told that the dot is already
    // gone.
    ScanUnGetChar(c);
    if (isDigit(c))
        return kNumberFollows;
    setText(".");
    return YVTK_DOT;
}

// A character that is a token alone in both dialects, else kNoToken.
int punctuation(int c)
{
    // The token text needs no change here, since ScanGetWord has already stored the single
    // character.
    switch (c) {
    case '#':
        return YVTK_HASH;
    case '\'':
        return YVTK_TRANSPOSE;
    case '(':
        return YVTK_LPAREN;
    case ')':
        return YVTK_RPAREN;
    case ',':
        return YVTK_COMMA;
    case '?':
        return YVTK_QUEST;
    case '[':
        return YVTK_LBRACKET;
    case '\\':
        return YVTK_BACKSLASH;
    case ']':
        return YVTK_RBRACKET;
    case '{':
        return YVTK_LBRACE;
    case '}':
        return YVTK_RBRACE;
    default:
        return kNoToken;
    }
}

// Operators read alike in both dialects, and the characters that are a token
// alone; kNoToken for any other character.
int commonOperator(int c)
{
    static const OpForm kColon[] = {{":", YVTK_SCOPE}};
    static const OpForm kLess[] = {{"=", YVTK_LE}, {"<", YVTK_SHL}};
    static const OpForm kEq[] = {{"=", YVTK_EQ}};
    static const OpForm kGreater[] = {{"=", YVTK_GE}, {">", YVTK_SHR}};
    switch (c) {
    case ':':
        return forms(c, kColon, YVTK_COLON);
    case '<':
        return forms(c, kLess, YVTK_LT);
    case '=':
        return forms(c, kEq, YVTK_ASSIGN);
    case '>':
        return forms(c, kGreater, YVTK_GT);
    // A character known to neither the dialect nor this switch ends as kNoToken, which scanOne
    // reports as unrecognized.
    default:
        return punctuation(c);
    }
}

// "." and what follows it: one of the dialect's dot operators, a number or a
// plain dot.
template <size_t N>
int dotOperator(const OpForm (&dotForms)[N])
{
    // Base 0 stands for no match, so no dot form may have the code 0. In that case matchForms has
    // given back all it read, and dotOrNumber starts right after the dot.
    int t = forms('.', dotForms, 0);
    return t ? t : dotOrNumber();
}

int yvOperator(int c)
{
    static const OpForm kNot[] = {{"=", YVTK_NE}};
    static const OpForm kAmp[] = {{"&", YVTK_ANDAND}};
    static const OpForm kStar[] = {{"=", YVTK_MULASSIGN}, {"*", YVTK_KRON}};
    static const OpForm kPlus[] = {{"+", YVTK_INC}, {"=", YVTK_ADDASSIGN}};
    static const OpForm kMinus[] = {{"-", YVTK_DEC}, {"=", YVTK_SUBASSIGN}, {">", YVTK_ARROW}};
    static const OpForm kSlash[] = {{"=", YVTK_DIVASSIGN}};
    static const OpForm kBar[] = {{"|", YVTK_OROR}, {"=", YVTK_BARASSIGN}};
    static const OpForm kTilde[] = {{"=", YVTK_TILDEASSIGN}};
    // The first character is not part of the form, so ".." here stands for "...".
    static const OpForm kDot[] = {{"*=", YVTK_DOTMULASSIGN}, {"*", YVTK_DOTMUL},       {"/=", YVTK_DOTDIVASSIGN},
                                  {"/", YVTK_DOTDIV},        {"^", YVTK_DOTPOW},       {":", YVTK_DOTCOLON},
                                  {"?", YVTK_DOTQUEST},      {"'", YVTK_DOTTRANSPOSE}, {"..", YVTK_ELLIPSIS},
                                  {"==", YVTK_DOTEQ},        {"!=", YVTK_DOTNE},       {"&&", YVTK_DOTANDAND},
                                  {"||", YVTK_DOTOROR},      {">=", YVTK_DOTGE},       {">", YVTK_DOTGT},
                                  {"<=", YVTK_DOTLE},        {"<", YVTK_DOTLT}};
    switch (c) {
    case '!':
        return forms(c, kNot, YVTK_NOT);
    case '&':
        return forms(c, kAmp, YVTK_AMP);
    case '*':
        return forms(c, kStar, YVTK_MUL);
    case '+':
        return forms(c, kPlus, YVTK_PLUS);
    case '-':
        return forms(c, kMinus, YVTK_MINUS);
    // A '/' that opens a comment does not get here, because ScanGetChar removes comments before
    // ScanGetWord sees the character.
    case '/':
        return forms(c, kSlash, YVTK_DIV);
    case '|':
        return forms(c, kBar, YVTK_BAR);
    case '~':
        return forms(c, kTilde, YVTK_TILDE);
    case '.':
        return dotOperator(kDot);
    case ';':
        return YVTK_SEMICOLON;
    case '^':
        return YVTK_POW;
    // The dialect's own cases come first; what they don't handle goes to the shared table.
    default:
        return commonOperator(c);
    }
}

int gaussOperator(int c)
{
    // Not-equal is "/=" in the dialect; the "!=" forms are read too.
    static const OpForm kBang[] = {{"=", YVTK_NE}};
    static const OpForm kStar[] = {{"~", YVTK_G_HDIRPROD}};
    static const OpForm kSlash[] = {{"=", YVTK_NE}};
    static const OpForm kDollar[] = {{"+", YVTK_G_STRPLUS}, {"~", YVTK_G_STRTILDE}, {"|", YVTK_G_STRBAR},
                                     {"<", YVTK_G_STRLT},   {"<=", YVTK_G_STRLE},   {"==", YVTK_G_STREQ},
                                     {">=", YVTK_G_STRGE},  {">", YVTK_G_STRGT},    {"/=", YVTK_G_STRNE},
                                     {"!=", YVTK_G_STRNE}};
    // The word forms match in any case and need no blank after them: in ".eqx" the form "eq" is
    // taken, and "x", read in hope of "eqv", goes back to begin the next token.
    static const OpForm kDot[] = {
        {"'", YVTK_DOTTRANSPOSE}, {"^", YVTK_DOTPOW},       {"*.", YVTK_KRON},        {"*", YVTK_DOTMUL},
        {"/=", YVTK_DOTNE},       {"/", YVTK_DOTDIV},       {"<=", YVTK_DOTLE},       {"<", YVTK_DOTLT},
        {"==", YVTK_DOTEQ},       {">=", YVTK_DOTGE},       {">", YVTK_DOTGT},        {"$<", YVTK_G_DOTSTRLT},
        {"$<=", YVTK_G_DOTSTRLE}, {"$==", YVTK_G_DOTSTREQ}, {"$>=", YVTK_G_DOTSTRGE}, {"$>", YVTK_G_DOTSTRGT},
        {"$/=", YVTK_G_DOTSTRNE}, {"$!=", YVTK_G_DOTSTRNE}, {"!=", YVTK_DOTNE},       {"and", YVTK_DOTANDAND},
        {"eq", YVTK_DOTEQ},       {"eqv", YVTK_G_DOTEQV},   {"ge", YVTK_DOTGE},       {"gt", YVTK_DOTGT},
        {"le", YVTK_DOTLE},       {"lt", YVTK_DOTLT},       {"ne", YVTK_DOTNE},       {"not", YVTK_G_DOTNOT},
        {"or", YVTK_DOTOROR},     {"xor", YVTK_G_DOTXOR}};
    switch (c) {
    case '!':
        return forms(c, kBang, YVTK_G_FACTORIAL);
    case '%':
        return YVTK_PERCENT;
    case '&':
        return YVTK_AMP;
    case '*':
        return forms(c, kStar, YVTK_MUL);
    case '+':
        return YVTK_PLUS;
    case '-':
        return YVTK_MINUS;
    case '/':
        return forms(c, kSlash, YVTK_DIV);
    case ';': {
        // Read raw, so the two semicolons must stand directly together; a blank or comment between
        // them gives two separate tokens.
        int d = rawGet();
        if (d == ';') {
            setText(";;");
            return YVTK_G_SEMISEMI;
        }
        rawUnget(d);
        return YVTK_SEMICOLON;
    }
    // "^" gives the same token as ".^" in this dialect, so the parser sees no difference.
    case '^':
        return YVTK_DOTPOW;
    case '|':
        return YVTK_BAR;
    case '~':
        return YVTK_TILDE;
    case '$':
        return forms(c, kDollar, YVTK_G_DOLLAR);
    case '.':
        return dotOperator(kDot);
    default:
        return commonOperator(c);
    }
}

// ---- numbers ----

// Characters of a number: first the rest of the word already read, then the
// source.
struct NumberInput {
    // A reference, so the string must outlive this reader; scanOne's temporary lasts until
    // scanNumber returns.
    const std::string &word;
    size_t pos;
    // Tells where the last character came from. unget needs it to return the character to the
    // right place, and scanNumber uses it to find letters left over in the word.
    bool lastFromWord = false;

    // A word stops at the first sign or dot, so a number can be split: "1e-3" arrives as the word
    // "1e" followed by "-3" from the source.
    int get()
    {
        if (pos < word.size()) {
            lastFromWord = true;
            return static_cast<unsigned char>(word[pos++]);
        }
        lastFromWord = false;
        return ScanGetChar();
    }
    // Takes back one character, and only directly after the get that delivered it.
    void unget(int c)
    {
        if (lastFromWord)
            --pos;
        else
            ScanUnGetChar(c);
    }
};

void setNumberText(const std::string &t)
{
    if (t.size() > YV_SCAN_TEXT_SIZE - 1)
        ScanReport(kScanTooLong, nullptr);
    setText(t);
}

int scanHexInt(const std::string &word)
{
    uint32_t value = 0;
    size_t digits = 0;
    // Starts after "0x". A wrong digit ends the loop with the value so far, so "0x1g" is reported
    // and gives 1.
    for (size_t i = 2; i < word.size(); ++i) {
        int c = static_cast<unsigned char>(word[i]);
        if (!isHexDigit(c)) {
            ScanReport(kScanBadHex, nullptr);
            break;
        }
        // The first eight digits fill the 32 bits. Testing for exactly 8 reports a longer constant
        // once, at its ninth digit.
        if (digits < 8)
            value = value * 16 + static_cast<uint32_t>(hexValue(c));
        else if (digits == 8)
            ScanReport(kScanHexTruncated, nullptr);
        ++digits;
    }
    char buf[16];
    // Written as a signed number: "0xFFFFFFFF" becomes the text "-1".
    std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(value));
    setText(buf);
    return YVTK_INTCONST;
}

// "0x" then "." and up to 16 hexadecimal digits: the bit pattern of a double.
int scanHexDouble()
{
    int c = ScanGetChar();
    if (c != '.') {
        ScanUnGetChar(c);
        ScanReport(kScanBadHex, nullptr);
        // After the report a constant 0 is delivered, so the caller still gets a number token.
        setText("0");
        return YVTK_INTCONST;
    }
    std::string digits;
    // The text keeps the digits as written; they are not converted here.
    for (c = ScanGetChar(); c >= 0 && isHexDigit(c); c = ScanGetChar()) {
        if (digits.size() < 16)
            digits += static_cast<char>(c);
        else
            ScanReport(kScanHexTruncated, nullptr);
    }
    ScanUnGetChar(c);
    if (digits.empty()) {
        ScanReport(kScanBadHex, nullptr);
        digits = "0";
    }
    setText(digits);
    return YVTK_HEXDBLCONST;
}

// A number whose first characters are in word (digits first), or, with
// leadingDot, one that began with "." (already read).
int scanNumber(const std::string &word, bool leadingDot)
{
    ScanFileState &st = *g_state;
    // Prefixed constants are handled before the decimal scan, which would stop at the letter. A
    // bare "0x" can only go on as "0x.", as the dot is not a word character.
    if (!leadingDot && word.size() >= 2 && word[0] == '0') {
        if (word[1] == 'x' || word[1] == 'X')
            return word.size() == 2 ? scanHexDouble() : scanHexInt(word);
        if ((word[1] == 'v' || word[1] == 'V') && word.size() > 2) {
            // "0v7F" is delivered as the text "0x7F".
            setNumberText("0x" + word.substr(2));
            return YVTK_HEXDBLCONST;
        }
    }
    NumberInput in{word, 0};
    std::string t = leadingDot ? "." : "";
    bool isDouble = leadingDot, hasExponent = false, imaginary = false;
    int c = in.get();
    while (isDigit(c)) {
        t += static_cast<char>(c);
        c = in.get();
    }
    // Only one dot is taken: a number that began with "." stops at the next one.
    if (!leadingDot && c == '.') {
        t += '.';
        isDouble = true;
        c = in.get();
        while (isDigit(c)) {
            t += static_cast<char>(c);
            c = in.get();
        }
        // In "1./x" the dot goes to the number and plain "/" remains, where "./" might have been
        // meant, hence the warning. It is given when no digit follows the dot.
        if (t.back() == '.' && !st.gauss && (c == '/' || c == '^' || c == '?' || c == ':'))
            ScanReport(kScanDotInNumber, nullptr);
    }
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
        // Written as "e" so that the text converts to its full value.
        t += 'e';
        isDouble = hasExponent = true;
        // A sign is accepted only right after the exponent letter, so in "1e5+2" the "+" stays an
        // operator.
        c = in.get();
        if (c == '+' || c == '-') {
            t += static_cast<char>(c);
            c = in.get();
        }
        while (isDigit(c)) {
            t += static_cast<char>(c);
            c = in.get();
        }
    }
    // The "i" is not stored: "2i" gives the text "2", and the token code tells that it is
    // imaginary.
    if (c == 'i' || c == 'I') {
        imaginary = true;
        c = in.get();
    }
    // True when the character that stopped the number is still part of the word, as the "a" in
    // "12ab".
    if (in.lastFromWord) {
        // Letters left in the word.
        if (!hasExponent) {
            // The whole word is already consumed, so it is dropped and scanning goes on after it.
            ScanReport(kScanUnrecognized, word.c_str());
            return kNoToken;
        }
        // With an exponent the number is kept after the report: "1e5x" delivers "1e5".
        ScanReport(kScanBadDouble, nullptr);
    } else {
        in.unget(c);
    }
    setNumberText(t);
    if (imaginary)
        return YVTK_CPLXCONST;
    return isDouble ? YVTK_DBLCONST : YVTK_INTCONST;
}

// One token before directives, includes and skipping are applied; kNoToken
// when nothing is to be delivered.
int scanOne()
{
    ScanFileState &st = *g_state;
    // The text of strings, spaces and the end is final after this call. Other results are sorted
    // below into operators, keywords, numbers and names.
    int t = ScanGetWord(true);
    if (t == YVTK_EOF || t == YVTK_STRCONST || t == YVTK_G_SPACE)
        return t;
    if (t == 0) {
        int c = st.text[0];
        int r = st.gauss ? gaussOperator(c) : yvOperator(c);
        if (r == kNumberFollows)
            return scanNumber(std::string(), true);
        if (r == kNoToken) {
            ScanReport(kScanUnrecognized, reinterpret_cast<const char *>(st.text));
            return kNoToken;
        }
        return r;
    }
    const char *text = reinterpret_cast<const char *>(st.text);
    int code =
        st.gauss ? IKeywordSearch(g_gaussKeywords, kGaussKeywordCount, text) : yvKeyword(text, std::strlen(text));
    if (code)
        return code;
    // A copy is passed, because the number's text is written to the same st.text that text points
    // into.
    if (isDigit(st.text[0]))
        return scanNumber(std::string(text, st.textLength), false);
    // Long names are cut, so two names that agree in their first YV_SCAN_NAME_MAX characters count
    // as the same name.
    if (st.textLength > YV_SCAN_NAME_MAX) {
        st.text[YV_SCAN_NAME_MAX] = 0;
        st.textLength = YV_SCAN_NAME_MAX;
    }
    return YVTK_IDENT;
}

// Tokens are handed out through here, so that prevToken holds the last one delivered when the next
// is examined.
int deliver(int t)
{
    ScanFileState &st = *g_state;
    st.prevToken = st.token = t;
    return t;
}

} // namespace

// ---- interface ----

void InstallFileNameQueries() { YvSetFileNameQueries(SYvScanFile, YvGetSourceFilename); }

// Prepares the state for a new source and returns 1. Defines are not cleared here; IYvScanExit
// does that. A null name means no file, and then IYvLineNo answers 0.
int FYvScanInit(const char *name)
{
    InstallFileNameQueries();
    ScanCloseAllIncludes();
    ScanFileState &st = *g_state;
    st.hasFile = name != nullptr;
    st.fileName = name ? name : "";
    st.replacing = false;
    st.replacement.clear();
    st.replacementPos = 0;
    g_errors = 0;
    st.commentOpenAtEnd = false;
    st.savedToken = YVTK_NOTOKEN;
    st.token = st.prevToken = YVTK_NOTOKEN;
    st.mainPushed.count = 0;
    st.line = 1;
    st.spaceMode = 0;
    st.ifLevel = st.skipLevel = 0;
    // The scanner tests this flag rather than YvIsGaussMode, so the mode has to be set before this
    // call.
    st.gauss = YvIsGaussMode() != 0;
    setText("");
    return 1;
}

// Ends the source and returns its error count, which stays available through IYvScanErrors until
// the next start.
int IYvScanExit(void)
{
    ScanCloseAllIncludes();
    ScanFileState &st = *g_state;
    st.hasFile = false;
    st.fileName.clear();
    st.replacing = false;
    st.replacement.clear();
    st.replacementPos = 0;
    ScanClearDefines();
    st.line = 0;
    st.spaceMode = 0;
    if (st.ifLevel != 0)
        ScanReport(kScanIfNotClosed, nullptr);
    st.ifLevel = st.skipLevel = 0;
    st.gauss = false;
    st.savedToken = YVTK_NOTOKEN;
    st.mainPushed.count = 0;
    setText("");
    return g_errors;
}

int IYvScanToken(void)
{
    ScanFileState &st = *g_state;
    // A token held back by the product rule below goes out first, with its own text, and does not
    // pass that rule again.
    if (st.savedToken != YVTK_NOTOKEN) {
        int t = st.savedToken;
        st.savedToken = YVTK_NOTOKEN;
        setText(st.savedText);
        return deliver(t);
    }
    for (;;) {
        int t = scanOne();
        if (t == kNoToken)
            continue;
        if (t == YVTK_EOF) {
            // The end of an include file is not delivered; scanning continues after it is closed.
            // Only the end of the main source reaches the caller.
            if (st.depth >= 0) {
                ScanCloseInclude();
                continue;
            }
            return deliver(t);
        }
        // Directives are handled before the skip test, since the one that ends a skipped part
        // stands inside it.
        if (t == YVTK_HASH) {
            int r = ScanDirective();
            if (r)
                return deliver(r);
            continue;
        }
        // Skipped parts are still split into tokens, so a "#" within a string or comment there is
        // not taken for a directive.
        if (st.skipLevel)
            continue;
        // A transposed operand followed by a name, "(" or "this" is a product.
        if ((st.prevToken == YVTK_TRANSPOSE || st.prevToken == YVTK_DOTTRANSPOSE) &&
            (t == YVTK_IDENT || t == YVTK_LPAREN || t == YVTK_THIS)) {
            // For a'b the caller gets a, ', * and b: the "*" goes out now, while b and its text
            // wait for the next call.
            st.savedToken = t;
            st.savedText.assign(reinterpret_cast<const char *>(st.text), st.textLength);
            setText("*");
            t = YVTK_MUL;
        }
        return deliver(t);
    }
}

// Whether the n bytes of text follow at q, before end (q then moves past
// them); n is a constant at each use, so the comparison is a few loads.
template <size_t n>
static bool takeText(const unsigned char *&q, const unsigned char *end, const char (&text)[n])
{
    // n counts the closing 0 of the literal, which is not compared.
    constexpr size_t length = n - 1;
    // The length is tested first so that memcmp stays within the bytes.
    if (static_cast<size_t>(end - q) < length || std::memcmp(q, text, length) != 0)
        return false;
    q += length;
    return true;
}

// Short cut for lines such as "extern f(a1, const a2);" in an include file, taken whole without
// making tokens. On false nothing is consumed and the usual scan can read the same bytes, though
// fields of line may already be overwritten.
bool ScanTakeDeclarationLine(ScanDeclarationLine &line)
{
    ScanFileState &st = *g_state;
    // Each of these states would make the usual scan read the line differently or deliver
    // something else first, for example a define that replaces the name.
    if (st.depth < 0 || st.replacing || st.savedToken != YVTK_NOTOKEN || st.skipLevel || st.gauss || st.spaceMode ||
        st.prevToken == YVTK_TRANSPOSE || st.prevToken == YVTK_DOTTRANSPOSE || YvIsCaseInsensitive() ||
        ScanAnyReplacement())
        return false;
    IncludeFile &inc = st.includes[st.depth];
    // Characters pushed back come before inc.bytes and would be passed over.
    if (inc.pushed.count)
        return false;
    // The bytes end with 0 (std::string), which no test below accepts.
    const unsigned char *const start = reinterpret_cast<const unsigned char *>(inc.bytes.c_str());
    const unsigned char *const end = start + inc.bytes.size();
    const unsigned char *q = start + inc.pos;
    // Collected here and added to st.line only on success. Only leading blanks can hold newlines,
    // as the pattern after them allows none.
    int lines = 0;
    for (; isBlank(*q) || *q == 26; ++q)
        lines += *q == '\n';
    if (!takeText(q, end, "extern") || (*q != ' ' && *q != '\t'))
        return false;
    while (*q == ' ' || *q == '\t')
        ++q;
    const unsigned char *nameAt = q;
    if (!(isLetter(*q) || *q == '_'))
        return false;
    while (isWordChar(*q))
        ++q;
    const size_t nameLength = static_cast<size_t>(q - nameAt);
    // The length limit also bounds the copy into line.name. A longer name is left to the usual
    // scan, which cuts it.
    if (nameLength > YV_SCAN_NAME_MAX || *q++ != '(')
        return false;
    std::memcpy(line.name, nameAt, nameLength);
    line.name[nameLength] = 0;
    if (yvKeyword(line.name, nameLength))
        return false;
    // Starts with "extern", the name and "(". For "extern f(a1, const a2);" the parameters add 1,
    // 1 for the comma and 2, and the end adds 2, which makes 9.
    int count = 0, tokens = 3;
    bool more = false;
    if (*q == ')') {
        ++q;
    } else {
        for (;;) {
            if (count == ScanDeclarationLine::kMaxParameters)
                return false;
            const bool isConst = takeText(q, end, "const ");
            // "a" and the parameter's number
            if (*q++ != 'a' || *q == '0')
                return false;
            int index = 0;
            // Stops once index passes count, so a long row of digits cannot overflow. For the
            // second parameter "a12" reaches 12, which is not 2, and the line is refused.
            while (isDigit(*q) && index <= count)
                index = index * 10 + (*q++ - '0');
            if (index != count + 1 || isWordChar(*q))
                return false;
            line.qualifiers[count++] = isConst ? 'c' : ' ';
            tokens += isConst ? 2 : 1;
            if (*q == ')') {
                ++q;
                break;
            }
            // q[1] may be read because q[0] is then a comma, so at worst q[1] is the closing 0.
            if (q[0] != ',' || q[1] != ' ')
                return false;
            q += 2;
            ++tokens;
            if (*q == '.') {
                // The dots must be last; this also takes the ")".
                if (!takeText(q, end, "...)"))
                    return false;
                more = true;
                ++tokens;
                break;
            }
        }
    }
    if (*q++ != ';')
        return false;
    line.qualifiers[count] = 0;
    // A negative count marks a variable number of arguments. "(...)" alone is refused above, so
    // count is at least 1 in that case and the sign is not lost.
    line.count = more ? -count : count;
    line.tokens = tokens + 2; // ")" and ";"
    const size_t p = static_cast<size_t>(q - start);
    inc.pos = p;
    st.line += lines;
    // Leaves the state as if IYvScanToken had just delivered the ";", so the next call goes on
    // from there.
    setText(";");
    st.token = st.prevToken = YVTK_SEMICOLON;
    return true;
}

// Points into the current state, so the next token overwrites the text; callers that need it
// longer must copy it.
char *SYvScanText(void) { return reinterpret_cast<char *>(g_state->text); }

// Needed for strings, which may hold zero bytes, where strlen would stop too early.
size_t IYvScanTextLength() { return g_state->textLength; }

const char *SYvScanFile(void)
{
    ScanFileState &st = *g_state;
    // The include file being read comes before the main source. The pointer belongs to the scan
    // state and lasts no longer than the name stored there.
    if (st.depth >= 0)
        return st.includes[st.depth].path.c_str();
    return st.hasFile ? st.fileName.c_str() : nullptr;
}

int IYvLineNo(void) { return g_state->hasFile ? g_state->line : 0; }

int IYvScanErrors(void) { return g_errors; }

// commentOpenAtEnd is set when no error came before, so a count of exactly 1 means that the open
// comment is the sole error.
bool fScanEndedInComment() { return g_errors == 1 && g_state->commentOpenAtEnd; }

void YvEscSeqOn(void) { g_escapes = 1; }
void YvEscSeqOff(void) { g_escapes = 0; }
void YvSetSpaceMode(int flag) { g_state->spaceMode = flag; }
int YvGetSpaceMode(void) { return g_state->spaceMode; }

void ScanSetStringJoining(bool on) { g_joinStrings = on; }

// Called with the opening quote already read. Delivers the character's byte value as an integer
// constant: A in quotes gives the text "65".
int IYvScanGetSingleQuotedString(void)
{
    int c = getCharChecked();
    if (c == '\\' && g_escapes)
        c = readEscape();
    if (c < 0)
        c = 0;
    int d = ScanGetCharPlain();
    // Without the closing quote the character is given back and the constant is still delivered
    // after the report.
    if (d != '\'') {
        ScanUnGetChar(d);
        ScanReport(kScanCharNotEnded, nullptr);
    }
    char buf[8];
    // The mask gives 0 to 255, whatever the sign of a char.
    std::snprintf(buf, sizeof buf, "%d", c & 0xFF);
    setText(buf);
    return deliver(YVTK_INTCONST);
}

int IYvScanUnquotedString(int quoted, int multiword, const char *stops)
{
    ScanFileState &st = *g_state;
    // The test c > 0 is needed since strchr also finds the closing 0 of stops.
    auto isStop = [&](int c) { return c > 0 && stops && std::strchr(stops, c); };
    int c;
    do
        c = ScanGetChar();
    while (c >= 0 && isBlank(c));
    // With multiword a quote is an ordinary character of the text.
    if (!multiword && c == '"') {
        int saved = g_escapes;
        // Without quoted, backslashes in the string stay as written; the former setting returns
        // right after the string is read.
        if (!quoted)
            g_escapes = 0;
        ScanReadString();
        g_escapes = saved;
        return deliver(YVTK_STRCONST);
    }
    std::string s;
    bool tooLong = false;
    auto append = [&](int ch) {
        if (s.size() < YV_SCAN_TEXT_SIZE - 1)
            s += static_cast<char>(ch);
        else
            tooLong = true;
    };
    // The character that ends the text is left in the input, whether it is a stop, a ";" or a
    // blank.
    while (c >= 0 && !isStop(c) && c != ';') {
        if (isBlank(c)) {
            if (!multiword)
                break;
            // A run of blanks or newlines becomes one space, also at the end: "a   b ;" gives "a b
            // " with the space kept.
            append(' ');
            do
                c = ScanGetChar();
            while (c >= 0 && isBlank(c));
            continue;
        }
        append(c);
        c = ScanGetChar();
    }
    ScanUnGetChar(c);
    if (tooLong)
        ScanReport(kScanTooLong, nullptr);
    setText(s);
    // setText has written the first 0; these two bytes complete the end marker used by
    // ScanReadString.
    st.text[st.textLength + 1] = 0;
    st.text[st.textLength + 2] = 1;
    return deliver(YVTK_STRCONST);
}

// Appends to the token text the characters up to a blank, the end of input
// or one that stops; returns how many were read (those past the text's size
// are read over).
template <class Stops>
static int extendUnquoted(Stops stops)
{
    ScanFileState &st = *g_state;
    int count = 0;
    int c = ScanGetChar();
    while (c >= 0 && !isBlank(c) && !stops(c)) {
        // Continues the text of the last token in place, so no other token may be read in between.
        if (st.textLength < YV_SCAN_TEXT_SIZE - 1)
            st.text[st.textLength++] = static_cast<unsigned char>(c);
        // Counts characters that no longer fit as well, so the result can be larger than the
        // growth of the text.
        ++count;
        c = ScanGetChar();
    }
    ScanUnGetChar(c);
    st.text[st.textLength] = 0;
    return count;
}

int IYvScanExtendUnquotedString(int stop)
{
    return extendUnquoted([stop](int c) { return c == stop; });
}

int YvScanExtendUnquotedUntil(const char *stops)
{
    // stops must not be null. A zero byte in the input ends the text too, since strchr finds the
    // closing 0 of stops.
    return extendUnquoted([stops](int c) { return c == ';' || std::strchr(stops, c) != nullptr; });
}

// Sets the current scan and its source aside in saved and starts with a fresh state. g_errors is
// not cleared here: FYvScanInit must run for the nested source, or the outer errors are counted
// twice at the end.
void YvScanBeginNested(ScanNested &saved)
{
    saved.scan = std::move(g_state);
    g_state = std::make_unique<ScanFileState>();
    YvSourceSave(saved.source);
    saved.errors = g_errors;
    saved.active = true;
}

void YvScanEndNested(ScanNested &saved)
{
    // Lets the call be made without a matching begin, or a second time, with no effect.
    if (!saved.active)
        return;
    // Must come before the next line, while g_state is still the nested state whose includes are
    // to be closed.
    ScanCloseAllIncludes();
    g_state = std::move(saved.scan);
    YvSourceRestore(saved.source);
    // Errors of the nested source count for the outer one too: 1 before and 2 inside make 3.
    g_errors += saved.errors;
    saved.active = false;
}

void YvScanResetForTests()
{
    // Includes and defines are released before the state is replaced; the switches that
    // FYvScanInit leaves alone go back to their starting values too.
    ScanCloseAllIncludes();
    ScanClearDefines();
    g_state = std::make_unique<ScanFileState>();
    g_errors = 0;
    g_escapes = 1;
    g_joinStrings = true;
}
