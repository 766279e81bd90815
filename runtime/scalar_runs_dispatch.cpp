// Executing the decoded scalar runs (see scalar_runs_internal.h): each
// micro-operation jumps straight to the next one's code, and the ways out of
// a run go on with the run they lead to when its checks are known to hold.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/assert.h"
#include "base/intmath.h"
#include "image/scalar_kernels.h"
#include "image/values.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/scalar_runs_records.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvtokens.h"

namespace scalar_runs {
namespace {

// ---- Executing -------------------------------------------------------------

inline double Num(const YvValue *v, bool isInt) { return isInt ? static_cast<double>(v->w1) : v->d; }

// The matrix an element operation reaches from the variable v: v itself,
// or what v references; null when that is no matrix with a value, or, for a
// store, one that may not be changed.
inline const YvValue *ElementMatrix(const YvValue *v, uint8_t flags, bool forStore)
{
    if (flags & kViaReference) {
        if ((v->type & (YVT_MASK | YVF_NULL | YVF_ADDRESS)) != (YVT_ARRAY | YVF_ADDRESS) || v->w1 != 1)
            return nullptr;
        v = v->ref;
    }
    const uint32_t mask = YVT_MASK | YVF_NULL | (forStore ? YVF_CONST : 0u);
    return v && (v->type & mask) == YVT_MATRIX ? v : nullptr;
}

// An index as the indexing code reads it: doubles truncated.
inline int32_t Index(const YvValue *v, bool isInt) { return isInt ? v->w1 : IDoubleToInt(v->d); }

// The position of flat index k in matrix x, -1 when the indexing code would
// refuse it or warn (a matrix of two rows and two columns or more).
inline int64_t FlatPosition(const YvValue *x, int32_t k)
{
    const int r = x->w1, c = x->w2;
    if (r < 1 || c < 1 || (r >= 2 && c >= 2) || k < 0 || k >= static_cast<int64_t>(r) * c)
        return -1;
    return k;
}

// The condition of a conditional jump.
inline bool Truth(const YvValue *v, bool isInt) { return isInt ? IntTruth(v->w1) : DoubleConditionTruth(v->d); }

// Frees what a variable that a run assigns owns. The run's top slot holds
// a number the run reads, or is one the run overwrites without reading,
// which may still hold a copy of the value a statement before left there:
// that slot reads nothing any more and may not take the old storage over
// (see YvRunFreeVariable), or the run would overwrite it unfreed. Only the
// slots below it may still read the old value.
[[gnu::noinline]] void FreeAssigned(YvValue *t) { YvRunFreeVariableReadUpTo(t, pvSP - 1); }

// The assignment of a number to variable t, as the store instructions do
// it: of the record s, or of a value of type word `type`.
inline void StoreNumber(YvValue *t, const YvValue *s) { AssignNumber(t, s, FreeAssigned); }
template <class T>
inline void StoreNumber(YvValue *t, uint32_t type, T value)
{
    AssignNumber(t, type, value, FreeAssigned);
}

// The field of a number record that holds a T (int32_t or double).
template <class T>
inline T &Field(YvValue *v)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return v->w1;
    else
        return v->d;
}
template <class T>
inline T Field(const YvValue *v)
{
    return Field<T>(const_cast<YvValue *>(v));
}
template <class T>
constexpr uint32_t kTypeOf = std::is_same_v<T, int32_t> ? YVT_INT : YVT_DOUBLE;

// The T result of operation m: into its slot d, and into the variable the
// operation assigns when it does.
template <class T>
inline void PutResult(uintptr_t frame, const Micro *m, YvValue *d, T result)
{
    d->type = kTypeOf<T>;
    Field<T>(d) = result;
    if (m->store)
        StoreNumber(At(frame, m->var), kTypeOf<T>, result);
}

// A unary operator's result keeps the flags of its operand's type word
// (type), as the one-instruction path does on the stack.
template <class T>
inline void PutUnary(uintptr_t frame, const Micro *m, YvValue *d, uint32_t type, T result)
{
    d->type = type;
    Field<T>(d) = result;
    if (m->store)
        StoreNumber(At(frame, m->var), type, result);
}

// A number copied word by word: a whole-record load of a value just stored
// word by word would wait for all the stores.
template <class T>
inline void CopyNumber(YvValue *d, const YvValue *a)
{
    d->type = a->type & ~YVF_OWNED;
    Field<T>(d) = Field<T>(a);
}

// Where the binary operations read their operands: from any place (a
// double operation reads an int operand as a double), from the call's slot,
// or as the constant the operation carries.
enum class From { Any, Slot, Constant };

template <class T, From F>
inline T Operand(uintptr_t frame, const Micro *m, const Ref &r, bool isInt)
{
    if constexpr (F == From::Constant && std::is_same_v<T, int32_t>)
        return m->k.w1;
    else if constexpr (F == From::Constant)
        return m->k.d;
    else if constexpr (F == From::Slot)
        return Field<T>(SlotAt(frame, r));
    else if constexpr (std::is_same_v<T, int32_t>)
        return At(frame, r)->w1;
    else
        return Num(At(frame, r), isInt);
}

// The element operations' index r, as the indexing code reads it (doubles
// truncated), an int when m's flags have intFlag.
inline int32_t ElementIndex(uintptr_t frame, const Micro *m, const Ref &r, uint8_t intFlag)
{
    return Index(At(frame, r), (m->flags & intFlag) != 0);
}

// The stack top of the call whose first local is at frame when run starts:
// the runs keep it where the run was decoded for (a run's checks, or the
// facts where it was entered from, hold it there).
inline YvValue *RunTop(uintptr_t frame, const Run &run)
{
    YvValue *const top = reinterpret_cast<YvValue *>(frame) + run.topOff;
    YV_ASSERT(top == pvSP);
    return top;
}

// The stack top at way out m of run, found from the frame as RunTop.
inline YvValue *ExitTop(uintptr_t frame, const Run &run, const Micro *m)
{
    YV_ASSERT(m->exitTop == (run.topOff + m->exitSp) * kSlotBytes);
    static_cast<void>(run);
    return reinterpret_cast<YvValue *>(frame + static_cast<uintptr_t>(static_cast<intptr_t>(m->exitTop)));
}

// At way out m of *run: moves on to the run it leads to when that needs no
// checks, no stack room beyond what is there and nothing freed.
inline bool EnterLinkedRun(const Micro *m, const Run *&run, const Micro *&first, uintptr_t frame)
{
    const Link &link = m->link;
    if (!link.checked)
        return false;
    const Run *next = link.to;
    YV_ASSERT(next == &RunAt(link.run));
    YvValue *top = ExitTop(frame, *run, m);
    if (!link.direct && (next->maxDepth > pvStackEnd - top - 1 || (next->freesTop && (top->type & kYvRunFreeFlags))))
        return false;
    pvSP = top;
    run = next;
    first = next->first;
    return true;
}

inline bool ChecksHold(const Run &run, uintptr_t frame);

// Whether the checks of the way back of a call that the call's facts do not
// settle hold.
inline bool BackChecksHold(const CallLink::Back &back, uintptr_t frame)
{
    for (int k = 0; k < back.checkCount; ++k) {
        const Check &check = back.checks[k];
        if ((At(frame, check.ref)->type & check.mask) != check.want)
            return false;
    }
    return true;
}

// Whether run may start on the stack as it is: there is room for the slots
// it writes and its checks hold (unless checked says they are known to).
// Then the top slot it overwrites without reading is freed.
// top: the stack top, where the caller knows it.
inline bool ReadyToStart(const Run &run, uintptr_t frame, bool checked, YvValue *top = pvSP)
{
    YV_ASSERT(top == pvSP);
    if (run.maxDepth > pvStackEnd - top - 1 || (!checked && !ChecksHold(run, frame)))
        return false;
    if (run.freesTop && (top->type & kYvRunFreeFlags))
        YvRunFreeByValue(top);
    return true;
}

// Does f to each of the n arguments at ap, unrolled for the common counts.
template <class F>
inline void ForEachArgument(YvValue *ap, int n, F f)
{
    if (n == 1) {
        f(ap[0]); // the commonest count, without the switch's table
        return;
    }
    switch (n) {
    case 4:
        f(ap[3]);
        [[fallthrough]];
    case 3:
        f(ap[2]);
        [[fallthrough]];
    case 2:
        f(ap[1]);
        f(ap[0]);
        return;
    case 0:
        return;
    default:
        for (int i = 0; i < n; ++i)
            f(ap[i]);
    }
}

// Pushes the frame of the linked plain call m of n arguments (below top),
// settles its arguments as its link says, and pushes its locals; false when
// they overflow the stack.
[[gnu::always_inline]] inline bool PushLinkedFrame(const CallLink &link, const Micro *m, YvValue *top, int n,
                                                   uintptr_t frame, const Run &run)
{
    const int32_t callerAt = static_cast<int32_t>(reinterpret_cast<YvValue *>(frame) - pvStack);
    YvValue *const ap = YvRunStoreFrame(top + 1, n, n, false, callerAt + run.argOff, callerAt, m->target, m->k.via);
    YV_ASSERT(m->k.via == YvRunViaWord(ViaOfCall(m->call), s_iCodeEpoch));
    if (link.allConst) {
        ForEachArgument(ap, n, [](YvValue &a) { a.type |= YVF_CONST; });
    } else if (link.noneConst) {
        ForEachArgument(ap, n, [](YvValue &a) { a.type &= ~YVF_CONST; });
    } else if (link.numbers) {
        for (int i = 0; i < n; ++i) {
            const uint32_t isConst = link.constMask >> i & 1u;
            ap[i].type = (ap[i].type & ~YVF_CONST) | (isConst * YVF_CONST);
        }
    } else {
        YvRunSettleArguments(ap, n, n, link.sig);
    }
    s_iFileNameLit = link.fileLit;
    return link.locals <= 0 || YvRunPushLocals(link.locals);
}

// Runs the operations of *run, and of the runs its ways out lead to when
// their checks are known to hold; the way out that left, with *run the run
// it belongs to. Each operation jumps straight to the next one's code
// (through one switch where YV_SCALAR_RUNS_SWITCH asks for portable code).
// After a call or return it made, it goes on with the run where that led
// when its checks hold, else it returns null with the index in *pc.
inline const Micro *ExecuteMicros(const Run *&runOut, uintptr_t frame, ScalarRunTable *table, int *pc)
{
    // The run being executed lives here; *runOut gets it on the way out.
    const Run *run = runOut;
#define LEAVE(way)                                                                                                     \
    do {                                                                                                               \
        runOut = run;                                                                                                  \
        return way;                                                                                                    \
    } while (0)
#ifdef YV_SCALAR_RUNS_SWITCH
    // The portable dispatch: one switch that every operation goes back to.
#define GO_TO_KIND goto dispatch
#else
#define YV_MICRO_CODE(name) &&name,
    static const void *const kCode[] = {YV_MICRO_KINDS(YV_MICRO_CODE)};
#undef YV_MICRO_CODE
    static_assert(sizeof kCode / sizeof kCode[0] == kMicroKinds);
#define GO_TO_KIND goto *kCode[static_cast<int>(m->kind)]
#endif
// The run next, that a call or return led to, in the callee's or the
// caller's frame; checked: its checks are known to hold.
#define ENTER_RUN(nextRun, checked)                                                                                    \
    do {                                                                                                               \
        const Run *const next = (nextRun);                                                                             \
        frame = reinterpret_cast<uintptr_t>(pvBP);                                                                     \
        if (ReadyToStart(*next, frame, checked)) {                                                                     \
            run = next;                                                                                                \
            first = next->first;                                                                                       \
            START_RUN;                                                                                                 \
        }                                                                                                              \
        LEAVE(nullptr);                                                                                                \
    } while (0)
// The first operation of run, a step of the run's budget (see YvRunStep):
// every loop and call the runs make themselves starts a run again.
#define START_RUN                                                                                                      \
    do {                                                                                                               \
        YV_ASSERT(first == run->first && first == s_runs.micros.data() + run->firstMicro && run->microCount > 0);      \
        if (__builtin_expect(--s_cRunStepsLeft < 0, 0))                                                                \
            goto budgetSpent;                                                                                          \
        m = first;                                                                                                     \
        d = SlotAt(frame, m->dst);                                                                                     \
        GO_TO_KIND;                                                                                                    \
    } while (0)
    const Micro *first = run->first;
    const Micro *m = first;
    YvValue *d = nullptr;
    START_RUN;

#ifdef YV_SCALAR_RUNS_SWITCH
dispatch:
    switch (m->kind) {
#define YV_MICRO_CASE(name)                                                                                            \
    case Mk::name:                                                                                                     \
        goto name;
        YV_MICRO_KINDS(YV_MICRO_CASE)
#undef YV_MICRO_CASE
    }
    YV_ASSERT(!"operation kind");
#endif

// On to the next operation.
#define DISPATCH                                                                                                       \
    do {                                                                                                               \
        ++m;                                                                                                           \
        YV_ASSERT(m < first + run->microCount);                                                                        \
        d = SlotAt(frame, m->dst);                                                                                     \
        GO_TO_KIND;                                                                                                    \
    } while (0)
// On to the next operation, after the assignment this one also makes.
#define NEXT                                                                                                           \
    do {                                                                                                               \
        if (m->store)                                                                                                  \
            StoreNumber(At(frame, m->var), d);                                                                         \
        DISPATCH;                                                                                                      \
    } while (0)
// An int or double result, also assigned when the operation does that.
#define RESULT(expr)                                                                                                   \
    do {                                                                                                               \
        PutResult(frame, m, d, (expr));                                                                                \
        DISPATCH;                                                                                                      \
    } while (0)
// A way out to the run's own start goes round again at once; one to a run
// whose checks hold there goes on with it.
#define EXIT_IF(cond)                                                                                                  \
    do {                                                                                                               \
        if (cond) {                                                                                                    \
            if (!m->loops && !EnterLinkedRun(m, run, first, frame))                                                    \
                LEAVE(m);                                                                                              \
            START_RUN;                                                                                                 \
        }                                                                                                              \
    } while (0)
// A relation's int result, unless its way out is taken.
#define RELATION(holdsExpr)                                                                                            \
    {                                                                                                                  \
        const bool holds = (holdsExpr);                                                                                \
        OverwriteWithInt(d, holds);                                                                                    \
        EXIT_IF(holds == m->jump);                                                                                     \
        if (m->store)                                                                                                  \
            StoreNumber(At(frame, m->var), YVT_INT, static_cast<int32_t>(holds));                                      \
        DISPATCH;                                                                                                      \
    }

// A binary operation of T operands read as A and B (From), whose result
// expr reads them as a and b.
#define FORM(Name, T, A, B, expr)                                                                                      \
    Name : {                                                                                                           \
        const T a = Operand<T, From::A>(frame, m, m->a, m->aInt), b = Operand<T, From::B>(frame, m, m->b, m->bInt);    \
        expr;                                                                                                          \
    }
// The six forms of an operation on ints and on doubles: both operands from
// any place, both from slots, and a slot with a constant.
#define FORMS(Name, intExpr, doubleExpr)                                                                               \
    FORM(Name##I, int32_t, Any, Any, intExpr)                                                                          \
    FORM(Name##I_SS, int32_t, Slot, Slot, intExpr)                                                                     \
    FORM(Name##I_SK, int32_t, Slot, Constant, intExpr)                                                                 \
    FORM(Name##D, double, Any, Any, doubleExpr)                                                                        \
    FORM(Name##D_SS, double, Slot, Slot, doubleExpr)                                                                   \
    FORM(Name##D_SK, double, Slot, Constant, doubleExpr)
    FORMS(Add, RESULT(IntArithmetic(YVTK_PLUS, a, b)), RESULT(DoubleArithmetic(YVTK_PLUS, a, b)))
    FORMS(Sub, RESULT(IntArithmetic(YVTK_MINUS, a, b)), RESULT(DoubleArithmetic(YVTK_MINUS, a, b)))
    FORMS(Mul, RESULT(IntArithmetic(YVTK_MUL, a, b)), RESULT(DoubleArithmetic(YVTK_MUL, a, b)))
    FORM(SubI_KS, int32_t, Constant, Slot, RESULT(IntArithmetic(YVTK_MINUS, a, b)))
    FORM(SubD_KS, double, Constant, Slot, RESULT(DoubleArithmetic(YVTK_MINUS, a, b)))
    FORM(DivD, double, Any, Any, RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    FORM(DivD_SS, double, Slot, Slot, RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    FORM(DivD_SK, double, Slot, Constant, RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    FORM(DivD_KS, double, Constant, Slot, RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    FORMS(Lt, RELATION(Holds<YVTK_LT>(a, b)), RELATION(Holds<YVTK_LT>(a, b)))
    FORMS(Le, RELATION(Holds<YVTK_LE>(a, b)), RELATION(Holds<YVTK_LE>(a, b)))
    FORMS(Gt, RELATION(Holds<YVTK_GT>(a, b)), RELATION(Holds<YVTK_GT>(a, b)))
    FORMS(Ge, RELATION(Holds<YVTK_GE>(a, b)), RELATION(Holds<YVTK_GE>(a, b)))
    FORMS(Eq, RELATION(Holds<YVTK_EQ>(a, b)), RELATION(Holds<YVTK_EQ>(a, b)))
    FORMS(Ne, RELATION(Holds<YVTK_NE>(a, b)), RELATION(Holds<YVTK_NE>(a, b)))
#undef FORMS
#undef FORM
DotRelI : {
    const int32_t a = Operand<int32_t, From::Any>(frame, m, m->a, m->aInt);
    const int32_t b = Operand<int32_t, From::Any>(frame, m, m->b, m->bInt);
    bool holds = Relation(m->op, a, b);
    OverwriteWithInt(d, holds);
    EXIT_IF(holds == m->jump);
    NEXT;
}
DotRelD : {
    const double a = Operand<double, From::Any>(frame, m, m->a, m->aInt);
    const double b = Operand<double, From::Any>(frame, m, m->b, m->bInt);
    bool holds = Relation(m->op, a, b);
    OverwriteWithDouble(d, holds ? 1.0 : 0.0);
    EXIT_IF(holds == m->jump);
    NEXT;
}
// A unary operation on the T of a (as v) from any place and from the
// call's slot.
#define UNARY_FORMS(Name, T, expr)                                                                                     \
    Name : {                                                                                                           \
        const YvValue *a = At(frame, m->a);                                                                            \
        const T v = Field<T>(a);                                                                                       \
        PutUnary(frame, m, d, a->type & ~YVF_OWNED, (expr));                                                           \
        DISPATCH;                                                                                                      \
    }                                                                                                                  \
    Name##_S:                                                                                                          \
    {                                                                                                                  \
        const YvValue *a = SlotAt(frame, m->a);                                                                        \
        const T v = Field<T>(a);                                                                                       \
        PutUnary(frame, m, d, a->type & ~YVF_OWNED, (expr));                                                           \
        DISPATCH;                                                                                                      \
    }
    UNARY_FORMS(NegI, int32_t, IntUnary<YVTK_UMINUS>(v))
    UNARY_FORMS(NegD, double, DoubleUnary<YVTK_UMINUS>(v))
IncI : {
    const YvValue *a = At(frame, m->a);
    PutUnary(frame, m, d, a->type & ~YVF_OWNED, IntUnary<YVTK_INC>(a->w1));
    DISPATCH;
}
IncI_S : {
    // As IncI, the operand being the variable assigned.
    YvValue *const a = SlotAt(frame, m->a);
    const uint32_t type = a->type & ~YVF_OWNED;
    const int32_t result = IntUnary<YVTK_INC>(a->w1);
    d->type = type;
    d->w1 = result;
    StoreNumber(a, type, result);
    DISPATCH;
}
    UNARY_FORMS(IncD, double, DoubleUnary<YVTK_INC>(v))
    UNARY_FORMS(DecI, int32_t, IntUnary<YVTK_DEC>(v))
    UNARY_FORMS(DecD, double, DoubleUnary<YVTK_DEC>(v))
    UNARY_FORMS(NotI, int32_t, IntNot(v))
    UNARY_FORMS(NotD, double, DoubleNot(v))
#undef UNARY_FORMS
// The element operations: the matrix (null when the variable holds none,
// or none that may be stored into), an index, the flat position of one.
LoadE1 : {
    const YvValue *x = ElementMatrix(At(frame, m->a), m->flags, false);
    if (!x)
        LEAVE(m);
    const int64_t k = FlatPosition(x, ElementIndex(frame, m, m->b, kRowInt));
    if (k < 0)
        LEAVE(m);
    OverwriteWithDouble(d, x->mat[0][k]);
    NEXT;
}
LoadE2 : {
    const YvValue *x = ElementMatrix(At(frame, m->a), m->flags, false);
    if (!x)
        LEAVE(m);
    const int32_t i = ElementIndex(frame, m, m->b, kRowInt), j = ElementIndex(frame, m, m->c, kColInt);
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(x->w1) ||
        static_cast<uint32_t>(j) >= static_cast<uint32_t>(x->w2))
        LEAVE(m);
    OverwriteWithDouble(d, x->mat[i][j]);
    NEXT;
}
StoreE1 : {
    const YvValue *x = ElementMatrix(At(frame, m->a), m->flags, true);
    if (!x)
        LEAVE(m);
    const int64_t k = FlatPosition(x, ElementIndex(frame, m, m->b, kRowInt));
    if (k < 0)
        LEAVE(m);
    const double v = Num(At(frame, m->var), (m->flags & kValueInt) != 0);
    x->mat[0][k] = v;
    OverwriteWithDouble(d, v);
    DISPATCH;
}
StoreE2 : {
    const YvValue *x = ElementMatrix(At(frame, m->a), m->flags, true);
    if (!x)
        LEAVE(m);
    const int32_t i = ElementIndex(frame, m, m->b, kRowInt), j = ElementIndex(frame, m, m->c, kColInt);
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(x->w1) ||
        static_cast<uint32_t>(j) >= static_cast<uint32_t>(x->w2))
        LEAVE(m);
    const double v = Num(At(frame, m->var), (m->flags & kValueInt) != 0);
    x->mat[i][j] = v;
    OverwriteWithDouble(d, v);
    DISPATCH;
}
// The appends of a chain: the first leaves for the chain's start, before
// anything changed, unless the variable may grow in place by the whole
// chain; the others then only append.
#define APPEND_TO(x)                                                                                                   \
    YvValue *const x = At(frame, m->var);                                                                              \
    if ((m->flags & kAppendFirst) && !YvRunReserveAppends(x, m->arg, m->storeType, d))                                 \
        LEAVE(m);
AppendM : {
    APPEND_TO(x);
    YvRunAppendToRow(x, Num(At(frame, m->a), m->aInt));
    DISPATCH;
}
AppendR : {
    APPEND_TO(x);
    YvRunAppendRowElement(x, m->op, Num(At(frame, m->a), m->aInt), (m->flags & kAppendRowEnd) != 0);
    DISPATCH;
}
AppendS : {
    APPEND_TO(x);
    const YvValue *v = At(frame, m->a);
    if (m->flags & kAppendText) {
        YvRunAppendText(x, v->str, v->w1);
    } else {
        const char c = static_cast<char>(static_cast<unsigned char>(v->w1 & 0xFF));
        YvRunAppendText(x, &c, 1);
    }
    DISPATCH;
}
AppendA : {
    APPEND_TO(x);
    YvRunAppendElement(x, At(frame, m->a));
    DISPATCH;
}
#undef APPEND_TO
Move : {
    // The type word is taken from the source: reading it back from the
    // copy would wait on the copy's store.
    const YvValue *a = At(frame, m->a);
    const uint32_t type = a->type & ~YVF_OWNED;
    *d = *a;
    d->type = type;
    NEXT;
}
MoveI:
    CopyNumber<int32_t>(d, At(frame, m->a));
    DISPATCH;
MoveD:
    CopyNumber<double>(d, At(frame, m->a));
    DISPATCH;
MoveI_S:
    CopyNumber<int32_t>(d, SlotAt(frame, m->a));
    DISPATCH;
MoveD_S:
    CopyNumber<double>(d, SlotAt(frame, m->a));
    DISPATCH;
MoveI_K:
    d->type = YVT_INT;
    d->w1 = m->k.w1;
    DISPATCH;
MoveD_K:
    d->type = YVT_DOUBLE;
    d->d = m->k.d;
    DISPATCH;
Store:
    StoreNumber(At(frame, m->var), At(frame, m->a));
    DISPATCH;
// StoreNumber on a known type, from and to the call's slots.
StoreI_S : {
    const YvValue *const v = SlotAt(frame, m->a);
    StoreNumber(SlotAt(frame, m->var), v->type, v->w1);
    DISPATCH;
}
StoreD_S : {
    const YvValue *const v = SlotAt(frame, m->a);
    StoreNumber(SlotAt(frame, m->var), v->type, v->d);
    DISPATCH;
}
JumpIf:
    EXIT_IF(Truth(SlotAt(frame, m->a), m->aInt) == m->jump);
    DISPATCH;
Call : {
    const int n = m->arg;
    YvValue *const top = ExitTop(frame, *run, m);
    YvValue *const slot =
        reinterpret_cast<YvValue *>(frame + static_cast<uintptr_t>(static_cast<intptr_t>(m->firstArgOff))) - 1;
    YV_ASSERT(slot == top - n);
    const YvValue *f = slot;
    if (m->flags & kCopiesFunction) {
        // The global holding the function (an address) is read for the
        // checks below, not the copy just stored.
        f = reinterpret_cast<const YvValue *>(m->a.off);
        YV_ASSERT(f == At(frame, m->a));
        const uint32_t type = f->type & ~YVF_OWNED;
        *slot = *f;
        slot->type = type;
    }
    // The call's record, which its via names.
    const CallLink &link = *CallOfVia(static_cast<int32_t>(static_cast<uint32_t>(m->k.via)));
    YV_ASSERT(&link == &s_runs.calls[static_cast<size_t>(m->call)]);
    if (__builtin_expect(link.entry != f->w2 || link.sig != f->sig || (f->type & kYvRunPlainCallMask) != YVT_FUNCTION,
                         0)) {
        if (!YvRunIsPlainCall(f, n) || top + link.reach >= pvStackEnd)
            LEAVE(m); // the loop makes the call
        pvSP = top;
        s_iPcode = m->target; // the frame's return address, and errors' place
        YvRunEnterFunction(slot, n, n, false);
        *pc = YvRunEnterFunctionBody(table->code, table->count, false);
        goto linkCall;
    }
    // The function called from here the last time: its entry and
    // signature make it the same, a plain call of as many arguments.
    YV_ASSERT(YvRunIsPlainCall(f, n));
    if (top + link.reach >= pvStackEnd)
        LEAVE(m); // its frame does not fit (the link's reach counts it)
    // Runs go only where the name markers are not acted on. s_iPcode is
    // left as it is: nothing reads it before a run leaves for the loop,
    // which sets it.
    if (!PushLinkedFrame(link, m, top, n, frame, *run)) {
        *pc = link.body - 1; // the loop's INT reports the overflow
        LEAVE(nullptr);
    }
    if (link.checked) {
        // The room was tested with the link's reach, and the top slot is the
        // frame's or a new local: nothing to free there.
        frame = reinterpret_cast<uintptr_t>(top + 2);
        run = link.bodyRun;
        YV_ASSERT(run == &RunAt(link.run) && run->maxDepth <= pvStackEnd - pvSP - 1 && ChecksHold(*run, frame));
        first = run->first;
        START_RUN;
    }
    *pc = link.body;
    if (link.run < 0)
        goto resume;
    ENTER_RUN(link.bodyRun, false);
}
linkCall:
    // Remembers this call for the next one from here.
    LinkCall(table, static_cast<size_t>(m - s_runs.micros.data()), run->topOff, *pc);
    goto resume;
Ret : {
    if (s_pvDebugAPout)
        LEAVE(m); // the loop checks for a debugger step-out
    YvValue *const bp = reinterpret_cast<YvValue *>(frame);
    YvValue *const sp = ExitTop(frame, *run, m);
    YvValue *const ap =
        reinterpret_cast<YvValue *>(frame + static_cast<uintptr_t>(static_cast<intptr_t>(m->firstArgOff)));
    YV_ASSERT(bp == pvBP && ap == pvAP);
    // The call of the runs that pushed this frame, if one did.
    const uint64_t viaWord = YvRunGetFrameWord<uint64_t>(bp - 1, offsetof(CallFrame, via));
    const int32_t via = static_cast<int32_t>(static_cast<uint32_t>(viaWord));
    const bool linked = via > 0 && static_cast<int32_t>(viaWord >> 32) == s_iCodeEpoch;
    const CallLink *const call = linked ? CallOfVia(via) : nullptr;
    // Arguments that were numbers when the call was made still are when
    // the function never changes them.
    const bool numbers =
        (m->flags & kSlotsHoldNumbers) || ((m->flags & kArgumentsAloneUnknown) && linked && call->numbers);
    YvValue *callerBP;
    uint32_t resultType;
    YvValue *const result = ap - 1;
    if (linked && (m->flags & (kResultInt | kResultDouble)) && !(result->type & kYvRunFreeFlags)) {
        // A call the runs made returns a number of a type known here: the
        // result is copied as that, and the caller's registers follow from
        // the call (its frame lies calleeOff below this one), as the frame
        // holds them.
        // The frame is read before the slots are freed: its word 0 (the
        // caller's declared argument count) may show the owned flag.
        YvRunRestoreCallersNames(bp - 1);
        if (!numbers)
            YvRunFreeOwningSlots(sp - 1, ap);
        resultType = sp->type & ~YVF_CONST;
        if (m->flags & kResultInt)
            result->w1 = sp->w1;
        else
            result->d = sp->d;
        result->type = resultType;
        callerBP = reinterpret_cast<YvValue *>(frame - static_cast<uintptr_t>(call->back.calleeOff));
        YV_ASSERT(callerBP == pvStack + YvRunGetFrameWord<int32_t>(bp - 1, offsetof(CallFrame, bp)));
        pvSP = result;
        pvBP = callerBP;
        pvAP = callerBP + call->back.argOff;
        YV_ASSERT(pvAP == pvStack + YvRunGetFrameWord<int32_t>(bp - 1, offsetof(CallFrame, ap)));
    } else {
        pvSP = sp;
        const YvRunReturned left =
            numbers ? YvRunLeaveFrame(ap, sp, bp, m->arg, true) : YvRunLeaveFrame(ap, sp, bp, m->arg, false);
        if (!linked)
            goto returned;
        callerBP = left.bp;
        resultType = left.resultType;
    }
    // s_iPcode is set from the frame only where the runs leave for the loop.
#define RETURNED                                                                                                       \
    do {                                                                                                               \
        s_iPcode = YvRunGetFrameWord<int32_t>(bp - 1, offsetof(CallFrame, pcode));                                     \
        goto returned;                                                                                                 \
    } while (0)
    const CallLink::Back &back = call->back;
    const Run *const next = back.next;
    if (!next) {
        s_iPcode = YvRunGetFrameWord<int32_t>(bp - 1, offsetof(CallFrame, pcode));
        if (back.run == kUnlinked)
            LinkReturn(table, CallIndexOfVia(via), s_iPcode + 1);
        goto returned;
    }
    YV_ASSERT(next == &RunAt(back.run));
    if ((resultType & back.resultMask) != back.resultWant)
        RETURNED;
    frame = reinterpret_cast<uintptr_t>(callerBP);
    if (back.checkCount > 0 && !BackChecksHold(back, frame))
        RETURNED;
    if (!back.direct) {
        // As ReadyToStart with the checks known to hold.
        if (frame + static_cast<uintptr_t>(back.room) > reinterpret_cast<uintptr_t>(pvStackEnd))
            RETURNED;
        YV_ASSERT(static_cast<intptr_t>(back.room) == (next->topOff + next->maxDepth + 1) * kSlotBytes);
        YvValue *const top = RunTop(frame, *next);
        if (next->freesTop && (top->type & kYvRunFreeFlags))
            YvRunFreeByValue(top);
    }
#undef RETURNED
    run = next;
    first = next->first;
    START_RUN;
}
returned:
    // On at the instruction after the call, as any run is entered.
    *pc = s_iPcode + 1;
    goto resume;
End:
    EXIT_IF(true);

budgetSpent:
    // The stack is as the run expects at its start.
    s_iPcode = run->start;
    YvRunStepBudgetSpent();

// Where a call or return led: the run there, when its checks hold.
resume : {
    const int at = *pc;
    if (at < 0 || at >= table->count)
        LEAVE(nullptr);
    int32_t r = table->at[at];
    if (r == kScalarRunUndecoded)
        r = Decode(table, at);
    if (r < 0)
        LEAVE(nullptr);
    ENTER_RUN(&RunAt(r), false);
}
#undef LEAVE
#undef NEXT
#undef DISPATCH
#undef RESULT
#undef EXIT_IF
#undef RELATION
#undef START_RUN
#undef ENTER_RUN
#undef GO_TO_KIND
}

// Whether every operand of run holds what the run was decoded for.
inline bool ChecksHold(const Run &run, uintptr_t frame)
{
    if (pvSP - pvBP != run.topOff || pvAP - pvBP != run.argOff)
        return false;
    const Check *check = s_runs.checks.data() + run.firstCheck;
    for (const Check *end = check + run.checkCount; check < end; ++check) {
        if ((At(frame, check->ref)->type & check->mask) != check->want)
            return false;
    }
    return true;
}

} // namespace
} // namespace scalar_runs

using namespace scalar_runs;

int YvRunExecuteScalarRuns(ScalarRunTable *table, int32_t r, bool *stuck)
{
    *stuck = false;
    // The calls' registers stay as they are while runs follow each other.
    uintptr_t frame = reinterpret_cast<uintptr_t>(pvBP);
    bool checked = false; // the run's checks follow from where it came from
    for (;;) {
        const Run *run = &RunAt(r);
        if (!ReadyToStart(*run, frame, checked)) {
            const int start = run->start;
            if (run->maxDepth > pvStackEnd - pvSP - 1) {
                *stuck = true; // the one-instruction path reports the overflow
                return start;
            }
            // Decoded again for what the operands hold now, if it may be.
            r = Decode(table, start);
            run = r >= 0 ? &RunAt(r) : nullptr;
            if (!run || !ReadyToStart(*run, frame, false)) {
                *stuck = true;
                return start;
            }
        }
        int pc = 0;
        const Micro *out = ExecuteMicros(run, frame, table, &pc);
        if (!out)
            return pc; // after a call or return, where no run goes on
        frame = reinterpret_cast<uintptr_t>(pvBP);
        pvSP += out->exitSp;
        int next = out->target;
        const int topOff = run->topOff + out->exitSp, argOff = run->argOff;
        const int reach = run->topOff + run->maxDepth; // slots from the frame
        if (next < 0 || next >= table->count)
            return next;
        // A call or return left to the loop is made there (a call's link
        // is to the function's body).
        if (out->kind == Mk::Call || out->kind == Mk::Ret)
            return next;
        // An element the run could not reach, or a chain of appends it
        // could not make in place: the loop does it.
        if (LeavesForItsStart(out->kind)) {
            *stuck = true;
            return next;
        }
        // Go straight on with the run that starts where this one went.
        r = out->link.run;
        if (r >= 0) {
            checked = out->link.checked;
            continue;
        }
        if (r == kNoRunThere)
            return next;
        const Link link =
            LinkWayOut(table, static_cast<size_t>(out - s_runs.micros.data()), next, topOff, argOff, reach);
        if (link.run < 0)
            return next;
        r = link.run;
        checked = link.checked;
    }
}
