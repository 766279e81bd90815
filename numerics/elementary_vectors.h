// exp, log and the normal distribution function over runs of doubles, several
// elements at a time on the vector level of vector_dispatch.h, each element the
// value of the scalar function bit for bit: std::exp, std::log (the C
// library's) and DProbNormal.
#ifndef YV_NUMERICS_ELEMENTARY_VECTORS_H
#define YV_NUMERICS_ELEMENTARY_VECTORS_H

#include <cstdint>

// y[i] = f(x[i]) for i < n; y may be x itself, otherwise the two do not
// overlap.
void expElements(const double *x, double *y, int64_t n);
void logElements(const double *x, double *y, int64_t n);
void probNormalElements(const double *x, double *y, int64_t n);

// One of the above over every element of a rows x cols matrix, from the rows
// of `from` into those of `to` (which may be the same rows): one run when the
// rows of both lie end to end, as the run time's matrices do, else a run per
// row.
void elementsOverMatrix(void (*run)(const double *, double *, int64_t), double *const *from, double *const *to,
                        int rows, int cols);

#endif
