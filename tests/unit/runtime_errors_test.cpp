// Run-time error transcripts with call traces, warnings by class, call-backs
// into running code, objects made from native code and main-exit calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler_harness.h"
#include "pcode_program.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

using yvtest::EmitCall;
using yvtest::PcodeProgram;

namespace {

// Emits "a string plus an int": a bad operand error.
void EmitBadOperand(PcodeProgram &p)
{
    // Leaves a two-character string and an int as operands, which the message shows as 'string[2]
    // + int'. The operator fails, so the code emitted after it serves to give the line.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_LIT, p.StringLiteral("ab"));
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_OPR, YVTK_PLUS);
}

TEST(RuntimeErrorTest, CodesNameTheirMessages)
{
    struct Case {
        int code;
        const char *text;
    };
    // Two codes may share one text, as with the argument errors, and the spare code has a bare
    // number as its text.
    const Case cases[] = {
        {YVERR_RUNTIME, "run-time error"},
        {YVERR_OUT_OF_MEMORY, "out of memory"},
        {YVERR_ARGUMENT, "argument error"},
        {YVERR_SHAPE, "argument error"},
        {YVERR_CAST_VECTOR, "cannot cast to vector"},
        {YVERR_SPARE_1, "1"},
        {YVERR_VECTOR_EXPECTED, "vector expected"},
        {YVERR_STRING_EXPECTED, "string expected"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(SYvRunErrorText(c.code), c.text) << c.code;
    // Valid codes run from 0 to YVERR_COUNT - 1. Both neighbours of that range must give null and
    // not read outside the table.
    EXPECT_EQ(SYvRunErrorText(-1), nullptr);
    EXPECT_EQ(SYvRunErrorText(YVERR_COUNT), nullptr);
}

TEST(RuntimeErrorTest, ErrorThreeCallsDeepPrintsTheCallTrace)
{
    PcodeProgram p;
    int f = p.BeginFunction("f", 0);
    EmitBadOperand(p);
    p.Emit(YVOP_NUM, 3);
    p.Emit(YVOP_RET, 1);
    int g = p.BeginFunction("g", 0);
    EmitCall(p, f, 0, [] {});
    // Likewise the marker after the call gives the line of the caller in the trace.
    p.Emit(YVOP_NUM, 12);
    p.Emit(YVOP_RET, 1);
    p.BeginFunction("main", 0);
    EmitCall(p, g, 0, [] {});
    p.Emit(YVOP_NUM, 20);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);

    EXPECT_FALSE(p.Run());
    // The trace runs from the innermost call outwards, and its first entry repeats the place named
    // in the heading.
    EXPECT_EQ(p.capture.runMessages,
              (std::vector<std::string>{
                  "Runtime error: 'string[2] + int' bad operand",
                  "Runtime error occurred in f(3), call trace: ",
                  "t.yv (3): f",
                  "t.yv (12): g",
                  "t.yv (20): main",
              }));
    EXPECT_EQ(p.capture.exitCodes, (std::vector<int>{10, 0}));
    EXPECT_EQ(YvGetPrintlevel(), 1);
    // The unwind freed the stack down to the main call's slot.
    YvValue *stack = nullptr, *top = nullptr;
    YvRunGetStackInfo(&stack, &top, nullptr, nullptr);
    // An empty stack has its top one below the base, so this says that no value is left over.
    EXPECT_EQ(top, stack - 1);
}

// The same error in a compiled program: the trace shows the source lines.
TEST(RuntimeErrorTest, CompiledProgramErrorShowsSourceLines)
{
    const std::string path = ::testing::TempDir() + "yv_trace_test.yv";
    FILE *fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("f() {\n"
               "  decl x = \"ab\";\n"
               "  return x - 1;\n"
               "}\n"
               "g() {\n"
               "  return f();\n"
               "}\n"
               "main() {\n"
               "  g();\n"
               "}\n",
               fp);
    std::fclose(fp);

    // Created before anything is opened, so that it also catches the messages of the parse, which
    // the assertion prints on failure.
    yvtest::HostCapture capture;
    // State left by an earlier test is cleared first. The code must be open before the source is
    // parsed, and the parse finished before the run starts.
    YvRunResetState();
    YvScanResetForTests();
    YvOpenCode();
    ASSERT_TRUE(YvOpenSourceFile(path.c_str()));
    ASSERT_EQ(IYvParse(), 0) << ::testing::PrintToString(capture.messages);
    IYvScanExit();
    int iMain = IYvRunStart();
    ASSERT_GT(iMain, 0);
    EXPECT_EQ(FYvRunMainFunc(iMain, nullptr), 0);
    // The file-name literal that the functions' ELF instructions name.
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    // Takes the name as the compiler stored it in the first ELF instruction, so the expected trace
    // does not depend on how the path is written there.
    int elf = 0;
    while (elf < count && code[elf].op != YVOP_ELF)
        ++elf;
    ASSERT_LT(elf, count);
    const std::string file = YvRunLiteral(code[elf].arg)->str;
    EXPECT_EQ(capture.runMessages,
              (std::vector<std::string>{
                  "Runtime error: 'string[2] - int' bad operand",
                  "Runtime error occurred in f(3), call trace: ",
                  file + " (3): f",
                  file + " (6): g",
                  file + " (9): main",
              }));
    // No PcodeProgram cleans up here, so the test does it by hand. The values of the globals are
    // freed while the symbol table is still open, before YvCloseCode.
    YvRunFinish();
    YvOpenSourceFile(nullptr);
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
    YvCloseCode();
    YvRunResetState();
    std::remove(path.c_str());
}

TEST(RuntimeErrorTest, DeepRecursionListsTenCallsThenSummarises)
{
    PcodeProgram p;
    // Declared ahead of its definition, since the body needs the index of r to call itself.
    int r = p.DeclareFunction("r", 1);
    p.Define(r);
    p.Emit(YVOP_PAP, 0);
    // The jump target is not known yet. The 0 is replaced by Patch once the code for a zero
    // argument begins.
    int jmf = p.Emit(YVOP_JMF, 0);
    // The jump leaves the tested value on the stack, so both branches have to pop it.
    p.Emit(YVOP_POP);
    EmitCall(p, r, 1, [&] {
        p.Emit(YVOP_PAP, 0);
        p.Emit(YVOP_PSH, 1);
        p.Emit(YVOP_OPR, YVTK_MINUS);
    });
    p.Emit(YVOP_NUM, 5);
    p.Emit(YVOP_RET, 1);
    p.Patch(jmf, p.Here());
    p.Emit(YVOP_POP);
    EmitBadOperand(p);
    p.Emit(YVOP_NUM, 7);
    p.Emit(YVOP_RET, 1);
    p.BeginFunction("main", 0);
    // Starting from 15 makes 16 calls of r, for 15 down to 0, and the last one fails.
    EmitCall(p, r, 1, [&] { p.Emit(YVOP_PSH, 15); });
    p.Emit(YVOP_NUM, 20);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);

    EXPECT_FALSE(p.Run());
    std::vector<std::string> expected = {
        "Runtime error: 'string[2] + int' bad operand",
        "Runtime error occurred in r(7), call trace: ",
        "t.yv (7): r",
    };
    // After the failing call ten callers are listed. The other five calls of r and main are
    // covered by the summary line.
    for (int i = 0; i < 10; ++i)
        expected.push_back("t.yv (5): r");
    expected.push_back("remaining calls not listed");
    EXPECT_EQ(p.capture.runMessages, expected);
}

TEST(RuntimeErrorTest, WarningsFollowTheSwitchWord)
{
    struct Case {
        int word;
        int cls;
        const char *expected; // null: nothing printed
    };
    // Bits of the word switch classes on: class 4 prints with 0x08 alone and stays silent with
    // 0x77, which lacks just that bit. Class 5 likewise depends on 0x10. Class 6 prints even with
    // an empty word. Classes 5 and 6 add no text of their own after the name.
    const Case cases[] = {
        {0x7f, 3, "Warning: x: non-integer value converted to integer"},
        {0x1f, 3, nullptr},
        {0x08, 4, "Warning: x: indexed a matrix as a vector"},
        {0x77, 4, nullptr},
        {0x01, 0, "Warning: x: decomposition failed"},
        {0x7f, 5, "Warning: x"},
        {0x6f, 5, nullptr},
        {0x00, 6, "Warning: x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cls);
        yvtest::HostCapture capture;
        YvRunSetWarning(c.word);
        YvRunWarning("x", c.cls);
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(capture.runMessages, expected);
    }
    yvtest::HostCapture capture;
    // 0x3f has all the lower bits but not 0x40, which is the one for user warnings, so the first
    // call prints nothing. A null function name is shown as a question mark.
    YvRunSetWarning(0x3f);
    YvRunUserWarning("fn", "careful");
    YvRunSetWarning(0x40);
    YvRunUserWarning(nullptr, "careful");
    YvRunWarningMessage("fn", "through the host");
    EXPECT_EQ(capture.runMessages, (std::vector<std::string>{"Warning: ?: careful", "Warning: fn: through the host"}));
    // The word outlives the test, so the warnings are switched on again for those that follow.
    YvRunSetWarning(0x7f);
}

// ---- Call-backs ----------------------------------------------------------

int s_callbackResult = -1;
// The stack top just before and just after the call-back in Quiet, kept here because the test can
// compare them only after the run.
YvValue *s_topBefore = nullptr;
YvValue *s_topAfter = nullptr;

// "cc$apply": calls its first argument with the second.
void Apply(YvValue *result, YvValue *args, int) { FYvCallBack(&args[0], result, &args[1], 1); }

// "c$quiet": calls its argument without reporting a failure.
void Quiet(YvValue *result, YvValue *args, int)
{
    YvValue discarded{};
    s_topBefore = YvRunGetStackTop();
    // The last argument 0 asks for silence. The function is passed as its own argument simply to
    // fill the one parameter of bad, which does not read it.
    s_callbackResult = FYvRunCallBack(&args[0], &discarded, &args[0], 1, 0);
    s_topAfter = YvRunGetStackTop();
    YvFreeByValue(&discarded);
    result->w1 = 1;
}

// A program with a function that works, twice, and one that fails, bad, for a native function to
// call back. The constructor registers the native functions and emits both bodies. Main then adds
// the calling code and must be called once before the run.
struct CallbackProgram {
    PcodeProgram p;
    int result;
    int twice;
    int bad;

    CallbackProgram()
    {
        // The part after the $ is the name under which Main declares the function: apply or quiet.
        FYvLibAddFunction("cc$apply", Apply, 0);
        FYvLibAddFunction("c$quiet", Quiet, 0);
        result = p.Global("result");
        twice = p.BeginFunction("twice", 1);
        p.Emit(YVOP_PAP, 0);
        p.Emit(YVOP_PSH, 2);
        p.Emit(YVOP_OPR, YVTK_MUL);
        p.Emit(YVOP_NUM, 2);
        p.Emit(YVOP_RET, 1);
        bad = p.BeginFunction("bad", 1);
        EmitBadOperand(p);
        p.Emit(YVOP_NUM, 4);
        p.Emit(YVOP_RET, 1);
    }

    // main: result = builtin(fn[, 21])
    void Main(const char *builtin, int fn, bool withArgument)
    {
        // Declared as external with no body, so the call is resolved to the registered native
        // function.
        int b = p.DeclareFunction(builtin, withArgument ? 2 : 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
        p.BeginFunction("main", 0);
        // The first argument is the function itself as a value: a slot is pushed and the symbol
        // loaded into it.
        EmitCall(p, b, withArgument ? 2 : 1, [&] {
            p.Emit(YVOP_PSH, 0);
            p.Emit(YVOP_LOD, fn);
            if (withArgument)
                p.Emit(YVOP_PSH, 21);
        });
        p.Emit(YVOP_NUM, 9);
        p.Emit(YVOP_STO, result);
        p.Emit(YVOP_POP);
        p.Emit(YVOP_RET, 0);
    }
};

TEST(CallbackTest, BuiltinCallsBackIntoALanguageFunction)
{
    CallbackProgram c;
    c.Main("apply", c.twice, true);
    ASSERT_TRUE(c.p.Run()) << ::testing::PrintToString(c.p.capture.runMessages);
    // twice gets 21 and returns 21 * 2 = 42, which passes through Apply's result into the global.
    EXPECT_EQ(c.p.Value(c.result).w1, 42);
}

TEST(CallbackTest, ErrorInsideACallBackAlsoReportsInCallbackFunction)
{
    CallbackProgram c;
    c.Main("apply", c.bad, true);
    EXPECT_FALSE(c.p.Run());
    const std::vector<std::string> &m = c.p.capture.runMessages;
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "Runtime error: 'string[2] + int' bad operand");
    // Searched for and not indexed, because the trace of the first error stands between the two
    // reports.
    auto inCallback = std::find(m.begin(), m.end(), "Runtime error: in callback function");
    ASSERT_NE(inCallback, m.end());
    EXPECT_EQ(*(inCallback + 1), "Runtime error occurred in main(9), call trace: ");
    // Each reported error adds a pair ending in 0, so the error and the call-back report give four
    // codes.
    EXPECT_EQ(c.p.capture.exitCodes, (std::vector<int>{10, 0, 41, 0}));
}

TEST(CallbackTest, SilentCallBackReturnsZeroAndRestoresTheStack)
{
    CallbackProgram c;
    c.Main("quiet", c.bad, false);
    // Reset first, so that the 0 expected below proves that Quiet ran and did not come from an
    // earlier test.
    s_callbackResult = -1;
    c.p.Run();
    EXPECT_EQ(s_callbackResult, 0);
    // The failed call leaves its operands behind. They must be gone before control returns, or the
    // caller's stack would be out of step.
    EXPECT_EQ(s_topAfter, s_topBefore);
    // Execution went on in main after the silent failure, since the 1 set by Quiet reached the
    // global.
    EXPECT_EQ(c.p.Value(c.result).w1, 1);
    EXPECT_EQ(std::count(c.p.capture.runMessages.begin(), c.p.capture.runMessages.end(),
                         "Runtime error: in callback function"),
              0);
}

// ---- Objects made from native code --------------------------------------

struct ObjectProbe {
    // Results that Probe collects during the run for the test to check afterwards. The starting
    // values differ from the expected ones, so a step that did not happen shows up.
    int created = -1, createdPlain = -1;
    YvValue member{}, plainMember{};
    int setResult = -1;
    int afterSet = -1;
    uint32_t deletedType = 0;
};
ObjectProbe s_probe;

// "$probe": creates, inspects and deletes objects through the interface.
void Probe(YvValue *, YvValue *, int)
{
    YvValue point{}, plain{};
    s_probe.created = FYvCreateObject("Point", &point, nullptr, 0);
    // Copies the member out before it is changed, so the 5 set by the constructor can be checked
    // later.
    FYvGetDataMember(&point, "x", &s_probe.member);
    YvValue nine{};
    nine.type = YVT_INT;
    nine.w1 = 9;
    s_probe.setResult = FYvSetDataMember(&point, "x", &nine);
    // Reads through the pointer into the object, which shows that the 9 arrived there and not just
    // in a copy.
    s_probe.afterSet = GetDataMember(&point, "x")->w1;
    YvDeleteObject(&point);
    // Read after the deletion: the variable must have turned into a plain int and no longer refer
    // to an object.
    s_probe.deletedType = point.type;

    s_probe.createdPlain = FYvCreateObject("Plain", &plain, nullptr, 0);
    // The value is copied while the object exists, as the pointer leads into storage that goes
    // with it.
    s_probe.plainMember = *GetDataMember(&plain, "y");
    YvDeleteObject(&plain);
}

TEST(CallbackTest, ObjectsFromNativeCodeRunConstructorsAndDestructors)
{
    PcodeProgram p;
    FYvLibAddFunction("$probe", Probe, 0);
    int dtorRan = p.Global("dtorRan");
    // Methods have no function symbol here. Their start positions in the code are noted and handed
    // to AddClass.
    int ctor = p.Here();
    p.Emit(YVOP_PAP, 0);
    p.Emit(YVOP_PSH, 5);
    // Stores the 5 in member 0, which is x, the first name in the class's member list.
    p.Emit(YVOP_SMP, 0);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    int dtor = p.Here();
    // The destructor leaves a 1 in a global, the trace of it that outlasts the object.
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_STO, dtorRan);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
    p.AddClass("Point", -1, {"x"}, {{"Point", ctor, 2, false}, {"~Point", dtor, 2, false}});
    // No constructor and no destructor: creation must still succeed, and y keeps its null flag.
    p.AddClass("Plain", -1, {"y"}, {});
    int probe = p.DeclareFunction("probe", 0, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    p.BeginFunction("main", 0);
    EmitCall(p, probe, 0, [] {});
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);

    s_probe = ObjectProbe{};
    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.runMessages);
    EXPECT_EQ(s_probe.created, 1);
    // The value read out keeps the member flag along with its type, so comparing with YVT_INT
    // alone would fail.
    EXPECT_EQ(s_probe.member.type, static_cast<uint32_t>(YVT_INT | YVF_MEMBER));
    EXPECT_EQ(s_probe.member.w1, 5);
    EXPECT_EQ(s_probe.setResult, 1);
    EXPECT_EQ(s_probe.afterSet, 9);
    EXPECT_EQ(s_probe.deletedType, static_cast<uint32_t>(YVT_INT));
    EXPECT_EQ(p.Value(dtorRan).w1, 1);
    EXPECT_EQ(s_probe.createdPlain, 1);
    EXPECT_TRUE(s_probe.plainMember.type & YVF_NULL);
}

// ---- Line markers and run checks -----------------------------------------

void Stop(YvValue *, YvValue *, int) { YvRunSetAbort(); }

TEST(RunControlTest, LineMarkersTraceNameLocalsAndStopOnAbort)
{
    PcodeProgram p;
    FYvLibAddFunction("$stop", Stop, 0);
    int stop = p.DeclareFunction("stop", 0, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    int g = p.Global("g");
    p.BeginFunction("main", 0);
    p.Emit(YVOP_NUM, 1);
    // The call is written out instead of using EmitCall, so that a marker can stand between the
    // result slot and the call.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_NUM, 2);
    p.Emit(YVOP_LOD, stop);
    p.Emit(YVOP_CAL, 0);
    // The abort set by stop takes effect at this marker. Its line is still traced, but the store
    // into g that follows is not carried out. The run counts as successful all the same.
    p.Emit(YVOP_NUM, 3);
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_STO, g);
    p.Emit(YVOP_RET, 0);
    // Both switches are set before the run, as the markers are expected to print their lines while
    // the code executes.
    YvRunNumbering(1);
    YvRunCodeTrace(1);
    EXPECT_TRUE(p.Run());
    EXPECT_EQ(p.capture.runMessages, (std::vector<std::string>{"t.yv (1)", "t.yv (2)", "t.yv (3)"}));
    EXPECT_TRUE(p.Value(g).type & YVF_NULL); // stopped at the marker after stop()
}

TEST(RunControlTest, NullLocalIsReportedByItsName)
{
    PcodeProgram p;
    int f = p.BeginFunction("f", 1);
    // Names the argument. The names after INT 2 belong to the two locals in order, w at 0 and x at
    // 1.
    p.Emit(YVOP_ELT, p.StringLiteral("a"));
    p.Emit(YVOP_INT, 2);
    p.Emit(YVOP_ELT, p.StringLiteral("w"));
    p.Emit(YVOP_ELT, p.StringLiteral("x"));
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_PSH, 1);
    // Gives w a value, then the next instruction reads x, which has none. The message must pick
    // the name by the local's position, not the argument's name or that of w.
    p.Emit(YVOP_SBP, 0);
    p.Emit(YVOP_PBP, 1);
    p.Emit(YVOP_RET, 0);
    p.BeginFunction("main", 0);
    EmitCall(p, f, 1, [&] { p.Emit(YVOP_PSH, 1); });
    p.Emit(YVOP_RET, 0);
    YvRunNumbering(1);
    EXPECT_TRUE(yvtest::RunFailsWith(p, "Runtime error: 'x' variable has no value"));
}

TEST(RunControlTest, UnbalancedStackIsAnInternalError)
{
    PcodeProgram p;
    p.BeginFunction("main", 0);
    // The value is still on the stack when the program ends, which is the imbalance under test.
    // The stack must nevertheless be empty afterwards.
    p.Emit(YVOP_PSH, 0);
    p.Emit(YVOP_EXT);
    EXPECT_FALSE(p.Run());
    EXPECT_EQ(p.capture.runMessages, (std::vector<std::string>{"IE: Stack error"}));
    YvValue *stack = nullptr, *top = nullptr;
    YvRunGetStackInfo(&stack, &top, nullptr, nullptr);
    EXPECT_EQ(top, stack - 1);
}

TEST(RunControlTest, DebugModeNeedsAnInputPipe)
{
    PcodeProgram p;
    p.BeginFunction("main", 0);
    p.Emit(YVOP_RET, 0);
    int iMain = IYvRunStart();
    // Debug mode reads commands from the pipe, so with this one the run has to refuse at once and
    // not wait for input.
    SetYvGets(noYvGets); // a pipe that nothing fills
    YvParseInterDebug(0, 1);
    EXPECT_EQ(FYvRun(iMain, nullptr), 0);
    // Switched off again, since the mode is shared state and later runs would be refused too.
    YvParseInterDebug(0, 0);
    EXPECT_EQ(p.capture.output, "No input pipe: cannot run in debug mode.\n");
    EXPECT_EQ(p.capture.exitCodes, (std::vector<int>{58}));
}

// ---- Exit calls ----------------------------------------------------------

std::vector<int> s_exitOrder;

// An exit call takes no argument, so each number needs a function of its own to show which one
// ran.
template <int N>
void ExitCall()
{
    s_exitOrder.push_back(N);
}

TEST(RunControlTest, MainExitCallsKeepTenAndRunNewestFirst)
{
    PcodeProgram p;
    // Eleven functions for ten places. The count stays at 10 after the last one, and ExitCall<10>
    // is not kept.
    YvMainExitFunction calls[] = {ExitCall<0>, ExitCall<1>, ExitCall<2>, ExitCall<3>, ExitCall<4>, ExitCall<5>,
                                  ExitCall<6>, ExitCall<7>, ExitCall<8>, ExitCall<9>, ExitCall<10>};
    int count = 0;
    for (YvMainExitFunction fn : calls)
        count = YvRunMainExitCall(fn);
    EXPECT_EQ(count, 10);
    p.BeginFunction("main", 0);
    p.Emit(YVOP_RET, 0);
    // The list is shared by all instances of ExitCall, so it is emptied just before the run that
    // is checked.
    s_exitOrder.clear();
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(s_exitOrder, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(RunControlTest, MissingMainAndMainWithArgumentsAreLinkErrors)
{
    {
        // Each program lives in its own block, so the first is gone before the second one is
        // built.
        PcodeProgram p;
        p.BeginFunction("start", 0);
        p.Emit(YVOP_RET, 0);
        int iMain = IYvRunStart();
        ASSERT_GT(iMain, 0);
        // A null name stands for main, which this program lacks. The same code runs once start is
        // named instead.
        EXPECT_EQ(FYvRunMainFunc(iMain, nullptr), 0);
        EXPECT_EQ(p.capture.messages.back(), "Link error: 'main' undefined function");
        EXPECT_EQ(FYvRunMainFunc(iMain, "start"), 1);
    }
    {
        PcodeProgram p;
        // The one parameter is what the link check objects to, as nothing could supply its value
        // at the start.
        p.BeginFunction("start", 1);
        p.Emit(YVOP_RET, 0);
        int iMain = IYvRunStart();
        EXPECT_EQ(FYvRunMainFunc(iMain, "start"), 0);
        EXPECT_EQ(p.capture.messages.back(), "Link error: 'start' no arguments allowed");
    }
}

} // namespace
