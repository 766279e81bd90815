// Work storage of the decompositions: a plain heap array that reports a
// failed allocation as null (never throws) and is freed on every path, and a
// row-pointer matrix owned the same way.
#ifndef YV_NUMERICS_DECOMP_WORK_H
#define YV_NUMERICS_DECOMP_WORK_H

#include <cstddef>
#include <cstdlib>

#include "yvmatrix.h"

template <typename T>
class DecompWork {
public:
    // n below 1 still gets one element, so that a valid pointer means success.
    explicit DecompWork(int n) : p_(static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)))) { }
    ~DecompWork() { std::free(p_); }
    DecompWork(const DecompWork &) = delete;
    DecompWork &operator=(const DecompWork &) = delete;
    T *get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T &operator[](int i) const { return p_[i]; }

private:
    T *p_;
};

class DecompBlock {
public:
    DecompBlock(int r, int c) : m_(MatAllocBlock(r, c)) { }
    ~DecompBlock() { MatFreeBlock(m_); }
    DecompBlock(const DecompBlock &) = delete;
    DecompBlock &operator=(const DecompBlock &) = delete;
    double **get() const { return m_; }
    explicit operator bool() const { return m_ != nullptr; }

private:
    double **m_;
};

#endif
