// Quicksort into decreasing order that carries a companion vector and the
// rows of a matrix along with the keys (eigenvalues with their vectors,
// singular values with their indices).
#include <utility>

#include "yvdecomp.h"

namespace {

void swapEntries(double *vKey, double *vCompanion, double **mRows, int n, int a, int b)
{
    std::swap(vKey[a], vKey[b]);
    if (vCompanion)
        std::swap(vCompanion[a], vCompanion[b]);
    if (mRows)
        for (int t = 0; t < n; ++t)
            std::swap(mRows[a][t], mRows[b][t]);
}

} // namespace

extern "C" void QSortVecMat(double *vKey, double *vCompanion, double **mRows, int n, int lo, int hi)
{
    // Recursion on the left part, iteration on the right part.
    while (lo < hi) {
        const double pivot = vKey[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        do {
            while (i < n - 1 && vKey[i] > pivot)
                ++i;
            while (j > 0 && pivot > vKey[j])
                --j;
            if (i <= j) {
                if (i != j)
                    swapEntries(vKey, vCompanion, mRows, n, i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j)
            QSortVecMat(vKey, vCompanion, mRows, n, lo, j);
        lo = i;
    }
}
