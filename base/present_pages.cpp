// Pages made present before they are written: the helper, and the
// variables that every start writes.
#include "base/present_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it
#endif

void MakePagesPresent(void *p, size_t bytes)
{
    if (!p || bytes == 0)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

namespace {

extern "C" {
// Where the zero-initialised variables begin, and where those that starting
// a program touches end (the link lays them out first, see CMakeLists.txt;
// linked without that list the symbol is missing).
extern char __bss_start[] __attribute__((visibility("hidden")));
extern char yv_startup_bss_end[] __attribute__((weak, visibility("hidden")));
}

// Before the library's other constructors, which write some of them.
__attribute__((constructor(101))) void MakeStartupVariablesPresent()
{
    if (yv_startup_bss_end)
        MakePagesPresent(__bss_start, static_cast<size_t>(yv_startup_bss_end - __bss_start));
}

} // namespace
