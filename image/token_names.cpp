// Texts of token codes.
#include "image/keywords.h"
#include "yvtokens.h"

namespace {

struct FixedText {
    int code;
    const char *text;
};

// Texts of the codes that are not keywords of the language.
const FixedText kFixedTexts[] = {
    {32, "&"},
    {33, "&&"},
    {39, "::"},
    {40, ":"},
    {41, ","},
    {44, "--"},
    {48, "/"},
    {49, "/="},
    {51, "."},
    {52, ".:"},
    {53, "./"},
    {54, ".*"},
    {55, ".^"},
    {56, ".?"},
    {58, "..."},
    {61, "<eof>"},
    {62, "="},
    {63, ".=="},
    {66, ".>="},
    {68, ".>"},
    {69, "#"},
    {70, "~"},
    {71, "~="},
    {72, "<identifier>"},
    {74, "++"},
    {77, "**"},
    {78, "{"},
    {79, "["},
    {80, ".<="},
    {81, ".<"},
    {82, "<double>"},
    {83, "<hex double>"},
    {84, "<int>"},
    {85, "<string>"},
    {86, "("},
    {88, "->"},
    {89, "-"},
    {90, "-="},
    {91, "*"},
    {92, "*="},
    {94, "!"},
    {95, ".!="},
    {96, "<notoken>"},
    {98, "||"},
    {99, "+"},
    {100, "+="},
    {101, "^"},
    {102, "?"},
    {103, "}"},
    {104, "]"},
    {106, ")"},
    {107, ";"},
    {108, "<<"},
    {110, ">>"},
    {115, "'"},
    {116, "Unary -"},
    {117, "|"},
    {118, "|="},
    {122, "X'X"},
    {123, "=="},
    {124, ">="},
    {125, ">"},
    {126, "<="},
    {127, "<"},
    {128, "!="},
    {129, ".&&"},
    {130, ".||"},
    {131, "[]"},
    {132, "destruct"},
    {163, "XY'"},
    {165, "<complex double>"},
    {166, "%"},
    {167, "<int2dbl>"},
    {169, ".*="},
    {170, "./="},
    {172, "\\"},
    {180, "call"},
    {181, "dataloop"},
    {182, ";;"},
    {183, "declare"},
    {184, ".'"},
    {185, "elseif"},
    {186, "endata"},
    {187, "endfor"},
    {188, "endif"},
    {189, "endo"},
    {190, "endp"},
    {191, "eqv"},
    {192, ".eqv"},
    {193, "external"},
    {194, "!"},
    {195, "fn"},
    {196, "gosub"},
    {197, "keyword"},
    {198, "let"},
    {199, "local"},
    {200, "*~"},
    {201, ".not"},
    {202, "pop"},
    {203, "proc"},
    {204, "retp"},
    {205, "<space>"},
    {206, "until"},
    {207, "xor"},
    {208, ".xor"},
    {209, "$"},
};

const char *codeInTable(const KeywordEntry *table, int n, int code)
{
    for (int i = 0; i < n; ++i)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

} // namespace

const char *SYvTokenName(int code)
{
    if (const char *s = codeInTable(g_yvKeywords, kYvKeywordCount, code))
        return s;
    for (const FixedText &f : kFixedTexts)
        if (f.code == code)
            return f.text;
    if (const char *s = codeInTable(g_gaussKeywords, kGaussKeywordCount, code))
        return s;
    return "<token>";
}
