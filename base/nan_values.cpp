// NaN and infinity made and recognised by their bits.

#include "yvnan.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;
constexpr uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;

uint64_t BitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Writes the eight bytes of a little-endian double, low byte first.
double *StoreBytes(double *p, uint64_t bits)
{
    // For 0x7FF8000000000000 bytes 0 to 5 are zero, byte 6 is 0xF8 and byte 7 is 0x7F.
    unsigned char bytes[8];
    for (int k = 0; k < 8; ++k)
        bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
    std::memcpy(p, bytes, sizeof bytes);
    return p;
}

} // namespace

double *SetNaN(double *p) { return StoreBytes(p, 0x7FF8000000000000ull); }

double DNaN(void)
{
    double x;
    SetNaN(&x);
    return x;
}

double *SetInf(double *p) { return StoreBytes(p, 0x7FF0000000000000ull); }

double DInf(void)
{
    double x;
    SetInf(&x);
    return x;
}

// An exponent of all ones marks both NaN and infinity; a nonzero mantissa tells NaN apart. The
// sign bit is in neither mask, so it does not matter here or in FIsInf.
int FIsNaN(double x)
{
    const uint64_t bits = BitsOf(x);
    return (bits & kExponentMask) == kExponentMask && (bits & kMantissaMask) != 0;
}

int FIsInf(double x)
{
    const uint64_t bits = BitsOf(x);
    return (bits & kExponentMask) == kExponentMask && (bits & kMantissaMask) == 0;
}

int FIsInfOrNaN(double x) { return (BitsOf(x) & kExponentMask) == kExponentMask; }

// Takes the bits of a single-precision value, with its 8 exponent and 23 mantissa bits.
int FIsNaNfloat(uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0; }

int DoubleIsEqual(double a, double b)
{
    const int nanA = FIsNaN(a), nanB = FIsNaN(b);
    if (nanA || nanB)
        return nanA && nanB;
    return a == b;
}
