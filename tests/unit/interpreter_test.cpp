// The interpreter loop, calls, returns, objects and the scalar operators,
// run on small programs built by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <span>

#include "compiler_harness.h"
#include "pcode_program.h"
#include "runtime/operators_internal.h"
#include "runtime/values_internal.h"
#include "test_values.h"

using yvtest::EmitCall;
using yvtest::PcodeProgram;

namespace {

// fact(n) = n <= 1 ? 1 : n * fact(n - 1)
int EmitFactorial(PcodeProgram &p)
{
    // Returns the index under which callers pass the function to EmitCall. The body keeps to the
    // stack order the operators need: left operand below, right operand on top.
    int fact = p.BeginFunction("fact", 1);
    p.Emit(YVOP_PAP, 0);
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_OPR, YVTK_LE);
    // The target is not known yet; Patch fills it in once the first branch has been emitted.
    int jmf = p.Emit(YVOP_JMF, 0);
    // JMF leaves the comparison's result on the stack, so both branches begin by popping it.
    p.Emit(YVOP_POP);
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_RET, 1);
    p.Patch(jmf, p.Here());
    p.Emit(YVOP_POP);
    // n goes on the stack before the recursive call and waits there as the left operand of the
    // multiplication that follows the return.
    p.Emit(YVOP_PAP, 0);
    EmitCall(p, fact, 1, [&] {
        p.Emit(YVOP_PAP, 0);
        p.Emit(YVOP_PSH, 1);
        p.Emit(YVOP_OPR, YVTK_MINUS);
    });
    p.Emit(YVOP_OPR, YVTK_MUL);
    p.Emit(YVOP_RET, 1);
    return fact;
}

TEST(InterpreterTest, RecursionComputesFactorial)
{
    PcodeProgram p;
    int result = p.Global("result");
    int fact = EmitFactorial(p);
    p.BeginFunction("main", 0);
    // 10! = 3628800 still fits an int, so the result must keep the int type through ten nested
    // calls.
    EmitCall(p, fact, 1, [&] { p.Emit(YVOP_PSH, 10); });
    // STO copies the top of the stack into the global and leaves it in place, hence the POP after
    // it.
    p.Emit(YVOP_STO, result);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    EXPECT_EQ(p.Value(result).type & YVT_MASK, static_cast<uint32_t>(YVT_INT));
    EXPECT_EQ(p.Value(result).w1, 3628800);
    EXPECT_TRUE(p.capture.runMessages.empty());
}

TEST(InterpreterTest, LoopWithLocalsSumsAndLeavesStackBalanced)
{
    PcodeProgram p;
    int result = p.Global("result");
    p.BeginFunction("main", 0);
    p.Emit(YVOP_INT, 2); // local 0: i, local 1: s
    // One pushed zero initialises both locals, because SBP leaves the stored value on the stack.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_SBP, 0);
    p.Emit(YVOP_SBP, 1);
    // The loop works in the one slot left by that zero: LBP overwrites the top of the stack while
    // PBP pushes a new value. The condition that JMF leaves behind is thus replaced by the next
    // LBP, and the stack does not grow from round to round.
    int loop = p.Here();
    p.Emit(YVOP_LBP, 0);
    p.Emit(YVOP_PSH, 100);
    p.Emit(YVOP_OPR, YVTK_LT);
    int jmf = p.Emit(YVOP_JMF, 0);
    p.Emit(YVOP_LBP, 1);
    p.Emit(YVOP_PBP, 0);
    p.Emit(YVOP_OPR, YVTK_PLUS);
    p.Emit(YVOP_SBP, 1);
    p.Emit(YVOP_LBP, 0);
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_OPR, YVTK_PLUS);
    p.Emit(YVOP_SBP, 0);
    p.Emit(YVOP_JMP, loop);
    p.Patch(jmf, p.Here());
    p.Emit(YVOP_LBP, 1);
    p.Emit(YVOP_STO, result);
    p.Emit(YVOP_RET, 0);
    ASSERT_TRUE(p.Run());
    // 0 + 1 + ... + 99 = 4950; with i = 100 the comparison fails and the loop ends.
    EXPECT_EQ(p.Value(result).w1, 4950);
    // No "IE: Stack error": the run ended with the stack at its mark.
    EXPECT_TRUE(p.capture.runMessages.empty());
}

// f(a, b) = a - b, called with the arguments that push() emits.
struct ArgCountCase {
    const char *what;
    int seqCount; // > 0: one argument, the array of seq(seqCount)
    int intArgs;  // otherwise this many int arguments
    bool ok;
    // Compared only when ok is true; a failing case leaves the global unset.
    int expected;
};

TEST(InterpreterTest, ArgumentCountsAndArraySpreading)
{
    // Two ints are pushed as 2 and 1, so f gives 2 - 1 = 1. An array of two has its elements
    // spread over a and b. The array of 33 stays one argument and fails like the single int.
    const ArgCountCase cases[] = {
        {"two ints", 0, 2, true, 1},    {"array of two spreads", 2, 0, true, 1},          {"one int", 0, 1, false, 0},
        {"three ints", 0, 3, false, 0}, {"array of 33 does not spread", 33, 0, false, 0},
    };
    for (const ArgCountCase &c : cases) {
        SCOPED_TRACE(c.what);
        PcodeProgram p;
        // Registered as "c$seq", the built-in is what the extern function declared below as "seq"
        // resolves to.
        ASSERT_TRUE(FYvLibAddFunction("c$seq", yvtest::SeqBuiltin, 0));
        int result = p.Global("result");
        int seq = p.DeclareFunction("seq", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
        int f = p.BeginFunction("f", 2);
        p.Emit(YVOP_PAP, 0);
        p.Emit(YVOP_PAP, 1);
        p.Emit(YVOP_OPR, YVTK_MINUS);
        p.Emit(YVOP_RET, 1);
        p.BeginFunction("main", 0);
        // The count before any spreading. An array is one argument whatever its length, so the
        // case of 33 elements expects "1 found" in the message.
        int argc = c.seqCount > 0 ? 1 : c.intArgs;
        EmitCall(p, f, argc, [&] {
            if (c.seqCount > 0)
                EmitCall(p, seq, 1, [&] { p.Emit(YVOP_PSH, c.seqCount); });
            else
                for (int i = 0; i < c.intArgs; ++i)
                    p.Emit(YVOP_PSH, 2 - i);
        });
        p.Emit(YVOP_STO, result);
        p.Emit(YVOP_POP);
        p.Emit(YVOP_RET, 0);
        EXPECT_EQ(p.Run(), c.ok);
        if (c.ok) {
            EXPECT_EQ(p.Value(result).w1, c.expected);
        } else {
            // Guards the two indexed reads that follow.
            ASSERT_GE(p.capture.runMessages.size(), 2u);
            EXPECT_EQ(p.capture.runMessages[0], "f(): 2 arguments expected, " + std::to_string(argc) + " found");
            EXPECT_EQ(p.capture.runMessages[1], "Runtime error: 'f' wrong number of arguments");
            EXPECT_EQ(p.capture.exitCodes, (std::vector<int>{13, 0}));
        }
    }
}

TEST(InterpreterTest, BuiltinResultIsOwnedCopyAndStringsCallByName)
{
    PcodeProgram p;
    ASSERT_TRUE(FYvLibAddFunction("c$same", yvtest::BorrowBuiltin, 0));
    int copy = p.Global("copy");
    int viaName = p.Global("viaName");
    int hello = p.StringLiteral("hello");
    int factName = p.StringLiteral("fact");
    // The index is not needed: main finds the function through the string "fact" while it runs.
    int fact = EmitFactorial(p);
    (void)fact;
    p.BeginFunction("main", 0);
    // same("hello") through the built-in's name
    p.Emit(YVOP_PSH, 0);
    // LIT overwrites the top of the stack, so a PSH 0 opens the slot first. The callee's slot lies
    // below its arguments, and the result takes that slot.
    p.Emit(YVOP_LIT, p.StringLiteral("same"));
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, hello);
    p.Emit(YVOP_CAL, 1);
    p.Emit(YVOP_STO, copy);
    p.Emit(YVOP_POP);
    // "fact"(5): a language function named by a string
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, factName);
    p.Emit(YVOP_PSH, 5);
    p.Emit(YVOP_CAL, 1);
    p.Emit(YVOP_STO, viaName);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    const YvValue &s = p.Value(copy);
    ASSERT_EQ(s.type & YVT_MASK, static_cast<uint32_t>(YVT_STRING));
    EXPECT_STREQ(s.str, "hello");
    // The global must have its own buffer. Sharing the literal's would let a later change or
    // release of the global damage the literal, which is checked to be intact on the next line.
    EXPECT_NE(s.str, YvRunLiteral(hello)->str);
    EXPECT_STREQ(YvRunLiteral(hello)->str, "hello");
    // 5! = 120, through the function found by name.
    EXPECT_EQ(p.Value(viaName).w1, 120);
}

TEST(InterpreterTest, CallingANameOfNothingFails)
{
    PcodeProgram p;
    p.BeginFunction("main", 0);
    p.Emit(YVOP_PSH, 0);
    // Neither a built-in nor a language function has this name, so the lookup made by CAL has to
    // stop the run.
    p.Emit(YVOP_LIT, p.StringLiteral("nosuch"));
    p.Emit(YVOP_CAL, 0);
    p.Emit(YVOP_RET, 0);
    EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: attempt to call non-function or missing operand"));
}

TEST(InterpreterTest, NewMatrixValuesAndReturnOfALocalMatrix)
{
    PcodeProgram p;
    int m = p.Global("m");
    int make = p.BeginFunction("make", 0);
    p.Emit(YVOP_INT, 1);
    p.Emit(YVOP_PSH, 0);
    // Rows first, then columns: they come back as w1 = 2 and w2 = 3.
    p.Emit(YVOP_PSH, 2);
    p.Emit(YVOP_PSH, 3);
    p.Emit(YVOP_NTP, YVT_MATRIX);
    p.Emit(YVOP_SBP, 0);
    p.Emit(YVOP_LBP, 0); // the local keeps its matrix; the return copies it
    p.Emit(YVOP_RET, 1);
    p.BeginFunction("main", 0);
    EmitCall(p, make, 0, [] {});
    p.Emit(YVOP_STO, m);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    const YvValue &v = p.Value(m);
    ASSERT_EQ(v.type & YVT_MASK, static_cast<uint32_t>(YVT_MATRIX));
    // make's local is gone once its frame is left, so the global must own a matrix of its own.
    EXPECT_TRUE(v.type & YVF_OWNED);
    ASSERT_EQ(v.w1, 2);
    ASSERT_EQ(v.w2, 3);
    // Indexing past the first row through mat[0] reaches the second one, as the six elements lie
    // in one block.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.mat[0][i], 0.0);
}

TEST(InterpreterTest, NegativeDimensionAndStackOverflow)
{
    {
        PcodeProgram p;
        p.BeginFunction("main", 0);
        p.Emit(YVOP_PSH, 0);
        // The single dimension of the array is negative, which must be refused before anything is
        // allocated.
        p.Emit(YVOP_PSH, -2);
        p.Emit(YVOP_NTP, YVT_ARRAY);
        p.Emit(YVOP_RET, 0);
        EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: 'new' negative dimension"));
    }
    {
        PcodeProgram p;
        // The function below asks for 60 locals, more than this whole stack, so one call is enough
        // to overflow it without any recursion.
        YvSetStackSize(50);
        int big = p.BeginFunction("big", 0);
        p.Emit(YVOP_INT, 60);
        p.Emit(YVOP_RET, 0);
        p.BeginFunction("main", 0);
        EmitCall(p, big, 0, [] {});
        p.Emit(YVOP_RET, 0);
        EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: stack overflow"));
    }
}

// Virtual calls by name, calls bound to a base class's member, the class
// check of bound calls, and delete with a destructor.
TEST(InterpreterTest, ClassesWithVirtualFunctionsAndDestructors)
{
    PcodeProgram p;
    int byName = p.Global("byName");
    int byBase = p.Global("byBase");
    int dtorRan = p.Global("dtorRan");
    int obj = p.Global("obj");

    // Emits a body that returns a constant and gives back its entry address. The bodies come
    // before AddClass because the class tables need these addresses.
    auto returning = [&](int value) {
        int entry = p.Here();
        p.Emit(YVOP_PSH, value);
        p.Emit(YVOP_RET, 1);
        return entry;
    };
    int baseSpeak = returning(1);
    int derivedSpeak = returning(2);
    // Leaves 7 in dtorRan as its trace, which shows after the run that delete reached it.
    int dtor = p.Here();
    p.Emit(YVOP_PSH, 7);
    p.Emit(YVOP_STO, dtorRan);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);

    // The -1 stands for no base class; Derived passes Base's index instead and lists the inherited
    // x before its own y.
    int base = p.AddClass("Base", -1, {"x"}, {{"speak", baseSpeak, 2, true}});
    int derived =
        p.AddClass("Derived", base, {"x", "y"}, {{"speak", derivedSpeak, 2, true}, {"~Derived", dtor, 2, false}});

    p.BeginFunction("main", 0);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_NEW, derived);
    p.Emit(YVOP_OPR, YVTK_NEW);
    p.Emit(YVOP_STO, obj);
    p.Emit(YVOP_POP);
    // obj.speak() by name: the derived class's function
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, obj);
    // CAM finds three slots: the object, the member and a class. A name together with a class slot
    // of 0 is looked up in the object's own class, so Derived's function answers with 2.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, p.StringLiteral("speak"));
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_CAM, 0);
    p.Emit(YVOP_STO, byName);
    p.Emit(YVOP_POP);
    // obj.Base::speak(): bound to index 0 of Base's table
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, obj);
    // Here the member slot holds an index and the third slot a class, which fixes the function
    // whatever the object's class is: Base's function answers with 1.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, base);
    p.Emit(YVOP_CAM, 0);
    p.Emit(YVOP_STO, byBase);
    p.Emit(YVOP_POP);
    // delete obj
    p.Emit(YVOP_PSH, 0);
    // AMP comes before the load it affects and turns it into taking an address. Delete needs the
    // global itself, not a copy of its value, to be able to clear it.
    p.Emit(YVOP_OPR, YVTK_AMP);
    p.Emit(YVOP_LOD, obj);
    for (int i = 0; i < 4; ++i)
        p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_OPR, YVTK_DESTRUCT);
    // The destructor runs while the object still exists; DELETE has to come after it.
    p.Emit(YVOP_CAM, 0);
    p.Emit(YVOP_OPR, YVTK_DELETE);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);

    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    EXPECT_EQ(p.Value(byName).w1, 2);
    EXPECT_EQ(p.Value(byBase).w1, 1);
    EXPECT_EQ(p.Value(dtorRan).w1, 7);
    // After the delete the global is null and has no members, so nothing refers to the released
    // object.
    EXPECT_TRUE(p.Value(obj).type & YVF_NULL);
    EXPECT_EQ(p.Value(obj).members, nullptr);
}

// The same from source: a derived class overrides a virtual function, and
// delete runs the destructor of the object's own class.
TEST(InterpreterTest, CompiledClassesCallVirtualFunctionsAndDestructors)
{
    // B's constructor calls A() itself, which is what sets m_x to 3 for b. The destructors append
    // a digit to d, so its value records which of them ran and in what order.
    yvtest::CompiledUnit unit("decl r, d = 0;\n"
                              "class A { A(); ~A(); virtual f(); decl m_x; };\n"
                              "A::A() { m_x = 3; }\n"
                              "A::~A() { d = d * 10 + 1; }\n"
                              "A::f() { return m_x; }\n"
                              "class B : A { B(); ~B(); virtual f(); };\n"
                              "B::B() { A(); }\n"
                              "B::~B() { d = d * 10 + 2; }\n"
                              "B::f() { return 2 * m_x; }\n"
                              "main() {\n"
                              "  decl a = new A(), b = new B();\n"
                              "  r = a.f() * 100 + b.f();\n"
                              "  delete b;\n"
                              "  delete a;\n"
                              "}\n");
    ASSERT_EQ(unit.errors, 0) << ::testing::PrintToString(unit.capture.messages);
    // Cleared before the start, so that nothing of an earlier run is left in the interpreter's
    // state.
    YvRunResetState();
    int iMain = IYvRunStart();
    ASSERT_GT(iMain, 0);
    EXPECT_EQ(FYvRunMainFunc(iMain, nullptr), 1) << ::testing::PrintToString(unit.capture.runMessages);
    // a.f() gives 3 and b.f() gives 2 * 3, so r = 3 * 100 + 6. A call of A's function on b would
    // give 303.
    EXPECT_EQ(unit.Symbol("r")->val.w1, 306);
    // Deleting b makes d = 0 * 10 + 2, deleting a makes it 2 * 10 + 1 = 21. Had A's destructor run
    // for b as well, the result would be 211.
    EXPECT_EQ(unit.Symbol("d")->val.w1, 21); // b's destructor first, then a's
    // The symbols are read before this point, while the run's values still exist.
    YvRunFinish();
    YvRunResetState();
}

TEST(InterpreterTest, BoundCallOnAnUnrelatedClassFails)
{
    PcodeProgram p;
    // The body does nothing but return, as the class check has to fail before the call reaches it.
    int entry = p.Here();
    p.Emit(YVOP_RET, 0);
    int base = p.AddClass("Base", -1, {}, {{"speak", entry, 2, false}});
    int other = p.AddClass("Other", -1, {}, {});
    p.BeginFunction("main", 0);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_NEW, other);
    p.Emit(YVOP_PSH, 0);
    // Index 0 together with Base in the class slot binds the call to Base's function, while the
    // object is of class Other, which does not derive from Base. The message names the object's
    // class.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, base);
    p.Emit(YVOP_CAM, 0);
    p.Emit(YVOP_RET, 0);
    EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: 'Other' invalid class"));
}

// "c$deref": the int that the address argument refers to.
void Deref(YvValue *result, YvValue *args, int)
{
    // The -1 marks an argument that is no usable address; it cannot be mistaken for the 8 and 5
    // that the test expects.
    result->w1 = YvValIsAddress(&args[0]) && args[0].w1 ? args[0].ref->w1 : -1;
}

// Members by name (SMN), a member function taken as a value (LMR) and
// called later, addresses of a local and of a member, taking elements out
// of an array (XMV), and a subroutine jump through a code address.
TEST(InterpreterTest, MembersByNameAddressesAndBoundFunctions)
{
    PcodeProgram p;
    ASSERT_TRUE(FYvLibAddFunction("c$deref", Deref, 0));
    ASSERT_TRUE(FYvLibAddFunction("c$seq", yvtest::SeqBuiltin, 0));
    int deref = p.DeclareFunction("deref", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    int seq = p.DeclareFunction("seq", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    int obj = p.Global("obj");
    int bound = p.Global("bound");
    int viaBound = p.Global("viaBound");
    int localAddr = p.Global("localAddr");
    int memberAddr = p.Global("memberAddr");
    int taken = p.Global("taken");
    int gosub = p.Global("gosub");

    // Argument 0 of a member function is the object, so LMP 0 reads its first member, v.
    int get = p.Here();
    p.Emit(YVOP_PAP, 0);
    p.Emit(YVOP_LMP, 0);
    p.Emit(YVOP_RET, 1);
    int box = p.AddClass("Box", -1, {"v"}, {{"get", get, 2, false}});

    p.BeginFunction("main", 0);
    p.Emit(YVOP_INT, 1);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_NEW, box);
    p.Emit(YVOP_OPR, YVTK_NEW);
    // The stored object stays on top of the stack and the next LOD overwrites it, so these
    // sections follow one another without a POP.
    p.Emit(YVOP_STO, obj);
    // obj.v = 5 through the member's name
    p.Emit(YVOP_LOD, obj);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, p.StringLiteral("v"));
    // SMN works on three slots: the object, the member's name and the new value.
    p.Emit(YVOP_PSH, 5);
    p.Emit(YVOP_SMN);
    // bound = obj.get; viaBound = bound()
    p.Emit(YVOP_LOD, obj);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, p.StringLiteral("get"));
    p.Emit(YVOP_PSH, 0);
    // The result is a function value that carries its object: it is stored in a global and later
    // called without naming obj again.
    p.Emit(YVOP_LMR, 0);
    p.Emit(YVOP_STO, bound);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, bound);
    p.Emit(YVOP_CAL, 0);
    p.Emit(YVOP_STO, viaBound);
    p.Emit(YVOP_POP);
    // local 0 = 8; localAddr = deref(&local 0)
    p.Emit(YVOP_PSH, 8);
    p.Emit(YVOP_SBP, 0);
    p.Emit(YVOP_LOD, deref);
    // AMP applies to the load after it, so PBP pushes the address of local 0 as the argument
    // instead of its value 8.
    p.Emit(YVOP_OPR, YVTK_AMP);
    p.Emit(YVOP_PBP, 0);
    p.Emit(YVOP_CAL, 1);
    p.Emit(YVOP_STO, localAddr);
    // memberAddr = deref(&obj.v)
    p.Emit(YVOP_LOD, deref);
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LOD, obj);
    // Placed after the object's load and directly before LMP, so the address taken is that of the
    // member and not that of obj.
    p.Emit(YVOP_OPR, YVTK_AMP);
    p.Emit(YVOP_LMP, 0);
    p.Emit(YVOP_CAL, 1);
    p.Emit(YVOP_STO, memberAddr);
    // taken = seq(3)[1], taken out of the array
    p.Emit(YVOP_LOD, seq);
    p.Emit(YVOP_PSH, 3);
    p.Emit(YVOP_CAL, 1);
    // The element at index 1 takes the place of the array on the stack; seq(3) has 2 there.
    p.Emit(YVOP_XMV, 1);
    p.Emit(YVOP_STO, taken);
    // a subroutine that stores 7 and jumps back to the address it was given
    int lip = p.Emit(YVOP_LIP, 0);
    int jmp = p.Emit(YVOP_JMP, 0);
    p.Patch(lip, p.Here() - lip);
    // The return lands here; this jump then skips the subroutine's body, which would otherwise run
    // a second time.
    int after = p.Emit(YVOP_JMP, 0);
    p.Patch(jmp, p.Here());
    p.Emit(YVOP_PSH, 7);
    p.Emit(YVOP_STO, gosub);
    // Removes the 7, so that the code address is on top again when JST takes it.
    p.Emit(YVOP_POP);
    p.Emit(YVOP_JST, 0);
    p.Patch(after, p.Here());
    p.Emit(YVOP_RET, 0);

    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    EXPECT_EQ(p.Value(obj).members[0].val.w1, 5);
    // Bound to its object and owning what it holds, as the value outlives the stack slot where it
    // was made.
    EXPECT_EQ(p.Value(bound).type & (YVT_MASK | YVF_MEMBER | YVF_OWNED),
              static_cast<uint32_t>(YVT_FUNCTION | YVF_MEMBER | YVF_OWNED));
    EXPECT_EQ(p.Value(viaBound).w1, 5);
    EXPECT_EQ(p.Value(localAddr).w1, 8);
    EXPECT_EQ(p.Value(memberAddr).w1, 5);
    EXPECT_EQ(p.Value(taken).w1, 2);
    EXPECT_EQ(p.Value(gosub).w1, 7);
    // The program does not delete obj, so the test releases it after its last use.
    YvRunDeleteObject(&p.Value(obj));
}

TEST(InterpreterTest, ProtectedAndMissingMembersByName)
{
    struct Case {
        const char *member;
        const char *message;
    };
    const Case cases[] = {
        {"hidden", "Runtime error: 'hidden' cannot access protected data member"},
        {"nosuch", "Runtime error: 'nosuch' undeclared member"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        PcodeProgram p;
        int cls = p.AddClass("C", -1, {"hidden"}, {});
        // Clearing the public bit in the class makes the member protected. It is done before the
        // program runs, so the object made by NEW takes it over.
        YvRunGlobal(cls)->val.members[0].val.type &= ~YVF_PUBLIC;
        int obj = p.Global("obj");
        p.BeginFunction("main", 0);
        p.Emit(YVOP_PSH, 0);
        p.Emit(YVOP_NEW, cls);
        p.Emit(YVOP_OPR, YVTK_NEW);
        p.Emit(YVOP_STO, obj);
        // The object is still on the stack below this slot, since STO left it there; SMN uses it
        // without another load.
        p.Emit(YVOP_PSH, 0);
        p.Emit(YVOP_LIT, p.StringLiteral(c.member));
        p.Emit(YVOP_PSH, 1);
        p.Emit(YVOP_SMN);
        p.Emit(YVOP_RET, 0);
        EXPECT_TRUE(yvtest::RunFailsWith(p, c.message));
        // The error stops the run after the object was stored, so it still has to be released
        // here.
        YvRunDeleteObject(&p.Value(obj));
    }
}

// A call made where the name markers are not acted on leaves the local-name
// registers to its caller; asked for, its window opens after the caller's
// names, and its return restores the caller's registers whether it opened
// or not.
TEST(InterpreterTest, ALazyNameWindowOpensWhenAskedForAndTheReturnRestoresTheCaller)
{
    // The interpreter's stack pointers and name registers are globals. The test points them at its
    // own small stack and must put them back at the end.
    struct Registers {
        YvValue *stack, *sp, *ap, *bp, *end;
        int base, names, declArgs, pcode, fileLit;
    };
    const Registers saved{pvStack,      pvSP,      pvAP,        pvBP,     pvStackEnd,
                          s_iAPsymBase, s_cAPsyms, s_cDeclArgs, s_iPcode, s_iFileNameLit};
    YvValue slots[16] = {};
    // An empty stack has its pointer one slot below pvStack; starting at slots + 1 keeps that
    // position inside the array.
    pvStack = slots + 1;
    pvStackEnd = slots + 16;
    pvAP = pvBP = pvStack;
    // Base 3 with 2 names puts the next free name at 5. The checks below pack the three registers
    // into one number, 3 * 100 + 2 * 10 + 1 = 321.
    s_iAPsymBase = 3, s_cAPsyms = 2, s_cDeclArgs = 1; // the caller's window
    struct Case {
        // names says whether the name markers are acted on in the call, ask whether the callee
        // requests its window.
        bool names, ask;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "names " << c.names << ", asked " << c.ask);
        pvSP = pvStack - 1;
        // The function's slot comes first and the arguments 7 and 8 above it, the order in which a
        // call finds them.
        YvValue *f = ++pvSP;
        f->type = YVT_FUNCTION;
        f->w1 = 2;
        f->w2 = 1;
        for (int i = 0; i < 2; ++i)
            OverwriteWithInt(++pvSP, 7 + i);
        YvRunPushFrame(f, 2, 2, c.names);
        // Without the markers, pushing the frame must leave the caller's registers as they were.
        if (!c.names) {
            EXPECT_EQ(s_iAPsymBase * 100 + s_cAPsyms * 10 + s_cDeclArgs, 321);
        }
        if (c.ask) {
            int declArgs = -1, base = -1, names = -1;
            // In the lazy case this request opens the window: it starts after the caller's names,
            // at 3 + 2 = 5, holds no names yet and reports two declared arguments.
            YvRunGetCallInfo(&declArgs, &base, &names, nullptr);
            EXPECT_EQ(declArgs, 2);
            EXPECT_EQ(base, 5);
            EXPECT_EQ(names, 0);
        }
        // The return value 9 must end up in the function's slot, with the arguments dropped and
        // the stack pointer on that slot.
        OverwriteWithInt(++pvSP, 9);
        YvRunLeaveFunction(1);
        EXPECT_EQ(s_iAPsymBase * 100 + s_cAPsyms * 10 + s_cDeclArgs, 321);
        EXPECT_EQ(pvSP, f);
        EXPECT_EQ(f->w1, 9);
        EXPECT_EQ(pvBP, pvStack);
    }
    // The checks above are EXPECTs so that this restore is reached even after a failure; an ASSERT
    // would return early and leave the globals pointing into the dead array.
    pvStack = saved.stack, pvSP = saved.sp, pvAP = saved.ap, pvBP = saved.bp, pvStackEnd = saved.end;
    s_iAPsymBase = saved.base, s_cAPsyms = saved.names, s_cDeclArgs = saved.declArgs;
    s_iPcode = saved.pcode, s_iFileNameLit = saved.fileLit;
}

TEST(InterpreterTest, TruthOfConditions)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    // A missing value is false although it is not zero, and a negative number is true.
    v.d = std::nan("");
    EXPECT_FALSE(FYvRunIsTrue(&v));
    v.d = -0.5;
    EXPECT_TRUE(FYvRunIsTrue(&v));
    // The null flag outweighs the stored 1.
    v.type = YVT_INT | YVF_NULL;
    v.w1 = 1;
    EXPECT_FALSE(FYvRunIsTrue(&v));

    // A matrix is true when it has no zero and no missing element: {1, NaN} is false, {1, 2} is
    // true.
    YvRunValMatAlloc(&v, 1, 2);
    v.mat[0][0] = 1.0;
    v.mat[0][1] = std::nan("");
    EXPECT_FALSE(FYvRunIsTrue(&v));
    v.mat[0][1] = 2.0;
    EXPECT_TRUE(FYvRunIsTrue(&v));
    // Released before v is reused, since the next allocation overwrites the pointer.
    YvRunFreeByValue(&v);
    // An empty matrix is false even though it holds no zero.
    YvRunValMatAlloc(&v, 0, 3);
    EXPECT_FALSE(FYvRunIsTrue(&v));
    YvRunFreeByValue(&v);

    char text[] = "x";
    YvValue s{};
    s.type = YVT_STRING;
    s.w1 = 1;
    s.str = text;
    EXPECT_TRUE(FYvRunIsTrue(&s));
}

// ---- Scalar operators ---------------------------------------------------

using yvtest::Dbl;
using yvtest::Int;

// Applies a binary operator to two values on a little stack; the run-time
// jump is armed so that errors come back as error codes.
struct OpResult {
    YvValue value;
    int error; // exit code of the run-time error, 0 for none
};

OpResult Apply(int op, YvValue left, YvValue right)
{
    // Collects the exit code that an error reports before it unwinds; it is read in the catch
    // below.
    yvtest::HostCapture capture;
    YvSetRuntimeJump(YvRuntimeJump);
    int previous = s_fRunJumpMark;
    s_fRunJumpMark = 1;
    YvValue stack[2] = {left, right};
    OpResult r{};
    try {
        // DoOpr gets the top of the stack and returns the new top: the right operand is gone and
        // the result stands in the left one's slot.
        YvValue *top = DoOpr(&stack[1], op);
        EXPECT_EQ(top, &stack[0]);
        r.value = stack[0];
    } catch (const YvRunUnwind &) {
        // An unwind without a recorded code gives -1, so that it cannot pass for the 0 of a
        // success.
        r.error = capture.exitCodes.empty() ? -1 : capture.exitCodes[0];
    }
    // Reached after a normal result and after an unwind alike, so the mark does not leak into
    // later tests.
    s_fRunJumpMark = previous;
    return r;
}

struct BinaryCase {
    int op;
    YvValue left, right;
    YvValue expected;
};

bool SameValue(const YvValue &a, const YvValue &b)
{
    // Types are compared first: Int(1) and Dbl(1.0) differ, which lets the tables fix the result
    // type as well as the value.
    if ((a.type & YVT_MASK) != (b.type & YVT_MASK))
        return false;
    if ((a.type & YVT_MASK) == YVT_INT)
        return a.w1 == b.w1;
    // The comparison of bytes accepts a NaN with the same bits, and == accepts 0.0 against -0.0.
    // Where the sign of zero matters, the caller has to check it.
    return std::memcmp(&a.d, &b.d, sizeof a.d) == 0 || a.d == b.d;
}

// Applies the operator of each case to its operands: no error, and the
// expected value.
void ExpectBinaryCases(std::span<const BinaryCase> cases)
{
    for (const BinaryCase &c : cases) {
        SCOPED_TRACE(std::string(SYvTokenName(c.op)));
        OpResult r = Apply(c.op, c.left, c.right);
        EXPECT_EQ(r.error, 0);
        EXPECT_TRUE(SameValue(r.value, c.expected))
            << "type " << (r.value.type & YVT_MASK) << " int " << r.value.w1 << " double " << r.value.d;
    }
}

TEST(ScalarOperatorTest, ArithmeticOfIntsAndDoubles)
{
    const double nan = std::nan("");
    // Int results wrap: INT_MAX + 1 is INT_MIN and 65536 * 65536 is 0. Dividing two ints gives a
    // double. The remainder takes the sign of the left operand, and 7.5 % 2.4 gives 0, as 8 % 2
    // does, not 1 as 7 % 2 would. A power of ints may turn into a double before it leaves the int
    // range: 2^16 and 200^2 stay ints, 2^30 and 200^3 do not.
    const BinaryCase cases[] = {
        {YVTK_PLUS, Int(INT_MAX), Int(1), Int(INT_MIN)},
        {YVTK_MINUS, Int(INT_MIN), Int(1), Int(INT_MAX)},
        {YVTK_MUL, Int(65536), Int(65536), Int(0)},
        {YVTK_DOTMUL, Int(3), Dbl(0.5), Dbl(1.5)},
        {YVTK_DOTDIV, Int(7), Int(2), Dbl(3.5)},
        {YVTK_DIV, Int(7), Int(2), Dbl(3.5)},
        {YVTK_DIV, Dbl(1.0), Int(0), Dbl(INFINITY)},
        {YVTK_PERCENT, Int(7), Int(-2), Int(1)},
        {YVTK_PERCENT, Int(-7), Int(2), Int(-1)},
        {YVTK_PERCENT, Dbl(7.5), Dbl(2.4), Int(0)},
        {YVTK_PERCENT, Int(INT_MIN), Int(-1), Int(0)},
        {YVTK_POW, Int(2), Int(15), Int(32768)},
        {YVTK_POW, Int(2), Int(16), Int(65536)},
        {YVTK_POW, Int(2), Int(30), Dbl(1073741824.0)},
        {YVTK_POW, Int(200), Int(2), Int(40000)},
        {YVTK_POW, Int(200), Int(3), Dbl(8000000.0)},
        {YVTK_POW, Int(-3), Int(3), Int(-27)},
        {YVTK_POW, Int(0), Int(0), Int(1)},
        {YVTK_DOTPOW, Int(2), Int(-1), Dbl(0.5)},
        {YVTK_DOTPOW, Dbl(2.0), Int(3), Dbl(8.0)},
        {YVTK_KRON, Int(3), Int(4), Int(12)},
        {YVTK_G_HDIRPROD, Int(3), Dbl(0.5), Dbl(1.5)},
        {YVTK_XYT, Int(3), Int(4), Int(12)},
        {YVTK_PLUS, Dbl(nan), Int(1), Dbl(nan)},
    };
    ExpectBinaryCases(cases);
}

TEST(ScalarOperatorTest, ComparisonsAndLogicWithMissingValues)
{
    const double nan = std::nan("");
    // Two missing values are equal, so <= holds between them, while ordering a missing value
    // against a number is false. In the logical operators a missing value counts as true. The
    // plain comparisons give an int; the dot forms give a double as soon as one operand is a
    // double.
    const BinaryCase cases[] = {
        {YVTK_DOTEQ, Dbl(nan), Dbl(nan), Dbl(1.0)}, {YVTK_DOTNE, Dbl(nan), Dbl(nan), Dbl(0.0)},
        {YVTK_DOTLT, Dbl(nan), Int(1), Dbl(0.0)},   {YVTK_DOTLT, Int(1), Dbl(nan), Dbl(0.0)},
        {YVTK_LE, Dbl(nan), Dbl(nan), Int(1)},      {YVTK_GE, Dbl(nan), Int(3), Int(0)},
        {YVTK_NE, Dbl(nan), Int(3), Int(1)},        {YVTK_LT, Int(1), Dbl(2.0), Int(1)},
        {YVTK_DOTLT, Int(1), Int(2), Int(1)},       {YVTK_DOTGE, Int(1), Dbl(2.0), Dbl(0.0)},
        {YVTK_EQ, Int(-1), Int(-1), Int(1)},        {YVTK_DOTANDAND, Int(2), Int(0), Int(0)},
        {YVTK_DOTOROR, Dbl(nan), Int(0), Dbl(1.0)}, {YVTK_DOTANDAND, Dbl(0.5), Dbl(nan), Dbl(1.0)},
    };
    ExpectBinaryCases(cases);
}

TEST(ScalarOperatorTest, UnaryOperatorsAndRanges)
{
    struct UnaryCase {
        int op;
        YvValue in, expected;
    };
    // Negating INT_MIN and incrementing INT_MAX wrap to INT_MIN. NOT keeps the operand's type and
    // treats a missing value as true, so it gives 0.0. Conversion to int cuts towards zero: -2.7
    // becomes -2.
    const UnaryCase cases[] = {
        {YVTK_UMINUS, Int(INT_MIN), Int(INT_MIN)},
        {YVTK_UMINUS, Dbl(0.0), Dbl(-0.0)},
        {YVTK_INC, Int(INT_MAX), Int(INT_MIN)},
        {YVTK_DEC, Dbl(0.5), Dbl(-0.5)},
        {YVTK_NOT, Int(5), Int(0)},
        {YVTK_NOT, Dbl(0.0), Dbl(1.0)},
        {YVTK_NOT, Dbl(std::nan("")), Dbl(0.0)},
        {YVTK_XTX, Int(-3), Int(9)},
        {YVTK_TRANSPOSE, Dbl(2.5), Dbl(2.5)},
        {YVTK_INT, Dbl(-2.7), Int(-2)},
        {YVTK_DOUBLE, Int(3), Dbl(3.0)},
    };
    for (const UnaryCase &c : cases) {
        SCOPED_TRACE(std::string(SYvTokenName(c.op)));
        YvValue v = c.in;
        // A unary operator works in place, so the slot it returns is the one it was given.
        EXPECT_EQ(DoOpr(&v, c.op), &v);
        EXPECT_TRUE(SameValue(v, c.expected)) << v.w1 << " " << v.d;
        // SameValue takes 0.0 and -0.0 as equal, so the negation of 0.0 is told apart here by its
        // sign bit.
        if ((c.expected.type & YVT_MASK) == YVT_DOUBLE) {
            EXPECT_EQ(std::signbit(v.d), std::signbit(c.expected.d));
        }
    }
    // The bounds become ints by cutting off the fraction: 2.7 : 5 is the range from 2 to 5.
    OpResult range = Apply(YVTK_COLON, Dbl(2.7), Int(5));
    EXPECT_EQ(range.value.type & YVT_MASK, static_cast<uint32_t>(YVT_RANGE));
    EXPECT_EQ(range.value.w1, 2);
    EXPECT_EQ(range.value.w2, 5);
}

TEST(ScalarOperatorTest, ErrorsOfScalarOperators)
{
    EXPECT_EQ(Apply(YVTK_POW, Int(0), Int(-1)).error, 28);
    EXPECT_EQ(Apply(YVTK_PERCENT, Int(3), Int(0)).error, 6);
    // The divisor 0.2 becomes 0 as an int, so it fails with the same code as a division by zero.
    EXPECT_EQ(Apply(YVTK_PERCENT, Int(3), Dbl(0.2)).error, 6);

    // Created after the Apply calls, which use captures of their own; this one collects the
    // messages of both failures below.
    yvtest::HostCapture capture;
    char text[] = "ab";
    YvValue s{};
    s.type = YVT_STRING | YVF_CONST;
    // The length, which the messages show as string[2].
    s.w1 = 2;
    s.str = text;
    YvSetRuntimeJump(YvRuntimeJump);
    // Armed by hand, as these two calls do not go through Apply; it makes the errors arrive as
    // YvRunUnwind.
    s_fRunJumpMark = 1;
    YvValue stack[2] = {s, Int(1)};
    EXPECT_THROW(DoOpr(&stack[1], YVTK_MINUS), YvRunUnwind);
    // A separate copy, so the unary case does not depend on what the failed subtraction left in
    // the stack array.
    YvValue one = s;
    EXPECT_THROW(DoOpr(&one, YVTK_UMINUS), YvRunUnwind);
    s_fRunJumpMark = 0;
    ASSERT_EQ(capture.runMessages.size(), 2u);
    EXPECT_EQ(capture.runMessages[0], "Runtime error: 'string[2] - int' bad operand");
    EXPECT_EQ(capture.runMessages[1], "Runtime error: 'Unary - string[2]' bad operand");
}

} // namespace
