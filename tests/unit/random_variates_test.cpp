// The random variates: goodness of fit with fixed seeds, the uniforms each
// method draws, invalid and NaN parameters, and the random vectors.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/random_fill.h"
#include "yvmatrix.h"
#include "yvnan.h"
#include "yvrandom.h"

namespace {

// The fixed seed makes the statistical tests give the same result on each run, so their bounds
// either hold or fail for good. RanInit has to come first, because the seed goes to whichever
// generator is selected, and the one in TearDown also removes a caller's generator that a failed
// assertion left in place.
class RandomVariates : public ::testing::Test {
protected:
    void SetUp() override
    {
        RanInit();
        int seed = 20261212;
        RanSetSeed(&seed, 1);
    }
    void TearDown() override { RanInit(); }
};

// The variates of the goodness-of-fit cases, by the names that
// tests/data/random/make_variate_bins.py gives them.
const std::map<std::string, std::function<double()>> &Variates()
{
    // The keys must equal the names in the bins file character for character, since they are
    // looked up with at(), which throws on a missing name. Counts are converted to double so that
    // continuous and discrete variates share one function type.
    static const std::map<std::string, std::function<double()>> v = {
        {"gamma 0.5 1", [] { return DRanGamma(0.5, 1); }},
        {"gamma 1 2", [] { return DRanGamma(1, 2); }},
        {"gamma 2 1", [] { return DRanGamma(2, 1); }},
        {"gamma 3.7 2", [] { return DRanGamma(3.7, 2); }},
        {"gamma 2.5 1", [] { return DRanGamma(2.5, 1); }},
        {"chi 3", [] { return DRanChi(3); }},
        {"t 5", [] { return DRanStudentT(5); }},
        {"f 3 7", [] { return DRanF(3, 7); }},
        {"beta 0.5 0.5", [] { return DRanBeta(0.5, 0.5); }},
        {"beta 2 5", [] { return DRanBeta(2, 5); }},
        {"exp 2", [] { return DRanExp(2); }},
        {"invgaussian 1.5 2", [] { return DRanInvGaussian(1.5, 2); }},
        {"extremevalue 1 2", [] { return DRanExtremeValue(1, 2); }},
        {"pareto 2 3", [] { return DRanPareto(2, 3); }},
        {"weibull 2 1.5", [] { return DRanWeibull(2, 1.5); }},
        {"logistic", [] { return DRanLogistic(); }},
        {"lognormal", [] { return DRanLogNormal(); }},
        {"cauchy", [] { return DRanCauchy(); }},
        {"mises 0.5", [] { return DRanMises(0.5); }},
        {"mises 2", [] { return DRanMises(2); }},
        {"mises 50", [] { return DRanMises(50); }},
        {"stable 2 0", [] { return DRanStable(2, 0); }},
        {"stable 1 0", [] { return DRanStable(1, 0); }},
        {"gig 0.5 0.5 1", [] { return DRanGIG(0.5, 0.5, 1); }},
        {"gig 2 3 1", [] { return DRanGIG(2, 3, 1); }},
        {"gig -1.5 2 2", [] { return DRanGIG(-1.5, 2, 2); }},
        {"poisson 3", [] { return double(IRanPoisson(3)); }},
        {"poisson 29.9", [] { return double(IRanPoisson(29.9)); }},
        {"poisson 30", [] { return double(IRanPoisson(30)); }},
        {"poisson 50", [] { return double(IRanPoisson(50)); }},
        {"binomial 20 0.3", [] { return double(IRanBinomial(20, 0.3)); }},
        {"negbin 3 0.4", [] { return double(IRanNegBin(3, 0.4)); }},
        {"geometric 0.25", [] { return double(IRanGeometric(0.25)); }},
        {"logarithmic 0.7", [] { return double(IRanLogarithmic(0.7)); }},
        {"hypergeometric 10 30 100", [] { return DRanHypergeometric(10, 30, 100); }},
        {"hypergeometric 400 3000 5000", [] { return DRanHypergeometric(400, 3000, 5000); }},
    };
    return v;
}

// The bins of a variate must follow each other in increasing order without gaps in the file,
// because counting uses the upper edges alone.
struct Bin {
    double lo, hi, p;
};

TEST_F(RandomVariates, ChiSquaredGoodnessOfFit)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/random/variate_bins.csv");
    ASSERT_TRUE(in) << "variate_bins.csv missing";
    std::map<std::string, std::vector<Bin>> bins;
    std::map<std::string, double> critical;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string name, lo, hi, p, crit;
        std::getline(f, name, ',');
        std::getline(f, lo, ',');
        std::getline(f, hi, ',');
        std::getline(f, p, ',');
        std::getline(f, crit);
        bins[name].push_back(
            {std::strtod(lo.c_str(), nullptr), std::strtod(hi.c_str(), nullptr), std::strtod(p.c_str(), nullptr)});
        // The critical value stands on each row of a variate, and the last one read is kept.
        critical[name] = std::strtod(crit.c_str(), nullptr);
    }
    // Equal sizes here and a successful lookup of each name below together mean that the two sets
    // of names are the same, so no variate goes untested.
    ASSERT_EQ(bins.size(), Variates().size());
    const int n = 100000;
    for (auto &[name, b] : bins) {
        auto draw = Variates().at(name);
        std::vector<double> edges;
        for (const Bin &x : b)
            edges.push_back(x.hi);
        std::vector<int> count(b.size(), 0);
        for (int k = 0; k < n; ++k) {
            double x = draw();
            ASSERT_FALSE(std::isnan(x)) << name;
            // upper_bound finds the first edge greater than x, so a value equal to hi belongs to
            // the next bin: with edges 1, 2, 3 the value 2 gets index 2. This matters for the
            // discrete variates, which can fall exactly on an edge. A value at or beyond the last
            // edge would get index b.size() and is put in the last bin instead.
            size_t i = std::upper_bound(edges.begin(), edges.end(), x) - edges.begin();
            count[std::min(i, b.size() - 1)]++;
        }
        double chi2 = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            // The expected count divides the squared difference, so each bin needs a positive
            // probability. A bin with p = 0.05 expects 5000 of the 100000 draws.
            double e = n * b[i].p;
            chi2 += (count[i] - e) * (count[i] - e) / e;
        }
        // Significance 0.001 with the seed fixed: a pass is reproducible.
        EXPECT_LT(chi2, critical[name]) << name << " with " << b.size() << " bins";
    }
}

// A generator that counts its uniforms: a Weyl sequence in (0, 1).
long s_drawn = 0;
double s_weyl = 0.0;
// Each call adds a fixed irrational step and keeps the fraction: from 0 the values are about
// 0.618, 0.236, 0.854. They spread evenly, so rejection methods still finish, and the replacement
// of 0 keeps logarithms finite.
double CountingUniform()
{
    ++s_drawn;
    s_weyl += 0.6180339887498949;
    s_weyl -= std::floor(s_weyl);
    return s_weyl == 0.0 ? 0.5 : s_weyl;
}
// The words are ignored: any seed restarts the same sequence, which is enough to replay a run.
void CountingSeed(int *, int) { s_weyl = 0.0; }
int CountingGetSeed(int *, int) { return 0; }

// Only CountingUniform raises the counter, so under any other generator the result is 0. The
// sequence itself is not restarted here, so repeated calls see different uniforms.
long Drawn(const std::function<void()> &f)
{
    s_drawn = 0;
    f();
    return s_drawn;
}

TEST_F(RandomVariates, UniformsDrawn)
{
    RanNewRan(CountingUniform, CountingSeed, CountingGetSeed);
    double out[8], v[5] = {1, 2, 3, 4, 5};
    // The number of uniforms is part of a variate's behaviour: one draw more or less would shift
    // everything drawn later from the same seed. Parameters that leave nothing to draw, such as
    // binomial(0, 0.5), must leave the generator untouched.
    struct Case {
        const char *what;
        std::function<void()> f;
        long uniforms;
    } cases[] = {
        {"exp", [] { DRanExp(1); }, 1},
        {"gamma(1, 2)", [] { DRanGamma(1, 2); }, 1},
        {"binomial(0, 0.5)", [] { IRanBinomial(0, 0.5); }, 0},
        {"binomial(7, 0.5)", [] { IRanBinomial(7, 0.5); }, 7},
        {"negbin(4, 0.5)", [] { IRanNegBin(4, 0.5); }, 4},
        {"geometric", [] { IRanGeometric(0.5); }, 1},
        {"poisson(0)", [] { IRanPoisson(0); }, 0},
        {"extreme value", [] { DRanExtremeValue(0, 1); }, 1},
        {"logistic", [] { DRanLogistic(); }, 1},
        {"pareto", [] { DRanPareto(1, 2); }, 1},
        {"hypergeometric", [] { DRanHypergeometric(5, 10, 20); }, 1},
        {"weibull", [] { DRanWeibull(1, 2); }, 1},
        {"stable", [] { DRanStable(1.5, 0.5); }, 2},
        {"mises(0)", [] { DRanMises(0); }, 1},
        {"uorder(5)", [&] { RanUorder(out, 5); }, 6},
        {"shuffle 3 of 5", [&] { RanSubSampleVec(out, 3, v, 5); }, 3},
        {"shuffle 9 of 5", [&] { RanSubSampleVec(out, 9, v, 5); }, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Drawn(c.f), c.uniforms) << c.what;
    }
    // The multiplicative Poisson draws k + 1 uniforms for the count k.
    for (int k = 0; k < 20; ++k) {
        int x = 0;
        // The method multiplies uniforms until the product passes a limit set by the mean. The
        // uniform that ends it is not counted, so even a count of 0 costs one draw.
        long d = Drawn([&] { x = IRanPoisson(4); });
        EXPECT_EQ(d, x + 1);
    }
    // Up to a mean of 29.9 the multiplicative method; from 30 the logistic
    // rejection, which draws a few uniforms whatever the count.
    for (int k = 0; k < 20; ++k) {
        int x = 0;
        long d = Drawn([&] { x = IRanPoisson(29.9); });
        EXPECT_EQ(d, x + 1);
        d = Drawn([&] { x = IRanPoisson(30); });
        // The multiplicative method would need about 31 uniforms at this mean, so a bound of 12
        // tells the two methods apart.
        EXPECT_LT(d, 12) << x;
    }
    // Logarithmic: one uniform when the first is above p, else two.
    for (int k = 0; k < 20; ++k) {
        int x = 0;
        long d = Drawn([&] { x = IRanLogarithmic(0.5); });
        // A single uniform can only mean that the count was settled at 1 without a second.
        EXPECT_TRUE(d == 2 || (d == 1 && x == 1));
    }
    RanSetRan("MWC_52");
}

// The gamma filler gives bit for bit the scalar draws, row by row, and
// leaves the generator where they leave it: shapes of every method, rows,
// columns and a run longer than one batch, invalid parameters, under the
// default generator and a caller's.
TEST_F(RandomVariates, GammaFillerIsTheScalarDraws)
{
    const double nan = std::nan("");
    // The last two pairs are invalid and must fill the matrix with the same NaN that the scalar
    // call returns.
    const double params[][2] = {{2.5, 1}, {1.2, 0.25}, {7, 3}, {0.4, 2}, {1, 2}, {1e13, 1}, {nan, 1}, {2, 0}};
    // 3 x 700 makes rows long, 1000 x 1 makes each row a single element, and 0 x 3 must neither
    // write nor draw.
    const int dims[][2] = {{3, 700}, {1000, 1}, {2, 1}, {0, 3}};
    for (bool counting : {false, true}) {
        if (counting)
            RanNewRan(CountingUniform, CountingSeed, CountingGetSeed);
        for (auto &p : params)
            for (auto &d : dims) {
                const int r = d[0], c = d[1];
                int seed = 777;
                RanSetSeed(&seed, 1);
                std::vector<double> want;
                long wantDrawn = Drawn([&] {
                    for (int k = 0; k < r * c; ++k)
                        want.push_back(DRanGamma(p[0], p[1]));
                });
                // The next uniform marks where the scalar draws left the generator. It must be
                // taken before the reseeding below, which replays the run for the filler.
                const double wantNext = DRanU();
                RanSetSeed(&seed, 1);
                // At least one row is allocated even for r = 0, while the filler is still told 0.
                double **m = MatAllocBlock(std::max(r, 1), c);
                long drawn = Drawn([&] { MatRanGamma(m, r, c, p[0], p[1]); });
                // Element k lies in row k / c and column k % c: with 700 columns k = 1500 is row
                // 2, column 100. Bytes are compared because NaN is unequal to itself, so ASSERT_EQ
                // would fail on the invalid parameters.
                for (int k = 0; k < r * c; ++k)
                    ASSERT_EQ(std::memcmp(&m[k / c][k % c], &want[k], sizeof(double)), 0)
                        << "a " << p[0] << " b " << p[1] << " " << r << " x " << c << " element " << k;
                EXPECT_EQ(DRanU(), wantNext) << p[0] << " " << r << " x " << c;
                // Under the default generator both counts are 0 and would prove nothing.
                if (counting) {
                    EXPECT_EQ(drawn, wantDrawn) << p[0] << " " << r << " x " << c;
                }
                MatFreeBlock(m);
            }
    }
    RanSetRan("MWC_52");
}

TEST_F(RandomVariates, GammaOfShapeOneIsTheExponential)
{
    int seed = 77;
    RanSetSeed(&seed, 1);
    double a = DRanGamma(1, 2);
    RanSetSeed(&seed, 1);
    // The variate is the inversion of one uniform with the second parameter as rate: u = exp(-2)
    // would give 1.
    EXPECT_EQ(a, -std::log(DRanU()) / 2);
    // The 52-bit MWC uniform is never 0, so the exponential is finite.
    EXPECT_TRUE(std::isfinite(a));
}

TEST_F(RandomVariates, StableOfIndexOneIsCauchyThroughItsOwnBranch)
{
    int seed = 78;
    RanSetSeed(&seed, 1);
    double x = DRanStable(1, 0);
    RanSetSeed(&seed, 1);
    // The first uniform becomes an angle between -pi/2 and pi/2, whose tangent is Cauchy: u = 0.75
    // gives pi/4 and so 1.
    double v = 3.141592653589793 * (DRanU() - 0.5);
    DRanU();
    EXPECT_DOUBLE_EQ(x, std::tan(v));
}

TEST_F(RandomVariates, InvalidAndNaNParameters)
{
    const double nan = DNaN(), inf = INFINITY;
    // The expected values show the conventions. Real variates answer invalid parameters with NaN.
    // Integer variates have no NaN and give 0, or INT_MIN when the count would not fit an int. An
    // infinite von Mises concentration is a valid limit, all mass at the centre pi.
    struct Case {
        const char *what;
        std::function<double()> f;
        double expected; // NaN: NaN expected
    } cases[] = {
        {"exp(0)", [] { return DRanExp(0); }, nan},
        {"exp(NaN)", [&] { return DRanExp(nan); }, nan},
        {"gamma(0, 1)", [] { return DRanGamma(0, 1); }, nan},
        {"gamma(1, 0)", [] { return DRanGamma(1, 0); }, nan},
        {"gamma(NaN, 1)", [&] { return DRanGamma(nan, 1); }, nan},
        {"gamma(1, NaN)", [&] { return DRanGamma(1, nan); }, nan},
        {"gamma(Inf, 1)", [&] { return DRanGamma(inf, 1); }, nan},
        {"chi(-1)", [] { return DRanChi(-1); }, nan},
        {"chi(NaN)", [&] { return DRanChi(nan); }, nan},
        {"t(0)", [] { return DRanStudentT(0); }, nan},
        {"t(NaN)", [&] { return DRanStudentT(nan); }, nan},
        {"T(0)", [] { return DRanT(0); }, nan},
        {"F(0, 1)", [] { return DRanF(0, 1); }, nan},
        {"F(1, NaN)", [&] { return DRanF(1, nan); }, nan},
        {"beta(1, 0)", [] { return DRanBeta(1, 0); }, nan},
        {"beta(NaN, 1)", [&] { return DRanBeta(nan, 1); }, nan},
        {"poisson(0)", [] { return double(IRanPoisson(0)); }, 0},
        {"poisson(-1)", [] { return double(IRanPoisson(-1)); }, 0},
        {"poisson(NaN)", [&] { return double(IRanPoisson(nan)); }, 0},
        {"poisson(Inf)", [&] { return double(IRanPoisson(inf)); }, INT_MIN},
        {"binomial(0, 0.5)", [] { return double(IRanBinomial(0, 0.5)); }, 0},
        {"binomial(5, NaN)", [&] { return double(IRanBinomial(5, nan)); }, 0},
        {"negbin(0, 0.5)", [] { return double(IRanNegBin(0, 0.5)); }, 0},
        {"negbin(3, NaN)", [&] { return double(IRanNegBin(3, nan)); }, 0},
        {"negbin(3, 0)", [] { return double(IRanNegBin(3, 0)); }, 0},
        {"negbin(3, 1)", [] { return double(IRanNegBin(3, 1)); }, 0},
        {"geometric(NaN)", [&] { return double(IRanGeometric(nan)); }, 0},
        {"logarithmic(1)", [] { return double(IRanLogarithmic(1)); }, 0},
        {"logarithmic(0)", [] { return double(IRanLogarithmic(0)); }, 0},
        {"logarithmic(NaN)", [&] { return double(IRanLogarithmic(nan)); }, 0},
        {"invgaussian(NaN, 1)", [&] { return DRanInvGaussian(nan, 1); }, nan},
        {"invgaussian(1, -1)", [] { return DRanInvGaussian(1, -1); }, nan},
        {"mises(-1)", [] { return DRanMises(-1); }, nan},
        {"mises(NaN)", [&] { return DRanMises(nan); }, nan},
        {"mises(Inf)", [&] { return DRanMises(inf); }, 3.141592653589793},
        {"stable(2.5, 0)", [] { return DRanStable(2.5, 0); }, nan},
        {"stable(1.5, 1.5)", [] { return DRanStable(1.5, 1.5); }, nan},
        {"stable(0, 0)", [] { return DRanStable(0, 0); }, nan},
        {"stable(NaN, 0)", [&] { return DRanStable(nan, 0); }, nan},
        {"stable(1, NaN)", [&] { return DRanStable(1, nan); }, nan},
        {"pareto(NaN, 1)", [&] { return DRanPareto(nan, 1); }, nan},
        {"weibull(1, NaN)", [&] { return DRanWeibull(1, nan); }, nan},
        {"hypergeometric(NaN, 1, 2)", [&] { return DRanHypergeometric(nan, 1, 2); }, nan},
        {"hypergeometric(3, 5, 4)", [] { return DRanHypergeometric(3, 5, 4); }, nan},
        {"hypergeometric(5, 1, 4)", [] { return DRanHypergeometric(5, 1, 4); }, nan},
        {"hypergeometric(2, 1, Inf)", [&] { return DRanHypergeometric(2, 1, inf); }, nan},
        {"hypergeometric(0, 3, 9)", [] { return DRanHypergeometric(0, 3, 9); }, 0},
        {"gig(NaN, 1, 1)", [&] { return DRanGIG(nan, 1, 1); }, nan},
        {"gig(1, NaN, 1)", [&] { return DRanGIG(1, nan, 1); }, nan},
        {"gig(1, 1, 0)", [] { return DRanGIG(1, 1, 0); }, nan},
        {"gig(1, 0, 1)", [] { return DRanGIG(1, 0, 1); }, nan},
    };
    for (const Case &c : cases) {
        double x = c.f();
        // NaN compares unequal to everything, itself included, so it needs its own test.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(x)) << c.what << " gave " << x;
        else
            EXPECT_EQ(x, c.expected) << c.what;
    }
    // Valid parameters without a rejection step pass NaN through.
    EXPECT_TRUE(std::isnan(DRanExtremeValue(nan, 1)));
}

TEST_F(RandomVariates, ExtremeParametersFinish)
{
    // Huge means and concentrations, tiny shapes: each call returns.
    EXPECT_NEAR(IRanPoisson(1e9), 1e9, 3e5);
    EXPECT_EQ(IRanPoisson(1e12), INT_MIN); // beyond the int range
    // At large concentration k the angle has a standard deviation near 1 / sqrt(k), here 1e-6, so
    // the bound is wide and checks that the draw ends near the centre.
    EXPECT_NEAR(DRanMises(1e12), 3.141592653589793, 1e-4);
    EXPECT_NEAR(DRanMises(1e9), 3.141592653589793, 1e-3);
    // A shape this small gives values that mostly underflow, so 0 is an accepted result.
    EXPECT_GE(DRanGamma(1e-300, 1), 0.0);
    // The mean is shape over rate, 1, and the standard deviation 1 / sqrt(1e12) = 1e-6.
    EXPECT_NEAR(DRanGamma(1e12, 1e12), 1.0, 1e-4);
    double g = DRanGIG(0.5, 1e-8, 1e-8);
    EXPECT_FALSE(g < 0);
    EXPECT_EQ(IRanNegBin(100, 1e-12), INT_MIN); // beyond the int range
}

// Concentrations from the least positive double to where the draw switches
// to its usual form: every call returns, each angle lies in [0, 2 pi], and
// the sample's mean cosine is I1(k) / I0(k) (about k / 2) within its error.
TEST_F(RandomVariates, SmallVonMisesConcentrationsFinish)
{
    const int n = 20000;
    // Below 1e-300 the steps are a factor 1e8, which leaves the subnormal range quickly; then 1e3
    // gives about a hundred values, the last near 0.005.
    for (double kappa = 5e-324; kappa < 0.1; kappa = kappa < 1e-300 ? kappa * 1e8 : kappa * 1e3) {
        // Near the uniform distribution cos(x) has variance 1/2, so the mean of 20000 has a
        // standard error of 1 / sqrt(40000) = 0.005 and the bound below is 0.025.
        double sumCos = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = DRanMises(kappa);
            // The upper limit is the double just above 2 pi, which leaves room for rounding at the
            // end of the interval.
            ASSERT_TRUE(x >= 0.0 && x <= 6.283185307179587) << kappa << ": " << x;
            sumCos += std::cos(x);
        }
        // The angle is centred at pi: cos has mean -I1(k) / I0(k).
        EXPECT_NEAR(sumCos / n, -kappa / 2, 5.0 / std::sqrt(2.0 * n)) << kappa;
    }
}

TEST_F(RandomVariates, GigReusesItsSetUp)
{
    // The same (lambda, omega) through another delta and gamma: the
    // standardized draws are the same, scaled by delta / gamma.
    int seed = 5;
    RanSetSeed(&seed, 1);
    double a = DRanGIG(2, 3, 1);
    RanSetSeed(&seed, 1);
    double b = DRanGIG(2, 1, 3);
    // Omega is delta * gamma, 3 in both calls. With z the standardized draw, a = z * 3 / 1 and b =
    // z * 1 / 3, so both sides are z. Draws that differed after the set-up was reused would show
    // here.
    EXPECT_DOUBLE_EQ(a / 3, b * 3);
}

TEST_F(RandomVariates, Vectors)
{
    // -1 marks the elements that must stay unwritten, as none of the variates stored here can be
    // negative.
    double out[5] = {-1, -1, -1, -1, -1};
    const double alpha[3] = {1, 2, 3};
    RanDirichlet(out, alpha, 3);
    EXPECT_GT(out[0], 0);
    EXPECT_GT(out[1], 0);
    // The last component is not stored; it is what the others leave of 1, so their sum has to stay
    // below 1.
    EXPECT_LT(out[0] + out[1], 1);
    EXPECT_EQ(out[2], -1); // two values written for n = 3
    out[0] = -1;
    // With a single component there is nothing to store, as it would be 1.
    RanDirichlet(out, alpha, 1);
    EXPECT_EQ(out[0], -1);

    // Dirichlet means alpha / sum(alpha); Wishart mean df I.
    const int n = 20000;
    double s0 = 0, s1 = 0;
    for (int k = 0; k < n; ++k) {
        RanDirichlet(out, alpha, 3);
        s0 += out[0];
        s1 += out[1];
    }
    // The standard errors of these two means are about 0.001 and 0.0013, so 0.005 is at least some
    // four of them.
    EXPECT_NEAR(s0 / n, 1.0 / 6, 0.005);
    EXPECT_NEAR(s1 / n, 2.0 / 6, 0.005);
    double **m = MatAllocBlock(3, 3), **sum = MatAllocBlock(3, 3);
    MatZero(sum, 3, 3);
    for (int k = 0; k < n; ++k) {
        // Each diagonal element is chi-squared with 5 degrees of freedom, mean 5 and variance 10,
        // so its average over 20000 draws has a standard error of 0.022 against the bound of 0.12.
        RanWishart(m, 3, 5);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Exact equality holds only if both triangles are filled from the same computed
                // value.
                ASSERT_EQ(m[i][j], m[j][i]);
                sum[i][j] += m[i][j];
            }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(sum[i][j] / n, i == j ? 5.0 : 0.0, 0.12) << i << "," << j;
    MatFreeBlock(m);
    MatFreeBlock(sum);

    // Subsamples are increasing, capped at n, and hit every index evenly.
    double idx[10];
    std::vector<int> hits(10, 0);
    for (int k = 0; k < n; ++k) {
        RanSubSample(idx, 3, 10);
        for (int i = 0; i < 3; ++i) {
            // Strictly increasing also means that no index is drawn twice.
            ASSERT_TRUE(i == 0 || idx[i] > idx[i - 1]);
            // The indices come as doubles and count from 0.
            hits[static_cast<int>(idx[i])]++;
        }
    }
    // Each index is expected 20000 * 3 / 10 = 6000 times, with a standard deviation of about 65,
    // so the bound is near 324.
    for (int h : hits)
        EXPECT_NEAR(h, n * 0.3, 5 * std::sqrt(n * 0.3 * 0.7));
    std::fill(idx, idx + 10, -1.0);
    // Asking for 8 of 4 leaves one possible answer, 0 to 3 in order, and the slots after it must
    // keep their -1.
    RanSubSample(idx, 8, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(idx[i], i);
    EXPECT_EQ(idx[4], -1);

    // A shuffle of more than n draws all n, each once.
    double v[4] = {10, 20, 30, 40}, s[6] = {0, 0, 0, 0, -1, -1};
    RanSubSampleVec(s, 6, v, 4);
    // The order of a shuffle is random, so a sorted copy is compared; a value drawn twice or left
    // out would change it.
    std::vector<double> sorted(s, s + 4);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(s[4], -1);

    // Order statistics are sorted inside (0, 1).
    RanUorder(out, 5);
    for (int i = 0; i < 5; ++i) {
        // Strict inequality rules out ties, and the first element is held against 0.
        EXPECT_GT(out[i], i ? out[i - 1] : 0.0);
        EXPECT_LT(out[i], 1.0);
    }

    // Paths: counts never fall; a Brownian path's increments have the
    // variance of their time steps.
    const double t[4] = {0.5, 1, 2, 4};
    double path[4];
    RanPoissonProcess(path, 4, t, 3);
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(path[i], path[i - 1]);
    // A mean past the largest double is a count beyond the doubles; a huge
    // finite one a count near it.
    const double far[2] = {1e308, 1.5e308};
    // The first mean is 2 * 1e308, past the largest double of about 1.8e308. The second step alone
    // has the finite mean 1e308, but it is added to a total that is already infinite.
    RanPoissonProcess(path, 2, far, 2);
    EXPECT_EQ(path[0], INFINITY);
    EXPECT_EQ(path[1], INFINITY);
    // The means are 0.5 * 1e307 and 1 * 1e307. The spread of such a count is its square root,
    // about 1e153, so the bound of 1e300 mainly allows for rounding.
    RanPoissonProcess(path, 2, t, 1e307);
    EXPECT_NEAR(path[0], 5e306, 1e300);
    EXPECT_NEAR(path[1], 1e307, 1e300);
    double var = 0;
    for (int k = 0; k < n; ++k) {
        RanBrownianMotion(path, 4, t);
        // The last step runs from time 2 to time 4, so the increment has mean 0 and variance 2.
        // The standard error of the estimate is 2 * sqrt(2 / 20000) = 0.02, a fifth of the bound.
        var += (path[3] - path[2]) * (path[3] - path[2]);
    }
    EXPECT_NEAR(var / n, 2.0, 0.1);
}

} // namespace
