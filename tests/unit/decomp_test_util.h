// Helpers of the decomposition tests: owned row-pointer matrices made from
// nested lists, and the reference values computed by
// tests/data/decomp/gen_reference.py.
#ifndef YV_TESTS_DECOMP_TEST_UTIL_H
#define YV_TESTS_DECOMP_TEST_UTIL_H

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_data.h"
#include "yvmatrix.h"

namespace decomp_test {

// A row-pointer matrix owned by the test.
struct Mat {
    int r = 0, c = 0;
    double **m = nullptr;
    Mat() = default;
    Mat(int rows, int cols, double fill = 0.0) : r(rows), c(cols), m(MatAllocBlock(rows, cols))
    {
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                m[i][j] = fill;
    }
    Mat(std::initializer_list<std::initializer_list<double>> rows)
        : Mat(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()))
    {
        int i = 0;
        for (const auto &row : rows) {
            int j = 0;
            for (double x : row)
                m[i][j++] = x;
            ++i;
        }
    }
    Mat(const Mat &o) : Mat(o.r, o.c)
    {
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                m[i][j] = o.m[i][j];
    }
    Mat &operator=(const Mat &) = delete;
    ~Mat() { MatFreeBlock(m); }
    double *operator[](int i) const { return m[i]; }
    Mat t() const
    {
        Mat x(c, r);
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                x.m[j][i] = m[i][j];
        return x;
    }
};

// Deterministic values in (-1, 1) from `seed`; `salt` picks another series.
inline void FillUniform(const Mat &a, unsigned seed, unsigned salt = 1)
{
    unsigned s = seed * 2654435761u + salt;
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < a.c; ++j) {
            s = s * 1664525u + 1013904223u;
            a[i][j] = (double(s >> 8) / double(1u << 24)) * 2 - 1;
        }
}

inline Mat Mul(const Mat &a, const Mat &b)
{
    Mat x(a.r, b.c);
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < b.c; ++j) {
            double s = 0.0;
            for (int k = 0; k < a.c; ++k)
                s += a[i][k] * b[k][j];
            x[i][j] = s;
        }
    return x;
}

inline double MaxAbsDiff(const Mat &a, const Mat &b)
{
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.c, b.c);
    double d = 0.0;
    for (int i = 0; i < a.r && i < b.r; ++i)
        for (int j = 0; j < a.c && j < b.c; ++j) {
            const double e = a[i][j] - b[i][j];
            d = std::max(d, e < 0 ? -e : e);
        }
    return d;
}

// The first row in which two matrices of one shape differ in any bit, or -1.
inline int FirstRowDifference(const Mat &x, const Mat &y)
{
    for (int i = 0; i < x.r; ++i)
        if (std::memcmp(x[i], y[i], sizeof(double) * x.c) != 0)
            return i;
    return -1;
}

inline Mat Identity(int n)
{
    Mat x(n, n);
    for (int i = 0; i < n; ++i)
        x[i][i] = 1.0;
    return x;
}

// The reference blocks of YV_TEST_DATA_DIR/path as matrices.
inline std::map<std::string, Mat> ReadRefMats(const std::string &path)
{
    std::map<std::string, Mat> mats;
    for (const auto &[name, b] : yvtest::ReadRefBlocks(path)) {
        Mat &m = mats.try_emplace(name, b.rows, b.cols).first->second;
        for (int i = 0; i < b.rows; ++i)
            for (int j = 0; j < b.cols; ++j)
                m[i][j] = b.values[static_cast<size_t>(i) * b.cols + j];
    }
    return mats;
}

// The matrix called name; a test failure and a 1 by 1 zero when there is none.
inline const Mat &FindRefMat(const std::map<std::string, Mat> &mats, const std::string &name)
{
    static const Mat empty(1, 1);
    return yvtest::FindRefBlock(mats, name, empty);
}

// The blocks of tests/data/decomp/reference.txt, read once.
inline const Mat &Ref(const std::string &name)
{
    static const std::map<std::string, Mat> blocks = ReadRefMats("decomp/reference.txt");
    return FindRefMat(blocks, name);
}

} // namespace decomp_test

#endif
