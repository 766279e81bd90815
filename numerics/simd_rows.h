// The element-wise row operations, built once for each vector level
// (vector_dispatch.h): every level gives the same bits, since each element
// is computed alone, exactly as written.
#ifndef YV_NUMERICS_SIMD_ROWS_H
#define YV_NUMERICS_SIMD_ROWS_H

#include <vector>

#include "numerics/vector_dispatch.h"

// y[t] = y[t] + x[t] * a for t < n (x and y do not overlap).
void rowAddScaled(double *y, const double *x, double a, int n);

// y[t] = y[t] - (a1 * x1[t] + a2 * x2[t]) for t < n (y overlaps neither).
void rowSubTwoScaled(double *y, const double *x1, double a1, const double *x2, double a2, int n);

// A rotation of rows i and j by (c, s): (y[t], z[t]) = (y c + z s,
// -y s + z c) for the elements t of rows y = i and z = j.
struct RowRotation {
    int i, j;
    double c, s;
};

// Applies the count rotations in their order to the elements t0..t0+len-1
// of the rows they name.
void rowRotateStrip(double *const *rows, const RowRotation *r, int count, int t0, int len);

// Rotations of the rows of a matrix (each `len` long), queued and applied a
// strip of columns at a time: every element still goes through its rotations
// in their order, but the rows a sweep touches stay in cache for the whole
// strip instead of streaming from memory for each rotation. Whatever reads
// the rows flushes first; the destructor flushes too.
class RowRotationQueue {
public:
    RowRotationQueue(double *const *rows, int len) : rows_(rows), len_(len), queue_(kQueued) { }
    ~RowRotationQueue() { flush(); }
    RowRotationQueue(const RowRotationQueue &) = delete;
    RowRotationQueue &operator=(const RowRotationQueue &) = delete;

    void add(int i, int j, double c, double s)
    {
        queue_[count_++] = RowRotation{i, j, c, s};
        if (count_ == kQueued)
            flush();
    }
    void flush()
    {
        for (int t0 = 0; t0 < len_ && count_ > 0; t0 += kStrip)
            rowRotateStrip(rows_, queue_.data(), count_, t0, len_ - t0 < kStrip ? len_ - t0 : kStrip);
        count_ = 0;
    }

private:
    static constexpr int kQueued = 2048;
    static constexpr int kStrip = 64; // elements of each row per pass

    double *const *rows_;
    int len_;
    std::vector<RowRotation> queue_;
    int count_ = 0;
};

#endif
