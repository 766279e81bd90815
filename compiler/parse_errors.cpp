// Reporting parse errors and warnings, and the one-token look-ahead of the
// parsers.
#include <cstring>
#include <string>

#include "compiler/compiler_internal.h"
#include "yvhost.h"
#include "yvscan.h"

// Turns parse errors into messages and feeds the parsers tokens one at a time, both through a
// single shared ParseState. A token peeked at waits in iPeekedToken, where 0 means none, until
// iNextToken or a successful match empties the slot; a failed needToken leaves it there and
// reports the mismatch. Once fParseStopped is set, scanning yields only the end of input and later
// ordinary errors are dropped, so nested parsers can unwind.
ParseState &YvParseState()
{
    static ParseState state;
    return state;
}

void YvParseStateReset()
{
    YvParseState() = ParseState{};
    YvSetDebug(0);
    YvSetInteractive(0);
}

[[noreturn]] void fatalCompileError()
{
    YvCloseCode();
    YvFatalError();
}

void parseError(int code, const char *name) { parseError(code, name, nullptr); }

void parseArgumentCountError(const char *name, int declared, int given)
{
    // A negative count stands for a minimum: declared -2 with 1 given reads "at least 2 expected,
    // 1 found".
    std::string detail = declared < 0 ? "at least " + std::to_string(-declared) : std::to_string(declared);
    detail += " expected, " + std::to_string(given) + " found";
    parseError(kErrArgumentCount, name, detail.c_str());
}

namespace {

// An error about the end of the input itself, not about what came before.
bool ErrorIsAtEnd(int code, const char *name)
{
    switch (code) {
    case kErrEndOfFile:
        return true;
    case kErrExpected:
    case kErrMatrixSeparator: {
        // A rule that takes a token before it checks it ("decl a," ended)
        // has the end taken, none peeked.
        const ParseState &ps = YvParseState();
        return ps.iPeekedToken == YVTK_EOF || (ps.iPeekedToken == 0 && ps.iTakenToken == YVTK_EOF);
    }
    case kErrOutOfPlace: {
        // A word that was missing ("create h = f" ended before "with") is
        // reported without a name, the end having been taken.
        const ParseState &ps = YvParseState();
        if (!name)
            return ps.iPeekedToken == YVTK_EOF || (ps.iPeekedToken == 0 && ps.iTakenToken == YVTK_EOF);
        return std::strcmp(name, SYvTokenName(YVTK_EOF)) == 0;
    }
    default:
        return false;
    }
}

} // namespace

void parseError(int code, const char *name, const char *detail)
{
    ParseState &ps = YvParseState();
    // After a stop only the fatal range still gets through, because those codes must reach
    // fatalCompileError below.
    if (ps.fParseStopped && !(code >= kErrLiteralsFull && code <= kErrOutOfMemory))
        return;
    std::string text;
    if (name && *name) {
        text += '\'';
        text += name;
        text += "' ";
    }
    text += SParseMessage(code);
    // Here name is what was wanted; the token found is read from the look-ahead slot, so it must
    // still be waiting there.
    if (code == kErrExpected) {
        text += '\'';
        text += SYvTokenName(ps.iPeekedToken);
        text += '\'';
    }
    if (detail) {
        text += ": ";
        text += detail;
    }
    YvCompileMessage(text.c_str(), IYvLineNo());
    if (code >= kErrLiteralsFull && code <= kErrOutOfMemory)
        fatalCompileError();
    // Warnings are printed but neither counted as errors nor thrown.
    if (code >= kWarnEmptyStatement)
        return;
    // Only the first error sets the flag. Count and flag are updated before the throw, so whoever
    // catches it finds them current.
    if (ps.cErrors++ == 0)
        ps.fFirstErrorAtEnd = ErrorIsAtEnd(code, name);
    if (ps.fJumpOnError)
        throw YvParseAbort{};
}

void parseWarning(int code, const char *name)
{
    if (YvParseState().iWarningLevel != 0)
        parseError(code, name);
}

namespace {

int scanToken(ParseState &ps)
{
    if (ps.fParseStopped)
        return YVTK_EOF;
    int token = IYvScanToken();
    // The end of input is not counted, so reading it repeatedly never looks like progress to
    // fSkipIfStuck.
    if (token != YVTK_EOF)
        ++ps.cTokensScanned;
    return token;
}

} // namespace

int iNextToken()
{
    ParseState &ps = YvParseState();
    if (ps.iPeekedToken) {
        ps.iTakenToken = ps.iPeekedToken;
        ps.iPeekedToken = 0;
    } else {
        ps.iTakenToken = scanToken(ps);
    }
    return ps.iTakenToken;
}

int iPeekToken()
{
    ParseState &ps = YvParseState();
    if (!ps.iPeekedToken)
        ps.iPeekedToken = scanToken(ps);
    return ps.iPeekedToken;
}

void setPeekedToken(int code) { YvParseState().iPeekedToken = code; }

int fMatchToken(int code)
{
    if (iPeekToken() != code)
        return 0;
    // Unlike iNextToken, a match leaves iTakenToken as it was.
    setPeekedToken(0);
    return 1;
}

void needToken(int code)
{
    if (!fMatchToken(code))
        parseError(kErrExpected, SYvTokenName(code));
}

int iMatchTokenArray(const int *codes, int n)
{
    int token = iPeekToken();
    for (int i = 0; i < n; ++i) {
        if (codes[i] == token) {
            setPeekedToken(0);
            return token;
        }
    }
    return 0;
}

NestingGuard::NestingGuard()
{
    ParseState &ps = YvParseState();
    if (ps.fParseStopped)
        return;
    if (ps.iNestingDepth >= kMaxNestingDepth) {
        // Reported before fParseStopped is set, since parseError would otherwise drop it. The
        // waiting token is then replaced by the end of input.
        parseError(kErrNestedTooDeeply, nullptr);
        ps.fParseStopped = true;
        ps.iPeekedToken = YVTK_EOF;
        return;
    }
    ++ps.iNestingDepth;
    entered_ = true;
}

NestingGuard::~NestingGuard()
{
    // A guard that was refused never raised the depth, so it must not lower it.
    if (entered_)
        --YvParseState().iNestingDepth;
}

ParseProgress markParseProgress()
{
    const ParseState &ps = YvParseState();
    // The count alone would miss a token already peeked at the mark: taking it empties the slot
    // but scans nothing new.
    return ParseProgress{ps.cTokensScanned, ps.iPeekedToken};
}

bool fSkipIfStuck(const ParseProgress &mark)
{
    const ParseState &ps = YvParseState();
    if (ps.cTokensScanned != mark.scanned)
        return true;
    // Nothing new was scanned: progress only when the token that waited at
    // the mark has been consumed.
    if (mark.peeked != 0 && mark.peeked != YVTK_EOF && ps.iPeekedToken != mark.peeked)
        return true;
    if (iPeekToken() == YVTK_EOF)
        return false;
    // Dropping one token guarantees that a caller's loop advances; false is returned only at the
    // end of input.
    iNextToken();
    return true;
}
