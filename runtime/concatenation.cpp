// Concatenation "~" (horizontal) and "|" (vertical) of scalars, matrices,
// strings and arrays.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/matrix_cache_internal.h"
#include "base/memory_limit.h"
#include "image/operator_classes.h"
#include "runtime/interpreter_internal.h"
#include "runtime/matrix_operands_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvsource.h"
#include "yvtokens.h"

namespace {

bool IsString(const YvValue *v) { return YvValType(v) == YVT_STRING; }
bool IsArray(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !YvValIsAddress(v); }

int SumOrRaise(int a, int b)
{
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    return static_cast<int>(sum);
}

// A scalar beside a matrix becomes a column (for "~") or a row (for "|")
// filled with its value, as long as the matrix's other dimension.
void ScalarToMatrix(bool horizontal, YvValue *scalar, const YvValue *m)
{
    double x = ScalarValue(scalar);
    if (horizontal)
        valMatValloc(scalar, m->w1 > 1 ? m->w1 : 1, 1, x);
    else
        valMatValloc(scalar, 1, m->w2 > 1 ? m->w2 : 1, x);
}

void CatMatrices(bool horizontal, YvValue *left, const YvValue *right)
{
    int rl = left->w1, cl = left->w2, rr = right->w1, cr = right->w2;
    int rows, cols;
    bool mismatch;
    if (horizontal) {
        rows = rl > rr ? rl : rr;
        cols = SumOrRaise(cl, cr);
        mismatch = rl != rr && rows != 0 && cl != 0 && cr != 0;
    } else {
        rows = SumOrRaise(rl, rr);
        cols = cl > cr ? cl : cr;
        mismatch = cl != cr && cols != 0 && rl != 0 && rr != 0;
    }
    if (mismatch)
        YvRunWarning(nullptr, YV_WARN_CONCATENATION);
    double **block = NewBlock(rows, cols);
    if (rows > 0 && cols > 0) {
        for (int i = 0; i < rows; ++i)
            std::memset(block[i], 0, sizeof(double) * static_cast<size_t>(cols));
        int rowR = horizontal ? 0 : rl, colR = horizontal ? cl : 0;
        for (int i = 0; i < rl && cl > 0; ++i)
            std::memcpy(block[i], left->mat[i], sizeof(double) * static_cast<size_t>(cl));
        for (int i = 0; i < rr && cr > 0; ++i)
            std::memcpy(block[rowR + i] + colR, right->mat[i], sizeof(double) * static_cast<size_t>(cr));
    }
    SetMatrixResult(left, block, rows, cols);
}

// Text and length of a string operand, or the one character of an int.
struct Piece {
    const char *text;
    size_t length;
    char byte;
};

Piece PieceOf(const YvValue *v)
{
    Piece p{};
    if (IsString(v)) {
        p.text = v->str;
        p.length = v->w1 > 0 && v->str ? static_cast<size_t>(v->w1) : 0;
    } else {
        p.byte = static_cast<char>(static_cast<unsigned char>(v->w1 & 0xFF));
        p.text = &p.byte;
        p.length = 1;
    }
    return p;
}

void CatStrings(YvValue *left, const YvValue *right)
{
    Piece a = PieceOf(left), b = PieceOf(right);
    if (a.length + b.length > static_cast<size_t>(INT32_MAX) || !YvMemoryFits(a.length + b.length + 1))
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    // A string the left operand owns is a temporary (a call's result, an
    // earlier concatenation): it grows in place, with room for the next.
    if (IsString(left) && (left->type & YVF_OWNED) && left->str) {
        auto *s = static_cast<char *>(ReserveRoom(left->str, static_cast<int64_t>(a.length + b.length + 1), 1));
        if (!s)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        if (b.length)
            std::memcpy(s + a.length, b.text, b.length);
        s[a.length + b.length] = '\0';
        left->str = s;
        left->w1 = static_cast<int32_t>(a.length + b.length);
        return;
    }
    auto *s = static_cast<char *>(std::malloc(a.length + b.length + 1));
    if (!s)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    if (a.length)
        std::memcpy(s, a.text, a.length);
    if (b.length)
        std::memcpy(s + a.length, b.text, b.length);
    s[a.length + b.length] = '\0';
    YvRunFreeByValue(left);
    YvValue v{};
    v.type = YVT_STRING | YVF_OWNED;
    v.w1 = static_cast<int32_t>(a.length + b.length);
    v.str = s;
    *left = v;
}

// An owning copy of one element record (the source keeps its content).
YvValue CopiedElement(const YvValue &e)
{
    YvValue copy = e;
    copy.type &= ~YVF_OWNED;
    MakeByValue(&copy);
    return copy;
}

// Puts the elements of array src into out: moved when src owns them,
// copied otherwise. Afterwards src owns nothing.
void TakeElements(YvValue *out, YvValue *src)
{
    int n = src->w1;
    bool owns = (src->type & YVF_OWNED) != 0;
    if (owns && !(src->type & YVF_INDEX)) {
        if (n > 0)
            std::memcpy(out, src->arr, sizeof(YvValue) * static_cast<size_t>(n));
        std::free(src->arr);
        src->arr = nullptr;
        src->w1 = 0;
        src->type &= ~YVF_OWNED;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = CopiedElement(src->arr[i]);
    if (owns)
        FreeByValue(src); // the element blocks of an indexed array
}

// The right operand of an array concatenation from out on: an array's
// elements taken, an owned value moved, any other value copied (and no
// longer constant).
void PutRight(YvValue *out, YvValue *right, bool rightIsArray)
{
    if (rightIsArray) {
        TakeElements(out, right);
    } else if (right->type & YVF_OWNED) {
        *out = *right;
        right->type &= ~YVF_OWNED;
    } else {
        *out = CopiedElement(*right);
        out->type &= ~YVF_CONST;
    }
}

void CatArrays(YvValue *left, YvValue *right)
{
    if (!IsArray(left))
        castToArray(left);
    bool rightIsArray = IsArray(right);
    int countR = rightIsArray ? right->w1 : 1;
    if (countR <= 0)
        return;
    int countL = left->w1 > 0 ? left->w1 : 0;
    int count = SumOrRaise(countL, countR);
    size_t bytes = 0;
    auto *block = YvMemoryFor(count, sizeof(YvValue), &bytes) ? static_cast<YvValue *>(std::calloc(1, bytes)) : nullptr;
    if (!block)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    TakeElements(block, left);
    PutRight(block + countL, right, rightIsArray);
    YvValue v{};
    v.type = YVT_ARRAY | YVF_OWNED;
    v.w1 = count;
    v.arr = block;
    *left = v;
}

// ---- Appends in place ----------------------------------------------------
//
// "a = a ~ b", "a ~= b", "r = r | row" and chains such as "a = a ~ x ~ y"
// load the variable's value as a left operand that shares its storage, and
// store the result back when the chain ends. When the variable owns that
// storage and the code between the load and the store only computes the
// right operands from other variables and constants, nothing can see the
// old value after the store, so the storage is grown in place (with room to
// spare, as a dynamic array grows) and the store is done here: the variable
// holds the same value the copies would have made, and appending n times
// costs linear time instead of quadratic.
//
// Within a chain the variable keeps its old size until the last append: the
// appends before it write past its end, so a chain that fails part-way
// leaves the variable as it was. A string's terminating byte stays in place
// meanwhile, and the last append puts back the character it covers. When a
// chain fails, the elements an array has waiting past its end are freed
// where the run's error is caught (YvRunDropFailedAppends).
//
// A chain may also call functions between its appends ("s = s ~ " " ~
// sprint(x)") when the variable is a local or an argument whose address the
// running function never takes (no called function can reach it then), or
// a global that no code changes in part: a called function that reads it
// sees its old value.

// Instructions looked at past a concatenation for the store that ends its
// chain.
constexpr int kChainLookahead = 64;

// Instructions that push a slot, and loads, which overwrite the top one.
bool IsPush(int op) { return op == YVOP_PSH || op == YVOP_PBP || op == YVOP_PAP; }
bool IsLoad(int op)
{
    return op == YVOP_LBP || op == YVOP_LAP || op == YVOP_LOD || op == YVOP_LIT || op == YVOP_LTI || op == YVOP_LTD;
}

// Operators that compute a value from their operands only: they neither
// read nor change a variable nor read on in the code.
bool IsPlainOperator(int op)
{
    if (IsBinaryOperator(op))
        return true;
    switch (op) {
    case YVTK_UMINUS:
    case YVTK_NOT:
    case YVTK_TRANSPOSE:
    case YVTK_DOTTRANSPOSE:
    case YVTK_XTX:
    case YVTK_ARRAY:
    case YVTK_DOUBLE:
    case YVTK_INT:
    case YVTK_MATRIX:
    case YVTK_STRING:
    case YVTK_INT2DBL:
    case kOpWrapArray:
    case kOpScalarToMatrix:
        return true;
    default:
        return false;
    }
}

// The variable an instruction loads, pushes or stores; null for others.
YvValue *VariableOf(const PcodeInstr &in)
{
    switch (in.op) {
    case YVOP_LBP:
    case YVOP_PBP:
    case YVOP_SBP:
        return &pvBP[in.arg];
    case YVOP_LAP:
    case YVOP_PAP:
    case YVOP_SAP:
        return &pvAP[in.arg];
    case YVOP_LOD:
    case YVOP_STO:
        return in.arg >= 0 && in.arg < YvGetSymTabCount() ? &YvRunGlobal(in.arg)->val : nullptr;
    default:
        return nullptr;
    }
}

// Where the value of the concatenation running at pc goes.
struct Chain {
    YvValue *target = nullptr; // the variable stored into when the chain ends
    int next = -1;             // the chain's next concatenation; -1: the store follows
    bool calls = false;        // a call lies between the concatenation and the store
    int storeOp = 0;           // the store's instruction, and its operand
    int storeArg = 0;
    bool nextMayAdd = false; // the next concatenation is a $+, which adds unless both are strings
    uint8_t casts = 0;       // the casts the chain's value passes (kCasts...)
};

// Casts a chain's value may pass between its concatenations (the GAUSS
// dialect's operands of "~", "|" and "$|"): they leave the value as it is
// when it is not a string, and when it is an array.
constexpr uint8_t kCastsStrings = 1; // a string to a number
constexpr uint8_t kCastsToArray = 2; // anything to an array

// Facts about each instruction of the running code, kept while it stays the
// same: another program may come at the same address with the same length
// (a new run, #new at a prompt), so the code's epoch is part of the key.
template <class T>
struct CodeFacts {
    const PcodeInstr *code = nullptr;
    int32_t epoch = 0;
    std::vector<T> at;

    // Makes the table hold count facts of code, each `blank` when the code
    // is not the one they were kept for; false when memory runs out.
    [[gnu::always_inline]] bool For(const PcodeInstr *c, int count, const T &blank)
    {
        if (code == c && epoch == YvRunCodeEpoch() && at.size() == static_cast<size_t>(count))
            return true;
        return Renew(c, count, blank);
    }

    [[gnu::noinline]] bool Renew(const PcodeInstr *c, int count, const T &blank)
    {
        try {
            at.assign(static_cast<size_t>(count), blank);
        } catch (const std::bad_alloc &) {
            code = nullptr;
            at.clear();
            return false;
        }
        code = c;
        epoch = YvRunCodeEpoch();
        return true;
    }
};

// Whether no code of the running function takes the address of the local
// or argument that the store instruction `store` at index at assigns: no
// called function can reach that variable then. The answer for each store
// is kept for the code it was found in.
bool OutOfCallsReach(const PcodeInstr *code, int count, int at)
{
    // A line typed at the debugger's prompt that took the address of a
    // local or an argument may have handed it to any function. (Chains
    // waiting when the debugger stops are settled before it reads a line.)
    if (YvRunTypedTookAddress() || pvAP <= pvStack || YvValType(pvAP - 1) != YVT_FUNCTION)
        return false;
    static CodeFacts<int8_t> s_known; // per store: 0 not looked at, 1 out of reach, 2 not
    if (!s_known.For(code, count, 0))
        return false;
    int8_t &known = s_known.at[static_cast<size_t>(at)];
    if (known == 0) {
        const bool argument = code[at].op == YVOP_SAP;
        known = FYvRunOutOfCallsReach(code, count, pvAP[-1].w2, at, argument, code[at].arg) ? 1 : 2;
    }
    return known == 1;
}

// Whether no code of the program stores into a part of the global that the
// store instruction `at` assigns (an indexed store begins with the
// global's load and "XRS 1") or takes its address: a called function then
// changes the global only by assigning it whole, which first gives a chain
// waiting past its end a value of its own (YvRunSettleAppendsOf). Reading
// it is safe: it keeps its old size while the chain's appends wait. The
// answer for each store is kept for the code it was found in.
bool OutOfPartStores(const PcodeInstr *code, int count, int at)
{
    static CodeFacts<int8_t> s_known; // per store: 0 not looked at, 1 no part stores, 2 some
    if (!s_known.For(code, count, 0))
        return false;
    int8_t &known = s_known.at[static_cast<size_t>(at)];
    if (known == 0) {
        const int global = code[at].arg;
        known = 1;
        for (int k = 0; k + 1 < count && known == 1; ++k) {
            const PcodeInstr &in = code[k], &next = code[k + 1];
            if ((in.op == YVOP_LOD && in.arg == global && next.op == YVOP_XRS && next.arg == 1) ||
                (in.op == YVOP_OPR && in.arg == YVTK_AMP && next.op == YVOP_LOD && next.arg == global))
                known = 2;
        }
    }
    return known == 1;
}

// Which variable an instruction loads, pushes or stores, for telling two
// instructions that name the same one: its kind and index; -1 for others.
int64_t VariableKey(const PcodeInstr &in)
{
    int64_t kind;
    switch (in.op) {
    case YVOP_LBP:
    case YVOP_PBP:
    case YVOP_SBP:
        kind = 1;
        break;
    case YVOP_LAP:
    case YVOP_PAP:
    case YVOP_SAP:
        kind = 2;
        break;
    case YVOP_LOD:
    case YVOP_STO:
        kind = 3;
        break;
    default:
        return -1;
    }
    return kind << 32 | static_cast<uint32_t>(in.arg);
}

// What the code after a concatenation tells of its chain, whatever runs it.
struct ChainShape {
    int32_t store = -1; // index of the store that ends the chain; -1: none, -2: not looked at
    int32_t next = -1;  // the chain's next concatenation; -1: the store follows
    bool calls = false; // a call lies between the concatenation and the store
    uint8_t casts = 0;  // the casts the chain's value passes (kCasts...)
};

// Follows the code after the concatenation at pc while its value stays the
// left operand of further concatenations and the instructions in between
// only load other variables and constants, apply plain operators and
// functions of the value on top, and call functions. The chain's value
// itself may pass only the casts that keep the value of a concatenation
// (kCasts...). No store is found when the chain does not end in a plain
// store within reach or when the code in between reads the variable stored
// into. An indexed or member store counts only right after a single
// concatenation: its target is read from the stack then.
ChainShape ShapeAt(const PcodeInstr *code, int count, int pc)
{
    // A chain of $~ holds no other concatenation, nor another chain a $~.
    const bool rows = code[pc].op == YVOP_OPR && code[pc].arg == YVTK_G_STRTILDE;
    int depth = 0; // temporaries above the slot that holds the chain's value
    int next = -1;
    bool calls = false;
    uint8_t casts = 0;
    int end = pc + 1 + kChainLookahead < count ? pc + 1 + kChainLookahead : count;
    for (int k = pc + 1; k < end; ++k) {
        const PcodeInstr in = code[k];
        if (IsPush(in.op)) {
            ++depth;
            continue;
        }
        if (IsLoad(in.op)) {
            if (depth == 0)
                return {};
            continue;
        }
        switch (in.op) {
        case YVOP_STO:
        case YVOP_SBP:
        case YVOP_SAP: {
            if (depth != 0)
                return {};
            const int64_t target = VariableKey(in);
            for (int j = pc + 1; j < k; ++j)
                if (VariableKey(code[j]) == target)
                    return {};
            return {k, next, calls, casts};
        }
        case YVOP_XST: // an indexed or member store right after the concatenation
        case YVOP_SMP:
            if (k != pc + 1 || depth != 0)
                return {};
            return {k, -1, false, 0};
        case YVOP_CAL: // the function below its arguments becomes the result
            if (in.arg < 0 || depth - in.arg < 1)
                return {};
            depth -= in.arg;
            calls = true;
            break;
        case YVOP_NTP: // an array literal's empty array
            if (in.arg != YVT_ARRAY || depth < 2)
                return {};
            --depth;
            break;
        case YVOP_FNI:
            if (depth == 0) {
                if (in.arg != YVFN_STRING_TO_DOUBLE)
                    return {};
                casts |= kCastsStrings;
            }
            break;
        case YVOP_OPR:
            if (!IsPlainOperator(in.arg))
                return {};
            if (depth == 0) {
                if (in.arg != YVTK_ARRAY)
                    return {};
                casts |= kCastsToArray;
                break;
            }
            if (IsBinaryOperator(in.arg) && --depth == 0) {
                if (rows ? in.arg != YVTK_G_STRTILDE
                         : in.arg != YVTK_TILDE && in.arg != YVTK_BAR && in.arg != YVTK_G_STRPLUS)
                    return {};
                if (next < 0)
                    next = k;
            }
            break;
        default:
            return {};
        }
    }
    return {};
}

// The chain of the concatenation running at pc: its target is null when
// the chain has no store (above) or when it calls a function that might
// reach the local or argument stored into, or a global that some code
// changes in part. A called function may read a global: it sees the value
// the global had before the chain, and a store into it first gives the
// chain's value its own copy (YvRunSettleAppendsOf). The shape of each
// chain is kept for the code it was found in.
Chain FollowChain(int pc)
{
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    if (!code || pc < 0 || pc >= count)
        return {};
    static CodeFacts<ChainShape> s_shapes;
    constexpr int32_t kNotLookedAt = -2;
    if (!s_shapes.For(code, count, ChainShape{kNotLookedAt}))
        return {};
    ChainShape &known = s_shapes.at[static_cast<size_t>(pc)];
    if (known.store == kNotLookedAt)
        known = ShapeAt(code, count, pc);
    const ChainShape shape = known;
    if (shape.store < 0)
        return {};
    const PcodeInstr store = code[shape.store];
    // Lines typed at the debugger's prompt are part of the code: their
    // stores into part of a global count as the program's.
    if (shape.calls &&
        (store.op == YVOP_STO ? !OutOfPartStores(code, count, shape.store)
                              : !OutOfCallsReach(code, count, shape.store)))
        return {};
    Chain chain{VariableOf(store), shape.next, shape.calls, static_cast<int>(store.op), store.arg};
    chain.casts = shape.casts;
    chain.nextMayAdd = shape.next >= 0 && code[shape.next].arg == YVTK_G_STRPLUS;
    return chain;
}

// A chain's next concatenation, whose left operand has the size the
// variable will have once the chain ends. The variable keeps its own size
// meanwhile; a string's character at that size is held here while a
// terminating byte covers it.
struct PendingAppend {
    const YvValue *target = nullptr;
    int pc = -1;
    int32_t w1 = 0, w2 = 0;       // the left operand's size
    int32_t varW1 = 0, varW2 = 0; // the variable's
    bool held = false;
    char heldByte = 0;
    int32_t slot = 0; // the stack slot of the chain's value, from the stack's first
    // A chain of $~: the chain's own table of w1 rows, which its value in
    // the slot refers to without owning it. Row i below varW1 refers to row
    // i of the variable, whose elements past its own count wait for the
    // chain; the rows past the variable's own are the table's.
    YvValue *rows = nullptr;
};

// The chains under way, innermost last: a chain that calls functions waits
// while the functions' own chains run. A chain that failed leaves its entry
// behind until the error is caught; it can match no later chain, whose left
// operand then is the variable's own value.
std::vector<PendingAppend> s_pending;
// Entries left behind by failed chains are few; past this many, no chain
// waits in place.
constexpr size_t kMaxPending = 4096;

// Whether a chain may start to wait: room for its entry is there.
[[gnu::always_inline]] inline bool RoomForPending()
{
    try {
        s_pending.reserve(s_pending.size() + 1);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return s_pending.size() < kMaxPending;
}

// Takes the entry of the chain whose next concatenation runs at pc with the
// variable var and its value in the slot `left` out of the list, with every
// entry above it. The same chain run again by a called function, on the same
// variable, has its value in a slot above.
[[gnu::always_inline]] inline bool TakePending(const YvValue *var, int pc, const YvValue *left, PendingAppend *out)
{
    const ptrdiff_t slot = left - pvStack;
    for (size_t k = s_pending.size(); k-- > 0;) {
        const PendingAppend &p = s_pending[k];
        if (p.target == var && p.pc == pc && p.slot == slot) {
            *out = p;
            if (k + 1 < s_pending.size())
                YvRunDropFailedAppends(k + 1);
            s_pending.pop_back();
            return true;
        }
    }
    return false;
}

// The first pointer of a value: where a matrix, a string or an array keeps
// its storage, and a reference its target, for telling whether two share it.
const void *Storage(const YvValue *v) { return v->p1; }

// Appends right to the r x c matrix var; false when the shapes do not
// allow it in place (the general path then does it). Columns beside several
// rows move the rows within the block, so they are appended only when
// `alone` (no append of the chain waits past the variable's end).
bool AppendMatrix(bool horizontal, YvValue *var, YvValue *right, bool alone)
{
    int r = var->w1, c = var->w2;
    if (r < 1 || c < 1 || !var->mat || (horizontal && r != 1 && !alone))
        return false;
    bool scalar = IsScalar(right);
    if (!scalar && !(IsMatrix(right) && right->mat && right->w1 >= 1 && right->w2 >= 1))
        return false;
    int rr = scalar ? (horizontal ? r : 1) : right->w1, cr = scalar ? (horizontal ? 1 : c) : right->w2;
    if (horizontal ? rr != r : cr != c)
        return false;
    int64_t rows = horizontal ? r : int64_t{r} + rr, cols = horizontal ? int64_t{c} + cr : c;
    if (rows > INT32_MAX || cols > INT32_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    double **m = var->mat;
    bool grown = MatGrowBlock(&m, r, c, static_cast<int>(rows), static_cast<int>(cols));
    var->mat = m;
    if (!grown)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    var->w1 = static_cast<int>(rows);
    var->w2 = static_cast<int>(cols);
    if (scalar) {
        double x = ScalarValue(right);
        if (horizontal) {
            for (int i = 0; i < r; ++i)
                m[i][c] = x;
        } else {
            for (int j = 0; j < cr; ++j)
                m[r][j] = x;
        }
    } else if (horizontal) {
        for (int i = 0; i < r; ++i)
            std::memcpy(m[i] + c, right->mat[i], sizeof(double) * static_cast<size_t>(cr));
    } else {
        for (int i = 0; i < rr; ++i)
            std::memcpy(m[r + i], right->mat[i], sizeof(double) * static_cast<size_t>(c));
    }
    return true;
}

// Appends right to the string var, which has length `at` so far. waiting:
// the variable keeps its length, and pending holds the character that its
// terminating byte covers.
bool AppendString(YvValue *var, const YvValue *right, bool waiting, PendingAppend *pending)
{
    if (!(IsString(right) || YvValType(right) == YVT_INT))
        return false;
    Piece b = PieceOf(right);
    size_t length = var->w1 > 0 && var->str ? static_cast<size_t>(var->w1) : 0;
    if (!var->str || length + b.length > static_cast<size_t>(INT32_MAX))
        return false;
    auto *s = static_cast<char *>(ReserveRoom(var->str, static_cast<int64_t>(length + b.length + 1), 1));
    if (!s)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    var->str = s;
    if (b.length)
        std::memcpy(s + length, b.text, b.length);
    if (waiting) {
        const size_t own = static_cast<size_t>(pending->varW1);
        if (!pending->held && length + b.length > own) {
            pending->heldByte = s[own];
            pending->held = true;
            s[own] = '\0';
        }
    } else {
        s[length + b.length] = '\0';
    }
    var->w1 = static_cast<int32_t>(length + b.length);
    return true;
}

bool AppendArray(YvValue *var, YvValue *right)
{
    if (!var->arr || var->w1 < 1)
        return false;
    bool rightIsArray = IsArray(right);
    if (rightIsArray && (right->type & YVF_INDEX))
        return false;
    int countR = rightIsArray ? right->w1 : 1;
    if (countR <= 0)
        return false;
    int countL = var->w1;
    int count = SumOrRaise(countL, countR);
    auto *block = static_cast<YvValue *>(ReserveRoom(var->arr, count, sizeof(YvValue)));
    if (!block)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    var->arr = block;
    // Cleared first: an error while copying then leaves ints, not stale records.
    for (int i = countL; i < count; ++i) {
        block[i] = YvValue{};
        block[i].type = YVT_INT;
    }
    var->w1 = count;
    PutRight(block + countL, right, rightIsArray);
    return true;
}

// A chain of $~ ends: the elements that wait past the ends of the
// variable's rows for it are freed where the rows are still the ones the
// chain grew, and so are the chain's own rows and table.
void DropWaitingRows(YvValue *var, const PendingAppend &pending)
{
    YvValue *rows = pending.rows;
    const bool same = var->type == (YVT_ARRAY | YVF_OWNED) && var->arr;
    for (int i = 0; i < pending.w1; ++i) {
        if (i >= pending.varW1) {
            FreeByValue(&rows[i]);
            continue;
        }
        if (!same || i >= var->w1 || !IsArray(&var->arr[i]) || var->arr[i].arr != rows[i].arr)
            continue;
        for (int k = var->arr[i].w1; k < rows[i].w1; ++k) {
            FreeByValue(&rows[i].arr[k]);
            rows[i].arr[k] = YvValue{};
            rows[i].arr[k].type = YVT_INT;
        }
    }
    std::free(rows);
}

// Frees the elements of an array that wait past its end for the chain of
// `pending`, when the variable is still as the chain left it.
void DropWaitingElements(YvValue *var, const PendingAppend &pending)
{
    if (pending.rows) {
        DropWaitingRows(var, pending);
        return;
    }
    if (var->type != (YVT_ARRAY | YVF_OWNED) || var->w1 != pending.varW1 || pending.w1 <= pending.varW1 || !var->arr)
        return;
    for (int i = pending.varW1; i < pending.w1; ++i) {
        FreeByValue(&var->arr[i]);
        var->arr[i] = YvValue{};
        var->arr[i].type = YVT_INT;
    }
}

// The chain's value in left, whose appends wait past the end of the
// variable var, as a value of its own: an owned copy (a string's with the
// covered character in place), and an array's elements past the variable's
// end freed. The general path then goes on with it, or the variable is
// assigned without taking it along.
void SettleWaiting(YvValue *left, YvValue *var, const PendingAppend &pending)
{
    if (pending.rows) {
        // The rows of a chain of $~ copied whole, from the variable's
        // blocks and the chain's own.
        if (left <= pvSP && left->type == YVT_ARRAY && left->arr == pending.rows && left->w1 == pending.w1) {
            YvValue copy = *left;
            MakeByValue(&copy);
            *left = copy;
        }
        DropWaitingRows(var, pending);
        return;
    }
    YvValue copy = *left;
    copy.type &= ~YVF_OWNED;
    MakeByValue(&copy);
    if (pending.held)
        copy.str[pending.varW1] = pending.heldByte;
    *left = copy;
    DropWaitingElements(var, pending);
}

// An int index of a whole number, as an indexed store takes it.
bool WholeIndex(const YvValue *index, int *i)
{
    if (YvValType(index) == YVT_INT) {
        *i = index->w1;
        return true;
    }
    if (YvValType(index) != YVT_DOUBLE || !(index->d >= INT32_MIN && index->d <= INT32_MAX))
        return false;
    *i = static_cast<int>(index->d);
    return *i == index->d;
}

// The record that the indexed or member store right after the
// concatenation at `left` assigns: an element of an array, the variable a
// reference refers to, or an object's member. Null for any other store, and
// where the store would fail (it then reports the error as before).
YvValue *StoredRecord(const Chain &chain, YvValue *left)
{
    if (chain.storeOp == YVOP_SMP)
        return left - 1 >= pvStack ? YvRunMemberRecord(left - 1, chain.storeArg) : nullptr;
    if (chain.storeOp != YVOP_XST || left - 2 < pvStack)
        return nullptr;
    YvValue *target = left - 2;
    int i = 0;
    if (YvValType(target) != YVT_ARRAY || !WholeIndex(left - 1, &i))
        return nullptr;
    if (YvValIsAddress(target))
        return i == 0 && target->w1 == 1 ? target->ref : nullptr;
    if ((target->type & (YVF_INDEX | YVF_CONST)) || !target->arr || i < 0 || i >= target->w1)
        return nullptr;
    return &target->arr[i];
}

// Whether a stack slot other than `except` reads storage, itself or
// through the element records of an array made by indexing.
bool SlotReads(const YvValue *s, const void *storage);

[[gnu::noinline]] bool ElementsRead(const YvValue *s, const void *storage)
{
    for (int k = 0; k < s->w1; ++k)
        if (SlotReads(&s->arr[k], storage))
            return true;
    return false;
}

[[gnu::always_inline]] inline bool SlotReads(const YvValue *s, const void *storage)
{
    if (!YvRunSlotShares(s))
        return false;
    if (s->p1 == storage)
        return true;
    return YvValType(s) == YVT_ARRAY && (s->type & YVF_INDEX) && !YvValIsAddress(s) && ElementsRead(s, storage);
}

bool StackReads(const void *storage, const YvValue *except)
{
    for (const YvValue *s = pvStack; s <= pvSP; ++s)
        if (s != except && SlotReads(s, storage))
            return true;
    return false;
}

// The append in place described above; false when it does not apply.
// Stores into an element, a referenced variable or a member take the grown
// value from the record into the left operand, as an owned result, and the
// store that follows moves it back.
bool AppendInPlace(int op, YvValue *left, YvValue *right)
{
    // A member's value comes with the member's flags.
    uint32_t type = left->type & ~kMemberFlags;
    if ((type != YVT_MATRIX && type != YVT_STRING && type != YVT_ARRAY) || YvValType(right) == YVT_RANGE ||
        right != pvSP || left != pvSP - 1)
        return false;
    Chain chain = FollowChain(s_iPcode);
    YvValue *var = chain.target;
    const bool record = !var && chain.storeOp != 0;
    if (record) {
        var = StoredRecord(chain, left);
        if (!var || (var->type & ~kMemberFlags) != (type | YVF_OWNED) || Storage(var) != Storage(left) ||
            Storage(right) == Storage(var) || var->w1 != left->w1 || var->w2 != left->w2 ||
            StackReads(Storage(var), left))
            return false;
        bool done = false;
        if (type == YVT_MATRIX)
            done = IsNumeric(right) && AppendMatrix(op == YVTK_TILDE, var, right, true);
        else if (type == YVT_STRING)
            done = AppendString(var, right, false, nullptr);
        else
            done = AppendArray(var, right);
        if (!done)
            return false;
        *left = *var;
        left->type &= ~kMemberFlags;
        YvValue hole{};
        hole.type = YVT_INT | (var->type & kMemberFlags);
        *var = hole;
        return true;
    }
    if (!var || var->type != (type | YVF_OWNED) || Storage(var) != Storage(left))
        return false;
    PendingAppend pending;
    const bool continues = TakePending(var, s_iPcode, left, &pending);
    if (continues && (pending.w1 != left->w1 || pending.w2 != left->w2))
        return false; // not the value the chain left
    // The right operand may be the variable's own value (a function's
    // result that reads a global). A $+ that may add instead would find an
    // append waiting past the variable's end: such a chain goes the general
    // way, unless it is a string's (a string added to anything fails before
    // it reads the text). A cast on the way must leave the value as it is.
    if ((continues && (pending.varW1 != var->w1 || pending.varW2 != var->w2)) || Storage(right) == Storage(var) ||
        (chain.nextMayAdd && type != YVT_STRING) || ((chain.casts & kCastsStrings) && type == YVT_STRING) ||
        ((chain.casts & kCastsToArray) && type != YVT_ARRAY)) {
        if (continues)
            SettleWaiting(left, var, pending);
        return false;
    }
    if (!continues) {
        // A slot below that still holds the value (an operand of a caller
        // waiting for this call) must keep reading the storage as it is.
        if (var->w1 != left->w1 || var->w2 != left->w2 ||
            YvRunStorageShared(Storage(var), var >= pvStack && var < left ? var + 1 : pvStack, pvSP, left))
            return false;
        pending = PendingAppend{var, -1, 0, 0, var->w1, var->w2};
        pending.slot = static_cast<int32_t>(left - pvStack);
    }
    // Whether the chain goes on waiting past the variable's end.
    const bool wait = chain.next >= 0;
    if (wait && !continues && !RoomForPending())
        return false;
    // The append works on the variable at the chain's size so far.
    var->w1 = left->w1;
    var->w2 = left->w2;
    bool done = false;
    if (type == YVT_MATRIX)
        done = IsNumeric(right) && AppendMatrix(op == YVTK_TILDE, var, right, !wait && !continues);
    else if (type == YVT_STRING)
        done = AppendString(var, right, wait, &pending);
    else
        done = AppendArray(var, right);
    if (!done) {
        var->w1 = pending.varW1;
        var->w2 = pending.varW2;
        if (continues)
            SettleWaiting(left, var, pending); // the general path goes on with it
        return false;
    }
    if (chain.next < 0 && pending.held) {
        // The last append: the covered character comes back.
        var->str[pending.varW1] = pending.heldByte;
    }
    // What the store leaves on the stack: the stored value, not owned.
    *left = *var;
    left->type &= ~YVF_OWNED;
    if (chain.next < 0) {
        ++s_iPcode;
        return true;
    }
    if (wait) {
        var->w1 = pending.varW1;
        var->w2 = pending.varW2;
        pending.pc = chain.next;
        pending.w1 = left->w1;
        pending.w2 = left->w2;
        s_pending.push_back(pending);
    }
    return true;
}

} // namespace

bool YvRunReserveAppends(YvValue *var, int64_t more, int columns, const YvValue *chain)
{
    const uint32_t type = var->type & ~YVF_OWNED;
    if (!(var->type & YVF_OWNED) || (type != YVT_MATRIX && type != YVT_STRING && type != YVT_ARRAY) || more < 1 ||
        YvRunStorageShared(Storage(var), var >= pvStack && var < chain ? var + 1 : pvStack, pvSP, chain))
        return false;
    // Rows grow a matrix's first dimension, everything else the one it
    // has.
    const bool rows = type == YVT_MATRIX && columns > 0;
    if (rows && (var->w2 != columns || more % columns != 0))
        return false;
    const int64_t size = type != YVT_MATRIX || rows ? var->w1 : var->w2;
    const int64_t added = rows ? more / columns : more;
    if (!var->p1 || size + added > INT32_MAX)
        return false;
    switch (type) {
    case YVT_MATRIX: {
        if (size < 1 || (!rows && var->w1 != 1))
            return false;
        double **m = var->mat;
        const int r = var->w1, c = var->w2;
        const bool grown = rows ? MatGrowBlock(&m, r, c, static_cast<int>(r + added), c)
                                : MatGrowBlock(&m, 1, c, 1, static_cast<int>(c + added));
        var->mat = m;
        return grown;
    }
    case YVT_STRING: {
        if (size < 0)
            return false;
        void *s = ReserveRoom(var->str, size + more + 1, 1);
        if (s)
            var->str = static_cast<char *>(s);
        return s != nullptr;
    }
    default: {
        if (size < 1)
            return false;
        void *block = ReserveRoom(var->arr, size + more, sizeof(YvValue));
        if (block)
            var->arr = static_cast<YvValue *>(block);
        return block != nullptr;
    }
    }
}

namespace {

// ---- Array literals ------------------------------------------------------
//
// "{x, y, ...}" is built element by element: "OPR }" makes the element an
// array of one and the "OPR |" after it appends that to the array being
// built. Taken together the element moves straight into the array's
// block, which the first element sizes for the whole literal.

// Instructions looked at for the elements of a literal still to come.
constexpr int kLiteralLookahead = 512;

// The elements that follow at k: each a push, the code of its value, "OPR }"
// and "OPR |". Counts as far as the code can be followed without running it.
int64_t ElementsFrom(const PcodeInstr *code, int count, int k)
{
    int64_t elements = 0;
    int end = k + kLiteralLookahead < count ? k + kLiteralLookahead : count;
    while (k < end && IsPush(code[k].op)) {
        int depth = 1;
        for (++k;; ++k) {
            if (k + 1 >= end)
                return elements;
            const PcodeInstr in = code[k];
            if (depth == 1 && in.op == YVOP_OPR && in.arg == kOpWrapArray && code[k + 1].op == YVOP_OPR &&
                code[k + 1].arg == YVTK_BAR)
                break;
            if (IsLoad(in.op) || in.op == YVOP_NUM)
                continue;
            if (IsPush(in.op)) {
                ++depth;
                continue;
            }
            switch (in.op) {
            case YVOP_CAL:
                depth -= in.arg;
                break;
            case YVOP_NTP:
                depth -= in.arg == YVT_ARRAY ? 1 : 2;
                break;
            case YVOP_OPR:
                if (!IsPlainOperator(in.arg))
                    return elements;
                if (IsBinaryOperator(in.arg))
                    --depth;
                break;
            default:
                return elements;
            }
            if (depth < 1)
                return elements;
        }
        ++elements;
        k += 2;
    }
    return elements;
}

} // namespace

size_t YvRunPendingAppends() { return s_pending.size(); }

void YvRunDropFailedAppends(size_t mark)
{
    while (s_pending.size() > mark) {
        const PendingAppend &p = s_pending.back();
        DropWaitingElements(const_cast<YvValue *>(p.target), p);
        s_pending.pop_back();
    }
}

namespace {

// Settles the chains waiting to append to var, or to any variable when var
// is null.
void SettleWaitingChains(const YvValue *var)
{
    for (size_t k = s_pending.size(); k-- > 0;) {
        const PendingAppend p = s_pending[k];
        if (var && p.target != var)
            continue;
        // The chain's value is still in its slot as the chain left it, or
        // the entry is one of a chain that failed.
        YvValue *target = const_cast<YvValue *>(p.target);
        YvValue *left = pvStack + p.slot;
        if (p.rows) {
            SettleWaiting(left, target, p);
            s_pending.erase(s_pending.begin() + static_cast<ptrdiff_t>(k));
            continue;
        }
        if (left > pvSP || (left->type & YVF_OWNED) || YvValType(left) != YvValType(target) ||
            Storage(left) != Storage(target) || left->w1 != p.w1 || left->w2 != p.w2 || target->w1 != p.varW1 ||
            target->w2 != p.varW2)
            continue;
        SettleWaiting(left, target, p);
        s_pending.erase(s_pending.begin() + static_cast<ptrdiff_t>(k));
    }
}

} // namespace

void YvRunSettleAppendsOf(YvValue *var) { SettleWaitingChains(var); }

YvValue *YvRunStoreTarget(const PcodeInstr &in)
{
    return in.op == YVOP_STO || in.op == YVOP_SBP || in.op == YVOP_SAP ? VariableOf(in) : nullptr;
}

bool YvRunSlotsRead(const void *storage, const YvValue *first, const YvValue *last)
{
    for (const YvValue *s = first; s <= last; ++s)
        if (SlotReads(s, storage))
            return true;
    return false;
}

void YvRunSettleAllAppends() { SettleWaitingChains(nullptr); }

YvValue *AppendLiteralElement(YvValue *top)
{
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    int pc = s_iPcode;
    YvValue *array = top - 1;
    if (!code || pc < 0 || pc + 1 >= count || code[pc].op != YVOP_OPR || code[pc].arg != kOpWrapArray ||
        code[pc + 1].op != YVOP_OPR || code[pc + 1].arg != YVTK_BAR || top != pvSP || array < pvStack ||
        array->type != (YVT_ARRAY | YVF_OWNED) || array->w1 < 0 || (array->w1 > 0) != (array->arr != nullptr))
        return nullptr;
    if (YvValType(top) == YVT_VECTOR)
        MaterialiseVector(top);
    int n = array->w1;
    int64_t room = int64_t{n} + 1;
    if (n == 0)
        room += ElementsFrom(code, count, pc + 2);
    if (room > INT32_MAX)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    size_t bytes = 0;
    YvValue *block = array->arr;
    if (!block) {
        block = YvMemoryFor(room, sizeof(YvValue), &bytes) ? static_cast<YvValue *>(std::malloc(bytes)) : nullptr;
    } else {
        block = static_cast<YvValue *>(ReserveRoom(block, room, sizeof(YvValue)));
    }
    if (!block)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    array->arr = block;
    // The element as the cast to an array of one makes it: owned and no
    // longer constant.
    YvValue element = *top;
    YvRunMakeByValue(&element);
    element.type &= ~YVF_CONST;
    block[n] = element;
    array->w1 = n + 1;
    *top = YvValue{};
    top->type = YVT_INT;
    ++s_iPcode;
    return array;
}

// ---- Rows of string arrays side by side ($~) ----------------------------
//
// Both operands are arrays of rows; row i of the result is row i of the
// left operand followed by row i of the right one, where a row is an array
// of elements, any other value is a row of that one element, and a missing
// row is a row of one empty string. "t = t $~ x" into a variable that owns
// its rows grows each row in place, under the rule of the appends above
// (the store follows at once, and no stack slot reads the variable or any
// of its rows), so that adding columns in a loop costs linear time; so does
// a chain "t = t $~ x $~ f(i)" (RowsChainStep).

namespace {

int RowLength(const YvValue *a, int i) { return i < a->w1 && IsArray(&a->arr[i]) ? a->arr[i].w1 : 1; }

YvValue EmptyString()
{
    auto *s = static_cast<char *>(std::malloc(1));
    if (!s)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    s[0] = '\0';
    YvValue v{};
    v.type = YVT_STRING | YVF_OWNED;
    v.str = s;
    return v;
}

// Owned copies of the elements of row i of a into out.
void CopyRow(YvValue *out, const YvValue *a, int i)
{
    if (i >= a->w1) {
        *out = EmptyString();
        return;
    }
    const YvValue &row = a->arr[i];
    if (!IsArray(&row)) {
        *out = CopiedElement(row);
        out->type &= ~YVF_CONST;
        return;
    }
    for (int k = 0; k < row.w1; ++k) {
        out[k] = CopiedElement(row.arr[k]);
        out[k].type &= ~YVF_CONST;
    }
}

YvValue *NewRecords(int64_t count)
{
    size_t bytes = 0;
    auto *block = YvMemoryFor(count, sizeof(YvValue), &bytes)
        ? static_cast<YvValue *>(std::calloc(1, bytes ? bytes : 1))
        : nullptr;
    if (!block)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    return block;
}

// The copies NewRowElements makes, owned here until they are moved into
// the rows: a step that fails before (out of memory) frees them as the
// error unwinds.
struct CopiedElements {
    std::vector<YvValue> values;
    bool moved = false;
    CopiedElements() = default;
    CopiedElements(const CopiedElements &) = delete;
    CopiedElements &operator=(const CopiedElements &) = delete;
    ~CopiedElements()
    {
        if (!moved)
            for (YvValue &v : values)
                FreeByValue(&v);
    }
};

// The new elements of each row of `left $~ right`: row i's from
// added[starts[i]] to added[starts[i + 1]], an empty string first where the
// left operand has no row i. Copied before any row changes, so that the
// right operand may read the rows that grow. starts holds rows + 1 entries.
[[gnu::always_inline]] inline void NewRowElements(const YvValue *right, int rowsL, int rows,
                                                  std::vector<YvValue> *added, std::vector<int> *starts)
{
    for (int i = 0; i < rows; ++i) {
        (*starts)[static_cast<size_t>(i)] = static_cast<int>(added->size());
        added->resize(added->size() + static_cast<size_t>(RowLength(right, i)) + (i >= rowsL ? 1 : 0));
        YvValue *out = added->data() + (*starts)[static_cast<size_t>(i)];
        if (i >= rowsL)
            *out++ = EmptyString();
        CopyRow(out, right, i);
    }
    (*starts)[static_cast<size_t>(rows)] = static_cast<int>(added->size());
}

// Whether the rows of var may grow in place: each an array that owns its
// elements, or (unless arraysOnly) a value of its own, and no stack slot
// reads any of them.
[[gnu::always_inline]] inline bool RowsGrowable(const YvValue *var, bool arraysOnly)
{
    for (int i = 0; i < var->w1; ++i) {
        const YvValue &row = var->arr[i];
        if (IsArray(&row)) {
            if ((row.type & (YVF_INDEX | YVF_OWNED)) != YVF_OWNED || !row.arr || row.w1 < 1 ||
                StackReads(Storage(&row), nullptr))
                return false;
        } else if (arraysOnly || ((row.type & YVF_OWNED) && StackReads(Storage(&row), nullptr))) {
            return false;
        }
    }
    return true;
}

// Whether the variable's rows are still the arrays whose blocks a chain of
// $~ grows.
bool SameRowBlocks(const YvValue *var, const PendingAppend &pending)
{
    if (!var->arr)
        return false;
    for (int i = 0; i < pending.varW1; ++i)
        if (var->arr[i].type != (YVT_ARRAY | YVF_OWNED) || var->arr[i].arr != pending.rows[i].arr)
            return false;
    return true;
}

// Whether a chain of $~ waits on var.
bool RowsWaitOn(const YvValue *var)
{
    for (const PendingAppend &p : s_pending)
        if (p.rows && p.target == var)
            return true;
    return false;
}

// A step of a chain of two or more $~ ("t = t $~ x $~ f(i)"), the rule of
// the appends above applied to rows. The variable's rows are arrays; each
// grows in its own block, the new elements waiting past the row's count,
// and the chain's value is a table of rows of its own that refers to those
// blocks with the counts the chain has reached (rows past the variable's
// are the table's). The variable keeps its rows and counts until the last
// step, which gives it the counts and the new rows: a function called in
// between reads its value before the chain, one that assigns it first gives
// the chain's value a copy of its own (YvRunSettleAppendsOf), and a chain
// that fails frees what waits (YvRunDropFailedAppends).
bool RowsChainStep(const Chain &chain, YvValue *var, YvValue *left, YvValue *right)
{
    PendingAppend pending;
    const bool continues = TakePending(var, s_iPcode, left, &pending);
    const bool last = chain.next < 0;
    if (continues) {
        if (left->type != YVT_ARRAY || left->arr != pending.rows || left->w1 != pending.w1 ||
            var->w1 != pending.varW1 || !SameRowBlocks(var, pending) || (right->type & YVF_INDEX) ||
            (chain.casts & kCastsStrings)) {
            SettleWaiting(left, var, pending); // the general path goes on with it
            return false;
        }
        // Back in the list while the step may fail.
        s_pending.push_back(pending);
    } else {
        if (last || Storage(var) != Storage(left) || Storage(right) == Storage(var) || var->w1 != left->w1 ||
            var->w1 < 1 || !var->arr || (right->type & YVF_INDEX) || (chain.casts & kCastsStrings) || RowsWaitOn(var))
            return false;
        const YvValue *first = var >= pvStack && var < left ? var + 1 : pvStack;
        if (YvRunStorageShared(Storage(var), first, pvSP, left) || !RowsGrowable(var, true) || !RoomForPending())
            return false;
        pending = PendingAppend{var, -1, 0, 0, var->w1, var->w2};
        pending.slot = static_cast<int32_t>(left - pvStack);
    }
    const int rowsL = left->w1, rowsR = right->w1 > 0 ? right->w1 : 0;
    const int rows = rowsL > rowsR ? rowsL : rowsR;
    const int own = pending.varW1;
    CopiedElements copies;
    std::vector<YvValue> &added = copies.values;
    std::vector<int> starts(static_cast<size_t>(rows) + 1);
    NewRowElements(right, rowsL, rows, &added, &starts);
    auto more = [&](int i) { return starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)]; };
    // Room first: each row's block grows (the variable's record follows
    // its block), then the chain's table, then the variable's for the last
    // step; the counts change after.
    YvValue *table = left->arr;
    for (int i = 0; i < rowsL; ++i) {
        auto *block =
            static_cast<YvValue *>(ReserveRoom(table[i].arr, int64_t{table[i].w1} + more(i), sizeof(YvValue)));
        if (!block)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        table[i].arr = block;
        if (i < own)
            var->arr[i].arr = block;
    }
    YvValue *chainRows = continues ? pending.rows : nullptr;
    if (!continues || rows > rowsL) {
        chainRows = static_cast<YvValue *>(ReserveRoom(chainRows, rows, sizeof(YvValue)));
        if (!chainRows)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        if (!continues) {
            // The variable's rows, referred to with their counts.
            for (int i = 0; i < rowsL; ++i) {
                chainRows[i] = var->arr[i];
                chainRows[i].type &= ~YVF_OWNED;
            }
        }
        for (int i = rowsL; i < rows; ++i) {
            chainRows[i] = YvValue{};
            chainRows[i].type = YVT_ARRAY | YVF_OWNED;
            chainRows[i].arr = NewRecords(more(i));
        }
        pending.rows = chainRows;
        if (continues)
            s_pending.back().rows = chainRows;
    }
    YvValue *varRows = var->arr;
    if (last && rows > own) {
        varRows = static_cast<YvValue *>(ReserveRoom(var->arr, rows, sizeof(YvValue)));
        if (!varRows)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        var->arr = varRows;
    }
    for (int i = 0; i < rows; ++i) {
        YvValue &row = chainRows[i];
        std::memcpy(row.arr + row.w1, added.data() + starts[static_cast<size_t>(i)],
                    sizeof(YvValue) * static_cast<size_t>(more(i)));
        row.w1 += more(i);
    }
    copies.moved = true;
    if (!last) {
        pending.pc = chain.next;
        pending.w1 = rows;
        if (continues)
            s_pending.back() = pending;
        else
            s_pending.push_back(pending);
        *left = YvValue{};
        left->type = YVT_ARRAY;
        left->w1 = rows;
        left->arr = chainRows;
        return true;
    }
    // The last step: the variable takes the counts and the chain's rows.
    s_pending.pop_back();
    for (int i = 0; i < rows; ++i) {
        if (i < own)
            varRows[i].w1 = chainRows[i].w1;
        else
            varRows[i] = chainRows[i];
    }
    std::free(chainRows);
    var->w1 = rows;
    // What the store leaves on the stack: the stored value, not owned.
    *left = *var;
    left->type &= ~YVF_OWNED;
    ++s_iPcode;
    return true;
}

bool RowsAppendInPlace(YvValue *left, YvValue *right)
{
    if (left->type != (YVT_ARRAY | YVF_OWNED) && left->type != YVT_ARRAY)
        return false;
    if (right != pvSP || left != pvSP - 1)
        return false;
    Chain chain = FollowChain(s_iPcode);
    YvValue *var = chain.target;
    if (!var || var->type != (YVT_ARRAY | YVF_OWNED))
        return false;
    // A chain of $~, and a single one while a chain waits on the variable
    // (which then takes the general path).
    if (chain.next >= 0 || (!s_pending.empty() && RowsWaitOn(var)))
        return RowsChainStep(chain, var, left, right);
    if (Storage(var) != Storage(left) || Storage(right) == Storage(var) || var->w1 != left->w1 || var->w1 < 1 ||
        !var->arr || (right->type & YVF_INDEX))
        return false;
    const YvValue *first = var >= pvStack && var < left ? var + 1 : pvStack;
    if (YvRunStorageShared(Storage(var), first, pvSP, left) || !RowsGrowable(var, false))
        return false;
    const int rowsL = var->w1, rowsR = right->w1 > 0 ? right->w1 : 0;
    const int rows = rowsL > rowsR ? rowsL : rowsR;
    // The new elements first, then room for them: until both are there the
    // variable's rows keep their contents and counts.
    CopiedElements copies;
    std::vector<YvValue> &added = copies.values;
    std::vector<int> starts(static_cast<size_t>(rows) + 1);
    NewRowElements(right, rowsL, rows, &added, &starts);
    auto *table = static_cast<YvValue *>(ReserveRoom(var->arr, rows, sizeof(YvValue)));
    if (!table)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    var->arr = table;
    std::vector<YvValue *> blocks(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const int more = starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)];
        if (i < rowsL && IsArray(&table[i])) {
            auto *block =
                static_cast<YvValue *>(ReserveRoom(table[i].arr, int64_t{table[i].w1} + more, sizeof(YvValue)));
            if (!block)
                YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
            table[i].arr = block;
            blocks[static_cast<size_t>(i)] = block;
        } else {
            blocks[static_cast<size_t>(i)] = NewRecords(int64_t{i < rowsL ? 1 : 0} + more);
        }
    }
    copies.moved = true;
    for (int i = 0; i < rows; ++i) {
        const int more = starts[static_cast<size_t>(i) + 1] - starts[static_cast<size_t>(i)];
        const YvValue *from = added.data() + starts[static_cast<size_t>(i)];
        YvValue *block = blocks[static_cast<size_t>(i)];
        if (i < rowsL && IsArray(&table[i])) {
            std::memcpy(block + table[i].w1, from, sizeof(YvValue) * static_cast<size_t>(more));
            table[i].w1 += more;
            continue;
        }
        int at = 0;
        if (i < rowsL)
            block[at++] = table[i]; // the row's one value moves into its array
        std::memcpy(block + at, from, sizeof(YvValue) * static_cast<size_t>(more));
        YvValue row{};
        row.type = YVT_ARRAY | YVF_OWNED;
        row.w1 = at + more;
        row.arr = block;
        table[i] = row;
    }
    var->w1 = rows;
    // What the store leaves on the stack: the stored value, not owned.
    *left = *var;
    left->type &= ~YVF_OWNED;
    ++s_iPcode;
    return true;
}

} // namespace

void opStrArrayCat(YvValue *left, YvValue *right)
{
    if (!IsArray(left))
        castToArray(left);
    if (!IsArray(right))
        castToArray(right);
    if (RowsAppendInPlace(left, right))
        return;
    const int rowsL = left->w1 > 0 ? left->w1 : 0, rowsR = right->w1 > 0 ? right->w1 : 0;
    const int rows = rowsL > rowsR ? rowsL : rowsR;
    YvValue *table = rows > 0 ? NewRecords(rows) : nullptr;
    for (int i = 0; i < rows; ++i) {
        const int a = RowLength(left, i), b = RowLength(right, i);
        YvValue *block = NewRecords(int64_t{a} + b);
        CopyRow(block, left, i);
        CopyRow(block + a, right, i);
        table[i].type = YVT_ARRAY | YVF_OWNED;
        table[i].w1 = a + b;
        table[i].arr = block;
    }
    YvRunFreeByValue(left);
    YvValue v{};
    v.type = YVT_ARRAY | YVF_OWNED;
    v.w1 = rows;
    v.arr = table;
    *left = v;
}

void opCat(int op, YvValue *left, YvValue *right)
{
    if (AppendInPlace(op, left, right))
        return;
    bool horizontal = op == YVTK_TILDE;
    if (IsScalar(left) && IsScalar(right)) {
        double a = ScalarValue(left), b = ScalarValue(right);
        YvRunValMatAlloc(left, horizontal ? 1 : 2, horizontal ? 2 : 1);
        left->mat[0][0] = a;
        if (horizontal)
            left->mat[0][1] = b;
        else
            left->mat[1][0] = b;
        return;
    }
    if (YvValType(left) == YVT_RANGE)
        castToMatrix(left, 1);
    if (YvValType(right) == YVT_RANGE)
        castToMatrix(right, 1);
    if (IsNumeric(left) && IsNumeric(right)) {
        if (IsScalar(left))
            ScalarToMatrix(horizontal, left, right);
        else if (IsScalar(right))
            ScalarToMatrix(horizontal, right, left);
        CatMatrices(horizontal, left, right);
        return;
    }
    if (IsString(left) || IsString(right)) {
        bool leftFits = IsString(left) || YvValType(left) == YVT_INT;
        bool rightFits = IsString(right) || YvValType(right) == YVT_INT;
        if (leftFits && rightFits) {
            CatStrings(left, right);
            return;
        }
        if (!(IsArray(left) && IsString(right)))
            badOpToken(op, left, right);
    }
    CatArrays(left, right);
}
