// Built-ins looked up in the registry, for tests that call them in their
// calling form.
#ifndef YV_TESTS_REGISTERED_BUILTIN_H
#define YV_TESTS_REGISTERED_BUILTIN_H

#include <gtest/gtest.h>

#include "runtime/registry_internal.h"
#include "yvstdsvc.h"

namespace yvtest {

// The function registered under name; the standard packages are registered
// first when the name is missing. A name that stays missing fails the test
// and gives a function that does nothing.
inline YvLibFunction Builtin(const char *name)
{
    YvLibFunction fn = nullptr;
    if (!YvLibFindFunction(name, &fn, nullptr, nullptr)) {
        YvAddLibStd();
        YvAddLibStdIO();
        YvLibFindFunction(name, &fn, nullptr, nullptr);
    }
    if (!fn) {
        ADD_FAILURE() << name << " is not registered";
        return [](YvValue *, YvValue *, int) {};
    }
    return fn;
}

} // namespace yvtest

#endif
