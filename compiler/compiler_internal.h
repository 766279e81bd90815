// The one-pass compiler of the language: expression, statement, declaration,
// class and import compilers share this state and these routines.
#ifndef YV_COMPILER_COMPILER_INTERNAL_H
#define YV_COMPILER_COMPILER_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/code_internal.h"
#include "image/parse_messages.h"
#include "yvcompile.h"
#include "yvsource.h"
#include "yvtokens.h"
#include "yvvalue.h"

// Thrown by parseError while a debugger line is compiled (jump on error);
// caught where that line's compilation starts.
struct YvParseAbort { };

// Compiler state shared by the code unit and the expression and statement
// compilers.
struct ParseState {
    int fOptimize = 1;       // "-od" clears it
    int fLineNumbers = 1;    // "-on"
    int iWarningLevel = 1;   // "-w"
    int fJumpOnError = 0;    // set while a debugger line is compiled
    int fTestExpression = 0; // set while a test expression is compiled
    int cErrors = 0;         // parse errors (warnings not counted)
    int iArrayBase = 0;      // set by the array_base pragma
    int iPeekedToken = 0;    // 0: none
    int iTakenToken = 0;     // the token iNextToken returned last
    int iGlobalsTop = 0;     // symbol top when the parser was last reset
    int iCurrentClass = -1;  // symbol index of the class being compiled
    int iCurrentMember = -1; // symbol index of the member function
    int cBreaks = 0;         // depth of the break stack
    int cContinues = 0;      // depth of the continue stack
    int fImplicitDecl = 0;
    int fInsert = 0;
    int iNestingDepth = 0;                 // levels of NestingGuard open
    bool fParseStopped = false;            // the rest of the file reads as its end
    std::string sNamespace;                // open namespace, empty for none
    unsigned long long cTokensScanned = 0; // tokens read from the scanner, end of file aside
    bool fFirstErrorAtEnd = false;         // the first error was about the end of the input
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

// The only scan error is a comment of the main source still open at its end.
bool fScanEndedInComment();

// Ends the process after a fatal compile error (the message is out): the
// unit's tables are freed first, so that a leak checker finds nothing the
// compiler made.
[[noreturn]] void fatalCompileError();

// Parse errors: the message goes through YvCompileMessage with the line.
void parseError(int code, const char *name);
// The same with a detail after the message ("'f' message: detail").
void parseError(int code, const char *name, const char *detail);
// "'name' wrong number of arguments: k expected, n found" for a call of
// given arguments to a function declared with declared (-k: at least k).
void parseArgumentCountError(const char *name, int declared, int given);
void parseWarning(int code, const char *name);

// The compilers recurse once per level of nesting in the source (brackets,
// unary and right-associative operators, statements, namespaces).  Each
// recursive routine opens a guard first; past kMaxNestingDepth open guards
// the parse reports kErrNestedTooDeeply once and stops: every later token
// reads as the end of the file and no further message is given, so the
// levels already open unwind without recursing or reporting.  The limit
// keeps the deepest chain of frames (about a dozen per bracket) well inside
// an 8 MB stack, also in the sanitizer build, whose frames are larger.
constexpr int kMaxNestingDepth = 1000;
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    // True when the routine must return at once (the parse has stopped).
    bool stopped() const { return !entered_; }

private:
    bool entered_ = false;
};

// The emitter: appends with peephole folding.
int iEmitPcode(int opcode, int operand);
// Marks the current emit position as a jump target (a loop start, a label,
// a case) and returns it; nothing emitted later fuses across it.
int iMarkJumpTarget();
void fixPcode(int chain);
void doLineNumber();
void doLineNumberNoFold();
// Drops the instructions from count on; jump targets past it go too.
void setPcodeCount(int count);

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

// What an expression has left pending (all zero when fresh).
struct ExprDesc {
    YvSymbol *symbol = nullptr;
    uint32_t kind = 0;
    int operand = 0;
    int indexStart = 0;
    int memberRef = 0;
    // The value loaded may still hold an index to carry out: an index's
    // load, passed on by the forms that hand the value on as it is
    // (parentheses, a branch of a conditional, the last of a comma).
    bool pendingIndex = false;
};

// Kinds of ExprDesc beside a symbol's own word.
constexpr uint32_t kKindLocal = 0x10;
constexpr uint32_t kKindIndex = 0x200;
constexpr uint32_t kKindMember = 0x1000;
constexpr uint32_t kKindGaussIndex1 = 0x100000;
constexpr uint32_t kKindGaussIndex2 = 0x200000;

// Requests of doLvalue.
enum LvalueOp { kLoad = YVOP_LOD, kStore = YVOP_STO, kPush = YVOP_PSH, kDup = YVOP_DUP };

// Per-unit state of the compilers beside the code unit's ParseState.
struct CompilerState {
    bool fInFunction = false;
    int iArgBase = 0;   // first argument symbol
    int iArgTop = 0;    // one past the last argument symbol = first local
    int iBlockMark = 0; // symbol top at the start of the open compound statement
    int cMaxLocals = 0; // largest number of locals seen in the function
    bool fConstructor = false;
    bool fDestructor = false;
    bool fInteractiveMain = false;
    bool fStaticMember = false;  // the member function being compiled is static
    YvSymbol *pMember = nullptr; // member function being compiled
    bool fMultipleAssign = false;
    bool fImplicitGlobals = false;
    bool fImplicitFunctions = false;
    bool fDebugExpression = false;
    bool fFrameFixed = false; // a line typed at a debugger stop: no slot for a new local
    bool fLabelAllowed = false;
    bool fLabelRead = false;
    bool fEofReported = false; // "unexpected end of file" is reported once
};
CompilerState &YvCompilerState();
void YvCompilerReset();

// Helpers.
int iSymTop();
void dropSymbols(int bottom); // frees the symbols from bottom up and makes bottom the top
int iGlobalTop();             // symbol top of the globals (below the function's arguments)
YvSymbol *CurrentClass();
YvSymbol *SymAt(int index);
std::string STokenText();        // text of the token just read
std::string SStringTokenBytes(); // bytes of a string token (may hold zero bytes)
int iEmit(int op, int operand);
int iHere();               // marks and returns the current position (a jump target)
void landChain(int chain); // fixes a jump chain to the current position
void patchOp(int index, int op, int operand);
PcodeInstr *PcodeAt(int index);
int iStringLiteral(const std::string &bytes);

// Expression compiler. doExpression leaves the value in the slot and
// returns its descriptor, which tells whether an index may be pending on it.
ExprDesc doExpression();
// Ends a value that is computed and dropped (an expression statement, the
// left of a comma): an index still pending on it is carried out, so that
// one out of range is the error it is where the value is used.
void settleDroppedValue(const ExprDesc &value);

// Whether an instruction's operand is an address in the code (a jump),
// which moves with the code; a subroutine's return address (LIP) is
// relative to its instruction and does not.
inline bool IsJumpOpcode(uint32_t op) { return op == YVOP_JMF || op == YVOP_JMP || op == YVOP_JMT; }
void doTest(int paren);
void doAssignment(ExprDesc *desc);
void doQuestion(ExprDesc *desc);
void doRvalue(ExprDesc *desc);
// The load, store, push or duplicate of what a descriptor leaves pending, and
// the check that it is a storage object (for the GAUSS front end).
void doLvalueRequest(ExprDesc *desc, int op, int operand);
void needLvalueOf(ExprDesc *desc);

// What both dialects' expression compilers read and emit alike.
using LevelFn = void (*)(ExprDesc *);      // a level of an expression grammar
bool fIsFunctionSymbol(const YvSymbol *s); // a function or a library function
bool fIsGlobalFunctionRef(const ExprDesc *desc);
void setGlobalRef(ExprDesc *desc, YvSymbol *s);
void setArgumentRef(ExprDesc *desc, YvSymbol *s);   // s: an argument of the function being compiled
void setLocalRef(ExprDesc *desc, YvSymbol *s);      // s: a local of the function being compiled
void setAddedLocalRef(ExprDesc *desc, YvSymbol *s); // a local just added: the frame grows to hold it
// A local, else an argument, of the function being compiled named so; with
// skipGlobals, a symbol among the locals that is a global is passed over.
bool fLocalOrArgumentReference(const char *name, ExprDesc *desc, bool skipGlobals);
// An unknown name read before next (the token after it) stands for a
// variable, not a function, unless its address is taken.
bool fNameReadsAsVariable(int next, bool address);
// "name:" where a label may stand: the label is defined and the statement
// ends there (true); false, reading nothing, otherwise.
bool fReadLabel(const std::string &name, bool labelAllowed);
// The argument list after "(" up to ")", each argument compiled by argument
// and pushed (PSH 0) before, except the first with firstInSlot.  Returns the
// count.
int compileArgumentList(bool firstInSlot, LevelFn argument);
// A literal token just read (a number, a string, a character in single
// quotes after its opening quote): its value is emitted and true returned;
// false, emitting nothing, for any other token.  With wholeDoublesInline a
// double without a fraction that fits an int is an operand (LTD), not a
// literal.
bool fCompileLiteral(int tok, bool wholeDoublesInline);
// The targets of a multiple assignment up to close, "=" and the value; the
// value's elements go to the targets in turn through the temporary that
// temporary gives (called after the nesting check).
void compileMultipleAssignment(ExprDesc (*temporary)(), LevelFn target, int close, LevelFn value);

// Constant evaluator and matrix constants.
void vDoConstExpression(YvValue *v);
void vDoMatrixConstant(YvValue *v);
int iDoIntConstExpression(const char *name, int mustBePositive);
void makeConstantMatrix(YvValue *v, int rows, int cols, double fill);
void vConstClear(YvValue *v); // frees what a constant value owns

// The one owner of a value the compiler is making (a constant, an
// initialiser): what it holds is freed however its scope ends, also when a
// parse error unwinds (a line typed at a prompt, a file included there),
// unless release() has handed it on.
class HeldValue {
public:
    HeldValue() = default;
    HeldValue(const HeldValue &) = delete;
    HeldValue &operator=(const HeldValue &) = delete;
    ~HeldValue() { vConstClear(&v_); }
    YvValue *get() { return &v_; }
    YvValue &operator*() { return v_; }
    YvValue *operator->() { return &v_; }
    // Hands the value on; the holder is left empty.
    YvValue release()
    {
        YvValue out = v_;
        v_ = YvValue{};
        return out;
    }
    void clear() { vConstClear(&v_); }

private:
    YvValue v_{};
};

// Inline functions.
int iInlineCode(const char *name);
// The name of row i of the inline table, or null past its end; the standard
// header declares these names beside the registered built-ins.
const char *SInlineName(int i);

// Statements, declarations, classes.
void doCompoundStatement();
// A line typed in interactive mode: compiles the statement that the peeked
// token opens when it is one of decl, do, for, if, while, ";" or a compound
// statement; false (nothing read) for anything else.
bool fDoTypedStatement();
int iHandleDecl(int bottom, uint32_t flags, int enumMode);
void doRegularFunction(const std::string &name, uint32_t flags, YvSymbol *member, const char *libText, int gaussKind);
// Declares the function of a declaration line that the scanner takes whole
// (see ScanTakeDeclarationLine), with the records and messages that reading
// it token by token gives; false when the input holds no such line.
bool declareFunctionLine();
void doClass(bool isPublic, uint32_t flags);
void doMemberDefinition(const std::string &className, uint32_t flags);
std::string sCreateFunctionName(const char *name, int count, const char *libText);
// Gives fn its own copy of sig (the name with the argument count).
void setSignature(YvSymbol *fn, const std::string &sig);
std::string getIdentifier(const char *text, bool useNamespace);
void setNameSpace(const char *name);
void emitNames(int from, int to);
int iAddLabel(const char *name, bool define);
void fixGoto();
void freeLabels();
void resetStatementState();
// Loops of the GAUSS dialect share break and continue with the language's:
// pushLoop opens one (false when too many are open), popLoop lands its exit
// chain here; compileBreak and compileContinue emit the jumps (the ";" after
// them is the caller's).
bool pushLoop(int exitChain, int continueTo);
void popLoop(bool pushed);
void compileBreak();
void compileContinue();
// A GAUSS procedure has labels of its own: main's are set aside meanwhile.
void setLabelsAside();
// Records a jump to be resolved to the label by fixGoto.
void noteGotoJump(const char *label, int jump);
void bringLabelsBack();

int iParseParameters(bool member);
// The entry code of the function whose arguments are the symbols from
// argBase up to the argument top: the file, the argument names (when
// debugging), the line and an INT at *intAt whose count of locals is patched
// once the body is compiled.  Returns the entry position.
int iEmitFunctionEntry(int argBase, int *intAt);
// Skips tokens up to and including the token that closes the group opened
// by `open` (already read); stops before end of file.
void skipBalanced(int open, int close);
void reportEndOfFile();

// Imports.
int yvAddImport(const char *name, int loaded, int gauss);
// Records where the import of name was written (the first place counts), so
// that an import whose unit is not found is reported there.
void noteImportOrigin(const char *name, const char *file, int line);
void forgetImportOrigins(); // a new unit
// Undoing the code from a parse position forgets the places noted in it.
void forgetImportOriginsFrom(int literalCount, int pcodeCount);
// Notes where a symbol declared only is first used (iEmit calls it for
// every instruction whose operand is a symbol), so that the import of it
// that the GAUSS automatic loading adds, or its link error, is reported
// there.
void noteSymbolUse(int symbolIndex);
// A message about the symbol at the place of its first use when that is
// known, else at the current file.
void reportAtFirstUse(int symbolIndex, const std::string &text);
// Reads an object file that an import found (the stream is closed by the
// reader) and returns its error count.  Until one is installed, importing
// an object file fails with a message.
using YvObjectFileReader = int (*)(FILE *stream, const char *path);
void SetYvObjectFileReader(YvObjectFileReader reader);

#endif
