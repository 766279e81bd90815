// The call-back slots and everything that only forwards to them: messages,
// the exit notification, the fatal exit, window and drawing requests, and the
// prompt stubs; the print level, the run-time error flag and the user exit
// code; the engine's version.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_internal.h"
#include "host/messages.h"
#include "yvhost.h"
#include "yvmain.h"

namespace {

// The forwarding functions below test their slot before each call, so a slot may stay empty or be
// cleared with null.
YvHostCallbacks s_slots;
int s_printLevel = 1;
int s_runtimeError = 0;
int s_userExitCode = 0;
YvProcessExitHook s_processExit = nullptr;

// A message slot left empty (before the driver installs its defaults) writes
// the text as the default call-back would.
void writeMessageLine(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string formatText(const char *format, va_list args)
{
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy, which must be ended
    // on every way out.
    va_copy(again, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    // n does not count the terminator: 255 characters still fit the buffer, while 256 take the
    // second pass. There size() + 1 lets the terminator land on the string's own final null. A
    // formatting error has already returned an empty string.
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

} // namespace

// Hands out the live slots, so a change made through the reference takes effect at the next call.
YvHostCallbacks &YvHostSlots() { return s_slots; }

// Returns the hook it replaces so that a caller can put it back later; null removes the hook.
YvProcessExitHook YvSetProcessExitHook(YvProcessExitHook hook)
{
    YvProcessExitHook previous = s_processExit;
    s_processExit = hook;
    return previous;
}

std::string YvHostFormat(const char *format, va_list args) { return formatText(format, args); }

// Editor message mode: the debugger also tells an editor each position it
// stops at or marks.
namespace {
int s_scrivoMode = 0;
} // namespace

// YvSetScrivoMode can only turn the mode on; this is the way back to 0.
void ResetScrivoMode() { s_scrivoMode = 0; }

extern "C" {

void YvSetScrivoMode(void) { s_scrivoMode = 1; }
int YvGetScrivoMode(void) { return s_scrivoMode; }

void SetYvMessage(YvMessageCallback fn) { s_slots.message = fn; }
void SetYvRunMessage(YvMessageCallback fn) { s_slots.runMessage = fn; }
void SetYvPuts(YvPutsCallback fn) { s_slots.puts = fn; }
void SetYvGets(YvGetsCallback fn) { s_slots.gets = fn; }
void SetYvExit(YvExitCallback fn) { s_slots.exit = fn; }
void SetYvTextWindow(YvTextWindowCallback fn) { s_slots.textWindow = fn; }
void SetYvDrawWindow(YvDrawWindowCallback fn) { s_slots.drawWindow = fn; }
void SetYvDataWindow(YvDataWindowCallback fn) { s_slots.dataWindow = fn; }
void SetYvDraw(YvDrawCallback fn) { s_slots.draw = fn; }
void YvSetRuntimeJump(YvRuntimeJumpCallback fn) { s_slots.runtimeJump = fn; }

// Returns the level just set, not the previous one. Any negative level silences YvMessage and
// YvRunMessage; here 0 and above act alike.
int YvSetPrintlevel(int level)
{
    s_printLevel = level;
    return s_printLevel;
}

int YvGetPrintlevel(void) { return s_printLevel; }

void YvMessage(const char *text)
{
    if (s_printLevel < 0)
        return;
    // A call-back gets the pointer unchanged, null included; only the fallback turns null into an
    // empty line.
    if (s_slots.message)
        s_slots.message(text);
    else
        writeMessageLine(text ? text : "");
}

void YvRunMessage(const char *format, ...)
{
    if (s_printLevel < 0)
        return;
    va_list args;
    va_start(args, format);
    // The text lives only until this function returns, so a call-back that wants to keep it must
    // copy it.
    std::string text = formatText(format, args);
    va_end(args);
    if (s_slots.runMessage)
        s_slots.runMessage(text.c_str());
    else
        writeMessageLine(text.c_str());
}

void YvExit(int code)
{
    if (s_slots.exit)
        s_slots.exit(code);
}

// The order matters: collected compile messages are shown before anything can end the process. The
// exit call-back and then the hook get their turn with code 1, and if both return, or neither is
// set, std::exit ends the process, so callers never get control back by a normal return.
void YvFatalError(void)
{
    YvShowCollectedCompileMessages();
    YvExit(1);
    if (s_processExit)
        s_processExit(1);
    std::exit(1);
}

void YvSetRuntimeError(int flag) { s_runtimeError = flag; }
int YvGetRuntimeError(void) { return s_runtimeError; }
void YvSetUserExitCode(int code) { s_userExitCode = code; }
int YvGetUserExitCode(void) { return s_userExitCode; }

int YvTextWindow(const char *command, const char *name)
{
    // Without a call-back the result is 1, as in the other window and drawing requests below.
    return s_slots.textWindow ? s_slots.textWindow(command, name) : 1;
}

int YvDrawWindow(const char *command, const char *file)
{
    return s_slots.drawWindow ? s_slots.drawWindow(command, file) : 1;
}

int YvDataWindow(const char *command, const char *name, void *data)
{
    return s_slots.dataWindow ? s_slots.dataWindow(command, name, data) : 1;
}

int YvDraw(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX, int cX,
           const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex, const int *aiArgs,
           int cIntArgs, const double *adArgs, int cDblArgs)
{
    if (!s_slots.draw)
        return 1;
    return s_slots.draw(sType, iArea, pY, cY, sY, pX, cX, sX, pZ, cZ, sZ, iCode, iIndex, aiArgs, cIntArgs, adArgs,
                        cDblArgs);
}

int IYvVersion(void) { return YV_VERSION; }

// These prompts ask nothing and return 0 at once; PopAskString leaves the caller's buffer as it
// was.
int PopAskYesNo(const char *) { return 0; }
int PopAskNoYes(const char *) { return 0; }
int PopAskString(const char *, char *, int, int) { return 0; }

} // extern "C"
