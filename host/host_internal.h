// Internal view of the host call-back layer: the live slots, the process
// exit behind YvFatalError, the state reset for tests, and the composing of
// compile-time message lines.
#ifndef YV_HOST_HOST_INTERNAL_H
#define YV_HOST_HOST_INTERNAL_H

#include <cstdarg>
#include <string>

#include "yvhost.h"

// The ten replaceable call-back slots, kept together so that a test can save
// and restore all of them at once.
struct YvHostCallbacks {
    YvMessageCallback message = nullptr;
    YvMessageCallback runMessage = nullptr;
    YvPutsCallback puts = nullptr;
    YvGetsCallback gets = nullptr;
    YvExitCallback exit = nullptr;
    YvTextWindowCallback textWindow = nullptr;
    YvDrawWindowCallback drawWindow = nullptr;
    YvDataWindowCallback dataWindow = nullptr;
    YvDrawCallback draw = nullptr;
    YvRuntimeJumpCallback runtimeJump = nullptr;
};

// The live slots (read and written by the setters and the callers).
YvHostCallbacks &YvHostSlots();

// Whether the input is read from a terminal: no input pipe, and the
// standard input a terminal (not a file or a pipe).
bool YvInputIsTerminal();

// Leaves editor message mode (YvSetScrivoMode).
void ResetScrivoMode();

// How YvFatalError ends the process once the exit call-back has been told.
// The default calls exit(status). A replacement must not return (a test hook
// throws); if it does return, the process exits all the same. Passing null
// restores the default. Returns the previous hook (null for the default).
using YvProcessExitHook = void (*)(int status);
YvProcessExitHook YvSetProcessExitHook(YvProcessExitHook hook);

// printf-style formatting into a string of any length (empty on a format
// error).
std::string YvHostFormat(const char *format, va_list args);

// The line YvCompileMessage sends for a message text and line number, given
// the file name to put in front (null or empty for none).
std::string YvComposeCompileMessage(const char *file, const char *text, int line);

// A compile-time message about a name: "'name' " (when name is given and not
// empty) in front of text, then as YvCompileMessage.
void YvCompileMessageName(const char *name, const char *text, int line);

#endif
