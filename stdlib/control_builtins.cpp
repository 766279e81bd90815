// Built-ins through which a program ends its run or raises its own error,
// controls and issues warnings, learns the version and its source file's
// name, runs a shell command, reads the environment and collects the extra
// arguments of a function with a variable argument list.
#include <cstdlib>
#include <cstring>
#include <string>

#include "yvext.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvruntime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The version number that the version built-in reports.
constexpr int kYvVersion = 410;

// Ends the run: the exit call-back hears 0 and the run unwinds to its
// recovery point. Without one the process ends with the code.
[[noreturn]] void EndRun(int code)
{
    if (!YvRunHasJumpMark())
        std::exit(code);
    YvRunErrorMessage(nullptr);
}

// Part of a file name: 0 all, 1 the directory, 2 the base name without its
// extension, 3 the extension; anything else nothing.
std::string FileNamePart(const char *name, int mode)
{
    const char *base = SFileBaseA(name);
    const char *ext = SFileExtA(base);
    switch (mode) {
    case 0:
        return name;
    case 1:
        return std::string(name, static_cast<size_t>(base - name));
    case 2:
        return std::string(base, static_cast<size_t>(ext - base));
    case 3:
        return ext;
    default:
        return std::string();
    }
}

} // namespace

static void fnExit(YvValue *, YvValue *args, int)
{
    int code = IntArg(args, 0);
    YvSetUserExitCode(code);
    EndRun(code);
}

static void fnYvversion(YvValue *rtn, YvValue *, int) { YvValSetInt(rtn, kYvVersion); }

static void fnYvfilename(YvValue *rtn, YvValue *args, int)
{
    int mode = IntArg(args, 0);
    const char *name = YvRunGetFileName();
    YvValSetString(rtn, name && *name ? FileNamePart(name, mode).c_str() : "");
}

static void fnYvwarning(YvValue *rtn, YvValue *args, int)
{
    int old = YvRunGetWarning();
    if (YvValType(&args[0]) == YVT_STRING && !(args[0].type & YVF_NULL))
        YvRunUserWarning(nullptr, args[0].str ? args[0].str : "");
    else
        YvRunSetWarning(IntArg(args, 0));
    YvValSetInt(rtn, old);
}

static void fnYvrunerror(YvValue *, YvValue *args, int count)
{
    const char *message = StringArg(args, 0);
    int mode = count >= 2 ? IntArg(args, 1) : 0;
    YvSetPrintlevel(1);
    if (*message)
        YvRunMessage("%s", message);
    if (mode == 0)
        YvRunPrintErrorMsg(-1, nullptr);
    else if (mode == 1)
        YvRunPrintCallStack();
    EndRun(0);
}

static void fnSystemcall(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, ISystemCallA(StringArg(args, 0))); }

static void fnGetenv(YvValue *rtn, YvValue *args, int)
{
    const char *value = SGetEnvA(StringArg(args, 0));
    YvValSetString(rtn, value ? value : "");
}

static void fnVaArglist(YvValue *rtn, YvValue *, int)
{
    const YvValue *fn = YvRunActiveFunc();
    int fixed = fn && fn->w1 < 0 ? -fn->w1 : -1;
    int n = IYvRunArgCount();
    int extra = fixed >= 0 && n >= fixed ? n - fixed : 0;
    YvValue out{};
    YvLibValArrayCalloc(&out, extra);
    for (int j = 0; j < extra; ++j) {
        // Argument fixed + j, counted back from the last one.
        YvValue copy = *YvRunArgFromLast(n - 1 - (fixed + j));
        copy.type &= ~YVF_OWNED;
        try {
            YvMakeByValue(&copy);
        } catch (...) {
            YvFreeByValue(&out);
            throw;
        }
        out.arr[j] = copy;
    }
    YvFreeByValue(rtn);
    *rtn = out;
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kControlEntries[] = {
    {"c$exit", fnExit, 0},
    {"c$getenv", fnGetenv, 0},
    {"c$systemcall", fnSystemcall, 0},
    {"$va_arglist", fnVaArglist, 0},
    {"c$yvfilename", fnYvfilename, 1},
    {"c$yvrunerror", fnYvrunerror, 1},
    {"$yvversion", fnYvversion, 0},
    {"c$yvwarning", fnYvwarning, 0},
};
// clang-format on
const BuiltinTable kControlBuiltins = kControlEntries;
