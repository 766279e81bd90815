// The links between scalar runs (see scalar_runs_internal.h): what is known
// at a way out of a run (its facts) and whether it makes the checks of the
// run there hold, the link of each way out to that run, and the link of each
// call a run makes to the function it called the last time.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/interpreter_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/scalar_runs_records.h"
#include "yvcode.h"

namespace scalar_runs {
namespace {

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

} // namespace

Link LinkWayOut(ScalarRunTable *table, size_t way, int next, int topOff, int argOff, int reach)
{
    int32_t r = table->at[next];
    if (r == kScalarRunUndecoded)
        r = Decode(table, next); // moves the operations: the way out is read again below
    if (table->at[next] == kScalarRunNone)
        s_runs.micros[way].link.run = kNoRunThere; // for good: never decoded again
    if (r < 0)
        return Link{r, false, false};
    const Run &there = RunAt(r);
    const bool checked = FactsImplyChecks(s_runs.micros[way], topOff, argOff, there);
    // The run that left had room up to reach when it started, in the
    // same frame; a run reaching no further needs no more.
    const bool direct = checked && there.topOff + there.maxDepth <= reach &&
        (!there.freesTop || SlotHoldsNumber(s_runs.micros[way], there.topOff));
    return s_runs.micros[way].link = Link{r, checked, direct, &there};
}

void LinkCall(ScalarRunTable *table, size_t way, int callerTop, int at)
{
    if (at < 0 || at >= table->count || table->code[at].op == YVOP_INT)
        return; // the locals did not fit: the loop's INT reports it
    CallLink link;
    const YvValue *const f = pvAP - 1;
    link.entry = f->w2;
    link.sig = f->sig;
    link.body = at;
    link.fileLit = s_iFileNameLit;
    link.locals = static_cast<int32_t>(pvSP - pvBP + 1);
    link.back = s_runs.calls[static_cast<size_t>(s_runs.micros[way].call)].back;
    link.numbers = ArgumentsAreNumbers(s_runs.micros[way], link.constMask, link.sig);
    if (link.numbers) {
        const int n = s_runs.micros[way].arg; // at most 32
        link.allConst = link.constMask == (n == 32 ? ~0u : (1u << n) - 1u);
        link.noneConst = link.constMask == 0;
    }
    int32_t r = table->at[at];
    if (r == kScalarRunUndecoded)
        r = Decode(table, at); // moves the operations: the call is read again below
    if (r >= 0) {
        const Run &body = RunAt(r);
        const bool shape = body.topOff == pvSP - pvBP && body.argOff == pvAP - pvBP;
        link.run = r;
        link.bodyRun = &body;
        link.checked = shape && CallFactsImplyChecks(s_runs.micros[way], callerTop, body);
        if (link.checked)
            link.reach = 1 + link.locals + body.maxDepth;
    } else if (table->at[at] != kScalarRunNone) {
        link.entry = -1; // a run may be decoded there later: look again next time
    }
    // The way back was copied before the decoding, which may have moved
    // the runs.
    link.back.next = RunOrNull(link.back.run);
    s_runs.calls[static_cast<size_t>(s_runs.micros[way].call)] = link;
}

// Links the way back of call number `call` (its return lands at `at`, in
// the caller's frame): the run there, and its checks that may fail after
// the call although they held before it.
void LinkReturn(ScalarRunTable *table, size_t call, int at)
{
    if (at < 0 || at >= table->count)
        return;
    int32_t r = table->at[at];
    if (r == kScalarRunUndecoded)
        r = Decode(table, at);
    CallLink::Back &back = s_runs.calls[call].back;
    back.next = nullptr;
    if (r < 0) {
        if (table->at[at] == kScalarRunNone)
            back.run = kNoRunThere;
        return;
    }
    back.run = kNoRunThere;
    if (back.micro < 0)
        return;
    const Micro &m = s_runs.micros[static_cast<size_t>(back.micro)];
    const Run &body = RunAt(r);
    // The result replaces the function below the arguments.
    const int resultSlot = back.top + m.exitSp - m.arg;
    if (body.topOff != resultSlot || body.argOff != back.argOff)
        return;
    // A called function reaches the caller's arguments and locals only
    // through their addresses, which the caller's code would take.
    const bool own = pvAP > pvStack && YvValType(pvAP - 1) == YVT_FUNCTION &&
        FYvRunOutOfCallsReach(table->code, table->count, pvAP[-1].w2, m.target, false, -1);
    int left = 0;
    back.resultMask = back.resultWant = 0;
    const Check *check = s_runs.checks.data() + body.firstCheck;
    for (int k = 0; k < body.checkCount; ++k) {
        const Check &c = check[k];
        if (c.ref.kind == kStackSlot && c.ref.off == resultSlot * kSlotBytes && back.resultMask == 0) {
            back.resultMask = c.mask;
            back.resultWant = c.want;
            continue;
        }
        bool settled = false;
        switch (c.ref.kind) {
        case kLocal:
        case kArgument:
            settled = own && FactsImply(m, c.ref, c);
            break;
        case kStackSlot: // the caller's own slots below the result
            settled = c.ref.off / kSlotBytes < resultSlot && FactsImply(m, c.ref, c);
            break;
        case kLiteral:
        case kConstant:
            settled = true;
            break;
        default: // a global the called function may have changed
            break;
        }
        if (settled)
            continue;
        if (left == kMaxBackChecks)
            return;
        back.checks[left++] = c;
    }
    back.checkCount = left;
    // Only a call whose frame fitted returns this way: the slot above the
    // caller's top at the call, where the frame was, is there too.
    const int reach = std::max(back.reach, resultSlot + m.arg + 1);
    back.direct = body.topOff + body.maxDepth <= reach && !body.freesTop;
    back.room = (body.topOff + body.maxDepth + 1) * static_cast<int32_t>(kSlotBytes);
    back.run = r;
    back.next = &body;
}

void RefreshPointers()
{
    for (Run &run : s_runs.runs)
        run.first = s_runs.micros.data() + run.firstMicro;
    for (Micro &m : s_runs.micros)
        m.link.to = RunOrNull(m.link.run);
    for (CallLink &call : s_runs.calls) {
        call.bodyRun = RunOrNull(call.run);
        call.back.next = RunOrNull(call.back.run);
    }
}

} // namespace scalar_runs
