// Run-time error messages, source positions of p-code and the call trace.
#include <cstdio>
#include <iterator>
#include <string>

#include "base/text_block.h"
#include "host/host_internal.h"
#include "image/code_internal.h"
#include "runtime/interpreter_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvtokens.h"

namespace {

// Entries of the call trace printed before the rest is summarised.
constexpr int kCallTraceMax = 10;

// One text per YvRunErrorCode (include/yvrunerrors.h), in its order: the
// enum and this table stay parallel.
// clang-format off
constexpr auto kRunErrors = MakeTextBlock(
    "run-time error",
    "fatal error",
    "error in library function",
    "stack overflow",
    "out of memory",
    "attempt to call non-function or missing operand",
    "divide by zero",
    "member function call requires object",
    "undeclared member",
    "singular matrix",
    "bad operand",
    "incompatible type",
    "variable has no value",
    "wrong number of arguments",
    "wrong type",
    "index out of range",
    "cannot index this type",
    "scalar expected",
    "scalar or matrix expected",
    "scalar or string expected",
    "cannot assign to constant",
    "class expected",
    "undefined member function",
    "not a function member",
    "undefined function",
    "invalid class",
    "cannot delete a constant",
    "cannot take address",
    "negative power of zero",
    "SVD failed",
    "cannot typecast",
    "invalid index range",
    "range invalid for array",
    "overflow in int ^ int",
    "arguments must be different",
    "cannot callback to member function",
    "callback function expected",
    "argument error",
    "index missing",
    "negative dimension",
    "argument error",
    "in callback function",
    "invalid number in operation",
    "overflow",
    "floating point exception",
    "cannot cast to int",
    "cannot cast to double",
    "cannot cast to matrix",
    "cannot cast to vector",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "vector expected",
    "invalid address for jump",
    "can only index one array item at a time",
    "no input or output pipe",
    "user abort",
    "cannot access protected data member",
    "string expected");
// clang-format on
static_assert(std::size(kRunErrors) == YVERR_COUNT, "one message per run-time error code");

// The text of string literal n, null when it is not one.
const char *LiteralText(int n)
{
    if (n < 0 || n >= YvGetLitStackCount())
        return nullptr;
    const YvValue *lit = YvGetLitStack() + n;
    return YvValType(lit) == YVT_STRING ? lit->str : nullptr;
}

std::string LineText(int index)
{
    char buffer[16];
    return YvRunPrintLineNo(buffer, index);
}

// The function whose arguments start at ap (the record below them).
const char *FunctionNameAt(const YvValue *ap)
{
    if (!ap || !pvStack || ap <= pvStack)
        return "?";
    return SYvFunctionName(ap - 1);
}

YvValue *s_pvTraceFloor = nullptr;

} // namespace

void YvRunSetCallTraceFloor(YvValue *bp) { s_pvTraceFloor = bp; }

void YvRunPrintCallTrace()
{
    YvRunPrintFilePos(s_iPcode, s_iFileNameLit, FunctionNameAt(pvAP));
    YvRunPrintCallStack();
}

extern "C" {

const char *SYvRunErrorText(int code) { return code >= 0 && code < YVERR_COUNT ? kRunErrors[code] : nullptr; }

int YvRunGetPcodeLine(int index)
{
    int count = 0;
    const PcodeInstr *pcode = PYvGetPcode(&count);
    return pcode ? PcodeLineAt(pcode, count, index) : -1;
}

char *YvRunPrintLineNo(char *buffer, int index)
{
    int line = YvRunGetPcodeLine(index);
    if (line < 0)
        buffer[0] = '\0';
    else
        std::snprintf(buffer, 16, "%d", line);
    return buffer;
}

void YvRunPrintFilePos(int index, int iFileNameLit, const char *text)
{
    if (iFileNameLit < 0)
        return;
    const char *file = LiteralText(iFileNameLit);
    std::string line = LineText(index);
    if (!file || line.empty())
        return;
    if (text)
        YvRunMessage("%s (%s): %s", file, line.c_str(), text);
    else
        YvRunMessage("%s (%s)", file, line.c_str());
}

void YvRunPrintCallStack(void)
{
    if (!pvStack || !pvBP || pvBP <= pvStack)
        return;
    int printed = 0;
    YvValue *bp = pvBP;
    while (bp > pvStack && (!s_pvTraceFloor || bp > s_pvTraceFloor)) {
        CallFrame frame = YvRunReadFrame(bp - 1);
        if (frame.ap >= 1 && frame.bp >= 1) {
            if (printed < kCallTraceMax)
                YvRunPrintFilePos(frame.pcode, frame.fileLit, FunctionNameAt(pvStack + frame.ap));
            else if (printed == kCallTraceMax)
                YvRunMessage("remaining calls not listed");
            ++printed;
        }
        YvValue *next = pvStack + frame.bp;
        if (next >= bp)
            break; // a damaged frame chain must not loop
        bp = next;
    }
}

void YvRunPrintErrorMsg(int code, const char *text)
{
    const char *message = SYvRunErrorText(code);
    if (message) {
        if (text && *text)
            YvRunMessage("Runtime error: '%s' %s", text, message);
        else
            YvRunMessage("Runtime error: %s", message);
    }
    if (!pvStack)
        return;
    std::string line = LineText(s_iPcode);
    if (line.empty())
        return;
    YvRunMessage("Runtime error occurred in %s(%s), call trace: ", FunctionNameAt(pvAP), line.c_str());
    YvRunPrintCallTrace();
}

// The run-time error entry points: the message (with the call trace), the
// exit notification and the unwind to the innermost mark.
void YvRunErrorMessage(const char *text)
{
    YvSetPrintlevel(1);
    if (text) {
        YvRunMessage("%s", text);
        YvRunPrintErrorMsg(-1, nullptr);
    }
    YvExit(0);
    YvSetRuntimeError(1);
    if (YvRuntimeJumpCallback jump = YvHostSlots().runtimeJump)
        jump(text);
    // No unwind point (or the jump found no mark): the library cannot go on.
    YvFatalError();
}

void YvRunError(int code, const char *argument)
{
    YvSetPrintlevel(1);
    YvRunPrintErrorMsg(code, argument);
    YvSetRuntimeError(1);
    if (code > 0)
        YvExit(code);
    YvRunErrorMessage(nullptr);
}

} // extern "C"
