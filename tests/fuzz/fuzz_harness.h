// What both fuzz targets share: the library started once with its output
// thrown away, no shell and no console input, and a step budget that ends a
// run after a fixed number of loops and calls so that endless loops stay
// cheap, with a work budget for the built-ins whose work an argument's value
// sets, so that their long calls stay cheap too.
#ifndef YV_FUZZ_HARNESS_H
#define YV_FUZZ_HARNESS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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
#include "runtime/registry_internal.h"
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
// print before the rest is dropped unformatted. The block limit also bounds
// the built-ins whose work grows with the square of their matrices (polymake
// of a row of roots, polymul, countc, acf): at 32,768 doubles a call of
// theirs takes seconds under the sanitizers, at a million (8 MB) hours.
constexpr size_t kMemoryLimit = size_t{256} << 10;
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

} // namespace yvfuzz

// The library syncs each file it commits to the disk (five waits a save):
// its promise of durability, which is not what the fuzzer tests. Here a sync
// returns at once, so that a program saving in a loop costs its CPU, not the
// disk's latency (28 s for 770 saves on a busy disk). The library is linked
// in statically: its calls resolve to these before the C library's.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }

namespace yvfuzz {

// ---- The work budget ---------------------------------------------------------
//
// The step budget bounds the loops a program writes, not the work inside one
// built-in call. Most built-ins work in proportion to the matrices they are
// given or make, which the memory limit bounds; the ones below work in
// proportion to an argument's value, as the program asks, the way a loop of
// that many steps would: a mutated constant there makes a call of minutes,
// which is no fault of the library. Each input may ask these for
// kWorkBudget units of work in all (a unit is a uniform draw or a few
// multiplications); a call that would pass it ends the run as a spent step
// budget does.
constexpr double kWorkBudget = 2e7;
inline double s_workLeft = kWorkBudget;

// An argument's value as the built-in will read it (an int, a double or a
// 1 x 1 matrix), read without converting it; 0 for anything else, which the
// built-in refuses itself.
inline double ScalarOf(const YvValue &v)
{
    switch (YvValType(&v)) {
    case YVT_INT:
        return v.w1;
    case YVT_DOUBLE:
        return v.d;
    case YVT_MATRIX:
        return v.w1 == 1 && v.w2 == 1 && v.mat ? v.mat[0][0] : 0.0;
    default:
        return 0.0;
    }
}

// A count an argument asks for: below 0 (and NaN) is none.
inline double CountOf(const YvValue &v)
{
    const double x = ScalarOf(v);
    return x > 0.0 ? std::trunc(x) : 0.0;
}

// The draws of ranX(r, c, ...) times the work of each.
inline double Draws(YvValue *args) { return std::max(1.0, CountOf(args[0]) * CountOf(args[1])); }

// The largest magnitude among an argument's numbers (a matrix's elements
// too), and the elements an element-wise built-in makes of its arguments.
inline double LargestOf(const YvValue &v)
{
    if (YvValType(&v) != YVT_MATRIX)
        return std::fabs(ScalarOf(v));
    double most = 0.0;
    for (int i = 0; i < v.w1; ++i)
        for (int j = 0; j < v.w2; ++j)
            most = std::fmax(most, std::fabs(v.mat[i][j]));
    return most;
}

inline double ElementsOf(const YvValue *args, int count)
{
    double most = 1.0;
    for (int i = 0; i < count; ++i)
        if (YvValType(&args[i]) == YVT_MATRIX)
            most = std::fmax(most, double(args[i].w1) * args[i].w2);
    return most;
}

// The hypergeometric distribution function sums its terms outward from the
// point until they no longer change the sum: about ten standard deviations
// of them, sqrt(min(n, M)) at most; the quantile evaluates it a few times.
inline double HypergeometricTerms(const YvValue &n, const YvValue &M)
{
    return 20.0 * (1.0 + std::sqrt(std::fmin(LargestOf(n), LargestOf(M))));
}

inline double LogarithmicTerms(const YvValue &theta)
{
    const double most = LargestOf(theta);
    return most < 1.0 ? std::fmin(1e7, 40.0 / (1.0 - most)) : 1.0;
}

struct BoundedBuiltin {
    const char *name;
    // The work of one call, from its arguments.
    double (*work)(YvValue *args, int count);
    YvLibFunction original = nullptr;
};

inline BoundedBuiltin s_bounded[] = {
    // Each draw is the count of n uniforms below p, n uniforms a draw.
    {"ranbinomial", [](YvValue *a, int) { return Draws(a) * CountOf(a[2]); }},
    // Each draw sums up to 100,000 geometric counts (more trials take a
    // gamma and a Poisson draw).
    {"rannegbin", [](YvValue *a, int) { return Draws(a) * std::min(CountOf(a[2]), 1e5); }},
    // Selection sampling walks the population until it has chosen the
    // sample: up to m uniforms for a sample of any size.
    {"ransubsample", [](YvValue *a, int) { return CountOf(a[1]); }},
    // n sorted uniforms, one array of n doubles.
    {"ranmultinomial", [](YvValue *a, int) { return CountOf(a[0]); }},
    // A p x p matrix from p chi-squared and p^2/2 normal draws and p^3/3
    // multiplications.
    {"ranwishart",
     [](YvValue *a, int) {
         const double p = CountOf(a[1]);
         return p * p * p / 3.0;
     }},
    {"probhypergeometric", [](YvValue *a, int k) { return ElementsOf(a, k) * HypergeometricTerms(a[1], a[2]); }},
    {"quanhypergeometric", [](YvValue *a, int k) { return ElementsOf(a, k) * HypergeometricTerms(a[1], a[2]); }},
    {"ranhypergeometric", [](YvValue *a, int) { return Draws(a) * HypergeometricTerms(a[2], a[3]); }},
    // The logarithmic distribution function sums theta^j / j until the terms
    // stop counting (about 40 / (1 - theta) of them, at most 1e7 before its
    // tail formula); the quantile evaluates it up to about 100 times
    // (quanlogarithmic(0.5, 1 - 1e-16): 2.7 s).
    {"problogarithmic", [](YvValue *a, int k) { return ElementsOf(a, k) * LogarithmicTerms(a[1]); }},
    {"quanlogarithmic", [](YvValue *a, int k) { return 100.0 * ElementsOf(a, k) * LogarithmicTerms(a[1]); }},
    // A save writes its file beside the old one and commits both (10-20 ms
    // of CPU under the sanitizers, without the disk's waits): a loop of saves
    // is work asked for too, at most 50 of them an input.
    {"savemat", [](YvValue *, int) { return 4e5; }},
    {"savedata", [](YvValue *, int) { return 4e5; }},
};

template <size_t I>
void BoundedCall(YvValue *rtn, YvValue *args, int count)
{
    const BoundedBuiltin &b = s_bounded[I];
    const double work = b.work(args, count);
    if (!(work <= s_workLeft))
        YvRunStepBudgetSpent();
    s_workLeft -= work;
    b.original(rtn, args, count);
}

template <size_t... I>
void BoundBuiltins(std::index_sequence<I...>)
{
    constexpr YvLibFunction calls[] = {BoundedCall<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i) {
        BoundedBuiltin &b = s_bounded[i];
        int cArgs = 0;
        const char *registration = nullptr;
        if (!YvLibFindFunction(b.name, &b.original, &cArgs, &registration)) {
            std::fprintf(stderr, "fuzz harness: no built-in %s to bound\n", b.name);
            std::abort();
        }
        FYvLibAddFunction(registration, calls[i], cArgs < 0);
    }
}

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
    BoundBuiltins(std::make_index_sequence<std::size(s_bounded)>{});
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
    s_workLeft = kWorkBudget;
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
