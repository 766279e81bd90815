// The double-exponential quadrature rules of the distribution functions:
// trapezoids of step h in tau, k = -kMax .. kMax, after a change of
// variable whose nodes crowd doubly exponentially towards the ends, so that
// the error falls doubly exponentially with 1/h for an integrand analytic
// near the interval.
//
// - Exp-sinh, for (0, inf): v = c exp(pi/2 sinh(tau)), dv = v pi/2
//   cosh(tau) dtau, c the length over which the integrand falls by e.
// - Tanh-sinh, for (a, b): t = a + d or b - d with d the distance to the
//   nearer end, half (1 - tanh(pi/2 sinh(|tau|))) of the length, formed as
//   e/(1 + e) with e = exp(-pi sinh(|tau|)), so that nodes near an end keep
//   their digits.
//
// Both return the sum of the terms without the factor h (and, for
// tanh-sinh, without half the length): the integral is h times it, which
// the callers apply in the order their own rounding needs.
#ifndef YV_NUMERICS_DOUBLE_EXPONENTIAL_RULES_H
#define YV_NUMERICS_DOUBLE_EXPONENTIAL_RULES_H

#include <cmath>
#include <optional>
#include <type_traits>

#include "base/math_constants.h"

// sum_k f(v_k) v_k pi/2 cosh(tau_k), v_k = c exp(pi/2 sinh(k h)).  f may
// return std::optional<double>; an empty one ends the sum there (nodes
// grow with k: past the end of a finite interval, or where the integrand
// has fallen below what can matter).
template <typename F>
double ExpSinhSum(double c, double h, int kMax, F &&f)
{
    double sum = 0.0;
    for (int k = -kMax; k <= kMax; ++k) {
        const double tau = k * h;
        const double v = c * std::exp(kHalfPi * std::sinh(tau));
        if constexpr (std::is_same_v<std::invoke_result_t<F &, double>, std::optional<double>>) {
            const std::optional<double> value = f(v);
            if (!value)
                break;
            sum += *value * v * kHalfPi * std::cosh(tau);
        } else {
            sum += f(v) * v * kHalfPi * std::cosh(tau);
        }
    }
    return sum;
}

// sum_k w_k f(t_k) over (a, b), the tanh-sinh nodes t_k and weights w_k
// for the interval (-1, 1): the integral over (a, b) is (b - a)/2 h times
// the sum.
template <typename F>
double TanhSinhSum(double a, double b, double h, int kMax, F &&f)
{
    const double half = 0.5 * (b - a);
    double sum = 0.0;
    for (int k = -kMax; k <= kMax; ++k) {
        const double tau = k * h;
        const double u = kHalfPi * std::sinh(std::fabs(tau));
        const double e = std::exp(-2.0 * u);
        const double d = half * 2.0 * e / (1.0 + e); // distance to the nearer end
        const double t = tau < 0.0 ? a + d : b - d;
        const double weight = kHalfPi * std::cosh(tau) * 4.0 * e / ((1.0 + e) * (1.0 + e));
        sum += weight * f(t);
    }
    return sum;
}

#endif
