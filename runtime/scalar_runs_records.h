// The records that the decoder, the dispatch and the links of the scalar
// runs share (see scalar_runs_internal.h): where an operand lives, the
// micro-operations and their kinds, the checks and facts, the runs, the call
// links, and the decoded state of the code being run.
#ifndef YV_RUNTIME_SCALAR_RUNS_RECORDS_H
#define YV_RUNTIME_SCALAR_RUNS_RECORDS_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/assert.h"
#include "runtime/interpreter_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "yvvalue.h"

// What is declared here lives in this library only: declared hidden, the
// decoded state is read directly instead of through the GOT.
#pragma GCC visibility push(hidden)

namespace scalar_runs {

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
// - AppendM, AppendS, AppendA: one append of a chain that grows a matrix
//   (a number onto a row), a string (a string literal or an int's
//   character) or an array (a number, bare or as an array literal of one)
//   in place; AppendR: one element of a row of numbers appended under a
//   matrix. See Decoder::Chain.
// - StoreI_S, StoreD_S: a store of an int or a double from the call's slot
//   into a local or an argument. IncI_S is "++" of an int local or argument
//   that assigns it back ("++i"); IncI does every other.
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
    X(LoadE1) X(LoadE2) X(Move) X(MoveI) X(MoveD) X(Store) X(JumpIf) X(Call) X(Ret) X(StoreE1) X(StoreE2) X(AppendM)    \
    X(AppendS) X(AppendA) X(AppendR) X(End)                                                                           \
    X(AddI_SS) X(AddI_SK) X(AddD_SS) X(AddD_SK) X(SubI_SS) X(SubI_SK) X(SubI_KS) X(SubD_SS) X(SubD_SK) X(SubD_KS)      \
    X(MulI_SS) X(MulI_SK) X(MulD_SS) X(MulD_SK) X(DivD_SS) X(DivD_SK) X(DivD_KS)                                       \
    X(LtI_SS) X(LtI_SK) X(LeI_SS) X(LeI_SK) X(GtI_SS) X(GtI_SK) X(GeI_SS) X(GeI_SK) X(EqI_SS) X(EqI_SK) X(NeI_SS)      \
    X(NeI_SK) X(LtD_SS) X(LtD_SK) X(LeD_SS) X(LeD_SK) X(GtD_SS) X(GtD_SK) X(GeD_SS) X(GeD_SK) X(EqD_SS) X(EqD_SK)      \
    X(NeD_SS) X(NeD_SK) X(MoveI_S) X(MoveI_K) X(MoveD_S) X(MoveD_K)                                                   \
    X(NegI_S) X(NegD_S) X(IncI_S) X(IncD_S) X(DecI_S) X(DecD_S) X(NotI_S) X(NotD_S) X(StoreI_S) X(StoreD_S)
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
// The appends of a chain leave the same way, for the instruction where the
// chain began, when the first of them finds the value not to be grown in
// place.
inline bool IsAppend(Mk k) { return k >= Mk::AppendM && k <= Mk::AppendR; }
inline bool LeavesForItsStart(Mk k)
{
    static_assert(Mk::LoadE2 == Mk{static_cast<uint8_t>(Mk::LoadE1) + 1} &&
                  Mk::AppendM == Mk{static_cast<uint8_t>(Mk::StoreE2) + 1} &&
                  Mk::StoreE2 == Mk{static_cast<uint8_t>(Mk::StoreE1) + 1});
    return (k >= Mk::LoadE1 && k <= Mk::LoadE2) || (k >= Mk::StoreE1 && k <= Mk::AppendR);
}

// Micro::flags of the element operations: which indices and value are ints,
// and whether the matrix is reached through a reference.
constexpr uint8_t kRowInt = 1, kColInt = 2, kValueInt = 4, kViaReference = 8;
// Micro::flags of a return: every slot of the call below the result (the
// arguments, the locals, what else the stack holds) is known to hold a
// number, so leaving frees none of them.
constexpr uint8_t kSlotsHoldNumbers = 16;
// Or: every such slot but the arguments is, and the function never changes
// its arguments (FYvRunKeepsArguments), so that leaving a call whose
// arguments were numbers frees none of them either.
constexpr uint8_t kArgumentsAloneUnknown = 32;
// Micro::flags of a call: the function's value is global a, which the call
// copies below the arguments itself (no operation of its own does).
constexpr uint8_t kCopiesFunction = 64;
// Micro::flags of an append: the chain's first, which checks that the
// variable's value may grow in place and makes room for the whole chain
// (arg: the elements or characters it appends; for rows, storeType: their
// length, at most 255); its operand is a string literal (AppendS); the last
// element of a row (AppendR, whose column is in op).
constexpr uint8_t kAppendFirst = 1, kAppendText = 2, kAppendRowEnd = 4;
// Micro::flags of a return of the top slot (RET 1): the slot is known to
// hold an int, or a double, so the result is copied without looking.
constexpr uint8_t kResultInt = 1, kResultDouble = 2;

// A jump's value is the truth that takes it: a result equal to it jumps,
// and none equals kNoJump.
enum Jump : uint8_t { kJumpIfFalse, kJumpIfTrue, kNoJump };

struct Run;

// The run a way out leads to, once known (kNoRunThere: none starts there);
// checked: its checks follow from the facts there; direct: so do the room
// it needs on the stack and that its top slot holds nothing to free. to:
// that run's record while the records stay where they are (see Runs).
constexpr int32_t kUnlinked = -1;
constexpr int32_t kNoRunThere = -2;
struct Link {
    int32_t run = kUnlinked;
    bool checked = false;
    bool direct = false;
    const Run *to = nullptr;
};

struct Micro {
    Mk kind;
    uint8_t op;        // the operator token of the element relations (appends: see kAppendFirst)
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
        uint64_t via; // a call: the frame's via and viaEpoch (YvRunViaWord)
    } k;              // the constant operand of a _SK or _KS form
    Ref dst, a, b, var;
    Ref c; // element operations: the column index
    // A way out of the run (a jump, a call, a return or End): where to (the
    // instruction itself for a call or return), the stack top there relative
    // to S, and what is known there of the variables' and slots' types.
    int32_t target;
    int32_t exitSp;
    int32_t firstFact, factCount;
    int32_t exitNo; // while decoding: the stack's known slots at this way out
    int32_t arg;    // the operand of CAL and RET
    // Byte offsets from the frame (a stack's are far below 2^31): a call's
    // first argument, or a return's (the running call's); the stack top at
    // the way out.
    int32_t firstArgOff;
    int32_t exitTop;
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
    const Micro *first; // its operations (s_runs.micros from firstMicro on)
    int32_t start;      // index of its first instruction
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
// Checks a call's way back may keep; a run there that needs more is
// entered as any run is.
constexpr int kMaxBackChecks = 2;

struct CallLink {
    int32_t entry = -1;        // the function's first instruction
    const char *sig = nullptr; // and its signature
    int32_t body = -1;         // the instruction after ELF, NUM and INT
    int32_t fileLit = -1;
    int32_t locals = 0;
    int32_t run = -1;
    const Run *bodyRun = nullptr; // that run's record (see Link::to)
    // With checked: the slots above the caller's top that the frame, the
    // locals and the run need, which the call tests before it starts.
    int32_t reach = 1;
    bool checked = false;
    bool numbers = false;
    uint32_t constMask = 0;
    // With numbers: every argument const, or none (the flag is then one
    // bit set or cleared in each), else a mix.
    bool allConst = false, noneConst = false;
    // The way back: the run the caller goes on with after the return,
    // once linked (kUnlinked: not yet; kNoRunThere: none, or one whose
    // checks the call's facts cannot help with), and the checks of that run
    // which the call's facts do not make hold after it (those of the
    // result, of globals, and of variables the called function might
    // reach). micro, top and argOff: the call operation and the shape of the
    // stack of the run it belongs to, which the decoder sets.
    // direct: the caller's run had room for that run too, whose top slot
    // it reads before it writes.
    // The check of the result's own slot, if that run has one, is kept
    // apart (mask and want 0 when none): the return has its type at hand.
    // calleeOff: the bytes from the caller's first local to the callee's,
    // which a return of the call finds its caller's frame by; room: the
    // bytes from the caller's first local to the end of the room that run
    // needs on the stack.
    struct Back {
        int32_t micro = -1;
        int32_t top = 0, argOff = 0, reach = 0;
        int32_t calleeOff = 0, room = 0;
        int32_t run = kUnlinked;
        const Run *next = nullptr; // that run's record (see Link::to)
        int32_t checkCount = 0;
        bool direct = false;
        uint32_t resultMask = 0, resultWant = 0;
        Check checks[kMaxBackChecks];
    } back;
};

// The decoded state: one table for the code being run. The records of
// runs, links and calls point at runs and operations while the vectors
// that hold those stay where they are; Decode points them again when a
// vector has moved (RefreshPointers).
struct Runs {
    ScalarRunTable table;
    std::vector<int32_t> at;
    std::vector<PcodeInstr> ops;
    std::vector<uint8_t> decodes; // decodings per start index so far
    std::vector<Run> runs;
    std::vector<Micro> micros;
    std::vector<Check> checks;
    std::vector<Check> facts;    // what holds at the ways out of runs
    std::vector<CallLink> calls; // per call: its last callee
    std::deque<YvValue> consts;  // stays where it is while it grows
};

// The decoded state of the code being run.
extern Runs s_runs;

// The via of a frame that call number `call` (an index into s_runs.calls)
// pushed: the byte offset of the record after it, so that 0 names none.
constexpr size_t kMaxCalls = INT32_MAX / sizeof(CallLink) - 1;
inline int32_t ViaOfCall(int32_t call)
{
    YV_ASSERT(call >= 0 && static_cast<size_t>(call) < kMaxCalls);
    return static_cast<int32_t>((static_cast<size_t>(call) + 1) * sizeof(CallLink));
}
inline size_t CallIndexOfVia(int32_t via) { return static_cast<size_t>(via) / sizeof(CallLink) - 1; }
// The call record that a via names.
inline const CallLink *CallOfVia(int32_t via)
{
    YV_ASSERT(via > 0 && CallIndexOfVia(via) < s_runs.calls.size() &&
              ViaOfCall(static_cast<int32_t>(CallIndexOfVia(via))) == via);
    return reinterpret_cast<const CallLink *>(reinterpret_cast<const char *>(s_runs.calls.data()) + via) - 1;
}

// Run r of the decoded ones.
inline const Run &RunAt(int32_t r)
{
    YV_ASSERT(r >= 0 && static_cast<size_t>(r) < s_runs.runs.size());
    return s_runs.runs[static_cast<size_t>(r)];
}

// Run r's record, null for none (a negative r).
inline const Run *RunOrNull(int32_t r) { return r >= 0 ? &RunAt(r) : nullptr; }

// Points the records at the runs and operations again (the vectors that
// hold them have moved).
void RefreshPointers();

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
inline Ref AddressRef(const void *p, Kind kind)
{
    return Ref{static_cast<intptr_t>(reinterpret_cast<uintptr_t>(p)), 0, kind};
}

constexpr intptr_t kSlotBytes = static_cast<intptr_t>(sizeof(YvValue));

// Decodes the run at i for the values the operands hold now (scalar_runs_decoder.cpp):
// its number, or kScalarRunNone; table->at[i] records it.
int32_t Decode(ScalarRunTable *table, int i);

// The links between runs (scalar_runs_links.cpp).
//
// Way out `way` of a run (an index into s_runs.micros), leading to
// instruction next, is linked to the run that starts there, decoded now if
// it has not been: the link made, whose run is negative when none starts
// there. topOff and argOff give the shape of the stack at the way out, reach
// the slots (from the frame) the run that left had room for.
Link LinkWayOut(ScalarRunTable *table, size_t way, int next, int topOff, int argOff, int reach);
// Remembers, for call `way` made from a run whose stack top was callerTop,
// the function it entered (its body at instruction at), for the next call
// from there.
void LinkCall(ScalarRunTable *table, size_t way, int callerTop, int at);
// Links the way back of call number `call` (an index into s_runs.calls),
// whose return lands at instruction at in the caller's frame: the run that
// starts there, and those of its checks that the call's facts do not
// settle after it (CallLink::Back).
void LinkReturn(ScalarRunTable *table, size_t call, int at);

} // namespace scalar_runs

#pragma GCC visibility pop

#endif
