// Work storage of the decompositions: a plain heap array that reports a
// failed allocation as null (never throws) and is freed on every path, and a
// row-pointer matrix owned the same way; and the one report of a kernel that
// cannot have its work memory.
#ifndef YV_NUMERICS_DECOMP_WORK_H
#define YV_NUMERICS_DECOMP_WORK_H

#include <cstddef>
#include <cstdlib>

#include "base/memory_limit.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

// A heap block of count items of `size` bytes, within the memory bound, or
// null.
inline void *DecompAlloc(int count, size_t size)
{
    size_t bytes = 0;
    return YvMemoryFor(count, size, &bytes) ? std::malloc(bytes) : nullptr;
}

// A kernel that cannot have its work memory marks its r x c output missing,
// so that nothing left there passes for a result, and returns
// YV_NO_WORK_MEMORY.
inline int NoWorkMemory(double **m, int r, int c)
{
    MatNaN(m, r, c);
    return YV_NO_WORK_MEMORY;
}

template <typename T>
class DecompWork {
public:
    // n below 1 still gets one element, so that a valid pointer means success.
    explicit DecompWork(int n) : p_(static_cast<T *>(DecompAlloc(n > 0 ? n : 1, sizeof(T)))) { }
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
