// The interpreter's registers, call frames and the internal entry points of
// the loop, calls, objects and run control.
//
// All state is process-global: the stack is shared by the main run, nested
// call-backs into running code and debugger continuations.
#ifndef YV_RUNTIME_INTERPRETER_INTERNAL_H
#define YV_RUNTIME_INTERPRETER_INTERNAL_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "yvvalue.h"

// ---- Registers -----------------------------------------------------------

extern int s_iPcode;          // index of the instruction being executed
extern YvValue *pvStack;      // slot 0 of the usable stack (one spare below)
extern YvValue *pvSP;         // topmost occupied slot
extern YvValue *pvAP;         // first argument of the running call
extern YvValue *pvBP;         // first local of the running call
extern YvValue *pvStackEnd;   // one past the last usable slot
extern int s_cDeclArgs;       // declared argument count of the running function
extern int s_iFileNameLit;    // literal index of the current file name, -1 unknown
extern const char *s_sIntFunc; // name of the built-in being called
extern int s_iIndexBase;      // added to indices shown in index errors

// The running call's window of local-variable names. The names live in one
// list above the global symbols; a call's window is [base, base + count).
extern int s_iAPsymBase;
extern int s_cAPsyms;
std::vector<const char *> &YvRunLocalNameList();
// Name of local n of the running call, null when unknown. The window holds
// the argument names first, then the locals'.
const char *SYvRunLocalName(int n);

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

// ---- Call frames ---------------------------------------------------------

// The record a call stores in the stack slot below the callee's locals. Its
// word 0 holds the caller's declared argument count times 16, so the slot's
// type field is 0 and it never owns anything.
struct CallFrame {
    uint32_t declArgs16;
    int32_t ap;        // caller's pvAP, slot index from pvStack
    int32_t bp;        // caller's pvBP, slot index from pvStack
    int32_t pcode;     // index of the calling instruction
    int32_t fileLit;   // caller's file-name literal
    int32_t pad0;
    int32_t nameBase;  // caller's local-name base
    int32_t pad1;
};
static_assert(sizeof(CallFrame) == sizeof(YvValue), "a call frame fills one stack slot");

inline CallFrame YvRunReadFrame(const YvValue *slot)
{
    CallFrame f;
    std::memcpy(&f, slot, sizeof f);
    return f;
}

inline void YvRunWriteFrame(YvValue *slot, const CallFrame &frame)
{
    std::memcpy(static_cast<void *>(slot), &frame, sizeof frame);
}

// ---- The loop and calls --------------------------------------------------

// Runs from s_iPcode until EXT, a debugger break or a completed step-out.
void interpret();
// Calls the value lying below the n topmost slots.
void doCal(int n);
// Resolves a member call; false when the selector was null (no call).
bool fDoCam(int n);
// Returns from the running call (RET n).
bool doRet(int n);
// Makes an object of the class value cls into target.
void doNewClass(YvValue *target, const YvValue *cls);
// The address-of operator: returns the new stack top.
YvValue *DoAdr(YvValue *top);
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
// Raises 3 "stack overflow" unless n more slots fit above the top.
[[noreturn]] void YvRunStackOverflow();
inline void YvRunNeedSlots(long n)
{
    if (n > pvStackEnd - pvSP - 1)
        YvRunStackOverflow();
}
// Pushes a slot and returns it; 3 "stack overflow" when the stack is full.
inline YvValue *YvRunPush()
{
    if (pvSP + 1 >= pvStackEnd)
        YvRunStackOverflow();
    return ++pvSP;
}

// Frees the top slot when it owns and overwrites it with a shallow copy.
void YvRunLoadOverTop(const YvValue *source);

// ---- Objects -------------------------------------------------------------

// The class value of an object or class (its own symbol's value), or null.
YvSymbol *YvRunClassSymbol(const YvValue *object);
// A data member by name, searched from the last member; static members
// come from the class's own table. Null when missing.
YvSymbol *YvRunFindDataMember(const YvValue *object, const char *name);
// A function member by name in a class and (with bases) its base classes.
YvSymbol *YvRunFindFunctionMember(const YvSymbol *cls, const char *name, bool withBases);
// Assigns value to a member record keeping its static, member and public
// flags.
void YvRunAssignMember(YvValue *member, YvValue *value);
// Frees every owned member value and the member table of an object.
void YvRunFreeObjectMembers(YvValue *object);
// A data member by name for a store or an address: 8 "undeclared member"
// when missing, 60 when it is not public.
YvSymbol *YvRunNeedPublicDataMember(const YvValue *object, const char *name);

// ---- Run control ---------------------------------------------------------

// Runs the loop under a jump mark: see run_control.cpp.
YvValue *runInterpreter(YvValue *mark, int check);
// Thrown by the run-time jump; caught at each jump mark.
struct YvRunUnwind {};
extern int s_fRunJumpMark;

void YvRunResetWarnings();
// Resets every register, switch and list of the run time (tests).
void YvRunResetState();

// ---- Operations provided by the indexing and inline-intrinsic files ------

void doXld();
void doXst();
void doCheckIndexGauss(YvValue *index);
void doCheckIndexTypeGauss(YvValue *target, YvValue *index, int n);
void DoFni(YvValue *top, int code);

#endif
