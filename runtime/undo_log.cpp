// The undo log of multiple assignments: a variable assigned before a later
// target whose store may fail gives its value here (UND 1), and gets it
// back when the run stops in an error before the statement has assigned
// every target; when the statement ends, the values are dropped (UND -k).
#include <new>
#include <vector>

#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvrunerrors.h"
#include "yvvalue.h"

namespace {

struct UndoEntry {
    bool global; // a global of that number, else a stack slot of that offset
    long where;
    YvValue old;
};

std::vector<UndoEntry> s_undo;

// The variable of an entry, or null for a stack slot no frame holds now.
YvValue *SlotOf(const UndoEntry &e)
{
    if (e.global)
        return &YvRunGlobal(static_cast<int>(e.where))->val;
    YvValue *slot = pvStack + e.where;
    return slot <= pvSP ? slot : nullptr;
}

// What the variable held goes as a variable's value goes: a slot of the
// stack that shares its storage takes it over.
void DropValue(UndoEntry &e) { YvRunFreeVariable(&e.old); }

} // namespace

void YvRunKeepForUndo(const PcodeInstr &store)
{
    UndoEntry e{store.op == YVOP_STO, 0, {}};
    YvValue *var = nullptr;
    if (e.global) {
        e.where = store.arg;
        var = &YvRunGlobal(store.arg)->val;
    } else {
        var = (store.op == YVOP_SBP ? pvBP : pvAP) + store.arg;
        e.where = var - pvStack;
    }
    // Chains waiting to append to the variable settle first, as before any
    // store into it.
    if (var->type & YVF_OWNED)
        YvRunSettleAppendsOf(var);
    e.old = *var;
    try {
        s_undo.push_back(e);
    } catch (const std::bad_alloc &) {
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    *var = YvValue{};
    var->type = YVT_INT;
}

void YvRunDropUndo(long count)
{
    for (; count > 0 && !s_undo.empty(); --count) {
        UndoEntry e = s_undo.back();
        s_undo.pop_back();
        DropValue(e);
    }
}

size_t YvRunUndoMark() { return s_undo.size(); }

void YvRunCloseUndo(size_t mark, bool failed)
{
    while (s_undo.size() > mark) {
        UndoEntry e = s_undo.back();
        s_undo.pop_back();
        YvValue *slot = failed ? SlotOf(e) : nullptr;
        if (!slot) {
            DropValue(e);
            continue;
        }
        YvRunFreeVariable(slot);
        *slot = e.old;
    }
}
