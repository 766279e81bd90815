// Reading the command-line switches of one run.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/driver_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvmain.h"
#include "yvmatrix.h"
#include "yvruntime.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

constexpr int kCacheEntriesDefault = 16;
constexpr int kCacheLimitDefault = 1000;
constexpr int kSymbolSizeDefault = 3000;
constexpr int kStackSizeDefault = 1000;

// One decimal int as "%d" reads it (leading blanks, a sign, digits), clamped
// to the int range; advances text past it. False when there are no digits.
bool ReadInt(const char *&text, int &value)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    if (v > INT_MAX)
        v = INT_MAX;
    else if (v < INT_MIN)
        v = INT_MIN;
    value = static_cast<int>(v);
    text = end;
    return true;
}

// "%d,%d": the numbers that are there replace the defaults in first and
// second, in order; reading stops at the first that is missing.
void ReadIntPair(const char *text, int &first, int &second)
{
    if (!ReadInt(text, first) || *text != ',')
        return;
    ++text;
    ReadInt(text, second);
}

// True when text is empty, one decimal int or two joined by a comma: all
// that the numeric switches take.
bool IsIntList(const char *text, int most)
{
    if (*text == '\0')
        return true;
    for (int n = 0; n < most; ++n) {
        int ignored = 0;
        if (!ReadInt(text, ignored))
            return false;
        if (*text == '\0')
            return true;
        if (*text != ',')
            return false;
        ++text;
    }
    return false;
}

int WarningLevel(const char *value)
{
    int level = 0;
    ReadInt(value, level);
    return level;
}

void Unrecognized(const char *text)
{
    std::string message = "Unrecognized command line switch: ";
    message += text;
    YvCompileMessage(message.c_str(), 0);
}

// -r- and -r with a letter. False for any other value, and for a letter
// followed by more than its switch takes.
bool RunSwitch(const char *value, DriverSettings &settings)
{
    if (value[0] != 'c' && (value[0] == '\0' || value[1] != '\0'))
        return false;
    switch (value[0]) {
    case '-':
        settings.noRun = true;
        break;
    case 'c': {
        if (!IsIntList(value + 1, 2))
            return false;
        int entries = kCacheEntriesDefault, limit = kCacheLimitDefault;
        ReadIntPair(value + 1, entries, limit);
        SetMatCacheSize(entries, limit);
        break;
    }
    case 'f':
        SetFastMath(0);
        break;
    case 'n':
        YvRunNumbering(1);
        break;
    case 'r':
        settings.cacheReport = true;
        break;
    case 't':
        YvRunTrace(1);
        break;
    default:
        return false;
    }
    return true;
}

// Applies one switch (arg begins with '-'). False when YvMain must stop.
SwitchOutcome ApplySwitch(const char *arg, DriverSettings &settings)
{
    if (std::strcmp(arg, "-scrivo") == 0) {
        YvSetScrivoMode();
        return SwitchOutcome::Continue;
    }
    const unsigned char letter = static_cast<unsigned char>(arg[1]);
    const char *value = letter ? arg + 2 : arg + 1;
    const bool hasValue = *value != '\0';

    switch (std::tolower(letter)) {
    case '?':
    case 'h':
        YvUsageText();
        return SwitchOutcome::Usage;
    case 'c':
        if (!hasValue)
            settings.createObject = true;
        else if (std::strcmp(value, "l") == 0)
            settings.createObjectAfterLink = true;
        else
            Unrecognized(arg + 1);
        break;
    case 'd':
        if (hasValue)
            YvDefine(value);
        else
            settings.debug = true;
        break;
    case 'g':
        if (hasValue)
            Unrecognized(arg + 1);
        else
            YvSetGaussMode(1);
        break;
    case 'i':
        if (hasValue)
            YvSetIncludePath(value);
        else
            settings.interactive = true;
        break;
    case 'k':
        YvLoadKernel(value, settings.verbose);
        break;
    case 'l':
        if (!hasValue) {
            YvCompileMessage("No link file specified", 0);
            return SwitchOutcome::NoLinkFile;
        }
        settings.linkList = value;
        settings.hasLinkList = true;
        break;
    case 'b':
        if (letter != 'b' || hasValue)
            Unrecognized(arg + 1);
        break;
    case 'm':
        break;
    case 'o':
        if (std::strcmp(value, "d") == 0)
            YvParseOptimization(0);
        else if (std::strcmp(value, "n") == 0)
            YvParseSetLineno(0);
        else
            Unrecognized(arg + 1);
        break;
    case 'r':
        if (!RunSwitch(value, settings))
            Unrecognized(arg + 1);
        break;
    case 's': {
        if (!IsIntList(value, 2)) {
            Unrecognized(arg + 1);
            break;
        }
        int symbols = kSymbolSizeDefault, stack = kStackSizeDefault;
        ReadIntPair(value, symbols, stack);
        YvSetSymbolSize(symbols);
        YvSetStackSize(stack);
        break;
    }
    case 'v':
        if (hasValue)
            Unrecognized(arg + 1);
        else
            settings.verbose = true;
        break;
    case 'w':
        if (IsIntList(value, 1))
            YvParseWarningLevel(WarningLevel(value));
        else
            Unrecognized(arg + 1);
        break;
    case 'x':
        if (hasValue)
            Unrecognized(arg + 1);
        else
            YvSetIncludePath(nullptr);
        break;
    default:
        Unrecognized(arg + 1);
        break;
    }
    return SwitchOutcome::Continue;
}

} // namespace

SwitchOutcome ReadSwitches(int argc, char **argv, DriverSettings &settings)
{
    int i = 1;
    for (; i < argc && argv[i] && argv[i][0] == '-'; ++i) {
        SwitchOutcome outcome = ApplySwitch(argv[i], settings);
        if (outcome != SwitchOutcome::Continue)
            return outcome;
    }
    // An empty source name counts as none.
    if (i < argc && argv[i] && argv[i][0] != '\0')
        settings.sourceIndex = i;
    return SwitchOutcome::Continue;
}
