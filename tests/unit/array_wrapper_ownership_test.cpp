// An owned array wrapped for a whole-array selection keeps owning its
// content: when the selection fails, the content is freed with the wrapper.
// A freed matrix shows by coming back from the matrix cache.
#include <gtest/gtest.h>

#include <vector>

#include "base/matrix_cache_internal.h"
#include "operand_values.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"
#include "yvmatrix.h"

using namespace yvtest;

namespace {

class ArrayWrapperOwnership : public ::testing::Test {
protected:
    void SetUp() override
    {
        MatCacheReset();
        SetMatCacheSize(16, 1000);
        MatCacheInit();
    }
    void TearDown() override
    {
        s_iIndexBase = 0;
        MatCacheReset();
    }
};

TEST_F(ArrayWrapperOwnership, FailedSelectionFreesTheContent)
{
    YvValue m = Mat(3, 3);
    double **block = m.mat;
    std::vector<YvValue> slots{Arr({m, Str("x")}), Range(1, 9)};
    doCheckIndexTypeGauss(&slots[0], &slots[1], 1);
    ASSERT_TRUE(slots[0].type & YVF_INDEX) << "the array is wrapped";
    Evaluation e = Evaluate(slots, [&]() {
        doCheckIndexGauss(&slots[1]);
        pvSP = &slots[1];
        doXld();
    });
    EXPECT_EQ(e.result, "error: Runtime error: '[1 : 9] in array[2]' invalid index range");
    double **again = CMatAlloc(3, 3);
    EXPECT_EQ(again, block);
    CMatFree(again, 3, 3);
}

} // namespace
