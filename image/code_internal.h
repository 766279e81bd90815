// The code unit's working interface for the compilers and the object-file
// reader: tables, emitter, look-ahead, parse errors and parse position.
#ifndef YV_IMAGE_CODE_INTERNAL_H
#define YV_IMAGE_CODE_INTERNAL_H

#include <string>
#include <vector>

#include "yvcode.h"
#include "yvtokens.h"

// Literal kinds of iPushLiteral.
enum : int { kLitInt = 1, kLitDouble = 2, kLitString = 4, kLitImport = 12 };

// Parse message codes used by the code unit itself.
enum : int {
    kParseDuplicate = 0,
    kParseLiteralsFull = 1,
    kParseCodeFull = 2,
    kParseSymbolsFull = 3,
    kParseOutOfMemory = 4,
    kParseUndeclared = 5,
    kParseExpected = 6,
    kParseUndeclaredMemberFunction = 9,
    kParseClassExpected = 31,
    kParseTooManyLocals = 55,
    kParseFirstWarning = 64,
};
#define YV_PARSE_MESSAGE_COUNT 69

// Thrown by parseError while a debugger line is compiled (jump on error);
// caught where that line's compilation starts.
struct YvParseAbort { };

// Compiler state shared by the code unit and the expression and statement
// compilers.
struct ParseState {
    int fOptimize = 1;     // "-od" clears it
    int fLineNumbers = 1;  // "-on"
    int iWarningLevel = 1; // "-w"
    int fDebug = 0;
    int fInteractive = 0;
    int fJumpOnError = 0;    // set while a debugger line is compiled
    int fTestExpression = 0; // set while a test expression is compiled
    int cErrors = 0;         // parse errors (warnings not counted)
    int iArrayBase = 0;      // set by the array_base pragma
    int iPeekedToken = 0;    // 0: none
    int iGlobalsTop = 0;     // symbol top when the parser was last reset
    int iCurrentClass = -1;  // symbol index of the class being compiled
    int iCurrentMember = -1; // symbol index of the member function
    int cBreaks = 0;         // depth of the break stack
    int cContinues = 0;      // depth of the continue stack
    int fImplicitDecl = 0;
    int fInsert = 0;
    std::string sNamespace;                // open namespace, empty for none
    unsigned long long cTokensScanned = 0; // tokens read from the scanner, end of file aside
};
ParseState &YvParseState();
// Back to the settings at load (for tests).
void YvParseStateReset();

// Look-ahead of one token.
int iNextToken();
int iPeekToken();
void setPeekedToken(int code);
int fMatchToken(int code);
void needToken(int code);
int iMatchTokenArray(const int *codes, int n);

// Progress of the parse, for loops that call a parser which may report an
// error and leave the token that stopped it unread: when nothing was read
// since the mark, fSkipIfStuck consumes that token so the loop moves on.  It
// returns false (and consumes nothing) when stuck at the end of the file.
struct ParseProgress {
    unsigned long long scanned;
    int peeked;
};
ParseProgress markParseProgress();
bool fSkipIfStuck(const ParseProgress &mark);

// Parse errors: the message goes through YvCompileMessage with the line.
void parseError(int code, const char *name);
void parseWarning(int code, const char *name);
const char *SParseMessage(int code);

// Symbols.  Scopes are index ranges [bottom, top) of the global table.
YvSymbol *symDefined(int bottom, const char *name, int top);
YvSymbol *symAdd(int bottom, const char *name, uint32_t typeword);
YvSymbol *symFind(int bottom, const char *name, int top);
YvSymbol *symDefinedDataMember(const YvSymbol *cls, const char *name);
YvSymbol *symDefinedFunctionMember(const YvSymbol *cls, const char *name, int withBases);
YvSymbol *symDefinedFunctionBase(YvSymbol *cls, const char *name, int withBases);
YvSymbol *symFindFunctionMember(const YvSymbol *cls, const char *name, int withBases);
YvSymbol *symFindClass(int bottom, const char *name, int top);
YvSymbol *symIsClass(int bottom, const char *name, int top);
void checkSymbolTableSize(int n);
int freeSymbols(int bottom, int top);
int iSymIndex(const YvSymbol *record);
int iSymCapacity();

// Literals.
void checkLiteralBufferSize(int n);
int iPushLiteral(int kind, const char *text, int share);
int iPushLiteralValue(const YvValue *value);
int iFindStringLiteral(const char *text, int length);
int iFindImportLiteral(const char *name, int count);
int iLiteralCapacity();

// P-code.
void checkCodeBufferSize(int n);
int iEmitPcode(int opcode, int operand);
// Marks the current emit position as a jump target (a loop start, a label,
// a case) and returns it; nothing emitted later fuses across it.
int iMarkJumpTarget();
void fixPcode(int chain);
void doLineNumber();
void doLineNumberNoFold();
int iPcodeCount();
void setPcodeCount(int count);
int iPcodeCapacity();

// Parse position: what undoing a failed import restores.
struct ParsePos {
    int iSymTop;
    int iPcodeCount;
    int iLitCount;
    int iDefineCount;
    int iArrayBase;
};
void getParsePos(ParsePos *pos);
void setParsePos(const ParsePos *pos);
void yvParseReset();

// Chooses and numbers the symbols an object file holds (-1: not written);
// false when memory runs out.
bool BuildObjectSymbolMap(std::vector<int> *map);

int iIsInline(const char *name, const KeywordEntry *table, int n);

// Instructions [from, to) as text, one "MNE operand" line each.
std::string SPcodeListing(int from, int to);

#endif
