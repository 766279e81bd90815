// The p-code verifier: proves that the functions of a range of the open code
// unit can run without the interpreter or the scalar runs reading or writing
// outside the stack, the tables or the code.
//
// The interpreter trusts its code: operands index the stack, the frame and
// the tables unchecked, and member calls index the class named on the stack.
// Code read from a file is therefore walked from every function entry, path
// by path, following the stack as each opcode moves it: every operand is in
// range for what its opcode uses it for, every jump stays in its function on
// an instruction, no instruction takes more slots than its function holds
// above its locals, and a member call's selector and class come from the
// shapes the compiler makes.  Every point is reached with one stack depth,
// except in code with GAUSS subroutines (LIP and JST): a subroutine sees the
// stack from its return address up, whatever lies below, and is entered with
// or without arguments, so there each depth a point is reached with is
// followed on its own, up to kDepthsPerPoint of them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "compiler/object_internal.h"
#include "image/operator_classes.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvsource.h"
#include "yvtokens.h"

namespace {

// What the verifier knows of one temporary stack slot: enough to check the
// selector and class a member call takes from the stack, and the slots
// whose storage an instruction takes over (a new object, an element moved
// out of a variable).
struct Tag {
    enum Kind : uint8_t { Any, Selector, Name, Class, Destructor, Made, Variable, Return } kind = Any;
    // The int a Selector pushed, the symbol of a Class, the set of places a
    // Return address may point to (an index of Verifier::targetSets_).
    int32_t value = 0;
    bool operator==(const Tag &o) const { return kind == o.kind && value == o.value; }
};

// One temporary slot in a list from the top down. The states of many
// instructions share the slots below their tops, so that a deep stack costs
// a node per instruction rather than a copy at each.
struct Node {
    Tag tag;
    int32_t below; // -1: the bottom
};

// The stack at one instruction: locals pushed by the function's INT, then
// the temporaries.
struct State {
    int locals = 0;
    int32_t top = -1; // node of the top temporary, -1 for none
    int32_t size = 0; // temporaries
    // Inside a GAUSS subroutine: below the temporaries lie those of the code
    // that entered it, which the subroutine neither sees nor touches.
    bool hidden = false;
};

bool IsInlineCode(int code)
{
    switch (code) {
    case YVFN_CEIL:
    case YVFN_COLUMNS:
    case YVFN_COS:
    case YVFN_DENSN:
    case YVFN_EXP:
    case YVFN_FABS:
    case YVFN_FLOOR:
    case YVFN_LOG:
    case YVFN_PROBN:
    case YVFN_QUANN:
    case YVFN_ROUND:
    case YVFN_ROWS:
    case YVFN_SIN:
    case YVFN_SIZEOF:
    case YVFN_SQR:
    case YVFN_SQRT:
    case YVFN_TAILN:
    case YVFN_TAN:
    case YVFN_TRUNC:
    case YVFN_GAMMA:
    case YVFN_SIZEC:
    case YVFN_SIZER:
    case YVFN_LOG10:
    case YVFN_GAUSS_PRINT:
    case YVFN_GAUSS_PRINT_LINE:
    case YVFN_SCALAR_CHECK:
    case YVFN_STRING_TO_DOUBLE:
    case YVFN_SETTLE:
        return true;
    default:
        return false;
    }
}

int CountFunctionMembers(const YvSymbol *table)
{
    int n = 0;
    while (table && table[n].name)
        ++n;
    return n;
}

int Abs(int32_t k) { return k < 0 ? -k : k; } // k > INT_MIN: the reader refuses it

// More depths than this at one instruction (a subroutine entered with that
// many different numbers of arguments) are not what the compiler makes.
constexpr size_t kDepthsPerPoint = 64;

class Verifier {
public:
    Verifier(int from, int to) : from_(from), to_(to)
    {
        code_ = PYvGetPcode(nullptr);
        symbols_ = YvGetSymGloBase();
        symbolCount_ = YvGetSymTabCount();
        literals_ = YvGetLitStack();
        literalCount_ = YvGetLitStackCount();
    }

    // -1 when all is well, else the first instruction found wrong.
    int Run();

private:
    // An instruction the function may reach: one it reached already, or one
    // no function has reached that is not another function's entry.  (The
    // main of a GAUSS program is a chain of pieces between procedures, so
    // the code of one function need not be contiguous.)
    bool SameRegion(int pc, int region) const
    {
        if (pc < from_ || pc >= to_ || entries_.empty() || pc < entries_.front())
            return false;
        const int owner = owners_[static_cast<size_t>(pc - from_)];
        if (owner >= 0)
            return owner == region;
        auto it = std::lower_bound(entries_.begin(), entries_.end(), pc);
        return it == entries_.end() || *it != pc || static_cast<int>(it - entries_.begin()) == region;
    }
    bool IsSymbol(int n) const { return n >= 0 && n < symbolCount_; }
    bool IsLiteral(int n) const { return n >= 0 && n < literalCount_; }
    bool IsStringLiteral(int n) const { return IsLiteral(n) && (literals_[n].type & YVT_MASK) == YVT_STRING; }
    int SymbolType(int n) const { return static_cast<int>(symbols_[n].val.type & YVT_MASK); }

    void AddEntry(const YvValue &f);
    bool Step(int pc, State s, int region);
    bool Variable(const PcodeInstr &ins, int region, int locals) const;
    bool MemberCallShape(const State &s, int n) const;
    bool Flow(int to, const State &s, int region);
    int32_t TargetSet(std::vector<int> places);
    Tag Merged(const Tag &a, const Tag &b);
    bool AddBase(int to, const State &base, int region);
    bool AddReturn(int to, const std::vector<Tag> &slots, int region);
    bool FlowReturn(int to, const State &base, const std::vector<Tag> &slots, int region);

    void Push(State *s, Tag tag)
    {
        nodes_.push_back(Node{tag, s->top});
        s->top = static_cast<int32_t>(nodes_.size() - 1);
        ++s->size;
    }
    void Pop(State *s, long k)
    {
        for (; k > 0; --k, --s->size)
            s->top = nodes_[static_cast<size_t>(s->top)].below;
    }
    void SetTop(State *s, Tag tag)
    {
        Pop(s, 1);
        Push(s, tag);
    }
    // The temporary k below the top.
    Tag At(const State &s, long k) const
    {
        int32_t node = s.top;
        for (; k > 0; --k)
            node = nodes_[static_cast<size_t>(node)].below;
        return nodes_[static_cast<size_t>(node)].tag;
    }

    int from_, to_;
    const PcodeInstr *code_;
    const YvSymbol *symbols_;
    int symbolCount_;
    const YvValue *literals_;
    int literalCount_;
    std::vector<int> entries_;               // sorted function entries in range
    std::vector<int> arguments_;             // per entry: arguments every caller passes
    std::vector<std::vector<State>> states_; // per instruction of the range: one per depth
    std::vector<int> owners_;                // per instruction: the function that reached it, -1 none
    std::vector<Node> nodes_;
    bool subroutines_ = false; // the range holds a LIP
    struct Work {
        int pc, region;
        size_t depth; // which of the instruction's states
    };
    std::deque<Work> work_;
    // Sets of places that LIPs point to, each sorted and kept once.
    std::vector<std::vector<int>> targetSets_;
    // Per place a LIP points to: the stacks below the LIP's slot, and the
    // slots that JSTs return there with (from the address up).
    std::vector<std::vector<State>> bases_;
    std::vector<std::vector<std::vector<Tag>>> returns_;
};

void Verifier::AddEntry(const YvValue &f)
{
    if ((f.type & YVT_MASK) != YVT_FUNCTION || (f.type & YVF_EXTERN) || f.w2 < from_ || f.w2 >= to_)
        return;
    entries_.push_back(f.w2);
    arguments_.push_back(Abs(f.w1));
}

// An operand that names an argument, local or global variable: within the
// frame or the table.
bool Verifier::Variable(const PcodeInstr &ins, int region, int locals) const
{
    const int n = ins.arg;
    switch (ins.op) {
    case YVOP_PAP:
    case YVOP_LAP:
    case YVOP_SAP:
        return n >= 0 && n < arguments_[static_cast<size_t>(region)];
    case YVOP_PBP:
    case YVOP_LBP:
    case YVOP_SBP:
        return n >= 0 && n < locals;
    case YVOP_LOD:
        return IsSymbol(n);
    default:
        return true;
    }
}

// Object, selector, class and n arguments on top: the selector names a
// member function of the class loaded by name, or is a member name, or was
// made with the class by the destructor look-up.
bool Verifier::MemberCallShape(const State &s, int n) const
{
    const Tag selector = At(s, static_cast<long>(n) + 1);
    const Tag cls = At(s, n);
    switch (selector.kind) {
    case Tag::Name:
        return true;
    case Tag::Destructor:
        // Without a destructor the call pops only the selector and class.
        return n == 0;
    case Tag::Selector:
        return cls.kind == Tag::Class && selector.value >= 0 &&
            selector.value < CountFunctionMembers(symbols_[cls.value].val.functions);
    default:
        return false;
    }
}

// Control reaching instruction to with stack s: within the function, with
// the depth every other way there has.
bool Verifier::Flow(int to, const State &s, int region)
{
    if (!SameRegion(to, region))
        return false;
    owners_[static_cast<size_t>(to - from_)] = region;
    std::vector<State> &states = states_[static_cast<size_t>(to - from_)];
    size_t k = 0;
    while (k < states.size() && (states[k].size != s.size || states[k].hidden != s.hidden))
        ++k;
    if (k == states.size()) {
        if (k == (subroutines_ ? kDepthsPerPoint : 1))
            return false;
        states.push_back(s);
        work_.push_back(Work{to, region, k});
        return true;
    }
    const State &at = states[k];
    if (at.locals != s.locals)
        return false;
    // Down to the slots both share, a tag that differs becomes Any.
    std::vector<Tag> merged;
    bool changed = false;
    int32_t a = at.top, b = s.top;
    while (a != b) {
        const Tag ta = nodes_[static_cast<size_t>(a)].tag, tb = nodes_[static_cast<size_t>(b)].tag;
        const Tag tm = Merged(ta, tb);
        changed = changed || !(tm == ta);
        merged.push_back(tm);
        a = nodes_[static_cast<size_t>(a)].below;
        b = nodes_[static_cast<size_t>(b)].below;
    }
    if (!changed)
        return true;
    State rebuilt = at;
    rebuilt.top = a;
    rebuilt.size -= static_cast<int32_t>(merged.size());
    for (auto tag = merged.rbegin(); tag != merged.rend(); ++tag)
        Push(&rebuilt, *tag);
    states[k] = rebuilt;
    work_.push_back(Work{to, region, k});
    return true;
}

// A subroutine jump (GAUSS gosub) leaves the address a LIP makes on the
// stack and jumps; its return (JST) jumps back to that address with the
// stack as it is. From the LIP on, the slots below the address are hidden
// (so a subroutine that enters itself is one more state, not one more
// depth), and a JST must find its address in the lowest slot it sees. The
// address's tag holds the places it may point to: where two ways meet with
// addresses of different LIPs in one slot, the slot may hold either, and a
// JST goes back to each of them.
int32_t Verifier::TargetSet(std::vector<int> places)
{
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    auto it = std::find(targetSets_.begin(), targetSets_.end(), places);
    if (it != targetSets_.end())
        return static_cast<int32_t>(it - targetSets_.begin());
    targetSets_.push_back(std::move(places));
    return static_cast<int32_t>(targetSets_.size() - 1);
}

// A return lands at the LIP's place with the stack below the LIP's slot as
// the LIP left it (the subroutine cannot reach it) and the JST's slots from
// the address up; each stack below meets each set of slots.
bool Verifier::FlowReturn(int to, const State &base, const std::vector<Tag> &slots, int region)
{
    State s = base;
    for (const Tag &tag : slots)
        Push(&s, tag);
    return Flow(to, s, region);
}

bool Verifier::AddBase(int to, const State &base, int region)
{
    auto &bases = bases_[static_cast<size_t>(to - from_)];
    for (const State &b : bases)
        if (b.top == base.top && b.size == base.size && b.hidden == base.hidden && b.locals == base.locals)
            return true;
    bases.push_back(base);
    const auto slots = returns_[static_cast<size_t>(to - from_)];
    for (const auto &r : slots)
        if (!FlowReturn(to, base, r, region))
            return false;
    return true;
}

bool Verifier::AddReturn(int to, const std::vector<Tag> &slots, int region)
{
    auto &returns = returns_[static_cast<size_t>(to - from_)];
    if (std::find(returns.begin(), returns.end(), slots) != returns.end())
        return true;
    returns.push_back(slots);
    const auto bases = bases_[static_cast<size_t>(to - from_)];
    for (const State &b : bases)
        if (!FlowReturn(to, b, slots, region))
            return false;
    return true;
}

Tag Verifier::Merged(const Tag &a, const Tag &b)
{
    if (a == b)
        return a;
    if (a.kind != Tag::Return || b.kind != Tag::Return)
        return Tag{};
    std::vector<int> places = targetSets_[static_cast<size_t>(a.value)];
    const std::vector<int> &more = targetSets_[static_cast<size_t>(b.value)];
    places.insert(places.end(), more.begin(), more.end());
    return Tag{Tag::Return, TargetSet(std::move(places))};
}

// Checks the instruction at pc reached with stack s and passes the stack it
// leaves to where control goes next.
bool Verifier::Step(int pc, State s, int region)
{
    const PcodeInstr ins = code_[pc];
    const int n = ins.arg;
    const long depth = s.size;
    auto need = [&](long k) { return depth >= k; };
    auto pop = [&](long k) { Pop(&s, k); };
    auto push = [&](Tag tag) { Push(&s, tag); };
    auto setTop = [&](Tag tag) { SetTop(&s, tag); };
    int next = pc + 1;
    switch (ins.op) {
    case YVOP_EXT:
        // The run stops here and checks that the stack is back where it
        // began. Only the main of an interactive unit stops inside its
        // frame, its work slot alone above its locals, and only a session
        // (interactive or debugging) goes on from there.
        return (YvIsInteractive() || YvIsDebug()) && !s.hidden && s.locals == YV_INTERACTIVE_LOCALS && depth == 1;
    case YVOP_NUM:
    case YVOP_NOP:
        break;
    case YVOP_UND:
        // 1 gives the variable of the store that follows to the undo log: a
        // store into a variable must follow (its own case checks it); a
        // negative operand drops entries. Neither touches the stack.
        if (n == 1) {
            if (next >= to_)
                return false;
            const uint32_t store = code_[next].op;
            if (store != YVOP_STO && store != YVOP_SBP && store != YVOP_SAP)
                return false;
        } else if (n >= 0) {
            return false;
        }
        break;
    case YVOP_ELT:
        if (n >= 0 && !IsStringLiteral(n))
            return false;
        break;
    case YVOP_ELF:
        if (!IsStringLiteral(n))
            return false;
        break;
    case YVOP_INT:
        // The locals, pushed once on entry.
        if (n < 0 || s.locals != 0 || depth != 0 || s.hidden)
            return false;
        s.locals = n;
        break;
    case YVOP_POP:
        // A GAUSS pop statement (operand 1 + the locals) pops a slot above
        // the work slot or, in a subroutine, above its address; with nothing
        // there the interpreter refuses it: the run ends there in an error.
        if (n != 0 && n != s.locals + 1)
            return false;
        if (n != 0 && depth < 2)
            return true;
        if (!need(1))
            return false;
        pop(1);
        break;
    case YVOP_PSH:
        push(Tag{Tag::Selector, n});
        break;
    case YVOP_PAP:
    case YVOP_PBP:
        if (!Variable(ins, region, s.locals))
            return false;
        push(ins.op == YVOP_PBP ? Tag{Tag::Variable, 0} : Tag{});
        break;
    case YVOP_XMV:
        // Moves an element out of the array a local or global variable
        // owns; out of anything else (a literal, a constant argument) it
        // would take storage that stays another's.
        if (!need(1) || At(s, 0).kind != Tag::Variable)
            return false;
        setTop(Tag{});
        break;
    case YVOP_LBP:
        if (!need(1) || !Variable(ins, region, s.locals))
            return false;
        setTop(Tag{Tag::Variable, 0});
        break;
    case YVOP_LAP:
    case YVOP_SAP:
    case YVOP_SBP:
    case YVOP_LTD:
    case YVOP_LMP:
        if (!need(1) || !Variable(ins, region, s.locals))
            return false;
        setTop(Tag{});
        break;
    case YVOP_LTI:
        if (!need(1))
            return false;
        setTop(Tag{Tag::Selector, n});
        break;
    case YVOP_LOD:
        if (!need(1) || !IsSymbol(n))
            return false;
        setTop(SymbolType(n) == YVT_CLASS ? Tag{Tag::Class, n} : Tag{Tag::Variable, 0});
        break;
    case YVOP_STO:
        // Functions and classes are not variables.
        if (!need(1) || !IsSymbol(n) || SymbolType(n) == YVT_FUNCTION || SymbolType(n) == YVT_CLASS ||
            SymbolType(n) == YVT_LIBFUNCTION)
            return false;
        setTop(Tag{});
        break;
    case YVOP_NEW:
        if (!need(1) || !IsSymbol(n) || SymbolType(n) != YVT_CLASS)
            return false;
        setTop(Tag{Tag::Made, 0});
        break;
    case YVOP_LIT:
        // A literal import is the compiler's note of a file, not a value;
        // a literal with storage is constant, or a store into the slot
        // would change or free what the literal table holds.
        if (!need(1) || !IsLiteral(n) || (literals_[n].type & YVT_MASK) < YVT_INT ||
            (literals_[n].type & YVT_MASK) > YVT_ARRAY ||
            ((literals_[n].type & YVT_MASK) > YVT_DOUBLE && !(literals_[n].type & YVF_CONST)))
            return false;
        setTop(IsStringLiteral(n) ? Tag{Tag::Name, 0} : Tag{});
        break;
    case YVOP_FNI:
        if (!need(1) || !IsInlineCode(n))
            return false;
        setTop(Tag{});
        break;
    case YVOP_XRS:
        // It reads the variable the instruction before it loaded.
        if (!need(1))
            return false;
        if (n == 1) {
            if (!SameRegion(pc - 1, region) || !Variable(code_[pc - 1], region, s.locals))
                return false;
            if (code_[pc - 1].op == YVOP_LMP &&
                (!SameRegion(pc - 2, region) || !Variable(code_[pc - 2], region, s.locals)))
                return false;
        }
        setTop(Tag{});
        break;
    case YVOP_EXC:
        if (!need(2))
            return false;
        {
            const Tag top = At(s, 0), under = At(s, 1);
            pop(2);
            push(top);
            push(under);
        }
        break;
    case YVOP_DUP:
        if (n < 0 || !need(n))
            return false;
        {
            std::vector<Tag> copied;
            for (int32_t node = s.top; static_cast<long>(copied.size()) < n;
                 node = nodes_[static_cast<size_t>(node)].below)
                copied.push_back(nodes_[static_cast<size_t>(node)].tag);
            for (auto tag = copied.rbegin(); tag != copied.rend(); ++tag)
                push(*tag);
        }
        break;
    case YVOP_JMP:
        return Flow(n, s, region);
    case YVOP_JMF:
    case YVOP_JMT:
        if (!need(1) || !Flow(n, s, region))
            return false;
        break;
    case YVOP_CAL:
        if (n < 0 || !need(static_cast<long>(n) + 1))
            return false;
        pop(n);
        setTop(Tag{});
        break;
    case YVOP_CAM:
        if (n < 0 || !need(static_cast<long>(n) + 3) || !MemberCallShape(s, n))
            return false;
        {
            // A call's result is its own; without a destructor nothing is
            // called and the object slot stays as it was.
            const bool called = At(s, static_cast<long>(n) + 1).kind != Tag::Destructor;
            pop(static_cast<long>(n) + 2);
            setTop(called ? Tag{Tag::Made, 0} : Tag{});
        }
        break;
    case YVOP_LMR:
        if (n == -1)
            break;
        if (!need(3) || !MemberCallShape(s, 0))
            return false;
        pop(2);
        setTop(Tag{});
        break;
    case YVOP_RET:
        // The result on top, an int 0 or a null int.
        return n == 0 || n == -1 || (n == 1 && need(1));
    case YVOP_SMP:
    case YVOP_XLD:
    case YVOP_XGL:
        if (!need(2))
            return false;
        pop(1);
        setTop(Tag{});
        break;
    case YVOP_XST:
    case YVOP_XGS:
    case YVOP_SMN:
        if (!need(3))
            return false;
        pop(2);
        setTop(Tag{});
        break;
    case YVOP_NTP:
        if (n == YVT_MATRIX || n == YVOP_NTP_ARRAY_OF_ARRAYS) {
            if (!need(3))
                return false;
            pop(2);
        } else if (n == YVT_ARRAY || n == YVT_VECTOR || n == YVT_STRING) {
            if (!need(2))
                return false;
            pop(1);
        } else {
            return false;
        }
        setTop(Tag{});
        break;
    case YVOP_OPR:
        if (!need(1))
            return false;
        if (n == YVTK_AMP) {
            // The address of what the next instruction names; that one is
            // skipped.
            if (!SameRegion(pc + 1, region))
                return false;
            const PcodeInstr &load = code_[pc + 1];
            if (!Variable(load, region, s.locals))
                return false;
            switch (load.op) {
            case YVOP_PAP:
            case YVOP_PBP:
                push(Tag{});
                break;
            case YVOP_XLD:
            case YVOP_XGL:
                if (!need(2))
                    return false;
                pop(1);
                break;
            case YVOP_LMR:
                if (!need(3))
                    return false;
                pop(2);
                break;
            default:
                break;
            }
            setTop(Tag{});
            next = pc + 2;
        } else if (n == YVTK_NEW) {
            // Makes the slot own what it holds: only a new object does.
            if (At(s, 0).kind != Tag::Made)
                return false;
        } else if (n == YVTK_BRACKETS) {
            push(Tag{});
        } else if (n == YVTK_DELETE || n == YVTK_DOTQUEST) {
            if (!need(3))
                return false;
            pop(2);
            setTop(Tag{});
        } else if (n == YVTK_DESTRUCT) {
            // Leaves the object twice, a selector and the object's class.
            if (!need(5))
                return false;
            pop(4);
            push(Tag{});
            push(Tag{});
            push(Tag{Tag::Destructor, 0});
            push(Tag{});
        } else if (IsBinaryOperator(n)) {
            if (!need(2))
                return false;
            pop(1);
            setTop(Tag{});
        } else {
            // Unary operators and casts; any other operand does nothing.
            setTop(Tag{});
        }
        break;
    case YVOP_LIP: {
        // A return address in the top slot: the instruction at pc + n of
        // this function. What lies below it is kept for the return and
        // hidden from the subroutine, which starts at the address.
        const long to = static_cast<long>(pc) + n;
        if (!need(1) || to < from_ || to >= to_ || !SameRegion(static_cast<int>(to), region))
            return false;
        State base = s;
        Pop(&base, 1);
        if (!AddBase(static_cast<int>(to), base, region))
            return false;
        s.top = -1;
        s.size = 0;
        s.hidden = true;
        push(Tag{Tag::Return, TargetSet({static_cast<int>(to)})});
        break;
    }
    case YVOP_JST: {
        // Back to the address -n slots below the top: the lowest slot a
        // subroutine sees, where a LIP made it. A return reached any other
        // way (no subroutine call on this path, its address popped) is
        // refused by the interpreter, which checks every return against the
        // addresses its LIPs made: the run ends there in an error, as it
        // does from source.
        if (n > 0)
            return false;
        if (!s.hidden || depth != 1L - n || At(s, -static_cast<long>(n)).kind != Tag::Return)
            return true;
        const Tag address = At(s, -static_cast<long>(n));
        std::vector<Tag> slots;
        for (long k = -static_cast<long>(n); k >= 0; --k)
            slots.push_back(At(s, k));
        // Flow may add sets: the places are copied first.
        const std::vector<int> places = targetSets_[static_cast<size_t>(address.value)];
        for (int to : places)
            if (!AddReturn(to, slots, region))
                return false;
        return true;
    }
    default:
        // Any other number is not an opcode.
        return false;
    }
    return Flow(next, s, region);
}

int Verifier::Run()
{
    if (from_ < 0 || to_ < from_)
        return from_;
    for (int i = 0; i < symbolCount_; ++i) {
        const YvValue &v = symbols_[i].val;
        if ((v.type & YVT_MASK) == YVT_FUNCTION) {
            AddEntry(v);
        } else if ((v.type & YVT_MASK) == YVT_CLASS && !(v.type & YVF_NULL)) {
            for (const YvSymbol *f = v.functions; f && f->name; ++f)
                AddEntry(f->val);
        }
    }
    // A function reached by records of several counts runs with the fewest.
    std::vector<std::pair<int, int>> byEntry;
    for (size_t i = 0; i < entries_.size(); ++i)
        byEntry.emplace_back(entries_[i], arguments_[i]);
    std::sort(byEntry.begin(), byEntry.end());
    entries_.clear();
    arguments_.clear();
    for (const auto &e : byEntry) {
        if (!entries_.empty() && entries_.back() == e.first)
            continue; // sorted: the first has the fewest
        entries_.push_back(e.first);
        arguments_.push_back(e.second);
    }
    states_.assign(static_cast<size_t>(to_ - from_), {});
    bases_.assign(static_cast<size_t>(to_ - from_), {});
    returns_.assign(static_cast<size_t>(to_ - from_), {});
    subroutines_ = std::any_of(code_ + from_, code_ + to_, [](const PcodeInstr &i) { return i.op == YVOP_LIP; });
    owners_.assign(static_cast<size_t>(to_ - from_), -1);
    const size_t nodeLimit = 16 * static_cast<size_t>(to_ - from_) + (size_t{1} << 20);
    for (size_t r = 0; r < entries_.size(); ++r) {
        State start;
        if (!Flow(entries_[r], start, static_cast<int>(r)))
            return entries_[r];
        while (!work_.empty()) {
            const Work w = work_.front();
            work_.pop_front();
            const int pc = w.pc;
            // A unit that needs more than this is not one the compiler made.
            if (!Step(pc, states_[static_cast<size_t>(pc - from_)][w.depth], w.region) || nodes_.size() > nodeLimit)
                return pc;
        }
    }
    return -1;
}

} // namespace

int IObjVerifyPcode(int from, int to) { return Verifier(from, to).Run(); }
