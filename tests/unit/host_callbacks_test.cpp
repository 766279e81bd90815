/*
 * Checks how messages, output, window and draw requests, prompts and errors travel from the
 * library to the call-backs of its host. HostCapture stands in for the host, recording what
 * arrives and supplying the results to hand back. Calls that do not return are made visible as
 * exceptions: a fatal error under HostCapture throws FatalExit, and a run error throws Unwind from
 * the jump call-back set here. The slots, the print level and the run error flag are global, so
 * tests that replace the jump call-back put it back and clear the flag.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host_internal.h"
#include "host_capture.h"
#include "yvhost.h"

using yvtest::FatalExit;
using yvtest::HostCapture;

namespace {

// Thrown in place of a long jump, carrying the text that the jump call-back received.
struct Unwind {
    std::string text;
};

// Throwing leaves YvRunError without returning to it, as a jump would. A null text becomes
// "(null)" because a std::string cannot be built from a null pointer.
void throwingJump(const char *text) { throw Unwind{text ? text : "(null)"}; }

// The size test comes first: with a tail longer than s the unsigned subtraction would wrap and
// compare would throw.
bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(HostPrintLevel, SilencesMessagesBelowZeroAndOutputAtZero)
{
    struct Case {
        int level;
        size_t messages;
        size_t runMessages;
        const char *output;
    };
    for (const Case &c : {Case{-1, 0, 0, ""}, Case{0, 1, 1, ""}, Case{1, 1, 1, "put 2"}}) {
        // A new capture for each level, so the counts start from zero.
        HostCapture host;
        EXPECT_EQ(YvSetPrintlevel(c.level), c.level);
        YvMessage("message");
        YvRunMessage("run %d", 1);
        YvPuts("put ");
        YvPrintf("%d", 2);
        // Flushed before Output is read, so the result does not depend on whether the two calls
        // above hold text back.
        YvFlush();
        EXPECT_EQ(host.messages.size(), c.messages) << "level " << c.level;
        EXPECT_EQ(host.runMessages.size(), c.runMessages) << "level " << c.level;
        EXPECT_EQ(host.Output(), c.output) << "level " << c.level;
        if (c.runMessages) {
            EXPECT_EQ(host.runMessages[0], "run 1");
        }
    }
}

TEST(HostCompileMessage, ComposesFileLineAndText)
{
    struct Case {
        const char *file;
        const char *text;
        int line;
        const char *expected;
    };
    const Case cases[] = {
        {"", "no files specified", 0, "no files specified"},
        {nullptr, "no files specified", 0, "no files specified"},
        {nullptr, "'x' undefined", 4, "(4): 'x' undefined"},
        {"prog.yv", "Failed to open file", 0, "prog.yv Failed to open file"},
        {"dir/prog.yv", "'foo' undeclared identifier", 12, "dir/prog.yv (12): 'foo' undeclared identifier"},
        {"a.yv", "negative", -3, "a.yv (-3): negative"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YvComposeCompileMessage(c.file, c.text, c.line), c.expected);
}

TEST(HostCompileMessage, NamedMessageGoesThroughMessageCallback)
{
    HostCapture host;
    YvCompileMessageName("foo", "undeclared identifier", 7);
    YvCompileMessageName("", "syntax error", 8);
    YvCompileMessageName(nullptr, "syntax error", 9);
    ASSERT_EQ(host.messages.size(), 3u);
    // Compares the end only, because a source file name may stand before the line number. An empty
    // and a null name both drop the quoted part.
    EXPECT_TRUE(endsWith(host.messages[0], "(7): 'foo' undeclared identifier")) << host.messages[0];
    EXPECT_TRUE(endsWith(host.messages[1], "(8): syntax error")) << host.messages[1];
    EXPECT_TRUE(endsWith(host.messages[2], "(9): syntax error")) << host.messages[2];

    YvSetPrintlevel(-1);
    YvCompileMessage("quiet", 1);
    EXPECT_EQ(host.messages.size(), 3u);
}

TEST(HostWindows, EmptySlotsAnswerOne)
{
    YvHostCallbacks saved = YvHostSlots();
    // Replaces the whole set of slots at once. The checks below are EXPECTs, which do not leave
    // the test on failure, so the saved slots are put back in either case.
    YvHostSlots() = YvHostCallbacks{};
    EXPECT_EQ(YvTextWindow("Set", "name"), 1);
    EXPECT_EQ(YvDrawWindow("Show", nullptr), 1);
    EXPECT_EQ(YvDataWindow("Set", "name", nullptr), 1);
    EXPECT_EQ(
        YvDraw("Line", 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0),
        1);
    YvHostSlots() = saved;
}

TEST(HostWindows, RequestsPassUnchangedAndResultComesBack)
{
    HostCapture host;
    // Two different results, 7 and -4, show that window and draw calls do not take each other's
    // answer.
    host.windowResult = 7;
    host.drawResult = -4;
    EXPECT_EQ(YvTextWindow("Set", "log"), 7);
    EXPECT_EQ(YvDrawWindow("Save", "plot.eps"), 7);
    EXPECT_EQ(YvDrawWindow("Close", nullptr), 7);
    EXPECT_EQ(YvDataWindow("Show", "db", nullptr), 7);
    EXPECT_EQ(host.windowCalls,
              (std::vector<std::string>{"text|Set|log", "draw|Save|plot.eps", "draw|Close|(null)", "data|Show|db"}));

    // The arrays differ in length (3 and 2) so that swapped counts would show; z is passed as null
    // with count 0 and must arrive empty, with the name "(null)".
    const double y[] = {1, 2, 3}, x[] = {4, 5}, dbl[] = {0.5, -1.5};
    const int ints[] = {9, 8, 7};
    EXPECT_EQ(YvDraw("XVector", 3, y, 3, "Y", x, 2, "X", nullptr, 0, nullptr, 11, 12, ints, 3, dbl, 2), -4);
    ASSERT_EQ(host.draws.size(), 1u);
    const yvtest::DrawRequest &r = host.draws[0];
    EXPECT_EQ(r.type, "XVector");
    EXPECT_EQ(r.area, 3);
    EXPECT_EQ(r.y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(r.x, (std::vector<double>{4, 5}));
    EXPECT_TRUE(r.z.empty());
    EXPECT_EQ(r.yName + r.xName + r.zName, "YX(null)");
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.index, 12);
    EXPECT_EQ(r.ints, (std::vector<int>{9, 8, 7}));
    EXPECT_EQ(r.doubles, (std::vector<double>{0.5, -1.5}));
}

TEST(HostPrompts, AlwaysAnswerNo)
{
    // Filled beforehand so that a prompt which wrote to the buffer while answering no would be
    // noticed.
    char buffer[8] = "keep";
    EXPECT_EQ(PopAskYesNo("Overwrite?"), 0);
    EXPECT_EQ(PopAskNoYes("Overwrite?"), 0);
    EXPECT_EQ(PopAskString("Name", buffer, static_cast<int>(sizeof buffer), 1), 0);
    EXPECT_STREQ(buffer, "keep");
}

TEST(HostFatalError, NotifiesExitCallbackThenEndsWithStatusOne)
{
    HostCapture host;
    EXPECT_THROW(YvFatalError(), FatalExit);
    EXPECT_EQ(host.exitCodes, std::vector<int>{1});
}

namespace {
// Writes to stderr because EXPECT_EXIT runs its statement in a child process and matches the
// pattern against the child's stderr; a variable set there would be lost to the parent.
void exitToStderr(int code) { std::fprintf(stderr, "exit call-back %d\n", code); }
} // namespace

TEST(HostFatalErrorDeathTest, EndsTheProcessWithStatusOne)
{
    // In this style the child starts the test binary afresh instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetYvExit(exitToStderr);
            YvFatalError();
        },
        testing::ExitedWithCode(1), "exit call-back 1");
}

TEST(HostRunError, NotifiesExitCodesAndUnwinds)
{
    struct Case {
        int code;
        std::vector<int> exits;
    };
    // Code 5 is reported and then followed by 0, while 0 and -1 give a single 0.
    for (const Case &c : {Case{0, {0}}, Case{5, {5, 0}}, Case{-1, {0}}}) {
        HostCapture host;
        YvRuntimeJumpCallback savedJump = YvHostSlots().runtimeJump;
        YvSetRuntimeJump(throwingJump);
        YvSetRuntimeError(0);
        // Starts at -1 with the error flag clear, so the two values of 1 expected below must come
        // from YvRunError itself.
        YvSetPrintlevel(-1);
        try {
            YvRunError(c.code, nullptr);
            ADD_FAILURE() << "YvRunError returned";
        } catch (const Unwind &u) {
            EXPECT_EQ(u.text, "(null)");
        }
        EXPECT_EQ(host.exitCodes, c.exits) << "code " << c.code;
        EXPECT_EQ(YvGetRuntimeError(), 1);
        EXPECT_EQ(YvGetPrintlevel(), 1);
        YvSetRuntimeJump(savedJump);
        YvSetRuntimeError(0);
    }
}

TEST(HostRunError, MessageReachesHostAndUnwindPoint)
{
    HostCapture host;
    YvRuntimeJumpCallback savedJump = YvHostSlots().runtimeJump;
    YvSetRuntimeJump(throwingJump);
    YvSetPrintlevel(-1);
    try {
        // The percent sign would be taken as a conversion if the text were used as a format. The
        // message must also reach the host although the print level was set to -1.
        YvRunErrorMessage("100% wrong");
        ADD_FAILURE() << "YvRunErrorMessage returned";
    } catch (const Unwind &u) {
        EXPECT_EQ(u.text, "100% wrong");
    }
    ASSERT_FALSE(host.runMessages.empty());
    EXPECT_EQ(host.runMessages[0], "100% wrong");
    EXPECT_EQ(host.exitCodes, std::vector<int>{0});
    YvSetRuntimeJump(savedJump);
    YvSetRuntimeError(0);
}

TEST(HostRunError, WithoutUnwindPointIsFatal)
{
    HostCapture host;
    YvRuntimeJumpCallback savedJump = YvHostSlots().runtimeJump;
    YvSetRuntimeJump(nullptr);
    EXPECT_THROW(YvRunError(3, nullptr), FatalExit);
    // 3 is the run error's code and 0 the notice that follows it, as with a jump; with nowhere to
    // unwind to, the fatal error then adds 1.
    EXPECT_EQ(host.exitCodes, (std::vector<int>{3, 0, 1}));
    YvSetRuntimeJump(savedJump);
    YvSetRuntimeError(0);
}
