// Compiles a source text, runs its main and shows the value main left in
// the global variable r, or the run-time error.
#ifndef YV_TESTS_SOURCE_RUN_H
#define YV_TESTS_SOURCE_RUN_H

#include <string>
#include <vector>

#include "compiler_harness.h"
#include "operand_values.h"
#include "runtime/interpreter_internal.h"
#include "yvruntime.h"

namespace yvtest {

struct SourceRun {
    std::string result;                // Show(r), or "error: " and the message
    std::vector<std::string> warnings; // the warning lines
};

// stepBudget > 0: the steps the run may take (YvRunSetStepBudget).
inline SourceRun RunSource(const std::string &source, int64_t stepBudget = 0)
{
    SourceRun run;
    YvRunResetState();
    YvRunSetStepBudget(stepBudget);
    {
        CompiledUnit unit(source);
        if (unit.errors) {
            run.result = "compile error";
            for (const std::string &m : unit.capture.messages)
                run.result += "\n" + m;
            return run;
        }
        int iMain = IYvRunStart();
        bool ok = iMain >= 0 && FYvRunMainFunc(iMain, nullptr);
        const std::vector<std::string> &messages = unit.capture.runMessages;
        for (const std::string &m : messages)
            if (m.rfind("Warning", 0) == 0)
                run.warnings.push_back(m);
        if (ok) {
            YvSymbol *r = unit.Symbol("r");
            run.result = r ? Show(r->val) : "no r";
        } else {
            run.result = "error";
            for (const std::string &m : messages)
                if (m.rfind("Runtime error: ", 0) == 0)
                    run.result = "error: " + m.substr(15);
            for (const std::string &m : unit.capture.messages)
                run.result += "\n" + m;
        }
        YvRunFinish();
    }
    YvRunResetState();
    YvSetRuntimeError(0);
    return run;
}

} // namespace yvtest

#endif
