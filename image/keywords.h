// Keyword tables of both dialects and their binary search.
#ifndef YV_IMAGE_KEYWORDS_H
#define YV_IMAGE_KEYWORDS_H

#include "yvtokens.h"

// Rows before the "$$$" sentinel in each table.
constexpr int kYvKeywordCount = 36;
constexpr int kGaussKeywordCount = 54;

// Both tables end with the sentinel row {"$$$", YVTK_NOTOKEN}.
extern const KeywordEntry g_yvKeywords[kYvKeywordCount + 1];
extern const KeywordEntry g_gaussKeywords[kGaussKeywordCount + 1];

// Binary search of the first n rows of a table sorted by text (byte order);
// the code of the row whose text equals word, else 0.
int IKeywordSearch(const KeywordEntry *table, int n, const char *word);

// The same over a whole table, its length found from the sentinel.
int IKeywordFind(const KeywordEntry *table, const char *word);

#endif
