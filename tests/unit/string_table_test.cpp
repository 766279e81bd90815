/*
 * Checks that string tables start out with null entries, copy their texts into storage of their
 * own and give null for a count of zero or below.
 */
#include "yvstring.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(StringTable, AllocDupAndFree)
{
    EXPECT_EQ(StrTabAlloc(0), nullptr);
    EXPECT_EQ(TcsTabAlloc(-1), nullptr);
    StrTabFree(nullptr, 3);

    char **t = StrTabAlloc(4);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t[i], nullptr);
    t[0] = StrDup("zero");
    t[2] = StrDup("two\xFF");

    char **copy = TcsTabDup(t, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[0], "zero");
    // Differing addresses show that the text itself was copied, so both tables can be freed.
    EXPECT_NE(copy[0], t[0]);
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_STREQ(copy[2], "two\xFF");
    EXPECT_EQ(copy[3], nullptr);

    EXPECT_EQ(StrTabDup(t, 0), nullptr);
    EXPECT_EQ(StrTabDup(nullptr, 2), nullptr);
    StrTabFree(t, 4);
    TcsTabFree(copy, 4);
}

} // namespace
