// The driver: usage text, switches, command splitting, the outcome of a run
// and the kernel loader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/matrix_cache_internal.h"
#include "compiler/scanner_internal.h"
#include "driver/driver_internal.h"
#include "host_capture.h"
#include "numerics/kernel_slots.h"
#include "yvcode.h"
#include "yvfile.h"
#include "yvkernels.h"
#include "yvmain.h"
#include "yvmatrix.h"
#include "yvruntime.h"
#include "yvsource.h"

namespace {

using yvtest::HostCapture;

const char kBanner[] = "Yv version 4.1 (OS_X)";

// Runs YvMain on the words given (argv[0] is added) and puts the state it
// leaves behind back afterwards.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { YvSetIncludePath(nullptr); }
    // The runs change settings of the whole process, such as the cache size and the include path,
    // and without these resets the next test would start from them.
    void TearDown() override
    {
        YvMainExit();
        YvScanResetForTests();
        YvSetIncludePath(nullptr);
        MatCacheReset();
        ResetNumericSettings();
        YvDriverResetState();
    }

    int Run(std::vector<std::string> words)
    {
        words.insert(words.begin(), "yv");
        // The pointers in argv_ point into storage_, which is a member because the program's
        // arguments are read through YvGetYvArgs after Run has returned.
        storage_ = words;
        argv_.clear();
        for (std::string &w : storage_)
            argv_.push_back(w.data());
        // The closing null follows the convention for argv and is not counted in the size passed
        // on.
        argv_.push_back(nullptr);
        return YvMain(static_cast<int>(storage_.size()), argv_.data());
    }

    static std::vector<std::string> Usage() { return {sUsage, sUsageDebugIO, sUsageAll}; }

    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string> &b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
    // test. Tests that feed input make a second capture inside it.
    HostCapture capture{HostCapture::kNoPipes};

private:
    std::vector<std::string> storage_;
    std::vector<char *> argv_;
};

TEST_F(DriverTest, UsageTextIsThreeMessages)
{
    YvUsageText();
    // The checks below index the messages, so a wrong count has to stop the test.
    ASSERT_EQ(capture.messages.size(), 3u);
    EXPECT_EQ(capture.messages[0],
              "Yv Velandric language\nUsage:\tYv [switches] filename[.yv] "
              "[switches for Yv program]\nSwitches:");
    EXPECT_EQ(capture.messages[1], "  -d          debugging mode\n  -i          interactive mode");
    EXPECT_EQ(capture.messages[2],
              "  -c          create object (.yvo) file\n"
              "  -cl         create object (.yvo) file after linking in dependencies\n"
              "  -Dtoken     define a token, e.g. -DOPTION1+OPTION2\n"
              "  -g          source is gauss file\n"
              "  -lfilelist  link object file, e.g. -lfile1+file2+file3\n"
              "  -ipath      add include/link path\n"
              "  -x          clear include/link path\n"
              "  -od         switch code optimizations off\n"
              "  -on         switch line numbering off\n"
              "  -r-         do not run code\n"
              "  -rc#,#      set matrix cache\n"
              "              default is -rc16,1000: 16 entries, max size 1000\n"
              "  -rf         switch FastMath off (saves memory)\n"
              "  -rr         print cache report\n"
              "  -s#,#       set symbol table and stack size (default: -s3000,1000)\n"
              "  -w0         switch parse warnings off\n");

    // A host may point the texts elsewhere.
    const char *saved = sUsageDebugIO;
    // The pointer is shared by the whole process and is read by Usage() too. It is put back below,
    // and the check in between does not end the test, so the restore is reached even if it fails.
    sUsageDebugIO = "none here";
    capture.messages.clear();
    YvUsageText();
    EXPECT_EQ(capture.messages[1], "none here");
    sUsageDebugIO = saved;
}

// Command lines that end before anything is compiled: what goes out, the
// result and the console status.
TEST_F(DriverTest, CommandLinesWithoutAProgram)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> messages;
        int status;
    };
    const std::string unknownB = "Unrecognized command line switch: B";
    // The switches are read in order: after -? the -q is not reported, while -q before -r- is. -b
    // suppresses the banner, but -B is unknown although -H works as -h does. Asking for help gives
    // status 0, and ending without a program gives 1. The extension .YVO marks an object file in
    // capitals too, and linking stops at the first file not found, so two is not mentioned.
    const Case cases[] = {
        {{}, Join({"", kBanner}, Usage()), 1},
        {{"-b", "-h"}, Usage(), 0},
        {{"-b", "-?", "-q"}, Usage(), 0},
        {{"-B", "-H"}, Join({"", kBanner, unknownB}, Usage()), 0},
        {{"-b", "-r-"}, Usage(), 1},
        {{"-b", "-q", "-r-"}, Join({"Unrecognized command line switch: q"}, Usage()), 1},
        {{"-b", "-", "-r-"}, Join({"Unrecognized command line switch: "}, Usage()), 1},
        {{"-b", "-l"}, {"No link file specified"}, 1},
        {{"-b", "-r-", ""}, Usage(), 1},
        {{"-b", "-c", "prog.yv"}, {"Failed to open file"}, 1},
        {{"-b", "-cl", "prog.yv"}, {"Failed to open file"}, 1},
        {{"-b", "-lone+two", "-r-"}, {"Import file not found: one"}, 1},
        {{"-b", "PROG.YVO"}, {"Import file not found: PROG.YVO"}, 1},
        {{"-b", "-i", "prog.yv"}, {"Failed to open file"}, 1},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &w : c.words)
            line += "[" + w + "]";
        SCOPED_TRACE(line);
        // One capture serves all the cases, so the messages of the last one have to go first.
        capture.messages.clear();
        // The return value is 0 in each of these cases, failed or not; success or failure shows in
        // the console status below.
        EXPECT_EQ(Run(c.words), 0);
        EXPECT_EQ(capture.messages, c.messages);
        EXPECT_EQ(IYvMainStatus(), c.status);
    }
}

// Command lines without a program to run enter interactive mode, which
// reads its commands through the input call-back.
TEST_F(DriverTest, CommandLinesWithoutAProgramWorkInteractively)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> messages;
        int status;
    };
    // --help is taken as a switch named -help, which is unknown but does not keep the session from
    // starting. The failed link in the last case does, so its output is not compared.
    const Case cases[] = {
        {{"-b"}, {}, 0},
        {{"-b", "-i"}, {}, 0},
        {{"-b", "-c"}, {}, 0},
        {{"--help"}, {"", kBanner, "Unrecognized command line switch: -help"}, 0},
        {{"-b", "-lone"}, {"Import file not found: one"}, 1},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &w : c.words)
            line += "[" + w + "]";
        SCOPED_TRACE(line);
        HostCapture piped;
        // The first line is evaluated and printed as 42, and the second ends the session. That is
        // why the expected output has two prompts.
        piped.input = {"decl x = 6 * 7; x\n", "#quit\n"};
        Run(c.words);
        EXPECT_EQ(piped.messages, c.messages);
        EXPECT_EQ(IYvMainStatus(), c.status);
        if (c.status == 0) {
            EXPECT_EQ(piped.output, "Entering interactive mode, use #quit to quit, ? for help.\n(yv)42\n(yv)");
        }
        // This ends the session while its own capture is still in place, before the next case
        // makes another.
        YvMainExit();
    }
}

// A known switch letter followed by more than it takes is an unrecognised
// switch, reported as any other; what the switch takes is accepted quietly.
TEST_F(DriverTest, KnownSwitchesWithUnknownSuffixes)
{
    // The list covers letters with a missing part, as in -o and -r, as well as with a surplus one.
    // For -rc a comma has to be followed by a number, and a third number is too many.
    const char *const unknown[] = {"-cX", "-clX", "-c1",   "-oX",   "-o",       "-odn", "-rx",
                                   "-r",  "-rcc", "-rc5x", "-rc5,", "-rc1,2,3", "-rfx", "-r-x",
                                   "-wx", "-w1x", "-bx",   "-vx",   "-xx",      "-s1x", "-gx"};
    for (const char *sw : unknown) {
        SCOPED_TRACE(sw);
        capture.messages.clear();
        // The closing -r- makes the run end with the usage text instead of entering interactive
        // mode, so the expected messages are the complaint, if there is one, and then the usage.
        Run({"-b", sw, "-r-"});
        // The message names the switch without its dash, hence sw + 1.
        EXPECT_EQ(capture.messages, Join({std::string("Unrecognized command line switch: ") + (sw + 1)}, Usage()));
    }
    const char *const known[] = {"-rc", "-rc8", "-rc4,50", "-w", "-w0", "-w2", "-s3000", "-s3000,1000", "-od", "-on"};
    for (const char *sw : known) {
        SCOPED_TRACE(sw);
        capture.messages.clear();
        Run({"-b", sw, "-r-"});
        EXPECT_EQ(capture.messages, Usage());
    }
    // The switches -od, -on and -w reach parser settings that TearDown does not name, so they are
    // put back by hand for the tests that follow.
    YvParseOptimization(1);
    YvParseSetLineno(1);
    YvParseWarningLevel(1);
}

TEST_F(DriverTest, SwitchesActThroughTheirSetters)
{
    Run({"-b", "-rc8", "-r-"});
    EXPECT_EQ(MatCacheState().cCacheSize, 8);
    // With one number the switch sets the entries, and the size limit stays at its default of
    // 1000.
    EXPECT_EQ(MatCacheState().cCacheMatrixSize, 1000);
    Run({"-b", "-rc4,50", "-rf", "-r-"});
    EXPECT_EQ(MatCacheState().cCacheSize, 4);
    EXPECT_EQ(MatCacheState().cCacheMatrixSize, 50);
    EXPECT_EQ(FUsingFastMath(), 0);
    // A run without these switches is back at 16 entries and FastMath on, so the settings of one
    // run do not carry over to the next.
    Run({"-b", "-r-"});
    EXPECT_EQ(MatCacheState().cCacheSize, 16);
    EXPECT_EQ(FUsingFastMath(), 1);

    Run({"-b", "-ione:two", "-r-"});
    // The colon is stored as a semicolon, and the last folder is followed by one too.
    EXPECT_STREQ(YvGetIncludePath(), "one;two;");
    // The order matters: -x comes after -ithree and clears that folder together with those of the
    // run before.
    Run({"-b", "-ithree", "-x", "-r-"});
    EXPECT_STREQ(YvGetIncludePath(), "");

    EXPECT_EQ(YvGetScrivoMode(), 0);
    // This begins with the letter of the -s#,# switch but must not be read as sizes.
    Run({"-b", "-scrivo", "-r-"});
    EXPECT_EQ(YvGetScrivoMode(), 1);
    EXPECT_EQ(IYvVersion(), 410);
}

TEST_F(DriverTest, CacheSwitchBoundsTheNumberOfEntries)
{
    struct Case {
        const char *arg;
        // The number of entries is capped at 1024, and one too large for a 64-bit integer ends at
        // the cap as well. The cap works from above, so -5 is stored as given, and the size limit
        // after the comma is not affected.
        int entries, limit;
    } cases[] = {
        {"-rc1024,1000", 1024, 1000},           {"-rc1025,1000", 1024, 1000}, {"-rc2147483647,1000", 1024, 1000},
        {"-rc99999999999999999999,7", 1024, 7}, {"-rc-5,1000", -5, 1000},
    };
    for (const Case &c : cases) {
        Run({"-b", c.arg, "-r-"});
        EXPECT_EQ(MatCacheState().cCacheSize, c.entries) << c.arg;
        EXPECT_EQ(MatCacheState().cCacheMatrixSize, c.limit) << c.arg;
    }
}

// A program compiled with -r- stays for the host; arguments after the source
// name are the program's own, switches among them included.
TEST_F(DriverTest, ArgumentsAfterTheSourceBelongToTheProgram)
{
    const std::string path = std::string(YV_TEST_BINARY_DIR) + "/driver_test_prog.yv";
    // The stream is a temporary, closed at the end of this statement, so the program is on disk
    // before the run opens it.
    std::ofstream(path) << "main()\n{\n}\n";
    // The -x after the source name would clear this path if the driver took it for its own switch,
    // so finding it kept below proves that it did not.
    YvSetIncludePath("keep");
    // Here the return value is where the compiled program starts, unlike the 0 of the runs that
    // compile nothing.
    const int start = Run({"-b", "-r-", path, "-x", "last"});
    EXPECT_GE(start, 0);
    EXPECT_EQ(IYvMainStatus(), 0);
    EXPECT_STREQ(YvGetIncludePath(), "keep;");
    int count = 0;
    char **args = nullptr;
    YvGetYvArgs(&count, &args);
    // The source name counts as the first argument, followed by the two words after it.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path, args[0]);
    EXPECT_STREQ(args[1], "-x");
    EXPECT_STREQ(args[2], "last");
    EXPECT_TRUE(capture.messages.empty());
    std::remove(path.c_str());
}

// A built-in that the test registers itself.
void TestBuiltin(YvValue *, YvValue *, int) { }

// The registry of built-ins outlasts YvMainExit: a second run of a program
// that calls a built-in links as the first did. Start-up registers the
// packages for the whole process, so this runs in a child process.
TEST(DriverRuns, SecondRunHasItsBuiltIns)
{
    const std::string path = std::string(YV_TEST_BINARY_DIR) + "/driver_test_twice.yv";
    std::ofstream(path) << "drivertestfn(a);\nmain()\n{\n    drivertestfn(1);\n}\n";
    auto twice = [&path] {
        YvMainInit();
        SetYvMessage(nullptr);
        // Registered once, outside the loop, so the second run can link only if the entry has
        // outlasted the first.
        FYvLibAddFunction("c$drivertestfn", TestBuiltin, 0);
        // argv needs writable characters, which the const path does not offer.
        std::string copy = path;
        char a0[] = "yv", a1[] = "-b";
        char *argv[] = {a0, a1, copy.data(), nullptr};
        int failures = 0;
        for (int run = 0; run < 2; ++run) {
            YvMain(3, argv);
            failures += IYvMainStatus() != 0;
        }
        // _Exit does not flush the standard streams, so pending output would be lost without this.
        std::fflush(stdout);
        // The child shares no memory with the test, so the number of failed runs travels back as
        // the exit code.
        std::_Exit(failures);
    };
    EXPECT_EXIT(twice(), ::testing::ExitedWithCode(0), "");
    // The parent removes the file, since the child ends inside the lambda.
    std::remove(path.c_str());
}

// It is counted in the child process, where it starts at 0 and goes back to the parent as the exit
// code.
int g_exitCallsRun = 0;

void CountExitCall() { ++g_exitCallsRun; }

// A built-in that asks for a call after main, as a library cleaning up would.
void RegisterExitCall(YvValue *, YvValue *, int) { YvRunMainExitCall(CountExitCall); }

// Calls registered after main belong to their run: a second run in the same
// process runs only its own. The exit code is the number of calls made over
// two runs.
TEST(DriverRuns, ExitCallsRunOncePerRun)
{
    const std::string path = std::string(YV_TEST_BINARY_DIR) + "/driver_test_exit_calls.yv";
    std::ofstream(path) << "drivertestatexit();\nmain()\n{\n    drivertestatexit();\n}\n";
    auto twice = [&path] {
        YvMainInit();
        SetYvMessage(nullptr);
        FYvLibAddFunction("$drivertestatexit", RegisterExitCall, 0);
        std::string copy = path;
        char a0[] = "yv", a1[] = "-b";
        char *argv[] = {a0, a1, copy.data(), nullptr};
        for (int run = 0; run < 2; ++run)
            YvMain(3, argv);
        std::fflush(stdout);
        std::_Exit(g_exitCallsRun);
    };
    // One call for each run makes 2. Had the first run's call stayed registered, the second run
    // would make two and the code would be 3.
    EXPECT_EXIT(twice(), ::testing::ExitedWithCode(2), "");
    std::remove(path.c_str());
}

TEST(DriverCommand, SplitsAtBlanksAndQuotes)
{
    struct Case {
        const char *command;
        std::vector<std::string> words;
    };
    // The program name Yv is put in front even of an empty command. Quotes hold blanks together,
    // make an empty word possible, and may be left open at the end of the line.
    const Case cases[] = {
        {"", {"Yv"}},
        {"run \"my file.yv\"", {"Yv", "run", "my file.yv"}},
        {"  -b   prog.yv x", {"Yv", "-b", "prog.yv", "x"}},
        {"a \"open to the end", {"Yv", "a", "open to the end"}},
        {"a b  ", {"Yv", "a", "b", ""}},
        {"\"\" b", {"Yv", "", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // The splitter takes a writable string and returns pointers to characters, so the copy is
        // kept until the words have been collected.
        std::string copy = c.command;
        std::vector<std::string> got;
        for (char *w : SplitCommandLine(copy.data()))
            got.push_back(w);
        EXPECT_EQ(got, c.words);
    }
    // 25 words: argv[0] and the first 19.
    std::string many;
    for (int i = 1; i <= 25; ++i)
        many += "w" + std::to_string(i) + " ";
    std::vector<char *> argv = SplitCommandLine(many.data());
    // The last element is read next, so the size has to be right first.
    ASSERT_EQ(argv.size(), 20u);
    EXPECT_STREQ(argv[19], "w19");
    EXPECT_EQ(YvMainCmd(nullptr), -1);
}

// Loads the test kernel library from its directory and puts the slots and
// the directory back afterwards.
class KernelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Given a null buffer, getcwd allocates one itself, and it has to be freed with free.
        char *cwd = getcwd(nullptr, 0);
        saved_ = cwd ? cwd : ".";
        free(cwd);
        // The loader is given a bare library name, so the test moves to the folder that holds the
        // library. The working directory belongs to the whole process, which is why TearDown must
        // move back.
        ASSERT_EQ(chdir((std::string(YV_TEST_BINARY_DIR) + "/testlibs").c_str()), 0);
        ResetKernelSlots();
    }
    void TearDown() override
    {
        ResetKernelSlots();
        EXPECT_EQ(chdir(saved_.c_str()), 0);
    }

    // Reads the value the test library recorded when its information function was called, or -1 if
    // the lookup fails.
    static int InfoRecord()
    {
        int err = 0;
        auto fn = reinterpret_cast<int (*)(void)>(GetDynamicLink("yvkernel_64_test", "YvKnlTestInfoRecord", &err));
        return fn ? fn() : -1;
    }
    // Clearing before a load keeps a record left by an earlier load from passing as the result of
    // this one.
    static void ClearInfo()
    {
        int err = 0;
        auto fn = reinterpret_cast<void (*)(void)>(GetDynamicLink("yvkernel_64_test", "YvKnlTestInfoClear", &err));
        if (fn)
            fn();
    }

    HostCapture capture{HostCapture::kNoPipes};

private:
    std::string saved_;
};

TEST_F(KernelLoaderTest, InstallsWhatTheLibraryHas)
{
    // A copy, taken before the load; after below is a reference to the live table, so the two can
    // be compared.
    const KernelTable before = YvKernelSlots();
    ClearInfo();
    testing::internal::CaptureStdout();
    EXPECT_EQ(YvLoadKernel("_test", 1), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The library name is made of yvkernel_64 and the suffix passed in, and one line is printed
    // for each function found.
    EXPECT_EQ(printed,
              "Yv kernel replacement from library yvkernel_64_test: YvKnlInfo\n"
              "Yv kernel replacement from library yvkernel_64_test: YvKnlCholeski\n"
              "Yv kernel replacement from library yvkernel_64_test: YvKnlMatmul\n");
    // The record is 102 after a load that prints and 101 after a quiet one, so it tells the two
    // apart.
    EXPECT_EQ(InfoRecord(), 102);

    const KernelTable &after = YvKernelSlots();
    int err = 0;
    EXPECT_EQ(reinterpret_cast<void *>(after.choleski), GetDynamicLink("yvkernel_64_test", "YvKnlCholeski", &err));
    EXPECT_EQ(reinterpret_cast<void *>(after.matmul), GetDynamicLink("yvkernel_64_test", "YvKnlMatmul", &err));
    // Functions the library does not have keep the entries they had, so a library may replace just
    // some of them.
    EXPECT_EQ(after.invert, before.invert);
    EXPECT_EQ(after.fft1d, before.fft1d);

    // Quiet: nothing printed, the information function hears 1.
    ClearInfo();
    testing::internal::CaptureStdout();
    EXPECT_EQ(YvLoadKernel("_test", 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(InfoRecord(), 101);
}

TEST_F(KernelLoaderTest, MissingLibraryOrProduct)
{
    const KernelTable before = YvKernelSlots();
    // Both calls return the same code; the second argument decides whether a message goes out as
    // well.
    EXPECT_EQ(YvLoadKernel("_absent", 0), YV_DLL_CANNOT_LOAD);
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(YvLoadKernel("_absent", 1), YV_DLL_CANNOT_LOAD);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].find("cannot load dll"), std::string::npos);
    EXPECT_NE(capture.messages[0].find("yvkernel_64_absent"), std::string::npos);
    // A failed load must leave the table as it was, or later matrix calls would go through a bad
    // entry.
    EXPECT_EQ(YvKernelSlots().matmul, before.matmul);
}

TEST_F(KernelLoaderTest, SwitchLoadsVerboseOnlyAfterV)
{
    ClearInfo();
    testing::internal::CaptureStdout();
    char a0[] = "yv", a1[] = "-b", a2[] = "-k_test", a3[] = "-r-";
    char *argv[] = {a0, a1, a2, a3, nullptr};
    YvMain(4, argv);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(InfoRecord(), 101);

    ClearInfo();
    testing::internal::CaptureStdout();
    char v[] = "-v";
    // -v stands before -k_test, so it is already in force when the library is loaded.
    char *argvVerbose[] = {a0, a1, v, a2, a3, nullptr};
    YvMain(5, argvVerbose);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("YvKnlMatmul"), std::string::npos);
    EXPECT_EQ(InfoRecord(), 102);
    // This fixture restores just the slots and the directory, so what the two driver runs changed
    // is reset here.
    YvMainExit();
    MatCacheReset();
    ResetNumericSettings();
    YvScanResetForTests();
}

} // namespace

// Breakpoints and typed lines belong to the debug session that made them:
// a second session in the process starts with none set and counts its lines
// from its own first.
TEST_F(DriverTest, SecondDebugSessionStartsWithoutBreakpoints)
{
    const std::string path = std::string(YV_TEST_BINARY_DIR) + "/driver_test_breaks.yv";
    std::ofstream(path) << "main()\n{\n    decl x = 1;\n    x = 2;\n    x = 3;\n}\n";
    {
        HostCapture piped;
        piped.input = {"#break driver_test_breaks 5\n", "#show breaks\n", "#quit\n"};
        Run({"-b", "-d", path});
        EXPECT_NE(piped.output.find("driver_test_breaks.yv (5)\n"), std::string::npos) << piped.output;
        // Called inside the block, so that the first session ends while its own capture still
        // exists.
        YvMainExit();
    }
    HostCapture piped;
    piped.input = {"#show breaks\n", "#go\n"};
    Run({"-b", "-d", path});
    EXPECT_NE(piped.output.find("No breaks set\n"), std::string::npos) << piped.output;
    // #go runs to the end: no stop at the first session's line 5.
    EXPECT_EQ(piped.output.find("(5): break!"), std::string::npos) << piped.output;
    EXPECT_EQ(IYvMainStatus(), 0);
    std::remove(path.c_str());
}
