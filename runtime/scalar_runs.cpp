// Decoding and executing straight-line runs of scalar code (see
// scalar_runs_internal.h).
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
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/intmath.h"
#include "image/scalar_kernels.h"
#include "image/values.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvtokens.h"

namespace {

// What an operand is.
enum Kind : uint8_t { kLocal, kArgument, kStackSlot, kGlobal, kLiteral, kConstant };

// Where an operand lives. A run is decoded for one shape of the call's
// stack: the arguments and the stack top lie at fixed distances from the
// first local (the frame), which the run checks when it starts. Locals,
// arguments and stack slots are byte offsets from the frame; globals,
// literals and constants are addresses (mask 0).
struct Ref {
    intptr_t off = 0;
    uintptr_t mask = ~uintptr_t{0};
    uint8_t kind = kStackSlot;
    bool operator==(const Ref &o) const { return off == o.off && mask == o.mask; }
};

// The operations, in one list for the enum and the dispatch; I: both
// operands int, D: read as doubles.
// - DotRel: element relations, an int result from ints, else a double.
// - LoadE1, LoadE2: an element of a matrix by one (flat) index, by row and
//   column; StoreE1, StoreE2: a number stored into one.
// - Move: a copy; MoveI, MoveD: of an int, of a double.
// - Call, Ret: a plain call of a language function, a return.
// - End: the last operation of every run.
// - The forms with _SS, _SK and _KS read each operand straight from the
//   call's slot (S) or from the constant the operation carries (K): an
//   int, or a double where both are doubles; so do the copies and the
//   unary operations with _S and _K.
// clang-format off
#define YV_MICRO_KINDS(X)                                                                                              \
    X(AddI) X(AddD) X(SubI) X(SubD) X(MulI) X(MulD) X(DivD)                                                            \
    X(LtI) X(LeI) X(GtI) X(GeI) X(EqI) X(NeI) X(LtD) X(LeD) X(GtD) X(GeD) X(EqD) X(NeD) X(DotRelI) X(DotRelD)          \
    X(NegI) X(NegD) X(IncI) X(IncD) X(DecI) X(DecD) X(NotI) X(NotD)                                                    \
    X(LoadE1) X(LoadE2) X(Move) X(MoveI) X(MoveD) X(Store) X(JumpIf) X(Call) X(Ret) X(StoreE1) X(StoreE2) X(End)       \
    X(AddI_SS) X(AddI_SK) X(AddD_SS) X(AddD_SK) X(SubI_SS) X(SubI_SK) X(SubI_KS) X(SubD_SS) X(SubD_SK) X(SubD_KS)      \
    X(MulI_SS) X(MulI_SK) X(MulD_SS) X(MulD_SK) X(DivD_SS) X(DivD_SK) X(DivD_KS)                                       \
    X(LtI_SS) X(LtI_SK) X(LeI_SS) X(LeI_SK) X(GtI_SS) X(GtI_SK) X(GeI_SS) X(GeI_SK) X(EqI_SS) X(EqI_SK) X(NeI_SS)      \
    X(NeI_SK) X(LtD_SS) X(LtD_SK) X(LeD_SS) X(LeD_SK) X(GtD_SS) X(GtD_SK) X(GeD_SS) X(GeD_SK) X(EqD_SS) X(EqD_SK)      \
    X(NeD_SS) X(NeD_SK) X(MoveI_S) X(MoveI_K) X(MoveD_S) X(MoveD_K)                                                   \
    X(NegI_S) X(NegD_S) X(IncI_S) X(IncD_S) X(DecI_S) X(DecD_S) X(NotI_S) X(NotD_S)
// clang-format on
enum class Mk : uint8_t {
#define YV_MICRO_KIND(name) name,
    YV_MICRO_KINDS(YV_MICRO_KIND)
#undef YV_MICRO_KIND
};
#define YV_MICRO_ONE(name) +1
constexpr int kMicroKinds = 0 YV_MICRO_KINDS(YV_MICRO_ONE);
#undef YV_MICRO_ONE

// Operations on matrix elements: when the element cannot be reached here
// (not a matrix, out of range, a warning to give) the run leaves for the
// instruction where the access started, which the loop executes on its own.
inline bool IsElementAccess(Mk k) { return k == Mk::LoadE1 || k == Mk::LoadE2 || k == Mk::StoreE1 || k == Mk::StoreE2; }

// Micro::flags of the element operations: which indices and value are ints,
// and whether the matrix is reached through a reference.
constexpr uint8_t kRowInt = 1, kColInt = 2, kValueInt = 4, kViaReference = 8;
// Micro::flags of a return: every slot of the call below the result (the
// arguments, the locals, what else the stack holds) is known to hold a
// number, so leaving frees none of them.
constexpr uint8_t kSlotsHoldNumbers = 16;

// A jump's value is the truth that takes it: a result equal to it jumps,
// and none equals kNoJump.
enum Jump : uint8_t { kJumpIfFalse, kJumpIfTrue, kNoJump };

// The run a way out leads to, once known (kNoRunThere: none starts there);
// checked: its checks follow from the facts there; direct: so do the room
// it needs on the stack and that its top slot holds nothing to free.
constexpr int32_t kUnlinked = -1;
constexpr int32_t kNoRunThere = -2;
struct Link {
    int32_t run = kUnlinked;
    bool checked = false;
    bool direct = false;
};

struct Micro {
    Mk kind;
    uint8_t op;        // the operator token of the element relations
    bool aInt, bInt;   // D operations: which operands are ints
    bool store;        // the result is also assigned to var
    uint8_t jump;      // a relation's result then decides a jump to target
    uint8_t storeType; // the type a store assigns
    bool loops;        // a way out that is the run's own start, checks kept
    uint8_t flags;     // element operations: the k... flags above
    Link link;         // a jump or End: where it leads, once linked
    int32_t call;      // a call: its CallLink in Runs::calls
    union {
        int32_t w1;
        double d;
    } k; // the constant operand of a _SK or _KS form
    Ref dst, a, b, var;
    Ref c; // element operations: the column index
    // A way out of the run (a jump, a call, a return or End): where to (the
    // instruction itself for a call or return), the stack top there relative
    // to S, and what is known there of the variables' and slots' types.
    int32_t target;
    int32_t exitSp;
    int32_t firstFact, factCount;
    int32_t exitNo;       // while decoding: the stack's known slots at this way out
    int32_t arg;          // the operand of CAL and RET
    intptr_t firstArgOff; // a call's: its first argument's offset from the frame
};

// What a check asks of a value: kNotNull, or its exact type without YVF_NULL.
constexpr uint8_t kNotNull = 0;

// A check passes when the value's type word masked equals want.
struct Check {
    Ref ref;
    uint32_t mask;
    uint32_t want;
};

struct Run {
    int32_t start; // index of its first instruction
    int32_t firstMicro, microCount;
    int32_t firstCheck, checkCount;
    int32_t maxDepth; // highest slot above S the run writes
    int32_t topOff;   // stack top (S) at the start, in slots from the frame
    int32_t argOff;   // first argument, in slots from the frame
    bool freesTop;    // the run overwrites S without reading it
};

// What a call from one place found the last time, for the next call of the
// same function from there: where its body starts after the file name and
// the locals, the body's run and whether the call's facts make its checks
// hold, and whether the arguments are numbers (their const flags are then
// all that settling them does; bit i of constMask: argument i is const).
struct CallLink {
    int32_t entry = -1;        // the function's first instruction
    const char *sig = nullptr; // and its signature
    int32_t body = -1;         // the instruction after ELF, NUM and INT
    int32_t fileLit = -1;
    int32_t locals = 0;
    int32_t run = -1;
    // With checked: the slots above the caller's top that the frame, the
    // locals and the run need, which the call tests before it starts.
    int32_t reach = 1;
    bool checked = false;
    bool numbers = false;
    uint32_t constMask = 0;
    // With numbers: every argument const, or none (the flag is then one
    // bit set or cleared in each), else a mix.
    bool allConst = false, noneConst = false;
};

// The decoded state: one table for the code being run.
struct Runs {
    ScalarRunTable table;
    std::vector<int32_t> at;
    std::vector<uint8_t> decodes; // decodings per start index so far
    std::vector<Run> runs;
    std::vector<Micro> micros;
    std::vector<Check> checks;
    std::vector<Check> facts;    // what holds at the ways out of runs
    std::vector<CallLink> calls; // per call: its last callee
    std::deque<YvValue> consts;  // stays where it is while it grows
};

Runs s_runs;
bool s_fUseRuns = true;

// Run r of the decoded ones.
inline const Run &RunAt(int32_t r)
{
    YV_ASSERT(r >= 0 && static_cast<size_t>(r) < s_runs.runs.size());
    return s_runs.runs[static_cast<size_t>(r)];
}

constexpr int kMaxRunLength = 256; // instructions
constexpr int kMaxBelow = 8;       // original slots below S an operator may consume
constexpr int kMaxAbove = 64;      // pushes above S
constexpr int kMaxDecodes = 4;     // decodings of one start index for new types

inline YvValue *At(uintptr_t frame, const Ref &r)
{
    // Addresses (mask 0) name globals, literals and constants; offsets from
    // the frame name the call's slots, which lie within the stack.
    YV_ASSERT(r.kind <= kConstant && (r.mask == 0) == (r.kind >= kGlobal));
    YvValue *v = reinterpret_cast<YvValue *>((frame & r.mask) + static_cast<uintptr_t>(r.off));
    YV_ASSERT(r.kind >= kGlobal || (v >= pvStack - 1 && v < pvStackEnd));
    return v;
}

// The call's slot that ref names (an operation's dst always is one).
inline YvValue *SlotAt(uintptr_t frame, const Ref &r)
{
    YV_ASSERT(r.mask == ~uintptr_t{0} && r.kind < kGlobal);
    YvValue *v = reinterpret_cast<YvValue *>(frame + static_cast<uintptr_t>(r.off));
    YV_ASSERT(v >= pvStack - 1 && v < pvStackEnd);
    return v;
}

// The value an address operand names.
Ref AddressRef(const void *p, Kind kind) { return Ref{static_cast<intptr_t>(reinterpret_cast<uintptr_t>(p)), 0, kind}; }

constexpr intptr_t kSlotBytes = static_cast<intptr_t>(sizeof(YvValue));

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
    switch (op) {
    case YVTK_PLUS:
        *kind = ints ? Mk::AddI : Mk::AddD;
        return true;
    case YVTK_MINUS:
        *kind = ints ? Mk::SubI : Mk::SubD;
        return true;
    case YVTK_MUL:
    case YVTK_DOTMUL:
        *kind = ints ? Mk::MulI : Mk::MulD;
        return true;
    case YVTK_DIV:
    case YVTK_DOTDIV:
        *kind = Mk::DivD;
        return true;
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
    switch (m.kind) {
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

// The type of a binary operation's result.
uint8_t ResultType(Mk k, bool ints)
{
    if (k == Mk::DivD)
        return YVT_DOUBLE;
    if (k >= Mk::LtI && k <= Mk::NeD)
        return YVT_INT;
    return ints ? YVT_INT : YVT_DOUBLE;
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

// ---- Decoding --------------------------------------------------------------

// One position of the symbolic stack.
struct Slot {
    enum Kind : uint8_t { Original, Written, Pending } kind = Original;
    Ref ref;             // a pending operand; the variable a copy came from
    uint8_t type = 0;    // YVT_INT or YVT_DOUBLE when known to hold a number
    bool isVar = false;  // ref is a variable whose value at the start it holds
    bool matrix = false; // holds the matrix of an element access being decoded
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
    uint8_t TypeNow(Ref ref) const { return NumberType(::At(frame_, ref)->type); }

    void AddCheck(Ref ref, uint8_t want);
    const Stored *FindStored(Ref ref) const;
    bool ReadNumber(int p, Ref *out, uint8_t *type);
    void Materialise(int p);
    void MaterialiseAll();
    void MaterialiseVariable(Ref var);
    bool Push(const Slot &s);
    void Replace(const Slot &s);
    Slot Variable(Ref ref, bool checkNull);
    Slot Constant(const YvValue &v);
    bool Binary(int op);
    bool Unary(int op);
    bool Store(Ref var);
    bool Step(const PcodeInstr &ins);
    bool StartsAccess() const;
    bool Element(Ref var, bool push);
    bool ElementBody(Ref var, bool push, bool viaRef);
    bool IndexPart(int from, int p, int *stop);
    bool Visited(int index) const;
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
    At(top_) = Result(ResultType(kind, ints));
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
        if (StartsAccess())
            return Element(ArgumentRef(n), true);
        return Push(Variable(ArgumentRef(n), false));
    case YVOP_PBP:
        if (StartsAccess())
            return Element(LocalRef(n), true);
        return Push(Variable(LocalRef(n), true));
    case YVOP_LAP:
        if (StartsAccess())
            return Element(ArgumentRef(n), false);
        Replace(Variable(ArgumentRef(n), false));
        return true;
    case YVOP_LBP:
        if (StartsAccess())
            return Element(LocalRef(n), false);
        Replace(Variable(LocalRef(n), true));
        return true;
    case YVOP_LOD: {
        if (n < 0 || n >= YvGetSymTabCount())
            return false;
        if (StartsAccess())
            return Element(global(n), false);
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
        if (ins.op == YVOP_CAL && n < 0)
            return false;
        MaterialiseAll();
        const int32_t slots = SnapshotSlots();
        Micro &m = Emit(ins.op == YVOP_CAL ? Mk::Call : Mk::Ret, Ref{});
        m.exitNo = slots;
        m.arg = n;
        m.firstArgOff = SlotRef(top_ - n + 1).off;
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

// Whether v is a matrix with a value, or a reference to one.
bool IsMatrixValue(const YvValue *v) { return (v->type & (YVT_MASK | YVF_NULL)) == YVT_MATRIX; }
bool IsReferenceToMatrix(const YvValue *v)
{
    return (v->type & (YVT_MASK | YVF_NULL | YVF_ADDRESS)) == (YVT_ARRAY | YVF_ADDRESS) && v->w1 == 1 && v->ref &&
        IsMatrixValue(v->ref);
}

bool Decoder::Element(Ref var, bool push)
{
    const YvValue *v = ::At(frame_, var);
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
    if (push) {
        if (!Push(matrix))
            return false;
    } else {
        Replace(matrix);
    }
    const int p = top_;
    int at = index_ + 2; // after XRS
    if (viaRef) {
        // a[0]: the referenced matrix. The index must be the constant 0.
        int stop = 0;
        if (!IndexPart(at, p, &stop) || code_[stop].op != YVOP_XLD || top_ != p + 1)
            return false;
        const Slot &zero = At(p + 1);
        const YvValue *k = zero.kind == Slot::Pending && zero.ref.kind == kConstant ? ::At(frame_, zero.ref) : nullptr;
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
        const auto holdsNumber = [&](intptr_t slot) {
            for (int f = 0; f < m.factCount; ++f) {
                const Check &fact = facts[f];
                const uint32_t type = fact.want & YVT_MASK;
                if (fact.ref.mask == ~uintptr_t{0} && fact.ref.off == slot * kSlotBytes &&
                    (fact.mask & YVT_MASK) == YVT_MASK && (type == YVT_INT || type == YVT_DOUBLE))
                    return true;
            }
            return false;
        };
        const intptr_t top = topOff_ + m.exitSp - (m.arg == 1 ? 1 : 0);
        bool numbers = true;
        for (intptr_t slot = argOff_; slot <= top && numbers; ++slot)
            numbers = slot == -1 || holdsNumber(slot);
        if (numbers)
            m.flags |= kSlotsHoldNumbers;
    }
}

bool Decoder::ReturnsAt(int index) const
{
    // A few loads and markers, and plain jumps, before the return.
    for (int steps = 0; steps < 8 && index >= 0 && index < count_; ++steps) {
        const PcodeInstr &ins = code_[index];
        switch (ins.op) {
        case YVOP_RET:
            return true;
        case YVOP_JMP:
            index = ins.arg;
            continue;
        case YVOP_NUM:
        case YVOP_ELT:
        case YVOP_NOP:
        case YVOP_PSH:
        case YVOP_LTI:
        case YVOP_LTD:
        case YVOP_LIT:
        case YVOP_LBP:
        case YVOP_LAP:
        case YVOP_LOD:
        case YVOP_PBP:
        case YVOP_PAP:
            ++index;
            continue;
        default:
            return false;
        }
    }
    return false;
}

bool Decoder::JumpsAt(int index) const
{
    while (index >= 0 && index < count_ && (code_[index].op == YVOP_NUM || code_[index].op == YVOP_NOP))
        ++index;
    return index >= 0 && index < count_ && code_[index].op == YVOP_JMP;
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
            break;
        }
        visited_.push_back(index);
        if (ins.op != YVOP_NUM && ins.op != YVOP_ELT && ins.op != YVOP_NOP && ins.op != YVOP_JMP)
            ++decoded;
        ++length;
        index = follow_;
    }
    if (decoded < 2)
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
        Specialise(m);
        if (m.kind == Mk::Call) {
            m.call = static_cast<int32_t>(r_.calls.size());
            r_.calls.emplace_back();
        }
    }
    r_.micros.insert(r_.micros.end(), micros_.begin(), micros_.end());
    r_.checks.insert(r_.checks.end(), checks_.begin(), checks_.end());
    r_.runs.push_back(run);
    return static_cast<int32_t>(r_.runs.size() - 1);
}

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

// The assignment of a number, as the store instructions do it.
inline void StoreNumber(YvValue *t, const YvValue *s)
{
    uint32_t type = s->type & ~(YVF_NULL | YVF_CONST | YVF_OWNED);
    int32_t i = s->w1;
    double x = YvValType(s) == YVT_DOUBLE ? s->d : 0.0;
    if (t->type & kYvRunFreeFlags)
        YvRunFreeByValue(t);
    t->type = type;
    if ((type & YVT_MASK) == YVT_INT)
        t->w1 = i;
    else
        t->d = x;
}

// At way out m of *run: moves on to the run it leads to when that needs no
// checks, no stack room beyond what is there and nothing freed.
inline bool EnterLinkedRun(const Micro *m, const Run *&run, const Micro *&first)
{
    const Link &link = m->link;
    if (!link.checked)
        return false;
    const Run *next = &RunAt(link.run);
    YvValue *top = pvSP + m->exitSp;
    if (!link.direct && (next->maxDepth > pvStackEnd - top - 1 || (next->freesTop && (top->type & kYvRunFreeFlags))))
        return false;
    pvSP = top;
    run = next;
    first = s_runs.micros.data() + next->firstMicro;
    return true;
}

inline bool ChecksHold(const Run &run, uintptr_t frame);

// Whether run may start on the stack as it is: there is room for the slots
// it writes and its checks hold (unless checked says they are known to).
// Then the top slot it overwrites without reading is freed.
inline bool ReadyToStart(const Run &run, uintptr_t frame, bool checked)
{
    if (run.maxDepth > pvStackEnd - pvSP - 1 || (!checked && !ChecksHold(run, frame)))
        return false;
    if (run.freesTop && (pvSP->type & kYvRunFreeFlags))
        YvRunFreeByValue(pvSP);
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

bool CallFactsImplyChecks(const Micro &call, int callerTop, const Run &body);
bool ArgumentsAreNumbers(const Micro &call, uint32_t &constMask, const char *sig);
int32_t Decode(ScalarRunTable *table, int i);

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
            first = s_runs.micros.data() + next->firstMicro;                                                           \
            START_RUN;                                                                                                 \
        }                                                                                                              \
        LEAVE(nullptr);                                                                                                \
    } while (0)
// The first operation of run, a step of the run's budget (see YvRunStep):
// every loop and call the runs make themselves starts a run again.
#define START_RUN                                                                                                      \
    do {                                                                                                               \
        YV_ASSERT(first == s_runs.micros.data() + run->firstMicro && run->microCount > 0);                             \
        if (__builtin_expect(--s_cRunStepsLeft < 0, 0))                                                                \
            goto budgetSpent;                                                                                          \
        m = first;                                                                                                     \
        d = SlotAt(frame, m->dst);                                                                                     \
        GO_TO_KIND;                                                                                                    \
    } while (0)
    const Micro *first = s_runs.micros.data() + run->firstMicro;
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
// An int or double result (Kind Int or Double), also assigned when the
// operation does that.
#define RESULT(Kind, T, expr)                                                                                          \
    do {                                                                                                               \
        const T result = (expr);                                                                                       \
        OverwriteWith##Kind(d, result);                                                                                \
        if (m->store)                                                                                                  \
            ReplaceWith##Kind(At(frame, m->var), result);                                                              \
        DISPATCH;                                                                                                      \
    } while (0)
#define INT_RESULT(expr)    RESULT(Int, int32_t, expr)
#define DOUBLE_RESULT(expr) RESULT(Double, double, expr)
// A way out to the run's own start goes round again at once; one to a run
// whose checks hold there goes on with it.
#define EXIT_IF(cond)                                                                                                  \
    do {                                                                                                               \
        if (cond) {                                                                                                    \
            if (!m->loops && !EnterLinkedRun(m, run, first))                                                           \
                LEAVE(m);                                                                                              \
            START_RUN;                                                                                                 \
        }                                                                                                              \
    } while (0)
#define RELATION(holdsExpr)                                                                                            \
    {                                                                                                                  \
        const bool holds = (holdsExpr);                                                                                \
        OverwriteWithInt(d, holds);                                                                                    \
        EXIT_IF(holds == m->jump);                                                                                     \
        if (m->store)                                                                                                  \
            ReplaceWithInt(At(frame, m->var), holds);                                                                  \
        DISPATCH;                                                                                                      \
    }

// The forms of the binary operations, by how each reads its operands: the
// plain form from any place (G; a double operation reads an int operand as
// a double), the specialised ones from the call's slot (S) or as the
// constant the operation carries (K). Int forms read w1, double forms d.
#define GI(r) At(frame, m->r)->w1
#define GD(r) Num(At(frame, m->r), m->r##Int)
#define SI(r) SlotAt(frame, m->r)->w1
#define SD(r) SlotAt(frame, m->r)->d
#define KI(r) m->k.w1
#define KD(r) m->k.d
#define INT_FORM(Name, A, B, expr)                                                                                     \
    Name : {                                                                                                           \
        const int32_t a = A##I(a), b = B##I(b);                                                                        \
        expr;                                                                                                          \
    }
#define DOUBLE_FORM(Name, A, B, expr)                                                                                  \
    Name : {                                                                                                           \
        const double a = A##D(a), b = B##D(b);                                                                         \
        expr;                                                                                                          \
    }
#define ARITHMETIC(Name, op)                                                                                           \
    INT_FORM(Name##I, G, G, INT_RESULT(IntArithmetic(op, a, b)))                                                       \
    INT_FORM(Name##I_SS, S, S, INT_RESULT(IntArithmetic(op, a, b)))                                                    \
    INT_FORM(Name##I_SK, S, K, INT_RESULT(IntArithmetic(op, a, b)))                                                    \
    DOUBLE_FORM(Name##D, G, G, DOUBLE_RESULT(DoubleArithmetic(op, a, b)))                                              \
    DOUBLE_FORM(Name##D_SS, S, S, DOUBLE_RESULT(DoubleArithmetic(op, a, b)))                                           \
    DOUBLE_FORM(Name##D_SK, S, K, DOUBLE_RESULT(DoubleArithmetic(op, a, b)))
#define RELATIONS(Name, op)                                                                                            \
    INT_FORM(Name##I, G, G, RELATION(Holds<op>(a, b)))                                                                 \
    INT_FORM(Name##I_SS, S, S, RELATION(Holds<op>(a, b)))                                                              \
    INT_FORM(Name##I_SK, S, K, RELATION(Holds<op>(a, b)))                                                              \
    DOUBLE_FORM(Name##D, G, G, RELATION(Holds<op>(a, b)))                                                              \
    DOUBLE_FORM(Name##D_SS, S, S, RELATION(Holds<op>(a, b)))                                                           \
    DOUBLE_FORM(Name##D_SK, S, K, RELATION(Holds<op>(a, b)))
    ARITHMETIC(Add, YVTK_PLUS)
    ARITHMETIC(Sub, YVTK_MINUS)
    ARITHMETIC(Mul, YVTK_MUL)
    INT_FORM(SubI_KS, K, S, INT_RESULT(IntArithmetic(YVTK_MINUS, a, b)))
    DOUBLE_FORM(SubD_KS, K, S, DOUBLE_RESULT(DoubleArithmetic(YVTK_MINUS, a, b)))
    DOUBLE_FORM(DivD, G, G, DOUBLE_RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    DOUBLE_FORM(DivD_SS, S, S, DOUBLE_RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    DOUBLE_FORM(DivD_SK, S, K, DOUBLE_RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    DOUBLE_FORM(DivD_KS, K, S, DOUBLE_RESULT(DoubleArithmetic(YVTK_DIV, a, b)))
    RELATIONS(Lt, YVTK_LT)
    RELATIONS(Le, YVTK_LE)
    RELATIONS(Gt, YVTK_GT)
    RELATIONS(Ge, YVTK_GE)
    RELATIONS(Eq, YVTK_EQ)
    RELATIONS(Ne, YVTK_NE)
#undef INT_FORM
#undef DOUBLE_FORM
#undef ARITHMETIC
#undef RELATIONS
DotRelI : {
    const int32_t a = GI(a), b = GI(b);
    bool holds = Relation(m->op, a, b);
    OverwriteWithInt(d, holds);
    EXIT_IF(holds == m->jump);
    NEXT;
}
DotRelD : {
    const double a = GD(a), b = GD(b);
    bool holds = Relation(m->op, a, b);
    OverwriteWithDouble(d, holds ? 1.0 : 0.0);
    EXIT_IF(holds == m->jump);
    NEXT;
}
// A unary operator keeps the flags of its operand's type word, as the
// one-instruction path does on the stack.
#define UNARY(field, expr)                                                                                             \
    do {                                                                                                               \
        const uint32_t type = a->type & ~YVF_OWNED;                                                                    \
        const auto v = a->field;                                                                                       \
        const auto result = (expr);                                                                                    \
        d->type = type;                                                                                                \
        d->field = result;                                                                                             \
        if (m->store) {                                                                                                \
            YvValue *t = At(frame, m->var);                                                                            \
            if (t->type & kYvRunFreeFlags)                                                                             \
                YvRunFreeByValue(t);                                                                                   \
            t->type = type & ~(YVF_NULL | YVF_CONST);                                                                  \
            t->field = result;                                                                                         \
        }                                                                                                              \
        DISPATCH;                                                                                                      \
    } while (0)
#define UNARY_FORMS(Name, field, expr)                                                                                 \
    Name : {                                                                                                           \
        const YvValue *a = At(frame, m->a);                                                                            \
        UNARY(field, expr);                                                                                            \
    }                                                                                                                  \
    Name##_S:                                                                                                          \
    {                                                                                                                  \
        const YvValue *a = SlotAt(frame, m->a);                                                                        \
        UNARY(field, expr);                                                                                            \
    }
    UNARY_FORMS(NegI, w1, IntNegWrap(v))
    UNARY_FORMS(NegD, d, -v)
    UNARY_FORMS(IncI, w1, IntAddWrap(v, 1))
    UNARY_FORMS(IncD, d, v + 1)
    UNARY_FORMS(DecI, w1, IntAddWrap(v, -1))
    UNARY_FORMS(DecD, d, v - 1)
    UNARY_FORMS(NotI, w1, IntNot(v))
    UNARY_FORMS(NotD, d, DoubleNot(v))
#undef UNARY_FORMS
#undef UNARY
// The element operations: the matrix (null when the variable holds none,
// or none that may be stored into), an index, the flat position of one.
#define MATRIX(forStore)    ElementMatrix(At(frame, m->a), m->flags, forStore)
#define INDEX(ref, intFlag) Index(At(frame, ref), (m->flags & (intFlag)) != 0)
LoadE1 : {
    const YvValue *x = MATRIX(false);
    if (!x)
        LEAVE(m);
    const int64_t k = FlatPosition(x, INDEX(m->b, kRowInt));
    if (k < 0)
        LEAVE(m);
    OverwriteWithDouble(d, x->mat[0][k]);
    NEXT;
}
LoadE2 : {
    const YvValue *x = MATRIX(false);
    if (!x)
        LEAVE(m);
    const int32_t i = INDEX(m->b, kRowInt), j = INDEX(m->c, kColInt);
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(x->w1) ||
        static_cast<uint32_t>(j) >= static_cast<uint32_t>(x->w2))
        LEAVE(m);
    OverwriteWithDouble(d, x->mat[i][j]);
    NEXT;
}
StoreE1 : {
    const YvValue *x = MATRIX(true);
    if (!x)
        LEAVE(m);
    const int64_t k = FlatPosition(x, INDEX(m->b, kRowInt));
    if (k < 0)
        LEAVE(m);
    const double v = Num(At(frame, m->var), (m->flags & kValueInt) != 0);
    x->mat[0][k] = v;
    OverwriteWithDouble(d, v);
    DISPATCH;
}
StoreE2 : {
    const YvValue *x = MATRIX(true);
    if (!x)
        LEAVE(m);
    const int32_t i = INDEX(m->b, kRowInt), j = INDEX(m->c, kColInt);
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(x->w1) ||
        static_cast<uint32_t>(j) >= static_cast<uint32_t>(x->w2))
        LEAVE(m);
    const double v = Num(At(frame, m->var), (m->flags & kValueInt) != 0);
    x->mat[i][j] = v;
    OverwriteWithDouble(d, v);
    DISPATCH;
}
#undef MATRIX
#undef INDEX
Move : {
    // The type word is taken from the source: reading it back from the
    // copy would wait on the copy's store.
    const YvValue *a = At(frame, m->a);
    const uint32_t type = a->type & ~YVF_OWNED;
    *d = *a;
    d->type = type;
    NEXT;
}
// A number is copied word by word: a whole-record load of a value just
// stored word by word would wait for all the stores.
#define MOVE(field, A)                                                                                                 \
    do {                                                                                                               \
        const YvValue *a = A(frame, m->a);                                                                             \
        d->type = a->type & ~YVF_OWNED;                                                                                \
        d->field = a->field;                                                                                           \
        DISPATCH;                                                                                                      \
    } while (0)
MoveI:
    MOVE(w1, At);
MoveD:
    MOVE(d, At);
MoveI_S:
    MOVE(w1, SlotAt);
MoveD_S:
    MOVE(d, SlotAt);
#undef MOVE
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
JumpIf:
    EXIT_IF(Truth(SlotAt(frame, m->a), m->aInt) == m->jump);
    DISPATCH;
Call : {
    const int n = m->arg;
    YvValue *const top = pvSP + m->exitSp;
    const YvValue *const f = top - n;
    const CallLink &link = s_runs.calls[static_cast<size_t>(m->call)];
    if (!YvRunIsPlainCall(f, n) || top + link.reach >= pvStackEnd)
        LEAVE(m); // the loop makes the call
    pvSP = top;
    s_iPcode = m->target; // the frame's return address, and errors' place
    if (link.entry != f->w2 || link.sig != f->sig) {
        YvRunEnterFunction(f, n, n, false);
        *pc = YvRunEnterFunctionBody(table->code, table->count, false);
        goto linkCall;
    }
    // The function called from here the last time.
    // Runs go only where the name markers are not acted on.
    YvValue *const ap = YvRunPushFrame(f, n, n, false);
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
    if (link.locals > 0 && !YvRunPushLocals(link.locals)) {
        *pc = link.body - 1; // the loop's INT reports the overflow
        LEAVE(nullptr);
    }
    *pc = link.body;
    if (link.checked) {
        // The room was tested with the link's reach, and the top slot is the
        // frame's or a new local: nothing to free there.
        frame = reinterpret_cast<uintptr_t>(pvBP);
        run = &RunAt(link.run);
        YV_ASSERT(run->maxDepth <= pvStackEnd - pvSP - 1 && ChecksHold(*run, frame));
        first = s_runs.micros.data() + run->firstMicro;
        START_RUN;
    }
    if (link.run < 0)
        goto resume;
    ENTER_RUN(&RunAt(link.run), false);
}
linkCall : {
    // Remembers this call for the next one from here.
    const size_t way = static_cast<size_t>(m - s_runs.micros.data());
    const int callerTop = run->topOff;
    const int at = *pc;
    if (at < 0 || at >= table->count || table->code[at].op == YVOP_INT)
        goto resume; // the locals did not fit: the loop's INT reports it
    CallLink link;
    const YvValue *const f = pvAP - 1;
    link.entry = f->w2;
    link.sig = f->sig;
    link.body = at;
    link.fileLit = s_iFileNameLit;
    link.locals = static_cast<int32_t>(pvSP - pvBP + 1);
    link.numbers = ArgumentsAreNumbers(s_runs.micros[way], link.constMask, link.sig);
    if (link.numbers) {
        const int n = s_runs.micros[way].arg; // at most 32
        link.allConst = link.constMask == (n == 32 ? ~0u : (1u << n) - 1u);
        link.noneConst = link.constMask == 0;
    }
    int32_t r = table->at[at];
    if (r == kScalarRunUndecoded)
        r = Decode(table, at); // moves the operations: m is read again below
    if (r >= 0) {
        const Run &body = RunAt(r);
        const bool shape = body.topOff == pvSP - pvBP && body.argOff == pvAP - pvBP;
        link.run = r;
        link.checked = shape && CallFactsImplyChecks(s_runs.micros[way], callerTop, body);
        if (link.checked)
            link.reach = 1 + link.locals + body.maxDepth;
    } else if (table->at[at] != kScalarRunNone) {
        link.entry = -1; // a run may be decoded there later: look again next time
    }
    s_runs.calls[static_cast<size_t>(s_runs.micros[way].call)] = link;
    goto resume;
}
Ret:
    if (s_pvDebugAPout)
        LEAVE(m); // the loop checks for a debugger step-out
    pvSP += m->exitSp;
    s_iPcode = m->target;
    if (m->flags & kSlotsHoldNumbers)
        YvRunLeaveFunction(m->arg, true);
    else
        YvRunLeaveFunction(m->arg);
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
#undef GI
#undef GD
#undef SI
#undef SD
#undef KI
#undef KD
#undef LEAVE
#undef NEXT
#undef DISPATCH
#undef RESULT
#undef INT_RESULT
#undef DOUBLE_RESULT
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

// Whether what is known at way out `out` makes check c hold of the value at
// ref: a known type implies it and that there is a value.
bool FactsImply(const Micro &out, const Ref &ref, const Check &c)
{
    const Check *facts = s_runs.facts.data() + out.firstFact;
    for (int f = 0; f < out.factCount; ++f) {
        const Check &fact = facts[f];
        if (fact.ref == ref && (fact.mask & c.mask) == c.mask && (fact.want & c.mask) == c.want)
            return true;
    }
    return false;
}

// Whether what is known at way out `out` makes the stack slot `slot` slots
// from the frame hold a number, which owns nothing to free.
bool SlotHoldsNumber(const Micro &out, int slot)
{
    const Ref ref{static_cast<intptr_t>(slot) * kSlotBytes, ~uintptr_t{0}, kStackSlot};
    return FactsImply(out, ref, Check{ref, YVT_MASK, YVT_INT}) ||
        FactsImply(out, ref, Check{ref, YVT_MASK, YVT_DOUBLE});
}

// Whether what is known at way out `out` makes every check of run hold.
// topOff and argOff give the shape of the stack after it.
// The stack's shape there must be the one run was decoded for.
bool FactsImplyChecks(const Micro &out, int topOff, int argOff, const Run &run)
{
    if (run.topOff != topOff || run.argOff != argOff)
        return false;
    const Check *check = s_runs.checks.data() + run.firstCheck;
    for (int k = 0; k < run.checkCount; ++k) {
        const Check &c = check[k];
        if (!FactsImply(out, c.ref, c))
            return false;
    }
    return true;
}

// Whether what is known where call `call` leaves its run (its caller's top
// at callerTop) makes every check of the called function's first run hold:
// its arguments are the caller's stack slots, and globals are as they were.
bool CallFactsImplyChecks(const Micro &call, int callerTop, const Run &body)
{
    const Check *check = s_runs.checks.data() + body.firstCheck;
    for (int k = 0; k < body.checkCount; ++k) {
        const Check &c = check[k];
        Ref ref = c.ref;
        if (c.ref.kind == kArgument) {
            const int i = static_cast<int>(c.ref.off / kSlotBytes) - body.argOff;
            const int p = call.exitSp - call.arg + 1 + i;
            ref = Ref{(callerTop + p) * kSlotBytes, ~uintptr_t{0}, kStackSlot};
        } else if (c.ref.kind != kGlobal && c.ref.kind != kLiteral && c.ref.kind != kConstant) {
            return false;
        }
        if (!FactsImply(call, ref, c))
            return false;
    }
    return true;
}

// Whether the arguments of call `call` are numbers where it leaves its run
// (then *constMask gets a bit for each argument the signature makes const).
bool ArgumentsAreNumbers(const Micro &call, uint32_t &constMask, const char *sig)
{
    const int n = call.arg;
    constMask = 0;
    if (n > 32)
        return false;
    const Check *facts = s_runs.facts.data() + call.firstFact;
    for (int i = 0; i < n; ++i) {
        // Argument i lies in the caller's slot exitSp - n + 1 + i; the facts
        // name slots by their offset from the caller's frame, which the way
        // out's own facts give for the top slot.
        bool number = false;
        for (int f = 0; f < call.factCount && !number; ++f) {
            const Check &fact = facts[f];
            number = fact.ref.kind == kStackSlot && fact.mask == (YVT_MASK | YVF_NULL) &&
                fact.ref.off == call.firstArgOff + i * kSlotBytes;
        }
        if (!number)
            return false;
        if (sig && sig[i] == 'c')
            constMask |= 1u << i;
    }
    return true;
}

// Decodes the run at i for the values the operands hold now.
int32_t Decode(ScalarRunTable *table, int i)
{
    uint8_t &decodes = s_runs.decodes[static_cast<size_t>(i)];
    if (decodes >= kMaxDecodes)
        return table->at[i] = kScalarRunNone;
    ++decodes;
    int32_t r = kScalarRunNone;
    bool stoppedAtType = false;
    try {
        Decoder d(s_runs, table->code, table->count);
        r = d.Decode(i);
        stoppedAtType = d.stoppedAtType;
    } catch (const std::bad_alloc &) {
        return table->at[i] = kScalarRunNone;
    }
    // A run cut short by an operand that holds no number now may be longer
    // another time.
    table->at[i] = r < 0 && stoppedAtType ? kScalarRunUndecoded : r;
    return r;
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
            s_runs.decodes.assign(static_cast<size_t>(count), 0);
        } catch (const std::bad_alloc &) {
            YvRunForgetScalarRuns();
            return nullptr;
        }
        t.code = code;
        t.count = count;
        t.at = s_runs.at.data();
    }
    return &t;
}

int32_t YvRunDecodeScalarRun(ScalarRunTable *table, int i) { return Decode(table, i); }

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
        // An element the run could not reach: the loop does the access.
        if (IsElementAccess(out->kind)) {
            *stuck = true;
            return next;
        }
        // Go straight on with the run that starts where this one went.
        size_t way = static_cast<size_t>(out - s_runs.micros.data());
        r = out->link.run;
        if (r >= 0) {
            checked = out->link.checked;
            continue;
        }
        if (r == kNoRunThere)
            return next;
        r = table->at[next];
        if (r == kScalarRunUndecoded) {
            r = Decode(table, next); // moves the operations: out is read again below
        }
        if (table->at[next] == kScalarRunNone)
            s_runs.micros[way].link.run = kNoRunThere; // for good: never decoded again
        if (r < 0)
            return next;
        const Run &there = RunAt(r);
        checked = FactsImplyChecks(s_runs.micros[way], topOff, argOff, there);
        // The run that left had room up to reach when it started, in the
        // same frame; a run reaching no further needs no more.
        const bool direct = checked && there.topOff + there.maxDepth <= reach &&
            (!there.freesTop || SlotHoldsNumber(s_runs.micros[way], there.topOff));
        s_runs.micros[way].link = Link{r, checked, direct};
    }
}

void YvRunForgetScalarRuns()
{
    s_runs.table = ScalarRunTable{};
    s_runs.at.clear();
    s_runs.decodes.clear();
    s_runs.runs.clear();
    s_runs.micros.clear();
    s_runs.checks.clear();
    s_runs.facts.clear();
    s_runs.calls.clear();
    s_runs.consts.clear();
}

void YvRunUseScalarRuns(bool on)
{
    s_fUseRuns = on;
    YvRunForgetScalarRuns();
}
