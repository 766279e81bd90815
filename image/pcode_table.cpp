// The p-code buffer: storage that never moves while the unit is open, its
// growth, and the call of main that the run time adds at run start.
#include <algorithm>
#include <cstdint>

#include "base/assert.h"
#include "image/code_internal.h"
#include "image/parse_messages.h"
#include "image/stable_array.h"

namespace {

// Holds the p-code of the open unit in the one buffer s_code, which the functions here share.
// PcodeBufferOpen has to run first; then checkCodeBufferSize makes room before iAppendPcode
// writes, because appending does not grow the buffer. An instruction's index is the count before
// it was appended.
constexpr int kCodeInitial = 1250;
constexpr int kCodeGrowth = 5000;
constexpr size_t kCodeReserve = size_t(1) << 25;

struct CodeBuffer {
    StableArray<PcodeInstr> store;
    int count = 0;
    int capacity = 0;
};

CodeBuffer s_code;

} // namespace

void PcodeBufferOpen()
{
    if (!s_code.store.IsReserved() && !s_code.store.Reserve(kCodeReserve))
        codeTableError(kErrOutOfMemory, nullptr);
    s_code.store.ClearUsable();
    s_code.capacity = std::max(s_code.capacity, kCodeInitial);
    if (!s_code.store.Grow(static_cast<size_t>(s_code.capacity)))
        codeTableError(kErrOutOfMemory, nullptr);
    s_code.count = 0;
}

void PcodeBufferClose()
{
    // Kept for the next unit, which empties it (see CloseCodeTables).
    s_code.count = s_code.capacity = 0;
}

void checkCodeBufferSize(int n)
{
    // The strict < keeps a slot spare: with count 1246 and capacity 1250, an n of 4 already grows
    // the buffer, to 6250. The sum is formed in 64 bits so that it cannot overflow an int.
    if (static_cast<int64_t>(s_code.count) + n < s_code.capacity)
        return;
    int64_t capacity = static_cast<int64_t>(s_code.capacity) + std::max(kCodeGrowth, n);
    if (capacity > INT32_MAX || !s_code.store.Grow(static_cast<size_t>(capacity)))
        codeTableError(kErrCodeFull, nullptr);
    s_code.capacity = static_cast<int>(capacity);
}

int iAppendPcode(int opcode, int operand)
{
    YV_ASSERT(s_code.count < s_code.capacity);
    PcodeInstr &in = s_code.store.Data()[s_code.count];
    in.op = static_cast<uint32_t>(opcode);
    in.arg = operand;
    return s_code.count++;
}

PcodeInstr *PcodeData() { return s_code.store.Data(); }
int iPcodeCount() { return s_code.count; }
int iPcodeCapacity() { return s_code.capacity; }

void truncatePcode(int count)
{
    // A count that is negative or above the present one is ignored, so this can only shorten the
    // code.
    if (count >= 0 && count <= s_code.count)
        s_code.count = count;
}

extern "C" PcodeInstr *PYvGetPcode(int *count)
{
    if (count)
        *count = s_code.count;
    return s_code.store.Data();
}

extern "C" int IYvParseAddMainCall()
{
    // One check covers the four appends below. With 100 instructions present, PSH lands at 100 and
    // LOD at 101, and 101 is returned to let the caller find the LOD, whose operand is still -1.
    checkCodeBufferSize(4);
    iAppendPcode(YVOP_PSH, 0);
    int load = iAppendPcode(YVOP_LOD, -1);
    iAppendPcode(YVOP_CAL, 0);
    iAppendPcode(YVOP_EXT, 0);
    return load;
}
