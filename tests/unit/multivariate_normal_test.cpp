// The bivariate and trivariate normal probabilities against reference values
// (tests/data/multivariate_normal/*.csv, made by make_reference.py beside
// them), and their fixed values at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "yvprob.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rows of a CSV file below the header, as numbers.
std::vector<std::vector<double>> ReadCsv(const std::string &name)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/multivariate_normal/" + name);
    EXPECT_TRUE(in.good()) << name << " missing";
    std::vector<std::vector<double>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        std::string field;
        while (std::getline(fields, field, ','))
            row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

// A covariance matrix as row pointers over its own storage.
struct Covariance {
    double data[3][3] = {};
    double *rows[3] = {data[0], data[1], data[2]};
};

Covariance FromLowerTriangle(const double *t)
{
    Covariance c;
    c.data[0][0] = t[0];
    c.data[1][0] = c.data[0][1] = t[1];
    c.data[1][1] = t[2];
    c.data[2][0] = c.data[0][2] = t[3];
    c.data[2][1] = c.data[1][2] = t[4];
    c.data[2][2] = t[5];
    return c;
}

} // namespace

// The quadrature of the method is accurate in absolute terms, not relative
// ones: measured against the reference, 1e-14 relative plus 3e-16 absolute
// (the largest absolute error below probability 0.001 is 5e-17, near 0.5
// it is 1.6e-15).
TEST(MultivariateNormal, BivariateAgreesWithReferenceValues)
{
    const auto rows = ReadCsv("bvn.csv");
    ASSERT_GT(rows.size(), 100u);
    for (const auto &r : rows) {
        const double expected = r[3];
        const double tol = 1e-14 * expected + 3e-16;
        EXPECT_NEAR(DProbBVN(r[0], r[1], r[2]), expected, tol) << r[0] << ", " << r[1] << ", " << r[2];
    }
}

// The adaptive integration stops at an absolute error of 5e-16, so the same
// absolute part applies; the far corner (-4, -4, -4) at 4e-8 is off by 4e-18.
TEST(MultivariateNormal, TrivariateAgreesWithReferenceValues)
{
    const auto rows = ReadCsv("mvn.csv");
    ASSERT_GE(rows.size(), 10u);
    for (const auto &r : rows) {
        Covariance c = FromLowerTriangle(&r[3]);
        const double expected = r[9];
        EXPECT_NEAR(DProbMVN(3, r.data(), c.rows), expected, 1e-14 * expected + 3e-16)
            << r[0] << ", " << r[1] << ", " << r[2];
    }
}

TEST(MultivariateNormal, Edges)
{
    EXPECT_EQ(DProbBVN(0, 0, 0), 0.25);
    for (double x : {-3.0, -0.5, 1.2})
        for (double y : {-2.0, 0.7})
            EXPECT_NEAR(DProbBVN(x, y, 0), DProbNormal(x) * DProbNormal(y), 1e-16) << x << ", " << y;
    // Infinite limits leave one margin or nothing.
    EXPECT_EQ(DProbBVN(-kInf, 1, 0.5), 0.0);
    EXPECT_EQ(DProbBVN(kInf, 1, 0.95), DProbNormal(1));
    EXPECT_EQ(DProbBVN(0.3, kInf, -0.95), DProbNormal(0.3));
    // Perfect correlation: the smaller limit, or the overlap of the tails.
    EXPECT_NEAR(DProbBVN(0.5, -0.2, 1), DProbNormal(-0.2), 1e-16);
    EXPECT_NEAR(DProbBVN(0.5, 0.2, -1), DProbNormal(0.5) - DProbNormal(-0.2), 1e-16);

    Covariance diag;
    diag.data[0][0] = 1, diag.data[1][1] = 4, diag.data[2][2] = 0.25;
    const double x[3] = {0.4, -1.0, 0.3};
    EXPECT_EQ(DProbMVN(1, x, diag.rows), DProbNormal(0.4));
    EXPECT_NEAR(DProbMVN(2, x, diag.rows), DProbNormal(0.4) * DProbNormal(-0.5), 1e-16);
    EXPECT_NEAR(DProbMVN(3, x, diag.rows), DProbNormal(0.4) * DProbNormal(-0.5) * DProbNormal(0.6), 1e-15);
    // The largest |h| is integrated over and lies at or below -8.5: 0.
    const double far[3] = {0.4, -9.0, 0.3};
    diag.data[1][1] = 1;
    EXPECT_EQ(DProbMVN(3, far, diag.rows), 0.0);
    EXPECT_TRUE(std::isnan(DProbMVN(4, x, diag.rows)));
    EXPECT_TRUE(std::isnan(DProbMVN(0, x, diag.rows)));
}

TEST(MultivariateNormal, NaNGivesNaN)
{
    for (double rho : {0.0, 0.5, 0.8, 0.95, -0.95}) {
        EXPECT_TRUE(std::isnan(DProbBVN(kNaN, 0.5, rho)));
        EXPECT_TRUE(std::isnan(DProbBVN(0.5, kNaN, rho)));
    }
    EXPECT_TRUE(std::isnan(DProbBVN(0.5, 0.2, kNaN)));

    const double x[3] = {0.4, -1.0, 0.3};
    for (int at = 0; at < 6; ++at) {
        double t[6] = {1, 0.3, 1, 0.2, -0.1, 1};
        t[at] = kNaN;
        Covariance c = FromLowerTriangle(t);
        EXPECT_TRUE(std::isnan(DProbMVN(3, x, c.rows))) << at;
    }
    for (int at = 0; at < 3; ++at) {
        double y[3] = {0.4, -1.0, 0.3};
        y[at] = kNaN;
        double t[6] = {1, 0.3, 1, 0.2, -0.1, 1};
        Covariance c = FromLowerTriangle(t);
        EXPECT_TRUE(std::isnan(DProbMVN(3, y, c.rows))) << at;
    }
}
