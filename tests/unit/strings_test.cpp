/*
 * Runs the in-place string routines, the duplicating and copying calls, the name comparators and
 * the character-code helpers against tables of inputs and expected results. Many checks call both
 * a Str and a Tcs name with the same data, refilling the buffer in between because the first call
 * has changed it. Routines that take a bound work inside a Buffer, whose guard bytes show whether
 * anything was written beyond it. Bytes from 0x80 up recur in the data to check that a signed char
 * is not mistaken for something else.
 */
#include "yvstring.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A caller's buffer with guard bytes after the bound, to catch writes past it.
struct Buffer {
    static constexpr size_t kGuard = 8;
    char bytes[64 + kGuard];
    size_t limit;

    // The limit is the greatest text length, without the terminator, so the terminator may sit at
    // bytes[limit] and the guard starts one further on. The text must not be longer than the
    // limit, or its own terminator would land in the guard. The limit can be 63 at most, since the
    // guard check reads up to bytes[limit + 8] of 72.
    Buffer(const char *text, size_t limit_) : limit(limit_)
    {
        std::memset(bytes, '#', sizeof bytes);
        std::strcpy(bytes, text);
    }
    std::string Text() const { return bytes; }
    bool GuardIntact() const
    {
        // For a limit of 10 this looks at bytes 11 to 18; byte 10 is left out because the
        // terminator may stand there.
        for (size_t i = limit + 1; i < limit + 1 + kGuard; ++i)
            if (bytes[i] != '#')
                return false;
        return true;
    }
};

TEST(Strings, TrimRemovesOnlyTrailingWhiteSpace)
{
    // The last two rows end in 0xFF and 0xA0, which must stay: a high byte does not count as white
    // space here.
    struct Case {
        const char *in, *want;
    } cases[] = {
        {"   ", ""}, {"abc", "abc"},     {"abc \t\r\n\v\f", "abc"}, {"  a b  ", "  a b"},
        {"", ""},    {"x\xFF", "x\xFF"}, {"x\xA0", "x\xA0"},
    };
    for (const Case &c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(StrTrim(buf), buf);
        EXPECT_STREQ(buf, c.want) << "in = '" << c.in << "'";
        std::strcpy(buf, c.in);
        EXPECT_STREQ(TcsTrim(buf), c.want);
    }
    EXPECT_EQ(StrTrim(nullptr), nullptr);
}

TEST(Strings, JustifyLeftAndRight)
{
    // Leading blanks and tabs go, but a leading newline stays, and blanks after the text are kept.
    struct Case {
        const char *in, *want;
    } left[] = {
        {" \t ab c ", "ab c "},
        {"\nab", "\nab"},
        {"ab", "ab"},
        {"  ", ""},
    };
    for (const Case &c : left) {
        char buf[16];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(TcsjLeft(buf), c.want) << "in = '" << c.in << "'";
    }

    // The width w is the full width of the result, so "abcde" at 8 gets three blanks in front. A
    // text as long as the width or longer comes back unchanged, not cut.
    struct RightCase {
        const char *in;
        size_t w;
        const char *want;
    } right[] = {
        {"abcde", 3, "abcde"},
        {"abcde", 5, "abcde"},
        {"abcde", 8, "   abcde"},
        {"", 2, "  "},
    };
    for (const RightCase &c : right) {
        // The text has five characters at most, so the guard starts after the larger of 5 and the
        // width; a width of 3 would otherwise put it inside the text.
        Buffer b(c.in, c.w > 5 ? c.w : 5);
        EXPECT_STREQ(TcsjRight(b.bytes, c.w), c.want) << "w = " << c.w;
        EXPECT_TRUE(b.GuardIntact());
    }
}

TEST(Strings, CaseChangeReturnsEndAndTreatsHighBytesAsCharacters)
{
    // Six characters long, so the returned end, the address of the terminator, is buf + 6. The
    // bytes 0xFF and 0xC9 keep their values in both directions.
    char buf[] = "aBc\xFF\xC9z";
    char *end = StrUpper(buf);
    EXPECT_EQ(end, buf + std::strlen(buf));
    EXPECT_STREQ(buf, "ABC\xFF\xC9Z");
    EXPECT_EQ(TcsLower(buf), buf + 6);
    EXPECT_STREQ(buf, "abc\xFF\xC9z");
    EXPECT_EQ(StrLower(nullptr), nullptr);
    EXPECT_EQ(TcsUpper(nullptr), nullptr);
}

TEST(Strings, DeleteClampsToTheEnd)
{
    struct Case {
        const char *in;
        size_t pos, n;
        size_t want_len;
        const char *want;
    } cases[] = {
        {"abcdef", 6, 1, 6, "abcdef"}, // at the end: nothing
        {"abcdef", 9, 1, 6, "abcdef"}, // beyond the end: nothing
        {"abcdef", 4, 10, 4, "abcd"},  // count past the end: up to the end
        {"abcdef", 1, 2, 4, "adef"},   {"abcdef", 0, 0, 6, "abcdef"}, {"abcdef", 2, SIZE_MAX, 2, "ab"},
    };
    // The result is the length left after the deletion. The row with SIZE_MAX guards against
    // computing position plus count: 2 + SIZE_MAX wraps to 1, which would look like a range that
    // ends before it starts.
    for (const Case &c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        EXPECT_EQ(StrDel(buf, c.pos, c.n), c.want_len) << c.pos << "," << c.n;
        EXPECT_STREQ(buf, c.want);
        std::strcpy(buf, c.in);
        EXPECT_EQ(TcsDel(buf, c.pos, c.n), c.want_len);
    }
    EXPECT_EQ(StrDel(nullptr, 0, 1), 0u);
}

TEST(Strings, InsertionsStayWithinTheBound)
{
    // The result is the new length, or 0 if the position lies beyond the end. In the first row 8
    // of 10 characters are taken, so two of "XYZW" go in and the tail "defgh" is kept whole. With
    // no room left the text and its length stay as they were.
    struct Case {
        const char *in;
        size_t pos;
        const char *ins;
        size_t limit;
        size_t want_len;
        const char *want;
    } cases[] = {
        {"abcdefgh", 3, "XYZW", 10, 10, "abcXYdefgh"}, // only the first two fit
        {"abcdefgh", 8, "XY", 10, 10, "abcdefghXY"},
        {"abcdefgh", 9, "XY", 10, 0, "abcdefgh"}, // beyond the end
        {"abcdefgh", 0, "XY", 8, 8, "abcdefgh"},  // already at the bound
        {"abcdefgh", 0, "XY", 5, 8, "abcdefgh"},  // already past the bound
        {"", 0, "XY", 10, 2, "XY"},
    };
    for (const Case &c : cases) {
        // The bound may lie below the length of the text, as in the row with 5, so the guard
        // starts after the larger of the two.
        Buffer b(c.in, c.limit > 8 ? c.limit : 8);
        EXPECT_EQ(TcsIns(b.bytes, c.pos, c.ins, c.limit), c.want_len) << c.in << " @" << c.pos;
        EXPECT_EQ(b.Text(), c.want);
        EXPECT_TRUE(b.GuardIntact());
    }

    // The same rules for a repeated character: with "abc" and a bound of 6, nine dashes are cut to
    // three, and position 4 is beyond the end and gives 0.
    struct CharCase {
        size_t pos, n, limit;
        size_t want_len;
        const char *want;
    } chars[] = {
        {1, 2, 10, 5, "a--bc"},
        {3, 9, 6, 6, "abc---"},
        {4, 1, 10, 0, "abc"},
        {0, 5, 3, 3, "abc"},
    };
    for (const CharCase &c : chars) {
        Buffer b("abc", c.limit > 3 ? c.limit : 3);
        EXPECT_EQ(StrCIns(b.bytes, c.pos, '-', c.n, c.limit), c.want_len);
        EXPECT_EQ(b.Text(), c.want);
        EXPECT_TRUE(b.GuardIntact());
    }
    Buffer b("ab", 4);
    EXPECT_EQ(TcsCIns(b.bytes, 1, 0xFF, 1, 4), 3u);
    // The literal is split because a hex escape takes in every hex digit that follows; "\xFFb"
    // would be read as one escape.
    EXPECT_EQ(b.Text(),
              "a\xFF"
              "b");
}

TEST(Strings, ReplaceRestartsAtTheReplacement)
{
    // The new text comes before the old one, as in the call. After a replacement the search goes
    // on at the start of the new text: "e+005" becomes "e+05", the same place matches again and
    // gives "e+5", which counts as two. Growing "a" by one character up to a bound of 6 therefore
    // takes five replacements, and replacing "b" by itself runs until the count n is used up.
    struct Case {
        const char *in, *snew, *sold;
        size_t n, limit;
        int want_count;
        const char *want;
    } cases[] = {
        {"1.5e+005", "e+", "e+0", 2, 9, 2, "1.5e+5"}, // both leading zeros go
        {"1.5e+005", "e+", "e+0", 1, 9, 1, "1.5e+05"},
        {"1.5e+05", "e+", "e+0", 2, 8, 1, "1.5e+5"},
        {"2.5e+9", "e", "e+", 1, 7, 1, "2.5e9"},
        {"a.b.c", "--", ".", 5, 20, 2, "a--b--c"},
        {"a.b.c", "x", ".", 0, 20, 0, "a.b.c"},
        {"a.b.c", "", ".", 9, 20, 2, "abc"},
        {"abc", "x", "q", 3, 20, 0, "abc"},
        {"a.b", "...", ".", 1, 3, 0, "a.b"},   // would pass the bound
        {"a", "aa", "a", 100, 6, 5, "aaaaaa"}, // grows at the same place until the bound
        {"abc", "b", "b", 7, 20, 7, "abc"},    // replacing by itself
        {"abc", "x", "", 7, 20, 0, "abc"},     // empty old text
    };
    for (const Case &c : cases) {
        Buffer b(c.in, c.limit > std::strlen(c.in) ? c.limit : std::strlen(c.in));
        EXPECT_EQ(StrRep(b.bytes, c.snew, c.sold, c.n, c.limit), c.want_count)
            << c.in << " '" << c.sold << "' -> '" << c.snew << "'";
        EXPECT_EQ(b.Text(), c.want);
        EXPECT_TRUE(b.GuardIntact());
    }
    char buf[16] = "x1e+003";
    // The bound of 15 leaves the last byte of buf for the terminator.
    EXPECT_EQ(TcsRep(buf, "e+", "e+0", 2, 15), 2);
    EXPECT_STREQ(buf, "x1e+3");
    EXPECT_EQ(StrRep(nullptr, "a", "b", 1, 5), 0);
}

TEST(Strings, ReplaceCharacterComparesBytes)
{
    char buf[] = "a\xFF"
                 "b\xFF";
    EXPECT_EQ(StrRepCh(buf, '_', -1), 2); // -1 as a signed char is byte 0xFF
    EXPECT_STREQ(buf, "a_b_");
    // The new character comes first and the old one second, so this call turns the underscores
    // back into 0xFF. The result is the number of bytes replaced.
    EXPECT_EQ(TcsRepCh(buf, 0xFF, '_'), 2);
    EXPECT_STREQ(buf,
                 "a\xFF"
                 "b\xFF");
    EXPECT_EQ(StrRepCh(buf, 'x', 'q'), 0);
    char empty[] = "";
    EXPECT_EQ(StrRepCh(empty, 'x', 'a'), 0);
    EXPECT_EQ(TcsRepCh(nullptr, 'x', 'a'), 0);
}

TEST(Strings, DuplicatesAndBoundedCopies)
{
    char *(*dups[])(const char *) = {StrDup, StrDupPlain, TcsDup, A2T_dup, T2A_dup};
    for (auto dup : dups) {
        char *copy = dup("ab\xFF");
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, "ab\xFF");
        std::free(copy);
        EXPECT_EQ(dup(nullptr), nullptr);
    }
    const char *s = "text";
    // The _tmp forms return the pointer they were given, so there is no copy to free.
    EXPECT_EQ(A2T_tmp(s), s);
    EXPECT_EQ(T2A_tmp(s), s);
    EXPECT_EQ(A2T_len(s), 4u);
    EXPECT_EQ(T2A_len(nullptr), 0u);

    char *(*copies[])(char *, size_t, const char *) = {A2T_cpy, T2A_cpy, T2A_cpyasc};
    // Here n is the size of the target with its terminator, unlike the bounds above: 3 leaves room
    // for "ab".
    struct Case {
        size_t n;
        const char *want;
    } cases[] = {
        {1, ""},
        {3, "ab"},
        {5, "abcd"},
        {6, "abcd"},
    };
    for (auto copy : copies) {
        for (const Case &c : cases) {
            // A size of n puts the terminator at n - 1 at the latest, which is the limit that
            // Buffer expects.
            Buffer b("", c.n - 1);
            EXPECT_EQ(copy(b.bytes, c.n, "abcd"), b.bytes);
            EXPECT_EQ(b.Text(), c.want) << "n = " << c.n;
            EXPECT_TRUE(b.GuardIntact());
        }
        char untouched[2] = "z";
        copy(untouched, 0, "abcd"); // no room at all: nothing written
        EXPECT_STREQ(untouched, "z");
    }
}

TEST(Strings, NameComparatorsSortWithQsort)
{
    const char *names[] = {"beta", "Alpha", nullptr, "alpha", "\xFFz", "Beta"};
    const char *sorted[6];
    std::memcpy(sorted, names, sizeof names);
    qsort(sorted, 6, sizeof(char *), ILexCmp);
    // Null names sort first, then the order follows unsigned byte values: capitals before small
    // letters, and 0xFF last instead of first.
    const char *want[] = {nullptr, "Alpha", "Beta", "alpha", "beta", "\xFFz"};
    for (int i = 0; i < 6; ++i) {
        if (want[i] == nullptr)
            EXPECT_EQ(sorted[i], nullptr);
        else
            EXPECT_STREQ(sorted[i], want[i]) << i;
    }

    // The comparators receive the addresses of the pointers, as qsort hands them over, hence &a
    // and not a.
    const char *a = "ALPHA", *b = "alpha", *c = "beta";
    EXPECT_EQ(ILexiCmp(&a, &b), 0);
    EXPECT_LT(ILexiCmp(&b, &c), 0);
    EXPECT_GT(ILexCmp(&b, &a), 0);
}

TEST(Characters, Utf8SequenceLength)
{
    // The lead byte alone decides the length. Continuation bytes 0x80 to 0xBF count as 1, and 0xFE
    // and 0xFF give 0. Only the low eight bits matter, so -61 is taken as 0xC3.
    struct Case {
        int b, want;
    } cases[] = {
        {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xC3, 2},
        {0xDF, 2}, {0xE2, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5},
        {0xFC, 6}, {0xFD, 6}, {0xFE, 0}, {0xFF, 0}, {-61, 2},  {-1, 0}, // sign-extended chars 0xC3 and 0xFF
    };
    for (const Case &c : cases)
        EXPECT_EQ(UTF8_chlen(c.b), c.want) << std::hex << c.b;
}

TEST(Characters, FullWidthFormsMapToAscii)
{
    // Codes 0xFF01 to 0xFF5E drop by 0xFEE0, so 0xFF21 becomes 0x41. The rows with 0xFF00 and
    // 0xFF5F, just outside that range, come back unchanged.
    struct Case {
        unsigned int c, want;
    } cases[] = {
        {0xFF00, 0xFF00}, {0xFF01, 0x21}, {0xFF21, 0x41},   {0xFF5E, 0x7E},
        {0xFF5F, 0xFF5F}, {0x41, 0x41},   {0x4E00, 0x4E00},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MapAsciiWideToNarrow(c.c), c.want) << std::hex << c.c;
}

TEST(Characters, DisplayWidth)
{
    // Many rows sit on the two sides of a range's edge, such as 0x115F with width 2 and 0x1160
    // with width 1, so a boundary that moves by one shows up. Combining marks such as 0x0301 take
    // no column.
    struct Case {
        unsigned int c;
        int want;
    } cases[] = {
        {0x41, 1},   {0xFF, 1},   {0x0301, 0}, {0x02C6, 0}, {0x02DE, 1},  {0x05BD, 0},  {0x05BE, 1},
        {0x05BF, 0}, {0x05C0, 1}, {0x05C4, 0}, {0x06E8, 0}, {0x06E9, 1},  {0x06EA, 0},  {0x0F84, 0},
        {0x0F85, 1}, {0x0F86, 0}, {0x0FBC, 0}, {0x0FBD, 1}, {0x1039, 0},  {0x1100, 2},  {0x115F, 2},
        {0x1160, 1}, {0x20D0, 0}, {0x2329, 2}, {0x232B, 1}, {0x2E80, 2},  {0x3020, 0},  {0x3030, 2},
        {0x303F, 1}, {0x309A, 0}, {0x4E00, 2}, {0x4DC0, 1}, {0xD800, 1},  {0xE000, 1},  {0xE7C8, 2},
        {0xF900, 2}, {0xFA6A, 2}, {0xFA6B, 1}, {0xFB1E, 0}, {0xFE23, 0},  {0xFE30, 2},  {0xFF21, 2},
        {0xFF60, 2}, {0xFF61, 1}, {0xFFE6, 2}, {0xFFFD, 1}, {0x20000, 2}, {0x3FFFF, 2}, {0x40000, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetUnicodeWidth(c.c), c.want) << std::hex << c.c;
}

} // namespace
