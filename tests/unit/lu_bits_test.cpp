// The L U decomposition and the inverse built on it give the very bits of
// the reference kernel (lu_reference.cpp), column by column, on every vector
// level the machine has: pivots, factor, the transposed factor kept in the
// work matrix, codes, log-determinant and sign, and the solves and the
// inverse built on them. Sizes lie around the panel
// width of 32 and multiples of 4, below it and across several panels, leave
// every count of columns but 0 beyond a whole vector of 8, cross blocks
// of 256 terms, blocks of 96 rows (with one or two rows left over) and
// blocks of 192 columns (passed by one vector, and by a vector and a few
// columns); the matrices include pivoting ties, exact zeros and signed
// zeros, and singular ones that fail in the middle of a later panel (so that
// the rows of U finished four at a time end in blocks of one, two and three
// rows, with and without the work matrix).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decomp_test_util.h"
#include "lu_reference.h"
#include "numerics/lu_panels.h"
#include "numerics/vector_dispatch.h"
#include "yvkernels.h"
#include "yvlinalg.h"

namespace {

using decomp_test::FirstRowDifference;
using decomp_test::Mat;

enum Kind { kRandom, kTies, kSingular, kZeroColumn };

// An n x n matrix of the kind: uniform in (-1, 1); small integers (ties
// between candidate pivots, exact zeros, products of -0); uniform with one
// column a copy of another, so that a late pivot is below the tolerance;
// uniform with a zero column.
Mat Make(Kind kind, int n, std::mt19937_64 &rng)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> small(-2, 2);
    Mat a(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[i][j] = kind == kTies ? (small(rng) == 0 ? (i % 2 ? -0.0 : 0.0) : small(rng)) : unit(rng);
    if (kind == kSingular && n > 4) {
        const int copy = n - 1 - n / 5; // within a later panel for the larger sizes
        for (int i = 0; i < n; ++i)
            a[i][copy] = a[i][n / 7];
    }
    if (kind == kZeroColumn)
        for (int i = 0; i < n; ++i)
            a[i][n / 2] = 0.0;
    return a;
}

bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

} // namespace

// Every number of panels a group (setLuPanelGroup; 0 the choice by size, two
// panels at these sizes), on the sizes of more than two panels for the
// others: a singular column then fails in the first, a middle and the last
// panel of a group, and groups of more than two finish their rows a panel at
// a time (the later panels' beginnings going on through the prefix sums).
TEST(LuBits, DecompositionsMatchTheReferenceKernelOnEveryVectorLevel)
{
    const int sizes[] = {1, 2, 4, 5, 8, 31, 32, 33, 35, 36, 63, 64, 65, 67, 80, 96, 97, 100, 130, 150, 229, 264, 291};
    const int best = setSimdLevel(-1);
    std::mt19937_64 rng(7);
    for (const int group : {0, 1, 3, 4, 8})
        for (int level = 0; level <= best; ++level) {
            ASSERT_EQ(setSimdLevel(level), level);
            setLuPanelGroup(group);
            for (const int n : sizes)
                for (const Kind kind : {kRandom, kTies, kSingular, kZeroColumn}) {
                    // Past the first block of terms one kind is enough (the
                    // sanitizer build runs this too).
                    if ((n > 200 && kind != kTies) || (group != 0 && n <= 64))
                        continue;
                    const Mat a = Make(kind, n, rng);
                    // 0: pivoting with the work matrix, 1: pivoting without, 2: no pivoting.
                    for (int form = 0; form < 3; ++form) {
                        SCOPED_TRACE("n " + std::to_string(n) + " kind " + std::to_string(kind) + " form " +
                                     std::to_string(form) + " level " + std::to_string(level) + " group " +
                                     std::to_string(group));
                        Mat got(a), want(a), workGot(n, n, 0.5), workWant(n, n, 0.5);
                        std::vector<int> pivGot(n, -1), pivWant(n, -1);
                        double logGot = 0, logWant = 0;
                        int signGot = 9, signWant = 9, codeGot, codeWant;
                        if (form == 2) {
                            codeGot = ILUPdecNoPiv(got.m, n);
                            codeWant = lu_reference::ILUPdecNoPiv(want.m, n);
                        } else {
                            codeGot =
                                ILUPdec(got.m, n, pivGot.data(), &logGot, &signGot, form == 0 ? workGot.m : nullptr);
                            codeWant = lu_reference::ILUPdec(want.m, n, pivWant.data(), &logWant, &signWant,
                                                             form == 0 ? workWant.m : nullptr);
                        }
                        ASSERT_EQ(codeGot, codeWant);
                        if ((kind == kSingular || kind == kZeroColumn) && n > 4 && form < 2) {
                            EXPECT_EQ(codeWant, n + 1) << "the matrix should be singular";
                        }
                        EXPECT_EQ(pivGot, pivWant);
                        EXPECT_TRUE(SameBits(logGot, logWant));
                        EXPECT_EQ(signGot, signWant);
                        EXPECT_EQ(FirstRowDifference(got, want), -1);
                        EXPECT_EQ(FirstRowDifference(workGot, workWant), -1);
                    }
                    // Solves with the factor of the first form for n + 3 right-hand
                    // sides (the blocked solve past 64 rows), and with L and U
                    // apart, L with its own diagonal, as "solvelu" does.
                    if (n > 1) {
                        Mat factor(a);
                        std::vector<int> piv(n);
                        if (lu_reference::ILUPdec(factor.m, n, piv.data(), nullptr, nullptr, nullptr) == 0) {
                            Mat b(n, n + 3);
                            std::uniform_real_distribution<double> unit(-1, 1);
                            for (int i = 0; i < n; ++i)
                                for (int j = 0; j < n + 3; ++j)
                                    b[i][j] = unit(rng);
                            Mat got(b), want(b);
                            LUPsolveEx(factor.m, factor.m, piv.data(), got.m, n, n + 3, 0);
                            lu_reference::LUPsolveEx(factor.m, factor.m, piv.data(), want.m, n, n + 3, 0);
                            EXPECT_EQ(FirstRowDifference(got, want), -1);
                            Mat lower(factor), upper(factor), got2(b), want2(b);
                            for (int i = 0; i < n; ++i)
                                for (int j = 0; j < n; ++j) {
                                    if (j > i)
                                        lower[i][j] = 0.0;
                                    if (j < i)
                                        upper[i][j] = 0.0;
                                }
                            LUsolveEx(lower.m, upper.m, got2.m, n, n + 3, 1, 0);
                            lu_reference::LUsolveEx(lower.m, upper.m, want2.m, n, n + 3, 1, 0);
                            EXPECT_EQ(FirstRowDifference(got2, want2), -1);
                        }
                    }
                    // The inverse, with its log-determinant and sign.
                    Mat got(a), want(a);
                    double logGot = 0, logWant = 0;
                    int signGot = 9, signWant = 9;
                    ASSERT_EQ(iDefaultInvert(got.m, n, &logGot, &signGot),
                              lu_reference::iDefaultInvert(want.m, n, &logWant, &signWant));
                    EXPECT_TRUE(SameBits(logGot, logWant));
                    EXPECT_EQ(signGot, signWant);
                    EXPECT_EQ(FirstRowDifference(got, want), -1);
                }
        }
    setLuPanelGroup(0);
    setSimdLevel(-1);
}

// The product-shaped kernel alone against its plain sums (each partial sum
// from 0.0 in increasing k), at every level: shapes that cross its blocks of
// terms (256, and 1024 for a panel's columns), rows (96, with two left for a
// tile of two; tiles of 6 with one to five left) and columns (192, and
// strips of 32 with one to three vectors left, or a single vector and
// columns left), a panel's width and wider, widths that leave every count
// of columns beyond the last whole 512-bit vector (whose sums the kernel may
// write up to luRowRoom, and not past it), from a column offset that is no
// multiple of anything, and with work memory of just the size it asks for,
// not aligned to a line; and the same sums in two calls, the second going on
// from the first's (kFrom).
TEST(LuBits, PrefixSumsMatchPlainSumsAcrossTheirBlocksOnEveryLevel)
{
    struct Shape {
        int rows, terms, width;
    };
    const Shape shapes[] = {{5, 1028, 32}, {98, 1032, 35},  {32, 516, 203}, {3, 4, 17},   {1, 8, 1},     {7, 260, 56},
                            {11, 12, 24},  {100, 300, 227}, {4, 520, 8},    {9, 256, 64}, {6, 300, 196}, {13, 64, 30},
                            {7, 8, 39},    {2, 20, 229},    {4, 100, 2},    {6, 40, 60},  {12, 256, 188}};
    const int uOff = 5;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    const int best = setSimdLevel(-1);
    for (const Shape &shape : shapes) {
        Mat a(shape.rows, shape.terms), u(shape.terms, uOff + shape.width);
        for (int i = 0; i < shape.rows; ++i)
            for (int k = 0; k < shape.terms; ++k)
                a[i][k] = unit(rng);
        for (int k = 0; k < shape.terms; ++k)
            for (int c = 0; c < uOff + shape.width; ++c)
                u[k][c] = unit(rng);
        // A column past the room the kernel may write, which must stay as it was.
        const int room = luRowRoom(shape.width);
        const size_t rowStride = room + 1, plane = rowStride * shape.rows;
        for (const int np : {1, 4}) {
            std::vector<double> want(np * plane, 0.0);
            for (int q = 0; q < np; ++q)
                for (int r = 0; r < shape.rows; ++r)
                    for (int c = 0; c < shape.width; ++c) {
                        double sum = 0.0;
                        for (int k = q; k < shape.terms; k += np)
                            sum += a[r][k] * u[k][uOff + c];
                        want[q * plane + r * rowStride + c] = sum;
                    }
            for (int level = 0; level <= best; ++level) {
                SCOPED_TRACE("rows " + std::to_string(shape.rows) + " terms " + std::to_string(shape.terms) +
                             " width " + std::to_string(shape.width) + " np " + std::to_string(np) + " level " +
                             std::to_string(level));
                ASSERT_EQ(setSimdLevel(level), level);
                std::vector<double> got(np * plane, 0.0), pack(luPackDoubles(shape.terms, shape.width));
                luPrefixSums(a.m, shape.rows, shape.terms, u.m, uOff, shape.width, np, got.data(), rowStride, plane,
                             pack.data());
                for (size_t i = 0; i < got.size(); ++i) {
                    const int c = static_cast<int>(i % rowStride);
                    if (c < shape.width || c >= room) {
                        ASSERT_TRUE(SameBits(got[i], want[i])) << "element " << i;
                    }
                }
                // The same sums in two calls, the second going on from kFrom:
                // the first and last four terms, the middle, and each side of
                // the blocks of 256 terms.
                for (const int kFrom : {4, shape.terms / 8 * 4, 252, 256, 260, shape.terms - 4}) {
                    if (kFrom <= 0 || kFrom >= shape.terms)
                        continue;
                    SCOPED_TRACE("from " + std::to_string(kFrom));
                    std::vector<double> split(np * plane, 0.0);
                    luPrefixSums(a.m, shape.rows, kFrom, u.m, uOff, shape.width, np, split.data(), rowStride, plane,
                                 pack.data());
                    luPrefixSums(a.m, shape.rows, shape.terms, u.m, uOff, shape.width, np, split.data(), rowStride,
                                 plane, pack.data(), kFrom);
                    for (size_t i = 0; i < split.size(); ++i) {
                        const int c = static_cast<int>(i % rowStride);
                        if (c < shape.width || c >= room) {
                            ASSERT_TRUE(SameBits(split[i], want[i])) << "element " << i;
                        }
                    }
                }
            }
        }
    }
    setSimdLevel(-1);
}

// The transposition kernel at every level: shapes below, at and across the
// blocks of its widest vectors (8 by 8), from and to column offsets that are
// no multiple of anything; the elements of the target it does not own stay
// as they were.
TEST(LuBits, TransposeCopiesEveryElementAndNothingElseOnEveryLevel)
{
    struct Shape {
        int rows, cols;
    };
    const Shape shapes[] = {{1, 1}, {2, 3}, {7, 9}, {8, 8}, {17, 33}, {3, 64}, {64, 5}};
    const int sCol = 3, dCol = 5;
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> unit(-1, 1);
    const int best = setSimdLevel(-1);
    for (const Shape &shape : shapes) {
        Mat src(shape.rows, sCol + shape.cols);
        for (int r = 0; r < shape.rows; ++r)
            for (int c = 0; c < sCol + shape.cols; ++c)
                src[r][c] = unit(rng);
        for (int level = 0; level <= best; ++level) {
            SCOPED_TRACE("rows " + std::to_string(shape.rows) + " cols " + std::to_string(shape.cols) + " level " +
                         std::to_string(level));
            ASSERT_EQ(setSimdLevel(level), level);
            Mat dst(shape.cols, dCol + shape.rows + 2, -7.0), want(shape.cols, dCol + shape.rows + 2, -7.0);
            for (int c = 0; c < shape.cols; ++c)
                for (int r = 0; r < shape.rows; ++r)
                    want[c][dCol + r] = src[r][sCol + c];
            luTranspose(src.m, sCol, dst.m, dCol, shape.rows, shape.cols);
            EXPECT_EQ(FirstRowDifference(dst, want), -1);
        }
    }
    setSimdLevel(-1);
}

// The pivot search at every level against the plain scan (the first index
// whose magnitude is strictly larger than all before it and no smaller than
// any after it): every length up to three of the widest vectors and beyond,
// from offsets inside and across a vector, the largest first, last, tied in
// several lanes and in the tail, signed zeros, NaNs (in lanes, in the tail,
// everywhere) and infinities.
TEST(LuBits, PivotSearchFindsTheFirstLargestOnEveryLevel)
{
    auto plain = [](const std::vector<double> &v, int from, int to) {
        int p = from;
        double largest = -1.0;
        for (int i = from; i < to; ++i)
            if (std::fabs(v[i]) > largest) {
                largest = std::fabs(v[i]);
                p = i;
            }
        return p;
    };
    const double nan = std::nan(""), inf = HUGE_VAL;
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<int> small(-3, 3), kind(0, 9);
    const int best = setSimdLevel(-1);
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (int len = 0; len <= 40; ++len)
            for (const int from : {0, 1, 3, 7}) {
                for (int trial = 0; trial < 12; ++trial) {
                    std::vector<double> v(from + len);
                    for (double &x : v) {
                        const int k = kind(rng);
                        x = k == 0 ? nan : (k == 1 ? -0.0 : small(rng));
                        if (trial == 11)
                            x = nan;
                    }
                    if (trial == 10 && len > 0)
                        v[from + (len - 1) * 7 / 11] = -inf;
                    SCOPED_TRACE("level " + std::to_string(level) + " len " + std::to_string(len) + " from " +
                                 std::to_string(from) + " trial " + std::to_string(trial));
                    EXPECT_EQ(luFirstLargest(v.data(), from, from + len), plain(v, from, from + len));
                }
            }
    }
    setSimdLevel(-1);
}

// The division of a column of L by its pivot at every level against the
// plain quotients: every length to three of the widest vectors' pairs and
// beyond, from offsets inside and across a vector, in place and into
// another array (whose elements outside the range stay as they were), by
// pivots that make quotients overflow, underflow to subnormals and zeros,
// and of signed zeros, infinities and NaNs.
TEST(LuBits, DivideGivesThePlainQuotientsOnEveryLevel)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double pivots[] = {3.0, -0.7, 1e-300, 1e300, -inf, 7e-310};
    const double oddValues[] = {-0.0, 0.0, inf, -inf, nan, 1e308, 4.9e-324, -2.5e-310};
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> kind(0, 11);
    const int best = setSimdLevel(-1);
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (int len = 0; len <= 50; ++len)
            for (const int from : {0, 1, 5, 9})
                for (const double d : pivots)
                    for (const bool inPlace : {true, false}) {
                        const int size = from + len + 3;
                        std::vector<double> src(size), dst(size, -9.0);
                        for (double &x : src) {
                            const int k = kind(rng);
                            x = k < 8 ? oddValues[k] : unit(rng);
                        }
                        std::vector<double> want = inPlace ? src : dst;
                        for (int i = from; i < from + len; ++i)
                            want[i] = src[i] / d;
                        double *out = inPlace ? src.data() : dst.data();
                        luDivide(out, src.data(), from, from + len, d);
                        SCOPED_TRACE("level " + std::to_string(level) + " len " + std::to_string(len) + " from " +
                                     std::to_string(from) + " pivot " + std::to_string(d) +
                                     (inPlace ? " in place" : " apart"));
                        for (int i = 0; i < size; ++i)
                            ASSERT_TRUE(SameBits(out[i], want[i])) << "element " << i;
                    }
    }
    setSimdLevel(-1);
}

// The norm behind the singularity tolerance against the plain one (each
// row's sum of magnitudes in order of columns, the largest of the sums with
// NaN sums passed over): every n to two blocks of eight rows and beyond,
// with rows of NaNs and infinities in the blocks and the rows after them,
// and the largest sum in every row of a block.
TEST(LuBits, SingularityNormIsThePlainLargestRowSum)
{
    auto plain = [](const Mat &a, int n) {
        double norm = 0.0;
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = 0; j < n; ++j)
                s += std::fabs(a[i][j]);
            norm = std::max(norm, s);
        }
        return norm;
    };
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int n = 1; n <= 21; ++n)
        for (int trial = 0; trial < 2 * n + 3; ++trial) {
            Mat a(n, n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    a[i][j] = unit(rng) * (1.0 + 1e-3 * j);
            const int row = trial % n;
            if (trial < n) { // this row's sum the largest
                for (int j = 0; j < n; ++j)
                    a[row][j] *= 3.0;
            } else if (trial == n) {
                a[row][n - 1] = std::nan("");
            } else if (trial == n + 1) {
                a[row][0] = -HUGE_VAL;
            } else if (trial == n + 2) {
                a[n - 1][n / 2] = std::nan("");
                a[0][0] = std::nan("");
            }
            SCOPED_TRACE("n " + std::to_string(n) + " trial " + std::to_string(trial));
            EXPECT_TRUE(SameBits(DGetInvertEpsNorm(a.m, n), DGetInvertEps() * plain(a, n)));
        }
}
