// The scans that the linear-algebra built-ins run over their input: every
// element of a matrix, whose rows lie end to end or not, for a NaN or an
// infinity and for the power of 2 that scales it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stdlib/builtin_args.h"

namespace {

// A rows x cols matrix record over rows of its own (end to end when
// contiguous, else each in a block of its own with a gap after it).
struct Rows {
    std::vector<std::vector<double>> blocks;
    std::vector<double> flat;
    std::vector<double *> rows;
    YvValue v{};
    Rows(int r, int c, bool contiguous)
    {
        if (contiguous) {
            flat.assign(static_cast<size_t>(r) * c, 1.0);
            for (int i = 0; i < r; ++i)
                rows.push_back(flat.data() + static_cast<size_t>(i) * c);
        } else {
            for (int i = 0; i < r; ++i)
                blocks.emplace_back(static_cast<size_t>(c) + 3, 1.0);
            for (auto &b : blocks)
                rows.push_back(b.data());
        }
        v.type = YVT_MATRIX;
        v.w1 = r;
        v.w2 = c;
        v.mat = c > 0 ? rows.data() : nullptr;
    }
};

TEST(BuiltinArgs, ScansFindEveryElementInEitherLayout)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (bool contiguous : {true, false})
        for (int r : {1, 2, 5})
            for (int c : {1, 3, 4, 9}) {
                Rows m(r, c, contiguous);
                EXPECT_FALSE(builtin::AnyNonFinite(&m.v));
                for (int i = 0; i < r; ++i)
                    for (int j = 0; j < c; ++j)
                        for (double x : bad) {
                            m.rows[i][j] = x;
                            EXPECT_TRUE(builtin::AnyNonFinite(&m.v)) << r << "x" << c << " at " << i << "," << j;
                            EXPECT_FALSE(builtin::ScaleOf(&m.v, true).finite)
                                << r << "x" << c << " at " << i << "," << j;
                            m.rows[i][j] = -std::numeric_limits<double>::max();
                            EXPECT_FALSE(builtin::AnyNonFinite(&m.v));
                            // The largest element, wherever it is, sets the power: 2^-1024.
                            builtin::MatrixScale sc = builtin::ScaleOf(&m.v, false);
                            EXPECT_TRUE(sc.finite);
                            EXPECT_EQ(sc.e, -1024) << r << "x" << c << " at " << i << "," << j;
                            m.rows[i][j] = 1.0;
                        }
                if (!contiguous)
                    // What lies past a row is no element.
                    for (auto &b : m.blocks)
                        b[static_cast<size_t>(c)] = std::nan("");
                EXPECT_FALSE(builtin::AnyNonFinite(&m.v));
                EXPECT_TRUE(builtin::ScaleOf(&m.v, true).finite);
                EXPECT_EQ(builtin::ScaleOf(&m.v, true).e, 0);
            }
    // Matrices without elements, with or without rows.
    Rows none(0, 0, true), tall(3, 0, true), wide(0, 3, true);
    for (Rows *m : {&none, &tall, &wide}) {
        EXPECT_FALSE(builtin::AnyNonFinite(&m->v));
        EXPECT_TRUE(builtin::ScaleOf(&m->v, true).finite);
        builtin::FillMatrix(&m->v, 2.0);
    }
}

// The power of 2 that brings the largest element into [0.5, 1), only for
// elements from 2^limit on, or below 2^(-limit-1) when small ones count.
TEST(BuiltinArgs, ScaleExponentOnlyOutsideTheRange)
{
    const int limit = builtin::kMatrixScaleLimit;
    struct Case {
        double big;
        bool small;
        int e;
    } cases[] = {
        {0.0, true, 0},
        {1.0, true, 0},
        {std::ldexp(1.0, limit) * (1 - 0x1p-53), true, 0}, // just below 2^limit
        {std::ldexp(1.0, limit), true, -limit - 1},
        {std::numeric_limits<double>::max(), false, -1024},
        {std::ldexp(1.0, -limit - 1), true, 0},
        {std::ldexp(1.0, -limit - 1) * (1 - 0x1p-53), true, limit + 1},
        {std::ldexp(1.0, -limit - 1) * (1 - 0x1p-53), false, 0}, // small ones left as they are
        {std::numeric_limits<double>::denorm_min(), true, 1073},
        {std::numeric_limits<double>::denorm_min(), false, 0},
    };
    for (const Case &c : cases) {
        const int e = builtin::ScaleExponent(c.big, limit, c.small);
        EXPECT_EQ(e, c.e) << c.big << (c.small ? " small" : "");
        if (e != 0) {
            const double scaled = std::ldexp(c.big, e);
            EXPECT_TRUE(scaled >= 0.5 && scaled < 1) << c.big;
        }
    }
}

TEST(BuiltinArgs, FillMatrixSetsEveryElementOnly)
{
    Rows m(3, 2, false);
    builtin::FillMatrix(&m.v, std::nan(""));
    for (auto &b : m.blocks) {
        EXPECT_TRUE(std::isnan(b[0]) && std::isnan(b[1]));
        EXPECT_EQ(b[2], 1.0);
    }
}

} // namespace
