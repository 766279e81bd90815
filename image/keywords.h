// Keyword tables of both dialects and their binary search.
#ifndef YV_IMAGE_KEYWORDS_H
#define YV_IMAGE_KEYWORDS_H

#include "yvtokens.h"

// Rows before the "$$$" sentinel in each table.
constexpr int kYvKeywordCount = 36;
constexpr int kGaussKeywordCount = 54;

// A row of the engine's keyword tables (these, the inline functions' and the
// GAUSS commands'): a KeywordEntry with its text held in the row, so that the
// tables hold no pointer for the loader to relocate at every start. A longer
// text does not compile.
struct KeywordRow {
    char text[14];
    int code;
};

// Both tables end with the sentinel row {"$$$", YVTK_NOTOKEN}.
extern const KeywordRow g_yvKeywords[kYvKeywordCount + 1];
extern const KeywordRow g_gaussKeywords[kGaussKeywordCount + 1];

// Binary search of the first n rows of a table sorted by text (byte order);
// the code of the row whose text equals word, else 0.
int IKeywordSearch(const KeywordRow *table, int n, const char *word);

// The same over a whole table, its length found from the sentinel.
int IKeywordFind(const KeywordRow *table, const char *word);

#endif
