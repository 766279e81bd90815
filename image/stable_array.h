// An array whose records never move when it grows: the address range for
// the largest size is reserved once, and growing only makes more of it
// usable.  Newly usable records are zero bytes.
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
    ~StableArray() { Release(); }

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

    // Zeroes the first count records.
    void Clear(size_t count)
    {
        if (base_ && count > 0)
            std::memset(static_cast<void *>(base_), 0, count * sizeof(T));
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
