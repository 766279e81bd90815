// YV_ASSERT(cond): an invariant checked in the sanitizer build (where the
// build defines YV_ASSERTIONS) and compiled away elsewhere.
//
// A failed check prints the condition and its place and aborts, so that the
// sanitizer's report and the test that ran into it stop at the cause. In the
// other builds the condition is not evaluated; it is still compiled, so the
// names it uses count as used.
#ifndef YV_BASE_ASSERT_H
#define YV_BASE_ASSERT_H

#ifdef YV_ASSERTIONS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void YvAssertFailed(const char *cond, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, cond);
    std::abort();
}

#define YV_ASSERT(cond) ((cond) ? static_cast<void>(0) : YvAssertFailed(#cond, __FILE__, __LINE__))
#else
#define YV_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif

#endif
