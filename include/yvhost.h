/* Host call-backs, print level, console pipes and the error exits.
 *
 * Everything the library says to its host, and everything it reads from it,
 * passes through this interface: messages, program output, input lines, the
 * exit notification, window and drawing requests. A host installs its own
 * call-backs with the setters; an empty slot falls back to the behaviour
 * described at each function. All state is process-global and unguarded. */
#ifndef YVHOST_H
#define YVHOST_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "yvexport.h"
#include "yvrunerrors.h"

YV_EXTERN_C_BEGIN

/* ---- Call-back types ---------------------------------------------------- */

typedef void (*YvMessageCallback)(const char *text);
typedef void (*YvPutsCallback)(const char *text);
/* Fills buffer (capacity bytes, terminator included) with the next input
 * text, or with an empty string when there is none. */
typedef void (*YvGetsCallback)(char *buffer, int capacity);
typedef void (*YvExitCallback)(int code);
typedef int (*YvTextWindowCallback)(const char *command, const char *name);
typedef int (*YvDrawWindowCallback)(const char *command, const char *file);
typedef int (*YvDataWindowCallback)(const char *command, const char *name, void *data);
/* One drawing request; the graphics gives each argument its meaning. */
typedef int (*YvDrawCallback)(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX,
                              int cX, const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex,
                              const int *aiArgs, int cIntArgs, const double *adArgs, int cDblArgs);
/* The run time's unwind: receives the text given to YvRunErrorMessage and
 * normally does not return (when it does, the process ends). */
typedef void (*YvRuntimeJumpCallback)(const char *text);

/* ---- Setters: each stores the pointer as given, null included ---------- */

YV_EXPORT void SetYvMessage(YvMessageCallback fn);
YV_EXPORT void SetYvRunMessage(YvMessageCallback fn);
YV_EXPORT void SetYvPuts(YvPutsCallback fn);
YV_EXPORT void SetYvGets(YvGetsCallback fn);
YV_EXPORT void SetYvExit(YvExitCallback fn);
YV_EXPORT void SetYvTextWindow(YvTextWindowCallback fn);
YV_EXPORT void SetYvDrawWindow(YvDrawWindowCallback fn);
YV_EXPORT void SetYvDataWindow(YvDataWindowCallback fn);
YV_EXPORT void SetYvDraw(YvDrawCallback fn);
YV_EXPORT void YvSetRuntimeJump(YvRuntimeJumpCallback fn);

/* ---- Pipes -------------------------------------------------------------- */

/* size >= 0 creates the output and input pipes (freeing any made before) and
 * installs noYvPuts / noYvGets, so a host installs its own output and input
 * call-backs afterwards; size < 0 frees both. */
YV_EXPORT void SetYvPipe(int size);
YV_EXPORT char *GetYvPipe(void);
YV_EXPORT int GetYvPipeLength(void);
YV_EXPORT void noYvPuts(const char *text);
YV_EXPORT void noYvGets(char *buffer, int capacity);

/* ---- Messages and program output ---------------------------------------- */

/* Print level: below 0 silences everything, 0 silences program output. */
YV_EXPORT int YvSetPrintlevel(int level);
YV_EXPORT int YvGetPrintlevel(void);

YV_EXPORT void YvMessage(const char *text);
/* printf-style: the formatted text goes to the run-time message call-back. */
YV_EXPORT void YvRunMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
YV_EXPORT void YvPuts(const char *text);
YV_EXPORT void YvPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
YV_EXPORT void YvFlush(void);
/* Whether the last console output ended with a newline. */
YV_EXPORT void YvSetDidNewline(int flag);
YV_EXPORT int YvDidNewline(void);

/* One compile-time line: "file (line): text", the file being scanned (or the
 * main source file), the parenthesised line only when line is not 0. */
YV_EXPORT void YvCompileMessage(const char *text, int line);
/* Link messages: "Link error: " or "Link warning: ", the name in quotes and
 * the text of the link message code, as a compile message without a line;
 * errors are counted. */
YV_EXPORT void YvLinkError(int code, const char *name);
YV_EXPORT void YvLinkWarning(int code, const char *name);
YV_EXPORT void YvResetLinkErrors(void);
YV_EXPORT int IYvGetLinkErrors(void);
/* Text of link message code, null outside 0-23. */
YV_EXPORT const char *SYvLinkMessage(int code);

/* ---- Input -------------------------------------------------------------- */

YV_EXPORT int YvHaveInputPipe(void);
/* Reads at most n - 1 bytes of a line into buffer (n bytes); returns buffer,
 * or null when nothing was read. */
YV_EXPORT char *YvGets(char *buffer, int n);
/* The next input byte as 0..255, or -1 at the end of input. */
YV_EXPORT int YvGetc(void);
YV_EXPORT int YvUngetc(int c);
YV_EXPORT int YvScanf1(const char *format, void *pointer);

/* ---- Exit and errors ---------------------------------------------------- */

YV_EXPORT void YvExit(int code);
/* Notifies the exit call-back with 1, then ends the process with status 1. */
YV_EXPORT void YvFatalError(void) __attribute__((noreturn));

YV_EXPORT void YvRunErrorMessage(const char *text) __attribute__((noreturn));
YV_EXPORT void YvRunError(int code, const char *argument) __attribute__((noreturn));
YV_EXPORT void YvRunWarningMessage(const char *name, const char *text);
YV_EXPORT void YvRunAbort(void);
YV_EXPORT void YvSetRuntimeError(int flag);
YV_EXPORT int YvGetRuntimeError(void);
YV_EXPORT void YvSetUserExitCode(int code);
YV_EXPORT int YvGetUserExitCode(void);

/* ---- Windows and drawing ------------------------------------------------ */

/* Each returns 1 when no call-back is installed. */
YV_EXPORT int YvTextWindow(const char *command, const char *name);
YV_EXPORT int YvDrawWindow(const char *command, const char *file);
YV_EXPORT int YvDataWindow(const char *command, const char *name, void *data);
YV_EXPORT int YvDraw(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX, int cX,
                     const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex, const int *aiArgs,
                     int cIntArgs, const double *adArgs, int cDblArgs);

/* Registers the drawing built-ins and installs the default drawing back end. */
YV_EXPORT void YvAddLibDraw(void);

/* ---- Prompts: no prompt is shown; the answer is always 0 ---------------- */

YV_EXPORT int PopAskYesNo(const char *question);
YV_EXPORT int PopAskNoYes(const char *question);
YV_EXPORT int PopAskString(const char *prompt, char *buffer, int maxLength, int flag);

YV_EXTERN_C_END

#endif
