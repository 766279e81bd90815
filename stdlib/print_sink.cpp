// The print sink: the one output object of all printing, the choice of sink
// for standard output and standard error, the did-newline flag, the log file
// and the string buffer of "sprint" and the scanners.
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stdlib/builtin_table.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"

namespace {

// The host output pipe carries this many bytes beyond its capacity, and is
// handed on once it holds more than its capacity minus this many.
constexpr int kPipeSlack = 256;
// Slack of the string buffer when first made and after "sprintbuffer".
constexpr int kPrintBufferSlack = 256;
constexpr int kResizedBufferSlack = 32;
constexpr int kDefaultPrintBufferSize = 2048;

FILE *s_log = nullptr;
char *s_printBuffer = nullptr;
int s_printBufferSize = kDefaultPrintBufferSize;
int s_printBufferSlack = 0;
// Console bytes still to be written (YvSetConsoleOutputLimit).
size_t s_consoleLeft = SIZE_MAX;
bool s_consoleStopped = false; // the run was ended when the bytes ran out

// Console output: a stream or the host pipe, not a string buffer.
bool isConsole(const PrintSink *sink) { return sink->stream || sink->flushToPipe; }

// Hands the text of a buffer sink to the host and empties the buffer. The
// text is copied out first, so an output call-back may print again.
void handToHost(PrintSink *sink)
{
    std::string text(sink->start);
    sink->write = sink->start;
    *sink->write = '\0';
    if (!text.empty())
        YvPuts(text.c_str());
}

// Empties the host output pipe into YvPuts when it holds text.
void handOnPipe(char *pipe)
{
    if (!pipe || pipe[0] == '\0')
        return;
    std::string text(pipe);
    pipe[0] = '\0';
    YvPuts(text.c_str());
}

// Appends text to a buffer sink. Only while the buffer is below its capacity
// is text taken; it never runs past capacity + slack. The pipe sink hands on
// what does not fit and goes on, so no output is lost there; other buffers
// keep what fits.
void bufferAppend(PrintSink *sink, const char *text, size_t length)
{
    if (!sink->start)
        return;
    size_t total = static_cast<size_t>(std::max(sink->capacity, 0)) + static_cast<size_t>(std::max(sink->slack, 0));
    while (static_cast<ptrdiff_t>(sink->write - sink->start) < sink->capacity) {
        size_t used = static_cast<size_t>(sink->write - sink->start);
        size_t room = total > used + 1 ? total - used - 1 : 0;
        size_t n = std::min(room, length);
        std::memcpy(sink->write, text, n);
        sink->write += n;
        *sink->write = '\0';
        text += n;
        length -= n;
        if (sink->flushToPipe && sink->write - sink->start > sink->capacity - kPipeSlack)
            handToHost(sink);
        if (length == 0 || !sink->flushToPipe || n == 0)
            break;
    }
}

void sinkWrite(PrintSink *sink, const char *text, size_t length)
{
    // Past the console's bytes the run ends once ("user abort"): printing
    // a huge value again and again would cost its time without showing it.
    bool stop = false;
    if (isConsole(sink) && length > s_consoleLeft) {
        length = s_consoleLeft;
        stop = !s_consoleStopped;
        s_consoleStopped = true;
    }
    if (isConsole(sink))
        s_consoleLeft -= length;
    if (sink->stream)
        std::fwrite(text, 1, length, sink->stream);
    else
        bufferAppend(sink, text, length);
    if (sink->log)
        std::fwrite(text, 1, length, sink->log);
    if (stop)
        YvRunError(YVERR_USER_ABORT, nullptr);
}

} // namespace

void yvsetbuffer(PrintSink *sink, FILE *stream, char *buffer, int capacity, int flushToPipe, FILE *log)
{
    sink->stream = stream;
    sink->write = buffer;
    sink->capacity = capacity;
    sink->start = buffer;
    sink->flushToPipe = flushToPipe;
    sink->log = log;
    sink->slack = 0;
}

// Either sink of console output: the host pipe (after handing on what it
// still holds) when there is one, else the given stream.
static PrintSink *consoleSink(PrintSink *sink, FILE *stream)
{
    if (char *pipe = GetYvPipe()) {
        handOnPipe(pipe);
        pipe = GetYvPipe(); // an output call-back may have dropped the pipes
        if (pipe) {
            yvsetbuffer(sink, nullptr, pipe, GetYvPipeLength(), 1, s_log);
            sink->slack = kPipeSlack;
            return sink;
        }
    }
    yvsetbuffer(sink, stream, nullptr, 0, 0, s_log);
    return sink;
}

PrintSink *yvsetbuffer_stdout(PrintSink *sink)
{
    if (YvGetPrintlevel() < 1) {
        if (!s_log)
            return nullptr;
        yvsetbuffer(sink, nullptr, nullptr, 0, 0, s_log);
        return sink;
    }
    return consoleSink(sink, stdout);
}

PrintSink *yvsetbuffer_stderr(PrintSink *sink) { return consoleSink(sink, stderr); }

void YvSetConsoleOutputLimit(size_t bytes)
{
    s_consoleLeft = bytes == 0 ? SIZE_MAX : bytes;
    s_consoleStopped = false;
}

void yvwrite(PrintSink *sink, const char *text, size_t length) { sinkWrite(sink, text, length); }

// A plain buffer that is full takes no more text: formatting for it is
// wasted work (a matrix of wide fields would format every element).
static bool takesNoText(const PrintSink *sink)
{
    if (isConsole(sink) && s_consoleLeft == 0)
        return true;
    return !sink->stream && !sink->log && !sink->flushToPipe &&
        (!sink->start || sink->write - sink->start >= sink->capacity);
}

void yvprintf(PrintSink *sink, const char *format, ...)
{
    if (takesNoText(sink))
        return;
    char local[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        YvRunErrorMessage("print: the text could not be formatted");
    }
    if (static_cast<size_t>(n) < sizeof local) {
        va_end(again);
        sinkWrite(sink, local, static_cast<size_t>(n));
        return;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    sinkWrite(sink, text.data(), static_cast<size_t>(n));
}

void yvputc(PrintSink *sink, int c)
{
    char ch = static_cast<char>(c);
    sinkWrite(sink, &ch, 1);
}

void yvflushbuffer(PrintSink *sink)
{
    if (sink->stream)
        std::fflush(sink->stream);
    else if (sink->start)
        handToHost(sink);
    if (sink->log)
        std::fflush(sink->log);
}

void YvPrintSetLogFile(FILE *log) { s_log = log; }
FILE *YvPrintGetLogFile(void) { return s_log; }

int fCreatePrintBuffer(void)
{
    if (s_printBuffer)
        return 1;
    size_t bytes = static_cast<size_t>(s_printBufferSize) + kPrintBufferSlack;
    s_printBuffer = static_cast<char *>(std::calloc(bytes, 1));
    if (!s_printBuffer)
        YvRunErrorMessage("sprint/scan: no string buffer");
    s_printBufferSlack = kPrintBufferSlack;
    return 1;
}

char *YvPrintBuffer(void) { return s_printBuffer; }
int YvPrintBufferSize(void) { return s_printBufferSize; }
int YvPrintBufferSlack(void) { return s_printBufferSlack; }

// Sets a new size for the string buffer: n + 32 bytes, the first n cleared.
// A failed allocation keeps the old buffer and size.
// The largest string buffer a program may ask for: like the field widths of
// print formats, a size that can only be a mistake is refused rather than
// allocated and cleared.
constexpr int kMaxPrintBufferSize = 100000000;
constexpr const char *kPrintBufferSizeMessage = "sprintbuffer(): size above 100000000";

static void resizePrintBuffer(int n)
{
    size_t bytes = static_cast<size_t>(n) + kResizedBufferSlack;
    char *buffer = static_cast<char *>(std::realloc(s_printBuffer, bytes));
    if (!buffer)
        YvRunErrorMessage("sprint/scan: no string buffer");
    std::memset(buffer, 0, static_cast<size_t>(n) + 1);
    s_printBuffer = buffer;
    s_printBufferSize = n;
    s_printBufferSlack = kResizedBufferSlack;
}

void YvPrintBufferReset(void)
{
    std::free(s_printBuffer);
    s_printBuffer = nullptr;
    s_printBufferSize = kDefaultPrintBufferSize;
    s_printBufferSlack = 0;
}

// File mode bits of a file value.
constexpr int kFileRead = 0x1;
constexpr int kFileWrite = 0x2;
constexpr int kFileBinary = 0x80;

// The stream of an open file argument whose mode has the bit, or the run
// ends with the failure text. A value whose stream is gone counts as closed.
static FILE *fileCheck(YvValue *file, int modeBit, int wantBinary, const char *binaryWarning, const char *failure)
{
    YvLibCheckType(YVT_FILE, file, 0, 0);
    if (!(file->w2 & modeBit) || !FileTableIsOpen(file))
        YvRunErrorMessage(failure);
    if (wantBinary && !(file->w2 & kFileBinary))
        YvRunMessage("%s", binaryWarning);
    return file->file;
}

FILE *fileCheckWrite(YvValue *file, int wantBinary)
{
    return fileCheck(file, kFileWrite, wantBinary, "Warning: File not opened in binary mode",
                     "File not open for writing");
}

FILE *fileCheckRead(YvValue *file, int wantBinary)
{
    return fileCheck(file, kFileRead, wantBinary, "File not opened in binary mode", "File not open for reading");
}

static void fnSprintbuffer(YvValue *result, YvValue *args, int count)
{
    (void)result;
    (void)count;
    YvLibCheckType(YVT_INT, args, 0, 0);
    if (args[0].w1 < 0)
        YvLibArgError(1);
    if (args[0].w1 > kMaxPrintBufferSize)
        YvRunErrorMessage(kPrintBufferSizeMessage);
    resizePrintBuffer(args[0].w1);
}

extern "C" {

void YvStdClosePrintBuffer(void)
{
    std::free(s_printBuffer);
    s_printBuffer = nullptr;
}

} // extern "C"

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kPrintBufferEntries[] = {
    {"c$sprintbuffer", fnSprintbuffer, 0},
};
// clang-format on
const BuiltinTable kPrintBufferBuiltins = kPrintBufferEntries;
