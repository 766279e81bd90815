// The ascending distinct values of a set of doubles, missing values (NaN)
// dropped: what `unique` returns.
#ifndef YV_NUMERICS_DISTINCT_VALUES_H
#define YV_NUMERICS_DISTINCT_VALUES_H

// From this many elements SortDistinctDropNaN sorts by radix and needs its
// scratch block.
constexpr int kDistinctRadixFrom = 1 << 17;

// Sorts v[0..n-1] ascending with the missing values dropped and keeps the
// first of each run of equal values (by ==, so one of -0 and +0): returns
// the count k of distinct values, then at v[0..k-1]. The values and bits
// are those of SortDoublesDropNaN (numerics/element_runs.h) followed by
// that pass, whichever way the sort runs. From kDistinctRadixFrom elements
// on, scratch is room for n doubles (its contents are lost); below, it may
// be null.
int SortDistinctDropNaN(double *v, int n, double *scratch);

#endif
