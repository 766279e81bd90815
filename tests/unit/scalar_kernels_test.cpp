// The powers of the scalar kernels: the special cases of double ^ double
// that the header names, whatever the other operand, and int ^ int, whose
// int results are exact and whose double results are those of the double
// power.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "image/scalar_kernels.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kAny[] = {0.0, -0.0, 1.0, -1.0, 0.5, -2.5, 3.0, -3.0, 1e300, -1e-300, kInf, -kInf, kNaN};

} // namespace

TEST(ScalarKernels, DoublePowerSpecialCasesHoldForEveryOtherOperand)
{
    for (const double v : kAny) {
        EXPECT_EQ(DoublePower(v, 0.0), 1.0) << v;
        EXPECT_EQ(DoublePower(v, -0.0), 1.0) << v;
        EXPECT_EQ(DoublePower(1.0, v), 1.0) << v;
    }
    // Zero to a negative power: +Inf, but -Inf for -0 to an odd int power.
    for (const double y : {-1.0, -2.0, -3.0, -0.5, -1e300, -kInf}) {
        EXPECT_EQ(DoublePower(0.0, y), kInf) << y;
        const bool oddInt = y == -1.0 || y == -3.0;
        EXPECT_EQ(DoublePower(-0.0, y), oddInt ? -kInf : kInf) << y;
    }
    // A negative number to a non-integer power.
    for (const double x : {-0.5, -1e-300, -3.0, -1e300})
        for (const double y : {0.5, -0.5, 2.25, -1e-9})
            EXPECT_TRUE(std::isnan(DoublePower(x, y))) << x << " ^ " << y;
}

TEST(ScalarKernels, IntPowerIsExactWhileIntAndTheDoublePowerElse)
{
    for (int32_t b = -40; b <= 40; ++b)
        for (int32_t e = -3; e <= 31; ++e) {
            SCOPED_TRACE(std::to_string(b) + " ^ " + std::to_string(e));
            EXPECT_EQ(IsNegativePowerOfZero(b, e), b == 0 && e < 0);
            if (IsNegativePowerOfZero(b, e))
                continue;
            int32_t i = 0;
            double d = 0;
            const double want = std::pow(static_cast<double>(b), static_cast<double>(e));
            if (IntPower(b, e, &i, &d)) {
                // Exact: an int result never overflowed.
                EXPECT_EQ(static_cast<double>(i), want);
            } else {
                EXPECT_EQ(d, want);
                EXPECT_TRUE(e < 0 || std::fabs(want) > 32767);
            }
        }
}
