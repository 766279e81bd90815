// Block transfers of matrix rows in either byte order: the bytes on disk,
// rows apart in memory, blocks larger than one transfer and short files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stdlib/file_internal.h"

namespace {

// The 8 bytes of x in the given order, built from its bits alone.
std::vector<unsigned char> bytesOf(double x, bool big)
{
    // Copying the bits gives an integer whose shifts yield the low byte first on a machine of
    // either byte order, so the expected bytes do not depend on the host. 1.5 has the bits
    // 3FF8000000000000; its top byte 3F lands at index 0 for big and at index 7 for little.
    uint64_t u;
    std::memcpy(&u, &x, 8);
    std::vector<unsigned char> b(8);
    for (int k = 0; k < 8; ++k)
        b[big ? 7 - k : k] = static_cast<unsigned char>(u >> (8 * k));
    return b;
}

TEST(MatrixFileBlocks, RowsRoundTripWithExactBytes)
{
    // The 3 x 70001 cases hold 210003 doubles, or 1680024 bytes; the small ones keep a failure
    // easy to read.
    struct Case {
        int rows, cols;
        bool big, contiguous;
    } cases[] = {
        {3, 2, false, true},     {3, 2, true, true},     {4, 3, false, false},    {4, 3, true, false},
        {3, 70001, false, true}, {3, 70001, true, true}, {2, 70001, true, false}, {1, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << (c.big ? " big" : " little")
                                        << (c.contiguous ? "" : " apart"));
        const size_t n = static_cast<size_t>(c.rows) * c.cols;
        std::vector<double> block(n);
        for (size_t k = 0; k < n; ++k)
            block[k] = (static_cast<double>(k) - 7.25) * (k % 2 ? -1e-3 : 3.5e10);
        // Rows apart in memory are written in reverse order of their place.
        std::vector<std::vector<double>> apart(c.rows);
        std::vector<double *> rows(c.rows);
        for (int i = 0; i < c.rows; ++i) {
            if (c.contiguous) {
                rows[i] = block.data() + static_cast<size_t>(i) * c.cols;
            } else {
                // With 4 rows, row 0 goes to apart[3]. Each row has its own vector, so code that
                // ran on from the end of one row into the next would write wrong values.
                apart[c.rows - 1 - i].assign(block.begin() + static_cast<long>(i) * c.cols,
                                             block.begin() + static_cast<long>(i + 1) * c.cols);
                rows[i] = apart[c.rows - 1 - i].data();
            }
        }
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(WriteDoubleRows(rows.data(), c.rows, c.cols, f, c.big), static_cast<int64_t>(n));
        std::rewind(f);
        // The spare byte lets fread ask for more than the file should hold: a result of exactly n
        // * 8 also shows that nothing was written after the last element.
        std::vector<unsigned char> disk(n * 8 + 1);
        ASSERT_EQ(std::fread(disk.data(), 1, disk.size(), f), n * 8);
        for (size_t k = 0; k < n; ++k)
            ASSERT_EQ(std::memcmp(disk.data() + 8 * k, bytesOf(block[k], c.big).data(), 8), 0) << k;

        // The read above ran into the end of the file; rewind clears that state as well as moving
        // back to the start.
        std::rewind(f);
        std::vector<double> back(n, 0.0);
        std::vector<double *> backRows(c.rows);
        for (int i = 0; i < c.rows; ++i)
            backRows[i] = back.data() + static_cast<size_t>(i) * c.cols;
        EXPECT_EQ(ReadDoubleRows(backRows.data(), c.rows, c.cols, f, c.big), static_cast<int64_t>(n));
        // Comparing bits, not values, also catches a changed sign of zero or rounding.
        EXPECT_EQ(std::memcmp(back.data(), block.data(), n * 8), 0);
        std::fclose(f);
    }
}

TEST(MatrixFileBlocks, ShortFileReadsWholeDoublesOnly)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::vector<unsigned char> one = bytesOf(1.5, true), two = bytesOf(-2, true);
    std::fwrite(one.data(), 1, 8, f);
    std::fwrite(two.data(), 1, 8, f);
    // The file ends 5 bytes into a third double: 21 bytes hold 2 whole ones, and that is the count
    // expected below.
    std::fwrite(one.data(), 1, 5, f);
    std::rewind(f);
    double m[2][2] = {{9, 9}, {9, 9}};
    double *rows[2] = {m[0], m[1]};
    EXPECT_EQ(ReadDoubleRows(rows, 2, 2, f, true), 2);
    EXPECT_EQ(m[0][0], 1.5);
    EXPECT_EQ(m[0][1], -2);
    EXPECT_EQ(m[1][1], 9);
    EXPECT_EQ(ReadDoubleRows(rows, 0, 2, f, true), 0);
    std::fclose(f);
}

} // namespace
