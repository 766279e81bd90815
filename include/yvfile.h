/* Paths, files, directories, dynamic loading and the environment.
 *
 * Every file name passes through checkPath before it reaches the C library:
 * backslashes become slashes and trailing blanks and control characters
 * (bytes up to 0x20) are removed.  The normalised path lives in one static
 * buffer that the next normalisation overwrites.  Names ending in A take
 * narrow strings; the text type of this system is also 8 bits wide, so both
 * families behave the same. */
#ifndef YVFILE_H
#define YVFILE_H

#include <stdio.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Longest normalised path, terminating zero not counted. */
#define YV_MAX_PATH 256

/* Error codes of GetDynamicLink. */
#define YV_DLL_OK          0
#define YV_DLL_CANNOT_LOAD 1
#define YV_DLL_NO_FUNCTION 2

/* Normalises path into the static path buffer and returns it.  A path longer
 * than YV_MAX_PATH is not cut: an error message is shown and the result is
 * the empty path, which every file operation refuses.  A null path gives the
 * empty path too. */
YV_EXPORT char *checkPath(const char *path);
YV_EXPORT char *checkPathA(const char *path);

YV_EXPORT FILE *FileOpen(const char *path, const char *mode);
YV_EXPORT FILE *FileOpenA(const char *path, const char *mode);
YV_EXPORT int IFileRemove(const char *path);
YV_EXPORT int IFileRemoveA(const char *path);
YV_EXPORT int IFileRename(const char *oldPath, const char *newPath);
YV_EXPORT int IFileExist(const char *path);
YV_EXPORT int IFileExistA(const char *path);

/* Pointer into path after its last '/' or '\\' (else after its last ':',
 * else path itself). */
YV_EXPORT char *SFileBase(const char *path);
YV_EXPORT char *SFileBaseA(const char *path);
/* Pointer to the last '.' of the base part, or to its terminating zero. */
YV_EXPORT char *SFileExt(const char *path);
YV_EXPORT char *SFileExtA(const char *path);

/* Names of the plain files of a directory that match a mask ('*' up to the
 * next '.', '?' any one character), sorted by name.  With a null mask the
 * base part of path is the mask and its directory part the directory ("./"
 * when there is none).  A new string table of *count names (StrTabFree);
 * null with *count 0 when nothing matches. */
YV_EXPORT char **FileListByMask(const char *path, const char *mask, int *count);
YV_EXPORT char **FileListByExt(const char *dir, const char *ext, int *count);

/* 1 when the current directory was changed, else 0. */
YV_EXPORT int IChDir(const char *path);
YV_EXPORT int IChDirA(const char *path);
/* The current directory in a new 256-byte buffer (caller frees); null on
 * failure. */
YV_EXPORT char *SGetCwd(void);
YV_EXPORT char *SGetCwdA(void);
YV_EXPORT int ISystemCall(const char *cmd);
YV_EXPORT int ISystemCallA(const char *cmd);
YV_EXPORT char *SGetEnv(const char *name);
YV_EXPORT char *SGetEnvA(const char *name);
/* The directory of the running program (a static buffer, no trailing
 * slash); null when it cannot be found. */
YV_EXPORT char *SGetExePath(void);
/* Length in bytes of an open stream's file; -1 on error or when it does not
 * fit into an int. */
YV_EXPORT int IFileLength(FILE *stream);
YV_EXPORT void InitFPU(void);

/* Loads library lib and returns the address of its function fn.  *err is 0
 * on success (and for a null fn, which only loads), 1 when the library cannot
 * be loaded, 2 when the function is missing or its name has 128 or more
 * characters.  A name without '/' is tried as given, with ".so" appended and
 * in the current directory. */
YV_EXPORT void *GetDynamicLink(const char *lib, const char *fn, int *err);

YV_EXTERN_C_END

#endif
