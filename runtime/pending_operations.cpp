// Stand-in for the inline intrinsics, until their own file defines them. It
// is weak: the real definition replaces it at link time, and this file goes
// away when it exists.
#include <string>

#include "runtime/interpreter_internal.h"
#include "yvhost.h"

namespace {

constexpr int kErrUndefinedFunction = 24;

} // namespace

__attribute__((weak)) void DoFni(YvValue *, int code)
{
    std::string text = "inline function " + std::to_string(code);
    YvRunError(kErrUndefinedFunction, text.c_str());
}
