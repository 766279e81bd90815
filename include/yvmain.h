/* The driver: start-up, one run from a command line, shut-down, the usage
 * text and the loader of replacement kernels.
 *
 * A host calls YvMainInit once, then YvMain (or YvMainCmd) for each run.
 * Every run ends with YvMainExit, except one started with "-r-", after which
 * the compiled program and the run time stay for the host until it calls
 * YvMainExit itself. The registry of built-ins and the include path outlast
 * YvMainExit, so that a later run has its built-ins and its path. */
#ifndef YVMAIN_H
#define YVMAIN_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Version number written into object files and reported by the version
 * built-in. */
#define YV_VERSION 410

/* YvMain's result after an object file was written. */
#define YV_MAIN_WROTE_OBJECT (-2)

YV_EXPORT void YvMainInit(void);
/* One run; argv[0] is not read. Returns 0 after the usage text, errors and
 * empty runs, -2 after writing an object file, otherwise the start p-code
 * index of the run. */
YV_EXPORT int YvMain(int argc, char **argv);
YV_EXPORT int YvMain_T(int argc, char **argv);
/* Splits one command text into arguments (argv[0] is "Yv") and calls YvMain;
 * -1 for an empty pointer or when the copy cannot be made. */
YV_EXPORT int YvMainCmd(const char *command);
YV_EXPORT void YvMainExit(void);

/* The exit status that a console program gives after the last YvMain: 0 after
 * a successful run or a requested usage text, the program's own code after
 * it called exit, 1 after a compile, link or run-time error or an unusable
 * command line. */
YV_EXPORT int IYvMainStatus(void);

/* Replaces kernels from the library "yvkernel_64" followed by suffix (NULL
 * or "" for none). Returns 0 when the matrix product kernel was installed,
 * else the lookup code of its function (1 no library, 2 no function). */
YV_EXPORT int YvLoadKernel(const char *suffix, int verbose);

YV_EXPORT int IYvVersion(void);
YV_EXPORT void YvSetScrivoMode(void);
YV_EXPORT int YvGetScrivoMode(void);

/* The usage text: three writable pointers (a host may point them at texts
 * of its own), sent one after the other by YvUsageText. */
YV_EXPORT extern const char *sUsage;
YV_EXPORT extern const char *sUsageDebugIO;
YV_EXPORT extern const char *sUsageAll;
YV_EXPORT void YvUsageText(void);

YV_EXTERN_C_END

#endif
