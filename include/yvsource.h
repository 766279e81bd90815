/* Source input, include path, file search, program arguments and mode flags.
 *
 * The main source is a file, the keyboard (standard input) or a text held by
 * the caller. The include path is one text of directories separated by ";".
 * Every destination buffer handed to these functions comes with its size;
 * nothing is written past it and names that do not fit are refused. */
#ifndef YVSOURCE_H
#define YVSOURCE_H

#include <stddef.h>
#include <stdio.h>

#include "yvexport.h"

/* Size of the source file name buffer and a good size for the dst buffers of
 * YvFileOpenSearch. */
#define YV_PATH_SIZE 4096

YV_EXTERN_C_BEGIN

/* Main source. */
YV_EXPORT int YvOpenSourceFile(const char *name);
YV_EXPORT int YvOpenSourceText(const char *text);
YV_EXPORT const char *YvGetSourceFilename(void);
/* The next source character as a byte 0..255, or -1 at the end. */
YV_EXPORT int IYvGetSource(void);
YV_EXPORT int YvUnGetSource(int c);
YV_EXPORT int YvReadUTFMarker(FILE *stream);

/* Include path. */
YV_EXPORT void YvGetIncludePathDefault(void);
YV_EXPORT void YvSetIncludePath(const char *text);
YV_EXPORT const char *YvGetIncludePath(void);
/* Opens name for binary reading by search; dst (dstSize bytes) receives the
 * path last tried. ext is the default extension (or NULL / ""). */
YV_EXPORT FILE *YvFileOpenSearch(const char *name, int fRel, int fAsGiven, char *dst, size_t dstSize, const char *ext);

/* Program argument list (owned copies) and the main argument list (kept as
 * given). */
YV_EXPORT void YvSetYvArgs(int count, char **strings);
YV_EXPORT void YvGetYvArgs(int *count, char ***strings);
YV_EXPORT void YvSetMainArgs(int argc, char **argv);
YV_EXPORT void YvGetMainArgs(int *argc, char ***argv);

/* Mode flags. */
YV_EXPORT void YvSetInteractive(int flag);
YV_EXPORT int YvIsInteractive(void);
YV_EXPORT void YvSetGaussMode(int flag);
YV_EXPORT int YvIsGaussMode(void);
YV_EXPORT int YvSetCaseInsensitive(int flag);
YV_EXPORT int YvIsCaseInsensitive(void);

YV_EXTERN_C_END

#endif
