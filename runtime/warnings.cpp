// Run-time warnings by class under the warning switch word.
#include <string>

#include "runtime/interpreter_internal.h"
#include "yvhost.h"
#include "yvruntime.h"

namespace {

constexpr int kUserWarningBit = 64;
// Sets bits 1 to 64, so every class in the table and the user warnings start switched on.
constexpr int kDefaultWarnings = 0x7f;

struct WarningClass {
    int bit;
    // The longest text below has 55 characters and fills this with its terminating zero; a longer
    // one will not compile.
    char text[56]; // "" for none
};

// Callers pass a position in this table, not a bit, and the two do not run in step: class 3 tests
// bit 32, class 4 bit 8. Reordering rows changes what existing class numbers mean.
const WarningClass kWarningClasses[] = {
    {1, "decomposition failed"},
    {2, "maximum no. of iterations reached"},
    {4, "concatenation dimensions don't match, padded with zeros"},
    {32, "non-integer value converted to integer"},
    {8, "indexed a matrix as a vector"},
    {16, ""},
};
constexpr int kClassCount = static_cast<int>(sizeof kWarningClasses / sizeof kWarningClasses[0]);

int s_flRunWarnings = kDefaultWarnings;

const char *RunningFunctionName()
{
    // The name is read from the record just below pvAP, so pvAP must lie above the stack's base.
    if (!pvStack || !pvAP || pvAP <= pvStack)
        return "?";
    return SYvFunctionName(pvAP - 1);
}

} // namespace

void YvRunResetWarnings() { s_flRunWarnings = kDefaultWarnings; }

extern "C" {

void YvRunSetWarning(int word) { s_flRunWarnings = word; }

int YvRunGetWarning(void) { return s_flRunWarnings; }

void YvRunWarning(const char *text, int iClass)
{
    // A class outside the table gives null: that warning ignores the switch word and prints
    // without a class text.
    const WarningClass *cls = iClass >= 0 && iClass < kClassCount ? &kWarningClasses[iClass] : nullptr;
    if (cls && !(s_flRunWarnings & cls->bit))
        return;
    std::string line = "Warning";
    if (text) {
        line += ": ";
        line += text;
    }
    if (cls && *cls->text) {
        line += ": ";
        line += cls->text;
    }
    // Passing the line through "%s" keeps a percent sign in text from being read as a format.
    YvRunMessage("%s", line.c_str());
    YvRunPrintFilePos(s_iPcode, s_iFileNameLit, RunningFunctionName());
}

void YvRunUserWarning(const char *name, const char *text)
{
    if (!(s_flRunWarnings & kUserWarningBit))
        return;
    std::string line = "Warning: ";
    line += name ? name : RunningFunctionName();
    if (text) {
        line += ": ";
        line += text;
    }
    YvRunMessage("%s", line.c_str());
}

void YvRunWarningMessage(const char *name, const char *text) { YvRunUserWarning(name, text); }

} // extern "C"
