/*
 * Drives a PrintSink through its kinds of target: the host's pipe, a plain memory buffer, a
 * stream, and a log beside or instead of the stream. Each test sets the sink up with one of the
 * yvsetbuffer functions, writes with yvprintf or yvputc, and flushes where text may still be
 * waiting. Further tests cover the shared print buffer, the table of open files with its mode
 * checks, and the limit on console output. Print level, log file and output limit are global
 * settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_capture.h"
#include "runtime/interpreter_internal.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "yvhost.h"
#include "yvstdsvc.h"

namespace {

// The parts handed to the host, in order. It is a global because the callback below gets nothing
// but the text, so a test must clear it before it writes.
std::vector<std::string> g_handed;
void CollectPuts(const char *text) { g_handed.emplace_back(text); }

TEST(PrintSinkTest, PipeSinkHandsOnNearlyFullBuffersThenTheRest)
{
    yvtest::HostCapture host(1024);
    SetYvPuts(CollectPuts);
    g_handed.clear();
    PrintSink sink;
    ASSERT_EQ(yvsetbuffer_stdout(&sink), &sink);
    EXPECT_EQ(sink.flushToPipe, 1);
    EXPECT_EQ(sink.capacity, 1024);
    for (int i = 0; i < 300; ++i)
        yvprintf(&sink, "%s", "abcdefghi"); // 2700 bytes in pieces of 9
    // A part must exceed 1024 - 256 = 768 bytes, so the shortest possible is 86 pieces or 774
    // bytes. Three of those take 2322 of the 2700 bytes and leave 378 for the flush.
    EXPECT_EQ(g_handed.size(), 3u);
    for (const std::string &part : g_handed)
        EXPECT_GT(part.size(), 1024u - 256u);
    yvflushbuffer(&sink);
    ASSERT_EQ(g_handed.size(), 4u);
    std::string all;
    for (const std::string &part : g_handed)
        all += part;
    EXPECT_EQ(all.size(), 2700u);
    // After the flush the pipe holds an empty string, so nothing is handed on twice.
    EXPECT_EQ(GetYvPipe()[0], '\0');
}

TEST(PrintSinkTest, PieceLongerThanThePipeIsHandedOnWhole)
{
    yvtest::HostCapture host(1024);
    SetYvPuts(CollectPuts);
    g_handed.clear();
    PrintSink sink;
    yvsetbuffer_stdout(&sink);
    std::string big(5000, 'x');
    // 5002 bytes go through a pipe of 1024. The parts are joined before the comparison, so their
    // number does not matter here.
    yvprintf(&sink, "<%s>", big.c_str());
    yvflushbuffer(&sink);
    std::string all;
    for (const std::string &part : g_handed)
        all += part;
    EXPECT_EQ(all, "<" + big + ">");
}

TEST(PrintSinkTest, PlainBuffersKeepWhatFitsAndNeverOverrun)
{
    // A capacity-0 sink accepts nothing.
    char none[4] = {'\0', '#', '#', '#'};
    // The terminator and the three marks behind it must stay as they were: not even a new
    // terminator may be written beyond the first byte.
    PrintSink zero;
    yvsetbuffer(&zero, nullptr, none, 0, 0, nullptr);
    yvprintf(&zero, "%d", 12345);
    yvputc(&zero, 'x');
    EXPECT_EQ(zero.write, zero.start);
    EXPECT_EQ(std::string(none, 4), std::string("\0###", 4));

    // Text is taken only below the capacity, and a long piece stops at the
    // end of the buffer's slack.
    std::vector<char> buffer(16 + 8, '#');
    buffer[0] = '\0';
    PrintSink sink;
    yvsetbuffer(&sink, nullptr, buffer.data(), 16, 0, nullptr);
    // The set-up call is told only the capacity of 16; the 8 spare bytes are announced here.
    sink.slack = 8;
    // The 26 characters start below the capacity and are therefore accepted, but 16 + 8 bytes hold
    // only 23 of them and the terminator. The write position is then past 16, so the single
    // character that follows is refused.
    yvprintf(&sink, "%s", "0123456789abcdef0123456789");
    EXPECT_EQ(std::string(sink.start), "0123456789abcdef0123456");
    yvputc(&sink, 'z');
    EXPECT_EQ(sink.write - sink.start, 23);
}

TEST(PrintSinkTest, TextTheLibraryCannotFormatEndsTheRun)
{
    // A wide character with no byte form in the "C" locale fails to format.
    yvtest::HostCapture host;
    std::vector<char> buffer(64, '\0');
    PrintSink sink;
    yvsetbuffer(&sink, nullptr, buffer.data(), 32, 0, nullptr);
    bool raised = false;
    // The run may be ended by the host's exit or by the runtime's own unwinding; either will do,
    // as long as the call does not return.
    try {
        yvprintf(&sink, "%ls", L"\u00e9");
    } catch (const yvtest::FatalExit &) {
        raised = true;
    } catch (const YvRunUnwind &) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    ASSERT_FALSE(host.runMessages.empty());
    EXPECT_EQ(host.runMessages.front(), "print: the text could not be formatted");
}

TEST(PrintSinkTest, StreamSinkCopiesToTheLog)
{
    FILE *out = std::tmpfile();
    FILE *log = std::tmpfile();
    ASSERT_TRUE(out && log);
    PrintSink sink;
    yvsetbuffer(&sink, out, nullptr, 0, 0, log);
    yvprintf(&sink, "%d-%s", 7, "x");
    yvputc(&sink, '\n');
    yvflushbuffer(&sink);
    for (FILE *f : {out, log}) {
        std::rewind(f);
        char text[16] = {};
        EXPECT_EQ(std::string(text, std::fread(text, 1, sizeof text, f)), "7-x\n");
        std::fclose(f);
    }
}

TEST(PrintSinkTest, StandardOutputSinkFollowsThePrintLevel)
{
    yvtest::HostCapture host(yvtest::HostCapture::kNoPipes);
    PrintSink sink;
    ASSERT_EQ(yvsetbuffer_stdout(&sink), &sink);
    EXPECT_EQ(sink.stream, stdout);
    YvSetPrintlevel(0);
    // At print level 0 there is nowhere to write and the caller gets null in place of a sink. With
    // a log file set the sink comes back, but with neither stream nor buffer, so only the log
    // receives text.
    EXPECT_EQ(yvsetbuffer_stdout(&sink), nullptr);
    FILE *log = std::tmpfile();
    YvPrintSetLogFile(log);
    ASSERT_EQ(yvsetbuffer_stdout(&sink), &sink);
    EXPECT_EQ(sink.stream, nullptr);
    EXPECT_EQ(sink.start, nullptr);
    EXPECT_EQ(sink.log, log);
    // The log is detached before it is closed, or the print functions would be left with a closed
    // stream.
    YvPrintSetLogFile(nullptr);
    std::fclose(log);
    // The error sink does not look at the print level.
    ASSERT_EQ(yvsetbuffer_stderr(&sink), &sink);
    EXPECT_EQ(sink.stream, stderr);
}

TEST(PrintSinkTest, DidNewlineFlagAndPrintBuffer)
{
    YvSetDidNewline(1);
    EXPECT_EQ(YvDidNewline(), 1);
    YvSetDidNewline(0);
    EXPECT_EQ(YvDidNewline(), 0);

    YvPrintBufferReset();
    EXPECT_EQ(YvPrintBuffer(), nullptr);
    EXPECT_EQ(fCreatePrintBuffer(), 1);
    ASSERT_NE(YvPrintBuffer(), nullptr);
    EXPECT_EQ(YvPrintBufferSize(), 2048);
    EXPECT_EQ(YvPrintBufferSlack(), 256);
    YvStdClosePrintBuffer();
    EXPECT_EQ(YvPrintBuffer(), nullptr);
    YvPrintBufferReset();
}

} // namespace

namespace {

// Calls a file check; the first run-time message, or "" when none was
// printed. *stream gets the result of a check that returned.
template <typename Check>
std::string CheckFile(Check check, int mode, int wantBinary, FILE **stream)
{
    yvtest::HostCapture host;
    FILE *open = std::tmpfile();
    // A file value built by hand: the mode bits go in w2 and the number given by the file table in
    // dims.
    YvValue file{};
    file.type = YVT_FILE;
    file.w2 = mode;
    file.file = open;
    file.dims = FileTableAdd(open);
    *stream = nullptr;
    try {
        *stream = check(&file, wantBinary);
    } catch (const yvtest::FatalExit &) {
    } catch (const YvRunUnwind &) { }
    // Reported as stdin when the check gave back the file's own stream.
    if (*stream == open)
        *stream = stdin;
    // The comparison above has to come before this close. The caller sees stdin as a mark for "the
    // file's own stream" and never a pointer to a closed file.
    FileTableClose(open);
    return host.runMessages.empty() ? std::string() : host.runMessages.front();
}

TEST(PrintSinkTest, ClosedFilesFailTheChecks)
{
    yvtest::HostCapture host;
    FILE *open = std::tmpfile();
    YvValue file{};
    file.type = YVT_FILE;
    file.w2 = 0x3;
    file.file = open;
    file.dims = FileTableAdd(open);
    EXPECT_EQ(FileTableIsOpen(&file), 1);
    EXPECT_EQ(FileTableClose(open), 1);
    // The value still carries its old stream pointer and number; the table alone decides that it
    // is closed. A second close reports 0.
    EXPECT_EQ(FileTableIsOpen(&file), 0);
    EXPECT_EQ(FileTableClose(open), 0);
}

TEST(PrintSinkTest, FileChecksByModeBits)
{
    // Bit 0x1 allows reading, 0x2 writing, and 0x80 marks binary mode. The wrong direction fails
    // the check and gives no stream, while a missing binary bit only leaves a message and the
    // stream is still returned.
    struct Case {
        FILE *(*check)(YvValue *, int);
        int mode, wantBinary;
        bool opens;
        const char *message;
    } cases[] = {
        {fileCheckWrite, 0x2, 0, true, ""},
        {fileCheckWrite, 0x82, 1, true, ""},
        {fileCheckWrite, 0x2, 1, true, "Warning: File not opened in binary mode"},
        {fileCheckWrite, 0x1, 0, false, "File not open for writing"},
        {fileCheckRead, 0x1, 0, true, ""},
        {fileCheckRead, 0x1, 1, true, "File not opened in binary mode"},
        {fileCheckRead, 0x82, 0, false, "File not open for reading"},
    };
    for (const Case &c : cases) {
        FILE *stream = nullptr;
        EXPECT_EQ(CheckFile(c.check, c.mode, c.wantBinary, &stream), c.message) << c.mode;
        EXPECT_EQ(stream, c.opens ? stdin : nullptr) << c.mode;
    }
}

} // namespace

TEST(PrintSinkTest, ConsoleOutputEndsTheRunAtItsLimitWhileStringBuffersGoOn)
{
    yvtest::HostCapture host(1024);
    SetYvPuts(CollectPuts);
    g_handed.clear();
    YvSetConsoleOutputLimit(2000);
    PrintSink sink;
    yvsetbuffer_stdout(&sink);
    // The write past the limit ends the run; what follows is dropped.
    int stopped = 0;
    // 222 pieces make 1998 bytes, so the next one crosses the limit of 2000: its first 2 bytes
    // still go out and the run is ended once. The remaining writes are dropped without a further
    // exit.
    for (int i = 0; i < 300; ++i) {
        try {
            yvprintf(&sink, "%s", "abcdefghi");
        } catch (const yvtest::FatalExit &) {
            ++stopped;
        }
    }
    yvflushbuffer(&sink);
    EXPECT_EQ(stopped, 1);
    ASSERT_FALSE(host.runMessages.empty());
    EXPECT_NE(host.runMessages.front().find("user abort"), std::string::npos);
    std::string all;
    for (const std::string &part : g_handed)
        all += part;
    EXPECT_EQ(all.size(), 2000u);
    // Text for a string is no console output.
    char text[32] = {};
    PrintSink buffer;
    yvsetbuffer(&buffer, nullptr, text, sizeof text - 1, 0, nullptr);
    // The console limit is still in force and used up here, yet the text arrives in full.
    yvprintf(&buffer, "%d", 42);
    EXPECT_STREQ(text, "42");
    YvSetConsoleOutputLimit(0);
}
