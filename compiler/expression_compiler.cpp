// Recursive descent over the expression grammar of the language, emitting
// p-code into the open code unit as the tokens are read.  Every expression
// leaves its value (or a pending reference described by an ExprDesc) in the
// top slot of the run-time stack.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "yvnan.h"
#include "yvscan.h"

// The levels of the descent call each other in both directions.
static void doComma(ExprDesc *desc);
static void doUnary(ExprDesc *desc);
static void doPostFix(ExprDesc *desc);
// A true address is handed down to implicit declaration, where outside debug expressions a name
// whose address is taken counts as a function and not as a variable. labelAllowed lets a leading
// name followed by a colon be read as a label.
static void doPrimary(ExprDesc *desc, bool address, bool labelAllowed);

namespace {

// Array-base adjustments of built-ins that take or give positions.
const char kBaseLastArgument[][11] = {"sortbyc", "sortbyr"};
// These built-ins get the array base itself as one more argument at the end when the base is not
// 0. The row width of 11 leaves ten characters and the terminator, which "sortcindex" below fills
// exactly, so a longer name needs a wider array.
const char kBaseExtraArgument[][11] = {"limits",    "submat", "strfind", "strifind", "strfindr",
                                       "strifindr", "dropc",  "dropr",   "insertc",  "insertr"};
// The result of these is a position counted from 0, so a base that is not 0 is added to it after
// the call: with base 1, position 0 becomes 1.
const char kBaseResult[][11] = {"vecindex", "vecrindex", "maxcindex", "mincindex", "sortcindex"};

template <size_t N, size_t Length>
bool inList(const char *name, const char (&list)[N][Length])
{
    for (const char *s : list)
        if (std::strcmp(name, s) == 0)
            return true;
    return false;
}

// The kind is tested as well as the symbol, because doRvalue clears the kind but leaves the
// symbol: a value already loaded is no class reference.
bool isClassRef(const ExprDesc *d) { return d->symbol && (d->kind & YVF_GLOBAL) && symIsClassRecord(d->symbol); }

int iLiteralDouble(double x)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    v.d = x;
    return iPushLiteralValue(&v);
}

// Arguments are read at the assignment level, below the comma operator, so a comma between them
// separates arguments and does not drop a value.
int compileArguments(bool firstInSlot) { return compileArgumentList(firstInSlot, doAssignment); }

// Reads the name after a dot, an arrow or "::", keeping a leading "~" so that a destructor can be
// named. A missing name is reported and gives an empty string, and the caller carries on with it.
std::string readMemberName()
{
    bool tilde = fMatchToken(YVTK_TILDE);
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return std::string();
    }
    return (tilde ? "~" : "") + STokenText();
}

void doPlainIdentifier(ExprDesc *desc, const std::string &name, bool address);
void doCall(ExprDesc *desc);
void doIndex(ExprDesc *desc);
void doAddress(ExprDesc *desc);
// Names the member on the stack above the object and calls it or leaves a
// member reference; objectLoaded: the object is in the slot already.
void doCallMember(const std::string &name, ExprDesc *desc, bool objectLoaded, YvSymbol *member, YvSymbol *defClass);

} // namespace

// ---------------------------------------------------------------- helpers

int iSymTop() { return YvGetSymTabCount(); }

// Only names go out of scope: the code emitted meanwhile stays, so no
// function loses its definition and the table needs no further pass.
void dropSymbols(int bottom)
{
    if (bottom >= iSymTop())
        return;
    truncateSymbols(bottom);
}

// Arguments and locals lie in the same table above the globals, so inside a function the search
// for globals must end at iArgBase. With 120 globals and two parameters, the parameters have
// indexes 120 and 121, locals start at 122, and this returns 120.
int iGlobalTop()
{
    const CompilerState &st = YvCompilerState();
    return st.fInFunction ? st.iArgBase : iSymTop();
}

// The table can move when symbols are added, so code that adds symbols or compiles a body in
// between should keep the index and call this again, as storeElement does for its global targets.
YvSymbol *SymAt(int index) { return symRecord(index); }

YvSymbol *CurrentClass()
{
    int c = YvParseState().iCurrentClass;
    return c >= 0 ? SymAt(c) : nullptr;
}

static int iClassIndex(const YvSymbol *cls) { return iSymIndex(cls); }

// The text is copied, so a caller can go on to peek at or read further tokens and still hold the
// name.
std::string STokenText() { return std::string(SYvScanText()); }

// A string token may hold zero bytes, so its end is marked by the bytes 0, 0, 1 and not by the
// first zero. For 'a', 0, 'b', 0, 0, 1 the loop stops at n = 3 and all three bytes are kept. If no
// marker turns up within the buffer's limit, the text is taken as an ordinary C string.
std::string SStringTokenBytes()
{
    const char *t = SYvScanText();
    size_t n = 0;
    while (n < YV_SCAN_TEXT_SIZE + 4 && !(t[n] == 0 && t[n + 1] == 0 && static_cast<unsigned char>(t[n + 2]) == 1))
        ++n;
    if (n >= YV_SCAN_TEXT_SIZE + 4)
        n = std::strlen(t);
    return std::string(t, n);
}

// The compiler's code notes where a symbol declared only is first used;
// the code of an object file, emitted as it stands, has no source.
int iEmit(int op, int operand)
{
    if (IsSymbolOperand(static_cast<uint32_t>(op)))
        noteSymbolUse(operand);
    return iEmitPcode(op, operand);
}

bool fIsFunctionSymbol(const YvSymbol *s)
{
    int t = static_cast<int>(s->val.type & YVT_MASK);
    return t == YVT_FUNCTION || t == YVT_LIBFUNCTION;
}

// False once the value has been loaded, since the kind is then 0. A call through a variable or a
// computed value is therefore neither compiled inline nor checked for its argument count in
// doCall.
bool fIsGlobalFunctionRef(const ExprDesc *desc)
{
    return desc->symbol && (desc->kind & YVF_GLOBAL) && fIsFunctionSymbol(desc->symbol);
}

// The symbol's whole type word goes into the kind, so that needLvalue can see its YVF_CONST bit
// later without going back to the symbol.
void setGlobalRef(ExprDesc *desc, YvSymbol *s)
{
    desc->symbol = s;
    desc->kind = s->val.type | YVF_GLOBAL;
    desc->operand = iSymIndex(s);
}

// The operand counts from iArgBase: with iArgBase 120, the symbol at index 121 is argument 1. In a
// member function "this" and "$t0" take 0 and 1, so the first parameter written in the source is
// 2.
void setArgumentRef(ExprDesc *desc, YvSymbol *s)
{
    desc->symbol = s;
    desc->kind = s->val.type | YVF_ARG;
    desc->operand = iSymIndex(s) - YvCompilerState().iArgBase;
}

// The operand counts from iArgTop, so with iArgTop 122 the symbol at 124 is local 2. The symbol's
// own flags are not taken over into the kind.
void setLocalRef(ExprDesc *desc, YvSymbol *s)
{
    desc->symbol = s;
    desc->kind = kKindLocal;
    desc->operand = iSymIndex(s) - YvCompilerState().iArgTop;
}

// For a local entered without a declaration. cMaxLocals becomes the operand of the function's INT
// instruction once the body is compiled, so it must cover the new slot: operand 2 needs at least
// 3.
void setAddedLocalRef(ExprDesc *desc, YvSymbol *s)
{
    setLocalRef(desc, s);
    CompilerState &st = YvCompilerState();
    if (desc->operand + 1 > st.cMaxLocals)
        st.cMaxLocals = desc->operand + 1;
}

// Locals are searched before arguments, so a local hides an argument of the same name. With
// skipGlobals, a match in the local range that is marked as a global is passed over. Outside a
// function nothing matches.
bool fLocalOrArgumentReference(const char *name, ExprDesc *desc, bool skipGlobals)
{
    const CompilerState &st = YvCompilerState();
    if (!st.fInFunction)
        return false;
    if (YvSymbol *s = symDefined(st.iArgTop, name, iSymTop()); s && !(skipGlobals && (s->val.type & YVF_GLOBAL))) {
        setLocalRef(desc, s);
        return true;
    }
    if (YvSymbol *s = symDefined(st.iArgBase, name, st.iArgTop)) {
        setArgumentRef(desc, s);
        return true;
    }
    return false;
}

// Guesses from the next token what an undeclared name is: before "=", "[", "," or "}" it is a
// variable, otherwise a function.
bool fNameReadsAsVariable(int next, bool address)
{
    return !address && (next == YVTK_ASSIGN || next == YVTK_LBRACKET || next == YVTK_COMMA || next == YVTK_RBRACE);
}

// The flag is tested first, since without it the b in "a ? b : c" would be taken for a label.
// After a label a semicolon is put back as the next token, which ends the expression at once, and
// fLabelRead tells the caller that no expression was read.
bool fReadLabel(const std::string &name, bool labelAllowed)
{
    if (!labelAllowed || iPeekToken() != YVTK_COLON)
        return false;
    iNextToken();
    iAddLabel(name.c_str(), true);
    setPeekedToken(YVTK_SEMICOLON);
    YvCompilerState().fLabelRead = true;
    return true;
}

// Starts after the "(" and reads through the ")". Each argument gets a slot opened by PSH, except
// the first when firstInSlot says that the top slot is free for it. For f(a, b) with globals and
// firstInSlot false the code is PSH 0, LOD a, PSH 0, LOD b, and the count is 2.
int compileArgumentList(bool firstInSlot, LevelFn argument)
{
    int argc = 0;
    if (fMatchToken(YVTK_RPAREN))
        return 0;
    do {
        if (argc > 0 || !firstInSlot)
            iEmit(YVOP_PSH, 0);
        ExprDesc a;
        argument(&a);
        doRvalue(&a);
        ++argc;
    } while (fMatchToken(YVTK_COMMA));
    needToken(YVTK_RPAREN);
    return argc;
}

// Use this and not iPcodeCount for a position that a later jump will name: it also records the
// position as a jump target, which keeps the emitter from fusing the next instruction with the one
// before it.
int iHere() { return iMarkJumpTarget(); }

// A chain runs through the operands of unresolved jumps: each holds the index of the jump before
// it, and 0 ends the chain. All of them are set to the present position, so this must be called
// just before the code they should reach is emitted.
void landChain(int chain)
{
    fixPcode(chain);
    iMarkJumpTarget();
}

PcodeInstr *PcodeAt(int index)
{
    int count = 0;
    PcodeInstr *p = PYvGetPcode(&count);
    return (index >= 0 && index < count) ? p + index : nullptr;
}

// An index outside the code is ignored, so a caller can pass one without testing it.
void patchOp(int index, int op, int operand)
{
    if (PcodeInstr *p = PcodeAt(index)) {
        p->op = static_cast<uint32_t>(op);
        p->arg = operand;
    }
}

// Equal strings share one literal. The length is stored in w1 and the bytes are copied by count,
// so zero bytes inside the string survive; the terminator is added on top of that length. Without
// memory the error is reported and index 0 returned.
int iStringLiteral(const std::string &bytes)
{
    int found = iFindStringLiteral(bytes.data(), static_cast<int>(bytes.size()));
    if (found >= 0)
        return found;
    char *copy = static_cast<char *>(std::malloc(bytes.size() + 1));
    if (!copy) {
        parseError(kErrOutOfMemory, nullptr);
        return 0;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    copy[bytes.size()] = '\0';
    YvValue v{};
    v.type = YVT_STRING | YVF_CONST;
    v.w1 = static_cast<int32_t>(bytes.size());
    v.str = copy;
    return iPushLiteralValue(&v);
}

// ---------------------------------------------------------------- loads and stores

static void doLvalue(ExprDesc *desc, int op, int operand)
{
    // Emits one step for the target that desc describes. A global, argument or local is named by
    // its instruction and needs nothing for kPush and kDup. An indexed or member target has its
    // object, and its index if any, on the stack: kPush opens a slot above them for the new value,
    // and kDup copies them so that a load can use up one set and the store the other.
    uint32_t k = desc->kind;
    CompilerState &st = YvCompilerState();
    if (k & YVF_GLOBAL) {
        if (op == kLoad) {
            // Where names are declared implicitly, YVF_NULL on a global means that nothing has
            // been assigned to it so far in the source. Reading it is reported, and the flag is
            // cleared so that the same name is reported once.
            if ((st.fImplicitGlobals || st.fImplicitFunctions) && desc->symbol && (desc->symbol->val.type & YVF_NULL) &&
                !fIsFunctionSymbol(desc->symbol)) {
                parseError(kErrUndeclared, desc->symbol->name);
                desc->symbol->val.type &= ~YVF_NULL;
            }
            iEmit(YVOP_LOD, operand);
        } else if (op == kStore) {
            if (desc->symbol)
                desc->symbol->val.type &= ~YVF_NULL;
            iEmit(YVOP_STO, operand);
        }
    } else if (k & YVF_ARG) {
        if (op == kLoad)
            iEmit(YVOP_LAP, operand);
        else if (op == kStore)
            iEmit(YVOP_SAP, operand);
    } else if (k & (kKindIndex | kKindGaussIndex1 | kKindGaussIndex2)) {
        int which = (k & kKindGaussIndex2) ? 2 : 1;
        bool gauss = (k & (kKindGaussIndex1 | kKindGaussIndex2)) != 0;
        if (op == kLoad) {
            iEmit(gauss ? YVOP_XGL : YVOP_XLD, gauss ? which : 0);
        } else if (op == kStore) {
            // When doIndex emitted the XRS, it was not yet known whether the element would be read
            // or written. A store settles that, so the operand is set to 1 here. An indexStart of
            // 0 means that no XRS was emitted.
            PcodeInstr *x = PcodeAt(desc->indexStart);
            if (desc->indexStart > 0 && x && x->op == YVOP_XRS)
                x->arg = 1;
            iEmit(gauss ? YVOP_XGS : YVOP_XST, gauss ? which : 0);
        } else if (op == kPush) {
            iEmit(YVOP_PSH, 0);
        } else {
            iEmit(YVOP_DUP, 2);
        }
    } else if (k & kKindMember) {
        if (op == kLoad)
            iEmit(YVOP_LMP, operand);
        else if (op == kStore)
            iEmit(YVOP_SMP, operand);
        else if (op == kPush)
            iEmit(YVOP_PSH, 0);
        else
            iEmit(YVOP_DUP, 1);
    } else if (k == 0 && desc->memberRef > 0) {
        // A member reached by name has been read already by the LMR at memberRef, so kLoad adds
        // nothing. A store turns that LMR into a NOP, which keeps the positions of all other
        // instructions, and stores with SMN. For a compound assignment the copy made by DUP 3
        // therefore needs an LMR of its own to fetch the old value.
        if (op == kStore) {
            patchOp(desc->memberRef, YVOP_NOP, 0);
            iEmit(YVOP_SMN, 0);
        } else if (op == kDup) {
            iEmit(YVOP_DUP, 3);
            iEmit(YVOP_LMR, 0);
            iEmit(YVOP_EXC, 0);
            iEmit(YVOP_POP, 0);
        }
    } else if (k != 0) {
        if (op == kLoad)
            iEmit(YVOP_LBP, operand);
        else if (op == kStore)
            iEmit(YVOP_SBP, operand);
    }
}

// Turns a pending reference into a value in the top slot. Clearing the kind makes a second call
// harmless, as it emits nothing. Clearing memberRef lets the LMR already emitted stand as the
// load. The symbol and indexStart stay, and pendingIndex records that the value came through an
// index.
void doRvalue(ExprDesc *desc)
{
    if (desc->kind != 0) {
        if (desc->kind & (kKindIndex | kKindGaussIndex1 | kKindGaussIndex2))
            desc->pendingIndex = true;
        doLvalue(desc, kLoad, desc->operand);
    }
    desc->kind = 0;
    desc->memberRef = 0;
}

// Only reports; the caller still emits its store, so parsing goes on with the stack at the
// expected depth. A function's name is refused although it is a global reference.
static void needLvalue(ExprDesc *desc)
{
    const char *name = desc->symbol ? desc->symbol->name : nullptr;
    bool functionTarget = fIsGlobalFunctionRef(desc);
    if ((desc->kind == 0 && desc->memberRef == 0) || functionTarget)
        parseError(kErrNeedLvalue, name);
    else if (desc->kind & YVF_CONST)
        parseError(kErrAssignConst, name);
}

void doLvalueRequest(ExprDesc *desc, int op, int operand) { doLvalue(desc, op, operand); }

void needLvalueOf(ExprDesc *desc) { needLvalue(desc); }

// ---------------------------------------------------------------- top levels

static void doExpression(ExprDesc *desc) { doComma(desc); }

// The descriptor is returned although the value is loaded, because its pendingIndex tells
// settleDroppedValue whether a value that is thrown away needs settling.
ExprDesc doExpression()
{
    ExprDesc d;
    doComma(&d);
    doRvalue(&d);
    return d;
}

// Only a value loaded through an index may leave it pending: a store, a
// call, an operator and a plain load leave a settled one.
void settleDroppedValue(const ExprDesc &value)
{
    if (value.pendingIndex)
        iEmit(YVOP_FNI, YVFN_SETTLE);
}

void doTest(int paren)
{
    ParseState &ps = YvParseState();
    if (paren)
        needToken(YVTK_LPAREN);
    // The flag makes "=" give a warning and stops the emitter from folding loads into the PSH
    // before them. It is saved and restored because a test can occur while another is being read.
    int saved = ps.fTestExpression;
    ps.fTestExpression = 1;
    doExpression();
    ps.fTestExpression = saved;
    if (paren)
        needToken(YVTK_RPAREN);
}

static void doIndexExpression()
{
    doExpression();
    // Positions count from 0 at run time, so the base is subtracted from an index as written: with
    // base 1, x[3] computes 3 - 1 = 2. With base 0 no code is added.
    int base = YvParseState().iArrayBase;
    if (base != 0) {
        iEmit(YVOP_PSH, base);
        iEmit(YVOP_OPR, YVTK_MINUS);
    }
}

// Each value before a comma is loaded, settled and then overwritten, as the next operand uses the
// same slot. The last operand stays a reference, which is why a variable in parentheses can still
// be assigned to or indexed.
static void doComma(ExprDesc *desc)
{
    doAssignment(desc);
    while (fMatchToken(YVTK_COMMA)) {
        doRvalue(desc);
        settleDroppedValue(*desc);
        *desc = ExprDesc{};
        doAssignment(desc);
    }
}

namespace {

int plainOperatorOf(int assignOp)
{
    switch (assignOp) {
    case YVTK_MULASSIGN:
        return YVTK_MUL;
    case YVTK_DIVASSIGN:
        return YVTK_DIV;
    case YVTK_ADDASSIGN:
        return YVTK_PLUS;
    case YVTK_SUBASSIGN:
        return YVTK_MINUS;
    case YVTK_TILDEASSIGN:
        return YVTK_TILDE;
    case YVTK_BARASSIGN:
        return YVTK_BAR;
    case YVTK_DOTMULASSIGN:
        return YVTK_DOTMUL;
    case YVTK_DOTDIVASSIGN:
        return YVTK_DOTDIV;
    default:
        return 0;
    }
}

// The old value is read through a copy of the target's operands, and the originals below it serve
// the store. For a global, x += 2 becomes LOD x, PSH 2, OPR plus, STO x outside a test, the
// emitter having folded PSH 0 and LTI 2 into one. The order matters: the duplicate must be made
// before the load uses the operands up.
void handleAssignment(ExprDesc *desc, int op)
{
    doLvalue(desc, kDup, desc->operand);
    doLvalue(desc, kLoad, desc->operand);
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    doAssignment(&r);
    doRvalue(&r);
    iEmit(YVOP_OPR, plainOperatorOf(op));
    doLvalue(desc, kStore, desc->operand);
}

} // namespace

void doAssignment(ExprDesc *desc)
{
    // Bounds the recursion. When the guard says stop, the level reads no token, emits nothing and
    // returns an empty descriptor.
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    doQuestion(desc);
    static const int ops[] = {YVTK_ASSIGN,      YVTK_MULASSIGN, YVTK_DIVASSIGN,    YVTK_ADDASSIGN,   YVTK_SUBASSIGN,
                              YVTK_TILDEASSIGN, YVTK_BARASSIGN, YVTK_DOTMULASSIGN, YVTK_DOTDIVASSIGN};
    int op = iMatchTokenArray(ops, 9);
    if (!op)
        return;
    needLvalue(desc);
    if (op == YVTK_ASSIGN) {
        if (YvParseState().fTestExpression)
            parseWarning(kWarnAssignInTest, nullptr);
        // Must come before the right side is compiled, so that the value is computed above the
        // object and index of the target and does not overwrite them. The recursive call makes a =
        // b = 3 assign b first, and the value left in the slot then goes to a.
        doLvalue(desc, kPush, desc->operand);
        ExprDesc r;
        doAssignment(&r);
        doRvalue(&r);
        doLvalue(desc, kStore, desc->operand);
    } else {
        handleAssignment(desc, op);
    }
    *desc = ExprDesc{};
}

// ---------------------------------------------------------------- binary levels

namespace {

// Compiles one level of left-associative operators. For a - b - c the first OPR leaves its result
// in the slot of a, which then serves as the left operand of the second. Without an operator the
// descriptor passes through untouched, so a lone name can still be a target. n must be the number
// of entries in ops.
void binaryLevel(ExprDesc *desc, LevelFn next, const int *ops, int n)
{
    next(desc);
    int op;
    while ((op = iMatchTokenArray(ops, n)) != 0) {
        doRvalue(desc);
        iEmit(YVOP_PSH, 0);
        ExprDesc r;
        next(&r);
        doRvalue(&r);
        iEmit(YVOP_OPR, op);
        *desc = ExprDesc{};
    }
}

// The tightest of the binary levels. Each level below calls the one above it for its operands, so
// the order of these calls is the precedence: changing which function a level passes on changes
// how expressions are grouped.
void doMult(ExprDesc *d)
{
    static const int ops[] = {YVTK_KRON, YVTK_MUL, YVTK_DIV, YVTK_DOTMUL, YVTK_DOTDIV};
    binaryLevel(d, doUnary, ops, 5);
}
void doPlus(ExprDesc *d)
{
    static const int ops[] = {YVTK_PLUS, YVTK_MINUS};
    binaryLevel(d, doMult, ops, 2);
}
void doHorcat(ExprDesc *d)
{
    static const int ops[] = {YVTK_TILDE};
    binaryLevel(d, doPlus, ops, 1);
}
// Since this level takes its operands from doHorcat, a | b ~ c is read as a | (b ~ c).
void doVercat(ExprDesc *d)
{
    static const int ops[] = {YVTK_BAR};
    binaryLevel(d, doHorcat, ops, 1);
}
void doLe(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTLE, YVTK_DOTGE, YVTK_DOTLT, YVTK_DOTGT, YVTK_LE, YVTK_GE, YVTK_LT, YVTK_GT};
    binaryLevel(d, doVercat, ops, 8);
}

// Shifts have no meaning at run time: they are refused here rather than
// compiled into code that computes nothing and leaves a slot behind.
void doShl(ExprDesc *d)
{
    doLe(d);
    static const int ops[] = {YVTK_SHL, YVTK_SHR};
    int op;
    while ((op = iMatchTokenArray(ops, 2)) != 0) {
        parseError(kErrOutOfPlace, SYvTokenName(op));
        doRvalue(d);
        iEmit(YVOP_PSH, 0);
        ExprDesc r;
        doLe(&r);
        doRvalue(&r);
        // The right operand was compiled to keep the parser in step, and dropping it returns the
        // stack to the one slot that the callers count on.
        iEmit(YVOP_POP, 0);
        *d = ExprDesc{};
    }
}
void doEq(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTEQ, YVTK_DOTNE, YVTK_EQ, YVTK_NE};
    binaryLevel(d, doShl, ops, 4);
}
void doDotAnd(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTANDAND};
    binaryLevel(d, doEq, ops, 1);
}
void doAnd(ExprDesc *d)
{
    doDotAnd(d);
    if (iPeekToken() != YVTK_ANDAND)
        return;
    // No slot is pushed between the operands, so each overwrites the one before and the slot holds
    // the last one evaluated. With a, b and c loaded at 9, 11 and 13, the jumps are JMF 0 at 10
    // and JMF 10 at 12. landChain(12) sets both to 14, so a false a skips b and c.
    int chain = 0;
    while (fMatchToken(YVTK_ANDAND)) {
        doRvalue(d);
        chain = iEmit(YVOP_JMF, chain);
        *d = ExprDesc{};
        doDotAnd(d);
    }
    doRvalue(d);
    landChain(chain);
}
void doDotOr(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTOROR};
    binaryLevel(d, doAnd, ops, 1);
}

} // namespace

void doQuestion(ExprDesc *desc)
{
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    doDotOr(desc);
    if (iPeekToken() == YVTK_OROR) {
        // The same chain as for "&&", but with JMT: the first true operand jumps past the rest.
        int chain = 0;
        while (fMatchToken(YVTK_OROR)) {
            doRvalue(desc);
            chain = iEmit(YVOP_JMT, chain);
            *desc = ExprDesc{};
            doDotOr(desc);
        }
        doRvalue(desc);
        landChain(chain);
    }
    if (fMatchToken(YVTK_QUEST)) {
        doRvalue(desc);
        // A chain of one jump. Both branches write the slot that held the condition, so the depth
        // is the same whichever ran. The first branch may hold commas; the second recurses, so a ?
        // b : c ? d : e is read as a ? b : (c ? d : e).
        int toElse = iEmit(YVOP_JMF, 0);
        ExprDesc x;
        doComma(&x);
        doRvalue(&x);
        needToken(YVTK_COLON);
        int toEnd = iEmit(YVOP_JMP, 0);
        landChain(toElse);
        ExprDesc y;
        doQuestion(&y);
        doRvalue(&y);
        landChain(toEnd);
        *desc = ExprDesc{};
        // Which branch runs is known only at run time, so the result counts as pending if either
        // branch can leave it so.
        desc->pendingIndex = x.pendingIndex || y.pendingIndex;
    } else if (fMatchToken(YVTK_DOTQUEST)) {
        // Unlike "?", this form has no jumps: the condition and both values are all evaluated,
        // each in its own slot, and one operator combines them.
        doRvalue(desc);
        iEmit(YVOP_PSH, 0);
        ExprDesc x;
        doComma(&x);
        doRvalue(&x);
        iEmit(YVOP_PSH, 0);
        needToken(YVTK_DOTCOLON);
        ExprDesc y;
        doQuestion(&y);
        doRvalue(&y);
        iEmit(YVOP_OPR, YVTK_DOTQUEST);
        *desc = ExprDesc{};
    }
}

// ---------------------------------------------------------------- unary

namespace {

// The new value stays in the slot as the result. The descriptor is emptied, so the result cannot
// itself be assigned to.
void doPreincrement(ExprDesc *desc, int op)
{
    doPostFix(desc);
    needLvalue(desc);
    doLvalue(desc, kDup, desc->operand);
    doLvalue(desc, kLoad, desc->operand);
    iEmit(YVOP_OPR, op);
    doLvalue(desc, kStore, desc->operand);
    *desc = ExprDesc{};
}

void doPostincrement(ExprDesc *desc, int op)
{
    needLvalue(desc);
    doLvalue(desc, kDup, desc->operand);
    doLvalue(desc, kLoad, desc->operand);
    iEmit(YVOP_OPR, op);
    doLvalue(desc, kStore, desc->operand);
    // Undoes the step on the copy left in the slot, since the expression's value is the old one:
    // for x++ with x = 5, 6 is stored and DEC brings the slot back to 5.
    iEmit(YVOP_OPR, op == YVTK_INC ? YVTK_DEC : YVTK_INC);
    *desc = ExprDesc{};
}

// Called after the "[". The size gets a slot of its own, so that a second size lies above the
// first when NTP runs.
void compileSize()
{
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    doExpression(&r);
    doRvalue(&r);
    needToken(YVTK_RBRACKET);
}

void doNew(ExprDesc *desc)
{
    int tok = iNextToken();
    if (tok == YVTK_ARRAY || tok == YVTK_MATRIX || tok == YVTK_STRING) {
        needToken(YVTK_LBRACKET);
        compileSize();
        // One size makes a vector, two make a matrix or an array of arrays. A string takes one
        // size only.
        int type = tok == YVTK_ARRAY ? YVT_ARRAY : tok == YVTK_MATRIX ? YVT_VECTOR : YVT_STRING;
        if (tok != YVTK_STRING && fMatchToken(YVTK_LBRACKET)) {
            compileSize();
            type = tok == YVTK_ARRAY ? YVOP_NTP_ARRAY_OF_ARRAYS : YVT_MATRIX;
        }
        iEmit(YVOP_NTP, type);
    } else if (tok == YVTK_IDENT) {
        std::string name = STokenText();
        while (fMatchToken(YVTK_SCOPE)) {
            if (iNextToken() != YVTK_IDENT) {
                parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
                break;
            }
            name += "::" + STokenText();
        }
        YvSymbol *cls = nullptr;
        const std::string &ns = YvParseState().sNamespace;
        // An unqualified name is tried within the current namespace first and as written after
        // that; a name with a colon is looked up as written only.
        if (!ns.empty() && name.find(':') == std::string::npos)
            cls = symIsClass(0, (ns + "::" + name).c_str(), iGlobalTop());
        if (!cls)
            cls = symFindClass(0, name.c_str(), iGlobalTop());
        if (cls && (cls->val.type & YVT_MASK) == YVT_CLASS) {
            iEmit(YVOP_NEW, iClassIndex(cls));
            // A constructor has the last part of the class name: for "ns::Box" the last colon is
            // at 3, so the text from 4 on, "Box", is searched.
            std::string ctorName = name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
            YvSymbol *ctor = symDefinedFunctionMember(cls, ctorName.c_str(), 0);
            if (ctor) {
                if (iPeekToken() != YVTK_LPAREN)
                    parseError(kErrExpected, SYvTokenName(YVTK_LPAREN));
                ExprDesc none;
                // NEW has left the object in the top slot, so it is passed as loaded and the
                // constructor runs before the final NEW operator. A class without a constructor
                // accepts empty parentheses only.
                doCallMember(ctorName, &none, true, ctor, cls);
            } else {
                needToken(YVTK_LPAREN);
                needToken(YVTK_RPAREN);
            }
            iEmit(YVOP_OPR, YVTK_NEW);
        } else if (fMatchToken(YVTK_LPAREN)) {
            // The arguments after a name that is no class are skipped as a whole, so that they
            // raise no errors of their own.
            skipBalanced(YVTK_LPAREN, YVTK_RPAREN);
        }
    } else {
        parseError(kErrOutOfPlace, SYvTokenName(tok));
    }
    *desc = ExprDesc{};
}

// The operand is taken by address, so that deleting can reach the variable.
void doDelete(ExprDesc *desc)
{
    ExprDesc d;
    doAddress(&d);
    for (int i = 0; i < 4; ++i)
        iEmit(YVOP_PSH, 0);
    // The order is fixed: DESTRUCT and the member call without arguments come before DELETE, as
    // the destructor needs the object to be still there.
    iEmit(YVOP_OPR, YVTK_DESTRUCT);
    iEmit(YVOP_CAM, 0);
    iEmit(YVOP_OPR, YVTK_DELETE);
    *desc = ExprDesc{};
}

} // namespace

// A prefix operator binds looser than a power and tighter than a product, so -2 ^ 2 is -(2 ^ 2).
// The right side of a power is read by this same function, which allows 2 ^ -1 and groups to the
// right: 2 ^ 3 ^ 2 is 2 ^ 9 = 512.
static void doUnary(ExprDesc *desc)
{
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    int tok = iPeekToken();
    switch (tok) {
    case YVTK_MINUS:
        iNextToken();
        doUnary(desc);
        doRvalue(desc);
        iEmit(YVOP_OPR, YVTK_UMINUS);
        *desc = ExprDesc{};
        return;
    case YVTK_PLUS:
        iNextToken();
        doUnary(desc);
        return;
    case YVTK_NOT:
        iNextToken();
        doUnary(desc);
        doRvalue(desc);
        iEmit(YVOP_OPR, YVTK_NOT);
        *desc = ExprDesc{};
        return;
    case YVTK_INC:
    case YVTK_DEC:
        iNextToken();
        doPreincrement(desc, tok);
        return;
    case YVTK_AMP:
        iNextToken();
        doAddress(desc);
        return;
    case YVTK_NEW:
        iNextToken();
        doNew(desc);
        return;
    case YVTK_DELETE:
        iNextToken();
        doDelete(desc);
        return;
    default:
        break;
    }
    doPostFix(desc);
    int op;
    static const int powers[] = {YVTK_DOTPOW, YVTK_POW};
    while ((op = iMatchTokenArray(powers, 2)) != 0) {
        doRvalue(desc);
        iEmit(YVOP_PSH, 0);
        ExprDesc r;
        doUnary(&r);
        doRvalue(&r);
        iEmit(YVOP_OPR, op);
        *desc = ExprDesc{};
    }
}

// ---------------------------------------------------------------- postfix

namespace {

// obj.Class::f(...): the function is bound by index to the class defining it.
void doQualifiedMemberCall(ExprDesc *desc, const std::string &className)
{
    std::string fname = readMemberName();
    YvSymbol *cls = symFindClass(0, className.c_str(), iGlobalTop());
    if (!cls)
        return;
    YvSymbol *member = symDefinedFunctionMember(cls, fname.c_str(), 1);
    if (!member) {
        parseError(kErrMemberNotFound, fname.c_str());
        return;
    }
    doCallMember(fname, desc, false, member, symDefinedFunctionBase(cls, fname.c_str(), 1));
}

void doMemberAccess(ExprDesc *desc)
{
    if (isClassRef(desc))
        parseError(kErrObjectExpected, desc->symbol->name);
    std::string name = readMemberName();
    if (fMatchToken(YVTK_SCOPE)) {
        // The object is loaded before the class is looked up, so that a lookup that fails still
        // leaves a value in the slot.
        doRvalue(desc);
        doQualifiedMemberCall(desc, name);
        return;
    }
    doCallMember(name, desc, false, nullptr, nullptr);
}

void doCallMember(const std::string &name, ExprDesc *desc, bool objectLoaded, YvSymbol *member, YvSymbol *defClass)
{
    if (!objectLoaded)
        doRvalue(desc);
    // Builds three slots: the object, then the member's name or its index, then the defining class
    // where the member is known. An index is a position in defClass->val.functions, so member must
    // point into that very array. CAM's operand counts the written arguments only, not these
    // slots.
    iEmit(YVOP_PSH, 0);
    if (member && defClass)
        iEmit(YVOP_LTI, static_cast<int>(member - defClass->val.functions));
    else
        iEmit(YVOP_LIT, iStringLiteral(name));
    iEmit(YVOP_PSH, 0);
    if (member && defClass)
        iEmit(YVOP_LOD, iClassIndex(defClass));
    *desc = ExprDesc{};
    if (fMatchToken(YVTK_LPAREN)) {
        int argc = compileArguments(false);
        iEmit(YVOP_CAM, argc);
    } else {
        // Without a call the member is read at once by LMR. Its position is kept, because a later
        // store has to turn that read into a NOP.
        desc->memberRef = iEmit(YVOP_LMR, 0);
    }
}

void doCall(ExprDesc *desc)
{
    ParseState &ps = YvParseState();
    YvSymbol *fn = fIsGlobalFunctionRef(desc) ? desc->symbol : nullptr;
    const char *name = fn ? fn->name : nullptr;
    // An inline function is never loaded, so its first argument takes the slot that the function
    // would have had. A code of 0 means an ordinary call.
    int code = (fn && name && ps.fOptimize) ? iInlineCode(name) : 0;
    int argc;
    if (code) {
        argc = compileArguments(true);
        iEmit(YVOP_FNI, code);
    } else {
        doRvalue(desc);
        argc = compileArguments(false);
        int base = ps.iArrayBase;
        if (base != 0 && name) {
            // These take a position as their last argument, which is on top of the stack here:
            // sortbyc(x, 1) with base 1 passes 0.
            if (argc > 0 && inList(name, kBaseLastArgument)) {
                iEmit(YVOP_PSH, base);
                iEmit(YVOP_OPR, YVTK_MINUS);
            }
            if (inList(name, kBaseExtraArgument)) {
                iEmit(YVOP_PSH, base);
                // The base counts as an argument both for CAL and for the check below: dropc(x, 2)
                // with base 1 calls with three arguments.
                ++argc;
            }
        }
        iEmit(YVOP_CAL, argc);
        if (base != 0 && name && inList(name, kBaseResult)) {
            iEmit(YVOP_PSH, base);
            iEmit(YVOP_OPR, YVTK_PLUS);
        }
    }
    if (fn) {
        // A negative count comes from "..." in the parameter list and gives a minimum: -2 accepts
        // two or more arguments, while 2 accepts exactly two.
        int declared = fn->val.w1;
        bool ok = declared < 0 ? argc >= -declared : argc == declared;
        if (!ok)
            parseArgumentCountError(name, declared, argc);
    }
    *desc = ExprDesc{};
}

void doIndex(ExprDesc *desc)
{
    // Must be worked out before doRvalue clears the kind. XRS is emitted once, for the variable at
    // the root: in a[1][2] the second index finds an indexed kind and keeps the indexStart of the
    // first, so a store patches the one XRS.
    bool named = desc->symbol && desc->kind != 0 && !(desc->kind & (kKindIndex | kKindGaussIndex1 | kKindGaussIndex2));
    YvSymbol *symbol = desc->symbol;
    int indexStart = desc->indexStart;
    doRvalue(desc);
    if (named && indexStart == 0)
        indexStart = iEmit(YVOP_XRS, 0);
    if (fMatchToken(YVTK_RBRACKET)) {
        iEmit(YVOP_OPR, YVTK_BRACKETS);
    } else {
        // An omitted lower bound stays 0 and an omitted upper one stays YV_RANGE_TO_END; a bound
        // that is written overwrites its slot. Only written bounds are adjusted by the base: with
        // base 1, x[2:] gives 1 and YV_RANGE_TO_END.
        iEmit(YVOP_PSH, 0);
        if (iPeekToken() != YVTK_COLON)
            doIndexExpression();
        if (fMatchToken(YVTK_COLON)) {
            iEmit(YVOP_PSH, YV_RANGE_TO_END);
            if (iPeekToken() != YVTK_RBRACKET)
                doIndexExpression();
            iEmit(YVOP_OPR, YVTK_COLON);
        }
        needToken(YVTK_RBRACKET);
    }
    // The element is not loaded yet. The descriptor keeps the reference pending, so that the
    // caller can choose between a load and a store.
    desc->symbol = symbol;
    desc->kind = kKindIndex;
    desc->operand = 0;
    desc->indexStart = indexStart;
    desc->memberRef = 0;
}

void doAddress(ExprDesc *desc)
{
    doPrimary(desc, true, false);
    for (;;) {
        int tok = iPeekToken();
        if (tok == YVTK_LBRACKET) {
            iNextToken();
            doIndex(desc);
        } else if (tok == YVTK_LPAREN) {
            iNextToken();
            doCall(desc);
        } else if (tok == YVTK_DOT || tok == YVTK_ARROW) {
            iNextToken();
            std::string name = readMemberName();
            doRvalue(desc);
            iEmit(YVOP_PSH, 0);
            iEmit(YVOP_LIT, iStringLiteral(name));
            iEmit(YVOP_PSH, 0);
            *desc = ExprDesc{};
            desc->memberRef = iEmit(YVOP_LMR, -1);
        } else {
            break;
        }
    }
    needLvalue(desc);
    int count = iPcodeCount();
    PcodeInstr *last = PcodeAt(count - 1);
    // AMP has to stand before the load it applies to, as in OPR AMP, LOD x for &x. A member's LMR
    // has been emitted already, so it is taken back and put after the operator.
    if (desc->kind == 0 && desc->memberRef > 0 && last && last->op == YVOP_LMR) {
        setPcodeCount(count - 1);
        iEmit(YVOP_OPR, YVTK_AMP);
        iEmit(YVOP_LMR, -1);
    } else {
        iEmit(YVOP_OPR, YVTK_AMP);
        doLvalue(desc, kLoad, desc->operand);
    }
    *desc = ExprDesc{};
}

} // namespace

static void doPostFix(ExprDesc *desc)
{
    CompilerState &st = YvCompilerState();
    // The permission is used up by the first operand read. It must be cleared before doPrimary, or
    // names deeper in the same statement could be taken for labels.
    bool labelAllowed = st.fLabelAllowed;
    st.fLabelAllowed = false;
    doPrimary(desc, false, labelAllowed);
    for (;;) {
        int tok = iPeekToken();
        switch (tok) {
        case YVTK_LPAREN:
            iNextToken();
            doCall(desc);
            break;
        case YVTK_LBRACKET:
            iNextToken();
            doIndex(desc);
            break;
        case YVTK_ARROW:
        case YVTK_DOT:
            iNextToken();
            doMemberAccess(desc);
            break;
        case YVTK_INC:
        case YVTK_DEC:
            iNextToken();
            doPostincrement(desc, tok);
            break;
        case YVTK_TRANSPOSE:
        case YVTK_DOTTRANSPOSE:
            iNextToken();
            doRvalue(desc);
            iEmit(YVOP_OPR, tok);
            *desc = ExprDesc{};
            break;
        default:
            return;
        }
    }
}

// ---------------------------------------------------------------- names

namespace {

bool fDoDataMemberReference(const char *name, ExprDesc *desc)
{
    const CompilerState &st = YvCompilerState();
    YvSymbol *cls = CurrentClass();
    if (!cls)
        return false;
    YvSymbol *m = symDefinedDataMember(cls, name);
    if (!m)
        return false;
    int pos = static_cast<int>(m - cls->val.members);
    desc->symbol = m;
    desc->operand = pos;
    if (m->val.type & YVF_STATIC) {
        // Inherited members come first in a class, so a position below the base's member count
        // belongs to the base. With a base of three members, position 2 is the base's and position
        // 3 is the class's own. The walk goes up until this no longer holds, so that every derived
        // class reaches the static member in one record.
        YvSymbol *owner = cls;
        while (owner->val.w2 >= 0 && pos < SymAt(owner->val.w2)->val.w1)
            owner = SymAt(owner->val.w2);
        iEmit(YVOP_LOD, iClassIndex(owner));
        desc->kind = kKindMember;
        return true;
    }
    if (st.fStaticMember)
        parseError(kErrStaticAccess, name);
    iEmit(YVOP_LAP, 0);
    desc->kind = kKindMember;
    // A constant member can be assigned in a constructor only, so elsewhere the flag is set for
    // needLvalue to refuse it.
    if ((m->val.type & YVF_CONST) && !st.fConstructor)
        desc->kind |= YVF_CONST;
    return true;
}

bool fDoFunctionMemberReference(const char *name, ExprDesc *desc)
{
    const CompilerState &st = YvCompilerState();
    YvSymbol *cls = CurrentClass();
    if (!cls)
        return false;
    YvSymbol *m = symDefinedFunctionMember(cls, name, 1);
    if (!m)
        return false;
    if (st.fStaticMember && !(m->val.type & YVF_STATIC))
        parseError(kErrStaticAccess, name);
    iEmit(YVOP_LAP, 0);
    *desc = ExprDesc{};
    // A virtual function is left to be found by name in the object at run time, as a derived class
    // may replace it. Any other is bound now by its index in the class that defines it.
    if (m->val.type & YVF_VIRTUAL)
        doCallMember(name, desc, true, nullptr, nullptr);
    else
        doCallMember(name, desc, true, m, symDefinedFunctionBase(cls, name, 1));
    return true;
}

// Implicit declaration of an unknown name where the dialect allows it.
YvSymbol *implicitDeclare(const std::string &name, bool address)
{
    const CompilerState &st = YvCompilerState();
    int next = iPeekToken();
    if (st.fDebugExpression) {
        // In a debug expression a new name is entered only where it is assigned or its address is
        // taken; any other unknown name returns null and is reported by the caller.
        if (address || next == YVTK_ASSIGN)
            return symAdd(iSymTop(), name.c_str(), 0);
        return nullptr;
    }
    bool variable = fNameReadsAsVariable(next, address);
    if (st.fImplicitGlobals || (st.fImplicitFunctions && (next == YVTK_LPAREN || address))) {
        // A variable starts with YVF_NULL, which doLvalue uses to report a read before the first
        // assignment. A function starts as declared only, for a definition to complete.
        uint32_t word = variable ? (YVF_GLOBAL | YVF_NULL | YVT_INT) : (YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION);
        return YvSymAppendGlobal(name.c_str(), word);
    }
    return nullptr;
}

void doGlobalReference(ExprDesc *desc, const std::string &name, bool useNamespace, bool address)
{
    const std::string &ns = YvParseState().sNamespace;
    YvSymbol *s = nullptr;
    if (useNamespace && !ns.empty() && name.find(':') == std::string::npos)
        s = symDefined(0, (ns + "::" + name).c_str(), iGlobalTop());
    if (!s)
        s = symDefined(0, name.c_str(), iGlobalTop());
    if (!s)
        s = implicitDeclare(name, address);
    if (!s) {
        parseError(kErrUndeclared, name.c_str());
        s = YvSymAppendGlobal(name.c_str(), 0);
        if (!s)
            return;
    }
    if (s->val.type == 0) {
        // A name entered by an error, now or earlier: reported once.
        desc->symbol = s;
        desc->kind = YVF_GLOBAL;
        desc->operand = iSymIndex(s);
        return;
    }
    uint32_t w = s->val.type;
    // A constant integer is replaced by its value, and the emptied descriptor makes an assignment
    // to it an error. Null and extern constants are left out, since they have no value here to
    // insert.
    if ((w & YVF_CONST) && (w & YVT_MASK) == YVT_INT && !(w & (YVF_NULL | YVF_EXTERN))) {
        iEmit(YVOP_LTI, s->val.w1);
        *desc = ExprDesc{};
        return;
    }
    if (symIsClassRecord(s))
        parseError(kErrExpected, SYvTokenName(YVTK_SCOPE));
    setGlobalRef(desc, s);
}

// Class::f(...) outside an object expression.
void doClassQualified(ExprDesc *desc, YvSymbol *cls)
{
    std::string fname = readMemberName();
    YvSymbol *member = symDefinedFunctionMember(cls, fname.c_str(), 1);
    if (!member) {
        parseError(kErrMemberNotFound, fname.c_str());
        *desc = ExprDesc{};
        return;
    }
    YvSymbol *defClass = symDefinedFunctionBase(cls, fname.c_str(), 1);
    bool throughThis = false;
    // Finds out whether cls is the class of the member being compiled or one of its bases. If so,
    // as with Base::f() inside a derived class, the call goes to the current object; if not, the
    // class record stands in for the object and the function must be static.
    for (YvSymbol *c = CurrentClass(); c && YvCompilerState().pMember;) {
        if (c == cls) {
            throughThis = true;
            break;
        }
        c = c->val.w2 >= 0 ? SymAt(c->val.w2) : nullptr;
    }
    *desc = ExprDesc{};
    if (throughThis) {
        iEmit(YVOP_LAP, 0);
    } else {
        iEmit(YVOP_LOD, iClassIndex(cls));
        if (!(member->val.type & YVF_STATIC))
            parseError(kErrNotStatic, fname.c_str());
    }
    doCallMember(fname, desc, true, member, defClass);
}

void doPlainIdentifier(ExprDesc *desc, const std::string &name, bool address)
{
    if (fMatchToken(YVTK_SCOPE)) {
        YvSymbol *cls = nullptr;
        const std::string &ns = YvParseState().sNamespace;
        if (!ns.empty())
            cls = symIsClass(0, (ns + "::" + name).c_str(), iGlobalTop());
        if (!cls)
            cls = symIsClass(0, name.c_str(), iGlobalTop());
        if (cls) {
            doClassQualified(desc, cls);
            return;
        }
        // The first part is no class, so it is taken for a namespace. For A::B::f the name "A::B"
        // is then tried as a class; if it is none, the joined name is looked up as a global
        // without adding the current namespace.
        std::string full = name + "::" + readMemberName();
        if (iPeekToken() == YVTK_SCOPE) {
            YvSymbol *nsClass = symIsClass(0, full.c_str(), iGlobalTop());
            if (nsClass) {
                iNextToken();
                doClassQualified(desc, nsClass);
                return;
            }
        }
        doGlobalReference(desc, full, false, address);
        return;
    }
    std::string n = name;
    // The order is the scope rule: locals, arguments, data members, member functions, and globals
    // last. A lookup that fails emits nothing, and the first that succeeds ends the search, so the
    // tests can follow each other like this.
    if (fLocalOrArgumentReference(n.c_str(), desc, false) || fDoDataMemberReference(n.c_str(), desc) ||
        fDoFunctionMemberReference(n.c_str(), desc))
        return;
    doGlobalReference(desc, n, true, address);
}

void doThis(ExprDesc *desc)
{
    const CompilerState &st = YvCompilerState();
    if (!CurrentClass() || !st.pMember || st.fStaticMember) {
        parseError(kErrNeedNonStaticMember, SYvTokenName(YVTK_THIS));
        *desc = ExprDesc{};
        return;
    }
    int tok = iPeekToken();
    if (tok == YVTK_ARROW || tok == YVTK_DOT) {
        iNextToken();
        std::string name = readMemberName();
        if (fMatchToken(YVTK_SCOPE)) {
            iEmit(YVOP_LAP, 0);
            *desc = ExprDesc{};
            doQualifiedMemberCall(desc, name);
            return;
        }
        if (fDoDataMemberReference(name.c_str(), desc) || fDoFunctionMemberReference(name.c_str(), desc))
            return;
        parseError(kErrUndeclaredMember, name.c_str());
        *desc = ExprDesc{};
        return;
    }
    // parseParameters enters "this" as the first argument of a member function, so it lies at
    // iArgBase. It is entered as constant, which makes an assignment to it an error.
    setArgumentRef(desc, SymAt(st.iArgBase));
}

// The temporary "$t1" of a multiple assignment: a global where one is
// known, else a local of the function being compiled. A line typed at a
// debugger stop finds the global made for it (the stopped frame has no
// slot to spare).
ExprDesc multipleAssignmentTemporary()
{
    CompilerState &st = YvCompilerState();
    ExprDesc tmp;
    if (YvSymbol *g = symDefined(0, "$t1", iGlobalTop())) {
        setGlobalRef(&tmp, g);
    } else if (st.fInFunction && !st.fFrameFixed) {
        YvSymbol *l = symDefined(st.iArgTop, "$t1", iSymTop());
        if (!l)
            l = symAdd(st.iBlockMark, "$t1", 0);
        setAddedLocalRef(&tmp, l);
    } else {
        setGlobalRef(&tmp, YvSymAppendGlobal("$t1", YVF_GLOBAL | YVT_INT));
    }
    return tmp;
}

// [t1, t2, ...] = value.
void doMultipleAssignment(ExprDesc *desc)
{
    compileMultipleAssignment(multipleAssignmentTemporary, doUnary, YVTK_RBRACKET, doAssignment);
    *desc = ExprDesc{};
}

void doArrayConstant()
{
    // The array is built in one slot: every element is computed in a slot above it, passed through
    // the RBRACE operator and joined on with BAR. An empty pair of braces ends after the NTP.
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_NTP, 5);
    if (fMatchToken(YVTK_RBRACE))
        return;
    do {
        iEmit(YVOP_PSH, 0);
        ExprDesc e;
        doAssignment(&e);
        doRvalue(&e);
        iEmit(YVOP_OPR, YVTK_RBRACE);
        iEmit(YVOP_OPR, YVTK_BAR);
    } while (fMatchToken(YVTK_COMMA));
    needToken(YVTK_RBRACE);
}

// Tokens that close an enclosing construct. doPrimary hands them back after an error, so that the
// code waiting for them still finds them.
bool isRecoveryToken(int tok)
{
    return tok == YVTK_SEMICOLON || tok == YVTK_RBRACE || tok == YVTK_RPAREN || tok == YVTK_RBRACKET || tok == YVTK_EOF;
}

} // namespace

static void doPrimary(ExprDesc *desc, bool address, bool labelAllowed)
{
    *desc = ExprDesc{};
    int tok = iNextToken();
    if (fCompileLiteral(tok, true))
        return;
    switch (tok) {
    case YVTK_ARRAY:
    case YVTK_DOUBLE:
    case YVTK_INT:
    case YVTK_MATRIX:
    case YVTK_STRING: {
        if (!fMatchToken(YVTK_LPAREN)) {
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            return;
        }
        ExprDesc a;
        doAssignment(&a);
        doRvalue(&a);
        needToken(YVTK_RPAREN);
        iEmit(YVOP_OPR, tok);
        return;
    }
    case YVTK_SCOPE:
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            return;
        }
        doGlobalReference(desc, STokenText(), false, address);
        return;
    case YVTK_DOT: {
        if (iNextToken() == YVTK_IDENT) {
            std::string word = STokenText();
            // These two constants reach the parser as a dot followed by a name, so they are
            // recognised here and not in the scanner.
            if (word == "NaN") {
                iEmit(YVOP_LIT, iLiteralDouble(DNaN()));
                return;
            }
            if (word == "Inf") {
                iEmit(YVOP_LIT, iLiteralDouble(DInf()));
                return;
            }
        }
        parseError(kErrOutOfPlace, SYvScanText());
        return;
    }
    case YVTK_LBRACE:
        doArrayConstant();
        return;
    // "<" can open a matrix constant here because an operand is expected; as a comparison it is
    // read by doLe, after a left operand.
    case YVTK_LT: {
        YvValue m{};
        vDoMatrixConstant(&m);
        iEmit(YVOP_LIT, iPushLiteralValue(&m));
        return;
    }
    case YVTK_LPAREN:
        // The descriptor is passed on as it is, so parentheses do not turn a variable into a mere
        // value.
        doComma(desc);
        needToken(YVTK_RPAREN);
        return;
    case YVTK_THIS:
        doThis(desc);
        return;
    case YVTK_LBRACKET:
        doMultipleAssignment(desc);
        return;
    case YVTK_TILDE: {
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            return;
        }
        doPlainIdentifier(desc, "~" + STokenText(), address);
        return;
    }
    case YVTK_IDENT: {
        std::string name = STokenText();
        if (fReadLabel(name, labelAllowed))
            return;
        doPlainIdentifier(desc, name, address);
        return;
    }
    default:
        parseError(kErrOutOfPlace, SYvTokenName(tok));
        if (isRecoveryToken(tok))
            setPeekedToken(tok);
        return;
    }
}

// ---------------------------------------------------------------- shared with the GAUSS dialect

static void compileNumber(int tok, const std::string &text, bool wholeDoublesInline)
{
    if (tok == YVTK_HEXDBLCONST) {
        iEmit(YVOP_LIT, iLiteralDouble(DHexToDouble(text.c_str())));
        return;
    }
    if (tok == YVTK_INTCONST) {
        // An integer outside the 32-bit range becomes a double literal: 2147483647 is emitted
        // inline, 2147483648 is not. A text too long for strtoll comes back as its limit, which is
        // out of range as well.
        long long v = std::strtoll(text.c_str(), nullptr, 10);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            iEmit(YVOP_LTI, static_cast<int>(v));
            return;
        }
    } else if (wholeDoublesInline) {
        double d = std::strtod(text.c_str(), nullptr);
        // A whole double such as 3.0 goes inline as LTD 3, while 2.5 needs a literal. The range
        // test must come before the cast, which is undefined for values that an int cannot hold.
        if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0) {
            iEmit(YVOP_LTD, static_cast<int>(d));
            return;
        }
    }
    iEmit(YVOP_LIT, iPushLiteral(kLitDouble, text.c_str(), 0));
}

// Returns false, with nothing emitted, when tok starts no literal, so the caller can go on to its
// own cases.
bool fCompileLiteral(int tok, bool wholeDoublesInline)
{
    switch (tok) {
    case YVTK_INTCONST:
    case YVTK_DBLCONST:
    case YVTK_HEXDBLCONST:
        compileNumber(tok, STokenText(), wholeDoublesInline);
        return true;
    case YVTK_STRCONST:
        iEmit(YVOP_LIT, iStringLiteral(SStringTokenBytes()));
        return true;
    // A quote where an operand is expected cannot be a transpose, so the scanner is asked to read
    // on to the closing quote and the resulting text is compiled as an integer.
    case YVTK_TRANSPOSE:
        IYvScanGetSingleQuotedString();
        compileNumber(YVTK_INTCONST, STokenText(), wholeDoublesInline);
        return true;
    default:
        return false;
    }
}

namespace {

// Whether a target is a variable as a whole (a global, an argument, a
// local), whose store cannot fail once the value is at hand; an indexed or
// member target's store may fail.
bool isWholeVariable(const ExprDesc &t)
{
    return (t.kind & (YVF_GLOBAL | YVF_ARG)) ||
        (t.kind != 0 && !(t.kind & (kKindIndex | kKindGaussIndex1 | kKindGaussIndex2 | kKindMember)));
}

// A target of a multiple assignment that is a whole variable: its store
// waits until the targets after it are read.
struct WaitingStore {
    ExprDesc target;
    int element;
};

// Element `element` of the temporary into the variable; with undo, the
// variable's value goes to the undo log first, to be put back should a
// later target fail.
void storeElement(const ExprDesc &tmp, const WaitingStore &w, bool undo)
{
    // Works on copies of both descriptors, so the temporary can be loaded again for the next
    // target. UND has to come before the store, while the old value is still in the variable.
    ExprDesc from = tmp;
    doLvalue(&from, kLoad, from.operand);
    iEmit(YVOP_XMV, w.element);
    ExprDesc t = w.target;
    if (t.kind & YVF_GLOBAL)
        t.symbol = SymAt(t.operand); // the table may have moved meanwhile
    if (undo)
        iEmit(YVOP_UND, 1);
    doLvalue(&t, kStore, t.operand);
}

// Moves the code from `from` on up by the stores of the waiting targets,
// which go before it with undo: a later target that fails puts their
// variables back. Jumps within the moved code move with it.
int storeWaitingBefore(int from, const ExprDesc &tmp, std::vector<WaitingStore> &waiting)
{
    std::vector<PcodeInstr> moved;
    for (int k = from; k < iPcodeCount(); ++k)
        moved.push_back(*PcodeAt(k));
    const int end = iPcodeCount();
    setPcodeCount(from);
    for (const WaitingStore &w : waiting)
        storeElement(tmp, w, true);
    const int saved = static_cast<int>(waiting.size());
    waiting.clear();
    const int delta = iPcodeCount() - from;
    bool jumps = false;
    for (PcodeInstr ins : moved) {
        // Only a jump that lands within the moved code is changed. With the code at 40 to 46 and
        // four instructions put before it, a jump to 44 becomes 48. The instructions are appended
        // directly, not emitted, so that none is folded and the offsets stay right.
        if (IsJumpOpcode(ins.op) && ins.arg >= from && ins.arg <= end) {
            ins.arg += delta;
            jumps = true;
        }
        iAppendPcode(static_cast<int>(ins.op), ins.arg);
    }
    // Cutting the code back lowered the recorded jump target to the cut, so it is set again;
    // otherwise the next instruction could be fused with one that a moved jump lands on.
    if (jumps)
        iMarkJumpTarget();
    return saved;
}

} // namespace

// The targets are read and stored in their order. A target that is a whole
// variable cannot fail to be stored; one that is indexed or a member may
// (an index out of range, a part of another shape, no object). So that a
// failing one leaves the variables before it as they were, their stores
// wait until the next target is read: before one that may fail they go
// through the undo log (UND 1), which gives the old values back when the
// statement ends in an error and drops them (UND -k) when it ends well.
void compileMultipleAssignment(ExprDesc (*temporary)(), LevelFn target, int close, LevelFn value)
{
    CompilerState &st = YvCompilerState();
    if (st.fMultipleAssign)
        parseError(kErrNestedMultiple, nullptr);
    bool saved = st.fMultipleAssign;
    st.fMultipleAssign = true;
    ExprDesc tmp = temporary();
    // The targets stand before the value in the source but need it first, so the code is threaded
    // with jumps: go to the value, compute it, store it in the temporary, jump back to takeOut,
    // store the targets, then jump to the end.
    int toValue = iEmit(YVOP_JMP, 0);
    int takeOut = iHere();
    int i = 0, undone = 0;
    std::vector<WaitingStore> waiting;
    do {
        ExprDesc t;
        const int from = iPcodeCount();
        target(&t);
        needLvalue(&t);
        if (isWholeVariable(t) && iPcodeCount() == from) {
            if ((t.kind & YVF_GLOBAL) && t.symbol)
                t.symbol->val.type &= ~YVF_NULL; // assigned from here on, as by its store
            waiting.push_back({t, i++});
            continue;
        }
        if (!waiting.empty()) {
            const int delta = iPcodeCount() - from;
            undone += storeWaitingBefore(from, tmp, waiting);
            // The length of the inserted stores, without the target's own code. With from = 40,
            // five instructions for the target and four inserted, the count is 49 and the shift is
            // 4. indexStart and memberRef are code positions that the store below may patch, so
            // they must move too.
            const int shift = iPcodeCount() - from - delta;
            if (t.indexStart >= from)
                t.indexStart += shift;
            if (t.memberRef >= from)
                t.memberRef += shift;
        }
        doLvalue(&t, kPush, t.operand);
        ExprDesc source = tmp;
        doLvalue(&source, kLoad, source.operand);
        iEmit(YVOP_XMV, i++);
        doLvalue(&t, kStore, t.operand);
    } while (fMatchToken(YVTK_COMMA));
    // Nothing that can fail follows these stores, so they need no undo.
    for (const WaitingStore &w : waiting)
        storeElement(tmp, w, false);
    if (undone > 0)
        iEmit(YVOP_UND, -undone);
    // The first take checks that the value holds an element for every
    // target: one that holds too few assigns none of them.
    if (i > 1) {
        // The first XMV in the code takes element 0, so its operand is free to carry the count:
        // three targets give XMV -3, XMV 1, XMV 2. With a single target the operand stays 0.
        for (int k = takeOut; k < iPcodeCount(); ++k) {
            if (PcodeAt(k)->op == YVOP_XMV) {
                patchOp(k, YVOP_XMV, -i);
                break;
            }
        }
    }
    int toEnd = iEmit(YVOP_JMP, 0);
    needToken(close);
    needToken(YVTK_ASSIGN);
    landChain(toValue);
    ExprDesc v;
    value(&v);
    doRvalue(&v);
    ExprDesc t = tmp;
    doLvalue(&t, kStore, t.operand);
    iEmit(YVOP_JMP, takeOut);
    landChain(toEnd);
    // Overwrites the temporary, so that it does not hold on to the assigned value after the
    // statement, and leaves 0 in the slot.
    iEmit(YVOP_LTI, 0);
    doLvalue(&t, kStore, t.operand);
    st.fMultipleAssign = saved;
}
