// Decoding and executing straight-line runs of scalar code (see
// scalar_runs_internal.h).
//
// Decoding follows the stack symbolically. Every position above the run's
// first top slot S holds either a value the run wrote there, or a pending
// operand (a variable, literal or constant not yet copied). Operators read
// their operands where they are and write their result into the slot the
// instruction would have left it in; pending operands are copied to their
// slots only when they stay on the stack past the run (or when a store is
// about to change the variable they name).
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/intmath.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvtokens.h"

namespace {

// Where an operand lives: a byte offset from one of these bases.
enum Base : uint8_t { kBaseBP, kBaseAP, kBaseTop, kBaseGlobal, kBaseLiteral, kBaseConst, kBaseCount };

struct Ref {
    uint8_t base = kBaseTop;
    int32_t off = 0;
    bool operator==(const Ref &o) const { return base == o.base && off == o.off; }
};

enum class Mk : uint8_t {
    Add, Sub, Mul, Div, Rel, Neg, Inc, Dec, Not, Move, Store, JumpIf,
};

enum Jump : uint8_t { kNoJump, kJumpIfFalse, kJumpIfTrue };

struct Micro {
    Mk kind;
    uint8_t op;     // the operator token of Rel
    bool store;     // the result is also assigned to var
    uint8_t jump;   // the result then decides a jump to target
    Ref dst, a, b, var;
    int32_t target; // jumps
};

enum class Need : uint8_t { Value, Number }; // not null; an int or a double

struct Check {
    Ref ref;
    Need need;
};

struct Run {
    int32_t start;    // index of its first instruction
    int32_t firstMicro, microCount;
    int32_t firstCheck, checkCount;
    int32_t next;     // where to go on when no jump was taken
    int32_t spDelta;  // stack top after the run, relative to S
    int32_t maxDepth; // highest slot above S the run writes
    bool freesTop;    // the run overwrites S without reading it
};

// The decoded state: one table for the code being run.
struct Runs {
    ScalarRunTable table;
    std::vector<int32_t> at;
    std::vector<Run> runs;
    std::vector<Micro> micros;
    std::vector<Check> checks;
    std::vector<YvValue> consts;
    char *globals = nullptr;  // address of the first global's value
    char *literals = nullptr; // address of the first literal
};

Runs s_runs;
bool s_fUseRuns = true;

constexpr int kMaxRunLength = 256; // instructions
constexpr int kMaxBelow = 8;       // original slots below S an operator may consume
constexpr int kMaxAbove = 64;      // pushes above S

bool IsNumericType(uint32_t type)
{
    uint32_t t = type & (YVT_MASK | YVF_NULL);
    return t == YVT_INT || t == YVT_DOUBLE;
}

Mk BinaryKind(int op, bool *ok)
{
    *ok = true;
    switch (op) {
    case YVTK_PLUS:
        return Mk::Add;
    case YVTK_MINUS:
        return Mk::Sub;
    case YVTK_MUL:
    case YVTK_DOTMUL:
        return Mk::Mul;
    case YVTK_DIV:
    case YVTK_DOTDIV:
        return Mk::Div;
    case YVTK_EQ:
    case YVTK_NE:
    case YVTK_LT:
    case YVTK_LE:
    case YVTK_GT:
    case YVTK_GE:
    case YVTK_DOTEQ:
    case YVTK_DOTNE:
    case YVTK_DOTLT:
    case YVTK_DOTLE:
    case YVTK_DOTGT:
    case YVTK_DOTGE:
        return Mk::Rel;
    default:
        *ok = false;
        return Mk::Add;
    }
}

Mk UnaryKind(int op, bool *ok)
{
    *ok = true;
    switch (op) {
    case YVTK_UMINUS:
        return Mk::Neg;
    case YVTK_INC:
        return Mk::Inc;
    case YVTK_DEC:
        return Mk::Dec;
    case YVTK_NOT:
        return Mk::Not;
    default:
        *ok = false;
        return Mk::Neg;
    }
}

// ---- Decoding --------------------------------------------------------------

// One position of the symbolic stack.
struct Slot {
    enum Kind : uint8_t { Original, Written, Pending } kind = Original;
    Ref ref;            // a pending operand; the variable a copy came from
    bool number = false; // known to hold an int or a double
    bool isVar = false;  // ref is a variable whose value at the start it holds
};

class Decoder {
public:
    Decoder(Runs &runs, const PcodeInstr *code, int count) : r_(runs), code_(code), count_(count)
    {
        stack_.resize(kMaxBelow + kMaxAbove + 2);
    }

    int32_t Decode(int start);

private:
    Slot &At(int p) { return stack_[static_cast<size_t>(p + kMaxBelow)]; }
    static Ref SlotRef(int p) { return Ref{kBaseTop, p * static_cast<int32_t>(sizeof(YvValue))}; }

    void AddCheck(Ref ref, Need need);
    bool Stored(Ref ref) const;
    bool ReadNumber(int p, Ref *out);
    void Materialise(int p);
    void MaterialiseAll();
    void MaterialiseVariable(Ref var);
    bool Push(const Slot &s);
    void Replace(const Slot &s);
    Slot Variable(Ref ref, bool checkNull);
    Slot Constant(const YvValue &v);
    bool Step(const PcodeInstr &ins, int index, bool *ends);
    void Emit(Mk kind, Ref dst, Ref a = Ref{}, Ref b = Ref{}, int op = 0)
    {
        micros_.push_back(Micro{kind, static_cast<uint8_t>(op), false, kNoJump, dst, a, b, Ref{}, 0});
    }
    void FuseStoresAndJumps();

    Runs &r_;
    const PcodeInstr *code_;
    int count_;
    std::vector<Slot> stack_;
    std::vector<Micro> micros_;
    std::vector<Check> checks_;
    std::vector<Ref> stored_;
    int top_ = 0, low_ = 0, maxDepth_ = 0;
    bool topRead_ = false, topWritten_ = false;
    int next_ = 0;
};

void Decoder::AddCheck(Ref ref, Need need)
{
    for (Check &c : checks_) {
        if (c.ref == ref) {
            if (need == Need::Number)
                c.need = Need::Number;
            return;
        }
    }
    checks_.push_back(Check{ref, need});
}

bool Decoder::Stored(Ref ref) const
{
    for (const Ref &s : stored_)
        if (s == ref)
            return true;
    return false;
}

// The operand at position p for an operator: false when it cannot be known
// to be a number before the run starts.
bool Decoder::ReadNumber(int p, Ref *out)
{
    Slot &s = At(p);
    if (s.kind == Slot::Original) {
        if (p == 0)
            topRead_ = true;
        AddCheck(SlotRef(p), Need::Number);
        *out = SlotRef(p);
        return true;
    }
    if (!s.number) {
        if (!s.isVar)
            return false;
        AddCheck(s.ref, Need::Number);
        s.number = true;
    }
    *out = s.kind == Slot::Written ? SlotRef(p) : s.ref;
    return true;
}

void Decoder::Materialise(int p)
{
    Slot &s = At(p);
    if (s.kind != Slot::Pending)
        return;
    if (p == 0)
        topWritten_ = true;
    Emit(Mk::Move, SlotRef(p), s.ref);
    s.kind = Slot::Written;
}

void Decoder::MaterialiseAll()
{
    for (int p = low_; p <= top_; ++p)
        Materialise(p);
}

// A store is about to change var: copies of it still pending are made now.
void Decoder::MaterialiseVariable(Ref var)
{
    for (int p = low_; p <= top_; ++p)
        if (At(p).kind == Slot::Pending && At(p).ref == var)
            Materialise(p);
}

bool Decoder::Push(const Slot &s)
{
    if (top_ + 1 > kMaxAbove)
        return false;
    ++top_;
    At(top_) = s;
    if (top_ > maxDepth_)
        maxDepth_ = top_;
    return true;
}

// A load over the top slot.
void Decoder::Replace(const Slot &s)
{
    if (top_ == 0 && At(0).kind == Slot::Original)
        topWritten_ = true; // the old value is freed at the start
    At(top_) = s;
}

Slot Decoder::Variable(Ref ref, bool checkNull)
{
    Slot s;
    s.kind = Slot::Pending;
    s.ref = ref;
    // After a store in this run the variable holds a number.
    s.number = Stored(ref);
    s.isVar = !s.number;
    if (checkNull && !s.number)
        AddCheck(ref, Need::Value);
    return s;
}

Slot Decoder::Constant(const YvValue &v)
{
    Slot s;
    s.kind = Slot::Pending;
    s.number = IsNumericType(v.type);
    s.ref = Ref{kBaseConst, static_cast<int32_t>(r_.consts.size() * sizeof(YvValue))};
    r_.consts.push_back(v);
    return s;
}

// A slot the run wrote an operator's result into.
Slot Result()
{
    Slot s;
    s.kind = Slot::Written;
    s.number = true;
    return s;
}

YvValue IntConstant(int n)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = n;
    return v;
}

// Decodes one instruction into the run; false when it cannot be part of it.
// *ends is set when the instruction ends the run (a jump).
bool Decoder::Step(const PcodeInstr &ins, int index, bool *ends)
{
    const int n = ins.arg;
    const auto bytes = [](int k) { return static_cast<int32_t>(k * static_cast<int>(sizeof(YvValue))); };
    switch (ins.op) {
    case YVOP_NUM:
    case YVOP_ELT:
    case YVOP_NOP:
        return true;
    case YVOP_PAP:
        return Push(Variable(Ref{kBaseAP, bytes(n)}, false));
    case YVOP_PBP:
        return Push(Variable(Ref{kBaseBP, bytes(n)}, true));
    case YVOP_LAP:
        Replace(Variable(Ref{kBaseAP, bytes(n)}, false));
        return true;
    case YVOP_LBP:
        Replace(Variable(Ref{kBaseBP, bytes(n)}, true));
        return true;
    case YVOP_LOD:
        if (n < 0 || n >= YvGetSymTabCount())
            return false;
        Replace(Variable(Ref{kBaseGlobal, static_cast<int32_t>(n * sizeof(YvSymbol))}, true));
        return true;
    case YVOP_LIT: {
        if (n < 0 || n >= YvGetLitStackCount())
            return false;
        const YvValue &lit = YvGetLitStack()[n];
        if (!IsNumericType(lit.type))
            return false;
        Slot s;
        s.kind = Slot::Pending;
        s.number = true;
        s.ref = Ref{kBaseLiteral, bytes(n)};
        Replace(s);
        return true;
    }
    case YVOP_PSH:
        return Push(Constant(IntConstant(n)));
    case YVOP_LTI:
        Replace(Constant(IntConstant(n)));
        return true;
    case YVOP_LTD: {
        YvValue v{};
        v.type = YVT_DOUBLE;
        v.d = static_cast<double>(n);
        Replace(Constant(v));
        return true;
    }
    case YVOP_OPR: {
        bool binary = false, unary = false;
        Mk bk = BinaryKind(n, &binary);
        Mk uk = UnaryKind(n, &unary);
        if (binary) {
            if (top_ - 1 < -kMaxBelow)
                return false;
            Ref a, b;
            if (!ReadNumber(top_ - 1, &a) || !ReadNumber(top_, &b))
                return false;
            if (top_ - 1 == 0)
                topWritten_ = true;
            Emit(bk, SlotRef(top_ - 1), a, b, n);
            --top_;
            if (top_ < low_)
                low_ = top_;
            At(top_) = Result();
            return true;
        }
        if (unary) {
            Ref a;
            if (!ReadNumber(top_, &a))
                return false;
            if (top_ == 0)
                topWritten_ = true;
            Emit(uk, SlotRef(top_), a);
            At(top_) = Result();
            return true;
        }
        return false;
    }
    case YVOP_SBP:
    case YVOP_SAP:
    case YVOP_STO: {
        Ref var;
        if (ins.op == YVOP_SBP)
            var = Ref{kBaseBP, bytes(n)};
        else if (ins.op == YVOP_SAP)
            var = Ref{kBaseAP, bytes(n)};
        else if (n >= 0 && n < YvGetSymTabCount())
            var = Ref{kBaseGlobal, static_cast<int32_t>(n * sizeof(YvSymbol))};
        else
            return false;
        MaterialiseVariable(var);
        Ref source;
        if (!ReadNumber(top_, &source))
            return false;
        Emit(Mk::Store, var, source);
        if (!Stored(var))
            stored_.push_back(var);
        return true;
    }
    case YVOP_JMP:
        MaterialiseAll();
        next_ = n;
        *ends = true;
        return true;
    case YVOP_JMF:
    case YVOP_JMT: {
        Ref cond;
        if (!ReadNumber(top_, &cond))
            return false;
        MaterialiseAll();
        Emit(Mk::JumpIf, Ref{}, SlotRef(top_));
        micros_.back().jump = ins.op == YVOP_JMF ? kJumpIfFalse : kJumpIfTrue;
        micros_.back().target = n;
        next_ = index + 1;
        *ends = true;
        return true;
    }
    default:
        return false;
    }
}

bool ComputesIntoSlot(const Micro &m)
{
    return m.kind != Mk::Move && m.kind != Mk::Store && m.kind != Mk::JumpIf && !m.store && m.jump == kNoJump;
}

// An operator whose result is assigned right after, or decides the jump
// right after, does both itself.
void Decoder::FuseStoresAndJumps()
{
    std::vector<Micro> fused;
    fused.reserve(micros_.size());
    for (const Micro &m : micros_) {
        if (!fused.empty() && ComputesIntoSlot(fused.back()) && m.a == fused.back().dst) {
            Micro &prev = fused.back();
            if (m.kind == Mk::Store) {
                prev.store = true;
                prev.var = m.dst;
                continue;
            }
            if (m.kind == Mk::JumpIf && prev.kind == Mk::Rel) {
                prev.jump = m.jump;
                prev.target = m.target;
                continue;
            }
        }
        fused.push_back(m);
    }
    micros_.swap(fused);
}

int32_t Decoder::Decode(int start)
{
    int index = start, decoded = 0;
    bool ends = false;
    next_ = start;
    while (index < count_ && index - start < kMaxRunLength && !ends) {
        // Work on copies: an instruction that cannot join leaves the run as
        // it stood before it.
        std::vector<Slot> stack = stack_;
        size_t microMark = micros_.size(), checkMark = checks_.size(), storedMark = stored_.size();
        size_t constMark = r_.consts.size();
        int top = top_, low = low_, maxDepth = maxDepth_;
        bool topRead = topRead_, topWritten = topWritten_;
        const PcodeInstr &ins = code_[index];
        if (!Step(ins, index, &ends)) {
            stack_.swap(stack);
            micros_.resize(microMark);
            checks_.resize(checkMark);
            stored_.resize(storedMark);
            r_.consts.resize(constMark);
            top_ = top, low_ = low, maxDepth_ = maxDepth;
            topRead_ = topRead, topWritten_ = topWritten;
            ends = false;
            break;
        }
        if (ins.op != YVOP_NUM && ins.op != YVOP_ELT && ins.op != YVOP_NOP)
            ++decoded;
        ++index;
        if (!ends)
            next_ = index;
    }
    if (decoded < 2)
        return kScalarRunNone;
    if (!ends)
        MaterialiseAll();
    FuseStoresAndJumps();

    Run run{};
    run.start = start;
    run.firstMicro = static_cast<int32_t>(r_.micros.size());
    run.microCount = static_cast<int32_t>(micros_.size());
    run.firstCheck = static_cast<int32_t>(r_.checks.size());
    run.checkCount = static_cast<int32_t>(checks_.size());
    run.next = next_;
    run.spDelta = top_;
    run.maxDepth = maxDepth_;
    // A top slot that is read was checked to hold a number: nothing to free.
    run.freesTop = topWritten_ && !topRead_;
    r_.micros.insert(r_.micros.end(), micros_.begin(), micros_.end());
    r_.checks.insert(r_.checks.end(), checks_.begin(), checks_.end());
    r_.runs.push_back(run);
    return static_cast<int32_t>(r_.runs.size() - 1);
}

// ---- Executing -------------------------------------------------------------

inline YvValue *At(char *const *bases, const Ref &r)
{
    return reinterpret_cast<YvValue *>(bases[r.base] + r.off);
}

inline double AsDouble(const YvValue *v)
{
    return YvValType(v) == YVT_INT ? static_cast<double>(v->w1) : v->d;
}

inline bool BothInt(const YvValue *a, const YvValue *b)
{
    return YvValType(a) == YVT_INT && YvValType(b) == YVT_INT;
}

inline void SetInt(YvValue *v, int32_t i)
{
    v->type = YVT_INT;
    v->w1 = i;
}

inline void SetDouble(YvValue *v, double d)
{
    v->type = YVT_DOUBLE;
    v->d = d;
}

inline bool Compare(int op, double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return DoubleRelation(op, a, b);
    switch (op) {
    case YVTK_EQ:
    case YVTK_DOTEQ:
        return a == b;
    case YVTK_NE:
    case YVTK_DOTNE:
        return a != b;
    case YVTK_LT:
    case YVTK_DOTLT:
        return a < b;
    case YVTK_LE:
    case YVTK_DOTLE:
        return a <= b;
    case YVTK_GT:
    case YVTK_DOTGT:
        return a > b;
    default:
        return a >= b;
    }
}

inline bool IsOrdinaryRelation(int op)
{
    return op == YVTK_EQ || op == YVTK_NE || op == YVTK_LT || op == YVTK_LE || op == YVTK_GT ||
           op == YVTK_GE;
}

inline bool Truth(const YvValue *v)
{
    return YvValType(v) == YVT_INT ? v->w1 != 0 : (v->d != 0.0 && !std::isnan(v->d));
}

// A unary operator on a copy of the operand that keeps its flags, as the
// one-instruction path does on the stack.
inline YvValue *UnaryTarget(YvValue *dst, const YvValue *a)
{
    if (dst != a) {
        *dst = *a;
        dst->type &= ~YVF_OWNED;
    }
    return dst;
}

} // namespace

ScalarRunTable *YvRunScalarRunsFor(const PcodeInstr *code, int count)
{
    if (!s_fUseRuns || !code || count <= 0)
        return nullptr;
    ScalarRunTable &t = s_runs.table;
    if (t.code != code || t.count != count) {
        YvRunForgetScalarRuns();
        try {
            s_runs.at.assign(static_cast<size_t>(count), kScalarRunUndecoded);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
        t.code = code;
        t.count = count;
        t.at = s_runs.at.data();
        s_runs.globals = reinterpret_cast<char *>(&YvGetSymGloBase()->val);
        s_runs.literals = reinterpret_cast<char *>(YvGetLitStack());
    }
    return &t;
}

int32_t YvRunDecodeScalarRun(ScalarRunTable *table, int i)
{
    int32_t r = kScalarRunNone;
    try {
        Decoder d(s_runs, table->code, table->count);
        r = d.Decode(i);
    } catch (const std::bad_alloc &) {
        r = kScalarRunNone;
    }
    table->at[i] = r;
    return r;
}

namespace {

// The assignment of a number, as the store instructions do it.
inline void StoreNumber(YvValue *t, const YvValue *s)
{
    uint32_t type = s->type & ~(YVF_NULL | YVF_CONST | YVF_OWNED);
    int32_t i = s->w1;
    double x = YvValType(s) == YVT_DOUBLE ? s->d : 0.0;
    if (t->type & YVF_OWNED)
        YvRunFreeByValue(t);
    t->type = type;
    if ((type & YVT_MASK) == YVT_INT)
        t->w1 = i;
    else
        t->d = x;
}

// Runs the micro-operations of run; the index to go on at.
inline int ExecuteMicros(const Run &run, char *const *bases)
{
    int next = run.next;
    const Micro *m = s_runs.micros.data() + run.firstMicro;
    for (const Micro *end = m + run.microCount; m < end; ++m) {
        YvValue *d = At(bases, m->dst);
        switch (m->kind) {
        case Mk::Add: {
            const YvValue *a = At(bases, m->a), *b = At(bases, m->b);
            if (BothInt(a, b))
                SetInt(d, IntAddWrap(a->w1, b->w1));
            else
                SetDouble(d, AsDouble(a) + AsDouble(b));
            break;
        }
        case Mk::Sub: {
            const YvValue *a = At(bases, m->a), *b = At(bases, m->b);
            if (BothInt(a, b))
                SetInt(d, IntSubWrap(a->w1, b->w1));
            else
                SetDouble(d, AsDouble(a) - AsDouble(b));
            break;
        }
        case Mk::Mul: {
            const YvValue *a = At(bases, m->a), *b = At(bases, m->b);
            if (BothInt(a, b))
                SetInt(d, IntMulWrap(a->w1, b->w1));
            else
                SetDouble(d, AsDouble(a) * AsDouble(b));
            break;
        }
        case Mk::Div: {
            const YvValue *a = At(bases, m->a), *b = At(bases, m->b);
            SetDouble(d, AsDouble(a) / AsDouble(b));
            break;
        }
        case Mk::Rel: {
            const YvValue *a = At(bases, m->a), *b = At(bases, m->b);
            bool holds;
            if (BothInt(a, b)) {
                holds = Compare(m->op, a->w1, b->w1);
                SetInt(d, holds ? 1 : 0);
            } else {
                holds = Compare(m->op, AsDouble(a), AsDouble(b));
                if (IsOrdinaryRelation(m->op))
                    SetInt(d, holds ? 1 : 0);
                else
                    SetDouble(d, holds ? 1.0 : 0.0);
            }
            if (m->jump != kNoJump && holds == (m->jump == kJumpIfTrue))
                return m->target; // a jump ends the run
            break;
        }
        case Mk::Neg: {
            YvValue *v = UnaryTarget(d, At(bases, m->a));
            if (YvValType(v) == YVT_INT)
                v->w1 = IntNegWrap(v->w1);
            else
                v->d = -v->d;
            break;
        }
        case Mk::Inc:
        case Mk::Dec: {
            YvValue *v = UnaryTarget(d, At(bases, m->a));
            int step = m->kind == Mk::Inc ? 1 : -1;
            if (YvValType(v) == YVT_INT)
                v->w1 = IntAddWrap(v->w1, step);
            else
                v->d += step;
            break;
        }
        case Mk::Not: {
            YvValue *v = UnaryTarget(d, At(bases, m->a));
            if (YvValType(v) == YVT_INT)
                v->w1 = !v->w1;
            else
                v->d = v->d == 0.0 ? 1.0 : 0.0;
            break;
        }
        case Mk::Move:
            *d = *At(bases, m->a);
            d->type &= ~YVF_OWNED;
            break;
        case Mk::Store:
            StoreNumber(d, At(bases, m->a));
            break;
        case Mk::JumpIf:
            if (Truth(At(bases, m->a)) == (m->jump == kJumpIfTrue))
                return m->target;
            break;
        }
        if (m->store)
            StoreNumber(At(bases, m->var), d);
    }
    return next;
}

} // namespace

int YvRunExecuteScalarRuns(ScalarRunTable *table, int32_t r, bool *stuck)
{
    *stuck = false;
    for (;;) {
        const Run &run = s_runs.runs[static_cast<size_t>(r)];
        if (run.maxDepth > pvStackEnd - pvSP - 1) {
            *stuck = true; // the one-instruction path reports the overflow
            return run.start;
        }
        char *bases[kBaseCount] = {
            reinterpret_cast<char *>(pvBP),  reinterpret_cast<char *>(pvAP),
            reinterpret_cast<char *>(pvSP),  s_runs.globals,
            s_runs.literals,                 reinterpret_cast<char *>(s_runs.consts.data()),
        };
        const Check *check = s_runs.checks.data() + run.firstCheck;
        for (int k = 0; k < run.checkCount; ++k) {
            uint32_t type = At(bases, check[k].ref)->type;
            if (check[k].need == Need::Number ? !IsNumericType(type) : (type & YVF_NULL) != 0) {
                *stuck = true;
                return run.start;
            }
        }
        if (run.freesTop && (pvSP->type & YVF_OWNED))
            YvRunFreeByValue(pvSP);
        int next = ExecuteMicros(run, bases);
        pvSP += run.spDelta;
        // Go straight on with the run that starts where this one went.
        if (next < 0 || next >= table->count)
            return next;
        r = table->at[next];
        if (r == kScalarRunUndecoded)
            r = YvRunDecodeScalarRun(table, next);
        if (r < 0)
            return next;
    }
}

void YvRunForgetScalarRuns()
{
    s_runs.table = ScalarRunTable{};
    s_runs.at.clear();
    s_runs.runs.clear();
    s_runs.micros.clear();
    s_runs.checks.clear();
    s_runs.consts.clear();
    s_runs.globals = s_runs.literals = nullptr;
}

void YvRunUseScalarRuns(bool on)
{
    s_fUseRuns = on;
    YvRunForgetScalarRuns();
}

