// Escape sequences and scan sources of the reading built-ins.
#include <gtest/gtest.h>

#include <cstdio>

#include "stdlib/text_helpers.h"

namespace {

TEST(TextHelpers, EscapeSequences)
{
    // The text starts after the backslash, and used counts the characters taken. "xfG" stops at G
    // and gives 15 from two characters; the unknown "q" gives the backslash itself and takes none.
    struct Case {
        const char *text;
        int c, used;
    } cases[] = {
        {"x41", 0x41, 3}, {"101", 65, 3}, {"q", '\\', 0}, {"n", '\n', 1},  {"\"", '"', 1},
        {"x", 0, 1},      {"7z", 7, 1},   {"xfG", 15, 2}, {"\\", '\\', 1}, {"v", '\v', 1},
    };
    for (const Case &c : cases) {
        int used = -1;
        EXPECT_EQ(iEscSeq(c.text, &used), c.c) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(TextHelpers, StringSourceStepsAndStopsAtItsEnd)
{
    const char *text = "ab";
    EXPECT_EQ(iDoScanChar(nullptr, &text), 'a');
    EXPECT_EQ(iDoUnscanChar('a', nullptr, &text), 'a');
    EXPECT_EQ(iDoScanChar(nullptr, &text), 'a');
    EXPECT_EQ(iDoScanChar(nullptr, &text), 'b');
    EXPECT_EQ(iDoScanChar(nullptr, &text), -1);
    // Putting back -1 must not move the pointer, or the next scan would return 'b' again.
    EXPECT_EQ(iDoUnscanChar(-1, nullptr, &text), -1);
    EXPECT_EQ(iDoScanChar(nullptr, &text), -1);
}

} // namespace
