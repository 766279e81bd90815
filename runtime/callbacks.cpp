// Call-backs from native code into running language code: functions,
// constructors, member functions and destructors. Each call-back sets its
// own jump mark, so an error inside it comes back here first.
#include <cstring>
#include <string>

#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

namespace {

// Registers and call information of the interrupted code.
struct SavedRun {
    // The fields copy the globals that a call-back changes while it runs: code position, frame,
    // name tables, jump mark and running built-in. They hold plain pointers and own nothing.
    int iPcode, cDeclArgs, iNameBase, cNames, iFileNameLit, fJumpMark;
    YvValue *ap, *bp, *sp;
    const char *sIntFunc;

    SavedRun()
        : iPcode(s_iPcode), cDeclArgs(s_cDeclArgs), iNameBase(s_iAPsymBase), cNames(s_cAPsyms),
          iFileNameLit(s_iFileNameLit), fJumpMark(s_fRunJumpMark), ap(pvAP), bp(pvBP), sp(pvSP), sIntFunc(s_sIntFunc)
    { }

    void Restore() const
    {
        // Comes before pvSP is moved back, as a call that unwound can leave arguments and frames
        // above the saved top.
        YvRunFreeStackTop(sp);
        pvSP = sp;
        pvAP = ap;
        pvBP = bp;
        s_iPcode = iPcode;
        s_cDeclArgs = cDeclArgs;
        s_iAPsymBase = iNameBase;
        s_cAPsyms = cNames;
        s_iFileNameLit = iFileNameLit;
        s_fRunJumpMark = fJumpMark;
        s_sIntFunc = sIntFunc;
    }
};

// The part of a class name after its last ':'.
const char *ShortClassName(const char *name)
{
    // For "A::B" the last ':' is the second one, so "B" is returned; "B" alone comes back whole.
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// A member function value bound to the object itself (not to a copy).
YvValue BoundTo(const YvSymbol *member, YvValue *object)
{
    // The copy drops YVF_OWNED because the symbol keeps its value. CallFunction reads the object
    // through bound and passes it as the hidden first argument, so object must outlive the call.
    YvValue f = member->val;
    f.type = (f.type & ~YVF_OWNED) | YVF_MEMBER;
    f.bound = object;
    return f;
}

YvSymbol *OwnFunctionMember(const YvSymbol *cls, const std::string &name)
{
    // With false the search stays in the class itself, so a base's constructor is not taken for
    // the derived class's own.
    return YvRunFindFunctionMember(cls, name.c_str(), false);
}

} // namespace

extern "C" {

int FYvRunCallBack(YvValue *function, YvValue *result, YvValue *args, int count, int fReport)
{
    if (!function || !pvStack || !pvSP || count < 0)
        return 0;
    // A call that fails later leaves this int 0 behind. The old content is overwritten, not freed.
    if (result) {
        result->type = YVT_INT;
        result->w1 = 0;
    }
    // The function and its arguments take count + 1 slots: at depth 10 with 3 arguments, 14 must
    // be below the stack size. The error is raised before the try, so it goes to the caller.
    if ((pvSP - pvStack) + count + 1 >= s_cStackSize)
        YvRunError(YVERR_STACK_OVERFLOW, nullptr);
    SavedRun saved;
    s_iPcode = 0;
    YvValue *f = YvRunPush();
    *f = *function;
    // The slots only borrow from the caller, so popping them must not free the caller's values.
    f->type &= ~YVF_OWNED;
    for (int i = 0; i < count; ++i) {
        YvValue *a = YvRunPush();
        *a = args[i];
        a->type &= ~YVF_OWNED;
    }
    // Both flags start clear, so what is found after the call comes from this call.
    YvSetRuntimeError(0);
    s_fRunAbort = 0;
    s_fRunJumpMark = 1;
    bool failed = false;
    const size_t appends = YvRunPendingAppends();
    const size_t undo = YvRunUndoMark();
    ++s_cNoBreaks;
    try {
        // doCal moves pvBP only when it enters a language function; a built-in has already left
        // its result at pvSP.
        YvValue *bp = pvBP;
        YvRunStep();
        doCal(count);
        if (pvBP != bp) {
            // A language function: run it until its return reaches the EXT
            // at index 1.
            ++s_iPcode;
            interpret();
        }
        if (result)
            YvRunDoAssignment(result, pvSP);
        YvRunFreeByValue(pvSP);
        --pvSP;
    } catch (const YvRunUnwind &) {
        failed = true;
        YvSetRuntimeError(1);
    }
    --s_cNoBreaks;
    bool aborted = s_fRunAbort != 0;
    // An abort ends without an exception, yet is rolled back like a failure.
    if (failed || aborted)
        YvRunDropFailedAppends(appends);
    YvRunCloseUndo(undo, failed || aborted);
    // Must precede the error below, which has to unwind through the interrupted code's jump mark
    // and stack.
    saved.Restore();
    if (failed && fReport)
        YvRunError(YVERR_IN_CALLBACK, nullptr);
    return !failed && !aborted;
}

int FYvCallBack(YvValue *function, YvValue *result, YvValue *args, int count)
{
    return FYvRunCallBack(function, result, args, count, 1);
}

int FYvRunNewObject(const char *className, YvValue *object, YvValue *args, int count)
{
    YvSymbol *cls = className && object ? YvSymFindClass(className) : nullptr;
    if (!cls)
        return 0;
    doNewClass(object, &cls->val);
    object->type |= YVF_OWNED;
    YvSymbol *ctor = OwnFunctionMember(cls, cls->name);
    if (!ctor)
        ctor = OwnFunctionMember(cls, ShortClassName(cls->name));
    // Without a constructor the object is complete and args are ignored.
    if (!ctor)
        return 1;
    if (ctor->val.type & YVF_EXTERN)
        return 0;
    YvValue f = BoundTo(ctor, object);
    YvValue discarded{};
    int ok = FYvRunCallBack(&f, &discarded, args, count, 1);
    YvRunFreeByValue(&discarded);
    return ok;
}

int FYvCreateObject(const char *className, YvValue *object, YvValue *args, int count)
{
    return FYvRunNewObject(className, object, args, count);
}

int FYvRunCallBackMember(YvValue *object, const char *name, YvValue *result, YvValue *args, int count)
{
    YvSymbol *member = YvRunFindFunctionMember(YvRunClassSymbol(object), name, true);
    if (!member || (member->val.type & YVF_EXTERN))
        return 0;
    YvValue f = BoundTo(member, object);
    return FYvRunCallBack(&f, result, args, count, 1);
}

int FYvCallBackMember(YvValue *object, const char *name, YvValue *result, YvValue *args, int count)
{
    return FYvRunCallBackMember(object, name, result, args, count);
}

// The destructor runs first, while the members it may use still exist; having none is no error.
void YvRunDeleteObject(YvValue *object)
{
    if (!object || YvValType(object) != YVT_CLASS)
        return;
    YvSymbol *cls = YvRunClassSymbol(object);
    if (cls && cls->name) {
        std::string destructor = std::string("~") + ShortClassName(cls->name);
        YvValue discarded{};
        FYvRunCallBackMember(object, destructor.c_str(), &discarded, nullptr, 0);
        YvRunFreeByValue(&discarded);
    }
    YvRunFreeObjectMembers(object);
    *object = YvValue{};
    // No longer a YVT_CLASS, so a second delete returns at once.
    object->type = YVT_INT;
}

void YvDeleteObject(YvValue *object) { YvRunDeleteObject(object); }

} // extern "C"
