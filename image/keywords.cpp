// Keyword tables of the language and of the GAUSS dialect.
#include "image/keywords.h"

#include <cstring>

// Turns reserved words of two dialects into token codes. IKeywordFind counts a table's rows up to
// the sentinel and passes that count to IKeywordSearch, the binary search that does the matching.
// Both tables have to stay in ascending byte order, a prefix before its longer word ("do" before
// "double"), or words that are present can be missed. The "$$$" row breaks that order, since "$"
// sorts below "." and the letters, so it must stay outside the searched count.
const KeywordRow g_yvKeywords[kYvKeywordCount + 1] = {
    {"array", YVTK_ARRAY},
    {"break", YVTK_BREAK},
    {"case", YVTK_CASE},
    {"char", YVTK_CHAR},
    {"class", YVTK_CLASS},
    {"const", YVTK_CONST},
    {"continue", YVTK_CONTINUE},
    {"decl", YVTK_DECL},
    {"default", YVTK_DEFAULT},
    {"delete", YVTK_DELETE},
    {"do", YVTK_DO},
    {"double", YVTK_DOUBLE},
    {"else", YVTK_ELSE},
    {"enum", YVTK_ENUM},
    {"extern", YVTK_EXTERN},
    {"for", YVTK_FOR},
    {"goto", YVTK_GOTO},
    {"if", YVTK_IF},
    {"inline", YVTK_INLINE},
    {"int", YVTK_INT},
    {"matrix", YVTK_MATRIX},
    {"namespace", YVTK_NAMESPACE},
    {"new", YVTK_NEW},
    {"operator", YVTK_OPERATOR},
    {"protected", YVTK_PROTECTED},
    {"public", YVTK_PUBLIC},
    {"return", YVTK_RETURN},
    {"short", YVTK_SHORT},
    {"static", YVTK_STATIC},
    {"string", YVTK_STRING},
    {"struct", YVTK_STRUCT},
    {"switch", YVTK_SWITCH},
    {"switch_single", YVTK_SWITCH_SINGLE},
    {"this", YVTK_THIS},
    {"virtual", YVTK_VIRTUAL},
    {"while", YVTK_WHILE},
    {"$$$", YVTK_NOTOKEN},
};

// The rows that begin with "." are matched by the GAUSS operator routine, not
// by the word lookup; they are here to give those codes their names.
const KeywordRow g_gaussKeywords[kGaussKeywordCount + 1] = {
    {".*.", YVTK_KRON},
    {".and", YVTK_DOTANDAND},
    {".eq", YVTK_DOTEQ},
    {".eqv", YVTK_G_DOTEQV},
    {".ge", YVTK_DOTGE},
    {".gt", YVTK_DOTGT},
    {".le", YVTK_DOTLE},
    {".lt", YVTK_DOTLT},
    {".ne", YVTK_DOTNE},
    {".not", YVTK_G_DOTNOT},
    {".or", YVTK_DOTOROR},
    {".xor", YVTK_G_DOTXOR},
    {"and", YVTK_ANDAND},
    {"break", YVTK_BREAK},
    {"call", YVTK_G_CALL},
    {"continue", YVTK_CONTINUE},
    {"dataloop", YVTK_G_DATALOOP},
    {"declare", YVTK_G_DECLARE},
    {"do", YVTK_DO},
    {"else", YVTK_ELSE},
    {"elseif", YVTK_G_ELSEIF},
    {"endata", YVTK_G_ENDATA},
    {"endfor", YVTK_G_ENDFOR},
    {"endif", YVTK_G_ENDIF},
    {"endo", YVTK_G_ENDO},
    {"endp", YVTK_G_ENDP},
    {"eq", YVTK_EQ},
    {"eqv", YVTK_G_EQV},
    {"external", YVTK_G_EXTERNAL},
    {"fn", YVTK_G_FN},
    {"for", YVTK_FOR},
    {"ge", YVTK_GE},
    {"gosub", YVTK_G_GOSUB},
    {"goto", YVTK_GOTO},
    {"gt", YVTK_GT},
    {"if", YVTK_IF},
    {"keyword", YVTK_G_KEYWORD},
    {"le", YVTK_LE},
    {"let", YVTK_G_LET},
    {"local", YVTK_G_LOCAL},
    {"lt", YVTK_LT},
    {"matrix", YVTK_MATRIX},
    {"ne", YVTK_NE},
    {"new", YVTK_NEW},
    {"not", YVTK_NOT},
    {"or", YVTK_OROR},
    {"pop", YVTK_G_POP},
    {"proc", YVTK_G_PROC},
    {"retp", YVTK_G_RETP},
    {"return", YVTK_RETURN},
    {"string", YVTK_STRING},
    {"until", YVTK_G_UNTIL},
    {"while", YVTK_WHILE},
    {"xor", YVTK_G_XOR},
    {"$$$", YVTK_NOTOKEN},
};

// A match, if there is one, stays inside lo..hi while each probe narrows that span. Looking for
// "do" in the 36 rows of g_yvKeywords probes 17 "if", 8 "default", 12 "else" and then 10 "do".
int IKeywordSearch(const KeywordRow *table, int n, const char *word)
{
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        // Most probes differ in the first byte: no call for those.
        int c = static_cast<unsigned char>(word[0]) - static_cast<unsigned char>(table[mid].text[0]);
        // The first bytes were compared as unsigned char because strcmp orders bytes that way;
        // both tests must agree on the order or the search could turn the wrong way.
        if (c == 0)
            c = std::strcmp(word, table[mid].text);
        if (c == 0)
            return table[mid].code;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // An n of 0 ends here without a probe.
    return 0;
}

// The walk to the sentinel is repeated on each call and has no other bound, so a table without
// "$$$" would be read past its end.
int IKeywordFind(const KeywordRow *table, const char *word)
{
    int n = 0;
    while (std::strcmp(table[n].text, "$$$") != 0)
        ++n;
    return IKeywordSearch(table, n, word);
}
