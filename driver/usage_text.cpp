// The usage text of the command line, in three pieces that a host may
// replace by pointing the exported pointers at texts of its own.
#include "yvhost.h"
#include "yvmain.h"

extern "C" {

const char *sUsage = "Yv Velandric language\n"
                     "Usage:\tYv [switches] filename[.yv] [switches for Yv program]\n"
                     "Switches:";

const char *sUsageDebugIO = "  -d          debugging mode\n"
                            "  -i          interactive mode";

const char *sUsageAll = "  -c          create object (.yvo) file\n"
                        "  -cl         create object (.yvo) file after linking in dependencies\n"
                        "  -Dtoken     define a token, e.g. -DOPTION1+OPTION2\n"
                        "  -g          source is gauss file\n"
                        "  -lfilelist  link object file, e.g. -lfile1+file2+file3\n"
                        "  -ipath      add include/link path\n"
                        "  -x          clear include/link path\n"
                        "  -od         switch code optimizations off\n"
                        "  -on         switch line numbering off\n"
                        "  -r-         do not run code\n"
                        "  -rc#,#      set matrix cache\n"
                        "              default is -rc16,1000: 16 entries, max size 1000\n"
                        "  -rf         switch FastMath off (saves memory)\n"
                        "  -rr         print cache report\n"
                        "  -s#,#       set symbol table and stack size (default: -s3000,1000)\n"
                        "  -w0         switch parse warnings off\n";

void YvUsageText(void)
{
    // A host may have emptied a pointer; an empty piece is sent as an empty line.
    YvMessage(sUsage ? sUsage : "");
    YvMessage(sUsageDebugIO ? sUsageDebugIO : "");
    YvMessage(sUsageAll ? sUsageAll : "");
}

} // extern "C"
