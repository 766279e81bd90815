// The interpreter loop: registers, the opcode table and the handlers of the
// loads, stores, pushes and jumps. Calls, returns and objects are in
// calls.cpp and objects.cpp, operators in operators.cpp.
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/scalar_kernels.h"
#include "image/values.h"
#include "runtime/answered_builtins.h"
#include "runtime/interpreter_internal.h"
#include "runtime/object_tables.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvtokens.h"

// Name of local n of the running call, null when unknown. The window holds
// the argument names first, then the locals'.
static const char *SYvRunLocalName(int n);
// Frees the top slot when it owns and overwrites it with a shallow copy.
static inline void YvRunLoadOverTop(const YvValue *source);

int s_iPcode = 0;
YvValue *pvStack = nullptr;
YvValue *pvSP = nullptr;
YvValue *pvAP = nullptr;
YvValue *pvBP = nullptr;
YvValue *pvStackEnd = nullptr;
int s_cDeclArgs = 0;
int s_iFileNameLit = -1;
const char *s_sIntFunc = nullptr;
int s_iIndexBase = 0;
int s_iAPsymBase = 0;
int s_cAPsyms = 0;

namespace {

std::vector<const char *> s_localNames;

// The return addresses GAUSS subroutine calls (LIP) have made and not yet
// returned to, innermost last: the slot that holds each, the frame it was
// made in and the place it returns to, as stack and code indices.
struct SubroutineReturn {
    int64_t slot, base;
    int target;
};
std::vector<SubroutineReturn> s_subroutineReturns;

PcodeInstr *s_pcode = nullptr;
int s_cPcode = 0;
bool s_fMarkers = false; // line and name markers acted on in this loop

// What a handler tells the loop.
enum class Flow { Next, Return };
using Handler = Flow (*)(int n);

YvValue Shallow(const YvValue &v)
{
    YvValue copy = v;
    copy.type &= ~YVF_OWNED;
    return copy;
}

void PushShallow(const YvValue &v)
{
    YvValue *top = YvRunPush();
    *top = v;
    top->type &= ~YVF_OWNED;
}

// Frees what the slot holds: owned content, or a view's index list.
inline void FreeIfOwned(YvValue *v)
{
    if (v->type & kYvRunFreeFlags)
        YvRunFreeByValue(v);
}

[[noreturn]] void NoValue(const char *name) { YvRunError(YVERR_NO_VALUE, name); }

void Jump(int target) { s_iPcode = target - 1; }

// A conditional jump back: a step of the run's budget.
void JumpBack(int target)
{
    if (target <= s_iPcode)
        YvRunStep();
    Jump(target);
}

// A break at a line marker: stop before the next instruction.
Flow Break()
{
    ++s_iPcode;
    s_bDebugBreak = s_iPcode < s_cPcode && s_pcode[s_iPcode].op != YVOP_EXT;
    return Flow::Return;
}

Flow opNop(int) { return Flow::Next; }

Flow opNum(int n)
{
    if (!s_fMarkers)
        return Flow::Next;
    if (s_cNoBreaks > 0 || (n >= 0 && !s_bDebugStep)) {
        if (s_cNoBreaks > 0 || !s_pvDebugAP || s_pvDebugAP < pvAP) {
            if (s_fCodeTrace)
                YvRunPrintFilePos(s_iPcode - 1, s_iFileNameLit, nullptr);
            return s_fRunAbort ? Flow::Return : Flow::Next;
        }
    }
    return Break();
}

Flow opElt(int n)
{
    if (!s_fMarkers)
        return Flow::Next;
    YvRunOpenNameWindow();
    if (n >= 0) {
        const YvValue *lit = YvRunLiteral(n);
        size_t at = static_cast<size_t>(s_iAPsymBase + s_cAPsyms);
        if (s_localNames.size() < at + 1) {
            try {
                s_localNames.resize(at + 1, nullptr);
            } catch (const std::bad_alloc &) {
                YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
            }
        }
        s_localNames[at] = lit && YvValType(lit) == YVT_STRING ? lit->str : nullptr;
        ++s_cAPsyms;
    } else {
        s_cAPsyms = n < -s_cAPsyms ? 0 : s_cAPsyms + n;
    }
    return Flow::Next;
}

// The innermost subroutine return whose address is still on the stack, or
// null: those above the top were popped, or made by calls that returned.
const SubroutineReturn *InnermostSubroutineReturn()
{
    const int64_t top = pvSP - pvStack;
    while (!s_subroutineReturns.empty() && s_subroutineReturns.back().slot > top)
        s_subroutineReturns.pop_back();
    return s_subroutineReturns.empty() ? nullptr : &s_subroutineReturns.back();
}

inline void PopTop()
{
    YV_ASSERT(pvSP >= pvStack && pvSP < pvStackEnd);
    FreeIfOwned(pvSP);
    --pvSP;
}

// A GAUSS pop statement (operand 1 + the function's locals) takes a value
// from above the function's work slot and, inside a subroutine called in
// this frame, from above its address: what a gosub passed or a return gave
// back. One with nothing there (reached by falling into a subroutine, or
// after its arguments were taken) is an error and pops nothing.
[[gnu::noinline]] Flow PopStatement(int n)
{
    const int64_t top = pvSP - pvStack;
    int64_t floor = (pvBP - pvStack) + n - 1;
    const SubroutineReturn *r = InnermostSubroutineReturn();
    if (r && r->base == pvBP - pvStack && r->slot > floor)
        floor = r->slot;
    if (top <= floor)
        YvRunError(YVERR_BAD_JUMP, nullptr);
    PopTop();
    return Flow::Next;
}

// The checked pop is a jump away, so that every other pop stays as short.
Flow opPop(int n)
{
    if (n != 0) [[unlikely]]
        return PopStatement(n);
    PopTop();
    return Flow::Next;
}

Flow opPbp(int n)
{
    if (pvBP[n].type & YVF_NULL)
        NoValue(SYvRunLocalName(n));
    PushShallow(pvBP[n]);
    return Flow::Next;
}

Flow opLbp(int n)
{
    if (pvBP[n].type & YVF_NULL)
        NoValue(SYvRunLocalName(n));
    YvRunLoadOverTop(&pvBP[n]);
    return Flow::Next;
}

void LoadGlobal(int n)
{
    YvSymbol *sym = YvRunGlobal(n);
    if (sym->val.type & YVF_NULL)
        NoValue(sym->name);
    YvRunLoadOverTop(&sym->val);
}

Flow opLtd(int n)
{
    ReplaceWithDouble(pvSP, static_cast<double>(n));
    return Flow::Next;
}

Flow opLip(int n)
{
    YvRunFreeByValue(pvSP);
    pvSP->type = YVT_INT | YVF_NULL;
    pvSP->w1 = s_iPcode + n;
    s_subroutineReturns.push_back({pvSP - pvStack, pvBP - pvStack, pvSP->w1});
    return Flow::Next;
}

// The locals of a function; the stack overflow is reported here.
void PushLocals(int n)
{
    if (n > 0 && !YvRunPushLocals(n))
        YvRunError(YVERR_STACK_OVERFLOW, nullptr);
}

Flow opExc(int)
{
    YvValue t = pvSP[0];
    pvSP[0] = pvSP[-1];
    pvSP[-1] = t;
    return Flow::Next;
}

Flow opJmf(int n)
{
    if (!FYvRunIsTrue(pvSP))
        JumpBack(n);
    return Flow::Next;
}

Flow opJmt(int n)
{
    if (FYvRunIsTrue(pvSP))
        JumpBack(n);
    return Flow::Next;
}

// A subroutine return goes back only through the innermost address still
// on the stack, from the frame that made it, in the slot it was made in: a
// return reached without a call, or after the address was popped, is an
// error (and reads nothing outside the stack).
Flow opJst(int n)
{
    const int64_t slot = pvSP - pvStack + n;
    const SubroutineReturn *r = InnermostSubroutineReturn();
    if (!r || r->slot != slot || r->base != pvBP - pvStack)
        YvRunError(YVERR_BAD_JUMP, nullptr);
    const YvValue &v = pvStack[slot];
    const int target = r->target;
    if (YvValType(&v) != YVT_INT || !(v.type & YVF_NULL) || v.w1 != target)
        YvRunError(YVERR_BAD_JUMP, nullptr);
    s_subroutineReturns.pop_back();
    YvRunStep();
    Jump(target);
    return Flow::Next;
}

Flow opSto(int n)
{
    YvRunDoAssignment(&YvRunGlobal(n)->val, pvSP);
    return Flow::Next;
}

Flow opSap(int n)
{
    YvRunDoAssignment(&pvAP[n], pvSP);
    return Flow::Next;
}

Flow opSbp(int n)
{
    YvRunDoAssignment(&pvBP[n], pvSP);
    return Flow::Next;
}

Flow opDup(int n)
{
    if (n < 1)
        return Flow::Next;
    YvRunNeedSlots(n);
    YvValue *first = pvSP - n + 1;
    for (int i = 0; i < n; ++i) {
        YvValue *v = YvRunPush();
        *v = Shallow(first[i]);
        if (YvValType(v) == YVT_VECTOR && (v->type & YVF_VEC_LIST) && v->list && v->w3 > 0) {
            size_t bytes = static_cast<size_t>(v->w3) * sizeof(int32_t);
            auto *list = static_cast<int32_t *>(std::malloc(bytes));
            if (!list)
                YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
            std::memcpy(list, v->list, bytes);
            v->list = list;
        }
    }
    return Flow::Next;
}

Flow opCam(int n)
{
    if (fDoCam(n))
        doCal(n + 2);
    return Flow::Next;
}

Flow opFni(int n)
{
    DoFni(pvSP, n);
    return Flow::Next;
}

Flow opXld(int)
{
    doXld();
    return Flow::Next;
}

Flow opXst(int)
{
    doXst();
    return Flow::Next;
}

Flow opXgl(int n)
{
    doCheckIndexGauss(pvSP);
    doCheckIndexTypeGauss(pvSP - 1, pvSP, n);
    s_iIndexBase = 1;
    doXld();
    return Flow::Next;
}

Flow opXgs(int n)
{
    doCheckIndexGauss(pvSP - 1);
    doCheckIndexTypeGauss(pvSP - 2, pvSP - 1, n);
    s_iIndexBase = 1;
    doXst();
    return Flow::Next;
}

// n = -count is the first take of a multiple assignment to several
// targets: element 0 of a value that must hold one for every target, so
// that a value with too few fails before any target is assigned.
Flow opXmv(int n)
{
    YvValue *top = pvSP;
    if (YvValType(top) != YVT_ARRAY || (top->type & YVF_ADDRESS)) {
        if (n != 0)
            YvRunError(YVERR_INDEX_RANGE, nullptr);
        return Flow::Next;
    }
    if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(top->w1) || !top->arr) [[unlikely]] {
        if (n >= 0 || -static_cast<int64_t>(n) > top->w1 || !top->arr)
            YvRunError(YVERR_INDEX_RANGE, nullptr);
        n = 0;
    }
    YvValue element = top->arr[n];
    top->arr[n] = YvValue{};
    top->arr[n].type = YVT_INT;
    YvRunFreeByValue(top);
    *top = element;
    return Flow::Next;
}

Flow opUnd(int n)
{
    if (n < 0)
        YvRunDropUndo(-static_cast<long>(n));
    else
        YvRunKeepForUndo(s_pcode[s_iPcode + 1]);
    return Flow::Next;
}

Flow opNtp(int n)
{
    doNewType(n);
    return Flow::Next;
}

Flow opXrs(int n)
{
    doScalarTarget(n);
    return Flow::Next;
}

Flow opLmr(int n) { return YvRunMemberReference(n), Flow::Next; }
Flow opSmn(int) { return YvRunStoreMemberByName(), Flow::Next; }

struct OpcodeTable {
    // The instructions interpret()'s switch dispatches itself keep opNop.
    Handler h[YVOP_TABLE_SIZE];
    OpcodeTable()
    {
        for (Handler &x : h)
            x = opNop;
        h[YVOP_POP] = opPop;
        h[YVOP_PBP] = opPbp;
        h[YVOP_LBP] = opLbp;
        h[YVOP_EXC] = opExc;
        h[YVOP_JMF] = opJmf;
        h[YVOP_XGS] = opXgs;
        h[YVOP_CAM] = opCam;
        h[YVOP_STO] = opSto;
        h[YVOP_JMT] = opJmt;
        h[YVOP_XST] = opXst;
        h[YVOP_LIP] = opLip;
        h[YVOP_SAP] = opSap;
        h[YVOP_SBP] = opSbp;
        h[YVOP_DUP] = opDup;
        h[YVOP_ELT] = opElt;
        h[YVOP_FNI] = opFni;
        h[YVOP_UND] = opUnd;
        h[YVOP_XGL] = opXgl;
        h[YVOP_LTD] = opLtd;
        h[YVOP_LMR] = opLmr;
        h[YVOP_SMN] = opSmn;
        h[YVOP_NTP] = opNtp;
        h[YVOP_XRS] = opXrs;
        h[YVOP_XMV] = opXmv;
        h[YVOP_XLD] = opXld;
        h[YVOP_JST] = opJst;
    }
};

const OpcodeTable s_opTable;

} // namespace

std::vector<const char *> &YvRunLocalNameList() { return s_localNames; }

void YvRunForgetSubroutineReturns() { s_subroutineReturns.clear(); }

void YvRunOpenNameWindow()
{
    if (!pvStack || pvBP <= pvStack)
        return; // no call: the registers are the top level's
    YvValue *const frameSlot = pvBP - 1;
    if (YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, nameBase)) != kNamesLazy)
        return;
    // The registers are still the caller's: the window moves now as the
    // call would have moved it. A lazy frame's call passed its declared
    // count.
    YvRunMoveNameWindow(frameSlot, static_cast<int>(frameSlot - pvAP));
}

static const char *SYvRunLocalName(int n)
{
    YvRunOpenNameWindow();
    // The window names the arguments first, then the locals.
    int i = s_cDeclArgs + n;
    if (n < 0 || i >= s_cAPsyms)
        return nullptr;
    size_t at = static_cast<size_t>(s_iAPsymBase + i);
    return at < s_localNames.size() ? s_localNames[at] : nullptr;
}

YvSymbol *YvRunGlobal(int n)
{
    YV_ASSERT(n >= 0 && n < YvGetSymTabCount());
    return YvGetSymGloBase() + n;
}

YvValue *YvRunLiteral(int n)
{
    YV_ASSERT(n >= 0 && n < YvGetLitStackCount());
    return YvGetLitStack() + n;
}

void YvRunStackOverflow() { YvRunError(YVERR_STACK_OVERFLOW, nullptr); }

[[gnu::always_inline]] static inline void YvRunLoadOverTop(const YvValue *source)
{
    if (source == pvSP)
        return;
    FreeIfOwned(pvSP);
    // Copied in place, then the flag cleared: a copy through a temporary
    // with a narrowed word 0 stalls the store.
    *pvSP = *source;
    pvSP->type &= ~YVF_OWNED;
}

const char *SYvFunctionName(const YvValue *fn)
{
    int type = YvValType(fn);
    if ((type != YVT_FUNCTION && type != YVT_LIBFUNCTION) || !fn->sig)
        return "?";
    int k = fn->w1 < 0 ? -fn->w1 : fn->w1;
    size_t len = std::strlen(fn->sig);
    return static_cast<size_t>(k) + 1 <= len ? fn->sig + k + 1 : "?";
}

bool FYvRunIsTrue(YvValue *v)
{
    if (v->type & YVF_NULL)
        return false;
    if (YvValType(v) == YVT_VECTOR)
        MaterialiseVector(v);
    switch (YvValType(v)) {
    case YVT_INT:
        return IntTruth(v->w1);
    case YVT_DOUBLE:
        return DoubleConditionTruth(v->d);
    case YVT_MATRIX: {
        if (v->w1 < 1 || v->w2 < 1 || !v->mat)
            return false;
        const double *p = v->mat[0];
        size_t n = static_cast<size_t>(v->w1) * static_cast<size_t>(v->w2);
        for (size_t i = 0; i < n; ++i)
            if (!DoubleConditionTruth(p[i]))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// The instruction at or after pc that is no line marker, when the markers
// are not acted on (they do nothing then, and going round the loop for each
// costs more than looking at it); pc itself when they are.
static inline int PastMarkers(const PcodeInstr *code, int count, int pc, bool markers)
{
    if (markers)
        return pc;
    while (static_cast<unsigned>(pc) < static_cast<unsigned>(count) && code[pc].op == YVOP_NUM)
        ++pc;
    return pc;
}

// PAP a, SMP m at code[at] after the object has been pushed: argument a
// stored into member m of the object (the statement's value, the argument,
// left in its slot), then the line markers after it passed over unless
// they are acted on. The instruction to go on at.
[[gnu::always_inline]] static inline int StoreArgumentInMember(const PcodeInstr *code, int count, int at, bool markers)
{
    const YvValue &value = pvAP[code[at].arg];
    s_iPcode = at + 1;
    if (YvRunStoreOwnMember(pvSP, code[at + 1].arg, &value)) {
        *pvSP = value;
        pvSP->type &= ~YVF_OWNED;
    } else {
        PushShallow(value);
        YvRunStoreMember(code[at + 1].arg);
    }
    return PastMarkers(code, count, at + 2, markers);
}

// After a test that left an int on top (isint(x)), at the instruction at:
// a "!" of it and the conditional jump that reads it (if (!isint(x)),
// isint(x) ? a : b), with the line markers between them passed over unless
// they are acted on, done at once as the loop would do them. The
// instruction to go on at.
static inline int AnswerTestAndJump(const PcodeInstr *code, int count, int at, bool markers)
{
    int pc = at;
    if (pc < count && code[pc].op == YVOP_OPR && code[pc].arg == YVTK_NOT) {
        pvSP->w1 = IntNot(pvSP->w1);
        ++pc;
    }
    pc = PastMarkers(code, count, pc, markers);
    if (pc >= count || (code[pc].op != YVOP_JMF && code[pc].op != YVOP_JMT))
        return pc;
    const int target = code[pc].arg;
    if (IntTruth(pvSP->w1) != (code[pc].op == YVOP_JMT))
        return pc + 1;
    if (target <= pc) {
        s_iPcode = pc;
        YvRunStep();
    }
    return target;
}

// + - * on two ints or two doubles and the relations of two ints, on the
// two top slots as DoOpr does them; false for anything else, which goes to
// DoOpr.
inline bool ScalarOperatorInPlace(int op)
{
    YvValue *b = pvSP, *a = pvSP - 1;
    const uint32_t ta = a->type & YVT_MASK, tb = b->type & YVT_MASK;
    if (ta == YVT_INT && tb == YVT_INT) {
        const int32_t x = a->w1, y = b->w1;
        int32_t r;
        switch (op) {
        case YVTK_PLUS:
            r = IntArithmetic(YVTK_PLUS, x, y);
            break;
        case YVTK_MINUS:
            r = IntArithmetic(YVTK_MINUS, x, y);
            break;
        case YVTK_MUL:
        case YVTK_DOTMUL:
            r = IntArithmetic(YVTK_MUL, x, y);
            break;
        case YVTK_LT:
            r = Holds<YVTK_LT>(x, y);
            break;
        case YVTK_LE:
            r = Holds<YVTK_LE>(x, y);
            break;
        case YVTK_GT:
            r = Holds<YVTK_GT>(x, y);
            break;
        case YVTK_GE:
            r = Holds<YVTK_GE>(x, y);
            break;
        case YVTK_EQ:
            r = Holds<YVTK_EQ>(x, y);
            break;
        case YVTK_NE:
            r = Holds<YVTK_NE>(x, y);
            break;
        default:
            return false;
        }
        OverwriteWithInt(a, r);
    } else if (ta == YVT_DOUBLE && tb == YVT_DOUBLE) {
        const double x = a->d, y = b->d;
        double r;
        switch (op) {
        case YVTK_PLUS:
            r = DoubleArithmetic(YVTK_PLUS, x, y);
            break;
        case YVTK_MINUS:
            r = DoubleArithmetic(YVTK_MINUS, x, y);
            break;
        case YVTK_MUL:
        case YVTK_DOTMUL:
            r = DoubleArithmetic(YVTK_MUL, x, y);
            break;
        default:
            return false;
        }
        OverwriteWithDouble(a, r);
    } else {
        return false;
    }
    pvSP = a;
    return true;
}

void interpret()
{
    s_pcode = PYvGetPcode(&s_cPcode);
    s_fMarkers = s_fRunNumbering || YvIsDebug() || s_pvDebugAP || s_bDebugStep;
    // Runs skip the line and name markers, so they are used only when the
    // markers are not acted on.
    //
    // The table is taken once and not again after a call, though code is
    // read again then: no code is added, replaced or relinked while this
    // loop is active up the stack. Code grows only at a prompt: the
    // interactive prompt reads lines (definitions, #include, #link,
    // #import, #new) after main's run has returned at its end, and runs
    // each typed line in a loop of its own; the debugger's prompt opens
    // after a stop has returned from every loop (a stop is a return), and
    // under the debugger runs are off (markers). Code that built-ins and
    // extensions call back runs with breaks off, so no prompt opens inside
    // a call; no built-in compiles or loads code (the GAUSS run, loadp and
    // use commands are left out when compiling), and the extension
    // interface has no entry that does: the compiler's are the host's,
    // between runs.
    ScalarRunTable *runs = s_fMarkers ? nullptr : YvRunScalarRunsFor(s_pcode, s_cPcode);
    const bool markers = s_fMarkers;
    // The code and the instruction index live in locals; s_iPcode is set
    // before each instruction executes (errors, calls and the handlers read
    // it) and read back after every handler that may move it.
    const PcodeInstr *code = s_pcode;
    int count = s_cPcode;
    int pc = s_iPcode;
    // The instructions dispatched: the code itself, or the runs' copy of it
    // that marks where a run may start (kScalarRunOp).
    const PcodeInstr *ops = runs ? runs->ops : code;
    // Where an opcode's case of the switch below starts (kScalarRunOp
    // included), to be jumped to at once: the handler table's opcodes go
    // to its default, any other one not listed through the switch itself.
    // The table is indexed by the opcode's low byte, without a comparison:
    // the code holds opcodes only (the compiler emits nothing else, and the
    // verifier refuses code read from a file that would reach any other
    // number), all of them below kOpcodeCases.
    constexpr uint32_t kOpcodeCases = 256;
    static_assert(kScalarRunOp < kOpcodeCases, "every opcode has its own entry");
    static const void *s_case[kOpcodeCases];
    if (!s_case[0]) {
        for (uint32_t op = 0; op < YVOP_TABLE_SIZE; ++op)
            s_case[op] = s_opTable.h[op] != opNop ? &&atHandler : &&atSwitch;
        for (uint32_t op = YVOP_TABLE_SIZE; op < kOpcodeCases; ++op)
            s_case[op] = &&atSwitch;
        s_case[kScalarRunOp] = &&atRun;
        s_case[YVOP_CAL] = &&atCal;
        s_case[YVOP_CAM] = &&atCam;
        s_case[YVOP_RET] = &&atRet;
        s_case[YVOP_ELF] = &&atElf;
        s_case[YVOP_NEW] = &&atNew;
        s_case[YVOP_NUM] = &&atNum;
        s_case[YVOP_INT] = &&atInt;
        s_case[YVOP_PAP] = &&atPap;
        s_case[YVOP_PSH] = &&atPsh;
        s_case[YVOP_LAP] = &&atLap;
        s_case[YVOP_LIT] = &&atLit;
        s_case[YVOP_LOD] = &&atLod;
        s_case[YVOP_LMP] = &&atLmp;
        s_case[YVOP_SMP] = &&atSmp;
        s_case[YVOP_JMP] = &&atJmp;
        s_case[YVOP_OPR] = &&atOpr;
        s_case[YVOP_EXT] = &&atExt;
        s_case[YVOP_LTI] = &&atLti;
    }
    for (;;) {
        if (static_cast<unsigned>(pc) >= static_cast<unsigned>(count)) {
            s_iPcode = pc;
            return; // ran off the code: nothing more to execute
        }
        s_iPcode = pc;
        PcodeInstr ins = ops[pc];
    dispatch:
        const int n = ins.arg;
        goto *s_case[static_cast<uint8_t>(ins.op)];
    atSwitch:
        switch (ins.op) {
        case kScalarRunOp:
        atRun : {
            // A run starts here, or may: the instruction's own case
            // follows when none does, or when the run stops at once.
            if (int32_t r = runs ? runs->at[pc] : kScalarRunNone; r != kScalarRunNone) {
                if (r == kScalarRunUndecoded)
                    r = YvRunDecodeScalarRun(runs, pc);
                if (r >= 0) {
                    bool stuck = false;
                    pc = YvRunExecuteScalarRuns(runs, r, &stuck);
                    if (!stuck || static_cast<unsigned>(pc) >= static_cast<unsigned>(count))
                        continue;
                    s_iPcode = pc;
                }
            }
            ins = code[pc];
            if (ins.op == kScalarRunOp)
                break; // no opcode of the code's own: nothing to do
            goto dispatch;
        }
        case YVOP_CAL:
        atCal : {
            YvRunStep();
            YvValue *const f = pvSP - n;
            if (YvRunIsPlainCall(f, n)) {
                YvRunEnterFunction(f, n, n, markers);
            } else if (n == 1 && (f->type & (YVT_MASK | YVF_EXTERN)) == YVT_LIBFUNCTION && f->fn == YvRunIsInt &&
                       f->w1 == 1) {
                // isint(x), answered here (see answered_builtins.h).
                const bool isInt = YvValType(pvSP) == YVT_INT;
                FreeIfOwned(pvSP);
                pvSP = f;
                OverwriteWithInt(f, isInt);
                pc = AnswerTestAndJump(code, count, pc + 1, markers);
                continue;
            } else {
                doCal(n);
            }
            code = s_pcode;
            count = s_cPcode;
            ops = runs ? runs->ops : code;
            // The entry of a language function (file name, line marker and
            // locals) follows here without going round the loop.
            pc = YvRunEnterFunctionBody(code, count, markers);
            continue;
        }
        case YVOP_CAM:
        atCam : {
            // A member call: the function found, then entered as a call is.
            YvValue *const f = pvSP - n - 2;
            if (const YvValue *known = YvRunKnownMemberFunction(f, YvRunCodeEpoch());
                known && (known->type & (YVT_MASK | YVF_EXTERN)) == YVT_FUNCTION) {
                // As fDoCam leaves them: the object in the selector's slot,
                // the function in the object's.
                f[1] = *f;
                *f = *known;
                f->type &= ~YVF_OWNED;
            } else if (!fDoCam(n)) {
                break;
            }
            if ((f->type & (YVT_MASK | YVF_EXTERN)) == YVT_FUNCTION && !((f->type & YVF_MEMBER) && f->bound) &&
                f->w1 == n + 2)
                YvRunEnterFunction(f, n + 2, n + 2, markers);
            else
                doCal(n + 2);
            code = s_pcode;
            count = s_cPcode;
            ops = runs ? runs->ops : code;
            pc = YvRunEnterFunctionBody(code, count, markers);
            continue;
        }
        case YVOP_RET:
        atRet:
            YvRunLeaveFunction(n);
            if (s_pvDebugAPout && !s_cNoBreaks && FYvRunSteppedOut())
                return;
            // A return changes no code: the caller's is this loop's.
            pc = PastMarkers(code, count, s_iPcode + 1, markers);
            continue;
        case YVOP_ELF:
        atElf:
            s_iFileNameLit = n;
            break;
        case YVOP_NEW:
        atNew : {
            YvSymbol *sym = YvRunGlobal(n);
            if (YvValType(&sym->val) != YVT_CLASS)
                YvRunError(YVERR_CLASS_EXPECTED, sym->name);
            FreeIfOwned(pvSP);
            doNewClass(pvSP, &sym->val);
            break;
        }
        case YVOP_NUM:
        atNum:
            if (markers) {
                if (opNum(n) == Flow::Return)
                    return;
                pc = s_iPcode;
            }
            break;
        case YVOP_INT:
        atInt:
            PushLocals(n);
            break;
        case YVOP_PAP:
        atPap : {
            // An argument followed by a member load or store: a member of
            // an object argument pushed at once, and a member of one
            // argument set to another. No run starts at a member load or
            // store, and one at the second argument would end at the
            // store, having pushed that argument.
            const uint32_t next = pc + 1 < count ? code[pc + 1].op : static_cast<uint32_t>(YVOP_EXT);
            if (next == YVOP_LMP) {
                YvRunNeedSlots(1);
                if (YvRunCopyOwnMember(&pvAP[n], code[pc + 1].arg, pvSP + 1)) {
                    ++pvSP;
                    pc += 2;
                    continue;
                }
            } else if (next == YVOP_PAP && pc + 2 < count && code[pc + 2].op == YVOP_SMP) {
                PushShallow(pvAP[n]);
                pc = StoreArgumentInMember(code, count, pc + 1, markers);
                continue;
            }
            PushShallow(pvAP[n]);
            break;
        }
        case YVOP_PSH:
        atPsh : {
            YvValue *const top = YvRunPush();
            // A new slot that a load over the top fills (an operand or the
            // name of a member call) takes the value at once, when no run
            // starts at the load (ops marks where one does).
            if (n == 0 && pc + 1 < count && (ops[pc + 1].op == YVOP_LIT || ops[pc + 1].op == YVOP_LOD)) {
                const PcodeInstr next = ops[pc + 1];
                const YvValue *v = next.op == YVOP_LIT ? YvRunLiteral(next.arg) : &YvRunGlobal(next.arg)->val;
                if (!(v->type & YVF_NULL)) {
                    *top = *v;
                    top->type &= ~YVF_OWNED;
                    pc += 2;
                    // The class slot of a member call by that name, and
                    // the call itself, without going round the loop.
                    if (pc + 1 < count && YvRunInstrWord(code[pc]) == YvRunInstrWord(YVOP_PSH, 0) &&
                        code[pc + 1].op == YVOP_CAM) {
                        OverwriteWithInt(YvRunPush(), 0);
                        s_iPcode = ++pc;
                        ins = code[pc];
                        goto dispatch;
                    }
                    continue;
                }
            }
            OverwriteWithInt(top, n);
            break;
        }
        case YVOP_LAP:
        atLap:
            YvRunLoadOverTop(&pvAP[n]);
            // A member of an object argument loaded at once (no run starts
            // at a member load).
            if (pc + 1 < count && code[pc + 1].op == YVOP_LMP && YvRunCopyOwnMember(pvSP, code[pc + 1].arg, pvSP)) {
                pc += 2;
                continue;
            }
            // The object of a member store, as the one above.
            if (pc + 2 < count && code[pc + 1].op == YVOP_PAP && code[pc + 2].op == YVOP_SMP) {
                pc = StoreArgumentInMember(code, count, pc + 1, markers);
                continue;
            }
            break;
        case YVOP_LTI:
        atLti:
            ReplaceWithInt(pvSP, n);
            break;
        case YVOP_LIT:
        atLit:
            YvRunLoadOverTop(YvRunLiteral(n));
            break;
        case YVOP_LOD:
        atLod:
            LoadGlobal(n);
            break;
        case YVOP_LMP:
        atLmp:
            YvRunLoadMember(n);
            break;
        case YVOP_SMP:
        atSmp:
            YvRunStoreMember(n);
            break;
        case YVOP_JMP:
        atJmp:
            if (n <= pc)
                YvRunStep();
            pc = PastMarkers(code, count, n, markers);
            continue;
        case YVOP_OPR:
        atOpr:
            if (ScalarOperatorInPlace(n))
                break;
            if (n == YVTK_AMP) {
                if (const int last = YvRunDeleteAtOnce(code, count, pc); last >= 0) {
                    pc = PastMarkers(code, count, last + 1, markers);
                    continue;
                }
            } else if (n == YVTK_NEW) {
                // The end of a new: an object owns nothing (its table lives
                // until it is deleted), so the slot is left as it is.
                break;
            }
            // Some operators read on in the code (the address-of operator
            // takes the load after it).
            pvSP = DoOpr(pvSP, n);
            code = s_pcode;
            count = s_cPcode;
            ops = runs ? runs->ops : code;
            pc = s_iPcode;
            break;
        case YVOP_EXT:
        atExt:
            return;
        default:
        atHandler : {
            Handler h = ins.op < YVOP_TABLE_SIZE ? s_opTable.h[ins.op] : opNop;
            if (h(n) == Flow::Return)
                return;
            code = s_pcode;
            count = s_cPcode;
            ops = runs ? runs->ops : code;
            pc = s_iPcode;
            break;
        }
        }
        ++pc;
    }
}
