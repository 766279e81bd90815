// What both fuzz targets share: the library started once with its output
// thrown away, no shell and no console input, and a step budget that ends a
// run after a fixed number of line markers so that endless loops stay cheap.
#ifndef YV_FUZZ_HARNESS_H
#define YV_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "compiler/compiler_internal.h"
#include "host/host_internal.h"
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

// Line markers one input may pass before its run is aborted.
constexpr long kStepBudget = 5000;

inline long s_steps = 0;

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

// With the code trace on, every line marker the run passes sends its
// position here: the count is the run's step count (the run's other
// messages count too, which only ends a talkative run sooner). The abort flag is
// raised again at each marker past the budget, since a call-back into
// running code clears it for the code it calls.
inline void CountStep(const char *text)
{
    DiscardLine(text);
    if (++s_steps > kStepBudget)
        YvRunSetAbort();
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
    SetYvRunMessage(CountStep);
    // A mutated program must not reach the shell.
    FYvLibAddFunction("c$systemcall", NoShell, 0);
    // The replaced entry's text lives until the registry is freed.
    std::atexit(YvLibFreeFunctions);
    YvRunNumbering(1);
    YvRunCodeTrace(1);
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

// True when the loaded code may loop without passing a line marker, where
// the step budget cannot stop it: a cycle in the graph of jumps and
// fall-throughs with the markers taken out. A return-address jump (JST) may
// go to any address a LIP makes. Calls fall through; unbounded recursion
// ends in the run's stack check.
inline bool MayLoopUnmarked(const PcodeInstr *code, int count)
{
    std::vector<int> lipTargets;
    for (int i = 0; i < count; ++i)
        if (code[i].op == YVOP_LIP)
            lipTargets.push_back(i + code[i].arg);
    auto successors = [&](int i, std::vector<int> &out) {
        out.clear();
        const PcodeInstr &ins = code[i];
        switch (ins.op) {
        case YVOP_NUM:
            if (ins.arg >= 0)
                return; // the budget is counted here
            out.push_back(i + 1);
            break;
        case YVOP_EXT:
        case YVOP_RET:
            break;
        case YVOP_JMP:
            out.push_back(ins.arg);
            break;
        case YVOP_JMF:
        case YVOP_JMT:
            out.push_back(ins.arg);
            out.push_back(i + 1);
            break;
        case YVOP_JST:
            out = lipTargets;
            break;
        default:
            out.push_back(i + 1);
            break;
        }
    };
    // Iterative depth-first search: 0 unseen, 1 on the path, 2 done.
    std::vector<unsigned char> state(static_cast<size_t>(count), 0);
    std::vector<std::pair<int, std::vector<int>>> path;
    for (int root = 0; root < count; ++root) {
        if (state[root])
            continue;
        state[root] = 1;
        path.emplace_back(root, std::vector<int>{});
        successors(root, path.back().second);
        while (!path.empty()) {
            std::vector<int> &next = path.back().second;
            if (next.empty()) {
                state[path.back().first] = 2;
                path.pop_back();
                continue;
            }
            int j = next.back();
            next.pop_back();
            if (j < 0 || j >= count || state[j] == 2)
                continue;
            if (state[j] == 1)
                return true;
            state[j] = 1;
            path.emplace_back(j, std::vector<int>{});
            successors(j, path.back().second);
        }
    }
    return false;
}

// One compile (or object-file read) and link as the console program's
// "-b -r- file" does, then the run, with the steps counted from nothing.
// Code that could loop where the budget does not reach is linked only.
// A fatal error (a compile error the library cannot go on from) ends the
// process in a host; here it ends the input.
struct FatalEnd { };
inline void ThrowFatalEnd(int) { throw FatalEnd{}; }

inline void RunFile(const std::string &name)
{
    s_steps = 0;
    // The string buffer's size set by one program's sprintbuffer outlives
    // its run; each input starts from the default so that a finding
    // replays on its own.
    YvPrintBufferReset();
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
        int count = 0;
        const PcodeInstr *code = PYvGetPcode(&count);
        if (code && !MayLoopUnmarked(code, count))
            FYvRun(start, nullptr);
    } catch (const FatalEnd &) { }
    YvMainExit();
}

} // namespace yvfuzz

#endif
