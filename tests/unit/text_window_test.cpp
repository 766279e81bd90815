/*
 * Checks how formatted text is collected into lines or blocks before it reaches the text window,
 * how messages reach the pop-up handler, and how matrices are laid out as text. The fixture
 * installs capturing functions in place of the real output, and these fill the globals that the
 * tests compare. Since the text layer keeps state between calls, the fixture resets it before and
 * after a test. Within a test the order of calls matters, because text held by one call may be
 * sent by the next.
 */
#include "base/text_window_internal.h"
#include "yvnan.h"
#include "yvstring.h"
#include "yvtextwin.h"

#include <cstdarg>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_puts;
std::vector<std::string> g_pops;
int g_shows;
std::string g_spooled;

// The result 7 is a marker that lets the tests see when FlushSWprintf and SWputs hand on the
// result of this function.
int CapturePuts(const char *text)
{
    g_puts.emplace_back(text);
    return 7;
}
void CapturePop(const char *title, const char *text) { g_pops.push_back(std::string(title) + "|" + text); }
void CountShow() { ++g_shows; }
void CaptureSpool(const char *arg, va_list rest)
{
    // The arguments must be read in the order and with the types of the SWspool call in the test:
    // an int, then a string.
    int n = va_arg(rest, int);
    const char *s = va_arg(rest, const char *);
    g_spooled = std::string(arg) + "/" + std::to_string(n) + "/" + s;
}

// Gives each test empty captures and freshly installed handlers, and resets the handlers at the
// end so that later tests do not write into these globals.
class TextWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTextWindowState();
        ResetPopMessageState();
        g_puts.clear();
        g_pops.clear();
        g_shows = 0;
        g_spooled.clear();
        SetTextWindowFunctions(CapturePuts, CaptureSpool, CountShow);
        SetPopMessage(CapturePop);
    }
    void TearDown() override
    {
        ResetTextWindowState();
        ResetPopMessageState();
    }
    // Joins the captured pieces, for checks where the text counts and not how it was split into
    // calls.
    static std::string All()
    {
        std::string s;
        for (const std::string &p : g_puts)
            s += p;
        return s;
    }
};

TEST_F(TextWindow, LinesReachTheWindowWhenComplete)
{
    EXPECT_EQ(SWprintf("%s", "a"), 1);
    EXPECT_TRUE(g_puts.empty());
    // The "a" held from the first call goes out together with this text once the newline completes
    // the line.
    SWprintf("b%d\n", 5);
    ASSERT_EQ(g_puts.size(), 1u);
    EXPECT_EQ(g_puts[0], "ab5\n");
    EXPECT_EQ(FlushSWprintf(), 0); // nothing left
    EXPECT_EQ(SWprintf(nullptr), 0);

    SWprintf("partial");
    EXPECT_EQ(FlushSWprintf(), 7); // the result of puts
    EXPECT_EQ(g_puts.back(), "partial");
}

TEST_F(TextWindow, BufferingCollectsBlocks)
{
    BufferSWprintf(1);
    for (int i = 0; i < 100; ++i)
        SWprintf("line %d\n", i);
    EXPECT_TRUE(g_puts.empty());
    // Ending the buffering sends what is held as one block and shows the window once.
    BufferSWprintf(0);
    ASSERT_EQ(g_puts.size(), 1u);
    EXPECT_EQ(g_puts[0].substr(0, 14), "line 0\nline 1\n");
    EXPECT_EQ(g_puts[0].size(), 10 * 7 + 90 * 8u);
    EXPECT_EQ(g_shows, 1);

    // Buffering again: a block goes out once it holds 15361 characters or
    // more and ends a line.
    g_puts.clear();
    BufferSWprintf(1);
    const std::string line(99, 'x');
    for (int i = 0; i < 200; ++i)
        SWprintf("%s\n", line.c_str());
    ASSERT_EQ(g_puts.size(), 1u);
    EXPECT_EQ(g_puts[0].size(), 154 * 100u);
    BufferSWprintf(0);
    ASSERT_EQ(g_puts.size(), 2u);
    EXPECT_EQ(g_puts[1].size(), 46 * 100u);
}

TEST_F(TextWindow, OverlongTextIsCutAndReported)
{
    const std::string big(20000, 'x');
    SWprintf("%s", big.c_str());
    ASSERT_EQ(g_pops.size(), 1u);
    EXPECT_EQ(g_pops[0], "Error|IE: buffer overwrite - SWprintf()");
    ASSERT_EQ(g_puts.size(), 1u);
    // The cut text keeps 16382 characters and gets a newline, so it goes out at once and nothing
    // is left to flush.
    EXPECT_EQ(g_puts[0], std::string(16382, 'x') + "\n");
    EXPECT_EQ(FlushSWprintf(), 0);

    // Cut also when the buffer already holds a partial line.
    SWprintf("abc");
    SWprintf("%s", big.c_str());
    ASSERT_EQ(g_puts.size(), 2u);
    // The partial line counts toward the same limit: 3 + 16379 = 16382.
    EXPECT_EQ(g_puts[1], "abc" + std::string(16379, 'x') + "\n");
}

TEST_F(TextWindow, PutsWritesDirectlyOrThroughTheBuffer)
{
    SWprintf("pending");
    EXPECT_EQ(SWputs("direct"), 7);
    // Without buffering, the pending text is sent before the direct one, so the output keeps the
    // order of the calls.
    EXPECT_EQ((std::vector<std::string>{"pending", "direct"}), g_puts);
    EXPECT_EQ(SWputs(""), 0);
    EXPECT_EQ(SWputs(nullptr), 0);
    EXPECT_EQ(g_puts.size(), 2u);

    g_puts.clear();
    BufferSWprintf(1);
    SWputsA("one\n");
    SWprintf("two\n");
    EXPECT_TRUE(g_puts.empty());
    const std::string huge(16384, 'y'); // more than the buffer holds: flushed, then direct
    SWputs(huge.c_str());
    EXPECT_EQ((std::vector<std::string>{"one\ntwo\n", huge}), g_puts);

    // A text that does not fit beside what is held flushes that first.
    g_puts.clear();
    SWprintf("held\n");
    // These 16380 characters fit into an empty buffer but not beside the five of "held\n". They
    // stay held although they exceed the block size, because they do not end a line.
    const std::string fits(16380, 'z');
    SWputs(fits.c_str());
    EXPECT_EQ((std::vector<std::string>{"held\n"}), g_puts);
    BufferSWprintf(0);
    EXPECT_EQ((std::vector<std::string>{"held\n", fits}), g_puts);
}

TEST_F(TextWindow, ShowSpoolAndStyles)
{
    // Spooling must first send this unfinished line, as the check on g_puts shows.
    SWprintf("x");
    SWspool("job", 3, "pages");
    EXPECT_EQ(g_spooled, "job/3/pages");
    EXPECT_EQ((std::vector<std::string>{"x"}), g_puts);
    SWshow();
    EXPECT_EQ(g_shows, 1);
    EXPECT_STREQ(SBold(), "");
    EXPECT_STREQ(SItalic(), "");
    EXPECT_STREQ(SNormal(), "");
}

TEST_F(TextWindow, PopMessagesReachTheInstalledSlot)
{
    PopErrorMessage("disk full");
    // The percent sign must come through unchanged: the message is plain text, not a format.
    PopWarningMessage("50% done");
    EXPECT_EQ((std::vector<std::string>{"Error|disk full", "Warning|50% done"}), g_pops);
    // SetPopMessage returns the handler now in place, not the one before. Two calls with null both
    // give the default handler, and installing CapturePop gives back CapturePop.
    EXPECT_EQ(SetPopMessage(nullptr), SetPopMessage(nullptr));
    EXPECT_NE(SetPopMessage(nullptr), &CapturePop);
    EXPECT_EQ(SetPopMessage(CapturePop), &CapturePop);
}

TEST_F(TextWindow, DefaultsWriteToStandardOutput)
{
    // Null arguments put the default functions back. Of these, the ones for spooling and showing
    // print nothing, and a null message is printed as an empty text.
    SetTextWindowFunctions(nullptr, nullptr, nullptr);
    SetPopMessage(nullptr);
    testing::internal::CaptureStdout();
    SWprintf("to %s\n", "stdout");
    PopWarningMessage("careful");
    PopErrorMessage(nullptr);
    SWspool("ignored");
    SWshow();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\n\nWarning: careful\n\nError: \n");
}

// Right-aligns each text in a field of 12, as the window prints cells.
std::string Cells(std::initializer_list<const char *> texts)
{
    // A text may have 12 characters at most; the subtraction is unsigned and would wrap to a huge
    // count for a longer one.
    std::string s;
    for (const char *t : texts)
        s += std::string(12 - std::string(t).size(), ' ') + t;
    return s;
}

TEST_F(TextWindow, MatrixInBlocksOfSixColumns)
{
    double r0[10], r1[10];
    for (int j = 0; j < 10; ++j) {
        r0[j] = j + 1;
        r1[j] = -(j + 1) / 4.0;
    }
    double *m[] = {r0, r1};
    // Ten columns are split into blocks of six and four, and both rows are printed for a block
    // before the next one starts. Numbers show five significant digits, and the percent sign in
    // the title is printed as it stands.
    EXPECT_EQ(WPutMatrix(m, 2, 10, 0, 0, nullptr, nullptr, "Title 100%"), 1);
    const std::string want = "Title 100%\n"
                             " " +
        Cells({"1.0000", "2.0000", "3.0000", "4.0000", "5.0000", "6.0000"}) +
        "\n"
        " " +
        Cells({"-0.25000", "-0.50000", "-0.75000", "-1.0000", "-1.2500", "-1.5000"}) +
        "\n"
        " " +
        Cells({"7.0000", "8.0000", "9.0000", "10.000"}) +
        "\n"
        " " +
        Cells({"-1.7500", "-2.0000", "-2.2500", "-2.5000"}) +
        "\n"
        "\n";
    EXPECT_EQ(All(), want);
}

TEST_F(TextWindow, MatrixLabelsSetIndentAndBlockWidth)
{
    double r0[] = {1, 2, 3, 4, 5, 6, 7};
    // Covers the special texts for NaN and the infinities, and values so large or small that they
    // switch to exponent form.
    double r1[] = {0.5, DNaN(), DInf(), -DInf(), 1e300, 12345678, 1e-5};
    double *m[] = {r0, r1};
    // The label "a%d" must not be taken as a format, and a null label leaves the label field
    // blank.
    char *rows[] = {(char *)"a%d", nullptr};
    char *cols[] = {(char *)"c1", (char *)"c2",      (char *)"c3", (char *)"c4",
                    (char *)"c5", (char *)"col six", (char *)"c7"};
    WPutMatrix(m, 2, 7, 0, 0, rows, cols, nullptr);
    // Short labels: width 11, indent 12, 69 / 12 = 5 columns per block.
    const std::string pad12(12, ' ');
    std::string want = pad12 + Cells({"c1", "c2", "c3", "c4", "c5"}) +
        "\n"
        " a%d        " +
        Cells({"1.0000", "2.0000", "3.0000", "4.0000", "5.0000"}) +
        "\n"
        "            " +
        Cells({"0.50000", ".NaN", "+.Inf", "-.Inf", "1.0000e+300"}) + "\n" + pad12 + Cells({"col six", "c7"}) +
        "\n"
        " a%d        " +
        Cells({"6.0000", "7.0000"}) +
        "\n"
        "            " +
        Cells({"1.2346e+07", "1.0000e-05"}) +
        "\n"
        "\n";
    EXPECT_EQ(All(), want);

    // A 20-character label: numbers start in column 22, 60 / 12 = 5 per block.
    g_puts.clear();
    char *longRows[] = {(char *)"twenty_characters_xx", (char *)"b"};
    WPutMatrix(m, 2, 7, 0, 0, longRows, nullptr, nullptr);
    // Two blocks of two rows and the closing empty line; without column labels there are no
    // heading lines.
    ASSERT_EQ(g_puts.size(), 5u);
    EXPECT_EQ(g_puts[0], " twenty_characters_xx" + Cells({"1.0000", "2.0000", "3.0000", "4.0000", "5.0000"}) + "\n");
    EXPECT_EQ(g_puts[1].substr(0, 21), " b" + std::string(19, ' '));
    EXPECT_EQ(g_puts[2], " twenty_characters_xx" + Cells({"6.0000", "7.0000"}) + "\n");
}

TEST_F(TextWindow, MatrixTransposedAndLower)
{
    double r0[] = {1, 2, 3}, r1[] = {4, 5, 6};
    double *m[] = {r0, r1};
    // The fourth argument turns the 2 by 3 matrix into three printed rows of two.
    WPutMatrix(m, 2, 3, 1, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(All(),
              " " + Cells({"1.0000", "4.0000"}) +
                  "\n"
                  " " +
                  Cells({"2.0000", "5.0000"}) +
                  "\n"
                  " " +
                  Cells({"3.0000", "6.0000"}) + "\n\n");

    // Lower triangle of 8 x 8 over two blocks: the second block leaves out
    // the rows above its first column.
    double data[8][8];
    double *sq[8];
    for (int i = 0; i < 8; ++i) {
        sq[i] = data[i];
        // Each value spells its own position, so 76 is row 7, column 6.
        for (int j = 0; j < 8; ++j)
            data[i][j] = 10 * i + j;
    }
    g_puts.clear();
    WPutMatrix(sq, 8, 8, 0, 1, nullptr, nullptr, nullptr);
    // The first block has all 8 rows. The second starts at column 6, so just rows 6 and 7 reach
    // it, and an empty line closes the output.
    ASSERT_EQ(g_puts.size(), 8u + 2u + 1u);
    // A row has the indent, min(i + 1, 6) cells of 12 and the newline; row 2 gives 1 + 36 + 1 =
    // 38.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_puts[i].size(), 1 + 12 * static_cast<size_t>(std::min(i + 1, 6)) + 1) << i;
    EXPECT_EQ(g_puts[2], " " + Cells({"20.000", "21.000", "22.000"}) + "\n");
    EXPECT_EQ(g_puts[8], " " + Cells({"66.000"}) + "\n");
    EXPECT_EQ(g_puts[9], " " + Cells({"76.000", "77.000"}) + "\n");
    EXPECT_EQ(g_puts[10], "\n");
}

TEST_F(TextWindow, VectorAndEmptyMatrix)
{
    double v[] = {1.5, 2.5};
    char *cols[] = {(char *)"x", (char *)"y"};
    EXPECT_EQ(WPutVector(v, 2, cols, "V"), 1);
    EXPECT_EQ(All(), "V\n " + Cells({"x", "y"}) + "\n " + Cells({"1.5000", "2.5000"}) + "\n\n");

    g_puts.clear();
    // With no data the result is 0, but the title, if there is one, and the closing empty line are
    // still printed.
    EXPECT_EQ(WPutVector(nullptr, 2, nullptr, nullptr), 0);
    EXPECT_EQ(WPutMatrix(nullptr, 0, 0, 0, 0, nullptr, nullptr, "T"), 0);
    EXPECT_EQ(All(), "\nT\n\n");
}

} // namespace
