// Internal view of the driver: the settings that one command line gives a
// run, and the reading of its switches.
#ifndef YV_DRIVER_DRIVER_INTERNAL_H
#define YV_DRIVER_DRIVER_INTERNAL_H

#include <string>
#include <vector>

// Settings local to one YvMain call, all off at its start.
struct DriverSettings {
    bool createObject = false;          // -c
    bool createObjectAfterLink = false; // -cl
    bool noRun = false;                 // -r-
    bool cacheReport = false;           // -rr
    bool interactive = false;           // -i alone, or no source file
    bool debug = false;                 // -d alone
    bool verbose = false;               // -v
    bool hasLinkList = false;
    std::string linkList; // -lfile1+file2, or a ".yvo" source
    int sourceIndex = -1; // argv index of the source name, -1 for none
};

// How reading the switches ended.
enum class SwitchOutcome {
    Continue,   // go on with the run
    Usage,      // -?, -h: the usage text was sent; YvMain returns 0
    NoLinkFile, // -l without a value: reported; YvMain returns 0
};

// Reads the switches from argv[1] on, applying those that act through
// process-wide setters at once and recording the rest in settings. Stops at
// the first argument that does not begin with '-' (the source file name).
SwitchOutcome ReadSwitches(int argc, char **argv, DriverSettings &settings);

// Splits a command text in place into an argument vector whose first entry
// is "Yv": words end at a blank; a word that begins with '"' runs to the next
// '"' (cut out) or the end. At most 20 entries; the rest is ignored.
std::vector<char *> SplitCommandLine(char *text);

// Clears the editor message mode and the process-wide driver state (tests).
void YvDriverResetState();

#endif
