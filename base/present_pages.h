// Memory that is about to be written, made present in one system call.
#ifndef YV_BASE_PRESENT_PAGES_H
#define YV_BASE_PRESENT_PAGES_H

#include <cstddef>

// Asks the kernel for the pages under [p, p + bytes) (writable memory of
// the process) before they are written: a page that a process first writes
// costs it a page fault each, some 12 us on a busy virtual machine, and
// asked for together they cost less than half of that. Worth it for a few
// pages that will all be written soon (a file about to be read into the
// block, a table about to be filled); a hint whose failure changes nothing.
void MakePagesPresent(void *p, size_t bytes);

#endif
