/*
 * Checks the buffered output and input pipes: their sizes, when held text reaches the output
 * call-back, and how reads draw on the input pipe before asking the input call-back. A HostCapture
 * in each test stands in for the host, and its queued input or recorded messages supply or show
 * what crosses the boundary. The call-backs are plain functions, so they leave their findings in
 * file-level variables, which a test must reset before it counts on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_internal.h"
#include "host_capture.h"
#include "yvhost.h"

using yvtest::FatalExit;
using yvtest::HostCapture;

namespace {

std::vector<std::string> g_parts;
int g_getsCapacity = 0;

void recordPart(const char *text) { g_parts.push_back(text); }
void recordCapacity(char *buffer, int capacity)
{
    g_getsCapacity = capacity;
    // An empty answer means no input, so the YvGetc that triggered the call returns -1 while the
    // capacity is still recorded.
    buffer[0] = '\0';
}

std::string pipeText()
{
    // With no pipes the pointer is null, from which a std::string must not be built.
    const char *pipe = GetYvPipe();
    return pipe ? pipe : "";
}

} // namespace

TEST(Pipes, SizesOfOutputAndInputPipes)
{
    struct Case {
        int size;
        int output;
        int input;
    };
    // Size 0 selects the default, sizes 1 to 1023 are raised to 1024, and larger ones are kept.
    // Input gets half, rounded down: 5001 gives 2500.
    const Case cases[] = {{0, 4096, 2048},   {1, 1024, 512},     {100, 1024, 512},  {1023, 1024, 512},
                          {1024, 1024, 512}, {5000, 5000, 2500}, {5001, 5001, 2500}};
    HostCapture host(HostCapture::kNoPipes);
    for (const Case &c : cases) {
        SetYvPipe(c.size); // replaces (and frees) the pipes of the case before
        ASSERT_NE(GetYvPipe(), nullptr);
        EXPECT_EQ(GetYvPipeLength(), c.output) << "size " << c.size;
        EXPECT_EQ(YvHaveInputPipe(), 0) << "creating installs the missing input call-back";
        // Must follow SetYvPipe, which in each round puts the missing-input call-back back in
        // place.
        SetYvGets(recordCapacity);
        EXPECT_EQ(YvHaveInputPipe(), 1);
        g_getsCapacity = 0;
        EXPECT_EQ(YvGetc(), -1);
        EXPECT_EQ(g_getsCapacity, c.input) << "size " << c.size;
    }
    SetYvPipe(-1);
    EXPECT_EQ(GetYvPipe(), nullptr);
    EXPECT_EQ(GetYvPipeLength(), 0);
    EXPECT_EQ(YvHaveInputPipe(), 1);
}

TEST(Pipes, MissingCallbacksAreFatal)
{
    HostCapture host(HostCapture::kNoPipes);
    SetYvPipe(0);
    // The fatal exit arrives as an exception, so the test can go on to the input side.
    EXPECT_THROW(YvPuts("text"), FatalExit);
    EXPECT_THROW(YvGetc(), FatalExit);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"No output pipe\n", "No input pipe\n"}));
    EXPECT_EQ(host.exitCodes, (std::vector<int>{1, 1}));
    SetYvPipe(-1);
}

TEST(Pipes, PrintfHandsOutOnlyNearCapacityOrAtFlush)
{
    HostCapture host; // capacity 4096: handed out once the text exceeds 3840
    SetYvPuts(recordPart);
    g_parts.clear();
    const std::string hundred(100, 'a');
    for (int i = 0; i < 39; ++i)
        YvPrintf("%s", hundred.c_str());
    EXPECT_TRUE(g_parts.empty());
    EXPECT_EQ(pipeText().size(), 3900u);
    // The limit is tested before new text is added: at 3800 characters the 39th piece still fits
    // in, making 3900, and only this call hands those out before storing its own "z".
    YvPrintf("%c", 'z');
    ASSERT_EQ(g_parts.size(), 1u);
    EXPECT_EQ(g_parts[0].size(), 3900u);
    EXPECT_EQ(pipeText(), "z");
    YvFlush();
    EXPECT_EQ(g_parts.size(), 2u);
    EXPECT_EQ(pipeText(), "");
    YvFlush(); // nothing left: no call
    EXPECT_EQ(g_parts.size(), 2u);
}

TEST(Pipes, LongFormattedTextIsHandedOutInPartsWithNothingLost)
{
    HostCapture host(100); // capacity 1024, buffer 1280
    SetYvPuts(recordPart);
    g_parts.clear();
    std::string text;
    // Running numbers make a lost, repeated or swapped part visible in the joined text.
    for (int i = 0; text.size() < 5000; ++i)
        text += std::to_string(i) + ",";
    YvPrintf("start");
    YvPrintf("<%s>", text.c_str());
    EXPECT_LE(pipeText().size(), 1279u);
    YvFlush();
    std::string joined;
    for (const std::string &part : g_parts) {
        // The buffer of 1280 keeps one byte for the closing zero.
        EXPECT_LE(part.size(), 1279u);
        joined += part;
    }
    EXPECT_EQ(joined, "start<" + text + ">");
}

TEST(Pipes, PipesCanBeRecreatedWithoutLeaking)
{
    HostCapture host;
    YvPrintf("held");
    SetYvPipe(2048);
    SetYvPipe(0);
    EXPECT_EQ(pipeText(), "");
    SetYvPipe(-1);
    // Removing pipes that are already gone must do no harm.
    SetYvPipe(-1);
    EXPECT_EQ(GetYvPipe(), nullptr);
}

TEST(Pipes, GetsTakesFromPipeThenFromCallback)
{
    HostCapture host;
    host.input = {"xabc", "next line\n"};
    EXPECT_EQ(YvGetc(), 'x'); // fills the pipe with "xabc"
    char buffer[16];
    ASSERT_NE(YvGets(buffer, 3), nullptr);
    // A capacity of 3 allows two characters and the zero, so "c" stays in the pipe for the next
    // call.
    EXPECT_STREQ(buffer, "ab");
    ASSERT_NE(YvGets(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "c");
    // Pipe empty: the call-back fills the caller's buffer directly.
    ASSERT_EQ(YvGets(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "next line\n");
    EXPECT_EQ(YvGets(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(YvGets(buffer, 0), nullptr);
}

TEST(Pipes, GetcReturnsBytesUngetcPushesBack)
{
    HostCapture host;
    // The literal is split because "a" is a hex digit and would be taken into the escape before
    // it. Byte 0xff must come back as 255, distinct from the -1 for end of input.
    host.input = {"\xff\x80"
                  "a"};
    EXPECT_EQ(YvGetc(), 255);
    EXPECT_EQ(YvGetc(), 128);
    EXPECT_EQ(YvUngetc(0xE9), 0xE9);
    EXPECT_EQ(YvGetc(), 0xE9);
    EXPECT_EQ(YvGetc(), 'a');
    EXPECT_EQ(YvGetc(), -1); // queue empty: the call-back answers ""
    EXPECT_EQ(YvUngetc('q'), 'q');
    YvFlush(); // empties the input pipe
    EXPECT_EQ(YvGetc(), -1);
}

TEST(Pipes, UngetcStopsWhenThePipeIsFull)
{
    HostCapture host(100); // input capacity 512, buffer 768
    int pushed = 0;
    // The bound of 2000 ends the loop should a push never be refused.
    while (YvUngetc('u') == 'u' && pushed < 2000)
        ++pushed;
    EXPECT_EQ(pushed, 767);
    EXPECT_EQ(YvGetc(), 'u');
}

TEST(Pipes, ScanfReadsItemsFromThePipe)
{
    HostCapture host;
    host.input = {"12 -34 word\n", "7"};
    int a = 0, b = 0, c = 0;
    char word[16] = {};
    // One fill brings in the whole first text; each call takes its item and leaves the rest for
    // the next.
    EXPECT_EQ(YvScanf1("%d", &a), 1);
    EXPECT_EQ(YvScanf1("%d", &b), 1);
    EXPECT_EQ(YvScanf1("%15s", word), 1);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -34);
    EXPECT_STREQ(word, "word");
    // Only the newline is left: a format starting with a blank skips it and
    // goes on with the next input text.
    EXPECT_EQ(YvScanf1(" ", nullptr), 0);
    EXPECT_EQ(YvScanf1("%d", &c), 1);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(YvScanf1("%d", &c), -1); // no more input
}
