// What the matrix products and the L U decomposition's sums share: the
// order in which a dot product's four partial sums are combined, and the
// tile that runs many such sums side by side in vector registers.
//
// A dot product of more than four terms is summed in four partial sums: p0
// takes the terms 4m and those left after the last whole four, p1..p3 the
// terms 4m+1..4m+3, and the four are combined as ((p2 + p1) + p3) + p0.
// Every product, decomposition and solve that sums this way gives its bits
// through this one rule (fourSums), at every vector level.
#ifndef YV_NUMERICS_PRODUCT_TILE_H
#define YV_NUMERICS_PRODUCT_TILE_H

#include <cstring>

#include "numerics/vector_dispatch.h"

// sum = ((p2 + p1) + p3) + p0, for doubles or vectors of them.
template <class T>
inline __attribute__((always_inline)) void fourSums(T &sum, const T &p0, const T &p1, const T &p2, const T &p3)
{
    sum = ((p2 + p1) + p3) + p0;
}

inline double fourSums(double p0, double p1, double p2, double p3)
{
    double sum;
    fourSums<double>(sum, p0, p1, p2, p3);
    return sum;
}

// The tile: for terms t from t0 to t1 - 1 (t1 - t0 a multiple of NP), term
// t of row r (a(r, t), a double) times the NV vectors of W columns at b(t)
// into the partial sum acc[(t - t0) % NP][r][v] (acc: NP planes of sums): RA rows by NV W columns of
// separate sums, the columns across the lanes, so that no lane adds terms of
// two sums and none needs a reduction. Each multiply and add stays apart
// (nothing is contracted in this build): every sum has the bits of the
// scalar one. With Keep, the NV vectors of a term are read once for all the
// rows and held in registers (keepInRegisters).
template <int W, int NP, int RA, int NV, bool Keep, class A, class B>
inline __attribute__((always_inline)) void tileTerms(Vec<W> (*acc)[RA][NV], int t0, int t1, A a, B b)
{
    for (int t = t0; t < t1; t += NP) {
#pragma GCC unroll 16
        for (int q = 0; q < NP; ++q) {
            const double *bt = b(t + q);
            Vec<W> bv[NV];
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                std::memcpy(&bv[v], bt + v * W, sizeof(Vec<W>));
            if constexpr (Keep)
                keepInRegisters(bv);
#pragma GCC unroll 16
            for (int r = 0; r < RA; ++r) {
                const double x = a(r, t + q);
#pragma GCC unroll 16
                for (int v = 0; v < NV; ++v)
                    acc[q][r][v] += x * bv[v];
            }
        }
    }
}

#endif
