// PcodeProgram: builds a small program by hand in the code unit (symbols,
// literals, p-code) and runs it through the run time, with everything the
// library says captured by a HostCapture.
//
//   PcodeProgram p;
//   int g = p.Global("g");
//   p.BeginFunction("main", 0);
//   p.Emit(YVOP_PSH, 0); ...; p.Emit(YVOP_RET, 0);
//   EXPECT_TRUE(p.Run());
//
// Every function starts with ELF of the file-name literal "t.yv", so error
// positions read "t.yv (line)". Line markers are plain NUM instructions.
#ifndef YV_TESTS_PCODE_PROGRAM_H
#define YV_TESTS_PCODE_PROGRAM_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compiler_internal.h"
#include "host_capture.h"
#include "runtime/interpreter_internal.h"
#include "runtime/registry_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvruntime.h"
#include "yvtokens.h"

namespace yvtest {

class PcodeProgram {
public:
    PcodeProgram()
    {
        YvRunResetState();
        YvResetLinkErrors();
        YvOpenCode();
        fileLit_ = iPushLiteral(kLitString, "t.yv", 1);
    }

    ~PcodeProgram()
    {
        YvRunFinish();
        YvCloseCode();
        YvLibFreeFunctions();
        YvRunResetState();
        YvResetLinkErrors();
        YvSetRuntimeError(0);
    }

    PcodeProgram(const PcodeProgram &) = delete;
    PcodeProgram &operator=(const PcodeProgram &) = delete;

    // A global variable (null int until stored into); returns its index.
    int Global(const char *name, uint32_t typeword = YVT_INT | YVF_GLOBAL | YVF_NULL)
    {
        return iSymIndex(YvSymAppendGlobal(name, typeword));
    }

    // A function symbol whose entry is the next instruction, followed by
    // ELF of the file name. consts: one character per argument, 'c' for
    // const. argc < 0: at least -argc arguments.
    int BeginFunction(const char *name, int argc, const char *consts = nullptr)
    {
        int index = DeclareFunction(name, argc, consts);
        Define(index);
        return index;
    }

    // A function declared now and defined later by Define.
    int DeclareFunction(const char *name, int argc, const char *consts = nullptr,
                        uint32_t typeword = YVT_FUNCTION | YVF_GLOBAL)
    {
        YvSymbol *sym = YvSymAppendGlobal(name, typeword);
        sym->val.w1 = argc;
        sym->val.sig = Signature(name, argc, consts);
        defined_.push_back(iSymIndex(sym));
        return iSymIndex(sym);
    }

    void Define(int function)
    {
        YvRunGlobal(function)->val.w2 = Here();
        Emit(YVOP_ELF, fileLit_);
    }

    int Emit(int op, int arg = 0)
    {
        iEmitPcode(op, arg);
        return Here() - 1;
    }
    int Here() const { return iPcodeCount(); }
    // Points the operand of instruction at to target.
    void Patch(int at, int target)
    {
        int count = 0;
        PYvGetPcode(&count)[at].arg = target;
    }
    int StringLiteral(const char *text) { return iPushLiteral(kLitString, text, 1); }

    // Starts the run time and runs main; true when no run-time error.
    // False too when linking failed (linkFailed is then set).
    bool Run()
    {
        int iMain = IYvRunStart();
        linkFailed = iMain < 0;
        if (linkFailed)
            return false;
        return FYvRunMainFunc(iMain, nullptr) != 0;
    }

    YvValue &Value(int global) { return YvRunGlobal(global)->val; }

    HostCapture capture;
    bool linkFailed = false;

private:
    static char *Signature(const char *name, int argc, const char *consts)
    {
        int k = argc < 0 ? -argc : argc;
        std::string sig(static_cast<size_t>(k), ' ');
        for (int i = 0; consts && consts[i] && i < k; ++i)
            sig[static_cast<size_t>(i)] = consts[i] == 'c' ? 'c' : ' ';
        sig += '$';
        sig += name;
        char *out = static_cast<char *>(std::malloc(sig.size() + 1));
        std::memcpy(out, sig.c_str(), sig.size() + 1);
        return out;
    }

    int fileLit_ = -1;
    std::vector<int> defined_;

public:
    // A class symbol with data members and function members; returns its
    // index. Function members are (name, p-code entry, declared argument
    // count including the object and class value, virtual flag).
    struct MemberFunction {
        const char *name;
        int entry;
        int argc;
        bool isVirtual;
    };
    int AddClass(const char *name, int base, const std::vector<const char *> &dataMembers,
                 const std::vector<MemberFunction> &functions)
    {
        YvSymbol *cls = YvSymAppendGlobal(name, YVT_CLASS | YVF_GLOBAL);
        int index = iSymIndex(cls);
        defined_.push_back(index);
        cls->val.w1 = static_cast<int>(dataMembers.size());
        cls->val.w2 = base;
        cls->val.w3 = index;
        if (!dataMembers.empty()) {
            cls->val.members = static_cast<YvSymbol *>(std::calloc(dataMembers.size(), sizeof(YvSymbol)));
            for (size_t i = 0; i < dataMembers.size(); ++i) {
                cls->val.members[i].name = strdup(dataMembers[i]);
                cls->val.members[i].val.type = YVT_INT | YVF_NULL | YVF_MEMBER | YVF_PUBLIC;
            }
        }
        cls->val.functions = static_cast<YvSymbol *>(std::calloc(functions.size() + 1, sizeof(YvSymbol)));
        for (size_t i = 0; i < functions.size(); ++i) {
            const MemberFunction &f = functions[i];
            YvSymbol &m = cls->val.functions[i];
            m.name = strdup(f.name);
            m.val.type = YVT_FUNCTION | YVF_MEMBER | (f.isVirtual ? YVF_VIRTUAL : 0u);
            m.val.w1 = f.argc;
            m.val.w2 = f.entry;
            std::string sig = std::string(static_cast<size_t>(f.argc), ' ') + "$" + f.name;
            m.val.sig = strdup(sig.c_str());
        }
        return index;
    }
};

// Runs p, which is to fail with message as the first thing the run time
// says: EXPECT_TRUE(RunFailsWith(p, "Runtime error: stack overflow")).
inline ::testing::AssertionResult RunFailsWith(PcodeProgram &p, const std::string &message)
{
    if (p.Run())
        return ::testing::AssertionFailure() << "the run succeeded";
    if (p.capture.runMessages.empty())
        return ::testing::AssertionFailure() << "the run failed without a message";
    if (p.capture.runMessages[0] != message)
        return ::testing::AssertionFailure()
            << "the run failed with " << ::testing::PrintToString(p.capture.runMessages);
    return ::testing::AssertionSuccess();
}

// Emits a call of global function f with the arguments that push() emits,
// leaving the result on the stack.
template <class Push>
void EmitCall(PcodeProgram &p, int f, int argc, Push push)
{
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, f);
    push();
    p.Emit(YVOP_CAL, argc);
}

// Built-in "c$seq": the owned array n, n - 1, ..., 1 of ints.
inline void SeqBuiltin(YvValue *result, YvValue *args, int)
{
    int n = args[0].w1;
    result->type = YVT_ARRAY | YVF_OWNED;
    result->w1 = n;
    result->arr = static_cast<YvValue *>(std::calloc(static_cast<size_t>(n), sizeof(YvValue)));
    for (int i = 0; i < n; ++i) {
        result->arr[i].type = YVT_INT;
        result->arr[i].w1 = n - i;
    }
}

// Built-in "c$same": its argument, not owned.
inline void BorrowBuiltin(YvValue *result, YvValue *args, int)
{
    *result = args[0];
    result->type &= ~YVF_OWNED;
}

} // namespace yvtest

#endif
