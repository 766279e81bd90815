// Functions whose calls compile to one FNI instruction while the optimiser
// is on: the table is sorted by name and searched by binary search.
#include "compiler/compiler_internal.h"
#include "image/keywords.h"
#include "yvtokens.h"

namespace {

constexpr int kInlineCount = 22;

const KeywordRow s_Inlinetab[kInlineCount + 1] = {
    {"ceil", YVFN_CEIL},   {"columns", YVFN_COLUMNS}, {"cos", YVFN_COS},     {"densn", YVFN_DENSN},
    {"exp", YVFN_EXP},     {"fabs", YVFN_FABS},       {"floor", YVFN_FLOOR}, {"log", YVFN_LOG},
    {"log10", YVFN_LOG10}, {"probn", YVFN_PROBN},     {"quann", YVFN_QUANN}, {"round", YVFN_ROUND},
    {"rows", YVFN_ROWS},   {"sin", YVFN_SIN},         {"sizec", YVFN_SIZEC}, {"sizeof", YVFN_SIZEOF},
    {"sizer", YVFN_SIZER}, {"sqr", YVFN_SQR},         {"sqrt", YVFN_SQRT},   {"tailn", YVFN_TAILN},
    {"tan", YVFN_TAN},     {"trunc", YVFN_TRUNC},     {"$$$", YVTK_NOTOKEN},
};

} // namespace

int iInlineCode(const char *name) { return IKeywordSearch(s_Inlinetab, kInlineCount, name); }

const char *SInlineName(int i) { return i >= 0 && i < kInlineCount ? s_Inlinetab[i].text : nullptr; }
