// Decoding straight-line runs of scalar code into micro-operations (see
// scalar_runs_internal.h), and the table of the runs decoded so far.
//
// A run is decoded just before it first executes, so the decoder sees the
// values its operands hold and specialises every operation for them: int
// with int, or double (an int operand then read as a double). The checks at
// the start of the run ask for exactly those types; when they fail later,
// the run is decoded again for the new types a few times, then left to the
// one-instruction path.
//
// Decoding follows the stack symbolically. Every position above the run's
// first top slot S holds either a value the run wrote there, or a pending
// operand (a variable, literal or constant not yet copied). Operators read
// their operands where they are and write their result into the slot the
// instruction would have left it in; pending operands are copied to their
// slots only when they stay on the stack past the run (or when a store is
// about to change the variable they name).
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/text_block.h"
#include "image/scalar_kernels.h"
#include "image/values.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/scalar_runs_records.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvtokens.h"

int32_t s_iCodeEpoch = 1;

namespace scalar_runs {

Runs s_runs;

namespace {

bool s_fUseRuns = true;

// The names of the kinds, then of the forms of operation that are no kinds of
// their own, counted after the kinds: an operation that also makes the
// assignment after it, a relation that also decides the jump after it, a
// double operation with an int operand, an element operation through a
// reference.
#define YV_MICRO_NAME(name) #name,
constexpr auto kKindNames =
    MakeTextBlock(YV_MICRO_KINDS(YV_MICRO_NAME) "+store", "+jump", "int with double", "through a reference");
#undef YV_MICRO_NAME
constexpr int kCounted = static_cast<int>(kKindNames.size());
// The operations decoded so far, by kind and form (for tests).
int64_t s_decoded[kCounted];

constexpr int kMaxRunLength = 256; // instructions
constexpr int kMaxBelow = 8;       // original slots below S an operator may consume
constexpr int kMaxAbove = 64;      // pushes above S
constexpr int kMaxDecodes = 4;     // decodings of one start index for new types

// YVT_INT or YVT_DOUBLE for a number with a value, else 0.
uint8_t NumberType(uint32_t type)
{
    uint32_t t = type & (YVT_MASK | YVF_NULL);
    return t == YVT_INT || t == YVT_DOUBLE ? static_cast<uint8_t>(t) : 0;
}

// The operation of binary operator op on operands of the types given; false
// when runs do not do op.
bool BinaryKind(int op, bool ints, Mk *kind)
{
    if (IsElementRelational(op)) {
        *kind = ints ? Mk::DotRelI : Mk::DotRelD;
        return true;
    }
    // Division gives a double, whatever the operands.
    if (WithArithmeticKernel(op, [&](auto kernel) {
            constexpr int k = decltype(kernel)::value;
            if constexpr (k == YVTK_PLUS)
                *kind = ints ? Mk::AddI : Mk::AddD;
            else if constexpr (k == YVTK_MINUS)
                *kind = ints ? Mk::SubI : Mk::SubD;
            else if constexpr (k == YVTK_MUL)
                *kind = ints ? Mk::MulI : Mk::MulD;
            else
                *kind = Mk::DivD;
        }))
        return true;
    switch (op) {
    case YVTK_LT:
        *kind = ints ? Mk::LtI : Mk::LtD;
        return true;
    case YVTK_LE:
        *kind = ints ? Mk::LeI : Mk::LeD;
        return true;
    case YVTK_GT:
        *kind = ints ? Mk::GtI : Mk::GtD;
        return true;
    case YVTK_GE:
        *kind = ints ? Mk::GeI : Mk::GeD;
        return true;
    case YVTK_EQ:
        *kind = ints ? Mk::EqI : Mk::EqD;
        return true;
    case YVTK_NE:
        *kind = ints ? Mk::NeI : Mk::NeD;
        return true;
    default:
        return false;
    }
}

bool IsRelation(Mk k) { return k >= Mk::LtI && k <= Mk::DotRelD; }

// Of each binary operation, AddI to NeD in the order of the kinds: its _SS
// form, which its _SK form follows, and the operation giving the same result
// with the operands swapped. Where none does (End), its _KS form follows the
// _SK form.
struct BinaryForms {
    Mk slots, swapped;
};
constexpr BinaryForms kBinaryForms[] = {
    {Mk::AddI_SS, Mk::AddI}, {Mk::AddD_SS, Mk::AddD}, {Mk::SubI_SS, Mk::End}, {Mk::SubD_SS, Mk::End},
    {Mk::MulI_SS, Mk::MulI}, {Mk::MulD_SS, Mk::MulD}, {Mk::DivD_SS, Mk::End}, {Mk::LtI_SS, Mk::GtI},
    {Mk::LeI_SS, Mk::GeI},   {Mk::GtI_SS, Mk::LtI},   {Mk::GeI_SS, Mk::LeI},  {Mk::EqI_SS, Mk::EqI},
    {Mk::NeI_SS, Mk::NeI},   {Mk::LtD_SS, Mk::GtD},   {Mk::LeD_SS, Mk::GeD},  {Mk::GtD_SS, Mk::LtD},
    {Mk::GeD_SS, Mk::LeD},   {Mk::EqD_SS, Mk::EqD},   {Mk::NeD_SS, Mk::NeD},
};
static_assert(sizeof kBinaryForms / sizeof kBinaryForms[0] == static_cast<size_t>(Mk::NeD) + 1);

Mk SlotForm(Mk k) { return k <= Mk::NeD ? kBinaryForms[static_cast<int>(k)].slots : Mk::End; }
Mk Swapped(Mk k) { return k <= Mk::NeD ? kBinaryForms[static_cast<int>(k)].swapped : Mk::End; }

static_assert(static_cast<int>(Mk::AddI_SK) == static_cast<int>(Mk::AddI_SS) + 1 &&
              static_cast<int>(Mk::SubD_KS) == static_cast<int>(Mk::SubD_SS) + 2 &&
              static_cast<int>(Mk::DivD_KS) == static_cast<int>(Mk::DivD_SS) + 2 &&
              static_cast<int>(Mk::NeD_SK) == static_cast<int>(Mk::NeD_SS) + 1);
static_assert(static_cast<int>(Mk::NotD_S) - static_cast<int>(Mk::NegI_S) ==
              static_cast<int>(Mk::NotD) - static_cast<int>(Mk::NegI));

// Gives a binary operation the form that reads its operands straight from
// the call's slots or from a constant it carries, where it has one. Literals
// and constants never change while the code runs.
void Specialise(Micro &m)
{
    // Stores and increments of the call's own variables reach them straight.
    const bool callsVariable = m.var.kind == kLocal || m.var.kind == kArgument;
    if (m.kind == Mk::IncI) {
        if (m.store && callsVariable && m.a == m.var)
            m.kind = Mk::IncI_S;
        return;
    }
    switch (m.kind) {
    case Mk::Store:
        if (callsVariable && m.a.kind <= kStackSlot && (m.storeType == YVT_INT || m.storeType == YVT_DOUBLE))
            m.kind = m.storeType == YVT_INT ? Mk::StoreI_S : Mk::StoreD_S;
        return;
    case Mk::MoveI:
    case Mk::MoveD: {
        const bool isInt = m.kind == Mk::MoveI;
        const YvValue *v = m.a.kind == kLiteral || m.a.kind == kConstant ? At(0, m.a) : nullptr;
        if (m.a.kind <= kStackSlot) {
            m.kind = isInt ? Mk::MoveI_S : Mk::MoveD_S;
        } else if (v && (v->type & ~YVF_OWNED) == (isInt ? YVT_INT : YVT_DOUBLE)) {
            if (isInt)
                m.k.w1 = v->w1;
            else
                m.k.d = v->d;
            m.kind = isInt ? Mk::MoveI_K : Mk::MoveD_K;
        }
        return;
    }
    case Mk::NegI:
    case Mk::NegD:
    case Mk::IncI:
    case Mk::IncD:
    case Mk::DecI:
    case Mk::DecD:
    case Mk::NotI:
    case Mk::NotD:
        // The _S forms stand in the order of the plain unary operations.
        if (m.a.kind <= kStackSlot)
            m.kind =
                static_cast<Mk>(static_cast<int>(Mk::NegI_S) + static_cast<int>(m.kind) - static_cast<int>(Mk::NegI));
        return;
    default:
        break;
    }
    const Mk slotForm = SlotForm(m.kind);
    if (slotForm == Mk::End)
        return;
    const bool ints =
        m.kind == Mk::AddI || m.kind == Mk::SubI || m.kind == Mk::MulI || (m.kind >= Mk::LtI && m.kind <= Mk::NeI);
    // A double operation reads a slot straight only when it holds a double.
    const auto slot = [ints](const Ref &r, bool isInt) { return r.kind <= kStackSlot && (ints || !isInt); };
    const auto constant = [](const Ref &r) { return r.kind == kLiteral || r.kind == kConstant; };
    const auto carry = [&m, ints](const Ref &r, bool isInt) {
        const YvValue *v = At(0, r);
        if (ints)
            m.k.w1 = v->w1;
        else
            m.k.d = isInt ? static_cast<double>(v->w1) : v->d;
    };
    if (slot(m.a, m.aInt) && slot(m.b, m.bInt)) {
        m.kind = slotForm;
    } else if (slot(m.a, m.aInt) && constant(m.b)) {
        carry(m.b, m.bInt);
        m.kind = static_cast<Mk>(static_cast<int>(slotForm) + 1);
    } else if (constant(m.a) && slot(m.b, m.bInt)) {
        if (const Mk swapped = Swapped(m.kind); swapped == Mk::End) {
            carry(m.a, m.aInt);
            m.kind = static_cast<Mk>(static_cast<int>(slotForm) + 2);
        } else {
            std::swap(m.a, m.b);
            std::swap(m.aInt, m.bInt);
            carry(m.b, m.bInt);
            m.kind = static_cast<Mk>(static_cast<int>(SlotForm(swapped)) + 1);
        }
    }
}

// The type of the result of binary operation k for operator op.
uint8_t ResultType(Mk k, int op, bool ints)
{
    if (IsRelation(k))
        return TruthResultIsInt(op, ints) ? YVT_INT : YVT_DOUBLE;
    return ints && k != Mk::DivD ? YVT_INT : YVT_DOUBLE;
}

bool UnaryKind(int op, bool isInt, Mk *kind)
{
    switch (op) {
    case YVTK_UMINUS:
        *kind = isInt ? Mk::NegI : Mk::NegD;
        return true;
    case YVTK_INC:
        *kind = isInt ? Mk::IncI : Mk::IncD;
        return true;
    case YVTK_DEC:
        *kind = isInt ? Mk::DecI : Mk::DecD;
        return true;
    case YVTK_NOT:
        *kind = isInt ? Mk::NotI : Mk::NotD;
        return true;
    default:
        return false;
    }
}

// Counts the forms of operation m (before it is specialised) among the
// decoded ones.
void CountForms(const Micro &m)
{
    const Mk k = m.kind;
    const bool doubles = k == Mk::AddD || k == Mk::SubD || k == Mk::MulD || k == Mk::DivD ||
        (k >= Mk::LtD && k <= Mk::NeD) || k == Mk::DotRelD;
    const bool forms[] = {m.store, m.jump != kNoJump && k != Mk::JumpIf, doubles && (m.aInt || m.bInt),
                          IsElementAccess(k) && (m.flags & kViaReference)};
    for (int f = 0; f < kCounted - kMicroKinds; ++f)
        s_decoded[kMicroKinds + f] += forms[f];
}

// ---- Decoding --------------------------------------------------------------

// One position of the symbolic stack.
struct Slot {
    enum Kind : uint8_t { Original, Written, Pending } kind = Original;
    Ref ref;             // a pending operand; the variable a copy came from
    uint8_t type = 0;    // YVT_INT or YVT_DOUBLE when known to hold a number
    bool isVar = false;  // ref is a variable whose value at the start it holds
    bool matrix = false; // holds the matrix of an element access being decoded
    bool chain = false;  // holds no number: a chain's value, or an array literal in it
};

struct Stored {
    Ref var;
    uint8_t type;
};

class Decoder {
public:
    Decoder(Runs &runs, const PcodeInstr *code, int count)
        : r_(runs), code_(code), count_(count), frame_(reinterpret_cast<uintptr_t>(pvBP)), topOff_(pvSP - pvBP),
          argOff_(pvAP - pvBP)
    {
        stack_.resize(kMaxBelow + kMaxAbove + 2);
    }

    int32_t Decode(int start);
    // The run stopped at an operand that held no number.
    bool stoppedAtType = false;

private:
    Slot &At(int p) { return stack_[static_cast<size_t>(p + kMaxBelow)]; }
    Ref SlotRef(int p) const { return Ref{(topOff_ + p) * kSlotBytes, ~uintptr_t{0}, kStackSlot}; }
    Ref LocalRef(int n) const { return Ref{n * kSlotBytes, ~uintptr_t{0}, kLocal}; }
    Ref ArgumentRef(int n) const { return Ref{(argOff_ + n) * kSlotBytes, ~uintptr_t{0}, kArgument}; }
    uint8_t TypeNow(Ref ref) const { return NumberType(scalar_runs::At(frame_, ref)->type); }

    void AddCheck(Ref ref, uint8_t want);
    const Stored *FindStored(Ref ref) const;
    bool ReadNumber(int p, Ref *out, uint8_t *type);
    void Materialise(int p);
    void MaterialiseAll();
    void MaterialiseVariable(Ref var);
    bool Push(const Slot &s);
    void Replace(const Slot &s);
    bool PushOrReplace(const Slot &s, bool push);
    Slot Variable(Ref ref, bool checkNull);
    Slot Constant(const YvValue &v);
    bool Binary(int op);
    bool Unary(int op);
    bool Store(Ref var);
    bool Step(const PcodeInstr &ins);
    bool StartsAccess() const;
    bool LoadsObjectOfMember() const;
    bool Element(Ref var, bool push);
    bool ElementBody(Ref var, bool push, bool viaRef);
    bool Chain(Ref var, bool push);
    bool ChainBody(Ref var, bool push, uint8_t target);
    bool ChainOperandStep(const PcodeInstr &ins, Ref var);
    bool IndexPart(int from, int p, int *stop);
    bool Visited(int index) const;
    static bool IsLoad(uint32_t op);
    // Whether the code from index returns after a few loads and jumps;
    // whether it jumps at once.
    bool ReturnsAt(int index) const;
    bool JumpsAt(int index) const;
    void FuseStoresAndJumps();
    bool KeepsChecks() const;
    void RecordFacts();
    void MarkReturnsOfNumbers();
    int32_t SnapshotSlots();
    Micro &Emit(Mk kind, Ref dst, Ref a = Ref{}, Ref b = Ref{})
    {
        Micro &m = micros_.emplace_back();
        m.kind = kind;
        m.jump = kNoJump;
        m.dst = dst;
        m.a = a;
        m.b = b;
        m.exitNo = -1;
        return m;
    }

    Runs &r_;
    const PcodeInstr *code_;
    int count_;
    uintptr_t frame_;
    intptr_t topOff_, argOff_;
    std::vector<Slot> stack_;
    std::vector<Micro> micros_;
    std::vector<Check> checks_;
    std::vector<Stored> stored_;
    std::vector<Stored> stores_;                // every store of the run
    std::vector<std::vector<Check>> exitSlots_; // per way out: slots holding numbers
    int top_ = 0, low_ = 0, maxDepth_ = 0;
    bool topRead_ = false, topWritten_ = false;
    int index_ = 0;            // the instruction being decoded
    int follow_ = 0;           // the instruction decoded after this one, -1 none
    std::vector<int> visited_; // instructions already in the run
    // Element accesses: how deep they nest, and where the outermost began
    // (its first instruction, the stack top before it).
    int accessDepth_ = 0;
    int32_t accessStart_ = 0, accessTop_ = 0;
    // The slot of an access's matrix that an operation or store read as a
    // number: an access by one index, whose value is used then.
    int matrixRead_ = INT32_MIN;
    bool inChain_ = false; // decoding a chain of appends
    int chainAppends_ = 0; // the appends of the chains decoded, as instructions

    // What a failed part of the decoding is undone to.
    struct State {
        std::vector<Slot> stack;
        size_t micros, checks, consts;
        std::vector<Stored> stored;
        int top, low, maxDepth;
        bool topRead, topWritten;
    };
    State Save() const
    {
        return State{stack_, micros_.size(), checks_.size(), r_.consts.size(), stored_,
                     top_,   low_,           maxDepth_,      topRead_,         topWritten_};
    }
    void Restore(State &st)
    {
        stack_.swap(st.stack);
        micros_.resize(st.micros);
        checks_.resize(st.checks);
        r_.consts.resize(st.consts);
        stored_.swap(st.stored);
        top_ = st.top, low_ = st.low, maxDepth_ = st.maxDepth;
        topRead_ = st.topRead, topWritten_ = st.topWritten;
    }
};

void Decoder::AddCheck(Ref ref, uint8_t want)
{
    Check check{ref, YVF_NULL, 0};
    if (want != kNotNull)
        check = Check{ref, YVT_MASK | YVF_NULL, want};
    for (Check &c : checks_) {
        if (c.ref == ref) {
            if (want != kNotNull)
                c = check;
            return;
        }
    }
    checks_.push_back(check);
}

const Stored *Decoder::FindStored(Ref ref) const
{
    for (const Stored &s : stored_)
        if (s.var == ref)
            return &s;
    return nullptr;
}

// The operand at position p for an operator and its type: false when it
// does not hold a number now.
bool Decoder::ReadNumber(int p, Ref *out, uint8_t *type)
{
    Slot &s = At(p);
    if (s.matrix) {
        matrixRead_ = p;
        return false;
    }
    if (s.chain)
        return false;
    if (s.kind == Slot::Original) {
        uint8_t t = TypeNow(SlotRef(p));
        if (!t) {
            stoppedAtType = true;
            return false;
        }
        if (p == 0)
            topRead_ = true;
        AddCheck(SlotRef(p), t);
        s.kind = Slot::Written; // as it was: a number of type t
        s.type = t;
        s.isVar = false;
        *out = SlotRef(p);
        *type = t;
        return true;
    }
    if (!s.type) {
        if (!s.isVar)
            return false;
        uint8_t t = TypeNow(s.ref);
        if (!t) {
            stoppedAtType = true;
            return false;
        }
        AddCheck(s.ref, t);
        s.type = t;
    }
    *out = s.kind == Slot::Written ? SlotRef(p) : s.ref;
    *type = s.type;
    return true;
}

void Decoder::Materialise(int p)
{
    Slot &s = At(p);
    if (s.kind != Slot::Pending)
        return;
    if (p == 0)
        topWritten_ = true;
    // A copy of a variable holding a number is checked to: what the slot
    // holds is then known where the run goes out (to a call, say).
    if (s.isVar && !s.type) {
        if (uint8_t t = TypeNow(s.ref)) {
            AddCheck(s.ref, t);
            s.type = t;
        }
    }
    Emit(s.type == YVT_INT ? Mk::MoveI : s.type == YVT_DOUBLE ? Mk::MoveD : Mk::Move, SlotRef(p), s.ref);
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

// A load that pushes (push) or goes over the top slot; false when there is
// no room or no slot to go over.
bool Decoder::PushOrReplace(const Slot &s, bool push)
{
    if (push)
        return Push(s);
    if (top_ < 0)
        return false;
    Replace(s);
    return true;
}

Slot Decoder::Variable(Ref ref, bool checkNull)
{
    Slot s;
    s.kind = Slot::Pending;
    s.ref = ref;
    if (const Stored *st = FindStored(ref)) {
        s.type = st->type; // assigned earlier in this run
        return s;
    }
    s.isVar = true;
    if (checkNull)
        AddCheck(ref, kNotNull);
    return s;
}

Slot Decoder::Constant(const YvValue &v)
{
    Slot s;
    s.kind = Slot::Pending;
    s.type = NumberType(v.type);
    r_.consts.push_back(v);
    s.ref = AddressRef(&r_.consts.back(), kConstant);
    return s;
}

// A slot the run wrote an operator's result into.
Slot Result(uint8_t type)
{
    Slot s;
    s.kind = Slot::Written;
    s.type = type;
    return s;
}

YvValue IntConstant(int n)
{
    YvValue v{};
    OverwriteWithInt(&v, n);
    return v;
}

bool Decoder::Binary(int op)
{
    if (top_ - 1 < -kMaxBelow)
        return false;
    Ref a, b;
    uint8_t ta = 0, tb = 0;
    if (!ReadNumber(top_ - 1, &a, &ta) || !ReadNumber(top_, &b, &tb))
        return false;
    bool ints = ta == YVT_INT && tb == YVT_INT;
    Mk kind;
    if (!BinaryKind(op, ints, &kind))
        return false;
    if (top_ - 1 == 0)
        topWritten_ = true;
    Micro &m = Emit(kind, SlotRef(top_ - 1), a, b);
    m.op = static_cast<uint8_t>(op);
    m.aInt = ta == YVT_INT;
    m.bInt = tb == YVT_INT;
    --top_;
    if (top_ < low_)
        low_ = top_;
    At(top_) = Result(ResultType(kind, op, ints));
    return true;
}

bool Decoder::Unary(int op)
{
    Ref a;
    uint8_t t = 0;
    if (!ReadNumber(top_, &a, &t))
        return false;
    Mk kind;
    if (!UnaryKind(op, t == YVT_INT, &kind))
        return false;
    if (top_ == 0)
        topWritten_ = true;
    Emit(kind, SlotRef(top_), a);
    At(top_) = Result(t);
    return true;
}

bool Decoder::Store(Ref var)
{
    MaterialiseVariable(var);
    Ref source;
    uint8_t t = 0;
    if (!ReadNumber(top_, &source, &t))
        return false;
    // The target is var: an operation's dst is always one of the call's slots.
    Micro &m = Emit(Mk::Store, Ref{}, source);
    m.var = var;
    m.storeType = t;
    stores_.push_back(Stored{var, t});
    for (Stored &s : stored_) {
        if (s.var == var) {
            s.type = t;
            return true;
        }
    }
    stored_.push_back(Stored{var, t});
    return true;
}

// Decodes one instruction into the run; false when it cannot be part of it.
bool Decoder::Step(const PcodeInstr &ins)
{
    const int n = ins.arg;
    const auto global = [](int k) { return AddressRef(&YvGetSymGloBase()[k].val, kGlobal); };
    switch (ins.op) {
    case YVOP_NUM:
    case YVOP_ELT:
    case YVOP_NOP:
        return true;
    case YVOP_PAP:
        if (LoadsObjectOfMember())
            return false;
        if (StartsAccess())
            return Element(ArgumentRef(n), true);
        if (Chain(ArgumentRef(n), true))
            return true;
        return Push(Variable(ArgumentRef(n), false));
    case YVOP_PBP:
        if (StartsAccess())
            return Element(LocalRef(n), true);
        if (Chain(LocalRef(n), true))
            return true;
        return Push(Variable(LocalRef(n), true));
    case YVOP_LAP:
        if (LoadsObjectOfMember())
            return false;
        if (StartsAccess())
            return Element(ArgumentRef(n), false);
        if (Chain(ArgumentRef(n), false))
            return true;
        Replace(Variable(ArgumentRef(n), false));
        return true;
    case YVOP_LBP:
        if (StartsAccess())
            return Element(LocalRef(n), false);
        if (Chain(LocalRef(n), false))
            return true;
        Replace(Variable(LocalRef(n), true));
        return true;
    case YVOP_LOD: {
        if (n < 0 || n >= YvGetSymTabCount())
            return false;
        if (StartsAccess())
            return Element(global(n), false);
        if (Chain(global(n), false))
            return true;
        // A function's symbol cannot be assigned: it always has its value.
        const int type = YvValType(&YvGetSymGloBase()[n].val);
        const bool function = type == YVT_FUNCTION || type == YVT_LIBFUNCTION;
        Replace(Variable(global(n), !function));
        return true;
    }
    case YVOP_LIT: {
        if (n < 0 || n >= YvGetLitStackCount())
            return false;
        Slot s;
        s.kind = Slot::Pending;
        s.type = NumberType(YvGetLitStack()[n].type);
        s.ref = AddressRef(&YvGetLitStack()[n], kLiteral);
        if (!s.type)
            return false;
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
        OverwriteWithDouble(&v, static_cast<double>(n));
        Replace(Constant(v));
        return true;
    }
    case YVOP_OPR: {
        Mk kind;
        if (BinaryKind(n, true, &kind))
            return Binary(n);
        if (UnaryKind(n, true, &kind))
            return Unary(n);
        return false;
    }
    case YVOP_SBP:
        return Store(LocalRef(n));
    case YVOP_SAP:
        return Store(ArgumentRef(n));
    case YVOP_STO:
        return n >= 0 && n < YvGetSymTabCount() && Store(global(n));
    case YVOP_JMP:
        // The run goes on where the jump goes.
        follow_ = n;
        return true;
    case YVOP_CAL:
    case YVOP_RET: {
        // The call or return ends the run; the executor makes plain ones
        // itself and goes on where they lead.
        if (ins.op == YVOP_CAL && (n < 0 || r_.calls.size() + micros_.size() >= kMaxCalls))
            return false;
        // A global's value still to be copied below the arguments, the
        // function called, is copied by the call.
        Ref function{};
        bool copiesFunction = false;
        if (ins.op == YVOP_CAL && top_ - n >= low_) {
            Slot &f = At(top_ - n);
            if (f.kind == Slot::Pending && f.ref.kind == kGlobal) {
                function = f.ref;
                copiesFunction = true;
                if (top_ - n == 0)
                    topWritten_ = true;
                f.kind = Slot::Written;
            }
        }
        MaterialiseAll();
        const int32_t slots = SnapshotSlots();
        Micro &m = Emit(ins.op == YVOP_CAL ? Mk::Call : Mk::Ret, Ref{});
        if (copiesFunction) {
            m.a = function;
            m.flags |= kCopiesFunction;
        }
        m.exitNo = slots;
        m.arg = n;
        m.firstArgOff = static_cast<int32_t>(SlotRef(top_ - n + 1).off);
        m.target = index_;
        m.exitSp = top_;
        follow_ = -1;
        return true;
    }
    case YVOP_JMF:
    case YVOP_JMT: {
        Ref cond;
        uint8_t t = 0;
        if (!ReadNumber(top_, &cond, &t))
            return false;
        // The run leaves by the jump, or goes on after it. Where the code
        // after it returns at once (an early return, the way out of a loop
        // that ends the function) or jumps away (a loop's test leaving the
        // loop, a break), the run follows the jump and leaves for that code
        // instead.
        MaterialiseAll();
        const bool follow = (ReturnsAt(index_ + 1) || JumpsAt(index_ + 1)) && n != index_ + 1;
        Micro &m = Emit(Mk::JumpIf, Ref{}, SlotRef(top_));
        m.exitNo = SnapshotSlots();
        m.aInt = t == YVT_INT;
        m.jump = (ins.op == YVOP_JMF) != follow ? kJumpIfFalse : kJumpIfTrue;
        m.target = follow ? index_ + 1 : n;
        m.exitSp = top_;
        if (follow)
            follow_ = n;
        return true;
    }
    default:
        return false;
    }
}

// ---- Chains of appends -----------------------------------------------------
//
// "v = v ~ x ~ y", "v ~= x", "v = v | (x ~ y)": the variable's load, then
// for each operand its number code (for an array also as an array literal
// of one: PSH 0, PSH 0, NTP, the code, "OPR }" and "OPR |"; for a string a
// string literal or an int) and "OPR ~", or for a matrix rows of numbers
// joined by "OPR ~", each followed by "OPR |"; and the store into the same
// variable. The operands' code only loads other variables and constants and
// applies number operators, so nothing in it can fail, call or read the
// variable: the chain's first append checks that the value may grow in
// place (as the appends of the one-instruction path do, concatenation.cpp)
// and makes room for all of them, or leaves the run for the variable's
// load, with the stack as it was there, before anything changed. The store
// leaves the variable's value on the stack, as the store instruction does.

bool Decoder::Chain(Ref var, bool push)
{
    // A variable this run assigned holds a number there.
    if (inChain_ || accessDepth_ > 0 || FindStored(var))
        return false;
    const uint8_t target = static_cast<uint8_t>(scalar_runs::At(frame_, var)->type & (YVT_MASK | YVF_NULL));
    if (target != YVT_MATRIX && target != YVT_STRING && target != YVT_ARRAY)
        return false;
    State before = Save();
    const int follow = follow_, index = index_;
    const bool stopped = stoppedAtType;
    inChain_ = true;
    const bool done = ChainBody(var, push, target);
    inChain_ = false;
    if (!done) {
        Restore(before);
        follow_ = follow;
        index_ = index;
        stoppedAtType = stopped;
    }
    return done;
}

// An instruction of an operand's number code, which Step then decodes.
bool Decoder::ChainOperandStep(const PcodeInstr &ins, Ref var)
{
    switch (ins.op) {
    case YVOP_NUM:
    case YVOP_NOP:
    case YVOP_LIT:
    case YVOP_PSH:
    case YVOP_LTI:
    case YVOP_LTD:
    case YVOP_OPR:
        return true;
    case YVOP_PAP:
    case YVOP_LAP:
        return !StartsAccess() && !(ArgumentRef(ins.arg) == var);
    case YVOP_PBP:
    case YVOP_LBP:
        return !StartsAccess() && !(LocalRef(ins.arg) == var);
    case YVOP_LOD:
        return !StartsAccess() && ins.arg >= 0 && ins.arg < YvGetSymTabCount() &&
            !(AddressRef(&YvGetSymGloBase()[ins.arg].val, kGlobal) == var);
    default:
        return false;
    }
}

bool Decoder::ChainBody(Ref var, bool push, uint8_t target)
{
    MaterialiseAll();
    const int32_t start = index_;
    const int exitTop = top_;
    Slot chain;
    chain.kind = Slot::Written;
    chain.chain = true;
    if (!PushOrReplace(chain, push))
        return false;
    const int p = top_;
    // The first append looks for other copies of the value on the stack up
    // to the run's top only: the slots the run wrote below the chain's hold
    // numbers.
    for (int q = low_ > 1 ? low_ : 1; q < p; ++q)
        if (!At(q).type)
            return false;
    const auto storesVar = [&](const PcodeInstr &ins) {
        switch (ins.op) {
        case YVOP_SBP:
            return LocalRef(ins.arg) == var;
        case YVOP_SAP:
            return ArgumentRef(ins.arg) == var;
        case YVOP_STO:
            return ins.arg >= 0 && ins.arg < YvGetSymTabCount() &&
                AddressRef(&YvGetSymGloBase()[ins.arg].val, kGlobal) == var;
        default:
            return false;
        }
    };
    const auto isOpr = [&](int k, int op) { return k < count_ && code_[k].op == YVOP_OPR && code_[k].arg == op; };
    size_t first = SIZE_MAX;
    int64_t more = 0;
    int appends = 0;
    const PcodeInstr *text = nullptr; // a string literal operand loaded
    // Onto a row (the chain's operators are "~") or rows under a matrix
    // ("|"), of columns elements; the elements of the row being decoded.
    enum { kUnknown, kOntoRow, kRows } direction = kUnknown;
    int columns = 0, rowLength = 0;
    const auto emit = [&](Mk kind, Ref operand, uint8_t type) {
        Micro &m = Emit(kind, SlotRef(p), operand);
        m.var = var;
        m.aInt = type == YVT_INT;
        m.target = start;
        m.exitSp = exitTop;
        if (first == SIZE_MAX)
            first = micros_.size() - 1;
        ++appends;
        return &m;
    };
    for (int k = index_ + 1, steps = 0; k < count_ && steps < kMaxRunLength; ++steps) {
        const PcodeInstr &ins = code_[k];
        if (top_ == p && storesVar(ins)) {
            if (first == SIZE_MAX || more > INT32_MAX)
                return false;
            AddCheck(var, target);
            micros_[first].flags |= kAppendFirst;
            micros_[first].arg = static_cast<int32_t>(more);
            micros_[first].storeType = static_cast<uint8_t>(columns);
            Slot stored; // the value the store leaves on the stack
            stored.kind = Slot::Pending;
            stored.ref = var;
            stored.isVar = true;
            At(p) = stored;
            index_ = k;
            follow_ = k + 1;
            chainAppends_ = appends;
            return true;
        }
        Mk kind = Mk::End;
        Ref operand;
        uint8_t type = 0;
        int next = k + 1;
        if (target == YVT_ARRAY && top_ == p && ins.op == YVOP_PSH && k + 2 < count_ && code_[k + 1].op == YVOP_PSH &&
            code_[k + 1].arg == 0 && code_[k + 2].op == YVOP_NTP && code_[k + 2].arg == YVT_ARRAY) {
            // An array literal starts: its empty array above the chain's value.
            Slot literal;
            literal.kind = Slot::Written;
            literal.chain = true;
            if (!Push(literal))
                return false;
            k += 3;
            continue;
        }
        if (target == YVT_MATRIX && top_ == p + 2 && direction != kOntoRow && isOpr(k, YVTK_TILDE)) {
            // A row: its first two elements, or the next one.
            Ref element;
            if (!At(p + 1).chain) {
                if (!ReadNumber(p + 1, &element, &type))
                    return false;
                emit(Mk::AppendR, element, type)->op = 0;
                rowLength = 1;
            }
            if (rowLength >= 255 || !ReadNumber(p + 2, &element, &type))
                return false;
            emit(Mk::AppendR, element, type)->op = static_cast<uint8_t>(rowLength++);
            more += rowLength == 2 ? 2 : 1;
            At(p + 1).kind = Slot::Written;
            At(p + 1).chain = true;
            top_ = p + 1;
            direction = kRows;
            ++k;
            continue;
        }
        if (target == YVT_MATRIX && top_ == p + 1 && At(p + 1).chain && isOpr(k, YVTK_BAR)) {
            // The row is appended under the matrix.
            if (columns != 0 && rowLength != columns)
                return false;
            columns = rowLength;
            rowLength = 0;
            micros_.back().flags |= kAppendRowEnd;
            top_ = p;
            ++k;
            continue;
        }
        if (target == YVT_ARRAY && top_ == p + 2 && At(p + 1).chain && isOpr(k, kOpWrapArray) &&
            isOpr(k + 1, YVTK_BAR) && isOpr(k + 2, YVTK_TILDE)) {
            // The literal's one element, appended.
            if (!ReadNumber(p + 2, &operand, &type))
                return false;
            kind = Mk::AppendA;
            next = k + 3;
        } else if (target == YVT_STRING && top_ == p + 1 && !text && ins.op == YVOP_LIT && ins.arg >= 0 &&
                   ins.arg < YvGetLitStackCount()) {
            const YvValue *lit = &YvGetLitStack()[ins.arg];
            if ((lit->type & (YVT_MASK | YVF_NULL)) != YVT_STRING || lit->w1 < 1 || !lit->str ||
                !isOpr(k + 1, YVTK_TILDE))
                return false;
            text = &ins;
            kind = Mk::AppendS;
            operand = AddressRef(lit, kLiteral);
            next = k + 2;
        } else if (top_ == p + 1 && isOpr(k, YVTK_TILDE) && direction != kRows) {
            if (!ReadNumber(p + 1, &operand, &type))
                return false;
            direction = kOntoRow;
            kind = target == YVT_MATRIX ? Mk::AppendM : target == YVT_ARRAY ? Mk::AppendA : Mk::AppendS;
            // A string takes an int's character; a double is an error there.
            if (target == YVT_STRING && type != YVT_INT)
                return false;
        }
        if (kind != Mk::End) {
            Micro *m = emit(kind, operand, type);
            if (text) {
                m->flags |= kAppendText;
                more += YvGetLitStack()[text->arg].w1;
            } else {
                more += 1;
            }
            text = nullptr;
            top_ = p;
            k = next;
            continue;
        }
        // The number code of an operand.
        index_ = k;
        follow_ = k + 1;
        if (!ChainOperandStep(ins, var) || !Step(ins) || top_ <= p || follow_ != k + 1)
            return false;
        k = follow_;
    }
    return false;
}

// ---- Element accesses ------------------------------------------------------
//
// x[i], x[i][j] and, through a reference argument a, a[0][i] and a[0][i][j]
// load or store one element: the variable's load, XRS, (for a reference
// PSH 0 and XLD,) the indices' number code, XLD or XST. Such an access is
// decoded whole or not at all. Its way out on failure is the instruction
// where the outermost access began, with the stack as it was there: the
// code it covers changes nothing but the element, so the one-instruction
// path can do all of it again and report what it finds.

constexpr int kMaxAccessDepth = 4;

bool Decoder::StartsAccess() const
{
    const int next = index_ + 1;
    return next < count_ && code_[next].op == YVOP_XRS && (code_[next].arg == 0 || code_[next].arg == 1);
}

// Whether the argument load at index_ loads the object of a member load or
// store (LMP, or PAP and SMP, after it), which the loop does together with
// the load: the run ends before it.
bool Decoder::LoadsObjectOfMember() const
{
    const int next = index_ + 1;
    if (next >= count_)
        return false;
    return code_[next].op == YVOP_LMP ||
        (code_[next].op == YVOP_PAP && next + 1 < count_ && code_[next + 1].op == YVOP_SMP);
}

// Whether v is a matrix with a value, or a reference to one.
bool IsMatrixValue(const YvValue *v) { return (v->type & (YVT_MASK | YVF_NULL)) == YVT_MATRIX; }
bool IsReferenceToMatrix(const YvValue *v)
{
    return (v->type & (YVT_MASK | YVF_NULL | YVF_ADDRESS)) == (YVT_ARRAY | YVF_ADDRESS) && v->w1 == 1 && v->ref &&
        IsMatrixValue(v->ref);
}

bool Decoder::Element(Ref var, bool push)
{
    const YvValue *v = scalar_runs::At(frame_, var);
    const bool viaRef = !IsMatrixValue(v);
    if ((viaRef && !IsReferenceToMatrix(v)) || accessDepth_ >= kMaxAccessDepth)
        return false;
    State before = Save();
    if (accessDepth_ == 0) {
        MaterialiseAll();
        accessStart_ = index_;
        accessTop_ = top_;
    }
    ++accessDepth_;
    const bool done = ElementBody(var, push, viaRef);
    --accessDepth_;
    if (!done)
        Restore(before);
    return done;
}

// Decodes the number code of an access from instruction `from` up to the
// XLD or XST that ends it (its index in *stop), the access's matrix
// staying in slot p.
bool Decoder::IndexPart(int from, int p, int *stop)
{
    for (int i = from, length = 0; i < count_ && length < kMaxRunLength; ++length) {
        const PcodeInstr &ins = code_[i];
        switch (ins.op) {
        case YVOP_XLD:
        case YVOP_XST:
            if (ins.arg != 0)
                return false;
            if (top_ == p && At(p).matrix)
                matrixRead_ = p; // x[i] as an index or as the value stored
            *stop = i;
            return true;
        case YVOP_PAP:
        case YVOP_PBP:
        case YVOP_LAP:
        case YVOP_LBP:
        case YVOP_LOD:
        case YVOP_LIT:
        case YVOP_PSH:
        case YVOP_LTI:
        case YVOP_LTD:
        case YVOP_OPR:
        case YVOP_NOP:
            break;
        case YVOP_SBP:
        case YVOP_SAP:
        case YVOP_STO:
        case YVOP_JMF:
        case YVOP_JMT:
            if (top_ == p && At(p).matrix)
                matrixRead_ = p; // the value of x[i] is stored or tested
            return false;
        default:
            return false; // no other stores, no jumps or calls within an access
        }
        index_ = i;
        follow_ = i + 1;
        if (!Step(ins) || top_ <= p || !At(p).matrix)
            return false;
        i = follow_;
    }
    return false;
}

bool Decoder::ElementBody(Ref var, bool push, bool viaRef)
{
    const int32_t start = accessStart_, exitTop = accessTop_;
    Slot matrix;
    matrix.kind = Slot::Written;
    matrix.matrix = true;
    if (!PushOrReplace(matrix, push))
        return false;
    const int p = top_;
    int at = index_ + 2; // after XRS
    if (viaRef) {
        // a[0]: the referenced matrix. The index must be the constant 0.
        int stop = 0;
        if (!IndexPart(at, p, &stop) || code_[stop].op != YVOP_XLD || top_ != p + 1)
            return false;
        const Slot &zero = At(p + 1);
        const YvValue *k =
            zero.kind == Slot::Pending && zero.ref.kind == kConstant ? scalar_runs::At(frame_, zero.ref) : nullptr;
        if (!k || (k->type & (YVT_MASK | YVF_NULL)) != YVT_INT || k->w1 != 0)
            return false;
        top_ = p;
        at = stop + 1;
    }
    const auto emit = [&](Mk kind) -> Micro & {
        Micro &m = Emit(kind, SlotRef(p), var);
        m.target = start;
        m.exitSp = exitTop;
        if (viaRef)
            m.flags |= kViaReference;
        return m;
    };
    const auto done = [&](int next) {
        top_ = p;
        At(p) = Result(YVT_DOUBLE);
        follow_ = next;
        return true;
    };
    int stop = 0;
    if (!IndexPart(at, p, &stop))
        return false;
    Ref first, second, value;
    uint8_t t1 = 0, t2 = 0, tv = 0;
    if (code_[stop].op == YVOP_XST) {
        if (top_ != p + 2 || !ReadNumber(p + 1, &first, &t1) || !ReadNumber(p + 2, &value, &tv))
            return false;
        Micro &m = emit(Mk::StoreE1);
        m.b = first;
        m.var = value;
        m.flags |= (t1 == YVT_INT ? kRowInt : 0) | (tv == YVT_INT ? kValueInt : 0);
        return done(stop + 1);
    }
    if (top_ != p + 1 || !ReadNumber(p + 1, &first, &t1))
        return false;
    // One index so far: x[i] is complete unless a second index follows.
    State flat = Save();
    const int firstStop = stop;
    const Ref flatIndex = first;
    if (first.kind == kStackSlot) {
        // Computed into the slot the second index is computed into next.
        Emit(t1 == YVT_INT ? Mk::MoveI : Mk::MoveD, SlotRef(p), first);
        first = SlotRef(p);
    }
    top_ = p;
    matrixRead_ = INT32_MIN;
    if (IndexPart(firstStop + 1, p, &stop)) {
        if (code_[stop].op == YVOP_XLD && top_ == p + 1 && ReadNumber(p + 1, &second, &t2)) {
            Micro &m = emit(Mk::LoadE2);
            m.b = first;
            m.c = second;
            m.flags |= (t1 == YVT_INT ? kRowInt : 0) | (t2 == YVT_INT ? kColInt : 0);
            return done(stop + 1);
        }
        if (code_[stop].op == YVOP_XST && top_ == p + 2 && ReadNumber(p + 1, &second, &t2) &&
            ReadNumber(p + 2, &value, &tv)) {
            Micro &m = emit(Mk::StoreE2);
            m.b = first;
            m.c = second;
            m.var = value;
            m.flags |= (t1 == YVT_INT ? kRowInt : 0) | (t2 == YVT_INT ? kColInt : 0) | (tv == YVT_INT ? kValueInt : 0);
            return done(stop + 1);
        }
    }
    // Unless its value is what the code after it reads, x[i] is left to the
    // indexing code: more indices may follow, or nothing read it at all.
    if (matrixRead_ != p)
        return false;
    Restore(flat);
    Micro &m = emit(Mk::LoadE1);
    m.b = flatIndex;
    m.flags |= t1 == YVT_INT ? kRowInt : 0;
    return done(firstStop + 1);
}

bool ComputesIntoSlot(const Micro &m) { return m.kind < Mk::Move && !m.store && m.jump == kNoJump; }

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
                prev.var = m.var;
                prev.storeType = m.storeType;
                continue;
            }
            if (m.kind == Mk::JumpIf && IsRelation(prev.kind)) {
                prev.jump = m.jump;
                prev.target = m.target;
                prev.exitSp = m.exitSp;
                prev.exitNo = m.exitNo;
                continue;
            }
        }
        fused.push_back(m);
    }
    micros_.swap(fused);
}

bool Decoder::KeepsChecks() const
{
    for (const Check &c : checks_) {
        if (c.ref.kind == kStackSlot)
            return false;
        for (const Stored &s : stores_)
            if (s.var == c.ref && c.mask != YVF_NULL && s.type != c.want)
                return false;
    }
    return true;
}

bool IsWayOut(const Micro &m)
{
    return m.jump != kNoJump || m.kind == Mk::End || m.kind == Mk::Call || m.kind == Mk::Ret;
}

// The stack slots known to hold numbers now, as facts for a way out.
int32_t Decoder::SnapshotSlots()
{
    std::vector<Check> slots;
    for (int p = low_; p <= top_; ++p) {
        const Slot &s = At(p);
        if (s.kind == Slot::Written && s.type)
            slots.push_back(Check{SlotRef(p), YVT_MASK | YVF_NULL, s.type});
    }
    exitSlots_.push_back(std::move(slots));
    return static_cast<int32_t>(exitSlots_.size() - 1);
}

// At each way out: the checks made at the start, with the types of the
// variables assigned before it. Stack slots are left out.
void Decoder::RecordFacts()
{
    std::vector<Check> known;
    for (const Check &c : checks_)
        if (c.ref.kind != kStackSlot)
            known.push_back(c);
    const auto assign = [&known](Ref var, uint8_t type) {
        Check fact{var, YVT_MASK | YVF_NULL, type};
        for (Check &k : known) {
            if (k.ref == var) {
                k = fact;
                return;
            }
        }
        known.push_back(fact);
    };
    for (Micro &m : micros_) {
        if (IsWayOut(m)) {
            m.firstFact = static_cast<int32_t>(r_.facts.size());
            r_.facts.insert(r_.facts.end(), known.begin(), known.end());
            if (m.exitNo >= 0) {
                const std::vector<Check> &slots = exitSlots_[static_cast<size_t>(m.exitNo)];
                r_.facts.insert(r_.facts.end(), slots.begin(), slots.end());
            }
            m.factCount = static_cast<int32_t>(r_.facts.size()) - m.firstFact;
        }
        if (m.kind == Mk::Store || m.store)
            assign(m.var, m.storeType);
    }
}

// Marks the returns that find every slot below the result holding a number
// (kSlotsHoldNumbers): the frame slot aside, the call's slots run from its
// first argument to the top, in slots from the frame.
void Decoder::MarkReturnsOfNumbers()
{
    for (Micro &m : micros_) {
        if (m.kind != Mk::Ret)
            continue;
        const Check *const facts = r_.facts.data() + m.firstFact;
        // The type (YVT_INT or YVT_DOUBLE) a slot is known to hold, else 0.
        const auto numberType = [&](intptr_t slot) -> uint32_t {
            for (int f = 0; f < m.factCount; ++f) {
                const Check &fact = facts[f];
                const uint32_t type = fact.want & YVT_MASK;
                if (fact.ref.mask == ~uintptr_t{0} && fact.ref.off == slot * kSlotBytes &&
                    (fact.mask & YVT_MASK) == YVT_MASK && (type == YVT_INT || type == YVT_DOUBLE))
                    return type;
            }
            return 0;
        };
        const auto holdsNumber = [&](intptr_t slot) { return numberType(slot) != 0; };
        if (m.arg == 1) {
            const uint32_t result = numberType(topOff_ + m.exitSp);
            m.flags |= result == YVT_INT ? kResultInt : result == YVT_DOUBLE ? kResultDouble : 0;
        }
        const intptr_t top = topOff_ + m.exitSp - (m.arg == 1 ? 1 : 0);
        // The arguments lie from argOff_ up to the frame's slot (-1).
        bool numbers = true, others = true;
        for (intptr_t slot = argOff_; slot <= top && others; ++slot) {
            if (slot == -1 || holdsNumber(slot))
                continue;
            if (slot < -1)
                numbers = false;
            else
                others = false;
        }
        if (numbers && others)
            m.flags |= kSlotsHoldNumbers;
        else if (others && FYvRunKeepsArguments(code_, count_, m.target))
            m.flags |= kArgumentsAloneUnknown;
    }
}

bool Decoder::ReturnsAt(int index) const
{
    // A few loads and markers, and plain jumps, before the return.
    for (int steps = 0; steps < 8 && index >= 0 && index < count_; ++steps) {
        const PcodeInstr &ins = code_[index];
        if (ins.op == YVOP_RET)
            return true;
        if (ins.op == YVOP_JMP)
            index = ins.arg;
        else if (IsLoad(ins.op))
            ++index;
        else
            return false;
    }
    return false;
}

bool Decoder::JumpsAt(int index) const
{
    while (index >= 0 && index < count_ && (code_[index].op == YVOP_NUM || code_[index].op == YVOP_NOP))
        ++index;
    return index >= 0 && index < count_ && code_[index].op == YVOP_JMP;
}

// Loads, pushes and markers: what a run of nothing but them does the loop
// does as fast.
bool Decoder::IsLoad(uint32_t op)
{
    switch (op) {
    case YVOP_NUM:
    case YVOP_ELT:
    case YVOP_NOP:
    case YVOP_PSH:
    case YVOP_LTI:
    case YVOP_LTD:
    case YVOP_LIT:
    case YVOP_PAP:
    case YVOP_PBP:
    case YVOP_LAP:
    case YVOP_LBP:
    case YVOP_LOD:
        return true;
    default:
        return false;
    }
}

bool Decoder::Visited(int index) const
{
    for (int v : visited_)
        if (v == index)
            return true;
    return false;
}

int32_t Decoder::Decode(int start)
{
    int index = start, length = 0, decoded = 0;
    // Where a call returns, the run checks the result on top when it is a
    // number now, though it may not read it: the return has its type at
    // hand, and the run's ways out then know it (a later return into the
    // same caller finds that slot as it was).
    if (start > 0 && code_[start - 1].op == YVOP_CAL && !At(0).matrix && TypeNow(SlotRef(0))) {
        Ref result;
        uint8_t type;
        ReadNumber(0, &result, &type);
    }
    // A run of loads alone that the next instruction stops costs more to
    // enter than the loop takes for them (the loads before a member call);
    // so does one of loads and a return of a value that is no number
    // (`return this;` of a constructor), which no run of the caller can go
    // on from.
    bool loadsOnly = true, stopped = false, returns = false;
    while (index >= 0 && index < count_ && !Visited(index) && length < kMaxRunLength) {
        // Work on copies: an instruction that cannot join leaves the run as
        // it stood before it.
        std::vector<Slot> stack = stack_;
        size_t microMark = micros_.size(), checkMark = checks_.size();
        std::vector<Stored> stored = stored_;
        size_t constMark = r_.consts.size();
        int top = top_, low = low_, maxDepth = maxDepth_;
        bool topRead = topRead_, topWritten = topWritten_;
        const PcodeInstr &ins = code_[index];
        index_ = index;
        follow_ = index + 1;
        if (!Step(ins)) {
            stack_.swap(stack);
            micros_.resize(microMark);
            checks_.resize(checkMark);
            stored_.swap(stored);
            r_.consts.resize(constMark);
            top_ = top, low_ = low, maxDepth_ = maxDepth;
            topRead_ = topRead, topWritten_ = topWritten;
            stopped = true;
            break;
        }
        returns = loadsOnly && ins.op == YVOP_RET;
        loadsOnly = loadsOnly && IsLoad(ins.op);
        visited_.push_back(index);
        if (ins.op != YVOP_NUM && ins.op != YVOP_ELT && ins.op != YVOP_NOP && ins.op != YVOP_JMP)
            ++decoded;
        decoded += chainAppends_;
        chainAppends_ = 0;
        ++length;
        index = follow_;
    }
    // (A copy of a value not known to be a number is a plain Move.)
    const auto copiesOther = [this] {
        for (const Micro &m : micros_)
            if (m.kind == Mk::Move)
                return true;
        return false;
    };
    if (decoded < 2 || (loadsOnly && stopped) || (returns && copiesOther()))
        return kScalarRunNone;
    MaterialiseAll();
    FuseStoresAndJumps();
    int32_t endSlots = SnapshotSlots();
    Micro &end = Emit(Mk::End, Ref{});
    end.target = index;
    end.exitSp = top_;
    end.exitNo = endSlots;
    RecordFacts();
    MarkReturnsOfNumbers();

    Run run{};
    run.start = start;
    run.firstMicro = static_cast<int32_t>(r_.micros.size());
    run.microCount = static_cast<int32_t>(micros_.size());
    run.firstCheck = static_cast<int32_t>(r_.checks.size());
    run.checkCount = static_cast<int32_t>(checks_.size());
    run.maxDepth = maxDepth_;
    run.topOff = static_cast<int32_t>(topOff_);
    run.argOff = static_cast<int32_t>(argOff_);
    // A top slot that is read was checked to hold a number: nothing to free.
    run.freesTop = topWritten_ && !topRead_;
    // Going round to its own start with the same stack top, a run that
    // changes no checked variable's type finds its checks still hold.
    const bool keepsChecks = KeepsChecks();
    for (Micro &m : micros_)
        m.loops = IsWayOut(m) && m.target == start && m.exitSp == 0 && keepsChecks;
    for (Micro &m : micros_) {
        m.exitTop = static_cast<int32_t>((topOff_ + m.exitSp) * kSlotBytes);
        if (m.kind == Mk::Ret)
            m.firstArgOff = static_cast<int32_t>(argOff_ * kSlotBytes);
        CountForms(m);
        Specialise(m);
        ++s_decoded[static_cast<int>(m.kind)];
        if (m.kind == Mk::Call) {
            m.call = static_cast<int32_t>(r_.calls.size());
            CallLink &link = r_.calls.emplace_back();
            link.back.micro = static_cast<int32_t>(r_.micros.size() + static_cast<size_t>(&m - micros_.data()));
            link.back.top = static_cast<int32_t>(topOff_);
            link.back.argOff = static_cast<int32_t>(argOff_);
            link.back.reach = static_cast<int32_t>(topOff_ + maxDepth_);
            link.back.calleeOff = m.exitTop + static_cast<int32_t>(2 * kSlotBytes);
            m.k.via = YvRunViaWord(ViaOfCall(m.call), s_iCodeEpoch);
        }
    }
    r_.micros.insert(r_.micros.end(), micros_.begin(), micros_.end());
    r_.checks.insert(r_.checks.end(), checks_.begin(), checks_.end());
    r_.runs.push_back(run);
    return static_cast<int32_t>(r_.runs.size() - 1);
}

} // namespace

namespace {

// Records what starts at instruction i, in the table and in its copy of
// the code: r.
int32_t SetRunAt(ScalarRunTable *table, int i, int32_t r)
{
    table->at[i] = r;
    s_runs.ops[static_cast<size_t>(i)].op = r == kScalarRunNone ? table->code[i].op : kScalarRunOp;
    return r;
}

} // namespace

// Decodes the run at i for the values the operands hold now.
int32_t Decode(ScalarRunTable *table, int i)
{
    uint8_t &decodes = s_runs.decodes[static_cast<size_t>(i)];
    if (decodes >= kMaxDecodes)
        return SetRunAt(table, i, kScalarRunNone);
    ++decodes;
    int32_t r = kScalarRunNone;
    bool stoppedAtType = false;
    bool failed = false;
    const Run *const runs = s_runs.runs.data();
    const Micro *const micros = s_runs.micros.data();
    try {
        Decoder d(s_runs, table->code, table->count);
        r = d.Decode(i);
        stoppedAtType = d.stoppedAtType;
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    if (s_runs.runs.data() != runs || s_runs.micros.data() != micros)
        RefreshPointers();
    else if (r >= 0)
        s_runs.runs[static_cast<size_t>(r)].first = micros + s_runs.runs[static_cast<size_t>(r)].firstMicro;
    if (failed)
        return SetRunAt(table, i, kScalarRunNone);
    // A run cut short by an operand that holds no number now may be longer
    // another time.
    SetRunAt(table, i, r < 0 && stoppedAtType ? kScalarRunUndecoded : r);
    return r;
}

} // namespace scalar_runs

using namespace scalar_runs;

ScalarRunTable *YvRunScalarRunsFor(const PcodeInstr *code, int count)
{
    if (!s_fUseRuns || !code || count <= 0)
        return nullptr;
    ScalarRunTable &t = s_runs.table;
    if (t.code != code || t.count != count) {
        YvRunForgetScalarRuns();
        try {
            s_runs.at.assign(static_cast<size_t>(count), kScalarRunUndecoded);
            s_runs.ops.assign(code, code + count);
            for (PcodeInstr &ins : s_runs.ops)
                ins.op = kScalarRunOp;
            s_runs.decodes.assign(static_cast<size_t>(count), 0);
        } catch (const std::bad_alloc &) {
            YvRunForgetScalarRuns();
            return nullptr;
        }
        t.code = code;
        t.count = count;
        t.at = s_runs.at.data();
        t.ops = s_runs.ops.data();
    }
    return &t;
}

int32_t YvRunDecodeScalarRun(ScalarRunTable *table, int i) { return Decode(table, i); }

void YvRunForgetScalarRuns()
{
    s_runs.table = ScalarRunTable{};
    s_runs.at.clear();
    s_runs.ops.clear();
    s_runs.decodes.clear();
    s_runs.runs.clear();
    s_runs.micros.clear();
    s_runs.checks.clear();
    s_runs.facts.clear();
    s_runs.calls.clear();
    s_runs.consts.clear();
    ++s_iCodeEpoch;
}

void YvRunUseScalarRuns(bool on)
{
    s_fUseRuns = on;
    YvRunForgetScalarRuns();
}

int YvRunScalarRunKinds() { return kCounted; }

const char *YvRunScalarRunKindName(int kind) { return kind < 0 || kind >= kCounted ? "" : kKindNames[kind]; }

int64_t YvRunScalarRunKindDecoded(int kind) { return kind < 0 || kind >= kCounted ? 0 : s_decoded[kind]; }
