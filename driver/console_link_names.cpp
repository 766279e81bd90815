// Stand-ins with the names that the console program calls in libyv, linked
// into a library that is only ever linked against, never loaded. Its soname
// names libyv by the path from the program's folder, so that the loader
// opens bin/../lib/libyv.so at once instead of searching a run path (and the
// machine-specific folders under it) for the library; the real libyv.so
// provides these functions when the program runs.
#include "yvmain.h"

void YvMainInit(void) { }
int YvMain(int, char **) { return 0; }
void YvMainExit(void) { }
int IYvMainStatus(void) { return 0; }
