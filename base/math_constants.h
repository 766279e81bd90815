// The mathematical constants of the numerical code, each the double nearest
// its value (as the C library's own M_ constants, which are POSIX rather
// than C++): one definition, so that every formula rounds the same.
#ifndef YV_BASE_MATH_CONSTANTS_H
#define YV_BASE_MATH_CONSTANTS_H

#include <numbers>

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2;                // exact: a power of two
inline constexpr double kTwoPi = 2 * std::numbers::pi;                 // exact: a power of two
inline constexpr double kRootTwoPi = 2.5066282746310007;               // sqrt(2 pi), the normal density's divisor
inline constexpr double kOneOverRootTwoPi = 0.3989422804014327;        // 1 / sqrt(2 pi), the density at 0
inline constexpr double kLogRootTwoPi = 0.9189385332046728;            // log(sqrt(2 pi)), Stirling's series
inline constexpr double kLogTwoPi = 1.8378770664093456;                // log(2 pi)
inline constexpr double kQuarterPi = std::numbers::pi / 4;             // exact: a power of two
inline constexpr double kFourPi = 4 * std::numbers::pi;                // exact: a power of two
inline constexpr double kOneOverPi = std::numbers::inv_pi;             // 1 / pi
inline constexpr double kTwoOverPi = 2 * std::numbers::inv_pi;         // 2 / pi, exact from 1/pi
inline constexpr double kRootPi = 1.772453850905516;                   // sqrt(pi)
inline constexpr double kTwoOverRootPi = 2 * std::numbers::inv_sqrtpi; // 2 / sqrt(pi), erf'(0)
inline constexpr double kLogRootPi = 0.5723649429247001;               // log(sqrt(pi)) = log Gamma(1/2)
// 2^-52, the spacing of the doubles at 1 (DBL_EPSILON): the relative rounding
// of one operation, on which the iterations' convergence tests rest.
inline constexpr double kEps = 2.220446049250313e-16;

#endif
