/*
 * Checks the two lookups between token codes and text: code to display name, and keyword to code
 * through the sorted keyword tables. The table test first establishes order and the end row, then
 * looks up each keyword, since the search depends on that order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/keywords.h"
#include "yvtokens.h"

TEST(TokenNames, TextsOfCodes)
{
    // Negative and very large codes are included because the lookup has to return the placeholder
    // for them too, not index by them.
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {YVTK_ARRAY, "array"},
        {YVTK_BREAK, "break"},
        {YVTK_SWITCH_SINGLE, "switch_single"},
        {YVTK_AMP, "&"},
        {YVTK_SCOPE, "::"},
        {YVTK_EOF, "<eof>"},
        {YVTK_IDENT, "<identifier>"},
        {YVTK_HEXDBLCONST, "<hex double>"},
        {YVTK_NOTOKEN, "<notoken>"},
        {YVTK_UMINUS, "Unary -"},
        {YVTK_XTX, "X'X"},
        {YVTK_XYT, "XY'"},
        {YVTK_BACKSLASH, "\\"},
        {YVTK_DESTRUCT, "destruct"},
        {YVTK_DOTTRANSPOSE, ".'"},
        {YVTK_G_FACTORIAL, "!"},
        {YVTK_G_SPACE, "<space>"},
        {YVTK_G_DOLLAR, "$"},
        {YVTK_KRON, "**"},
        {YVTK_DOTNE, ".!="},
        {YVTK_G_DOTEQV, ".eqv"},
        {YVTK_G_XOR, "xor"},
        // Codes without a text.
        {YVTK_PRAGMA, "<token>"},
        {YVTK_IMPORT, "<token>"},
        {YVTK_G_STRPLUS, "<token>"},
        {YVTK_G_DOTSTRNE, "<token>"},
        {0, "<token>"},
        {171, "<token>"},
        {-1, "<token>"},
        {100000, "<token>"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(SYvTokenName(c.code), c.text) << "code " << c.code;
}

TEST(TokenNames, KeywordTablesAreSortedAndEndInTheSentinel)
{
    const struct {
        const KeywordRow *table;
        int n;
    } tables[] = {{g_yvKeywords, kYvKeywordCount}, {g_gaussKeywords, kGaussKeywordCount}};
    for (const auto &t : tables) {
        // Strictly less also rules out duplicate keywords, for which a search could return either
        // row's code.
        for (int i = 1; i < t.n; ++i)
            EXPECT_LT(std::strcmp(t.table[i - 1].text, t.table[i].text), 0) << t.table[i].text;
        // The count excludes this end row, so each table holds n + 1 rows; "$" sorts before
        // letters in ASCII, so counting it would break the ascending order.
        EXPECT_STREQ(t.table[t.n].text, "$$$");
        EXPECT_EQ(t.table[t.n].code, YVTK_NOTOKEN);
        // Every row is found by the binary search.
        for (int i = 0; i < t.n; ++i)
            EXPECT_EQ(IKeywordFind(t.table, t.table[i].text), t.table[i].code) << t.table[i].text;
    }
    // A miss returns 0, whether the text is a partial word, past the last keyword or empty.
    EXPECT_EQ(IKeywordFind(g_yvKeywords, "switc"), 0);
    EXPECT_EQ(IKeywordFind(g_yvKeywords, "zzz"), 0);
    EXPECT_EQ(IKeywordFind(g_yvKeywords, ""), 0);
    EXPECT_EQ(IKeywordFind(g_gaussKeywords, "endp"), YVTK_G_ENDP);
    EXPECT_EQ(IKeywordFind(g_gaussKeywords, "class"), 0);
}
