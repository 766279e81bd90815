// Expressions of the GAUSS dialect: its 23 levels of operators, 1-based
// indexing, calls and names, compiled into the language's p-code.  Operators
// without an opcode become calls of support functions of the GAUSS support
// source.
#include <string>

#include "compiler/gauss_internal.h"
#include "image/keywords.h"
#include "yvscan.h"
#include "yvsource.h"

// Compiles one expression by recursive descent: each level parses its left operand with the next
// tighter level, then loops over its own operators and emits p-code as it goes. A value under work
// sits in one slot, and PSH saves it on the stack while the right operand is compiled. An ExprDesc
// describes a reference not yet loaded; doRvalue turns it into a loaded value, and a reference
// that met no operator stays assignable for doGaussAssignment. Three pieces of file state pass
// between levels: the record of a skipped blank, a sign held over for the next item, and a literal
// compiled ahead.
static void doGaussPostFix(ExprDesc *desc);
static void doGaussPrimary(ExprDesc *desc);

namespace {

// Counts the rows before the "$$$" end mark and is the length given to the binary search. A new
// row must go in at its sorted place and raise this count, or the table no longer fits its array.
constexpr int kGaussInlineCount = 12;

// Sorted by name: searched by binary search.
const KeywordRow s_GaussInlinetab[kGaussInlineCount + 1] = {
    {"gauss::abs", YVFN_FABS},    {"gauss::ceil", YVFN_CEIL}, {"gauss::cos", YVFN_COS},   {"gauss::exp", YVFN_EXP},
    {"gauss::floor", YVFN_FLOOR}, {"gauss::ln", YVFN_LOG},    {"gauss::log", YVFN_LOG10}, {"gauss::round", YVFN_ROUND},
    {"gauss::sin", YVFN_SIN},     {"gauss::sqrt", YVFN_SQRT}, {"gauss::tan", YVFN_TAN},   {"gauss::trunc", YVFN_TRUNC},
    {"$$$", YVTK_NOTOKEN},
};

// Blanks are tokens only inside index lists, matrix constants and print
// items; a bracketed part switches them off and back.
class SpaceModeOff {
public:
    // The old mode is kept rather than assumed, so parentheses inside an index list inside
    // parentheses each restore what surrounded them, also on an early return.
    SpaceModeOff() : saved_(YvGetSpaceMode()) { YvSetSpaceMode(0); }
    ~SpaceModeOff() { YvSetSpaceMode(saved_); }
    SpaceModeOff(const SpaceModeOff &) = delete;
    SpaceModeOff &operator=(const SpaceModeOff &) = delete;

private:
    int saved_;
};

// Reads the next token that is not a blank.
int nextSolidToken()
{
    skipGaussSpaces();
    return iNextToken();
}

bool matchSolid(int code)
{
    skipGaussSpaces();
    return fMatchToken(code) != 0;
}

int matchSolidArray(const int *codes, int n)
{
    skipGaussSpaces();
    return iMatchTokenArray(codes, n);
}

// The token peeked after skipGaussSpaces consumed blanks: where it was read.
unsigned long long s_blankScanned = 0;
// Once set this stays set; an old record expires because its token count no longer equals the
// current one.
bool s_blankValid = false;
// A sign that ended an item in space mode and begins the next one.
int s_pendingSign = 0;

bool fBlankBeforePeeked()
{
    const ParseState &ps = YvParseState();
    // All three parts are needed: a blank was skipped, a token is still waiting, and nothing has
    // been scanned since. Consuming the token therefore ends the record, so callers must ask
    // before they match.
    return s_blankValid && ps.iPeekedToken != 0 && ps.cTokensScanned == s_blankScanned;
}

// Left operand loaded, then the right one from next, then OPR op.
void binaryOperator(ExprDesc *desc, LevelFn next, int op, int operandFni)
{
    doRvalue(desc);
    if (operandFni)
        iEmit(YVOP_FNI, operandFni);
    // PSH n pushes the slot and puts n into it, so the left value is out of the way before the
    // right operand fills the slot. The same step with a nonzero n supplies a constant operand
    // elsewhere.
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    next(&r);
    doRvalue(&r);
    if (operandFni)
        iEmit(YVOP_FNI, operandFni);
    iEmit(YVOP_OPR, op);
    *desc = ExprDesc{};
}

// Both operands cast to arrays, then OPR op: the string array operators.
void arrayOperator(ExprDesc *desc, LevelFn next, int op)
{
    doRvalue(desc);
    iEmit(YVOP_OPR, YVTK_ARRAY);
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    next(&r);
    doRvalue(&r);
    iEmit(YVOP_OPR, YVTK_ARRAY);
    iEmit(YVOP_OPR, op);
    *desc = ExprDesc{};
}

void binaryLevel(ExprDesc *desc, LevelFn next, const int *ops, int n, int operandFni)
{
    next(desc);
    int op;
    // The result becomes the left operand of the next round, so chains group from the left: "a < b
    // < c" compares the result of a < b with c.
    while ((op = matchSolidArray(ops, n)) != 0)
        binaryOperator(desc, next, op, operandFni);
}

// A support-function operator: the function goes below the left operand.
void supportCall(ExprDesc *desc, LevelFn next, const char *fn, int code, int castOp)
{
    doRvalue(desc);
    if (castOp)
        iEmit(YVOP_OPR, castOp);
    iEmit(YVOP_PSH, 0);
    // The operator is known only after its left operand has been compiled, too late to load the
    // function first. The left value is pushed, the function loaded into the slot, and EXC
    // exchanges the two; the next PSH then puts the left value above the function as its first
    // argument.
    loadGaussSupport(fn);
    iEmit(YVOP_EXC, 0);
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    next(&r);
    doRvalue(&r);
    if (castOp)
        iEmit(YVOP_OPR, castOp);
    // A nonzero code travels as a third argument, which lets one support function serve six
    // comparisons. With code 0 the right operand is still in the slot and the call has two
    // arguments.
    if (code) {
        iEmit(YVOP_PSH, code);
        iEmit(YVOP_CAL, 3);
    } else {
        iEmit(YVOP_CAL, 2);
    }
    *desc = ExprDesc{};
}

int comparisonCode(int tok)
{
    // A whole comparison and its dotted form share a code, for the caller has already chosen
    // between two support functions. The callers pass only tokens from their own lists, so the
    // default stands for "not equal".
    switch (tok) {
    case YVTK_G_STRLT:
    case YVTK_G_DOTSTRLT:
        return '<';
    case YVTK_G_STRLE:
    case YVTK_G_DOTSTRLE:
        return 'l';
    case YVTK_G_STREQ:
    case YVTK_G_DOTSTREQ:
        return '=';
    case YVTK_G_STRGE:
    case YVTK_G_DOTSTRGE:
        return 'g';
    case YVTK_G_STRGT:
    case YVTK_G_DOTSTRGT:
        return '>';
    default:
        return '!';
    }
}

// (a != 0) and (b != 0) compared: eqv and xor, whole or element-wise.
void logicalCompare(ExprDesc *desc, LevelFn next, int ne, int eq, bool isXor, bool scalarCheck)
{
    // Each side is first reduced to its truth value, since unequal nonzero numbers are both true.
    // With a = 5 and b = 3, eqv compares 1 with 1 and holds. Xor adds the truth values and
    // compares the sum with 1: 5 and 0 give 1 and hold, 5 and 3 give 2 and do not.
    doRvalue(desc);
    if (scalarCheck)
        iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_OPR, ne);
    iEmit(YVOP_PSH, 0);
    ExprDesc r;
    next(&r);
    doRvalue(&r);
    if (scalarCheck)
        iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_OPR, ne);
    if (isXor) {
        iEmit(YVOP_OPR, YVTK_PLUS);
        iEmit(YVOP_PSH, 1);
    }
    iEmit(YVOP_OPR, eq);
    *desc = ExprDesc{};
}

void levelUnaryRef(ExprDesc *d) { doGaussUnary(d); }

void levelMul(ExprDesc *d)
{
    static const int ops[] = {YVTK_MUL, YVTK_DOTMUL, YVTK_DOTDIV, YVTK_KRON, YVTK_G_HDIRPROD, YVTK_DIV};
    doGaussUnary(d);
    int op;
    while ((op = matchSolidArray(ops, 6)) != 0) {
        // Division goes through a support function that receives both operands unconverted; the
        // other operators here continue below with operands cast to double.
        if (op == YVTK_DIV) {
            supportCall(d, levelUnaryRef, "gauss::__opdivide__", 0, 0);
            continue;
        }
        doRvalue(d);
        // Both sides are cast before the operator, because operands can be ints: the counter of a
        // for loop is one.
        iEmit(YVOP_OPR, YVTK_INT2DBL);
        iEmit(YVOP_PSH, 0);
        ExprDesc r;
        doGaussUnary(&r);
        doRvalue(&r);
        iEmit(YVOP_OPR, YVTK_INT2DBL);
        iEmit(YVOP_OPR, op);
        *d = ExprDesc{};
    }
}
void levelPercent(ExprDesc *d)
{
    static const int ops[] = {YVTK_PERCENT};
    // The right operand comes from levelMul, so "%" binds more loosely than "*": 7 % 2 * 3
    // compiles as 7 % (2 * 3).
    binaryLevel(d, levelMul, ops, 1, 0);
}
void levelPlus(ExprDesc *d)
{
    static const int ops[] = {YVTK_PLUS, YVTK_MINUS, YVTK_G_STRPLUS};
    levelPercent(d);
    int op;
    while (true) {
        skipGaussSpaces();
        // Must be asked before the match below, which consumes the sign and with it the record of
        // the blank.
        bool blankBefore = fBlankBeforePeeked();
        op = iMatchTokenArray(ops, 3);
        if (!op)
            break;
        // With blanks significant, "a -b" is two items: a sign after a blank
        // and directly before its operand starts the next one.
        if (blankBefore && op != YVTK_G_STRPLUS && iPeekToken() != YVTK_G_SPACE) {
            // The sign is already consumed, so it is kept here for doGaussUnary, which applies it
            // to the item that follows. In space mode "a -b" leaves this way, while "a - b" and
            // "a-b" go on as subtractions.
            s_pendingSign = op;
            break;
        }
        binaryOperator(d, levelPercent, op, 0);
    }
}
void levelTilde(ExprDesc *d)
{
    static const int ops[] = {YVTK_TILDE};
    levelPlus(d);
    while (matchSolidArray(ops, 1))
        binaryOperator(d, levelPlus, YVTK_TILDE, YVFN_STRING_TO_DOUBLE);
}
void levelBar(ExprDesc *d)
{
    static const int ops[] = {YVTK_BAR};
    levelTilde(d);
    // Columns are joined one level below rows, so 1~2|3~4 becomes (1~2)|(3~4), a 2 x 2 matrix.
    while (matchSolidArray(ops, 1))
        binaryOperator(d, levelTilde, YVTK_BAR, YVFN_STRING_TO_DOUBLE);
}
void levelStrTilde(ExprDesc *d)
{
    static const int ops[] = {YVTK_G_STRTILDE};
    levelBar(d);
    while (matchSolidArray(ops, 1))
        arrayOperator(d, levelBar, YVTK_G_STRTILDE);
}
void levelStrBar(ExprDesc *d)
{
    static const int ops[] = {YVTK_G_STRBAR};
    levelStrTilde(d);
    // The operator emitted is the plain YVTK_BAR that levelBar also uses; the difference lies in
    // the operands, which are cast to arrays here instead of being converted from strings to
    // doubles.
    while (matchSolidArray(ops, 1))
        arrayOperator(d, levelStrTilde, YVTK_BAR);
}
void levelDotRel(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTEQ, YVTK_DOTNE, YVTK_DOTLT, YVTK_DOTLE, YVTK_DOTGT, YVTK_DOTGE};
    binaryLevel(d, levelStrBar, ops, 6, 0);
}
void levelDotNot(ExprDesc *d)
{
    // The operand is parsed by this same level, so the negation covers any comparison after it:
    // ".not a .== b" negates the whole comparison. The recursive call has also consumed the string
    // comparisons, which is why this branch can return at once.
    if (matchSolid(YVTK_G_DOTNOT)) {
        levelDotNot(d);
        doRvalue(d);
        iEmit(YVOP_OPR, YVTK_NOT);
        *d = ExprDesc{};
        return;
    }
    levelDotRel(d);
    static const int ops[] = {YVTK_G_DOTSTRLT, YVTK_G_DOTSTRLE, YVTK_G_DOTSTREQ,
                              YVTK_G_DOTSTRGE, YVTK_G_DOTSTRGT, YVTK_G_DOTSTRNE};
    int op;
    while ((op = matchSolidArray(ops, 6)) != 0)
        supportCall(d, levelDotRel, "gauss::__opdollardot__", comparisonCode(op), 0);
}
void levelDotAnd(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTANDAND};
    binaryLevel(d, levelDotNot, ops, 1, 0);
}
void levelDotOr(ExprDesc *d)
{
    static const int ops[] = {YVTK_DOTOROR};
    binaryLevel(d, levelDotAnd, ops, 1, 0);
}
void levelDotXor(ExprDesc *d)
{
    levelDotOr(d);
    while (matchSolid(YVTK_G_DOTXOR))
        logicalCompare(d, levelDotOr, YVTK_DOTNE, YVTK_DOTEQ, true, false);
}
void levelDotEqv(ExprDesc *d)
{
    levelDotXor(d);
    while (matchSolid(YVTK_G_DOTEQV))
        logicalCompare(d, levelDotXor, YVTK_DOTNE, YVTK_DOTEQ, false, false);
}
void levelRel(ExprDesc *d)
{
    static const int ops[] = {YVTK_EQ, YVTK_NE, YVTK_LT, YVTK_LE, YVTK_GT, YVTK_GE};
    binaryLevel(d, levelDotEqv, ops, 6, 0);
}
void levelNot(ExprDesc *d)
{
    if (matchSolid(YVTK_NOT)) {
        levelNot(d);
        doRvalue(d);
        // Unlike its element-wise counterpart, this operator accepts only a scalar, so the check
        // must come before the negation.
        iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
        iEmit(YVOP_OPR, YVTK_NOT);
        *d = ExprDesc{};
        return;
    }
    levelRel(d);
    static const int ops[] = {YVTK_G_STRLT, YVTK_G_STRLE, YVTK_G_STREQ, YVTK_G_STRGE, YVTK_G_STRGT, YVTK_G_STRNE};
    int op;
    while ((op = matchSolidArray(ops, 6)) != 0)
        supportCall(d, levelRel, "gauss::__opdollar__", comparisonCode(op), 0);
}
// and / or: short-circuit chains, every operand checked to be a scalar.
void levelAnd(ExprDesc *d)
{
    levelNot(d);
    // Without the operator nothing is loaded or checked, so a plain name or a matrix passes
    // through unchanged and can still be assigned to.
    if (!matchSolid(YVTK_ANDAND))
        return;
    int chain = 0;
    do {
        doRvalue(d);
        iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
        // Each jump holds the index of the one before it as its operand, 0 ending the list. The
        // target is unknown until the last operand is compiled; landChain then points the whole
        // list at it.
        chain = iEmit(YVOP_JMF, chain);
        *d = ExprDesc{};
        levelNot(d);
    } while (matchSolid(YVTK_ANDAND));
    doRvalue(d);
    iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
    landChain(chain);
}
void levelOr(ExprDesc *d)
{
    levelAnd(d);
    if (!matchSolid(YVTK_OROR))
        return;
    int chain = 0;
    do {
        doRvalue(d);
        iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
        // The mirror of levelAnd: a true operand leaves the chain. The operands come from
        // levelAnd, so "a or b and c" groups as a or (b and c).
        chain = iEmit(YVOP_JMT, chain);
        *d = ExprDesc{};
        levelAnd(d);
    } while (matchSolid(YVTK_OROR));
    doRvalue(d);
    iEmit(YVOP_FNI, YVFN_SCALAR_CHECK);
    landChain(chain);
}
void levelXor(ExprDesc *d)
{
    levelOr(d);
    while (matchSolid(YVTK_G_XOR))
        logicalCompare(d, levelOr, YVTK_NE, YVTK_EQ, true, true);
}

// ---------------------------------------------------------------- names and calls

void doGaussCall(ExprDesc *desc, bool hasParens)
{
    ParseState &ps = YvParseState();
    YvSymbol *fn = fIsGlobalFunctionRef(desc) ? desc->symbol : nullptr;
    const char *name = fn ? fn->name : nullptr;
    // A built-in replaces the call only for a global function named directly, with parentheses and
    // with optimization on. In the other cases the function is loaded and called.
    int code =
        (fn && name && ps.fOptimize && hasParens) ? IKeywordSearch(s_GaussInlinetab, kGaussInlineCount, name) : 0;
    int declared = fn ? fn->val.w1 : 0;
    // The name and the declared count are taken before the arguments are compiled, since an
    // argument can add symbols and the symbol pointer might then no longer hold.
    std::string fnName = name ? name : "";
    int argc = 0;
    // The function must be loaded before its arguments so that it lies below them. An inlined
    // built-in loads none and works on its argument in the slot.
    if (!code)
        doRvalue(desc);
    if (hasParens) {
        SpaceModeOff off;
        argc = compileArgumentList(code != 0, doGaussAssignment);
    }
    if (code) {
        if (argc != 1)
            parseArgumentCountError(fnName.c_str(), 1, argc);
        iEmit(YVOP_FNI, code);
    } else {
        iEmit(YVOP_CAL, argc);
    }
    // A count of 0 means it is not known, as for functions first met in a call, and turns the
    // check off. Only an excess is reported here; fewer arguments than declared are let through.
    if (declared >= 1 && argc > declared)
        parseArgumentCountError(fnName.c_str(), declared, argc);
    *desc = ExprDesc{};
}

void gaussReference(ExprDesc *desc, const std::string &name, bool address)
{
    *desc = ExprDesc{};
    // Globals made inside the procedure stand among its locals until it ends.
    if (fLocalOrArgumentReference(name.c_str(), desc, true))
        return;
    std::string full = SGaussName(name);
    YvSymbol *s = symDefined(0, full.c_str(), iSymTop());
    if (!s && name.find(':') != std::string::npos)
        s = symDefined(0, name.c_str(), iSymTop());
    if (!s) {
        int next = iPeekToken();
        // An unknown name has to be classed before it is declared, and the token after it decides,
        // together with whether its address is taken.
        bool variable = fNameReadsAsVariable(next, address);
        bool atTop = !YvCompilerState().fInFunction;
        if (variable && !atTop) {
            // The name is added even after the error, so later uses find a symbol and are not
            // reported again.
            parseError(kErrUndeclared, name.c_str());
            s = insertGaussGlobal(full, YVF_GLOBAL | YVT_INT, false, nullptr);
        } else if (variable) {
            // At top level an unknown variable is allowed but marked unassigned with YVF_NULL,
            // since an assignment to it may follow.
            s = insertGaussGlobal(full, YVF_GLOBAL | YVF_NULL | YVT_INT, false, nullptr);
        } else {
            s = insertGaussGlobal(full, YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION, false, nullptr);
            if (s)
                s->val.w1 = 0;
        }
        if (!s)
            return;
    }
    setGlobalRef(desc, s);
}

// x[...]: each part a list of blank-separated items (a:b ranges), or "."
// for all; two parts index rows and columns.
void readIndexPart()
{
    skipGaussSpaces();
    if (iPeekToken() == YVTK_DOT) {
        iNextToken();
        // Selecting everything emits an operator instead of a push, which is also how
        // dropConstantIndex tells it from a constant index.
        iEmit(YVOP_OPR, YVTK_BRACKETS);
        skipGaussSpaces();
        return;
    }
    int items = 0;
    for (;;) {
        skipGaussSpaces();
        int tok = iPeekToken();
        if (tok == YVTK_COMMA || tok == YVTK_RBRACKET || tok == YVTK_EOF || tok == YVTK_SEMICOLON)
            break;
        ParseProgress mark = markParseProgress();
        // For the first item this saves what is in the slot; for later ones it pushes the list so
        // far, which the TILDE below joins with the new item. "1 3 5" is built as (1~3)~5.
        iEmit(YVOP_PSH, 0);
        ExprDesc e;
        doGaussEqv(&e);
        doRvalue(&e);
        // No blank needs skipping here, because doGaussEqv has already passed over blanks while
        // looking for its own operator.
        if (fMatchToken(YVTK_COLON)) {
            iEmit(YVOP_PSH, 0);
            ExprDesc f;
            doGaussEqv(&f);
            doRvalue(&f);
            iEmit(YVOP_OPR, YVTK_COLON);
        }
        if (items++ > 0)
            iEmit(YVOP_OPR, YVTK_TILDE);
        // An item that consumed no token would be tried again forever; the progress mark ends the
        // loop in that case.
        if (!fSkipIfStuck(mark))
            break;
    }
    if (items == 0) {
        // An empty part such as x[,2] is an error, but a zero is still pushed so that the code
        // after it finds the index it expects.
        parseError(kErrOutOfPlace, SYvTokenName(iPeekToken()));
        iEmit(YVOP_PSH, 0);
    }
}

void doGaussIndex(ExprDesc *desc)
{
    bool named = desc->symbol && desc->kind != 0 && !(desc->kind & (kKindIndex | kKindGaussIndex1 | kKindGaussIndex2));
    YvSymbol *symbol = desc->symbol;
    bool unassigned =
        named && (desc->kind & YVF_GLOBAL) && symbol && (symbol->val.type & YVF_NULL) && !fIsFunctionSymbol(symbol);
    // The symbol is remembered by index, because the expressions inside the brackets may add
    // symbols and the pointer is looked up again afterwards.
    int symIndex = symbol ? iSymIndex(symbol) : -1;
    // Loading the base of x[1] = 5 must not count as reading an unassigned variable. Whether it
    // really is a target is known only after "]", so the mark is lifted now and the question
    // settled there.
    if (unassigned)
        symbol->val.type &= ~YVF_NULL;
    int indexStart = desc->indexStart;
    doRvalue(desc);
    // The XRS directly follows the load of the variable, and its position is recorded.
    // dropConstantIndex relies on exactly this layout.
    if (named && indexStart == 0)
        indexStart = iEmit(YVOP_XRS, 0);
    int saved = YvGetSpaceMode();
    YvSetSpaceMode(1);
    readIndexPart();
    uint32_t kind = kKindGaussIndex1;
    if (fMatchToken(YVTK_COMMA)) {
        iEmit(YVOP_XGL, 2);
        readIndexPart();
        kind = kKindGaussIndex2;
    }
    // Restored before "]" is consumed, so that the token after it is scanned in the surrounding
    // mode.
    YvSetSpaceMode(saved);
    needToken(YVTK_RBRACKET);
    if (unassigned) {
        YvSymbol *s = SymAt(symIndex);
        if (iPeekToken() != YVTK_ASSIGN) {
            // No "=" follows, so the unassigned variable was read. The mark is set only around the
            // report and ends cleared, as it does after an assignment.
            s->val.type |= YVF_NULL;
            parseError(kErrUndeclared, s->name);
            s->val.type &= ~YVF_NULL;
        }
    }
    desc->symbol = symIndex >= 0 ? SymAt(symIndex) : nullptr;
    desc->kind = kind;
    desc->operand = 0;
    desc->indexStart = indexStart;
    desc->memberRef = 0;
}

// x[r, c] = {...} with integer-constant indices assigns the whole variable:
// the index code (load, XRS, pushes and the XGL between them) is dropped.
// Any other index ("." for all, a range, a name) stays an indexed store.
void dropConstantIndex(ExprDesc *desc)
{
    if (!(desc->kind & (kKindGaussIndex1 | kKindGaussIndex2)) || desc->indexStart < 1)
        return;
    PcodeInstr *xrs = PcodeAt(desc->indexStart);
    PcodeInstr *load = PcodeAt(desc->indexStart - 1);
    if (!xrs || !load || xrs->op != YVOP_XRS)
        return;
    // Everything after the XRS must be a push or the separator between the two parts. Any other
    // instruction means an index computed at run time, and nothing is changed.
    for (int k = desc->indexStart + 1; k < iPcodeCount(); ++k) {
        const PcodeInstr *p = PcodeAt(k);
        if (p->op != YVOP_PSH && !(p->op == YVOP_XGL && p->arg == 2))
            return;
    }
    const CompilerState &st = YvCompilerState();
    ExprDesc whole;
    int operand = load->arg;
    switch (load->op) {
    case YVOP_LOD:
        setGlobalRef(&whole, SymAt(operand));
        break;
    case YVOP_LBP:
        // Operands of local and argument loads are offsets, not symbol indices: locals count from
        // iArgTop and arguments from iArgBase.
        setLocalRef(&whole, SymAt(st.iArgTop + operand));
        break;
    case YVOP_LAP:
        setArgumentRef(&whole, SymAt(st.iArgBase + operand));
        break;
    default:
        return;
    }
    // The load goes too, as a whole assignment does not need the old value. With the load at 40
    // and the XRS at 41, the code is cut back to 40 instructions. This comes after the switch so
    // that an unsupported load leaves the code intact.
    setPcodeCount(desc->indexStart - 1);
    *desc = whole;
}

// The temporary "$t1" of a multiple assignment: always a global of the dialect.
ExprDesc gaussAssignmentTemporary()
{
    ExprDesc tmp;
    // The name begins with "$", which insertGaussGlobal leaves without the "gauss::" prefix, so
    // this lookup finds the same symbol next time.
    YvSymbol *g = symDefined(0, "$t1", iSymTop());
    if (!g)
        g = insertGaussGlobal("$t1", YVF_GLOBAL | YVT_INT, false, nullptr);
    if (g)
        setGlobalRef(&tmp, g);
    return tmp;
}

// {a, b} = value: the value is an array of the returns.
void doGaussMultipleAssignment()
{
    compileMultipleAssignment(gaussAssignmentTemporary, doGaussPostFix, YVTK_RBRACE, doGaussAssignment);
    GaussState().assignmentSeen = true;
}

} // namespace

// ---------------------------------------------------------------- entry points

void skipGaussSpaces()
{
    if (!YvGetSpaceMode())
        return;
    bool skipped = false;
    while (iPeekToken() == YVTK_G_SPACE) {
        iNextToken();
        skipped = true;
    }
    // A call that finds no blank must keep the old record: tighter levels usually skip the blanks
    // first, and levelPlus still has to learn of them. The count is taken after the loop because
    // the peek that ended it has scanned the token the record is about.
    if (skipped) {
        s_blankScanned = YvParseState().cTokensScanned;
        s_blankValid = true;
    }
}

ExprDesc doGaussExpression()
{
    ExprDesc d;
    doGaussAssignment(&d);
    doRvalue(&d);
    return d;
}

void doGaussTest()
{
    ParseState &ps = YvParseState();
    // Saved rather than cleared afterwards, so a test compiled within another one leaves the outer
    // setting in force.
    int saved = ps.fTestExpression;
    ps.fTestExpression = 1;
    doGaussExpression();
    ps.fTestExpression = saved;
}

void doGaussAssignment(ExprDesc *desc)
{
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    doGaussEqv(desc);
    if (!fMatchToken(YVTK_ASSIGN))
        return;
    if (YvParseState().fTestExpression)
        parseError(kErrAssignInTest, nullptr);
    // Has to happen before any store code is emitted, since it may cut the index code off the end
    // of the p-code.
    if (iPeekToken() == YVTK_LBRACE)
        dropConstantIndex(desc);
    needLvalueOf(desc);
    // The target is prepared before the right side is compiled and stored to after it. The right
    // side is itself an assignment, so a = b = 3 stores into b first and then into a.
    doLvalueRequest(desc, kPush, desc->operand);
    ExprDesc r;
    doGaussAssignment(&r);
    doRvalue(&r);
    doLvalueRequest(desc, kStore, desc->operand);
    // doCommandLine reads this to tell an assignment from an expression whose value is printed.
    GaussState().assignmentSeen = true;
    *desc = ExprDesc{};
}

void doGaussEqv(ExprDesc *desc)
{
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    levelXor(desc);
    while (matchSolid(YVTK_G_EQV))
        logicalCompare(desc, levelXor, YVTK_NE, YVTK_EQ, false, true);
}

void doGaussUnary(ExprDesc *desc)
{
    NestingGuard guard;
    if (guard.stopped()) {
        *desc = ExprDesc{};
        return;
    }
    int tok = s_pendingSign;
    // Cleared before the recursion, or the inner call would take the same sign again without end.
    s_pendingSign = 0;
    if (tok) {
        doGaussUnary(desc);
        if (tok == YVTK_MINUS) {
            doRvalue(desc);
            iEmit(YVOP_OPR, YVTK_UMINUS);
            *desc = ExprDesc{};
        }
        return;
    }
    skipGaussSpaces();
    tok = iPeekToken();
    if (tok == YVTK_MINUS) {
        iNextToken();
        // The operand includes any power that follows, so -2^2 is -(2^2) = -4.
        doGaussUnary(desc);
        doRvalue(desc);
        iEmit(YVOP_OPR, YVTK_UMINUS);
        *desc = ExprDesc{};
        return;
    }
    if (tok == YVTK_PLUS) {
        iNextToken();
        doGaussUnary(desc);
        return;
    }
    // The exponent is parsed by doGaussUnary, which takes further powers itself. That makes "^"
    // group from the right, 2^3^2 = 2^9 = 512, and allows a signed exponent as in 2^-1.
    doGaussPostFix(desc);
    // Blanks on either side keep "^" the power: "a ^ 2" is one print item.
    while (matchSolid(YVTK_DOTPOW))
        binaryOperator(desc, doGaussUnary, YVTK_DOTPOW, YVFN_STRING_TO_DOUBLE);
}

static void doGaussPostFix(ExprDesc *desc)
{
    doGaussPrimary(desc);
    for (;;) {
        // Blanks are not skipped here: in space mode "a [" ends the item at the blank, whereas
        // "a[" indexes it. The loop lets suffixes follow one another, as in x[1,2]'.
        int tok = iPeekToken();
        switch (tok) {
        case YVTK_LBRACKET:
            iNextToken();
            doGaussIndex(desc);
            break;
        case YVTK_TRANSPOSE:
        case YVTK_DOTTRANSPOSE:
            iNextToken();
            doRvalue(desc);
            iEmit(YVOP_OPR, YVTK_TRANSPOSE);
            *desc = ExprDesc{};
            break;
        case YVTK_G_FACTORIAL:
            iNextToken();
            doRvalue(desc);
            // Computed as gamma(n + 1) after rounding: 5! is gamma(6) = 120, and 4.6! rounds to
            // the same.
            iEmit(YVOP_FNI, YVFN_ROUND);
            iEmit(YVOP_PSH, 1);
            iEmit(YVOP_OPR, YVTK_PLUS);
            iEmit(YVOP_FNI, YVFN_GAMMA);
            *desc = ExprDesc{};
            break;
        default:
            return;
        }
    }
}

namespace {
// Minus one means none, as 0 is a valid literal number.
int s_pendingLiteral = -1;
}

void setGaussPendingLiteral(int literal) { s_pendingLiteral = literal; }

static void doGaussPrimary(ExprDesc *desc)
{
    *desc = ExprDesc{};
    // A statement that starts with a string or a matrix constant has had it read already. It
    // stands in for the first primary, so suffixes and operators still apply to it, and it is used
    // once.
    if (s_pendingLiteral >= 0) {
        iEmit(YVOP_LIT, s_pendingLiteral);
        s_pendingLiteral = -1;
        return;
    }
    CompilerState &st = YvCompilerState();
    bool labelAllowed = st.fLabelAllowed;
    // Only the first primary of a statement may be a label, so the permission is withdrawn before
    // anything nested is parsed.
    st.fLabelAllowed = false;
    int tok = nextSolidToken();
    // Every double is a literal in the dialect, also a whole one.
    if (fCompileLiteral(tok, false))
        return;
    switch (tok) {
    case YVTK_IDENT: {
        std::string name = STokenText();
        if (fReadLabel(name, labelAllowed)) {
            // A label leaves no value, so this keeps doCommandLine from printing one.
            GaussState().assignmentSeen = true;
            return;
        }
        gaussReference(desc, name, false);
        if (fIsGlobalFunctionRef(desc)) {
            // A function's name alone is already a call, with no arguments; taking the function
            // itself needs "&".
            bool parens = fMatchToken(YVTK_LPAREN) != 0;
            doGaussCall(desc, parens);
        } else if (desc->symbol && !(desc->kind & YVF_GLOBAL) && fIsFunctionSymbol(desc->symbol) &&
                   fMatchToken(YVTK_LPAREN)) {
            // A procedure held by an argument or a local: called through it.
            doGaussCall(desc, true);
        }
        return;
    }
    case YVTK_AMP: {
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            return;
        }
        std::string name = STokenText();
        gaussReference(desc, name, true);
        // Loads what the name refers to without calling it, the difference from the plain
        // identifier case.
        doRvalue(desc);
        return;
    }
    case YVTK_LBRACE: {
        YvValue m{};
        vDoGaussMatrixConstant(&m, true, 0, 0);
        iEmit(YVOP_LIT, iPushLiteralValue(&m));
        return;
    }
    case YVTK_LPAREN: {
        SpaceModeOff off;
        for (;;) {
            ExprDesc e;
            doGaussAssignment(&e);
            doRvalue(&e);
            desc->pendingIndex = e.pendingIndex; // the last one's value is the group's
            if (!fMatchToken(YVTK_COMMA))
                break;
            // Every expression but the last is printed and only the last one is the value: (a, b)
            // prints a and yields b.
            iEmit(YVOP_FNI, YVFN_GAUSS_PRINT_LINE);
        }
        needToken(YVTK_RPAREN);
        return;
    }
    case YVTK_SCOPE:
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            return;
        }
        gaussReference(desc, STokenText(), false);
        return;
    default:
        parseError(kErrOutOfPlace, SYvTokenName(tok));
        // Closing tokens are put back so that the enclosing construct finds its end. Any other
        // token stays consumed, which lets the parser move past it.
        if (tok == YVTK_SEMICOLON || tok == YVTK_RPAREN || tok == YVTK_RBRACKET || tok == YVTK_EOF ||
            tok == YVTK_G_SEMISEMI)
            setPeekedToken(tok);
        return;
    }
}

void doGaussMultipleAssignmentStatement() { doGaussMultipleAssignment(); }

void loadGaussVariable(const std::string &name)
{
    // An unknown name is declared or reported by the same rules as in an expression, so the
    // "^name" argument of a keyword call behaves like any other use.
    ExprDesc d;
    gaussReference(&d, name, false);
    doRvalue(&d);
}
