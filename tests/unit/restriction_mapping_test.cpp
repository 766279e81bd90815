// Mappings between free and full parameters, and the Jacobians of
// restrictions and tests against central finite differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "restriction_test_util.h"

namespace {

// Compiles short restriction texts and checks the maps between free and full parameters, and the
// Jacobians built on them, against known values or central differences. Compiled owns the codes of
// one text and gives the number of free parameters, which sizes the vectors and the Matrix that a
// call fills. Matrix is one contiguous block with a table of row pointers, because the mapping
// functions take double ** matrices. Its cells start at -99, so an entry that a call leaves
// unwritten fails the comparison. Jacobian rows stand for free parameters or tests, columns for
// full parameters.
struct Matrix {
    int r, c;
    std::vector<double> data;
    std::vector<double *> rows;
    Matrix(int rows_, int cols) : r(rows_), c(cols), data(static_cast<size_t>(rows_) * cols, -99.0), rows(rows_)
    {
        // Row i starts at element i * c: in a 3 by 4 matrix row 2 starts at element 8.
        for (int i = 0; i < r; ++i)
            rows[i] = data.data() + static_cast<size_t>(i) * c;
    }
    double **m() { return rows.data(); }
    double &operator()(int i, int j) { return rows[i][j]; }
};

// Owns the codes from construction to destruction and hands the same parameter count to both
// calls. Use it in place: a copy would pass the same codes to FreeRestrictionsCode a second time.
struct Compiled {
    RestrictionCode *codes;
    int cPar, cFree = 0;
    Compiled(const char *text, int n) : cPar(n)
    {
        // The compiler may hand back a buffer here, which the caller releases. Starting from null
        // keeps the free harmless if nothing is set.
        double *start = nullptr;
        int cStart = 0;
        codes = CompileParamRestrictions(&cFree, n, &start, &cStart, text);
        std::free(start);
    }
    ~Compiled() { FreeRestrictionsCode(codes, cPar); }
};

TEST(RestrictionMapping, FourParametersSumToOne)
{
    Compiled c("&3 = 1 - &0 - &1 - &2;", 4);
    ASSERT_NE(c.codes, nullptr);
    ASSERT_EQ(c.cFree, 3);
    const double vFree[] = {0.2, 0.3, 0.1};
    double vFull[4] = {};
    // The free values fill &0 to &2 in order, and the restriction gives &3 = 1 - 0.2 - 0.3 - 0.1 =
    // 0.4.
    EXPECT_EQ(IMapToUnConstrained(vFull, 4, vFree, 3, c.codes), 3);
    const double expected[] = {0.2, 0.3, 0.1, 0.4};
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(vFull[k], expected[k]);

    Matrix J(3, 4);
    double vFull2[4] = {};
    ASSERT_EQ(FAnalyticalJacobian(3, vFree, J.m(), 4, vFull2, c.codes), 1);
    // A free parameter has slope 1 in itself and 0 in the other free ones. The sum restriction
    // gives &3 slope -1 in each, at any point.
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(J(j, k), j == k ? 1 : 0);
        EXPECT_EQ(J(j, 3), -1);
    }
    EXPECT_DOUBLE_EQ(vFull2[3], 0.4);

    double back[3] = {};
    EXPECT_EQ(IMapToConstrained(vFull, 4, back, 3, c.codes), 3);
    // Compared exactly: the way out and back must not round the free values.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(back[j], vFree[j]);
    // A free count of 0 maps nothing and returns 0, and a missing Jacobian or missing values make
    // FAnalyticalJacobian return 0 as well.
    EXPECT_EQ(IMapToConstrained(vFull, 4, back, 0, c.codes), 0);
    EXPECT_EQ(FAnalyticalJacobian(3, vFree, nullptr, 4, nullptr, c.codes), 0);
}

TEST(RestrictionMapping, ChainedRestrictionDifferentiatesThroughTheChain)
{
    // With &0 = x the chain gives &2 = (2x)^2 = 4x^2, so its slope is 2 * 2x * 2 = 8x. At x = 2.5
    // that is a value of 25 and a slope of 20.
    Compiled c("&1 = 2 * &0; &2 = &1 ^ 2;", 3);
    ASSERT_EQ(c.cFree, 1);
    for (double x : {1.0, -0.75, 2.5}) {
        Matrix J(1, 3);
        double vFull[3];
        ASSERT_EQ(FAnalyticalJacobian(1, &x, J.m(), 3, vFull, c.codes), 1);
        EXPECT_EQ(J(0, 0), 1);
        EXPECT_EQ(J(0, 1), 2);
        EXPECT_DOUBLE_EQ(J(0, 2), 8 * x);
        EXPECT_DOUBLE_EQ(vFull[2], 4 * x * x);
    }
    double one = 1, vFull[3];
    IMapToUnConstrained(vFull, 3, &one, 1, c.codes);
    EXPECT_EQ(vFull[0], 1);
    EXPECT_EQ(vFull[1], 2);
    EXPECT_EQ(vFull[2], 4);
}

TEST(RestrictionMapping, PowerDerivativeAtAZeroBase)
{
    // The slope 2 * &0 is 0 here. A rule that goes through log(&0) would meet 0 times infinity and
    // give NaN, so the zero base needs its own treatment.
    Compiled square("&1 = &0^2;", 2);
    double zero = 0;
    Matrix J(1, 2);
    ASSERT_EQ(FAnalyticalJacobian(1, &zero, J.m(), 2, nullptr, square.codes), 1);
    EXPECT_EQ(J(0, 1), 0);

    // A root at zero has an infinite slope in its base, and none in the
    // parameter it does not depend on.
    Compiled root("&1 = &0^0.5 + &2 + 2^&2;", 3);
    // The free parameters are &0 and &2, so the second value is &2 = 1. Its slope is 1 + 2^1 * log
    // 2, about 2.386, and the infinite slope of the root must not leak into it as NaN.
    const double vFree[] = {0, 1};
    Matrix K(2, 3);
    ASSERT_EQ(FAnalyticalJacobian(2, vFree, K.m(), 3, nullptr, root.codes), 1);
    EXPECT_EQ(K(0, 1), INFINITY);
    EXPECT_DOUBLE_EQ(K(1, 1), 1 + 2 * std::log(2.0));
}

// Central differences of the map from free to full parameters.
Matrix NumericJacobian(const Compiled &c, std::vector<double> vFree)
{
    Matrix J(c.cFree, c.cPar);
    std::vector<double> up(c.cPar), down(c.cPar);
    for (int j = 0; j < c.cFree; ++j) {
        // The step grows with x above 1 and stays at 1e-6 below it, so that x + h and x - h remain
        // distinct for large x.
        double x = vFree[j], h = 1e-6 * std::max(1.0, std::fabs(x));
        vFree[j] = x + h;
        IMapToUnConstrained(up.data(), c.cPar, vFree.data(), c.cFree, c.codes);
        vFree[j] = x - h;
        IMapToUnConstrained(down.data(), c.cPar, vFree.data(), c.cFree, c.codes);
        // Put back before the next round, so that one parameter at a time is off its point.
        vFree[j] = x;
        for (int k = 0; k < c.cPar; ++k)
            J(j, k) = (up[k] - down[k]) / (2 * h);
    }
    // The row pointers survive the return, since the matrix is built in place or its vectors move
    // with their buffers. A plain copy would keep pointing into the source's data.
    return J;
}

// The tolerance is absolute for entries up to 1 and relative above: a numeric slope of 50 may
// differ by 5e-5.
void ExpectNear(Matrix &analytic, Matrix &numeric, const std::string &what)
{
    for (int i = 0; i < analytic.r; ++i)
        for (int k = 0; k < analytic.c; ++k) {
            double a = analytic(i, k), n = numeric(i, k);
            EXPECT_NEAR(a, n, 1e-6 * std::max(1.0, std::fabs(n))) << what << " entry " << i << "," << k;
        }
}

TEST(RestrictionMapping, JacobiansMatchCentralDifferencesAtRandomPoints)
{
    struct Case {
        const char *text;
        int cPar;
    };
    // The third text leaves &4 unmentioned, so it counts as free with a slope in itself alone. The
    // fifth fixes &0 to a constant, whose column must be all zero.
    const Case cases[] = {
        {"&3 = 1 - &0 - &1 - &2;", 4},
        {"&1 = 2 * &0; &2 = &1 ^ 2;", 3},
        {"&1 = &0 * &2 / (1 + &2 ^ 2); &3 = -&1 ^ 3 + &0 ^ &2;", 5},
        {"&4 = &0 / &1 - &2 * &3; &5 = (&4 - &0) ^ 2 / &3; &6 = 2 ^ &5 * -&1;", 7},
        {"&0 = 1.5; &2 = &1 ^ 0.5 * &3 ^ -1.5 + 3.d-1 * &1;", 4},
        {"&1 = &0 ^ 2 ^ 0.5 - +&2; &3 = ((&1 + &0) * (&1 - &0)) / &2;", 4},
    };
    std::mt19937 random(20261212);
    // Points from 0.5 to 2 keep the free parameters used as divisors or as bases of fractional
    // powers away from zero and negative values. The fixed seed makes a failure repeatable.
    std::uniform_real_distribution<double> point(0.5, 2.0);
    for (const Case &c : cases) {
        Compiled compiled(c.text, c.cPar);
        ASSERT_NE(compiled.codes, nullptr) << c.text << GetRestrError();
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<double> vFree(compiled.cFree);
            for (double &x : vFree)
                x = point(random);
            Matrix analytic(compiled.cFree, c.cPar);
            ASSERT_EQ(FAnalyticalJacobian(compiled.cFree, vFree.data(), analytic.m(), c.cPar, nullptr, compiled.codes),
                      1);
            Matrix numeric = NumericJacobian(compiled, vFree);
            ExpectNear(analytic, numeric, c.text);
        }
    }
}

TEST(RestrictionMapping, TestJacobiansMatchCentralDifferencesAtRandomPoints)
{
    const char text[] = "&0 - &1 = 0; &2 = 0; &0 * &3 ^ 2 - &1 / &2 = 0; (&3 + 1) ^ &0 - -&2 = 0;";
    const int cPar = 4;
    int unused = -1;
    RestrictionCode *codes = CompileTestRestrictions(&unused, cPar, text);
    ASSERT_NE(codes, nullptr) << GetRestrError();
    // The compile call gives back the parameters left over after the tests. Four tests on four
    // parameters leave 0.
    const int cTests = cPar - unused;
    ASSERT_EQ(cTests, 4);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> point(0.5, 2.0);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<double> vPar(cPar);
        for (double &x : vPar)
            x = point(random);
        Matrix analytic(cTests, cPar), numeric(cTests, cPar);
        std::vector<double> values(cTests), up(cTests), down(cTests), direct(cTests);
        ASSERT_EQ(FTestAnalyticalJacobian(cTests, values.data(), analytic.m(), cPar, vPar.data(), codes), 1);
        EXPECT_EQ(IMapRestrictions(direct.data(), cTests, vPar.data(), cPar, codes), cTests);
        // Exact equality: the values written along with the Jacobian must be those of the plain
        // evaluation.
        EXPECT_EQ(values, direct);
        for (int k = 0; k < cPar; ++k) {
            double x = vPar[k], h = 1e-6 * std::max(1.0, std::fabs(x));
            vPar[k] = x + h;
            IMapRestrictions(up.data(), cTests, vPar.data(), cPar, codes);
            vPar[k] = x - h;
            IMapRestrictions(down.data(), cTests, vPar.data(), cPar, codes);
            vPar[k] = x;
            for (int r = 0; r < cTests; ++r)
                numeric(r, k) = (up[r] - down[r]) / (2 * h);
        }
        ExpectNear(analytic, numeric, text);
    }
    EXPECT_EQ(FTestAnalyticalJacobian(cTests, nullptr, nullptr, cPar, nullptr, codes), 0);
    FreeRestrictionsCode(codes, cPar);
}

TEST(RestrictionMapping, ScoreAndHessianMoveToTheFreeSpace)
{
    Compiled c("&1 = 2 * &0; &3 = &0 * &2;", 4);
    ASSERT_EQ(c.cFree, 2);
    // The full vector is {1.5, 3, -2, -3}, which makes the Jacobian rows {1, 2, 0, -2} and {0, 0,
    // 1, 1.5}. The free score is then 1 + 4 - 8 = -3 and 3 + 6 = 9.
    const double vFree[] = {1.5, -2};
    Matrix J(2, 4);
    ASSERT_EQ(FAnalyticalJacobian(2, vFree, J.m(), 4, nullptr, c.codes), 1);

    const double score[] = {1, 2, 3, 4};
    Matrix H(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            H(i, k) = 1.0 / (1 + i + k);
    double scoreFree[2], vFull[4];
    Matrix HFree(2, 2);
    ASSERT_EQ(FAnalyticalDerivatives(2, vFree, scoreFree, HFree.m(), 4, vFull, score, H.m(), c.codes), 1);
    EXPECT_DOUBLE_EQ(vFull[3], -3);
    for (int a = 0; a < 2; ++a) {
        double s = 0;
        for (int k = 0; k < 4; ++k)
            s += score[k] * J(a, k);
        EXPECT_DOUBLE_EQ(scoreFree[a], s);
        // The expected Hessian is J H J' alone. The cross derivative of &3 = &0 * &2 adds no term
        // of its own.
        for (int b = 0; b < 2; ++b) {
            double h = 0;
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 4; ++k)
                    h += J(a, i) * H(i, k) * J(b, k);
            EXPECT_NEAR(HFree(a, b), h, 1e-12);
        }
    }
    // Nothing free: nothing to do.
    EXPECT_EQ(FAnalyticalDerivatives(0, nullptr, nullptr, nullptr, 4, nullptr, nullptr, nullptr, c.codes), 1);
}

TEST(RestrictionMapping, MatrixExpandsWithZerosForRestrictedParameters)
{
    Compiled c("&0 = 1; &2 = &1;", 4);
    ASSERT_EQ(c.cFree, 2);
    // Free parameters 0 and 1 are &1 and &3, so free entry (0, 1) lands in full entry (1, 3).
    const double expected[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 0, 0}, {0, 3, 0, 4}};

    Matrix free(2, 2), full(4, 4);
    free(0, 0) = 1, free(0, 1) = 2, free(1, 0) = 3, free(1, 1) = 4;
    MapMatToUnConstrained(full.m(), 4, free.m(), 2, c.codes);
    // In place: the free matrix in the top left corner of the full one.
    Matrix same(4, 4);
    // Source and target overlap: entry (0, 0) belongs in (1, 1), which still holds the 4 meant for
    // (3, 3). The 4 has to be moved first, and the cells still at -99 must become 0.
    same(0, 0) = 1, same(0, 1) = 2, same(1, 0) = 3, same(1, 1) = 4;
    MapMatToUnConstrained(same.m(), 4, same.m(), 2, c.codes);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(full(i, k), expected[i][k]);
            EXPECT_EQ(same(i, k), expected[i][k]);
        }
}

TEST(RestrictionMapping, TestValuesGoToTheirSlots)
{
    int unused = 0;
    RestrictionCode *codes = CompileTestRestrictions(&unused, 3, "&0 - &1 = 0; &2 = 0;");
    ASSERT_NE(codes, nullptr);
    // The first test gives 1 - 1 = 0 and the second gives &2 = 5. The -1 in each slot shows
    // whether it was written.
    const double vPar[] = {1, 1, 5};
    double out[2] = {-1, -1};
    EXPECT_EQ(IMapRestrictions(out, 2, vPar, 3, codes), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(IMapRestrictions(out, 2, vPar, 0, codes), 0);
    FreeRestrictionsCode(codes, 3);
}

} // namespace
