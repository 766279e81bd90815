// A product of doubles with a binary exponent of its own, so that its
// partial products neither overflow nor sink into the subnormals on the way
// (1e200 1e200 1e-300 is 1e100). The product is scaled times 2^shift, where
// scaled stays within [2^-960, 2^960] while the factors keep it there (one
// multiplication a step, rounded where the plain product rounds, since both
// round the same exact product to a normal double) and is made a fraction in
// [0.5, 1) again with the exponent moved to shift when a step would leave
// that range. A product that stays normal so has the bits of the plain one;
// Value() rounds once into the doubles (0 or an infinity where the product
// is beyond them).
#ifndef YV_NUMERICS_WIDE_PRODUCT_H
#define YV_NUMERICS_WIDE_PRODUCT_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

class WideProduct {
public:
    explicit WideProduct(double start = 1.0) : scaled_(start)
    {
        if (!InRange(start))
            Normalize();
        zeroBelow_ = ZeroBelow(shift_);
    }
    // fraction 2^exponent, fraction in [0.5, 1) (or 0, an infinity or NaN).
    static WideProduct Of(double fraction, long exponent)
    {
        WideProduct p(fraction);
        p.shift_ += exponent;
        p.zeroBelow_ = ZeroBelow(p.shift_);
        return p;
    }
    void Times(double v)
    {
        // The usual step: one multiplication, whose result the next step
        // waits for; the test of its size is off that chain.
        const double r = scaled_ * v;
        if (InRange(r)) {
            scaled_ = r;
            return;
        }
        const Parts p = TimesOutOfRange(scaled_, shift_, v);
        scaled_ = p.scaled;
        if (p.shift != shift_) {
            shift_ = p.shift;
            zeroBelow_ = ZeroBelow(shift_);
        }
    }
    // The product as a fraction in [0.5, 1) (0, an infinity or NaN kept as
    // it is) and its binary exponent.
    double Fraction() const
    {
        int e = 0;
        return std::frexp(scaled_, &e);
    }
    long Exponent() const
    {
        int e = 0;
        std::frexp(scaled_, &e);
        return shift_ + e;
    }
    double Value() const
    {
        if (shift_ == 0)
            return scaled_;
        // Far below the subnormals.
        if (std::fabs(scaled_) < zeroBelow_)
            return std::copysign(0.0, scaled_);
        return ValueOf(scaled_, shift_);
    }

private:
    static bool InRange(double x)
    {
        const double size = std::fabs(x);
        return size >= 0x1p-960 && size <= 0x1p960;
    }
    // The size of scaled below which scaled 2^shift is under 2^-1100, far
    // below the subnormals (it rounds to a zero there): an infinity where
    // every finite scaled is (scaled is at most 2^960), 0 where none is.
    static double ZeroBelow(long shift)
    {
        const long e = -1100 - shift;
        if (e > 1023)
            return HUGE_VAL;
        if (e < -1022)
            return 0.0;
        return PowerOfTwo(e);
    }
    // 2^e for a normal power, e in [-1022, 1023], from its bits.
    static double PowerOfTwo(long e)
    {
        const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
        double power;
        std::memcpy(&power, &bits, sizeof power);
        return power;
    }
    void Normalize()
    {
        int e = 0;
        scaled_ = std::frexp(scaled_, &e);
        shift_ += e;
    }
    struct Parts {
        double scaled;
        long shift;
    };
    // The step as fractions and exponents (a factor or product that is not
    // normal, or one that leaves the range of scaled). Out of line and by
    // value, so that the usual step keeps the product in a register.
    __attribute__((noinline)) static Parts TimesOutOfRange(double scaled, long shift, double v)
    {
        int e = 0, k = 0, j = 0;
        const double fraction = std::frexp(scaled, &e);
        const double product = std::frexp(fraction * std::frexp(v, &k), &j);
        return {product, shift + e + k + j};
    }
    // scaled 2^shift rounded once, out of line so that the usual step keeps
    // the product in a vector register.
    __attribute__((noinline)) static double ValueOf(double scaled, long shift)
    {
        uint64_t bits;
        std::memcpy(&bits, &scaled, sizeof bits);
        const uint64_t biased = bits >> 52 & 0x7ff;
        double fraction;
        long exponent;
        if (biased == 0 || biased == 0x7ff) {
            int e = 0;
            fraction = std::frexp(scaled, &e);
            exponent = shift + e;
        } else {
            // A normal scaled value's fraction and exponent from its bits.
            bits = (bits & ~(uint64_t{0x7ff} << 52)) | uint64_t{1022} << 52;
            std::memcpy(&fraction, &bits, sizeof fraction);
            exponent = shift + static_cast<long>(biased) - 1022;
        }
        // Among the normal doubles the product is 2 fraction times the
        // power 2^(exponent - 1), exactly; far below the subnormals (under
        // half the least of them) it rounds to a zero of its sign.
        if (exponent >= -1021 && exponent <= 1024)
            return 2.0 * fraction * PowerOfTwo(exponent - 1);
        if (exponent < -1100 && std::isfinite(fraction))
            return std::copysign(0.0, fraction);
        if (exponent >= -1100 && exponent < -1021) {
            // Among the subnormals: 2^200 times the product is a normal
            // double, exactly, and one multiplication by 2^-200 rounds it
            // there once.
            return 2.0 * fraction * PowerOfTwo(exponent - 1 + 200) * 0x1p-200;
        }
        return std::ldexp(fraction, static_cast<int>(std::clamp(exponent, -4000L, 4000L)));
    }

    double scaled_;
    long shift_ = 0;
    double zeroBelow_ = 0.0;
};

#endif
