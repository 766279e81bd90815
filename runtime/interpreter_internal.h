// The interpreter's registers, call frames and the internal entry points of
// the loop, calls, objects and run control.
//
// All state is process-global: the stack is shared by the main run, nested
// call-backs into running code and debugger continuations.
#ifndef YV_RUNTIME_INTERPRETER_INTERNAL_H
#define YV_RUNTIME_INTERPRETER_INTERNAL_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/assert.h"
#include "runtime/values_internal.h"
#include "yvtokens.h"
#include "yvvalue.h"

// The registers and switches below live in this library only: declared
// hidden, they are read and written directly instead of through the GOT.
#pragma GCC visibility push(hidden)

// ---- Registers -----------------------------------------------------------

extern int s_iPcode;           // index of the instruction being executed
extern YvValue *pvStack;       // slot 0 of the usable stack (one spare below)
extern YvValue *pvSP;          // topmost occupied slot
extern YvValue *pvAP;          // first argument of the running call
extern YvValue *pvBP;          // first local of the running call
extern YvValue *pvStackEnd;    // one past the last usable slot
extern int s_cDeclArgs;        // declared argument count of the running function
extern int s_iFileNameLit;     // literal index of the current file name, -1 unknown
extern const char *s_sIntFunc; // name of the built-in being called
extern int s_iIndexBase;       // added to indices shown in index errors

// The running call's window of local-variable names. The names live in one
// list above the global symbols; a call's window is [base, base + count).
extern int s_iAPsymBase;
extern int s_cAPsyms;
std::vector<const char *> &YvRunLocalNameList();

// ---- Run switches and debugger bounds ------------------------------------

extern int s_cStackSize;
extern int s_fRunAbort;
extern int s_fRunNumbering;
extern int s_fCodeTrace;
extern int s_fTrace;
extern YvValue *s_pvDebugAP;
extern YvValue *s_pvDebugAPout;
extern int s_bDebugStep;
extern int s_bDebugBreak;
// Set while native code has called back into running code, or a typed line
// runs: a break there would return to the caller with a wrong result.
extern int s_cNoBreaks;

// Steps a run may still take: one is spent at every backward jump, every
// call and every start of a scalar run, the places every endless run passes
// again and again. It starts too large ever to run out; a host that runs
// code it does not trust (the fuzz targets) sets a budget, and a run that
// spends it ends in the "user abort" run-time error, at every step after
// too, so that no trap or call-back goes on.
extern int64_t s_cRunStepsLeft;

#pragma GCC visibility pop

// Counts one step; the out-of-line error when the budget is spent.
[[noreturn, gnu::cold]] void YvRunStepBudgetSpent();
inline void YvRunStep()
{
    if (__builtin_expect(--s_cRunStepsLeft < 0, 0))
        YvRunStepBudgetSpent();
}
// Sets the steps every later run may take together; 0 or less: no limit.
void YvRunSetStepBudget(int64_t steps);

// ---- Call frames ---------------------------------------------------------

// The record a call stores in the stack slot below the callee's locals. Its
// word 0 holds the caller's declared argument count times 16, so the slot's
// type field is 0 and it holds nothing to free. The count may show flags
// (from 128 arguments the owned one), which a free that passes over the
// slot acts on: every return reads the frame before it frees the slots
// below its result, and the other frees (an unwind's) drop the frame.
//
// The local-name registers (s_cDeclArgs, s_iAPsymBase, s_cAPsyms) serve the
// debugger and the interactive prompt, which act on the name markers. A call
// made while the markers are not acted on leaves them as they are and marks
// its frame with nameBase kNamesLazy (declArgs16 0): its own window, empty,
// is opened (YvRunOpenNameWindow) only when something asks for it, and its
// return restores the registers only when it was.
//
// The two words the slot has beyond the six are the scalar runs' own: a
// call they make notes there which of their calls it was (0: none), so that
// its return can go on with the run after the call knowing what the call
// left as it was. They lie side by side, stored and read as one.
struct CallFrame {
    uint32_t declArgs16;
    int32_t ap;       // caller's pvAP, slot index from pvStack
    int32_t bp;       // caller's pvBP, slot index from pvStack
    int32_t pcode;    // index of the calling instruction
    int32_t fileLit;  // caller's file-name literal
    int32_t nameBase; // caller's local-name base
    int32_t via;      // the scalar runs' call that pushed the frame, 0 none
    int32_t viaEpoch; // the decoding of the runs that call belongs to
};
static_assert(sizeof(CallFrame) == sizeof(YvValue), "a call frame fills one stack slot");
static_assert(offsetof(CallFrame, viaEpoch) == offsetof(CallFrame, via) + 4, "via and its epoch are one word pair");
static_assert(offsetof(CallFrame, ap) == 4 && offsetof(CallFrame, pcode) == offsetof(CallFrame, bp) + 4 &&
                  offsetof(CallFrame, bp) == 8 && offsetof(CallFrame, nameBase) == offsetof(CallFrame, fileLit) + 4 &&
                  offsetof(CallFrame, fileLit) == 16,
              "the frame's words are stored in pairs (YvRunStoreFrame)");
constexpr int32_t kNamesLazy = -1;

// The frame's via and viaEpoch as the one 64-bit word they are stored as.
inline uint64_t YvRunViaWord(int32_t via, int32_t viaEpoch)
{
    return static_cast<uint32_t>(via) | static_cast<uint64_t>(static_cast<uint32_t>(viaEpoch)) << 32;
}

inline CallFrame YvRunReadFrame(const YvValue *slot)
{
    CallFrame f;
    std::memcpy(&f, slot, sizeof f);
    return f;
}

// One word of the call frame in slot, at its offset in CallFrame.
template <class T>
inline void YvRunPutFrameWord(YvValue *slot, size_t offset, T value)
{
    std::memcpy(reinterpret_cast<char *>(slot) + offset, &value, sizeof value);
}

// One word of the call frame in slot, read on its own: the frame was stored
// word by word, and a whole-record load would have to wait for all of them.
template <class T>
inline T YvRunGetFrameWord(const YvValue *slot, size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char *>(slot) + offset, sizeof value);
    return value;
}

// ---- The loop and calls --------------------------------------------------

// An instruction as the one 64-bit word it is stored as, so that a stretch
// of code is compared with a pattern a word at a time.
constexpr uint64_t YvRunInstrWord(uint32_t op, int32_t arg)
{
    const uint64_t o = op, a = static_cast<uint32_t>(arg);
    return std::endian::native == std::endian::little ? o | a << 32 : a | o << 32;
}
inline uint64_t YvRunInstrWord(const PcodeInstr &ins)
{
    static_assert(sizeof(PcodeInstr) == sizeof(uint64_t), "an instruction is one word");
    uint64_t w;
    std::memcpy(&w, &ins, sizeof w);
    return w;
}

// Runs from s_iPcode until EXT, a debugger break or a completed step-out.
void interpret();
// Calls the value lying below the n topmost slots.
void doCal(int n);
// Resolves a member call; false when the selector was null (no call).
bool fDoCam(int n);
// Makes an object of the class value cls into target.
void doNewClass(YvValue *target, const YvValue *cls);
// The address-of operator: returns the new stack top.
YvValue *DoAdr(YvValue *top);
// A delete of a variable or a member (OPR & at code[at], as the compiler
// emits it) whose value is an object without a destructor, done at once:
// the index of its last instruction; -1, with nothing changed, for any
// other delete, which the instructions then do one by one.
int YvRunDeleteAtOnce(const PcodeInstr *code, int count, int at);
// NTP: a new value of type n from the sizes on the stack.
void doNewType(int n);
// XRS: prepares an indexed store into a scalar variable.
void doScalarTarget(int n);

// Member loads and stores: LMP n, LMR n, SMP n, SMN.
void YvRunLoadMember(int n);
void YvRunMemberReference(int n);
void YvRunStoreMember(int n);
void YvRunStoreMemberByName();

// Truth of a value for the conditional jumps (NaN is false).
bool FYvRunIsTrue(YvValue *value);

// Name in a function's or built-in's signature string (after the argument
// characters and the "$"); "?" when the value is not a function.
const char *SYvFunctionName(const YvValue *fn);

// Global n, literal n.
YvSymbol *YvRunGlobal(int n);
YvValue *YvRunLiteral(int n);
// Raises YVERR_STACK_OVERFLOW unless n more slots fit above the top.
[[noreturn]] void YvRunStackOverflow();
inline void YvRunNeedSlots(long n)
{
    if (n > pvStackEnd - pvSP - 1)
        YvRunStackOverflow();
}
// Pushes a slot and returns it; YVERR_STACK_OVERFLOW when the stack is full.
inline YvValue *YvRunPush()
{
    if (pvSP + 1 >= pvStackEnd)
        YvRunStackOverflow();
    YV_ASSERT(pvSP + 1 >= pvStack);
    return ++pvSP;
}

// ---- The call fast path --------------------------------------------------
//
// Entering and leaving a language function, inline for the loop. The
// registers are read into locals once: every store through a value pointer
// would otherwise make the compiler read them again.

// An argument that is neither an int nor a double: settled, and copied when
// it is passed by value.
void YvRunSettleOtherArgument(YvValue *a, bool byValue);
// A returned value that is neither an int nor a double: settled and made to
// own its content.
void YvRunSettleOtherResult(YvValue *v);

inline bool YvRunIsNumber(const YvValue *v)
{
    uint32_t type = v->type & YVT_MASK;
    return type == YVT_INT || type == YVT_DOUBLE;
}

// Whether an argument or result needs no settling: a number, or an object
// (a reference, which owns nothing and is the same value copied).
inline bool YvRunSettledAlready(const YvValue *v)
{
    uint32_t type = v->type & YVT_MASK;
    return type == YVT_INT || type == YVT_DOUBLE || type == YVT_CLASS;
}

// The common call: a defined function that is not a bound member, with its
// declared argument count.
constexpr uint32_t kYvRunPlainCallMask = YVT_MASK | YVF_EXTERN | YVF_MEMBER;
inline bool YvRunIsPlainCall(const YvValue *f, int n)
{
    return (f->type & kYvRunPlainCallMask) == YVT_FUNCTION && f->w1 == n;
}

// Keeps the caller's local-name registers in the call frame in slot and
// gives the callee, with k declared arguments, its empty window after the
// caller's names.
[[gnu::always_inline]] inline void YvRunMoveNameWindow(YvValue *slot, int k)
{
    YvRunPutFrameWord(slot, offsetof(CallFrame, declArgs16), static_cast<uint32_t>(s_cDeclArgs) * 16u);
    YvRunPutFrameWord(slot, offsetof(CallFrame, nameBase), static_cast<int32_t>(s_iAPsymBase));
    s_iAPsymBase += s_cAPsyms;
    s_cAPsyms = 0;
    s_cDeclArgs = k;
}

// Two neighbouring words of the call frame (the first at an even word) as
// the one 64-bit word they are stored as.
inline uint64_t YvRunFrameWordPair(int32_t first, int32_t second)
{
    const uint64_t lo = static_cast<uint32_t>(first), hi = static_cast<uint32_t>(second);
    return std::endian::native == std::endian::little ? lo | hi << 32 : hi | lo << 32;
}

// Stores the caller's registers (its first argument and first local as
// slot indices from pvStack, apAt and bpAt; the calling instruction pcode)
// into the call frame in slot, and moves the registers into the callee's
// frame, n arguments below it (see YvRunPushFrame): its first argument.
[[gnu::always_inline]] inline YvValue *YvRunStoreFrame(YvValue *frame, int n, int k, bool names, int32_t apAt,
                                                       int32_t bpAt, int32_t pcode, uint64_t viaWord)
{
    // The frame's words are stored in pairs straight into the slot.
    if (names) {
        YvRunPutFrameWord(frame, offsetof(CallFrame, ap), apAt);
        YvRunPutFrameWord(frame, offsetof(CallFrame, fileLit), static_cast<int32_t>(s_iFileNameLit));
        YvRunMoveNameWindow(frame, k);
    } else {
        YvRunPutFrameWord(frame, 0, YvRunFrameWordPair(0, apAt));
        YvRunPutFrameWord(frame, offsetof(CallFrame, fileLit),
                          YvRunFrameWordPair(static_cast<int32_t>(s_iFileNameLit), kNamesLazy));
    }
    YvRunPutFrameWord(frame, offsetof(CallFrame, bp), YvRunFrameWordPair(bpAt, pcode));
    YvRunPutFrameWord(frame, offsetof(CallFrame, via), viaWord);
    YvValue *const first = frame - n;
    pvBP = frame + 1;
    pvAP = first;
    pvSP = frame;
    return first;
}

// Pushes the call frame above the n arguments of the function f (k of them
// declared) and moves the registers into the callee; its first argument.
// s_iPcode is left at the instruction before the function's first. The
// arguments are not settled yet. names: the local-name registers are moved
// to the callee's window now (else lazily, see CallFrame).
[[gnu::always_inline]] inline YvValue *YvRunPushFrame(const YvValue *f, int n, int k, bool names = true,
                                                      int32_t via = 0, int32_t viaEpoch = 0)
{
    YvValue *const sp = pvSP;
    if (sp + 1 >= pvStackEnd)
        YvRunStackOverflow();
    const int entry = f->w2;
    YvValue *const stack = pvStack;
    YvValue *const ap =
        YvRunStoreFrame(sp + 1, n, k, names, static_cast<int32_t>(pvAP - stack), static_cast<int32_t>(pvBP - stack),
                        static_cast<int32_t>(s_iPcode), YvRunViaWord(via, viaEpoch));
    s_iPcode = entry - 1;
    s_iFileNameLit = -1;
    return ap;
}

// Settles the n arguments at ap of a function with signature sig (k of
// them declared): declared arguments are const where the signature has a
// 'c'; extra arguments of a variable count are always const.
[[gnu::always_inline]] inline void YvRunSettleArguments(YvValue *ap, int n, int k, const char *sig)
{
    // The declared arguments first, with the signature looked at once
    // rather than at each argument, then the extra ones.
    const int declared = k < n ? k : n;
    int i = 0;
    if (sig) {
        for (; i < declared; ++i) {
            YvValue *a = &ap[i];
            const bool byValue = sig[i] != 'c';
            if (!YvRunSettledAlready(a))
                YvRunSettleOtherArgument(a, byValue);
            a->type = byValue ? a->type & ~YVF_CONST : a->type | YVF_CONST;
        }
    } else {
        for (; i < declared; ++i) {
            YvValue *a = &ap[i];
            if (!YvRunSettledAlready(a))
                YvRunSettleOtherArgument(a, true);
            a->type &= ~YVF_CONST;
        }
    }
    for (; i < n; ++i) {
        YvValue *a = &ap[i];
        if (!YvRunSettledAlready(a))
            YvRunSettleOtherArgument(a, false);
        a->type |= YVF_CONST;
    }
}

// Pushes the call frame and settles the arguments (see both above).
[[gnu::always_inline]] inline void YvRunEnterFunction(const YvValue *f, int n, int k, bool names = true)
{
    const char *const sig = f->sig;
    YvRunSettleArguments(YvRunPushFrame(f, n, k, names), n, k, sig);
}

// Frees what the slots from top down to bottom own.
[[gnu::noinline]] void YvRunFreeSlots(YvValue *top, YvValue *bottom);

// Frees what the slots from top down to bottom own: they are looked at
// here, the first that owns something and those below it are freed out of
// line.
[[gnu::always_inline]] inline void YvRunFreeOwningSlots(YvValue *top, YvValue *bottom)
{
    for (YvValue *v = top; v >= bottom; --v) {
        if (v->type & kYvRunFreeFlags) {
            YvRunFreeSlots(v, bottom);
            return;
        }
    }
}

// Gives the caller of the call whose frame is in frameSlot back its file
// name and, when the call moved them, its local-name registers.
[[gnu::always_inline]] inline void YvRunRestoreCallersNames(const YvValue *frameSlot)
{
    const int32_t nameBase = YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, nameBase));
    s_iFileNameLit = YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, fileLit));
    if (nameBase != kNamesLazy) {
        s_cAPsyms = s_iAPsymBase - nameBase;
        s_iAPsymBase = nameBase;
        s_cDeclArgs = static_cast<int>(YvRunGetFrameWord<uint32_t>(frameSlot, offsetof(CallFrame, declArgs16)) / 16u);
    }
}

// The caller's first local, once a return has left a call, and the
// result's type word.
struct YvRunReturned {
    YvValue *bp;
    uint32_t resultType;
};

// Leaves the running call (RET n), whose registers are given (ap, sp and
// bp: its first argument, its top and its first local; the scalar runs know
// them without reading them back): the result (n == 1) or an int 0 (a null
// one for n < 0) replaces the function slot below the arguments, and the
// registers are the caller's again. s_iPcode is left at the calling
// instruction. slotsHoldNumbers: the arguments, locals and other slots
// below the result are known to hold numbers, which own nothing to free.
[[gnu::always_inline]] inline YvRunReturned YvRunLeaveFrame(YvValue *ap, YvValue *sp, const YvValue *bp, int n,
                                                            bool slotsHoldNumbers)
{
    YvValue *const stack = pvStack;
    const YvValue *const frameSlot = bp - 1;
    const int32_t callerAP = YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, ap));
    const int32_t callerBP = YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, bp));
    s_iPcode = YvRunGetFrameWord<int32_t>(frameSlot, offsetof(CallFrame, pcode));
    YvRunRestoreCallersNames(frameSlot);

    YvValue *const result = ap - 1;
    uint32_t resultType;
    if (n == 1) {
        YvValue *top = sp;
        if (!YvRunSettledAlready(top))
            YvRunSettleOtherResult(top);
        const uint32_t type = top->type & ~YVF_CONST;
        if (result->type & kYvRunFreeFlags) {
            YvValue moved = *top;
            YvRunFreeByValue(result); // a bound member function's own copy
            *result = moved;
        } else if ((type & YVT_MASK) == YVT_INT) {
            // A number just computed was stored word by word: copied word
            // by word, it need not wait for all those stores.
            result->w1 = top->w1;
        } else if ((type & YVT_MASK) == YVT_DOUBLE) {
            result->d = top->d;
        } else {
            *result = *top;
        }
        // The type word is set after the copy: a copy through a record with
        // a changed word would wait on that store.
        result->type = type;
        top->type = YVT_INT;
        --sp;
        resultType = type;
    } else {
        if (result->type & kYvRunFreeFlags)
            YvRunFreeByValue(result);
        *result = YvValue{};
        resultType = n < 0 ? (YVT_INT | YVF_NULL) : YVT_INT;
        result->type = resultType;
    }
    if (!slotsHoldNumbers)
        YvRunFreeOwningSlots(sp, ap);
    YvValue *const callerBPs = stack + callerBP;
    pvSP = result;
    pvBP = callerBPs;
    pvAP = stack + callerAP;
    return YvRunReturned{callerBPs, resultType};
}

// Leaves the running call (see YvRunLeaveFrame).
[[gnu::always_inline]] inline void YvRunLeaveFunction(int n, bool slotsHoldNumbers = false)
{
    YvRunLeaveFrame(pvAP, pvSP, pvBP, n, slotsHoldNumbers);
}

// Pushes k > 0 locals without a value (the null int); false, with nothing
// pushed, when they do not fit.
inline bool YvRunPushLocals(int k)
{
    if ((pvSP - pvStack) + k >= s_cStackSize || k > pvStackEnd - pvSP - 1)
        return false;
    YV_ASSERT(pvSP + 1 >= pvStack);
    for (int i = 0; i < k; ++i) {
        YvValue *v = ++pvSP;
        std::memset(static_cast<void *>(v), 0, sizeof *v);
        v->type = YVT_INT | YVF_NULL;
    }
    return true;
}

// After a call has entered a language function (s_iPcode at the instruction
// before its first): takes its file name, steps over its line marker unless
// markers are acted on, and pushes its locals. The instruction to go on at:
// the locals' INT itself when they do not fit, which then reports it.
inline int YvRunEnterFunctionBody(const PcodeInstr *code, int count, bool markers)
{
    int pc = s_iPcode + 1;
    if (pc >= count || code[pc].op != YVOP_ELF)
        return pc;
    s_iFileNameLit = code[pc].arg;
    ++pc;
    if (!markers && pc < count && code[pc].op == YVOP_NUM)
        ++pc;
    if (pc < count && code[pc].op == YVOP_INT) {
        if (code[pc].arg > 0 && !YvRunPushLocals(code[pc].arg))
            return pc;
        ++pc;
    }
    return pc;
}

// Opens the running call's window of local names when its frame left it
// lazy (see CallFrame): the registers then describe that call.
void YvRunOpenNameWindow();

// Whether instruction `at` lies in the code of the function whose entry is
// `entry` and that code never takes the address of its argument or local
// `slot` (argument says which; slot < 0: of any argument or local). A
// function it calls can then neither read nor change that variable. In an
// interactive session an instruction outside the function's code belongs to
// a typed line, and then no code at all may take that address.
bool FYvRunOutOfCallsReach(const PcodeInstr *code, int count, int entry, int at, bool argument, int slot);
// Whether code[from..end) takes the address of argument or local `slot`
// (argument says which; slot < 0: of any argument or local).
bool FYvRunTakesAddressOf(const PcodeInstr *code, int from, int end, bool argument, int slot);

// Whether the function whose code holds instruction `at` never assigns to
// its arguments, never takes their address and never makes one of them a
// matrix for an indexed store: arguments that held numbers when it was
// called still do when it returns.
bool FYvRunKeepsArguments(const PcodeInstr *code, int count, int at);

// After a return: true when it completed a debugger step-out (the loop
// stops before the next instruction).
bool FYvRunSteppedOut();

// ---- Objects -------------------------------------------------------------

// The function members that member calls by name found: for a name's
// literal (which stays in place while the code is the same) and the
// object's class, the member, kept until the code changes.
struct YvRunFoundMember {
    const char *name = nullptr;
    int32_t cls = -1;
    int32_t epoch = 0;
    YvSymbol *member = nullptr;
};
constexpr int kYvRunFoundMembers = 64;
#pragma GCC visibility push(hidden)
extern YvRunFoundMember s_foundMembers[kYvRunFoundMembers];
#pragma GCC visibility pop
inline YvRunFoundMember &YvRunFoundMemberEntry(const char *name, int32_t cls)
{
    const auto key = reinterpret_cast<uintptr_t>(name) ^ static_cast<uint32_t>(cls) * 0x9E3779B9u;
    return s_foundMembers[(key >> 4 ^ key >> 10) & (kYvRunFoundMembers - 1)];
}

// The function a member call (CAM n, the object n + 2 slots below the top,
// then the selector and the class) calls, when it is found at once: by
// name, the one found before for the name's literal and the object's class
// in this code; by index, in the class the object is of itself. Null for
// any other call, which fDoCam resolves (and reports).
inline const YvValue *YvRunKnownMemberFunction(const YvValue *object, int32_t epoch)
{
    const YvValue *const selector = object + 1;
    if ((object->type & YVT_MASK) != YVT_CLASS)
        return nullptr;
    const uint32_t kind = selector->type & (YVT_MASK | YVF_NULL | YVF_OWNED);
    if (kind == YVT_STRING) {
        const YvRunFoundMember &e = YvRunFoundMemberEntry(selector->str, object->w3);
        if (e.name != selector->str || e.cls != object->w3 || e.epoch != epoch || !e.name)
            return nullptr;
        return &e.member->val;
    }
    const YvValue *const cls = object + 2;
    if (kind == YVT_INT && (cls->type & YVT_MASK) == YVT_CLASS && cls->w3 == object->w3 && cls->functions)
        return &cls->functions[selector->w1].val;
    return nullptr;
}

// Flags a member's (or a referenced variable's) record keeps when a value is
// stored into it.
constexpr uint32_t kMemberFlags = YVF_STATIC | YVF_MEMBER | YVF_PUBLIC;

// The class value of an object or class (its own symbol's value), or null.
YvSymbol *YvRunClassSymbol(const YvValue *object);
// Whether an object or class value still has its member table: false for
// other values and for an object deleted through another reference.
bool YvRunIsLiveObject(const YvValue *object);
// The record of data member n of an object (a static member's is the
// class's), as a member store finds it; null when there is none.
YvValue *YvRunMemberRecord(const YvValue *object, int n);
// A data member by name, searched from the last member; static members
// come from the class's own table. Null when missing.
YvSymbol *YvRunFindDataMember(const YvValue *object, const char *name);
// A function member by name in a class and (with bases) its base classes.
YvSymbol *YvRunFindFunctionMember(const YvSymbol *cls, const char *name, bool withBases);
// Frees every owned member value and the member table of an object made in
// this run and not yet deleted; the reference becomes empty either way.
void YvRunFreeObjectMembers(YvValue *object);
// Frees every object of this run that was not deleted (run finish).
void YvRunFreeLiveObjects();

// ---- Run control ---------------------------------------------------------

// Thrown by the run-time jump; caught at each jump mark.
struct YvRunUnwind { };
extern int s_fRunJumpMark;

// Chains of appends in place under way (concatenation.cpp). A jump mark
// notes their number when it is set; when the run stops there by an error
// or an abort, the chains started since are dropped: an array's elements
// waiting past its end are freed, the variable keeps the value it had.
size_t YvRunPendingAppends();
void YvRunDropFailedAppends(size_t mark);
// The variable that a plain store (STO, SBP or SAP) assigns; null for any
// other instruction (concatenation.cpp, beside the appends' own reading).
YvValue *YvRunStoreTarget(const PcodeInstr &in);
// Whether a stack slot from first to last reads storage: holds a copy or a
// view of a value whose storage it is (YvRunSlotShares), or an array made
// by indexing with such an element.
bool YvRunSlotsRead(const void *storage, const YvValue *first, const YvValue *last);
// The undo log of multiple assignments (undo_log.cpp). UND 1 gives the
// variable that store (the next instruction: STO, SBP or SAP) stores into to
// the log; UND -k drops the last k entries, the statement having assigned
// every target. A jump mark notes the log's size; when the run stops there
// by an error or an abort, the variables logged since get their values
// back; when it ends, what is left above the mark is dropped.
void YvRunKeepForUndo(const PcodeInstr &store);
void YvRunDropUndo(long count);
size_t YvRunUndoMark();
void YvRunCloseUndo(size_t mark, bool failed);
// Before the storage of a variable goes (it is assigned or freed): the
// chains that wait to append to it give their values storage of their own.
void YvRunSettleAppendsOf(YvValue *var);
// The same for every chain under way: before the debugger reads lines typed
// at its prompt, which may then read and change any variable as it is.
void YvRunSettleAllAppends();
// Whether a line typed at the debugger's prompt took the address of a local
// or an argument since the session began (debugger.cpp).
bool YvRunTypedTookAddress();

// Chains of appends without calls that the scalar runs make (numbers onto
// a row, rows of `columns` numbers under a matrix, a string literal or an
// int's character onto a string, a number onto an array), under the rule of
// the appends in place above: whether var, which the chain's value in slot
// `chain` was loaded from, may grow in place by `more` elements or
// characters, with the room made for them. The appends themselves then
// cannot fail; they give what the general path gives.
bool YvRunReserveAppends(YvValue *var, int64_t more, int columns, const YvValue *chain);
inline void YvRunAppendToRow(YvValue *var, double x) { var->mat[0][var->w2++] = x; }
// Element j of the row under the matrix; the row's last one makes it part
// of the matrix.
inline void YvRunAppendRowElement(YvValue *var, int j, double x, bool last)
{
    var->mat[var->w1][j] = x;
    var->w1 += last;
}
inline void YvRunAppendText(YvValue *var, const char *text, int32_t length)
{
    std::memcpy(var->str + var->w1, text, static_cast<size_t>(length));
    var->w1 += length;
    var->str[var->w1] = '\0';
}
// An element as an append puts a number there: owning nothing, not constant.
inline void YvRunAppendElement(YvValue *var, const YvValue *number)
{
    YvValue *e = var->arr + var->w1++;
    *e = *number;
    e->type &= ~(YVF_OWNED | YVF_CONST);
}

void YvRunResetWarnings();
// The position of the current instruction with the running function's
// name, then the positions of the calls that led there.
void YvRunPrintCallTrace();
// Forgets the return addresses of GAUSS subroutine calls (a new run).
void YvRunForgetSubroutineReturns();
// While set, call traces end at the frame whose base is bp: code typed at a
// prompt runs on the stopped function's frame, and the frames below it
// belong to the stopped run, not to the typed call. Null lists them all.
void YvRunSetCallTraceFloor(YvValue *bp);
// Resets every register, switch and list of the run time (tests).
void YvRunResetState();

// ---- Operations provided by the indexing and inline-intrinsic files ------

void doXld();
void doXst();
void doCheckIndexGauss(YvValue *index);
void doCheckIndexTypeGauss(YvValue *target, YvValue *index, int n);
void DoFni(YvValue *top, int code);

#endif
