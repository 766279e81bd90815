// The assignment rule of a number, whatever flags the value and the
// variable carry: the variable's old content is freed exactly when it owns
// something, and it takes the value's type word without the null, const and
// owned flags, with the value's field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/values_internal.h"

namespace {

int s_freed = 0;
void countFree(YvValue *) { ++s_freed; }

} // namespace

TEST(ValueAssignment, NumbersTakeTheTypeWithoutNullConstOwnedAndFreeOnlyWhatIsOwned)
{
    const uint32_t flagSets[] = {0,         YVF_NULL,    YVF_CONST, YVF_OWNED, YVF_NULL | YVF_CONST | YVF_OWNED,
                                 YVF_INDEX, YVF_VEC_LIST};
    const uint32_t targetTypes[] = {YVT_INT, YVT_DOUBLE, YVT_MATRIX, YVT_STRING, YVT_ARRAY};
    for (const uint32_t type : {uint32_t{YVT_INT}, uint32_t{YVT_DOUBLE}})
        for (const uint32_t flags : flagSets)
            for (const uint32_t targetType : targetTypes)
                for (const uint32_t targetFlags : flagSets) {
                    SCOPED_TRACE("value " + std::to_string(type | flags) + ", variable " +
                                 std::to_string(targetType | targetFlags));
                    YvValue s{};
                    s.type = type | flags;
                    if (type == YVT_INT)
                        s.w1 = -7;
                    else
                        s.d = 2.5;
                    const uint32_t want = (type | flags) & ~(YVF_NULL | YVF_CONST | YVF_OWNED);
                    const bool owns = (targetFlags & (YVF_OWNED | YVF_VEC_LIST)) != 0;
                    // The record form and the typed form alike.
                    for (int form = 0; form < 2; ++form) {
                        YvValue t{};
                        t.type = targetType | targetFlags;
                        s_freed = 0;
                        if (form == 0)
                            AssignNumber(&t, &s, countFree);
                        else if (type == YVT_INT)
                            AssignNumber(&t, s.type, s.w1, countFree);
                        else
                            AssignNumber(&t, s.type, s.d, countFree);
                        EXPECT_EQ(s_freed, owns ? 1 : 0);
                        EXPECT_EQ(t.type, want);
                        if (type == YVT_INT)
                            EXPECT_EQ(t.w1, -7);
                        else
                            EXPECT_EQ(t.d, 2.5);
                    }
                }
    // Any other value keeps its ownership, which moves with it.
    for (const uint32_t flags : flagSets)
        EXPECT_EQ(AssignedType(YVT_MATRIX | flags), (YVT_MATRIX | flags) & ~(YVF_NULL | YVF_CONST));
}
