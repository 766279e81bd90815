// Parse messages and the one-token look-ahead of the parsers.
#include <string>

#include "compiler/compiler_internal.h"
#include "yvhost.h"
#include "yvscan.h"

namespace {

const char *const kParseMessages[YV_PARSE_MESSAGE_COUNT] = {
    "duplicate identifier",
    "constant buffer full",
    "code buffer full",
    "symbol table full",
    "out of memory",
    "undeclared identifier",
    "expected but found ",
    "divide by zero",
    "undeclared member",
    "undeclared member function",
    "not a function",
    "out of place",
    "left-value expected (need storage object)",
    "invalid class member",
    "member declaration expected",
    "function declaration expected",
    "illegal redefinition",
    "class name expected",
    "too many nested loops",
    "redefinition of formal parameter",
    "cannot be first formal parameter",
    "wrong number of arguments",
    "cannot initialize external variable",
    "redefinition of argument count",
    "redefinition of argument qualifier",
    "expression must be constant",
    "bad operand",
    "type specifier unexpected",
    "constant expression must be integer",
    "constant expression must be integer or double",
    "cannot assign to constant",
    "class expected",
    "function member not found",
    "can only initialize static members",
    "member function already defined",
    "function body expected",
    "only allowed in non-static member function",
    "unexpected end of file",
    "is not a static member function",
    "de/constructor cannot return a value",
    "object pointer expected before ->",
    "de/constructor cannot be static",
    "static member function can only access static members",
    "member function must have definition outside class",
    "destructor may not have any arguments",
    "destructor must have same name as class",
    "file not found",
    "link errors",
    "duplicate label",
    "too many labels",
    "undefined label",
    "matrix of constant infinite size",
    "constant expression must be scalar",
    "dimension must be >= 1",
    "nested multiple assignments not allowed",
    "too many locals for interactive mode",
    "redefinition of constant",
    "elements in a matrix constant must be separated by , or ;",
    "assignment in test expression",
    "nested namespaces not supported",
    "empty namespaces not supported",
    "wrong number of elements supplied",
    "cannot use clear or let on function",
    "default must be last case",
    "Warning: isolated ; is empty statement",
    "Warning: assignment in test expression",
    "Warning: duplicate identifier",
    "Warning: undeclared global identifier",
    "Warning: string longer than 8 characters",
};

} // namespace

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

const char *SParseMessage(int code)
{
    if (code < 0 || code >= YV_PARSE_MESSAGE_COUNT)
        return "";
    return kParseMessages[code];
}

void parseError(int code, const char *name)
{
    ParseState &ps = YvParseState();
    std::string text;
    if (name && *name) {
        text += '\'';
        text += name;
        text += "' ";
    }
    text += SParseMessage(code);
    if (code == kParseExpected) {
        text += '\'';
        text += SYvTokenName(ps.iPeekedToken);
        text += '\'';
    }
    YvCompileMessage(text.c_str(), IYvLineNo());
    if (code >= kParseLiteralsFull && code <= kParseOutOfMemory)
        YvFatalError();
    if (code >= kParseFirstWarning)
        return;
    ++ps.cErrors;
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
    int token = IYvScanToken();
    if (token != YVTK_EOF)
        ++ps.cTokensScanned;
    return token;
}

} // namespace

int iNextToken()
{
    ParseState &ps = YvParseState();
    if (ps.iPeekedToken) {
        int token = ps.iPeekedToken;
        ps.iPeekedToken = 0;
        return token;
    }
    return scanToken(ps);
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
    setPeekedToken(0);
    return 1;
}

void needToken(int code)
{
    if (!fMatchToken(code))
        parseError(kParseExpected, SYvTokenName(code));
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

ParseProgress markParseProgress()
{
    const ParseState &ps = YvParseState();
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
    iNextToken();
    return true;
}
