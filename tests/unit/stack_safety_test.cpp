// The value stack never grows past its slots: deep recursion, long argument
// lists, array spreading and duplications raise "stack overflow". Also the
// copy of a built-in's borrowed result and the link error count of a new run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "pcode_program.h"
#include "yvhost.h"
#include "yvmain.h"
#include "yvruntime.h"

using yvtest::EmitCall;
using yvtest::PcodeProgram;

namespace {

// Each case builds a small p-code program that needs far more value slots than the configured 50,
// and passes only when the run stops with the stack overflow message. The four cases differ in the
// instruction that makes the stack grow, so a bounds check missing from one of them shows up under
// its own name.
TEST(StackSafetyTest, PushesBeyondTheStackRaiseStackOverflow)
{
    struct Case {
        const char *what;
        std::function<void(PcodeProgram &)> emit;
    };
    const Case cases[] = {
        {"recursion without locals",
         [](PcodeProgram &p) {
             // f calls itself unconditionally, so its RET is never reached. It has neither
             // arguments nor locals, which leaves the calls themselves as the only thing that uses
             // up the stack.
             int f = p.BeginFunction("f", 0);
             EmitCall(p, f, 0, [] {});
             p.Emit(YVOP_RET, 1);
             p.BeginFunction("main", 0);
             EmitCall(p, f, 0, [] {});
             p.Emit(YVOP_RET, 0);
         }},
        {"long argument list",
         [](PcodeProgram &p) {
             int f = p.BeginFunction("f", -1);
             p.Emit(YVOP_RET, 0);
             p.BeginFunction("main", 0);
             // The 400 values are pushed before f is entered, so the overflow has to be noticed
             // while the arguments are still being evaluated.
             EmitCall(p, f, 400, [&p] {
                 for (int i = 0; i < 400; ++i)
                     p.Emit(YVOP_PSH, i);
             });
             p.Emit(YVOP_RET, 0);
         }},
        {"array spread over parameters",
         [](PcodeProgram &p) {
             ASSERT_TRUE(FYvLibAddFunction("c$seq", yvtest::SeqBuiltin, 0));
             int seq = p.DeclareFunction("seq", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
             int f = p.BeginFunction("f", 30);
             p.Emit(YVOP_RET, 0);
             p.BeginFunction("main", 0);
             p.Emit(YVOP_INT, 45);         // locals fill the stack up to its size
             for (int i = 0; i < 100; ++i) // and expressions its spare slots
                 p.Emit(YVOP_PSH, i);
             // The inner call returns a single array of 30 elements, and f takes 30 parameters.
             // One argument thus turns into 30 values at the call, on top of the 45 locals and 100
             // pushed values.
             EmitCall(p, f, 1, [&] { EmitCall(p, seq, 1, [&p] { p.Emit(YVOP_PSH, 30); }); });
             p.Emit(YVOP_RET, 0);
         }},
        {"duplication",
         [](PcodeProgram &p) {
             p.BeginFunction("main", 0);
             p.Emit(YVOP_PSH, 1);
             // The operands run 1, 2, 4 up to 128. Starting from one value, the stack would double
             // each time and reach 256 values after eight instructions.
             for (int i = 0; i < 8; ++i)
                 p.Emit(YVOP_DUP, 1 << i);
             p.Emit(YVOP_RET, 0);
         }},
    };
    for (const Case &c : cases) {
        // A new program for each case keeps the functions and the failed run of one case out of
        // the next.
        PcodeProgram p;
        YvSetStackSize(50);
        c.emit(p);
        EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: stack overflow")) << c.what;
    }
}

TEST(StackSafetyTest, BorrowedBuiltinResultOutlivesItsArguments)
{
    PcodeProgram p;
    ASSERT_TRUE(FYvLibAddFunction("c$seq", yvtest::SeqBuiltin, 0));
    ASSERT_TRUE(FYvLibAddFunction("c$borrow", yvtest::BorrowBuiltin, 0));
    int seq = p.DeclareFunction("seq", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    int borrow = p.DeclareFunction("borrow", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    int kept = p.Global("kept");
    p.BeginFunction("main", 0);
    // The array made by seq exists only as the argument of borrow. If the borrowed result were not
    // copied before the arguments are released, kept would refer to freed elements.
    EmitCall(p, borrow, 1, [&] { EmitCall(p, seq, 1, [&p] { p.Emit(YVOP_PSH, 3); }); });
    p.Emit(YVOP_STO, kept);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    const YvValue &v = p.Value(kept);
    // The mask drops the flag bits, so only the basic type is compared. For an array w1 is the
    // length, for the elements below it is the integer: seq(3) gives 3, 2, 1.
    ASSERT_EQ(v.type & YVT_MASK, static_cast<uint32_t>(YVT_ARRAY));
    ASSERT_EQ(v.w1, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v.arr[i].w1, 3 - i);
}

// A run after one that failed to link starts with no link errors. Start-up
// registers the packages for the whole process, so this runs in a child.
TEST(StackSafetyTest, EachRunCountsItsOwnLinkErrors)
{
    const std::string bad = std::string(YV_TEST_BINARY_DIR) + "/link_count_bad.yv";
    const std::string good = std::string(YV_TEST_BINARY_DIR) + "/link_count_good.yv";
    std::ofstream(bad) << "nosuchfn(a);\nmain()\n{\n    nosuchfn(1);\n}\n";
    std::ofstream(good) << "main()\n{\n    decl x = 1;\n}\n";
    // The bad program must go first: a link error count carried over from it would then make the
    // good one fail. Both runs share one process, since a leftover count could not show otherwise.
    auto runs = [&] {
        YvMainInit();
        SetYvMessage(nullptr);
        int failures = 0;
        for (const std::string *path : {&bad, &good}) {
            std::string copy = *path;
            char a0[] = "yv", a1[] = "-b";
            char *argv[] = {a0, a1, copy.data(), nullptr};
            YvMain(3, argv);
            // Counts a run whose outcome is wrong: a nonzero status for the good file or a zero
            // status for the bad one. The status is read before YvMainExit ends the run.
            failures += (IYvMainStatus() != 0) == (path == &good);
            YvMainExit();
        }
        // _Exit skips the exit handlers and need not flush the stdio buffers, hence the explicit
        // flush. The exit code carries the number of wrong outcomes to the parent.
        std::fflush(stdout);
        std::_Exit(failures);
    };
    EXPECT_EXIT(runs(), ::testing::ExitedWithCode(0), "");
    // The parent removes the files only here, after EXPECT_EXIT has waited for the child that
    // reads them.
    std::remove(bad.c_str());
    std::remove(good.c_str());
}

} // namespace
