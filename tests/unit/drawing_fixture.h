// DrawingTest: a fresh drawing d for each test; the drawings and the
// automatic graphics state are forgotten before and after.
#ifndef YV_TESTS_DRAWING_FIXTURE_H
#define YV_TESTS_DRAWING_FIXTURE_H

#include <gtest/gtest.h>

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

} // namespace yvtest

#endif
