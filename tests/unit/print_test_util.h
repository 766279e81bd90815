// Helpers for the printing tests: a sink that collects text in memory and
// matrices over the test's own storage.
#ifndef YV_TESTS_PRINT_TEST_UTIL_H
#define YV_TESTS_PRINT_TEST_UTIL_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "stdlib/print_internal.h"
#include "test_values.h"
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

using yvtest::ArrView;
using yvtest::Dbl;
using yvtest::Int;
using yvtest::SharedStr;

} // namespace printtest

#endif
