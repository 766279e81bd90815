// Functions whose calls compile to one FNI instruction while the optimiser
// is on: the table is sorted by name and searched by binary search.
#include "compiler/compiler_internal.h"
#include "image/keywords.h"

namespace {

constexpr int kInlineCount = 22;

const KeywordEntry s_Inlinetab[kInlineCount + 1] = {
    {"ceil", 141},  {"columns", 142}, {"cos", 143},   {"densn", 144},  {"exp", 145},          {"fabs", 146},
    {"floor", 147}, {"log", 148},     {"log10", 171}, {"probn", 149},  {"quann", 150},        {"round", 151},
    {"rows", 152},  {"sin", 153},     {"sizec", 161}, {"sizeof", 154}, {"sizer", 162},        {"sqr", 155},
    {"sqrt", 156},  {"tailn", 157},   {"tan", 158},   {"trunc", 159},  {"$$$", YVTK_NOTOKEN},
};

} // namespace

int iInlineCode(const char *name) { return IKeywordSearch(s_Inlinetab, kInlineCount, name); }
