// The comb sort of keys with their positions along (index sorts and sorts of
// rows by a column): the same permutation as the engine's comb sort of the
// positions compared by key (base/comb_sort.h), made faster.
#ifndef YV_BASE_KEYED_SORT_H
#define YV_BASE_KEYED_SORT_H

#include <cstdint>

// Sorts keys[lo..hi-1] (no NaN there) ascending and moves pos[lo..hi-1]
// along, with the permutation that combsort::Sort(lo, hi, start, greater,
// swap) gives when greater(a, b) is keys[a] > keys[b] and swap exchanges
// both arrays' elements: equal keys (-0 and +0 among them) end in the
// order of its exchanges. Returns false, with both arrays untouched, when
// memory for the work copy is missing.
bool SortKeysWithPositions(double *keys, int64_t *pos, int lo, int hi, int start);

// The order of rows into which SortmXByColumns(cols, cCols, m, r, c) puts
// the r rows of m: order[i] is the row that comes to place i. The columns
// in cols must lie in m. Returns false when memory for the work copies is
// missing (or r or cCols is below 1).
bool RowOrderByColumns(const int *cols, int cCols, const double *const *m, int r, int64_t *order);

#endif
