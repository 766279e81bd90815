// The console program: one run of the command line through the library.
// Exit status: 0 after a successful run, the program's own code after it
// called exit, 1 after a compile, link or run-time error or an unusable
// command line.
#include "yvmain.h"

int main(int argc, char **argv)
{
    YvMainInit();
    YvMain(argc, argv);
    // A run that stopped before running (such as -r-) leaves its unit open
    // for the host; the console has no later use for it.
    YvMainExit();
    return IYvMainStatus();
}
