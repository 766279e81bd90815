// Loading the test library and finding functions in it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "yvfile.h"

namespace {

// Asks GetDynamicLink for functions in a small test library and checks both the returned pointer
// and the code written through err. A table covers the ways a lookup can succeed or fail, and
// further tests call a found function and look up bare names from the library's own directory.
// That last test changes the working directory of the whole process, so it has to put it back
// before it ends.
const std::string kLibDir = std::string(YV_TEST_BINARY_DIR) + "/testlibs";
const std::string kLib = kLibDir + "/yvtestlib.so";

using AnswerFn = int (*)(void);

TEST(DynamicLink, ResultCodes)
{
    const std::string longName(130, 'f');
    struct Case {
        std::string lib;
        const char *fn;
        int err;
        bool found;
    };
    // A null function name still expects YV_DLL_OK but no pointer, so callers cannot take a null
    // return alone as failure.
    const Case cases[] = {
        {kLib, "YvTestLibAnswer", YV_DLL_OK, true},
        {kLib, nullptr, YV_DLL_OK, false},
        {kLib, "YvTestLibMissing", YV_DLL_NO_FUNCTION, false},
        {kLib, longName.c_str(), YV_DLL_NO_FUNCTION, false},
        {kLibDir + "/nothere.so", "YvTestLibAnswer", YV_DLL_CANNOT_LOAD, false},
        {std::string(YV_TEST_DATA_DIR) + "/../CMakeLists.txt", "f", YV_DLL_CANNOT_LOAD, false},
        {"", "YvTestLibAnswer", YV_DLL_CANNOT_LOAD, false},
    };
    for (const Case &c : cases) {
        // Starting at -1 exposes a call that returns without writing its code.
        int err = -1;
        void *fn = GetDynamicLink(c.lib.c_str(), c.fn, &err);
        EXPECT_EQ(err, c.err) << c.lib << " " << (c.fn ? c.fn : "(null)");
        EXPECT_EQ(fn != nullptr, c.found) << c.lib;
    }
    int err = -1;
    EXPECT_EQ(GetDynamicLink(nullptr, "f", &err), nullptr);
    EXPECT_EQ(err, YV_DLL_CANNOT_LOAD);
}

TEST(DynamicLink, FoundFunctionRuns)
{
    int err = -1;
    // The backslash and the trailing blank are deliberate: a path written this way must still find
    // the library.
    auto fn =
        reinterpret_cast<AnswerFn>(GetDynamicLink((kLibDir + "\\yvtestlib.so ").c_str(), "YvTestLibAnswer", &err));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(fn(), 42);
}

TEST(DynamicLink, BareNameIsFoundInTheCurrentDirectory)
{
    char *cwd = SGetCwd();
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(IChDir(kLibDir.c_str()), 1);
    for (const char *name : {"yvtestlib", "yvtestlib.so"}) {
        int err = -1;
        // EXPECT, not ASSERT, lets a failure here still reach the IChDir that restores the
        // directory.
        EXPECT_NE(GetDynamicLink(name, "YvTestLibAnswer", &err), nullptr) << name;
        EXPECT_EQ(err, 0) << name;
    }
    int err = -1;
    EXPECT_EQ(GetDynamicLink("yvnosuchlib", "f", &err), nullptr);
    EXPECT_EQ(err, YV_DLL_CANNOT_LOAD);
    EXPECT_EQ(IChDir(cwd), 1);
    std::free(cwd);
}

} // namespace
