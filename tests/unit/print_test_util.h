// Helpers for the printing tests: a sink that collects text in memory, and
// matrices and arrays made from initialiser lists.
#ifndef YV_TESTS_PRINT_TEST_UTIL_H
#define YV_TESTS_PRINT_TEST_UTIL_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "stdlib/print_internal.h"
#include "yvvalue.h"

namespace printtest {

// A buffer sink large enough for any test text.
class TextSink {
public:
    explicit TextSink(int capacity = 1 << 16) : buffer_(static_cast<size_t>(capacity) + 1, '\0')
    {
        yvsetbuffer(&sink_, nullptr, buffer_.data(), capacity, 0, nullptr);
    }
    PrintSink *operator&() { return &sink_; }
    PrintSink *get() { return &sink_; }
    std::string Text() const { return std::string(sink_.start, sink_.write); }

private:
    std::vector<char> buffer_;
    PrintSink sink_{};
};

// A row-pointer matrix over its own storage.
class TestMatrix {
public:
    TestMatrix(int rows, int cols, std::initializer_list<double> values) : rows_(rows), cols_(cols), data_(values)
    {
        data_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        for (int i = 0; i < rows; ++i)
            ptrs_.push_back(data_.data() + static_cast<size_t>(i) * static_cast<size_t>(cols));
    }
    double **rows() { return ptrs_.empty() ? nullptr : ptrs_.data(); }
    int r() const { return rows_; }
    int c() const { return cols_; }
    // A matrix value that shares this storage (it does not own it).
    YvValue Value()
    {
        YvValue v{};
        v.type = YVT_MATRIX;
        v.w1 = rows_;
        v.w2 = cols_;
        v.mat = rows();
        return v;
    }

private:
    int rows_, cols_;
    std::vector<double> data_;
    std::vector<double *> ptrs_;
};

inline YvValue IntVal(int i)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = i;
    return v;
}

inline YvValue DoubleVal(double d)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    v.d = d;
    return v;
}

// A string value that shares the text (it does not own it).
inline YvValue StrVal(const char *s)
{
    YvValue v{};
    v.type = YVT_STRING;
    v.w1 = static_cast<int32_t>(std::strlen(s));
    v.str = const_cast<char *>(s);
    return v;
}

// An array value over caller-kept elements (it does not own them).
inline YvValue ArrayVal(std::vector<YvValue> &elements)
{
    YvValue v{};
    v.type = YVT_ARRAY;
    v.w1 = static_cast<int32_t>(elements.size());
    v.arr = elements.empty() ? nullptr : elements.data();
    return v;
}

} // namespace printtest

#endif
