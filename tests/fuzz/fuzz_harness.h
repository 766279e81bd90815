// What both fuzz targets share: the library started once with its output
// thrown away, no shell and no console input, and a step budget that ends a
// run after a fixed number of loops and calls so that endless loops stay cheap.
#ifndef YV_FUZZ_HARNESS_H
#define YV_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sanitizer/allocator_interface.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/memory_limit.h"
#include "compiler/compiler_internal.h"
#include "graphics/draw_backend.h"
#include "host/host_internal.h"
#include "runtime/interpreter_internal.h"
#include "stdlib/print_internal.h"
#include "yvcode.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvmain.h"
#include "yvobject.h"
#include "yvruntime.h"
#include "yvtokens.h"
#include "yvvalue.h"

namespace yvfuzz {

// Steps one input's run may take (backward jumps, calls, starts of scalar
// runs) before it ends in a run-time error: endless loops stay cheap.
constexpr int64_t kStepBudget = 10000;
// The largest block a program may have made for it (a larger request is the
// run-time error "out of memory"), and the console output one input may
// print before the rest is dropped unformatted.
constexpr size_t kMemoryLimit = size_t{8} << 20;
// The heap one input may hold in all when it asks for more: well inside the
// fuzzer's limit of 2 GB, which counts the sanitizer's own memory too.
constexpr size_t kMemoryInUseLimit = size_t{128} << 20;
constexpr size_t kOutputLimit = size_t{1} << 20;

// YV_FUZZ_VERBOSE set in the environment shows what a run says, to read a
// finding's story; the fuzzing itself throws it away.
inline const bool s_verbose = std::getenv("YV_FUZZ_VERBOSE") != nullptr;

inline void Discard(const char *text)
{
    if (s_verbose)
        std::fputs(text, stdout);
}

inline void DiscardLine(const char *text)
{
    if (s_verbose)
        std::printf("%s\n", text);
}

inline void NoInput(char *buffer, int capacity)
{
    if (buffer && capacity > 0)
        buffer[0] = '\0';
}

inline void NoShell(YvValue *rtn, YvValue *, int) { YvValSetInt(rtn, -1); }

inline void Start()
{
    YvMainInit();
    SetYvMessage(DiscardLine);
    // The reader installs itself from a static initialiser, which a link
    // against the static library drops unless something names the reader.
    SetYvObjectFileReader(IYvLoadObjectFile);
    SetYvRunMessage(DiscardLine);
    // A mutated program must not reach the shell.
    FYvLibAddFunction("c$systemcall", NoShell, 0);
    // The replaced entry's text lives until the registry is freed.
    std::atexit(YvLibFreeFunctions);
    YvSetMemoryLimit(kMemoryLimit);
    YvSetMemoryInUseLimit(kMemoryInUseLimit, __sanitizer_get_current_allocated_bytes);
}

// A file of this process's own for the input, so parallel workers never
// share one. It is named relative to the working directory (tools/fuzz runs
// the targets in a scratch one): an object file is found by its name, as a
// link list gives it.
inline std::string s_scratch;

inline void RemoveScratch() { std::remove(s_scratch.c_str()); }

inline std::string ScratchName(const char *extension)
{
    s_scratch = "yv-fuzz-" + std::to_string(static_cast<long>(getpid())) + extension;
    std::atexit(RemoveScratch);
    return s_scratch;
}

inline bool WriteFile(const std::string &name, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// One compile (or object-file read) and link as the console program's
// "-b -r- file" does, then the run under the step budget. Inputs of odd
// length run with line numbering ("-rn"), which runs every instruction on
// its own; the others with the scalar runs, as programs run by default.
// A fatal error (a compile error the library cannot go on from) ends the
// process in a host; here it ends the input.
struct FatalEnd { };
inline void ThrowFatalEnd(int) { throw FatalEnd{}; }

inline void RunFile(const std::string &name, bool numbering)
{
    YvRunNumbering(numbering);
    // The string buffer's size set by one program's sprintbuffer outlives
    // its run; each input starts from the default so that a finding
    // replays on its own.
    YvPrintBufferReset();
    YvSetConsoleOutputLimit(kOutputLimit);
    // The pipes give the program empty input instead of the fuzzer's stdin;
    // the end of each run frees them.
    SetYvPipe(0);
    SetYvGets(NoInput);
    SetYvPuts(Discard);
    std::string file = name;
    char program[] = "yv";
    char quiet[] = "-b";
    char noRun[] = "-r-";
    char *argv[] = {program, quiet, noRun, file.data(), nullptr};
    YvSetProcessExitHook(ThrowFatalEnd);
    try {
        int start = YvMain(4, argv);
        if (start <= 0)
            return; // an error ended the run and released everything
        YvRunSetStepBudget(kStepBudget);
        FYvRun(start, nullptr);
    } catch (const FatalEnd &) { }
    YvRunSetStepBudget(0);
    YvMainExit();
    // The drawing a program made stays for its host after the run; here the
    // next input starts without it. Kept, every drawing program would add
    // to it (and save it all again), each input slower than the last, and a
    // finding would not replay on its own.
    DrawBackendReset();
}

} // namespace yvfuzz

#endif
