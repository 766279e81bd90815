// Kernel slots, their setters and front functions; the numerical settings.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/kernel_slots.h"
#include "yvkernels.h"
#include "yvlinalg.h"

namespace {

// Installed kernels and settings outlive a test, so TearDown puts both back, even after a failed
// assertion. Otherwise a fake kernel would serve the next test.
struct SlotsReset : ::testing::Test {
    void TearDown() override
    {
        ResetKernelSlots();
        ResetNumericSettings();
    }
};

// The fakes are plain functions, so they leave the arguments of the latest call here. TearDown
// does not clear these; a test that counts calls zeroes s_calls itself.
int s_calls = 0;
double **s_m = nullptr;
int s_n = 0;
double *s_logDet = nullptr;
int *s_sign = nullptr;

int fakeCholeski(double **m, int n)
{
    ++s_calls;
    s_m = m;
    s_n = n;
    return 1;
}
int fakeInvertsym(double **m, int n, double *pLogDet)
{
    ++s_calls;
    s_m = m;
    s_n = n;
    s_logDet = pLogDet;
    return 7;
}
int fakeInvert(double **m, int n, double *pLogDet, int *pSign)
{
    ++s_calls;
    s_m = m;
    s_n = n;
    s_logDet = pLogDet;
    s_sign = pSign;
    return 9;
}

} // namespace

TEST_F(SlotsReset, SettersInstallAndNullRestoresDefault)
{
    // A setter returns the kernel now in force, not the previous one, so passing null returns the
    // default.
    EXPECT_EQ(SetKnlCholeski(fakeCholeski), fakeCholeski);
    EXPECT_EQ(SetKnlCholeski(nullptr), iDefaultCholeski);
    EXPECT_EQ(SetKnlInvertsym(fakeInvertsym), fakeInvertsym);
    EXPECT_EQ(SetKnlInvertsym(nullptr), iDefaultInvertsym);
    EXPECT_EQ(SetKnlInvert(fakeInvert), fakeInvert);
    EXPECT_EQ(SetKnlInvert(nullptr), iDefaultInvert);
    auto fakeMul = [](double **, double **, int, int, double **, int, int, int, int) {};
    // A lambda without captures converts to the function pointer type, which gives one pointer to
    // compare below.
    YvKnlMatMulFn mul = fakeMul;
    EXPECT_EQ(SetKnlMatMul(mul), mul);
    EXPECT_EQ(YvKernelSlots().matmul, mul);
    EXPECT_EQ(SetKnlMatMul(nullptr), defaultMatMul);
    EXPECT_EQ(YvKernelSlots().matmul, defaultMatMul);
}

TEST_F(SlotsReset, FrontFunctionsPassArgumentsUnchanged)
{
    double cell = 4.0;
    double *rows[1] = {&cell};
    double logDet = 0;
    int sign = 0;
    SetKnlCholeski(fakeCholeski);
    SetKnlInvertsym(fakeInvertsym);
    SetKnlInvert(fakeInvert);
    s_calls = 0;

    EXPECT_EQ(FPPtDec(rows, 1), 0); // the kernel's 1 means "not positive definite"
    EXPECT_EQ(s_m, rows);
    EXPECT_EQ(ISymInvDet(rows, 3, &logDet), 7);
    EXPECT_EQ(s_n, 3);
    EXPECT_EQ(s_logDet, &logDet);
    // ISymInv uses the same slot as ISymInvDet but passes no log determinant; s_logDet still held
    // &logDet, so null proves a fresh write.
    EXPECT_EQ(ISymInv(rows, 2), 7);
    EXPECT_EQ(s_logDet, nullptr);
    EXPECT_EQ(IInvDet(rows, 5, &logDet, &sign), 9);
    EXPECT_EQ(s_sign, &sign);
    EXPECT_EQ(IInvert(rows, 6), 9);
    EXPECT_EQ(s_logDet, nullptr);
    EXPECT_EQ(s_sign, nullptr);
    EXPECT_EQ(s_calls, 5);

    ResetKernelSlots();
    // With the default kernel back, the 1 x 1 matrix 4 is factored in place: its root 2 lands in
    // cell.
    EXPECT_EQ(FPPtDec(rows, 1), 1);
    EXPECT_EQ(cell, 2.0);
}

TEST_F(SlotsReset, InvertEpsAcceptsZeroAndIgnoresNegativeOrNaN)
{
    // This default is 1000 times DBL_EPSILON.
    EXPECT_EQ(DGetInvertEps(), 2.220446049250313e-13);
    SetInvertEps(-1);
    EXPECT_EQ(DGetInvertEps(), 2.220446049250313e-13);
    SetInvertEps(std::nan(""));
    EXPECT_EQ(DGetInvertEps(), 2.220446049250313e-13);
    SetInvertEps(0);
    EXPECT_EQ(DGetInvertEps(), 0.0);
    SetInvertEps(1e-6);
    EXPECT_EQ(DGetInvertEps(), 1e-6);
}

TEST_F(SlotsReset, FastMathFlag)
{
    EXPECT_EQ(FUsingFastMath(), 0);
    SetFastMath(1);
    EXPECT_EQ(FUsingFastMath(), 1);
    SetFastMath(0);
    EXPECT_EQ(FUsingFastMath(), 0);
}
