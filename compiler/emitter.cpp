// The p-code buffer and its emitter: peephole folding, jump chains, line
// instructions.
#include <algorithm>

#include "image/code_internal.h"
#include "image/stable_array.h"
#include "yvhost.h"
#include "yvscan.h"

namespace {

constexpr int kCodeInitial = 1250;
constexpr int kCodeGrowth = 5000;
constexpr size_t kCodeReserve = size_t(1) << 25;

struct CodeBuffer {
    StableArray<PcodeInstr> store;
    int count = 0;
    int capacity = 0;
    // Highest instruction index that a jump may land on; no instruction at
    // or after it is fused with one before it.
    int jumpTarget = 0;
};

CodeBuffer s_code;

PcodeInstr *Code() { return s_code.store.Data(); }

bool IsOp(int i, int op) { return i >= 0 && i < s_code.count && Code()[i].op == static_cast<uint32_t>(op); }

bool IsTranspose(int i)
{
    return IsOp(i, YVOP_OPR) && (Code()[i].arg == YVTK_TRANSPOSE || Code()[i].arg == YVTK_DOTTRANSPOSE);
}

// A short load sequence ending just before `end`.
struct SimpleObject {
    int start = 0;
    int end = 0;
    int kind = 0; // YVOP_PAP, YVOP_PBP or YVOP_LOD
    int operand = 0;
    bool hasMember = false;
    int member = 0;
};

// Finds the simple object that ends at `end`.  The strict form is a pushed
// operand (PAP, PBP, PSH LOD); the other form also allows the loads that
// overwrite the top slot (LAP, LBP, LOD).
bool MatchSimple(int end, bool strict, SimpleObject *obj)
{
    int i = end - 1;
    obj->end = end;
    obj->hasMember = false;
    if (IsOp(i, YVOP_LMP)) {
        obj->hasMember = true;
        obj->member = Code()[i].arg;
        --i;
    }
    if (i < 0)
        return false;
    const PcodeInstr &in = Code()[i];
    obj->operand = in.arg;
    switch (in.op) {
    case YVOP_PAP:
    case YVOP_PBP:
        obj->kind = static_cast<int>(in.op);
        obj->start = i;
        return true;
    case YVOP_LAP:
    case YVOP_LBP:
        if (strict)
            return false;
        obj->kind = in.op == YVOP_LAP ? YVOP_PAP : YVOP_PBP;
        obj->start = i;
        return true;
    case YVOP_LOD:
        obj->kind = YVOP_LOD;
        if (!strict) {
            obj->start = i;
            return true;
        }
        if (!IsOp(i - 1, YVOP_PSH))
            return false;
        obj->start = i - 1;
        return true;
    default:
        return false;
    }
}

bool SameObject(const SimpleObject &a, const SimpleObject &b)
{
    if (a.kind != b.kind || a.operand != b.operand)
        return false;
    if (a.hasMember || b.hasMember)
        return a.hasMember == b.hasMember && a.member == b.member;
    return true;
}

// Rewriting the code from `start` on is allowed only when no jump lands
// after start (a jump to start itself sees the rewritten code from its top).
bool MayRewriteFrom(int start) { return s_code.jumpTarget <= start; }

void Append(int op, int operand)
{
    Code()[s_code.count].op = static_cast<uint32_t>(op);
    Code()[s_code.count].arg = operand;
    ++s_code.count;
}

// Moves the instructions [from, end) down by one, over the one at from - 1.
void MoveDownOne(int from, int end) { std::copy(Code() + from, Code() + end, Code() + from - 1); }

// The product with its transpose forms: XY', X'X and their regroupings.
void EmitProduct()
{
    int last = s_code.count - 1;
    if (IsTranspose(last)) {
        SimpleObject b2, a2, b1;
        if (MatchSimple(last, true, &b2) && IsOp(b2.start - 1, YVOP_OPR) && Code()[b2.start - 1].arg == YVTK_MUL &&
            MatchSimple(b2.start - 1, true, &a2) && MatchSimple(a2.start, false, &b1) && SameObject(b1, b2) &&
            MayRewriteFrom(b1.start)) {
            // B A2 * B ' *  ->  B A2 B XY' *
            MoveDownOne(b2.start, b2.end);
            s_code.count = b2.end - 1;
            Append(YVOP_OPR, YVTK_XYT);
            Append(YVOP_OPR, YVTK_MUL);
            return;
        }
        if (MayRewriteFrom(last)) {
            Code()[last].arg = YVTK_XYT;
            return;
        }
        Append(YVOP_OPR, YVTK_MUL);
        return;
    }
    SimpleObject y, w, z;
    if (MatchSimple(s_code.count, true, &y)) {
        int before = y.start - 1;
        if (IsTranspose(before) && MatchSimple(before, false, &w) && SameObject(w, y) && MayRewriteFrom(w.start)) {
            // W ' Y *  ->  W X'X
            s_code.count = before;
            Append(YVOP_OPR, YVTK_XTX);
            return;
        }
        if (IsOp(before, YVOP_OPR) && Code()[before].arg == YVTK_MUL && MatchSimple(before, true, &z) &&
            IsTranspose(z.start - 1) && MatchSimple(z.start - 1, false, &w) && SameObject(w, y) &&
            MayRewriteFrom(w.start)) {
            // W ' Z * Y *  ->  W ' Z Y * *
            MoveDownOne(y.start, y.end);
            s_code.count = y.end - 1;
            Append(YVOP_OPR, YVTK_MUL);
            Append(YVOP_OPR, YVTK_MUL);
            return;
        }
    }
    Append(YVOP_OPR, YVTK_MUL);
}

} // namespace

void PcodeBufferOpen()
{
    if (!s_code.store.IsReserved() && !s_code.store.Reserve(kCodeReserve))
        parseError(kParseOutOfMemory, nullptr);
    s_code.store.Clear(static_cast<size_t>(s_code.capacity));
    s_code.capacity = std::max(s_code.capacity, kCodeInitial);
    if (!s_code.store.Grow(static_cast<size_t>(s_code.capacity)))
        parseError(kParseOutOfMemory, nullptr);
    s_code.count = 0;
    s_code.jumpTarget = 0;
}

void PcodeBufferClose()
{
    s_code.store.Release();
    s_code.count = s_code.capacity = s_code.jumpTarget = 0;
}

void checkCodeBufferSize(int n)
{
    if (static_cast<int64_t>(s_code.count) + n < s_code.capacity)
        return;
    int64_t capacity = static_cast<int64_t>(s_code.capacity) + std::max(kCodeGrowth, n);
    if (capacity > INT32_MAX || !s_code.store.Grow(static_cast<size_t>(capacity)))
        parseError(kParseCodeFull, nullptr);
    s_code.capacity = static_cast<int>(capacity);
}

int iEmitPcode(int op, int operand)
{
    checkCodeBufferSize(1);
    ParseState &ps = YvParseState();
    int last = s_code.count - 1;
    bool mayFuse = MayRewriteFrom(last);
    switch (op) {
    case YVOP_LAP:
    case YVOP_LBP:
    case YVOP_LTI:
        if (!ps.fTestExpression && mayFuse && IsOp(last, YVOP_PSH)) {
            Code()[last].op = op == YVOP_LAP ? YVOP_PAP : op == YVOP_LBP ? YVOP_PBP : YVOP_PSH;
            Code()[last].arg = operand;
            return last;
        }
        break;
    case YVOP_OPR:
        if (operand == YVTK_UMINUS && mayFuse && IsOp(last, YVOP_PSH)) {
            Code()[last].arg = static_cast<int32_t>(0u - static_cast<uint32_t>(Code()[last].arg));
            return last;
        }
        if (operand == YVTK_MUL && ps.fOptimize) {
            EmitProduct();
            return s_code.count - 1;
        }
        break;
    default:
        break;
    }
    Append(op, operand);
    return s_code.count - 1;
}

int iMarkJumpTarget()
{
    s_code.jumpTarget = s_code.count;
    return s_code.count;
}

void fixPcode(int chain)
{
    int target = iMarkJumpTarget();
    // Each link is visited once; a chain that loops back is cut off.
    for (int i = chain, steps = 0; i > 0 && i < s_code.count && steps <= s_code.count; ++steps) {
        int next = Code()[i].arg;
        Code()[i].arg = target;
        i = next;
    }
}

void doLineNumber()
{
    if (!YvParseState().fLineNumbers)
        return;
    int last = s_code.count - 1;
    if (IsOp(last, YVOP_NUM) || (IsOp(last, YVOP_PSH) && Code()[last].arg == 0))
        return;
    iEmitPcode(YVOP_NUM, IYvLineNo());
}

void doLineNumberNoFold()
{
    if (!YvParseState().fLineNumbers)
        return;
    int last = s_code.count - 1;
    int line = IYvLineNo();
    if (IsOp(last, YVOP_NUM) && Code()[last].arg == line)
        return;
    iEmitPcode(YVOP_NUM, line);
}

int iPcodeCount() { return s_code.count; }
int iPcodeCapacity() { return s_code.capacity; }

void setPcodeCount(int count)
{
    if (count < 0 || count > s_code.count)
        return;
    s_code.count = count;
    s_code.jumpTarget = std::min(s_code.jumpTarget, count);
}

extern "C" PcodeInstr *PYvGetPcode(int *count)
{
    if (count)
        *count = s_code.count;
    return Code();
}

extern "C" int IYvParseAddMainCall()
{
    iEmitPcode(YVOP_PSH, 0);
    int load = iEmitPcode(YVOP_LOD, -1);
    iEmitPcode(YVOP_CAL, 0);
    iEmitPcode(YVOP_EXT, 0);
    return load;
}
