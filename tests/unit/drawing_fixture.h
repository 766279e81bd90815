// DrawingTest: a fresh drawing d for each test; the drawings and the
// automatic graphics state are forgotten before and after.
#ifndef YV_TESTS_DRAWING_FIXTURE_H
#define YV_TESTS_DRAWING_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/drawing_internal.h"
#include "yvdraw.h"
#include "yvgdiauto.h"

namespace yvtest {

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrawResetForTests();
        GDIautoForget();
        d = DrawingOpen();
    }
    void TearDown() override
    {
        DrawResetForTests();
        GDIautoForget();
    }
    Drawing *d = nullptr;
};

// FigureTest: a DrawingTest with files named for it in the temporary
// folder, removed afterwards unless YV_KEEP_TEST_FILES is set (to look at
// them).
class FigureTest : public DrawingTest {
protected:
    void TearDown() override
    {
        if (!std::getenv("YV_KEEP_TEST_FILES"))
            for (const std::string &f : files)
                std::remove(f.c_str());
        DrawingTest::TearDown();
    }
    // A file named for the test, the figure (what) and the extension.
    std::string Name(const std::string &what, const char *ext)
    {
        files.push_back(std::string(::testing::TempDir()) + "yv_" + prefix + "_" + std::to_string(getpid()) + "_" +
                        what + ext);
        return files.back();
    }
    std::string prefix = "figure";
    std::vector<std::string> files;
};

} // namespace yvtest

#endif
