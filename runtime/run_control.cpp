// Run control: starting and finishing a run, running main and the exit
// calls, the jump marks that run-time errors unwind to, and the run
// switches and register accessors.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "runtime/interpreter_internal.h"
#include "runtime/registry_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvsource.h"

int s_cStackSize = YV_STACK_SIZE_DEFAULT;
int s_fRunAbort = 0;
int s_fRunNumbering = 0;
int s_fCodeTrace = 0;
int s_fTrace = 0;
YvValue *s_pvDebugAP = nullptr;
YvValue *s_pvDebugAPout = nullptr;
int s_bDebugStep = 0;
int s_bDebugBreak = 0;
int s_fRunJumpMark = 0;
int s_cNoBreaks = 0;
int64_t s_cRunStepsLeft = INT64_MAX;

namespace {

// Slots beyond the stack size for expression pushes above the locals.
constexpr int kStackExtra = 120;

YvValue *s_pvStackBlock = nullptr; // the allocation; pvStack is one above
size_t s_cbStackBlock = 0;
YvMainExitFunction s_mainExitCalls[YV_MAIN_EXIT_CALL_MAX];
int s_cMainExitCalls = 0;

void ResetRegisters()
{
    s_iPcode = 0;
    pvAP = pvBP = pvStack;
    pvSP = pvStack ? pvStack - 1 : nullptr;
    s_iAPsymBase = 0;
    s_cAPsyms = 0;
    YvRunLocalNameList().clear();
    YvRunForgetSubroutineReturns();
    s_cDeclArgs = 0;
    s_iFileNameLit = -1;
    s_iIndexBase = 0;
    s_sIntFunc = nullptr;
}

// Frees the values on the stack. Its block stays mapped until the next run
// replaces it or the process ends: unmapping pages in use costs more than
// the end of the process takes to reclaim them (see image/stable_array.h).
void FreeStack()
{
    if (pvStack && pvSP) {
        while (pvSP >= pvStack) {
            YvRunFreeByValue(pvSP);
            --pvSP;
        }
    }
    pvStack = pvSP = pvAP = pvBP = pvStackEnd = nullptr;
}

bool AllocateStack()
{
    FreeStack();
    if (s_pvStackBlock)
        munmap(s_pvStackBlock, s_cbStackBlock);
    s_pvStackBlock = nullptr;
    size_t slots = static_cast<size_t>(s_cStackSize) + kStackExtra;
    // Zero pages from the system: a page of the stack that the run never
    // reaches is never touched (a zeroing allocation would write them all).
    s_cbStackBlock = slots * sizeof(YvValue);
    void *block = mmap(nullptr, s_cbStackBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    s_pvStackBlock = static_cast<YvValue *>(block);
    pvStack = s_pvStackBlock + 1;
    pvStackEnd = s_pvStackBlock + slots;
    return true;
}

// An object reference loses its table, which the run's objects own.
void DropObjectReference(YvValue *v)
{
    v->members = nullptr;
    v->w1 = 0;
}

// Frees the owned values of all global symbols; a class keeps its static
// members in its member table (a class symbol is its own class). References
// to objects, in variables or static members, are dropped: the objects
// themselves go with the run's other objects.
void FreeGlobalValues()
{
    YvSymbol *base = YvGetSymGloBase();
    int n = YvGetSymTabCount();
    for (int i = 0; base && i < n; ++i) {
        YvValue *v = &base[i].val;
        if (YvValType(v) != YVT_CLASS) {
            YvRunFreeByValue(v);
        } else if (v->w3 != i) {
            DropObjectReference(v);
        } else {
            for (int m = 0; v->members && m < v->w1; ++m) {
                YvValue *member = &v->members[m].val;
                if (YvValType(member) == YVT_CLASS)
                    DropObjectReference(member);
                else
                    YvRunFreeByValue(member);
            }
        }
    }
}

const char *MainName(const char *name) { return name && *name ? name : "main"; }

} // namespace

// Runs the loop under a jump mark: a run-time error ends it there with the
// error flag set. With check, a stack top other than mark after a normal end
// is an internal error. Frees the slots above mark and returns the top.
static YvValue *runInterpreter(YvValue *mark, int check)
{
    YvSetRuntimeError(0);
    s_fRunAbort = 0;
    int previousMark = s_fRunJumpMark;
    s_fRunJumpMark = 1;
    const size_t appends = YvRunPendingAppends();
    const size_t undo = YvRunUndoMark();
    try {
        interpret();
        if (!s_fRunAbort && check && pvSP != mark) {
            YvRunMessage("IE: Stack error");
            YvSetRuntimeError(1);
        }
        if (s_fRunAbort)
            YvRunDropFailedAppends(appends);
        YvRunCloseUndo(undo, s_fRunAbort != 0);
    } catch (const YvRunUnwind &) {
        YvRunDropFailedAppends(appends);
        YvRunCloseUndo(undo, true);
        YvSetRuntimeError(1);
    }
    s_fRunJumpMark = previousMark;
    return YvRunFreeStackTop(mark);
}

void YvRunStepBudgetSpent()
{
    // Stays spent: every later step ends its run again.
    s_cRunStepsLeft = 0;
    YvRunError(YVERR_USER_ABORT, nullptr);
}

void YvRunSetStepBudget(int64_t steps) { s_cRunStepsLeft = steps > 0 ? steps : INT64_MAX; }

void YvRunResetState()
{
    YvRunForgetScalarRuns();
    FreeStack();
    ResetRegisters();
    s_cStackSize = YV_STACK_SIZE_DEFAULT;
    s_fRunAbort = s_fRunNumbering = s_fCodeTrace = s_fTrace = 0;
    s_pvDebugAP = s_pvDebugAPout = nullptr;
    s_bDebugStep = s_bDebugBreak = 0;
    s_fRunJumpMark = 0;
    s_cNoBreaks = 0;
    s_cRunStepsLeft = INT64_MAX;
    s_cMainExitCalls = 0;
    YvRunResetWarnings();
}

extern "C" {

void YvRuntimeJump(const char *)
{
    if (s_fRunJumpMark)
        throw YvRunUnwind{};
}

YvValue *YvRunFreeStackTop(YvValue *mark)
{
    if (!mark || !pvStack || !pvSP)
        return pvSP;
    while (pvSP > mark) {
        YvRunFreeByValue(pvSP);
        --pvSP;
    }
    return pvSP;
}

int IYvRunInit(void) { return IYvRunStart(); }

int IYvRunStart(void)
{
    if (!AllocateStack()) {
        YvLinkError(kLinkOutOfMemory, "stack");
        return -1;
    }
    MatCacheInit();
    int iMain = IYvParseAddMainCall();
    int count = 0;
    PcodeInstr *pcode = PYvGetPcode(&count);
    int errors = IYvLink(pcode, count, iMain);
    YvSetRuntimeJump(YvRuntimeJump);
    ResetRegisters();
    return errors ? -1 : iMain;
}

int FYvRunInitMainFunc(int index, const char *name)
{
    // The code may have changed since the last run.
    YvRunForgetScalarRuns();
    int count = 0;
    PcodeInstr *pcode = PYvGetPcode(&count);
    if (!pvStack) {
        YvLinkError(kLinkNotInitialized, "stack");
        return 0;
    }
    if (!pcode || count <= 0) {
        YvLinkError(kLinkNotInitialized, "code");
        return 0;
    }
    if (index < 1 || index >= count) {
        YvLinkError(kLinkNeedMainIP, nullptr);
        return 0;
    }
    if (name && *name) {
        YvSymbol *sym = YvSymFindGlobalFunction(name);
        if (sym) {
            pcode[index].arg = static_cast<int32_t>(sym - YvGetSymGloBase());
            if (sym->val.w1 != 0) {
                YvLinkError(kLinkNoArgumentsAllowed, name);
                return 0;
            }
        }
    }
    if (pcode[index].arg < 0) {
        YvLinkError(kLinkUndefinedFunction, MainName(name));
        return 0;
    }
    YvSetRuntimeError(0);
    YvRunFreeStackTop(pvStack - 1);
    ResetRegisters();
    s_iPcode = index - 1;
    return 1;
}

int FYvRunMainFunc(int index, const char *name)
{
    if (!FYvRunInitMainFunc(index, name))
        return 0;
    YvValue *mark = pvSP + 1;
    YvValue *top = runInterpreter(mark, 1);
    int ok = !YvGetRuntimeError();
    YvRunMainDoExitCall();
    if (top && top >= pvStack && top == mark) {
        YvRunFreeByValue(top);
        --pvSP;
    }
    return ok;
}

int FYvRun(int index, const char *name)
{
    bool interactive = YvIsInteractive() != 0;
    bool debug = !interactive && YvIsDebug();
    if (interactive || debug) {
        if (!YvHaveInputPipe()) {
            YvPuts(interactive ? "No input pipe: cannot run in interactive mode.\n"
                               : "No input pipe: cannot run in debug mode.\n");
            YvExit(YVERR_NO_PIPE);
            return 0;
        }
        YvPuts(interactive ? "Entering interactive mode, use #quit to quit, ? for help.\n"
                           : "Entering debug mode, use #quit to quit, ? for help.\n");
        // A session whose program could not start (no main to run) has
        // reported a link error and ends as failed, not as a run.
        return interactive ? YvInteractive(index, name) : YvDebug(index, name);
    }
    return FYvRunMainFunc(index, name);
}

void YvRunExit(void)
{
    YvRunForgetScalarRuns();
    // The calls after main belong to the run that registered them.
    s_cMainExitCalls = 0;
    MatCacheExit();
    FreeGlobalValues();
    YvRunFreeLiveObjects();
    YvFreeLiteralValues();
    FreeStack();
    ResetRegisters();
    // The next run counts its own link errors.
    YvResetLinkErrors();
}

void YvRunFinish(void) { YvRunExit(); }

int YvRunMainExitCall(YvMainExitFunction fn)
{
    if (fn && s_cMainExitCalls < YV_MAIN_EXIT_CALL_MAX)
        s_mainExitCalls[s_cMainExitCalls++] = fn;
    return s_cMainExitCalls;
}

void YvRunMainDoExitCall(void)
{
    for (int i = s_cMainExitCalls - 1; i >= 0; --i)
        s_mainExitCalls[i]();
}

void YvSetStackSize(int n)
{
    if (n > 0)
        s_cStackSize = n;
}

void YvRunNumbering(int flag) { s_fRunNumbering = flag; }
void YvRunCodeTrace(int flag) { s_fCodeTrace = flag; }
void YvRunTrace(int flag) { s_fTrace = flag; }
void YvRunSetAbort(void) { s_fRunAbort = 1; }
void YvRunAbort(void) { YvRunSetAbort(); }

void YvRunSetDebug(YvValue *pvBreakAP, YvValue *pvBreakAPout, int fStep)
{
    s_pvDebugAP = pvBreakAP;
    s_pvDebugAPout = pvBreakAPout;
    s_bDebugStep = fStep;
}

int YvRunDebugGo(void)
{
    s_bDebugBreak = 0;
    runInterpreter(nullptr, 0);
    return s_bDebugBreak;
}

void YvRunGetCallInfo(int *cDeclArgs, int *iNameBase, int *cNames, int *iFileNameLit)
{
    YvRunOpenNameWindow();
    if (cDeclArgs)
        *cDeclArgs = s_cDeclArgs;
    if (iNameBase)
        *iNameBase = s_iAPsymBase;
    if (cNames)
        *cNames = s_cAPsyms;
    if (iFileNameLit)
        *iFileNameLit = s_iFileNameLit;
}

void YvRunSetCallInfo(int cDeclArgs, int iNameBase, int cNames, int iFileNameLit)
{
    YvRunOpenNameWindow(); // the frame keeps the caller's registers
    s_cDeclArgs = cDeclArgs;
    s_iAPsymBase = iNameBase;
    s_cAPsyms = cNames;
    s_iFileNameLit = iFileNameLit;
}

void YvRunGetStackInfo(YvValue **ppvStack, YvValue **ppvSP, YvValue **ppvAP, YvValue **ppvBP)
{
    if (ppvStack)
        *ppvStack = pvStack;
    if (ppvSP)
        *ppvSP = pvSP;
    if (ppvAP)
        *ppvAP = pvAP;
    if (ppvBP)
        *ppvBP = pvBP;
}

void YvRunSetStackInfo(YvValue *pvStackNew, YvValue *pvSPNew, YvValue *pvAPNew, YvValue *pvBPNew)
{
    if (pvStackNew)
        pvStack = pvStackNew;
    if (pvSPNew)
        YvRunFreeStackTop(pvSPNew);
    if (pvSPNew)
        pvSP = pvSPNew;
    if (pvAPNew)
        pvAP = pvAPNew;
    if (pvBPNew)
        pvBP = pvBPNew;
}

int YvRunGetPcodeAddress(void) { return s_iPcode; }
void YvRunSetPcodeAddress(int index) { s_iPcode = index; }
YvValue *YvRunGetStackTop(void) { return pvSP; }
int YvRunGetFileNameLit(void) { return s_iFileNameLit; }

const char *YvRunGetFileName(void)
{
    if (s_iFileNameLit < 0 || s_iFileNameLit >= YvGetLitStackCount())
        return nullptr;
    const YvValue *lit = YvRunLiteral(s_iFileNameLit);
    return YvValType(lit) == YVT_STRING ? lit->str : nullptr;
}

const char *SYvRunIntFunc(void) { return s_sIntFunc; }
const char *SYvIntFunc(void) { return s_sIntFunc; }

void YvRunSetLocalNames(int cDeclArgs, const char *const *names, int count)
{
    std::vector<const char *> &list = YvRunLocalNameList();
    list.assign(names, names + (count > 0 && names ? count : 0));
    YvRunOpenNameWindow(); // the frame keeps the caller's registers
    s_iAPsymBase = 0;
    s_cAPsyms = static_cast<int>(list.size());
    s_cDeclArgs = cDeclArgs;
}

YvValue *YvRunActiveFunc(void) { return pvAP ? pvAP - 1 : nullptr; }

int IYvRunArgCount(void)
{
    if (!pvAP || !pvBP)
        return 0;
    return static_cast<int>(pvBP - 1 - pvAP);
}

YvValue *YvRunArgFromLast(int i) { return pvBP ? pvBP - 2 - i : nullptr; }

} // extern "C"
