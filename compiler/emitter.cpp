// The emitter of the p-code: peephole folding, jump chains, line
// instructions.
#include <algorithm>

#include "compiler/compiler_internal.h"
#include "yvhost.h"
#include "yvscan.h"

namespace {

// Highest instruction index that a jump may land on; no instruction at or
// after it is fused with one before it.
int s_jumpTarget = 0;

PcodeInstr *Code() { return PcodeData(); }

bool IsOp(int i, int op) { return i >= 0 && i < iPcodeCount() && Code()[i].op == static_cast<uint32_t>(op); }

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
bool MayRewriteFrom(int start) { return s_jumpTarget <= start; }

// Moves the instructions [from, end) down by one, over the one at from - 1.
void MoveDownOne(int from, int end) { std::copy(Code() + from, Code() + end, Code() + from - 1); }

// The product with its transpose forms: XY', X'X and their regroupings.
void EmitProduct()
{
    int last = iPcodeCount() - 1;
    if (IsTranspose(last)) {
        SimpleObject b2, a2, b1;
        if (MatchSimple(last, true, &b2) && IsOp(b2.start - 1, YVOP_OPR) && Code()[b2.start - 1].arg == YVTK_MUL &&
            MatchSimple(b2.start - 1, true, &a2) && MatchSimple(a2.start, false, &b1) && SameObject(b1, b2) &&
            MayRewriteFrom(b1.start)) {
            // B A2 * B ' *  ->  B A2 B XY' *
            MoveDownOne(b2.start, b2.end);
            truncatePcode(b2.end - 1);
            iAppendPcode(YVOP_OPR, YVTK_XYT);
            iAppendPcode(YVOP_OPR, YVTK_MUL);
            return;
        }
        if (MayRewriteFrom(last)) {
            Code()[last].arg = YVTK_XYT;
            return;
        }
        iAppendPcode(YVOP_OPR, YVTK_MUL);
        return;
    }
    SimpleObject y, w, z;
    if (MatchSimple(iPcodeCount(), true, &y)) {
        int before = y.start - 1;
        if (IsTranspose(before) && MatchSimple(before, false, &w) && SameObject(w, y) && MayRewriteFrom(w.start)) {
            // W ' Y *  ->  W X'X
            truncatePcode(before);
            iAppendPcode(YVOP_OPR, YVTK_XTX);
            return;
        }
        if (IsOp(before, YVOP_OPR) && Code()[before].arg == YVTK_MUL && MatchSimple(before, true, &z) &&
            IsTranspose(z.start - 1) && MatchSimple(z.start - 1, false, &w) && SameObject(w, y) &&
            MayRewriteFrom(w.start)) {
            // W ' Z * Y *  ->  W ' Z Y * *
            MoveDownOne(y.start, y.end);
            truncatePcode(y.end - 1);
            iAppendPcode(YVOP_OPR, YVTK_MUL);
            iAppendPcode(YVOP_OPR, YVTK_MUL);
            return;
        }
    }
    iAppendPcode(YVOP_OPR, YVTK_MUL);
}

} // namespace

int iEmitPcode(int op, int operand)
{
    checkCodeBufferSize(1);
    ParseState &ps = YvParseState();
    int last = iPcodeCount() - 1;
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
            return iPcodeCount() - 1;
        }
        break;
    default:
        break;
    }
    iAppendPcode(op, operand);
    return iPcodeCount() - 1;
}

int iMarkJumpTarget()
{
    s_jumpTarget = iPcodeCount();
    return iPcodeCount();
}

void fixPcode(int chain)
{
    int target = iMarkJumpTarget();
    // Each link is visited once; a chain that loops back is cut off.
    for (int i = chain, steps = 0; i > 0 && i < iPcodeCount() && steps <= iPcodeCount(); ++steps) {
        int next = Code()[i].arg;
        Code()[i].arg = target;
        i = next;
    }
}

void doLineNumber()
{
    if (!YvParseState().fLineNumbers)
        return;
    int last = iPcodeCount() - 1;
    if (IsOp(last, YVOP_NUM) || (IsOp(last, YVOP_PSH) && Code()[last].arg == 0))
        return;
    iEmitPcode(YVOP_NUM, IYvLineNo());
}

void doLineNumberNoFold()
{
    if (!YvParseState().fLineNumbers)
        return;
    int last = iPcodeCount() - 1;
    int line = IYvLineNo();
    if (IsOp(last, YVOP_NUM) && Code()[last].arg == line)
        return;
    iEmitPcode(YVOP_NUM, line);
}

void setPcodeCount(int count)
{
    if (count < 0 || count > iPcodeCount())
        return;
    truncatePcode(count);
    s_jumpTarget = std::min(s_jumpTarget, count);
}
