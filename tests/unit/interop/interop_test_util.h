// InteropTest: a DataFileTest whose peer programs run in the scratch
// directory, with the checks of whether a peer is installed.
#ifndef YV_TESTS_INTEROP_TEST_UTIL_H
#define YV_TESTS_INTEROP_TEST_UTIL_H

#include <cstdlib>
#include <string>

#include "data_file_test_util.h"

// A test whose peer is not installed skips, except where every peer must be
// there (YV_REQUIRE_PEERS set, as in CI): there it fails.
#define YV_SKIP_WITHOUT_PEER(message)                                                                                  \
    do {                                                                                                               \
        if (std::getenv("YV_REQUIRE_PEERS"))                                                                           \
            GTEST_FAIL() << message << " (YV_REQUIRE_PEERS is set)";                                                   \
        else                                                                                                           \
            GTEST_SKIP() << message;                                                                                   \
    } while (0)

namespace yvtest {

// Whether command exits with status 0; what it prints is dropped.
inline bool Runs(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Whether the system's Python imports module.
inline bool HavePython(const char *module) { return Runs(std::string("/usr/bin/python3 -c 'import ") + module + "'"); }

// A file of tests/data/sheets.
inline std::string Sheets(const std::string &name) { return std::string(YV_TEST_DATA_DIR) + "/sheets/" + name; }

class InteropTest : public DataFileTest {
protected:
    std::string inDir(const std::string &command) const { return "cd '" + dir_ + "' && " + command; }

    // Writes script as the scratch file name and runs "runner name" in the
    // scratch directory: whether it exits with status 0.
    bool runsScript(const std::string &runner, const std::string &name, const std::string &script)
    {
        write(name, script);
        return Runs(inDir(runner + " " + name));
    }
};

} // namespace yvtest

#endif
