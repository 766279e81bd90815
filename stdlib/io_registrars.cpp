// Registrars of the input and output built-ins: the standard package's
// printing, scanning and file built-ins, and the GAUSS-dialect input and
// output names.
#include <array>

#include "stdlib/print_internal.h"
#include "yvruntime.h"
#include "yvstdsvc.h"

namespace {

struct IoEntry {
    const char *registration; // one "c" per fixed argument, "$", the name
    YvLibFunction fn;
    int moreAllowed;
};

const IoEntry kStdIoEntries[] = {
    {"c$eprint", fnEprint, 1},  {"c$format", fnFormat, 0},
    {"cc$fprint", fnFprint, 1}, {"cc$fprintln", fnFprintln, 1},
    {"c$print", fnPrint, 1},    {"c$println", fnPrintln, 1},
    {"c$sprint", fnSprint, 1},  {"c$sprintbuffer", fnSprintbuffer, 0},
};

// The GAUSS-dialect input and output built-ins registered so far.
const std::array<IoEntry, 0> kGaussIoEntries = {};

template <typename Table>
void registerAll(const Table &entries)
{
    for (const IoEntry &e : entries)
        FYvLibAddFunction(e.registration, e.fn, e.moreAllowed);
}

} // namespace

extern "C" {

void YvAddLibStdIO(void) { registerAll(kStdIoEntries); }

void YvAddLibGaussStdIO(void) { registerAll(kGaussIoEntries); }

} // extern "C"
