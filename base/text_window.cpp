// The text window: replaceable output functions and the results buffer that
// collects formatted text and hands it on a line or a block at a time.
#include "base/text_window_internal.h"
#include "yvstring.h"
#include "yvtextwin.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kResultsSize = 16384;           // buffer, terminating zero included
constexpr size_t kResultsMax = kResultsSize - 1; // characters it may hold
constexpr size_t kBlockMin = 15361;              // a buffered block reaches the window at this size

int outputs(const char *text) { return std::fputs(text, stdout); }
void dummySpool(const char *, va_list) { }
void dummyShow() { }

YvPutsTextWindowFn s_pfPutsTextWindow = outputs;
YvSpoolTextWindowFn s_pfSpoolTextWindow = dummySpool;
YvShowTextWindowFn s_pfShowTextWindow = dummyShow;

char s_sResults[kResultsSize];
size_t s_cResults = 0;
int s_fBuffering = 0;
bool s_fReportingOverwrite = false;

bool EndsLine() { return s_cResults > 0 && s_sResults[s_cResults - 1] == '\n'; }

// Appends the text, cutting it where the buffer would pass its size: then
// the buffer keeps its first kResultsMax - 1 characters and a '\n'.
void AppendCut(const char *text, size_t len)
{
    if (s_cResults + len <= kResultsMax) {
        std::memcpy(s_sResults + s_cResults, text, len);
        s_cResults += len;
        s_sResults[s_cResults] = '\0';
        return;
    }
    size_t keep = kResultsMax - 1;
    if (s_cResults < keep)
        std::memcpy(s_sResults + s_cResults, text, keep - s_cResults);
    s_sResults[keep] = '\n';
    s_sResults[kResultsMax] = '\0';
    s_cResults = kResultsMax;
    // A pop-up function that writes to the window again must not loop here.
    if (!s_fReportingOverwrite) {
        s_fReportingOverwrite = true;
        PopErrorMessage("IE: buffer overwrite - SWprintf()");
        s_fReportingOverwrite = false;
    }
}

} // namespace

void ResetTextWindowState()
{
    s_pfPutsTextWindow = outputs;
    s_pfSpoolTextWindow = dummySpool;
    s_pfShowTextWindow = dummyShow;
    s_sResults[0] = '\0';
    s_cResults = 0;
    s_fBuffering = 0;
    s_fReportingOverwrite = false;
}

extern "C" {

void SetTextWindowFunctions(YvPutsTextWindowFn puts_fn, YvSpoolTextWindowFn spool_fn, YvShowTextWindowFn show_fn)
{
    s_pfPutsTextWindow = puts_fn ? puts_fn : outputs;
    s_pfSpoolTextWindow = spool_fn ? spool_fn : dummySpool;
    s_pfShowTextWindow = show_fn ? show_fn : dummyShow;
}

int FlushSWprintf(void)
{
    if (s_cResults == 0)
        return 0;
    // The buffer is emptied before puts runs, so that a window function
    // that writes to the window again starts on an empty buffer.
    std::string text(s_sResults, s_cResults);
    s_cResults = 0;
    s_sResults[0] = '\0';
    return s_pfPutsTextWindow(text.c_str());
}

int SWprintf(const char *fmt, ...)
{
    if (fmt == nullptr)
        return 0;
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int len = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (len < 0) {
        va_end(again);
        return 0;
    }
    std::string text(static_cast<size_t>(len), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);

    AppendCut(text.data(), text.size());
    if (!EndsLine())
        return len;
    if (s_fBuffering && s_cResults < kBlockMin)
        return len;
    FlushSWprintf();
    return len;
}

int SWputs(const char *text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    size_t len = std::strlen(text);
    if (s_fBuffering && len <= kResultsMax) {
        if (s_cResults + len > kResultsMax)
            FlushSWprintf();
        std::memcpy(s_sResults + s_cResults, text, len + 1);
        s_cResults += len;
        if (s_cResults >= kBlockMin && EndsLine())
            return FlushSWprintf();
        return 0;
    }
    FlushSWprintf();
    return s_pfPutsTextWindow(text);
}

int SWputsA(const char *text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    char *copy = A2T_dup(text);
    // The conversion is a plain copy: without memory for it the narrow text
    // itself is the same text.
    int result = SWputs(copy ? copy : text);
    std::free(copy);
    return result;
}

void SWshow(void)
{
    FlushSWprintf();
    s_pfShowTextWindow();
}

void SWspool(const char *arg, ...)
{
    FlushSWprintf();
    va_list rest;
    va_start(rest, arg);
    s_pfSpoolTextWindow(arg, rest);
    va_end(rest);
}

void BufferSWprintf(int f)
{
    if (f != 0) {
        s_fBuffering = 1;
        return;
    }
    SWshow();
    s_fBuffering = 0;
}

const char *SBold(void) { return ""; }
const char *SItalic(void) { return ""; }
const char *SNormal(void) { return ""; }

} // extern "C"
