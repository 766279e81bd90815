// Texts of token codes.
#include "image/keywords.h"
#include "yvtokens.h"

namespace {

// Turns a token code into a printable text. SYvTokenName tries three tables in a fixed order: the
// language's keywords, the fixed texts below, then the GAUSS keywords. The first row with the code
// wins, so a code listed in more than one table takes its text from the earliest. The tables are
// only read and the lookup keeps no state between calls. Two codes may share a text, as YVTK_NOT
// and YVTK_G_FACTORIAL both give "!", so a text does not lead back to one code.
struct FixedText {
    int code;
    // The size fits the longest text, "<complex double>": 16 characters and the terminating zero
    // make 17. A longer text needs a larger array here, or its initializer does not compile.
    char text[17];
};

// Texts of the codes that are not keywords of the language.
const FixedText kFixedTexts[] = {
    {YVTK_AMP, "&"},
    {YVTK_ANDAND, "&&"},
    {YVTK_SCOPE, "::"},
    {YVTK_COLON, ":"},
    {YVTK_COMMA, ","},
    {YVTK_DEC, "--"},
    {YVTK_DIV, "/"},
    {YVTK_DIVASSIGN, "/="},
    {YVTK_DOT, "."},
    {YVTK_DOTCOLON, ".:"},
    {YVTK_DOTDIV, "./"},
    {YVTK_DOTMUL, ".*"},
    {YVTK_DOTPOW, ".^"},
    {YVTK_DOTQUEST, ".?"},
    {YVTK_ELLIPSIS, "..."},
    {YVTK_EOF, "<eof>"},
    {YVTK_ASSIGN, "="},
    {YVTK_DOTEQ, ".=="},
    {YVTK_DOTGE, ".>="},
    {YVTK_DOTGT, ".>"},
    {YVTK_HASH, "#"},
    {YVTK_TILDE, "~"},
    {YVTK_TILDEASSIGN, "~="},
    {YVTK_IDENT, "<identifier>"},
    {YVTK_INC, "++"},
    {YVTK_KRON, "**"},
    {YVTK_LBRACE, "{"},
    {YVTK_LBRACKET, "["},
    {YVTK_DOTLE, ".<="},
    {YVTK_DOTLT, ".<"},
    {YVTK_DBLCONST, "<double>"},
    {YVTK_HEXDBLCONST, "<hex double>"},
    {YVTK_INTCONST, "<int>"},
    {YVTK_STRCONST, "<string>"},
    {YVTK_LPAREN, "("},
    {YVTK_ARROW, "->"},
    {YVTK_MINUS, "-"},
    {YVTK_SUBASSIGN, "-="},
    {YVTK_MUL, "*"},
    {YVTK_MULASSIGN, "*="},
    {YVTK_NOT, "!"},
    {YVTK_DOTNE, ".!="},
    {YVTK_NOTOKEN, "<notoken>"},
    {YVTK_OROR, "||"},
    {YVTK_PLUS, "+"},
    {YVTK_ADDASSIGN, "+="},
    {YVTK_POW, "^"},
    {YVTK_QUEST, "?"},
    {YVTK_RBRACE, "}"},
    {YVTK_RBRACKET, "]"},
    {YVTK_RPAREN, ")"},
    {YVTK_SEMICOLON, ";"},
    {YVTK_SHL, "<<"},
    {YVTK_SHR, ">>"},
    {YVTK_TRANSPOSE, "'"},
    {YVTK_UMINUS, "Unary -"},
    {YVTK_BAR, "|"},
    {YVTK_BARASSIGN, "|="},
    {YVTK_XTX, "X'X"},
    {YVTK_EQ, "=="},
    {YVTK_GE, ">="},
    {YVTK_GT, ">"},
    {YVTK_LE, "<="},
    {YVTK_LT, "<"},
    {YVTK_NE, "!="},
    {YVTK_DOTANDAND, ".&&"},
    {YVTK_DOTOROR, ".||"},
    {YVTK_BRACKETS, "[]"},
    {YVTK_DESTRUCT, "destruct"},
    {YVTK_XYT, "XY'"},
    {YVTK_CPLXCONST, "<complex double>"},
    {YVTK_PERCENT, "%"},
    {YVTK_INT2DBL, "<int2dbl>"},
    {YVTK_DOTMULASSIGN, ".*="},
    {YVTK_DOTDIVASSIGN, "./="},
    {YVTK_BACKSLASH, "\\"},
    {YVTK_G_CALL, "call"},
    {YVTK_G_DATALOOP, "dataloop"},
    {YVTK_G_SEMISEMI, ";;"},
    {YVTK_G_DECLARE, "declare"},
    {YVTK_DOTTRANSPOSE, ".'"},
    {YVTK_G_ELSEIF, "elseif"},
    {YVTK_G_ENDATA, "endata"},
    {YVTK_G_ENDFOR, "endfor"},
    {YVTK_G_ENDIF, "endif"},
    {YVTK_G_ENDO, "endo"},
    {YVTK_G_ENDP, "endp"},
    {YVTK_G_EQV, "eqv"},
    {YVTK_G_DOTEQV, ".eqv"},
    {YVTK_G_EXTERNAL, "external"},
    {YVTK_G_FACTORIAL, "!"},
    {YVTK_G_FN, "fn"},
    {YVTK_G_GOSUB, "gosub"},
    {YVTK_G_KEYWORD, "keyword"},
    {YVTK_G_LET, "let"},
    {YVTK_G_LOCAL, "local"},
    {YVTK_G_HDIRPROD, "*~"},
    {YVTK_G_DOTNOT, ".not"},
    {YVTK_G_POP, "pop"},
    {YVTK_G_PROC, "proc"},
    {YVTK_G_RETP, "retp"},
    {YVTK_G_SPACE, "<space>"},
    {YVTK_G_UNTIL, "until"},
    {YVTK_G_XOR, "xor"},
    {YVTK_G_DOTXOR, ".xor"},
    {YVTK_G_DOLLAR, "$"},
};

// Scans the first n rows in order and hands out the matching row's text without copying it. Null
// means that the code is not in this table, which lets the caller go on to the next one.
const char *codeInTable(const KeywordRow *table, int n, int code)
{
    for (int i = 0; i < n; ++i)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

} // namespace

const char *SYvTokenName(int code)
{
    // Keywords of the language come first, so the fixed texts need to cover only the codes that
    // this table lacks.
    if (const char *s = codeInTable(g_yvKeywords, kYvKeywordCount, code))
        return s;
    // The loop variable must stay a reference: text is an array inside the row, and with a copied
    // row the returned pointer would dangle once the function returns.
    for (const FixedText &f : kFixedTexts)
        if (f.code == code)
            return f.text;
    // Reached only by codes that neither earlier table holds.
    if (const char *s = codeInTable(g_gaussKeywords, kGaussKeywordCount, code))
        return s;
    // An unknown code still gives a text, so callers can print the result without a null test.
    return "<token>";
}
