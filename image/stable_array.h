// An array whose records never move when it grows: the address range for
// the largest size is reserved once, and growing only makes more of it
// usable.  Newly usable records are zero bytes.
//
// The code unit's tables live in such arrays for the whole process, kept
// from one unit to the next. Their range goes back to the system by
// Release() or with the process, not by the destructor: unmapping pages in
// use makes the kernel flush every processor's address translations for
// them, which on a virtual machine costs a short program some 5 % of its
// start, while the end of the process takes the whole address space back at
// once.
#ifndef YV_IMAGE_STABLE_ARRAY_H
#define YV_IMAGE_STABLE_ARRAY_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T>
class StableArray {
public:
    StableArray() = default;
    StableArray(const StableArray &) = delete;
    StableArray &operator=(const StableArray &) = delete;
    ~StableArray() = default;

    bool IsReserved() const { return base_ != nullptr; }
    size_t Reserved() const { return reserved_; }
    T *Data() const { return base_; }

    // Reserves room for at most maxCount records; nothing usable yet.
    bool Reserve(size_t maxCount)
    {
        Release();
        if (maxCount == 0 || maxCount > SIZE_MAX / sizeof(T))
            return false;
        size_t bytes = RoundUp(maxCount * sizeof(T));
        void *p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        base_ = static_cast<T *>(p);
        reserved_ = maxCount;
        mappedBytes_ = bytes;
        return true;
    }

    // Makes the first count records usable; false when they do not fit the
    // reservation or memory runs out.
    bool Grow(size_t count)
    {
        if (count > reserved_)
            return false;
        size_t bytes = RoundUp(count * sizeof(T));
        if (bytes <= usableBytes_)
            return true;
        if (mprotect(reinterpret_cast<char *>(base_) + usableBytes_, bytes - usableBytes_, PROT_READ | PROT_WRITE) != 0)
            return false;
        usableBytes_ = bytes;
        return true;
    }

    // Zeroes every record made usable so far: an array kept from an earlier
    // use is then as a fresh one.
    void ClearUsable()
    {
        if (base_ && usableBytes_ > 0)
            std::memset(static_cast<void *>(base_), 0, usableBytes_);
    }

    void Release()
    {
        if (base_)
            munmap(base_, mappedBytes_);
        base_ = nullptr;
        reserved_ = mappedBytes_ = usableBytes_ = 0;
    }

private:
    static size_t RoundUp(size_t bytes)
    {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }

    T *base_ = nullptr;
    size_t reserved_ = 0;
    size_t mappedBytes_ = 0;
    size_t usableBytes_ = 0;
};

#endif
