// Times the interpreter loop and calls on p-code built by hand, the way the
// compiler emits it: a counting loop with locals (s = s + i for i below n)
// and the recursive calls of fib(n). Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_timing.h"
#include "compiler/compiler_internal.h"
#include "runtime/interpreter_internal.h"
#include "yvcode.h"
#include "yvruntime.h"
#include "yvtokens.h"

namespace {

int Function(const char *name, int argc)
{
    YvSymbol *sym = YvSymAppendGlobal(name, YVT_FUNCTION | YVF_GLOBAL);
    sym->val.w1 = argc;
    std::string sig = std::string(static_cast<size_t>(argc), ' ') + "$" + name;
    sym->val.sig = strdup(sig.c_str());
    sym->val.w2 = iPcodeCount();
    return iSymIndex(sym);
}

void Patch(int at, int target)
{
    int count = 0;
    PYvGetPcode(&count)[at].arg = target;
}

// main() { decl i = 0, s = 0; while (i < n) { s = s + i; i = i + 1; } g = s; }
void LoopProgram(int n, int g)
{
    Function("main", 0);
    iEmitPcode(YVOP_INT, 2);
    iEmitPcode(YVOP_PSH, 0);
    iEmitPcode(YVOP_SBP, 0);
    iEmitPcode(YVOP_SBP, 1);
    int loop = iPcodeCount();
    iEmitPcode(YVOP_LBP, 0);
    iEmitPcode(YVOP_PSH, n);
    iEmitPcode(YVOP_OPR, YVTK_LT);
    int jmf = iEmitPcode(YVOP_JMF, 0);
    iEmitPcode(YVOP_LBP, 1);
    iEmitPcode(YVOP_PBP, 0);
    iEmitPcode(YVOP_OPR, YVTK_PLUS);
    iEmitPcode(YVOP_SBP, 1);
    iEmitPcode(YVOP_LBP, 0);
    iEmitPcode(YVOP_PSH, 1);
    iEmitPcode(YVOP_OPR, YVTK_PLUS);
    iEmitPcode(YVOP_SBP, 0);
    iEmitPcode(YVOP_JMP, loop);
    Patch(jmf, iPcodeCount());
    iEmitPcode(YVOP_LBP, 1);
    iEmitPcode(YVOP_STO, g);
    iEmitPcode(YVOP_RET, 0);
}

// fib(k) { if (k < 2) return k; return fib(k - 1) + fib(k - 2); }
// main() { g = fib(n); }
void FibProgram(int n, int g)
{
    int fib = Function("fib", 1);
    iEmitPcode(YVOP_PAP, 0);
    iEmitPcode(YVOP_PSH, 2);
    iEmitPcode(YVOP_OPR, YVTK_LT);
    int jmf = iEmitPcode(YVOP_JMF, 0);
    iEmitPcode(YVOP_LAP, 0);
    iEmitPcode(YVOP_RET, 1);
    Patch(jmf, iPcodeCount());
    for (int d = 1; d <= 2; ++d) {
        iEmitPcode(YVOP_PSH, 0);
        iEmitPcode(YVOP_LOD, fib);
        iEmitPcode(YVOP_PAP, 0);
        iEmitPcode(YVOP_PSH, d);
        iEmitPcode(YVOP_OPR, YVTK_MINUS);
        iEmitPcode(YVOP_CAL, 1);
    }
    iEmitPcode(YVOP_OPR, YVTK_PLUS);
    iEmitPcode(YVOP_RET, 1);
    Function("main", 0);
    iEmitPcode(YVOP_PSH, 0);
    iEmitPcode(YVOP_LOD, fib);
    iEmitPcode(YVOP_PSH, n);
    iEmitPcode(YVOP_CAL, 1);
    iEmitPcode(YVOP_STO, g);
    iEmitPcode(YVOP_RET, 0);
}

// Builds a program, runs it (best of reps) and checks the global result.
template <typename Build>
void Time(const char *operation, int n, int reps, Build build, long expected)
{
    YvOpenCode();
    int g = iSymIndex(YvSymAppendGlobal("g", YVT_INT | YVF_GLOBAL | YVF_NULL));
    build(n, g);
    int iMain = IYvRunStart();
    bool ok = iMain > 0;
    double s = bestOf(reps, [&] { ok = ok && FYvRunMainFunc(iMain, nullptr); });
    if (!ok || YvRunGlobal(g)->val.w1 != static_cast<int32_t>(expected)) {
        std::fprintf(stderr, "%s %d: wrong result\n", operation, n);
        std::exit(1);
    }
    std::printf("%s %d %.6g\n", operation, n, s);
    YvRunFinish();
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
    YvCloseCode();
}

} // namespace

int main()
{
    const int loop = 1000000;
    Time("loop", loop, 5, LoopProgram, static_cast<long>(loop) * (loop - 1) / 2 % 4294967296L);
    Time("fib", 25, 5, FibProgram, 75025);
    return 0;
}
