// Calls of language functions, built-ins and member functions, and returns.
#include <cstring>
#include <new>
#include <vector>

#include "runtime/answered_builtins.h"
#include "runtime/interpreter_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvsource.h"
#include "yvtokens.h"

YvRunFoundMember s_foundMembers[kYvRunFoundMembers];

namespace {

// Arrays of at most this many elements are spread over the parameters of a
// function whose argument count they make up.
constexpr int kMaxSpreadArray = 32;

bool IsPlainArray(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !(v->type & YVF_ADDRESS); }

int Abs(int k) { return k < 0 ? -k : k; }

// A call of given arguments to a function or built-in declared with declared
// (-k: at least k): the line "f(): k arguments expected, n found", then
// "wrong number of arguments".
[[noreturn, gnu::cold, gnu::noinline]] void ArgumentCountError(const char *name, int declared, int given)
{
    YvRunMessage("%s(): %s%d arguments expected, %d found", name, declared < 0 ? "at least " : "", Abs(declared),
                 given);
    YvRunError(YVERR_ARGUMENT_COUNT, name);
}

// Arrays made by indexing become owned arrays, views become matrices.
void SettleArgument(YvValue *a)
{
    if (IsPlainArray(a) && (a->type & YVF_INDEX))
        YvRunArrayIndexMakeByValue(a);
    else if (YvValType(a) == YVT_VECTOR)
        MaterialiseVector(a);
}

bool IsSpreadable(const YvValue *a) { return IsPlainArray(a) && a->w1 >= 1 && a->w1 <= kMaxSpreadArray; }

// Replaces each small array argument by its elements when that makes the
// count k; false when it does not.
bool SpreadArrayArguments(YvValue *first, int n, int k)
{
    long total = 0;
    for (int i = 0; i < n; ++i)
        total += IsSpreadable(&first[i]) ? first[i].w1 : 1;
    if (total != k)
        return false;
    // The spread arguments and the call frame above them must fit.
    if (static_cast<long>(k) + 1 > pvStackEnd - first)
        YvRunError(YVERR_STACK_OVERFLOW, nullptr);
    std::vector<YvValue> spread;
    try {
        spread.reserve(static_cast<size_t>(k));
    } catch (const std::bad_alloc &) {
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    for (int i = 0; i < n; ++i) {
        YvValue *a = &first[i];
        if (!IsSpreadable(a)) {
            spread.push_back(*a);
            continue;
        }
        if (a->type & YVF_INDEX)
            YvRunArrayIndexMakeByValue(a);
        YvRunMakeByValue(a);
        for (int j = 0; j < a->w1; ++j) {
            spread.push_back(a->arr[j]);
            a->arr[j] = YvValue{};
            a->arr[j].type = YVT_INT;
        }
        YvRunFreeByValue(a);
    }
    std::memcpy(static_cast<void *>(first), spread.data(), spread.size() * sizeof(YvValue));
    pvSP = first + k - 1;
    return true;
}

// A call of a language function of f's kind: bound members, extern
// declarations and argument counts that differ from the declared one.
[[gnu::noinline]] void CallFunction(YvValue *f, int n)
{
    if ((f->type & YVF_MEMBER) && f->bound) {
        // A bound member function: the object and the int 0 become the hidden
        // leading arguments.
        YvRunNeedSlots(3);
        std::memmove(static_cast<void *>(f + 3), f + 1, static_cast<size_t>(n) * sizeof(YvValue));
        f[1] = *f->bound;
        f[1].type = YVT_CLASS;
        f[2] = YvValue{};
        f[2].type = YVT_INT;
        pvSP += 2;
        n += 2;
    }
    if (f->type & YVF_EXTERN)
        YvRunError(YVERR_UNDEFINED_FUNCTION, SYvFunctionName(f));
    int declared = f->w1;
    int k = Abs(declared);
    if (declared < 0 ? n < k : n != k) {
        if (declared < 0 || !SpreadArrayArguments(f + 1, n, k))
            ArgumentCountError(SYvFunctionName(f), declared, n);
        n = k;
    }
    YvRunEnterFunction(f, n, k);
}

[[gnu::noinline]] void CallBuiltin(YvValue *f, int n)
{
    // The name is read from the signature, kept for the last built-in.
    static const char *s_lastSig = nullptr, *s_lastName = nullptr;
    static YvLibFunction s_lastFn = nullptr;
    static int32_t s_lastCount = 0;
    if (f->sig != s_lastSig || f->fn != s_lastFn || f->w1 != s_lastCount || !f->sig) {
        s_lastName = SYvFunctionName(f);
        s_lastSig = f->sig;
        s_lastFn = f->fn;
        s_lastCount = f->w1;
    }
    s_sIntFunc = s_lastName;
    int declared = f->w1;
    if (declared < 0 ? n < -declared : n != declared)
        ArgumentCountError(s_sIntFunc, declared, n);
    if (!f->fn || (f->type & YVF_EXTERN))
        YvRunError(YVERR_UNDEFINED_FUNCTION, s_sIntFunc);
    for (int i = 1; i <= n; ++i)
        if (!YvRunSettledAlready(&f[i]))
            SettleArgument(&f[i]);
    YvValue result{};
    OverwriteWithInt(&result, 0);
    f->fn(&result, f + 1, n);
    // A result that is not owned may point into an argument: copy it while
    // the arguments still live.
    if (!YvRunSettledAlready(&result))
        YvRunMakeByValue(&result);
    while (pvSP > f) {
        if (pvSP->type & kYvRunFreeFlags)
            YvRunFreeByValue(pvSP);
        --pvSP;
    }
    *f = result;
}

// A function named by a string: a global function of that name or a
// built-in linked on the fly.
void ResolveByName(YvValue *f)
{
    YvValue found{};
    YvSymbol *sym = f->str ? YvSymFindGlobalFunction(f->str) : nullptr;
    if (sym) {
        found = sym->val;
    } else {
        YvSymbol temp{};
        temp.name = f->str;
        if (!f->str || !FYvLinkIntFunction(&temp))
            YvRunError(YVERR_NOT_FUNCTION, nullptr);
        found = temp.val;
    }
    found.type &= ~YVF_OWNED;
    YvRunFreeByValue(f);
    *f = found;
}

bool IsClassOrBase(int classIndex, int wanted)
{
    int guard = YvGetSymTabCount();
    while (classIndex >= 0 && classIndex < YvGetSymTabCount() && guard-- > 0) {
        if (classIndex == wanted)
            return true;
        classIndex = YvRunGlobal(classIndex)->val.w2;
    }
    return false;
}

// The function member named by selector that a call on object finds in its
// class or the class's bases; null when there is none. The names a call
// site selects by are its literals, which stay in place while the code is
// the same: the member found for a literal and a class is kept in a small
// table until the code changes.
YvSymbol *FunctionMemberByName(const YvValue *object, const YvValue *selector)
{
    const char *name = selector->str;
    if (selector->type & YVF_OWNED)
        return YvRunFindFunctionMember(YvRunClassSymbol(object), name, true);
    YvRunFoundMember &e = YvRunFoundMemberEntry(name, object->w3);
    const int32_t epoch = YvRunCodeEpoch();
    if (e.name == name && e.cls == object->w3 && e.epoch == epoch && name)
        return e.member;
    YvSymbol *member = YvRunFindFunctionMember(YvRunClassSymbol(object), name, true);
    if (member)
        e = YvRunFoundMember{name, object->w3, epoch, member};
    return member;
}

} // namespace

void doCal(int n)
{
    YvValue *f = pvSP - n;
    // The common call: a plain defined function with its declared count.
    if (YvRunIsPlainCall(f, n)) {
        YvRunEnterFunction(f, n, n);
        return;
    }
    if (YvValType(f) == YVT_STRING)
        ResolveByName(f);
    switch (YvValType(f)) {
    case YVT_FUNCTION:
        CallFunction(f, n);
        return;
    case YVT_LIBFUNCTION:
        CallBuiltin(f, n);
        return;
    default:
        YvRunError(YVERR_NOT_FUNCTION, nullptr);
    }
}

void YvRunIsInt(YvValue *rtn, YvValue *args, int) { OverwriteWithInt(rtn, YvValType(args) == YVT_INT); }

void YvRunFreeSlots(YvValue *top, YvValue *bottom)
{
    for (YvValue *v = top; v >= bottom; --v)
        if (v->type & kYvRunFreeFlags)
            YvRunFreeByValue(v);
}

void YvRunSettleOtherArgument(YvValue *a, bool byValue)
{
    SettleArgument(a);
    if (byValue)
        YvRunMakeByValue(a);
}

void YvRunSettleOtherResult(YvValue *v)
{
    SettleArgument(v);
    int type = YvValType(v);
    if (type != YVT_INT && type != YVT_DOUBLE)
        YvRunMakeByValue(v);
}

namespace {

// The end of the code of the function whose entry is entry: the next
// function's entry (ELF), or the end of the code.
int FunctionEnd(const PcodeInstr *code, int count, int entry)
{
    int end = entry + 1;
    while (end < count && code[end].op != YVOP_ELF)
        ++end;
    return end;
}

} // namespace

bool FYvRunKeepsArguments(const PcodeInstr *code, int count, int at)
{
    if (!code || at < 0 || at >= count)
        return false;
    // From the entry before at (or the start of the code) to the next one:
    // the whole function, and perhaps more.
    int entry = at;
    while (entry > 0 && code[entry].op != YVOP_ELF)
        --entry;
    const int end = FunctionEnd(code, count, entry);
    for (int k = entry; k < end; ++k) {
        const PcodeInstr &ins = code[k];
        if (ins.op == YVOP_SAP || ins.op == YVOP_XRS || (ins.op == YVOP_OPR && ins.arg == YVTK_AMP))
            return false;
    }
    return true;
}

bool FYvRunOutOfCallsReach(const PcodeInstr *code, int count, int entry, int at, bool argument, int slot)
{
    if (!code || entry < 0 || entry > at || at >= count)
        return false;
    // The function's code runs from its entry to the next function's.
    int from = entry, end = FunctionEnd(code, count, entry);
    if (at >= end) {
        // Code of the frame outside its function's is a line typed at the
        // interactive prompt, run in the frame of the prompt's main, as
        // every line typed before it was: any code may have run there.
        if (!YvIsInteractive())
            return false;
        from = 0;
        end = count;
    }
    return !FYvRunTakesAddressOf(code, from, end, argument, slot);
}

bool FYvRunTakesAddressOf(const PcodeInstr *code, int from, int end, bool argument, int slot)
{
    for (int k = from; code && k + 1 < end; ++k) {
        if (code[k].op != YVOP_OPR || code[k].arg != YVTK_AMP || (slot >= 0 && code[k + 1].arg != slot))
            continue;
        const uint32_t op = code[k + 1].op;
        if ((slot < 0 || argument) && (op == YVOP_PAP || op == YVOP_LAP))
            return true;
        if ((slot < 0 || !argument) && (op == YVOP_PBP || op == YVOP_LBP))
            return true;
    }
    return false;
}

bool FYvRunSteppedOut()
{
    if (!s_pvDebugAPout || pvAP >= s_pvDebugAPout)
        return false;
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ++s_iPcode;
    s_bDebugBreak = s_iPcode < count && code[s_iPcode].op != YVOP_EXT;
    return true;
}

bool fDoCam(int n)
{
    YvValue *object = pvSP - n - 2;
    YvValue *selector = object + 1;
    YvValue *cls = object + 2;
    YvValue function;
    switch (YvValType(selector)) {
    case YVT_INT: {
        if (selector->type & YVF_NULL) {
            // No member to call (an object without a destructor).
            for (int i = 0; i < 2; ++i) {
                YvRunFreeByValue(pvSP);
                --pvSP;
            }
            return false;
        }
        if (YvValType(object) != YVT_CLASS)
            YvRunError(YVERR_NEED_OBJECT, nullptr);
        int wanted = cls->w3;
        if (object->w3 != wanted && !IsClassOrBase(object->w3, wanted)) {
            YvSymbol *own = YvRunClassSymbol(object);
            YvRunError(YVERR_INVALID_CLASS, own ? own->name : nullptr);
        }
        function = cls->functions[selector->w1].val;
        break;
    }
    case YVT_STRING: {
        const char *name = selector->str;
        if (YvValType(object) != YVT_CLASS)
            YvRunError(YVERR_NEED_OBJECT, name);
        YvSymbol *member = FunctionMemberByName(object, selector);
        if (member) {
            if (member->val.type & YVF_EXTERN)
                YvRunError(YVERR_UNDEFINED_MEMBER_FUNCTION, name);
        } else {
            member = YvRunFindDataMember(object, name);
            if (!member)
                YvRunError(YVERR_NOT_FUNCTION_MEMBER, name);
            if (!(member->val.type & YVF_PUBLIC))
                YvRunError(YVERR_PROTECTED_MEMBER, name);
        }
        function = member->val;
        break;
    }
    default:
        YvRunError(YVERR_NOT_FUNCTION, nullptr);
    }
    if (selector->type & kYvRunFreeFlags)
        YvRunFreeByValue(selector);
    *selector = *object;
    function.type &= ~YVF_OWNED;
    *object = function;
    return true;
}
