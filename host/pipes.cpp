// Console output and input, straight through standard output and input or,
// for a graphical host, through the output and input pipes and the host's
// output and input call-backs.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <unistd.h>

#include "host/host_internal.h"
#include "yvhost.h"

namespace {

// Both pipe buffers hold a NUL-terminated text and carry this many spare
// bytes beyond their nominal capacity.
constexpr size_t kPipeSpare = 256;

char *s_outPipe = nullptr;
int s_outCapacity = 0;
char *s_inPipe = nullptr;
int s_inCapacity = 0;

char *allocPipe(size_t capacity) { return static_cast<char *>(std::calloc(capacity + kPipeSpare, 1)); }

// The longest text the output pipe can hold (its terminator takes the last
// byte of the buffer).
size_t outPipeMaxText() { return static_cast<size_t>(s_outCapacity) + kPipeSpare - 1; }

// Empties the output pipe and hands its text to YvPuts. The text is taken out
// first, so an output call-back may print again without disturbing it.
void handOutPipe()
{
    if (!s_outPipe || s_outPipe[0] == '\0')
        return;
    std::string text(s_outPipe);
    s_outPipe[0] = '\0';
    YvPuts(text.c_str());
}

// Appends program output to the output pipe. Text that does not fit is
// handed out in parts, so nothing is cut and nothing runs past the buffer.
void appendToPipe(std::string_view piece)
{
    if (std::strlen(s_outPipe) > static_cast<size_t>(s_outCapacity) - kPipeSpare)
        handOutPipe();
    while (!piece.empty()) {
        if (!s_outPipe) { // an output call-back dropped the pipes
            std::fwrite(piece.data(), 1, piece.size(), stdout);
            return;
        }
        size_t len = std::strlen(s_outPipe);
        size_t room = outPipeMaxText() > len ? outPipeMaxText() - len : 0;
        size_t n = std::min(room, piece.size());
        std::memcpy(s_outPipe + len, piece.data(), n);
        s_outPipe[len + n] = '\0';
        piece.remove_prefix(n);
        if (!piece.empty())
            handOutPipe();
    }
}

// Asks the input call-back for the next text; an empty slot counts as the
// missing call-back.
void callGets(char *buffer, int capacity)
{
    YvGetsCallback gets = YvHostSlots().gets;
    if (!gets)
        gets = noYvGets;
    gets(buffer, capacity);
}

// Refills an empty input pipe; false when there is no pipe left afterwards
// (an input call-back may drop the pipes).
bool refillInPipe()
{
    if (s_inPipe[0] != '\0')
        return true;
    char *pipe = s_inPipe;
    callGets(pipe, s_inCapacity);
    if (!s_inPipe)
        return false;
    if (pipe == s_inPipe)
        pipe[s_inCapacity - 1] = '\0';
    return true;
}

void dropFront(char *text, size_t count)
{
    size_t len = std::strlen(text);
    count = std::min(count, len);
    std::memmove(text, text + count, len - count + 1);
}

// Whether the last console output ended with a newline, as the printers
// record it and the interactive and debug prompts read it.
int s_didNewline = 0;

} // namespace

extern "C" {

void YvSetDidNewline(int flag) { s_didNewline = flag; }
int YvDidNewline(void) { return s_didNewline; }

void SetYvPipe(int size)
{
    std::free(s_outPipe);
    std::free(s_inPipe);
    s_outPipe = nullptr;
    s_inPipe = nullptr;
    if (size < 0) {
        s_outCapacity = 0;
        s_inCapacity = 0;
        return;
    }
    int capacity = size == 0 ? 4096 : size < 1024 ? 1024 : size;
    if (char *out = allocPipe(static_cast<size_t>(capacity))) {
        s_outPipe = out;
        s_outCapacity = capacity;
    }
    if (char *in = allocPipe(static_cast<size_t>(capacity / 2))) {
        s_inPipe = in;
        s_inCapacity = capacity / 2;
    }
    SetYvPuts(noYvPuts);
    SetYvGets(noYvGets);
}

char *GetYvPipe(void) { return s_outPipe; }
int GetYvPipeLength(void) { return s_outCapacity; }

void noYvPuts(const char *)
{
    YvMessage("No output pipe\n");
    YvFatalError();
}

void noYvGets(char *, int)
{
    YvMessage("No input pipe\n");
    YvFatalError();
}

void YvPuts(const char *text)
{
    if (YvGetPrintlevel() <= 0 || !text)
        return;
    if (!s_outPipe) {
        std::fputs(text, stdout);
        return;
    }
    YvPutsCallback puts = YvHostSlots().puts;
    if (!puts)
        puts = noYvPuts;
    puts(text);
}

void YvPrintf(const char *format, ...)
{
    if (YvGetPrintlevel() < 1)
        return;
    va_list args;
    va_start(args, format);
    if (!s_outPipe) {
        std::vfprintf(stdout, format, args);
        va_end(args);
        return;
    }
    std::string piece = YvHostFormat(format, args);
    va_end(args);
    appendToPipe(piece);
}

void YvFlush(void)
{
    if (s_inPipe)
        s_inPipe[0] = '\0';
    if (YvGetPrintlevel() <= 0)
        return;
    if (!s_outPipe)
        std::fflush(stdout);
    else
        handOutPipe();
}

int YvHaveInputPipe(void)
{
    if (!s_inPipe)
        return 1;
    YvGetsCallback gets = YvHostSlots().gets;
    return gets && gets != noYvGets ? 1 : 0;
}

char *YvGets(char *buffer, int n)
{
    if (!buffer || n < 1)
        return nullptr;
    buffer[0] = '\0';
    if (!s_inPipe) {
        if (!std::fgets(buffer, n, stdin))
            buffer[0] = '\0';
    } else if (s_inPipe[0] == '\0') {
        callGets(buffer, n);
        buffer[n - 1] = '\0';
    } else {
        size_t take = std::min(static_cast<size_t>(n - 1), std::strlen(s_inPipe));
        std::memcpy(buffer, s_inPipe, take);
        buffer[take] = '\0';
        dropFront(s_inPipe, take);
    }
    return buffer[0] ? buffer : nullptr;
}

int YvGetc(void)
{
    if (!s_inPipe)
        return std::getchar();
    if (!refillInPipe() || s_inPipe[0] == '\0')
        return -1;
    int c = static_cast<unsigned char>(s_inPipe[0]);
    dropFront(s_inPipe, 1);
    return c;
}

int YvUngetc(int c)
{
    if (!s_inPipe)
        return std::ungetc(c, stdin);
    if (c == EOF)
        return EOF;
    size_t len = std::strlen(s_inPipe);
    if (len + 2 > static_cast<size_t>(s_inCapacity) + kPipeSpare)
        return EOF; // no room left to push back
    std::memmove(s_inPipe + 1, s_inPipe, len + 1);
    s_inPipe[0] = static_cast<char>(static_cast<unsigned char>(c));
    return c;
}

int YvScanf1(const char *format, void *pointer)
{
    if (!s_inPipe)
        return std::scanf(format, pointer);

    std::string counted;
    try {
        counted = std::string(format) + "%n";
    } catch (const std::bad_alloc &) {
        return 0;
    }
    const bool passPointer = pointer && std::strchr(format, '%');
    for (;;) {
        if (!refillInPipe())
            return 0;
        int consumed = 0;
        int result = passPointer ? std::sscanf(s_inPipe, counted.c_str(), pointer, &consumed)
                                 : std::sscanf(s_inPipe, counted.c_str(), &consumed);
        if (consumed > 0)
            dropFront(s_inPipe, static_cast<size_t>(consumed));
        if (result != 0)
            return result;
        if (consumed <= 0)
            break;
        if (!(s_inPipe[0] == '\0' && format[0] == ' '))
            break;
    }
    return 0;
}

} // extern "C"

bool YvInputIsTerminal() { return !s_inPipe && isatty(fileno(stdin)); }
