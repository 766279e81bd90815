// The accuracy sweep of the distributions: every family's distribution
// function, tail, density and quantile over a grid reaching p = 1e-300 and
// 1 - 1e-16, shapes and degrees of freedom from 1e-3 to 1e300, against
// mpmath (tests/data/sweep/reference.csv, made by make_reference.py beside
// it), with the cases at the far edges of tests/data/edges/ (quantiles at
// p = 1e-100 and 1e-300, t tails of real degrees of freedom, the noncentral
// beta and F far below their means) and the noncentral t, chi-squared,
// beta and F of tests/data/noncentral/ (noncentralities 0, 1, ..., 100 and
// on to 1e4, degrees of freedom 0.5 to 1e6, both tails from 1 down to
// 1e-300).  The largest relative error measured for each family and kind of
// function is printed, and docs/accuracy.md states these maxima: the test
// fails when a measured error exceeds the page's figure, and when the page
// states a bound more than ten times looser than the sweep finds (a hope,
// not a measurement).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

constexpr double kMinNormal = 2.2250738585072014e-308;

// A function of the first n arguments of a case.
template <double (*F)(double)>
double Args1(const double *v)
{
    return F(v[0]);
}
template <double (*F)(double, double)>
double Args2(const double *v)
{
    return F(v[0], v[1]);
}
template <double (*F)(double, double, double)>
double Args3(const double *v)
{
    return F(v[0], v[1], v[2]);
}
template <double (*F)(double, double, double, double)>
double Args4(const double *v)
{
    return F(v[0], v[1], v[2], v[3]);
}

double Evaluate(const std::string &fn, const double *v)
{
    static const std::map<std::string, double (*)(const double *)> table = {
        {"probN", Args1<DProbNormal>},
        {"tailN", Args1<DTailProbNormal>},
        {"densN", Args1<DDensNormal>},
        {"quanN", Args1<DQuanNormal>},
        {"probTD", [](const double *v) { return DProbTNc(v[0], v[1], 0.0); }},
        {"tailTD", [](const double *v) { return DProbTNc(-v[0], v[1], 0.0); }},
        {"densT", Args2<DDensT>},
        {"quanTD", Args2<DQuanTD>},
        {"probT", [](const double *v) { return DProbT(v[0], static_cast<int>(v[1])); }},
        {"tailT", [](const double *v) { return DTailProbT(v[0], static_cast<int>(v[1])); }},
        {"quanT", [](const double *v) { return DQuanT(v[0], static_cast<int>(v[1])); }},
        {"densCauchy", Args1<DDensCauchy>},
        {"quanCauchy", Args1<DQuanCauchy>},
        {"probChi", Args2<DProbChi>},
        {"tailChi", Args2<DTailProbChi>},
        {"densChi", Args2<DDensChi>},
        {"quanChi", Args2<DQuanChi>},
        {"probGamma", Args3<DProbGamma>},
        {"tailGamma", [](const double *v) { return dGammaFunc(1, v[2] * v[0], v[1]); }},
        {"densGamma", Args3<DDensGamma>},
        {"quanGamma", Args3<DQuanGamma>},
        {"probF", Args3<DProbF>},
        {"tailF", Args3<DTailProbF>},
        {"densF", Args3<DDensF>},
        {"quanF", Args3<DQuanF>},
        {"probBeta", Args3<DProbBeta>},
        {"densBeta", Args3<DDensBeta>},
        {"quanBeta", Args3<DQuanBeta>},
        {"probChiNc", Args3<DProbChiNc>},
        {"probTNc", Args3<DProbTNc>},
        {"tailTNc", Args3<DTailProbTNc>},
        {"probBetaNc", Args4<DProbBetaNc>},
        {"probFNc", Args4<DProbFNc>},
        {"probInvGaussian", Args3<DProbInvGaussian>},
        {"tailInvGaussian", Args3<DTailProbInvGaussian>},
        {"densInvGaussian", Args3<DDensInvGaussian>},
        {"quanInvGaussian", Args3<DQuanInvGaussian>},
        {"probMises", Args3<DProbMises>},
        {"densMises", Args3<DDensMises>},
        {"quanMises", Args3<DQuanMises>},
        {"probPoisson", Args2<DProbPoissonEx>},
        {"densPoisson", Args2<DDensPoissonEx>},
        {"probBinomial", Args3<DProbBinomial>},
        {"densBinomial", Args3<DDensBinomial>},
        {"densWeibull", Args3<DDensWeibull>},
        {"probPareto", Args3<DProbPareto>},
        {"densPareto", Args3<DDensPareto>},
        {"quanLogNormal", Args1<DQuanLogNormal>},
        {"densExtremeValue", Args3<DDensExtremeValue>},
        {"densLogistic", Args3<DDensLogistic>},
        {"probExp", Args2<DProbExp>},
        {"densExp", Args2<DDensExp>},
        {"quanExp", Args2<DQuanExp>},
        {"probWeibull", Args3<DProbWeibull>},
        {"quanWeibull", Args3<DQuanWeibull>},
        {"probLogNormal", Args1<DProbLogNormal>},
        {"densLogNormal", Args1<DDensLogNormal>},
        {"probLogistic", Args3<DProbLogistic>},
        {"quanLogistic", Args3<DQuanLogistic>},
        {"probExtremeValue", Args3<DProbExtremeValue>},
        {"quanExtremeValue", Args3<DQuanExtremeValue>},
        {"quanPareto", Args3<DQuanPareto>},
    };
    const auto it = table.find(fn);
    if (it == table.end()) {
        ADD_FAILURE() << "unknown function " << fn;
        return std::nan("");
    }
    return it->second(v);
}

// The kind of a function by its name: distribution functions and tails,
// densities, quantiles (the columns of the page's table).
int Kind(const std::string &fn)
{
    if (fn.rfind("dens", 0) == 0)
        return 1;
    if (fn.rfind("quan", 0) == 0)
        return 2;
    return 0;
}

using Maxima = std::map<std::string, std::array<double, 3>>;

// The page's table of measured maxima: the rows "| `family` | a | b | c |"
// under the heading "### Measured by the sweep", "-" where a family has no
// function of that kind.
Maxima PageMaxima()
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/../../docs/accuracy.md");
    EXPECT_TRUE(in) << "docs/accuracy.md missing";
    Maxima page;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            inSection = line == "### Measured by the sweep";
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        EXPECT_GE(cells.size(), 4u) << line;
        if (cells.size() < 4)
            continue;
        const std::string family = cells[0].substr(1, cells[0].size() - 2);
        std::array<double, 3> bounds;
        for (int k = 0; k < 3; ++k)
            bounds[k] = cells[k + 1] == "-" ? -1.0 : std::stod(cells[k + 1]);
        page[family] = bounds;
    }
    return page;
}

} // namespace

TEST(DistributionSweep, ErrorsAreWhatThePageStates)
{
    // The grid, and the cases at the far edges of tests/data/edges/.
    std::vector<std::string> lines = yvtest::ReferenceLines("sweep/reference.csv");
    for (const char *more : {"edges/reference.csv", "noncentral/reference.csv", "noncentral/large_delta.csv"})
        for (const std::string &line : yvtest::ReferenceLines(more))
            lines.push_back(line);
    Maxima measured;
    std::map<std::string, std::array<std::string, 3>> worst;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string family, fn;
        double v[4], expected;
        fields >> family >> fn >> v[0] >> v[1] >> v[2] >> v[3] >> expected;
        ASSERT_FALSE(fields.fail()) << line;
        const double got = Evaluate(fn, v);
        // Relative error; below the normal doubles, in units of the smallest
        // normal one, as a subnormal result keeps only the bits its exponent
        // leaves.
        double error = std::fabs(got - expected) / std::fmax(std::fabs(expected), kMinNormal);
        if (std::isnan(error))
            error = got == expected ? 0.0 : INFINITY;
        auto &m = measured.try_emplace(family, std::array<double, 3>{-1.0, -1.0, -1.0}).first->second;
        const int kind = Kind(fn);
        if (error > m[kind] || m[kind] < 0.0) {
            m[kind] = error;
            char where[200];
            std::snprintf(where, sizeof where, "%s(%.17g, %g, %g, %g) = %.17g, not %.17g", fn.c_str(), v[0], v[1], v[2],
                          v[3], got, expected);
            worst[family][kind] = where;
        }
    }
    EXPECT_GT(lines.size(), 2250u);

    const Maxima page = PageMaxima();
    static const char *const kKinds[3] = {"distribution functions", "densities", "quantiles"};
    for (const auto &[family, m] : measured) {
        std::printf("| `%s` |", family.c_str());
        for (int k = 0; k < 3; ++k)
            std::printf(m[k] < 0.0 ? " - |" : " %.1e |", m[k]);
        std::printf("\n");
        for (int k = 0; k < 3; ++k)
            if (m[k] > 0.0)
                std::printf("    largest: %s\n", worst[family][k].c_str());
        const auto it = page.find(family);
        if (it == page.end()) {
            ADD_FAILURE() << "docs/accuracy.md states nothing for " << family;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const double stated = it->second[k];
            if (m[k] < 0.0) {
                EXPECT_LT(stated, 0.0) << family << " " << kKinds[k] << ": stated, but not swept";
                continue;
            }
            EXPECT_LE(m[k], stated) << family << " " << kKinds[k] << ": " << worst[family][k];
            EXPECT_LE(stated, std::fmax(10.0 * m[k], 1e-15))
                << family << " " << kKinds[k] << ": the page states more than the sweep measures";
        }
    }
    for (const auto &entry : page)
        EXPECT_TRUE(measured.count(entry.first)) << entry.first << " is on the page but not in the sweep";
}
