// Process-wide numerical settings shared by the decompositions.
#include "numerics/kernel_slots.h"

namespace {

// Keeps a tolerance and an integer flag in static variables, which hold until a setter or the
// reset replaces them.
constexpr double kDefaultInvertEps = 2.220446049250313e-13; // 1000 * 2^-52

double s_dInvertEps = kDefaultInvertEps;
int s_fUsingFastMath = 0;

} // namespace

void SetInvertEps(double eps)
{
    // A negative eps leaves the previous tolerance, not the default; zero is accepted.
    if (eps >= 0) // false for NaN
        s_dInvertEps = eps;
}

double DGetInvertEps(void) { return s_dInvertEps; }

void SetFastMath(int f) { s_fUsingFastMath = f; }

int FUsingFastMath(void) { return s_fUsingFastMath; }

void ResetNumericSettings()
{
    s_dInvertEps = kDefaultInvertEps;
    s_fUsingFastMath = 0;
}
