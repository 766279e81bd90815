// Eigenproblems and Schur forms: residuals and orthogonality of both eigen
// kernels (the built-in one and LAPACK's), values against SciPy's
// (tests/data/eigen/make_reference.py), ordered Schur forms, the generalised
// problems, polynomial roots and the LAPACK guards.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decomp_test_util.h"
#include "numerics/kernel_slots.h"
#include "yveigen.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmain.h"

// Checks eigenvalue and Schur routines mainly by putting their results back into the defining
// equations, with stored reference values as a second check. The routines work in place, so tests
// hand them a copy and keep the original for the comparison. Eigenvectors come back as rows, and a
// complex pair takes two rows, real part then imaginary part; Residual relies on that layout.
// Tables of function pointers run one test body over both kernels. The last tests touch
// process-wide state, the environment and the kernel slots. The function declared here is LAPACK's
// Fortran routine, whose trailing lengths belong to the two character arguments.
extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                       double *work, const int *lwork, int *info, size_t jobzLen, size_t uploLen);

namespace {

using decomp_test::FillUniform;
using decomp_test::Identity;
using decomp_test::Mat;
using decomp_test::MaxAbsDiff;
using decomp_test::Mul;

const Mat &Ref(const std::string &name)
{
    // The static map is filled on the first call and lives until the program ends, so the
    // reference file is read once however many tests ask for blocks.
    static const std::map<std::string, Mat> blocks = decomp_test::ReadRefMats("eigen/reference.txt");
    return decomp_test::FindRefMat(blocks, name);
}

Mat RandomSymmetric(int n, unsigned seed)
{
    Mat a(n, n);
    FillUniform(a, seed);
    Mat s(n, n);
    // Adding the transpose gives exact symmetry, not just symmetry to rounding, because a[i][j] +
    // a[j][i] is the same sum in either order.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s[i][j] = a[i][j] + a[j][i];
    return s;
}

double Norm(const Mat &a)
{
    double s = 0;
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < a.c; ++j)
            s = std::max(s, std::fabs(a[i][j]));
    // A zero matrix reports size 1, so callers can divide by the result.
    return s > 0 ? s : 1;
}

// Largest |A v - lambda v| over the eigenvector rows (complex pairs as two
// rows), relative to the size of A.
double Residual(const Mat &a, const Mat &v, const double *re, const double *im)
{
    const int n = a.r;
    double worst = 0;
    for (int j = 0; j < n; ++j) {
        // A nonzero imaginary part means rows j and j + 1 together hold one complex vector. With
        // im = {2, -2, 0}, j = 0 uses rows 0 and 1, the extra step below skips the conjugate, and
        // j = 2 is handled as real. The conjugate needs no check of its own, since A is real.
        // Symmetric callers pass a null im, which makes every row real.
        const bool pair = im && im[j] != 0.0 && j + 1 < n;
        for (int i = 0; i < n; ++i) {
            std::complex<double> av = 0, x;
            for (int k = 0; k < n; ++k)
                av += a[i][k] * std::complex<double>(v[j][k], pair ? v[j + 1][k] : 0.0);
            x = std::complex<double>(v[j][i], pair ? v[j + 1][i] : 0.0);
            worst = std::max(worst, std::abs(av - std::complex<double>(re[j], im ? im[j] : 0.0) * x));
        }
        if (pair)
            ++j;
    }
    return worst / Norm(a);
}

using SymKernel = int (*)(double **, int, double *, int);
using GenKernel = int (*)(double **, int, double *, double *, double **);

struct SymCase {
    const char *name;
    SymKernel fn;
};
// The last argument of these kernels selects the output: with 1 the matrix is overwritten by
// eigenvectors, with 0 the tests use the eigenvalues only.
const SymCase kSymKernels[] = {{"built-in", iDefaultEigensym}, {"LAPACK", IEigenSym_lapack}};

TEST(EigenSym, ResidualsOrthogonalityAndOrderForBothKernels)
{
    for (const SymCase &k : kSymKernels)
        for (int n : {1, 2, 3, 5, 40, 150}) {
            SCOPED_TRACE(testing::Message() << k.name << " n = " << n);
            const Mat a = RandomSymmetric(n, n);
            Mat v(a);
            std::vector<double> w(n), w2(n);
            ASSERT_EQ(k.fn(v.m, n, w.data(), 1), 0);
            // The bound grows with the size, from 1e-13 for n = 1 to 1.5e-11 for n = 150, to leave
            // room for rounding that builds up over more operations.
            EXPECT_LT(Residual(a, v, w.data(), nullptr), 1e-13 * n);
            EXPECT_LT(MaxAbsDiff(Mul(v, v.t()), Identity(n)), 1e-13 * n);
            // Reading the values backwards must give ascending order, so the kernel has to return
            // the largest first: 3, 2, 1 passes.
            EXPECT_TRUE(std::is_sorted(w.rbegin(), w.rend()));
            // The values-only call may take another path through the kernel, so it is held to the
            // same eigenvalues, within a tolerance scaled by the matrix size.
            Mat u(a);
            ASSERT_EQ(k.fn(u.m, n, w2.data(), 0), 0);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w2[i], w[i], 1e-13 * n * Norm(a));
        }
}

TEST(EigenSym, ValuesMatchSciPyAndDiagonalSorts)
{
    const Mat &ref = Ref("sym_eval");
    for (const SymCase &k : kSymKernels) {
        Mat a(Ref("sym"));
        std::vector<double> w(6);
        ASSERT_EQ(k.fn(a.m, 6, w.data(), 1), 0);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(w[i], ref[0][i], 1e-13) << k.name << " " << i;

        // The sorted values 3, 2, 1 come from diagonal positions 1, 2, 0, which is (i + 1) % 3 for
        // row i. The vectors must move with their values. Only the modulus is compared because the
        // sign of an eigenvector is arbitrary.
        Mat d{{1, 0, 0}, {0, 3, 0}, {0, 0, 2}};
        ASSERT_EQ(k.fn(d.m, 3, w.data(), 1), 0);
        EXPECT_EQ(w[0], 3);
        EXPECT_EQ(w[1], 2);
        EXPECT_EQ(w[2], 1);
        for (int i = 0; i < 3; ++i) // the rows are unit vectors e_1, e_2, e_0
            EXPECT_EQ(std::fabs(d[i][(i + 1) % 3]), 1.0) << k.name << " " << i;
    }
}

TEST(EigenSym, GeneralisedProblemAgainstSciPy)
{
    const int n = 6;
    Mat a(Ref("sym")), b(Ref("spd"));
    std::vector<double> w(n), idx(n);
    ASSERT_EQ(IGenEigVecSym(a.m, b.m, w.data(), idx.data(), n), 0);
    const Mat &ref = Ref("gensym_eval");
    // The call has replaced a by the eigenvectors, so the equation is checked against fresh
    // references to the two input matrices.
    const Mat &A = Ref("sym"), &B = Ref("spd");
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(w[j], ref[0][j], 1e-12);
        for (int i = 0; i < n; ++i) { // A x = lambda B x
            double ax = 0, bx = 0;
            for (int k = 0; k < n; ++k) {
                ax += A[i][k] * a[j][k];
                bx += B[i][k] * a[j][k];
            }
            EXPECT_NEAR(ax, w[j] * bx, 1e-12);
        }
    }
    // Here the symmetric matrix also stands in the place of B, and the routine must refuse it with
    // -1 instead of returning values.
    Mat c(Ref("sym")), notPd(Ref("sym"));
    EXPECT_EQ(IGenEigVecSym(c.m, notPd.m, w.data(), idx.data(), n), -1);
}

struct GenCase {
    const char *name;
    GenKernel fn;
};
const GenCase kGenKernels[] = {{"built-in", iDefaultEigen}, {"LAPACK", IEigen_lapack}};

TEST(EigenGeneral, RightEigenvectorsForBothKernels)
{
    // Random matrices have complex pairs; the last one is badly scaled and
    // has rows that isolate eigenvalues, so balancing permutes and scales.
    Mat graded(8, 8);
    // The factors run from 1e-7 in the top right corner to 1e7 in the bottom left. The zeros are
    // written after the scaling: row 7 keeps only its diagonal, which makes 2 an eigenvalue, and
    // column 0 keeps only its top element, which is another.
    FillUniform(graded, 99);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            graded[i][j] *= std::pow(10.0, i - j);
    for (int j = 0; j < 8; ++j)
        graded[7][j] = j == 7 ? 2.0 : 0.0;
    for (int i = 1; i < 8; ++i)
        graded[i][0] = 0.0;
    // The entry -8 is not a size but a marker that picks the graded matrix; n is then reset from
    // the matrix itself, to 8, before anything is allocated.
    for (const GenCase &k : kGenKernels)
        for (int n : {1, 2, 6, 30, 100, -8}) {
            SCOPED_TRACE(testing::Message() << k.name << " n = " << n);
            const Mat a = n > 0 ? [n] {
                Mat r(n, n);
                FillUniform(r, n + 17);
                return r;
            }()
                                : Mat(graded);
            n = a.r;
            Mat work(a), v(n, n);
            std::vector<double> re(n), im(n), re2(n), im2(n);
            ASSERT_EQ(k.fn(work.m, n, re.data(), im.data(), v.m), 0);
            EXPECT_LT(Residual(a, v, re.data(), im.data()), 1e-12 * n);
            // A complex pair must be adjacent, positive imaginary part first, and its two members
            // must be exact conjugates, hence EXPECT_EQ. Residual and other readers of the rows
            // depend on this order.
            for (int j = 0; j + 1 < n; ++j)
                if (im[j] != 0) {
                    EXPECT_GT(im[j], 0);
                    EXPECT_EQ(im[j + 1], -im[j]);
                    EXPECT_EQ(re[j + 1], re[j]);
                    ++j;
                }
            Mat u(a);
            ASSERT_EQ(k.fn(u.m, n, re2.data(), im2.data(), nullptr), 0);
            std::vector<std::complex<double>> x(n), y(n);
            // The run without vectors may deliver the eigenvalues in another order, so both lists
            // are sorted by real part, then imaginary part, before they are compared one by one.
            auto byValue = [](std::complex<double> p, std::complex<double> q) {
                return p.real() != q.real() ? p.real() < q.real() : p.imag() < q.imag();
            };
            for (int i = 0; i < n; ++i) {
                x[i] = {re[i], im[i]};
                y[i] = {re2[i], im2[i]};
            }
            std::sort(x.begin(), x.end(), byValue);
            std::sort(y.begin(), y.end(), byValue);
            for (int i = 0; i < n; ++i)
                EXPECT_LT(std::abs(x[i] - y[i]), 1e-10 * Norm(a));
        }
}

TEST(EigenGeneral, ValuesMatchSciPyAndVectorsNormalise)
{
    const Mat &ref = Ref("gen_eval");
    for (const GenCase &k : kGenKernels) {
        Mat a(Ref("gen"));
        std::vector<double> re(6), im(6);
        ASSERT_EQ(k.fn(a.m, 6, re.data(), im.data(), nullptr), 0);
        std::vector<std::pair<double, double>> got;
        for (int i = 0; i < 6; ++i)
            got.emplace_back(re[i], im[i]);
        // Pairs sort by real part first and imaginary part second, the order in which the
        // reference block is compared: row 0 holds the real parts, row 1 the imaginary parts.
        std::sort(got.begin(), got.end());
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(got[i].first, ref[0][i], 1e-12) << k.name;
            EXPECT_NEAR(got[i].second, ref[1][i], 1e-12) << k.name;
        }
    }
    // Normalised vectors: the element of largest modulus becomes 1.
    Mat a(Ref("gen"));
    std::vector<double> re(6), im(6);
    ASSERT_EQ(IEigVecReal(a.m, re.data(), im.data(), 6), 0);
    EXPECT_LT(Residual(Ref("gen"), a, re.data(), im.data()), 1e-12);
    for (int j = 0; j < 6; ++j) {
        double big = 0, atRe = 0, atIm = 0;
        const bool pair = im[j] != 0;
        for (int i = 0; i < 6; ++i) {
            // For a complex pair the modulus combines both rows, so the largest element is found
            // as a complex number. After scaling it must be 1 + 0i, which fixes both the length
            // and the phase of the vector.
            const double m = std::hypot(a[j][i], pair ? a[j + 1][i] : 0.0);
            if (m > big) {
                big = m;
                atRe = a[j][i];
                atIm = pair ? a[j + 1][i] : 0.0;
            }
        }
        EXPECT_NEAR(atRe, 1.0, 1e-14);
        EXPECT_NEAR(atIm, 0.0, 1e-14);
        if (pair)
            ++j;
    }
    Mat one{{5}};
    ASSERT_EQ(IEigVecReal(one.m, re.data(), im.data(), 1), 0);
    EXPECT_EQ(re[0], 5);
    EXPECT_EQ(im[0], 0);
    EXPECT_EQ(one[0][0], 1);
}

TEST(EigenGeneral, HessenbergReductionAndItsTransformations)
{
    const int n = 7;
    Mat a(n, n);
    FillUniform(a, 77);
    Mat h(a), z(n, n);
    std::vector<double> ort(n);
    // HHreal has to run first: it leaves the reduced matrix in h, with data for the reflections
    // below the subdiagonal and in ort. HHrealTrans and HHrealBak both read that data, so h is
    // cleaned only in a separate copy, after both have run.
    HHreal(h.m, ort.data(), n, 0, n - 1);
    std::vector<double> ort2(ort); // both uses below consume their vector
    HHrealTrans(h.m, z.m, ort.data(), n, 0, n - 1);
    // The back-transformation applied to the identity gives the same rows.
    Mat back = Identity(n);
    HHrealBak(h.m, back.m, ort2.data(), n);
    EXPECT_LT(MaxAbsDiff(back, z), 1e-14);
    // A = Z' H Z with H upper Hessenberg (the reflections below cleared).
    Mat hh(h);
    for (int i = 2; i < n; ++i)
        for (int j = 0; j < i - 1; ++j)
            hh[i][j] = 0.0;
    EXPECT_LT(MaxAbsDiff(Mul(Mul(z.t(), hh), z), a), 1e-13);
}

TEST(EigenGeneral, PolynomialRoots)
{
    // The leading coefficient 1 is implied and the rest follow in falling powers, so {-3, 2} means
    // x^2 - 3x + 2, with roots 1 and 2. The result arrays have five places for the degree 5 case
    // further down.
    const double quad[] = {-3, 2};
    double re[5], im[5];
    ASSERT_EQ(IEigValPoly(quad, re, im, 2), 0);
    EXPECT_NEAR(std::max(re[0], re[1]), 2, 1e-14);
    EXPECT_NEAR(std::min(re[0], re[1]), 1, 1e-14);
    EXPECT_EQ(im[0], 0);
    const Mat &coef = Ref("poly_coef"), &roots = Ref("poly_roots");
    ASSERT_EQ(IEigValPoly(coef[0], re, im, 5), 0);
    std::vector<std::pair<double, double>> got;
    for (int i = 0; i < 5; ++i)
        got.emplace_back(re[i], im[i]);
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(got[i].first, roots[0][i], 1e-12);
        EXPECT_NEAR(got[i].second, roots[1][i], 1e-12);
    }
    EXPECT_EQ(IEigValPoly(nullptr, re, im, 2), 2);
}

TEST(EigenGeneral, PolynomialRootsAreCheckedByBackwardError)
{
    // (x-1)(x-2)...(x-n): from degree 17 on the unbalanced companion matrix
    // gave zeros and two made-up roots with status 0.
    for (int n = 2; n <= 25; ++n) {
        std::vector<double> c(n + 1, 0.0), re(n), im(n);
        c[0] = 1;
        // Multiplies by (x - k) in place. Going down in j keeps c[j - 1] at its old value until it
        // has been used. Starting from 1, k = 1 gives 1, -1 and k = 2 gives 1, -3, 2.
        for (int k = 1; k <= n; ++k)
            for (int j = k; j >= 1; --j)
                c[j] -= k * c[j - 1];
        ASSERT_EQ(IEigValPoly(c.data() + 1, re.data(), im.data(), n), 0) << n;
        // The coefficients of the product of (x - root), against the given.
        std::vector<std::complex<double>> b(n + 1, 0.0);
        b[0] = 1;
        for (int k = 0; k < n; ++k)
            for (int j = k + 1; j >= 1; --j)
                b[j] -= std::complex<double>(re[k], im[k]) * b[j - 1];
        // The error is taken relative to the largest coefficient. Roots of such polynomials move a
        // lot under tiny coefficient changes, so comparing them with 1, 2, ..., n would fail even
        // for a good solver, while the rebuilt coefficients stay close.
        double diff = 0, size = 0;
        for (int j = 0; j <= n; ++j) {
            diff = std::max(diff, std::abs(b[j] - c[j]));
            size = std::max(size, std::fabs(c[j]));
        }
        EXPECT_LT(diff / size, 1e-13) << n;
    }
    const double inf = INFINITY, nan = NAN;
    // A coefficient that is not finite must give status 1 and NaN roots, so a caller who ignores
    // the status cannot mistake the output for real roots.
    for (double bad : {inf, nan}) {
        const double coef[] = {1, bad, 2};
        double re[3], im[3];
        EXPECT_EQ(IEigValPoly(coef, re, im, 3), 1);
        EXPECT_TRUE(std::isnan(re[0]) && std::isnan(re[2]));
    }
    // Balancing a matrix with an infinity ends.
    double r0[] = {1, inf}, r1[] = {2, 3}, scale[2];
    double *m[] = {r0, r1};
    Balance(m, scale, 2, nullptr, nullptr);
    EXPECT_EQ(m[0][1], inf);
}

TEST(EigenGeneral, EigVecDivTakesComplexPairsTogether)
{
    // The imaginary parts 1, -1, 0 make rows 0 and 1 one complex vector and row 2 a real one.
    // Dividing the pair by 4i turns 1 into -0.25i and 2 + 2i into 0.5 - 0.5i.
    Mat z{{1, 2, 0}, {0, 2, 4}, {3, -6, 1}};
    const double re[] = {1, 1, 2}, im[] = {1, -1, 0};
    EigVecDiv(z.m, re, im, 3);
    // (1, 2+2i, 4i) divided by 4i, its largest element.
    EXPECT_DOUBLE_EQ(z[0][0], 0);
    EXPECT_DOUBLE_EQ(z[1][0], -0.25);
    EXPECT_DOUBLE_EQ(z[0][1], 0.5);
    EXPECT_DOUBLE_EQ(z[1][1], -0.5);
    EXPECT_DOUBLE_EQ(z[0][2], 1);
    EXPECT_DOUBLE_EQ(z[1][2], 0);
    EXPECT_DOUBLE_EQ(z[2][0], -0.5); // a real row: by -6, the first largest
    EXPECT_DOUBLE_EQ(z[2][1], 1);
}

// Q T Q' = A with Q orthogonal; the first `lead` eigenvalues selected.
void CheckSchur(const Mat &a, const Mat &t, const Mat &q, double tol)
{
    const int n = a.r;
    EXPECT_LT(MaxAbsDiff(Mul(Mul(q, t), q.t()), a), tol);
    EXPECT_LT(MaxAbsDiff(Mul(q.t(), q), Identity(n)), tol);
    // Entries directly below the diagonal are left out, because a complex pair appears in T as a 2
    // by 2 block. Everything further down must be exactly zero, not merely small.
    for (int i = 2; i < n; ++i)
        for (int j = 0; j < i - 1; ++j)
            EXPECT_EQ(t[i][j], 0.0);
}

TEST(Schur, ReconstructsAndOrdersSelectedEigenvaluesFirst)
{
    const int n = 8;
    Mat a(n, n);
    FillUniform(a, 21);
    std::vector<double> re(n), im(n);
    // Moduli of all eigenvalues, to pick a band that selects some of them.
    {
        Mat t(a);
        // The band from 1 down to 0 is empty, so this call selects nothing and serves only to
        // obtain the eigenvalues.
        ASSERT_EQ(ISchur_lapack(t.m, n, re.data(), im.data(), nullptr, 1, 0), 0);
    }
    std::vector<double> mod(n);
    for (int i = 0; i < n; ++i)
        mod[i] = std::hypot(re[i], im[i]);
    std::vector<double> sorted(mod);
    std::sort(sorted.begin(), sorted.end());
    // The upper limit lies halfway between the third and fourth smallest moduli. If those two
    // belong to a complex pair their moduli are equal and both are selected, which is why the
    // count below is tested as at least 3.
    const double lo = 0, hi = (sorted[2] + sorted[3]) / 2; // the three smallest moduli
    Mat t(a), q(n, n);
    ASSERT_EQ(ISchur_lapack(t.m, n, re.data(), im.data(), q.m, lo, hi), 0);
    CheckSchur(a, t, q, 1e-12);
    int lead = 0;
    while (lead < n && std::hypot(re[lead], im[lead]) <= hi)
        ++lead;
    EXPECT_GE(lead, 3);
    for (int i = lead; i < n; ++i)
        EXPECT_GT(std::hypot(re[i], im[i]), hi);

    // Unit-modulus eigenvalues first with dMin = dMax = 1: a rotation block.
    const double c = 0.6, s = 0.8;
    Mat r{{3, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}, {0, 0, 0, 1}};
    Mat rt(r), rq(4, 4);
    std::vector<double> rre(4), rim(4);
    const int code = ISchur_lapack(rt.m, 4, rre.data(), rim.data(), rq.m, 1, 1);
    EXPECT_TRUE(code == 0 || code == -2);
    CheckSchur(r, rt, rq, 1e-14);
    EXPECT_NEAR(rre[3], 3, 1e-14);
}

TEST(Schur, GeneralisedPairReconstructsAndNeverSelectsInfinity)
{
    const int n = 5;
    Mat a(n, n), b(n, n);
    FillUniform(a, 5);
    FillUniform(b, 6);
    // Two equal rows make B singular. An eigenvalue is the ratio of its alpha to its beta, so the
    // infinite one shows up as a beta that is zero up to rounding; the loop below looks for it
    // with a threshold scaled by the size of B.
    for (int j = 0; j < n; ++j) // B singular: one infinite eigenvalue
        b[n - 1][j] = b[n - 2][j];
    Mat s(a), t(b), q(n, n), z(n, n);
    std::vector<double> ar(n), ai(n), be(n);
    const int code = ISchurGen_lapack(s.m, n, t.m, ar.data(), ai.data(), be.data(), q.m, z.m, 0, 1e300);
    EXPECT_TRUE(code == 0 || code == -2);
    EXPECT_LT(MaxAbsDiff(Mul(Mul(q, s), z.t()), a), 1e-12);
    EXPECT_LT(MaxAbsDiff(Mul(Mul(q, t), z.t()), b), 1e-12);
    // Every finite eigenvalue is selected and comes before the infinite one.
    int infinite = -1;
    for (int i = 0; i < n; ++i)
        if (std::fabs(be[i]) < 1e-12 * Norm(b))
            infinite = i;
    EXPECT_EQ(infinite, n - 1);
}

TEST(EigenLapack, GuardsAndErrorHandler)
{
    double w[2], re[2], im[2];
    Mat a{{1}};
    // Size 0 is a valid empty problem and returns 0, while a negative size or missing output
    // arrays return 2.
    EXPECT_EQ(IEigenSym_lapack(a.m, 0, w, 1), 0);
    EXPECT_EQ(IEigen_lapack(a.m, 0, re, im, a.m), 0);
    EXPECT_EQ(ISchur_lapack(a.m, 0, re, im, nullptr, 0, 1), 0);
    EXPECT_EQ(IEigenSym_lapack(a.m, -1, w, 1), 2);
    EXPECT_EQ(ISchurGen_lapack(a.m, 1, a.m, re, im, nullptr, nullptr, nullptr, 0, 1), 2);
    // A bad argument reaches the library's error handler, which returns.
    int n = -1, lwork = 1, info = 0;
    double work = 0;
    // LAPACK reports a bad argument as minus its position, and n is the third argument, so -1
    // there gives info = -3.
    dsyev_("v", "l", &n, w, &lwork, w, &work, &lwork, &info, 1, 1);
    EXPECT_EQ(info, -3);
}

// Whatever library liblapack.so.3 is, LAPACK runs on one thread: a threaded
// OpenBLAS behind it is set to one thread when it is loaded, and the
// variable set for the load is given back its old value.
TEST(EigenLapack, ThreadedBlasIsKeptToOneThread)
{
    const char *before = std::getenv("OPENBLAS_NUM_THREADS");
    // The old value is copied because the text getenv points to may change or vanish once setenv
    // runs. Later, before only tells whether the variable was set at all, which decides between
    // restoring and unsetting it.
    const std::string saved = before ? before : "";
    setenv("OPENBLAS_NUM_THREADS", "3", 1);
    Mat a{{2, 1}, {1, 3}}, v(2, 2);
    double re[2], im[2];
    EXPECT_EQ(IEigen_lapack(a.m, 2, re, im, v.m), 0);
    const char *after = std::getenv("OPENBLAS_NUM_THREADS");
    EXPECT_EQ(std::string(after ? after : "(unset)"), "3");
    if (before)
        setenv("OPENBLAS_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("OPENBLAS_NUM_THREADS");

    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the solve
    // above must come first. The dlclose below gives back just this extra reference, and the
    // function found stays callable. The symbol search also covers the libraries that LAPACK
    // itself depends on.
    void *lapackHandle = dlopen("liblapack.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (!lapackHandle)
        GTEST_SKIP() << "liblapack.so.3 is not the library loaded";
    auto threads = reinterpret_cast<int (*)()>(dlsym(lapackHandle, "openblas_get_num_threads"));
    dlclose(lapackHandle);
    if (!threads)
        GTEST_SKIP() << "the LAPACK loaded has no threaded OpenBLAS behind it";
    EXPECT_EQ(threads(), 1);
}

TEST(EigenSlots, StartUpLeavesNoSlotEmptyAndInstallsLapack)
{
    YvMainInit();
    const KernelTable &k = YvKernelSlots();
    EXPECT_TRUE(k.choleski && k.invertsym && k.invert && k.eigensym && k.eigen && k.decqr && k.decsvd && k.fft1d &&
                k.matmul);
    // Start-up puts LAPACK in the general eigen slot but keeps the built-in kernel for symmetric
    // matrices. The reset afterwards returns the general slot to the built-in kernel, so the
    // installed one does not carry over into tests that run later in the same process.
    EXPECT_EQ(k.eigen, &IEigen_lapack);
    EXPECT_EQ(k.eigensym, &iDefaultEigensym);
    ResetKernelSlots();
    EXPECT_EQ(YvKernelSlots().eigen, &iDefaultEigen);
}

} // namespace
