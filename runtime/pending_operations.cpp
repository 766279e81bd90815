// Stand-ins for the indexed loads and stores and the inline intrinsics,
// until their own files define them. They are weak: the real definitions
// replace them at link time, and this file goes away when they all exist.
#include <string>

#include "runtime/interpreter_internal.h"
#include "yvhost.h"

namespace {

constexpr int kErrCannotIndex = 16;
constexpr int kErrUndefinedFunction = 24;

[[noreturn]] void NoIndexing(const YvValue *target)
{
    char buffer[YV_TYPESIZE_BUFFER];
    YvRunError(kErrCannotIndex, SYvGetTypeSize(buffer, target));
}

} // namespace

__attribute__((weak)) void doXld() { NoIndexing(pvSP - 1); }

__attribute__((weak)) void doXst() { NoIndexing(pvSP - 2); }

__attribute__((weak)) void doCheckIndexGauss(YvValue *) {}

__attribute__((weak)) void doCheckIndexTypeGauss(YvValue *, YvValue *, int) {}

__attribute__((weak)) void DoFni(YvValue *, int code)
{
    std::string text = "inline function " + std::to_string(code);
    YvRunError(kErrUndefinedFunction, text.c_str());
}
