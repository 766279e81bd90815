// Compiles a source text into a fresh code unit and gives access to the
// p-code, the symbols and the compile messages.
#ifndef YV_TESTS_COMPILER_HARNESS_H
#define YV_TESTS_COMPILER_HARNESS_H

#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "image/code_internal.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvsource.h"

namespace yvtest {

class CompiledUnit {
public:
    // Line numbering is off unless asked for, so listings show only the code.
    explicit CompiledUnit(const std::string &source, bool lineNumbers = false, int warningLevel = 1) : source_(source)
    {
        YvScanResetForTests();
        YvParseOptimization(1);
        YvParseWarningLevel(warningLevel);
        YvParseSetLineno(lineNumbers ? 1 : 0);
        YvOpenCode();
        YvOpenSourceText(source_.c_str());
        errors = IYvParse();
        IYvScanExit();
    }
    ~CompiledUnit()
    {
        YvOpenSourceFile(nullptr);
        // Closing the unit frees the symbol names only; the values the
        // compiler gave the symbols (signatures, classes, matrices) go here.
        for (int i = 0; i < YvGetSymTabCount(); ++i)
            YvFreeValue(&YvGetSymGloBase()[i].val);
        YvCloseCode();
        YvParseSetLineno(1);
        YvParseWarningLevel(1);
        YvParseState().iArrayBase = 0;
    }

    YvSymbol *Symbol(const char *name) const { return YvSymFindGlobal(name, nullptr, 0); }

    // The listing of a function from the instruction after its INT to the
    // end of the code.
    std::string Body(const char *function) const
    {
        YvSymbol *f = Symbol(function);
        if (!f)
            return "no function " + std::string(function);
        int count = 0;
        PYvGetPcode(&count);
        return SPcodeListing(f->val.w2 + 2, count);
    }

    HostCapture capture{HostCapture::kNoPipes};
    int errors = 0;

private:
    std::string source_;
};

} // namespace yvtest

#endif
