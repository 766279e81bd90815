/* Text output window and pop-up messages of the Yv engine.
 *
 * Reports, warnings and matrices of the data layer, the graphics and the
 * loaders go to a text window through four replaceable functions that a host
 * installs; the console defaults write to standard output. Formatted text is
 * collected in a results buffer of 16384 characters and handed to the
 * window a line (or, while buffering, a block) at a time. */
#ifndef YVTEXTWIN_H
#define YVTEXTWIN_H

#include <stdarg.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Writes a text to the window (no newline added); the result is passed back
 * by FlushSWprintf and SWputs. */
typedef int (*YvPutsTextWindowFn)(const char *text);
/* Receives the arguments that SWspool was given: the first one and the rest
 * as a va_list. Their meaning is the host's. */
typedef void (*YvSpoolTextWindowFn)(const char *arg, va_list rest);
typedef void (*YvShowTextWindowFn)(void);
/* Shows a pop-up message with a title ("Error", "Warning") and a text. */
typedef void (*YvPopMessageFn)(const char *title, const char *text);

/* Installs the text-window functions; a null argument installs that slot's
 * default (puts: fputs to standard output; spool and show: nothing). */
YV_EXPORT void SetTextWindowFunctions(YvPutsTextWindowFn puts_fn, YvSpoolTextWindowFn spool_fn,
                                      YvShowTextWindowFn show_fn);
/* Installs the pop-up function (null: the default, which prints
 * "\n<title>: <text>\n" to standard output); returns the installed function. */
YV_EXPORT YvPopMessageFn SetPopMessage(YvPopMessageFn pop_fn);
YV_EXPORT void PopErrorMessage(const char *text);
YV_EXPORT void PopWarningMessage(const char *text);

/* Formats into the results buffer; a completed line goes to the window at
 * once unless buffering is on. Text that would take the buffer past 16383
 * characters is cut (with a final '\n') and reported as an error. Returns
 * the formatted length (0 for a null fmt). */
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
YV_EXPORT int
SWprintf(const char *fmt, ...);
/* Writes a text to the window (through the buffer while buffering); a null or
 * empty text does nothing. Returns the result of puts, or 0 when nothing was
 * handed to the window. */
YV_EXPORT int SWputs(const char *text);
YV_EXPORT int SWputsA(const char *text);
/* Hands the buffered text to puts and empties the buffer; returns the result
 * of puts, or 0 when the buffer was empty. */
YV_EXPORT int FlushSWprintf(void);
/* FlushSWprintf, then show. */
YV_EXPORT void SWshow(void);
/* FlushSWprintf, then spool with the arguments received. */
YV_EXPORT void SWspool(const char *arg, ...);
/* f != 0: buffering on; f == 0: SWshow, then buffering off. */
YV_EXPORT void BufferSWprintf(int f);

/* Style strings; empty in this system. */
YV_EXPORT const char *SBold(void);
YV_EXPORT const char *SItalic(void);
YV_EXPORT const char *SNormal(void);

/* Prints the r x c matrix m (its transpose with fTranspose, only the lower
 * triangle with fLower) to the window under an optional title, in blocks of
 * columns with optional row and column labels (string tables of the printed
 * rows and columns; null entries print as empty labels). Returns 1, or 0 when
 * there was no matrix to print (null m, or no rows or columns). */
YV_EXPORT int WPutMatrix(double **m, int r, int c, int fTranspose, int fLower, char **rowLabels, char **colLabels,
                         const char *title);
/* WPutMatrix of the c values at v as a 1 x c matrix without row labels. */
YV_EXPORT int WPutVector(double *v, int c, char **colLabels, const char *title);

YV_EXTERN_C_END

#endif
