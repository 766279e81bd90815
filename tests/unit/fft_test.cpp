// Fast Fourier transforms against a direct DFT in long double, at lengths
// that take each path: n <= 2, radix passes, the six-step split, Bluestein
// and the half-length packing of real input.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/kernel_slots.h"
#include "simd_levels.h"
#include "yvfft.h"
#include "yvmatrix.h"

namespace {

// One complex series: row 0 holds the real parts and row 1 the imaginary parts, the layout FFT1d
// takes. At least one column is allocated so that both rows exist for length 0, while n keeps the
// length asked for. The destructor frees the block, so copying is ruled out.
struct Block {
    double **m;
    int n;
    explicit Block(int len) : m(MatAllocBlock(2, len > 0 ? len : 1)), n(len) { }
    ~Block() { MatFreeBlock(m); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    double *operator[](int i) const { return m[i]; }
};

// Fills the series with repeatable numbers from a seed, relying on unsigned arithmetic wrapping
// around. The top 24 bits of each state are scaled to at least -1 and below 1. For real input row
// 1 is set to zero.
void Fill(const Block &b, unsigned seed, bool complex)
{
    unsigned s = seed * 2654435761u + 7;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < b.n; ++k) {
            s = s * 1664525u + 1013904223u;
            b[r][k] = (r == 1 && !complex) ? 0.0 : (double(s >> 8) / double(1u << 24)) * 2 - 1;
        }
}

// X_k of the forward (sign -1) or unscaled inverse (sign +1) transform.
void DirectAt(const Block &x, int k, int sign, long double &re, long double &im)
{
    const long double pi = 3.14159265358979323846264338327950288L;
    re = im = 0;
    const long n = x.n;
    // The rotation by the step angle, set exactly again every 256 points.
    const long double step = sign * 2 * pi * k / n, cs = cosl(step), ss = sinl(step);
    long double c = 1, s = 0;
    for (long j = 0; j < n; ++j) {
        if (j % 256 == 0) {
            // Reducing j * k modulo n keeps the angle within one turn, where cosl and sinl lose
            // least. The product is formed in long because j is one: near n = 1000000 it reaches
            // about 1e12, too much for a 32-bit int.
            const long double a = sign * 2 * pi * static_cast<long double>((j * k) % n) / n;
            c = cosl(a);
            s = sinl(a);
        }
        re += x[0][j] * c - x[1][j] * s;
        im += x[0][j] * s + x[1][j] * c;
        // The new cosine waits in nc because the next line still needs the old one to turn the
        // sine.
        const long double nc = c * cs - s * ss;
        s = s * cs + c * ss;
        c = nc;
    }
}

// The allowed error grows with sqrt(n) and log2(n), plus a floor of 1e-15. For n = 1024 it is
// 1e-15 * 32 * 11 + 1e-15, about 3.5e-13.
double Tolerance(int n) { return 1e-15 * std::sqrt(double(n)) * (std::log2(double(n)) + 1) + 1e-15; }

// The direct sum costs n steps for each frequency, so all frequencies are checked up to n = 64,
// ten up to 100000 and four above. The chosen ones include both ends, where wrapping and mirroring
// mistakes show.
std::vector<int> CheckPoints(int n)
{
    if (n <= 64)
        return [n] {
            std::vector<int> all;
            for (int k = 0; k < n; ++k)
                all.push_back(k);
            return all;
        }();
    if (n > 100000)
        return {0, 1, n / 3, n - 1};
    return {0, 1, 2, 3, n / 7, n / 3, n / 2, n / 2 + 1, n - 2, n - 1};
}

// The path is a label for the failure trace; it does not steer the transform.
struct Case {
    int n;
    const char *path;
};

// Lengths for each path of the default kernel.
const Case kComplexCases[] = {
    {3, "radix 3"},
    {4, "radix 4"},
    {5, "radix 5"},
    {7, "Bluestein"},
    {8, "radix 8"},
    {16, "8 and 2"},
    {32, "8 and 4"},
    {60, "mixed radix"},
    {97, "Bluestein"},
    {1024, "radix 8, 4"},
    {3375, "radix 3, 5"},
    {5461, "Bluestein at the split"},
    {5462, "Bluestein"},
    {6000, "six-step"},
    {6144, "six-step"},
    {1 << 20, "six-step 2^20"},
    {1000003, "prime, Bluestein on a six-step length"},
};

TEST(Fft, ComplexForwardMatchesDirectAndRoundTrips)
{
    for (const Case &c : kComplexCases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << " (" << c.path << ")");
        Block x(c.n), y(c.n), z(c.n);
        Fill(x, c.n, true);
        // The last two arguments are the direction, 1 for forward and 0 for inverse, and whether
        // the input is complex.
        ASSERT_EQ(FFT1d(y.m, x.m, c.n, 1, 1), 1);
        const double tol = Tolerance(c.n);
        for (int k : CheckPoints(c.n)) {
            long double re, im;
            DirectAt(x, k, -1, re, im);
            EXPECT_NEAR(y[0][k], double(re), tol) << "k = " << k;
            EXPECT_NEAR(y[1][k], double(im), tol) << "k = " << k;
        }
        // The inverse includes the division by n, so the result is compared with x directly, over
        // every element and not just the sampled frequencies.
        ASSERT_EQ(FFT1d(z.m, y.m, c.n, 0, 1), 1);
        double worst = 0;
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < c.n; ++k)
                worst = std::max(worst, std::fabs(z[r][k] - x[r][k]));
        EXPECT_LT(worst, tol);
    }
}

TEST(Fft, InverseMatchesDirect)
{
    for (int n : {7, 60, 6000}) {
        Block x(n), y(n);
        Fill(x, n + 1, true);
        ASSERT_EQ(FFT1d(y.m, x.m, n, 0, 1), 1);
        for (int k : CheckPoints(n)) {
            long double re, im;
            DirectAt(x, k, 1, re, im);
            // DirectAt leaves the inverse sum unscaled, so it is divided by n here to match FFT1d.
            EXPECT_NEAR(y[0][k], double(re / n), Tolerance(n)) << n << " " << k;
            EXPECT_NEAR(y[1][k], double(im / n), Tolerance(n)) << n << " " << k;
        }
    }
}

TEST(Fft, RealInputGivesConjugateSymmetricSpectrumAndRoundTrips)
{
    // Even lengths take the half-length packing (22 and 5462 with Bluestein
    // on the half), odd ones the complex path.
    for (int n : {3, 4, 6, 7, 8, 22, 60, 64, 1000, 5462, 6000, 1 << 20, 2 * 500009}) {
        SCOPED_TRACE(testing::Message() << "n = " << n);
        Block x(n), y(n), z(n);
        Fill(x, n, false);
        z[1][0] = 42.0; // the real inverse leaves row 1 alone
        ASSERT_EQ(FFT1d(y.m, x.m, n, 1, 0), 1);
        const double tol = Tolerance(n);
        for (int k : CheckPoints(n)) {
            long double re, im;
            DirectAt(x, k, -1, re, im);
            EXPECT_NEAR(y[0][k], double(re), tol) << "k = " << k;
            EXPECT_NEAR(y[1][k], double(im), tol) << "k = " << k;
        }
        // Both values are sums of real terms, at n / 2 with alternating signs, so the imaginary
        // part must be exactly zero and not just small.
        EXPECT_EQ(y[1][0], 0.0);
        if (n % 2 == 0) {
            EXPECT_EQ(y[1][n / 2], 0.0);
        }
        // Equality is exact: the upper half has to be the mirror image of the lower, bit for bit,
        // with the imaginary sign turned. The tolerance above could not tell a mirrored half from
        // one computed separately.
        for (int k = 1; k < n; ++k) {
            ASSERT_EQ(y[0][n - k], y[0][k]) << k;
            ASSERT_EQ(y[1][n - k], -y[1][k]) << k;
        }
        ASSERT_EQ(FFT1d(z.m, y.m, n, 0, 0), 1);
        double worst = 0;
        for (int k = 0; k < n; ++k)
            worst = std::max(worst, std::fabs(z[0][k] - x[0][k]));
        EXPECT_LT(worst, tol);
        EXPECT_EQ(z[1][0], 42.0);
    }
}

TEST(Fft, OutputMayBeTheInput)
{
    for (int n : {60, 6000, 6002}) {
        for (int complex : {1, 0}) {
            Block x(n), y(n);
            Fill(x, n + complex, complex);
            // The separate output comes first, while x is still intact; the second call overwrites
            // x with its own spectrum. The results must agree exactly, so working in place may not
            // change the arithmetic.
            ASSERT_EQ(FFT1d(y.m, x.m, n, 1, complex), 1);
            ASSERT_EQ(FFT1d(x.m, x.m, n, 1, complex), 1);
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ(x[r][k], y[r][k]) << n << " " << complex << " " << k;
        }
    }
}

TEST(Fft, ShortLengthsNeverReachTheKernel)
{
    // A kernel that fails shows whether it was called.
    SetKnlFFT1d([](double **, double **, int, int, int) { return 0; });
    Block x(2), y(2);
    x[0][0] = 3;
    x[0][1] = 1;
    x[1][0] = 2;
    x[1][1] = -4;
    // The points are 3 + 2i and 1 - 4i: their sum is 4 - 2i and their difference 2 + 6i.
    ASSERT_EQ(FFT1d(y.m, x.m, 2, 1, 1), 1);
    EXPECT_EQ(y[0][0], 4);
    EXPECT_EQ(y[0][1], 2);
    EXPECT_EQ(y[1][0], -2);
    EXPECT_EQ(y[1][1], 6);
    ASSERT_EQ(FFT1d(y.m, x.m, 2, 0, 1), 1); // the inverse halves the inputs
    EXPECT_EQ(y[0][0], 2);
    EXPECT_EQ(y[0][1], 1);
    EXPECT_EQ(y[1][0], -1);
    EXPECT_EQ(y[1][1], 3);
    // Row 1 of x still holds 2 and -4. Declared real, the input is read from row 0 alone and row 1
    // of the output is zeroed.
    ASSERT_EQ(FFT1d(y.m, x.m, 2, 1, 0), 1);
    EXPECT_EQ(y[1][0], 0.0);
    EXPECT_EQ(y[1][1], 0.0);
    ASSERT_EQ(FFT1d(y.m, x.m, 1, 1, 0), 1);
    EXPECT_EQ(y[0][0], 3);
    EXPECT_EQ(y[1][0], 0.0);
    EXPECT_EQ(FFT1d(y.m, x.m, 0, 1, 1), 1);
    Block x3(3), y3(3);
    Fill(x3, 3, true);
    // Length 3 is the first to reach the kernel, and the 0 of the failing one comes back as the
    // result.
    EXPECT_EQ(FFT1d(y3.m, x3.m, 3, 1, 1), 0);
    // A null pointer brings the default kernel back, as the next line shows. The slot outlives
    // this test, so later transforms depend on this reset.
    SetKnlFFT1d(nullptr);
    EXPECT_EQ(FFT1d(y3.m, x3.m, 3, 1, 1), 1);
}

TEST(Fft, DiscreteAgreesWithFft)
{
    for (int n : {1, 5, 12, 13, 100}) {
        for (int dir : {1, 0}) {
            Block x(n), y(n);
            Fill(x, n + dir, true);
            // FftDiscrete writes its result over its input, so it works on copies and x stays
            // whole for FFT1d.
            std::vector<double> re(x[0], x[0] + n), im(x[1], x[1] + n);
            ASSERT_EQ(FftDiscrete(re.data(), im.data(), n, dir), 1);
            ASSERT_EQ(FFT1d(y.m, x.m, n, dir, 1), 1);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(re[k], y[0][k], 1e-12) << n << " " << k;
                EXPECT_NEAR(im[k], y[1][k], 1e-12) << n << " " << k;
            }
        }
    }
}

TEST(Fft, PowerOfTwoHelpersWorkInPlaceAndRefuseLengthsAnIntCannotHold)
{
    const int k = 10, n = 1 << k;
    Block x(n);
    Fill(x, 3, true);
    std::vector<double> re(x[0], x[0] + n), im(x[1], x[1] + n);
    // These helpers take the exponent, not the length: k = 10 stands for 1024 points. The inverse
    // scales by 1 / n, since the round trip gives x back without a division.
    FftComplex(re.data(), im.data(), k, 1);
    FftComplex(re.data(), im.data(), k, 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(re[i], x[0][i], 1e-14);
        EXPECT_NEAR(im[i], x[1][i], 1e-14);
    }
    std::vector<double> r(x[0], x[0] + n), spectrum(n, 0.0);
    FftReal(r.data(), spectrum.data(), k, 1);
    EXPECT_EQ(spectrum[0], 0.0);
    // The real transform fills in the whole spectrum, so the last entry repeats entry 1.
    EXPECT_EQ(r[n - 1], r[1]);
    FftReal(r.data(), spectrum.data(), k, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(r[i], x[0][i], 1e-14);
    double a = 1, b = 2;
    // Two to the power 31 no longer fits an int of 32 bits. A refused exponent must return before
    // touching the data, which is one double each here; the unchanged 1 and 2 show it.
    for (int bad : {31, 32, -1}) {
        FftComplex(&a, &b, bad, 1);
        FftReal(&a, &b, bad, 1);
    }
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(Fft, FactorsAndBluesteinLengths)
{
    // The length returned is not simply the next product of 2, 3 and 5: 25 is 5 * 5 and still goes
    // to 30, and 2000005 goes to 2097152, two to the power 21, past 2025000 = 8 * 81 * 3125.
    const int cases[][2] = {{2, 2}, {1, 2}, {13, 15}, {21, 24}, {25, 30}, {2000005, 2097152}, {11, 12}};
    for (const auto &c : cases)
        EXPECT_EQ(findFactor(c[0]), c[1]) << c[0];
    int p, q, r;
    EXPECT_EQ(FFTE_factor(6000, &p, &q, &r), 1);
    // One number checks the three exponents at once: 6000 = 2^4 * 3^1 * 5^3 reads as 413. Length 1
    // succeeds with all exponents zero, and 14 fails for its factor 7.
    EXPECT_EQ(p * 100 + q * 10 + r, 413);
    EXPECT_EQ(FFTE_factor(1, &p, &q, &r), 1);
    EXPECT_EQ(p + q + r, 0);
    EXPECT_EQ(FFTE_factor(14, &p, &q, &r), 0);
}

TEST(Fft, InterleavedEntriesMatchTheKernel)
{
    for (int n : {60, 6000}) {
        Block x(n), y(n);
        Fill(x, 5, true);
        ASSERT_EQ(FFT1d(y.m, x.m, n, 1, 1), 1);
        std::vector<double> a(2 * n), work(2 * n), b(2 * n);
        for (int k = 0; k < n; ++k) {
            a[2 * k] = x[0][k];
            a[2 * k + 1] = x[1][k];
        }
        // Called without data, the function returns the table size in complex numbers, hence twice
        // as many doubles below. It returns 0 for a length it cannot factor, such as 14.
        const int size = FFTE_1d(nullptr, nullptr, n, 0, nullptr, 0);
        ASSERT_GT(size, 0);
        std::vector<double> table(2 * size);
        // The result replaces a, with work as scratch space. The fourth argument is 0 for forward
        // and 1 for inverse, the reverse of FFT1d; the last one is 0 to build the table and 1 to
        // use it as it stands.
        ASSERT_EQ(FFTE_1d(a.data(), work.data(), n, 0, table.data(), 0), 1);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(a[2 * k], y[0][k], Tolerance(n));
            EXPECT_NEAR(a[2 * k + 1], y[1][k], Tolerance(n));
        }
        // The inverse with the table already built brings the input back.
        ASSERT_EQ(FFTE_1d(a.data(), work.data(), n, 1, table.data(), 1), 1);
        // This inverse is unscaled, unlike that of FFT1d, so the test divides by n itself.
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(a[2 * k] / n, x[0][k], Tolerance(n));
    }
    EXPECT_EQ(FFTE_1d(nullptr, nullptr, 14, 0, nullptr, 0), 0);
    std::vector<double> x(14), y(14);
    for (int k = 0; k < 14; ++k)
        x[k] = k;
    // Seven complex points with a work length of 15, which must be at least 2 * 7 - 1 = 13. The
    // output comes out multiplied by 15, so entry 0 divided by 15 is the plain sum: 42 for the
    // real parts and 49 for the imaginary ones.
    ASSERT_EQ(FFTE_1d_any(x.data(), y.data(), 7, 15, 0), 1);
    EXPECT_NEAR(y[0] / 15, 0 + 2 + 4 + 6 + 8 + 10 + 12, 1e-12);
    EXPECT_NEAR(y[1] / 15, 1 + 3 + 5 + 7 + 9 + 11 + 13, 1e-12);
    EXPECT_EQ(FFTE_1d_any(x.data(), y.data(), 7, 12, 0), 0); // m below 2n - 1
}

// Every vector level gives the bits of the base level: lengths of each
// radix alone and mixed, the six-step method (above 5461 points) with odd
// and even factor counts, Bluestein lengths, real and complex input, both
// directions, and values over many binades.
TEST(Fft, EveryVectorLevelGivesTheSameBits)
{
    const int lengths[] = {2,    3,    4,    5,    8,     16,    60,    81, 125, 1000, 4096,
                           5461, 5462, 6000, 8192, 15625, 16384, 46656, 7,  97,  1009, 6007};
    for (const int n : lengths)
        for (const int complexIn : {0, 1})
            for (const int forward : {0, 1}) {
                SCOPED_TRACE("n " + std::to_string(n) + (complexIn ? " complex" : " real") +
                             (forward ? " forward" : " inverse"));
                Block x(n);
                Fill(x, static_cast<unsigned>(n), complexIn != 0);
                // The exponents run from -30 to 30, and since 7 and 61 share no factor, 61
                // neighbouring points take each of them once. With sizes so mixed, a different
                // order of additions shows up in the last bits.
                for (int r = 0; r < 2; ++r)
                    for (int k = 0; k < n; ++k)
                        x[r][k] = std::ldexp(x[r][k], (k * 7 + r) % 61 - 30);
                std::vector<std::vector<double>> results;
                for (const int level : simdLevels()) {
                    ASSERT_EQ(setSimdLevel(level), level);
                    Block y(n);
                    ASSERT_EQ(FFT1d(y.m, x.m, n, forward, complexIn), 1);
                    results.emplace_back(y[0], y[0] + n);
                    results.back().insert(results.back().end(), y[1], y[1] + n);
                }
                // Each level is compared with the first one run, real row and imaginary row
                // together. memcmp compares bits, so it also tells -0.0 from 0.0, which == would
                // let pass.
                for (size_t l = 1; l < results.size(); ++l)
                    EXPECT_EQ(std::memcmp(results[l].data(), results[0].data(), sizeof(double) * 2 * n), 0)
                        << "level " << l;
            }
    // The level set in the loop would otherwise stay in force for tests that run later.
    setSimdLevel(-1);
}

} // namespace
