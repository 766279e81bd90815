// The element loops of numerics/element_runs.h give, at every vector level
// the machine has, each element exactly as the plain loop of the same
// function does, for every count up to a few vectors past the widest (the
// whole blocks and every leftover), with the result in a block of its own
// or in either operand's block; ExchangeElements trades a pair exactly when
// the second is below the first; FillElements keeps the sign of a zero.
// Results large enough to be stored past the caches keep the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "numerics/element_runs.h"
#include "simd_levels.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Values that any slip of a lane would show: NaN, signed zeros,
// infinities, a subnormal, and ordinary numbers.
std::vector<double> values(size_t n, int seed)
{
    const double special[] = {kNaN, 0.0, -0.0, kInf, -kInf, 5e-324, 1.5, -2.25, 3.0, 0.1};
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = special[(k * 7 + static_cast<size_t>(seed) * 3) % 10] * (1.0 + static_cast<double>(k) / 64);
    return v;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

template <class F>
void checkBinary(F f, const char *name)
{
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (size_t n = 0; n <= 70; ++n) {
            const std::vector<double> a = values(n, 1), b = values(n, 2);
            std::vector<double> want(n);
            for (size_t k = 0; k < n; ++k)
                want[k] = f(a[k], b[k]);
            std::vector<double> out(n, 9.0), inA = a, inB = b;
            BinaryElements(out.data(), a.data(), b.data(), n, f);
            BinaryElements(inA.data(), inA.data(), b.data(), n, f);
            BinaryElements(inB.data(), a.data(), inB.data(), n, f);
            EXPECT_TRUE(sameBits(out, want)) << name << " level " << level << " n " << n;
            EXPECT_TRUE(sameBits(inA, want)) << name << " into a, level " << level << " n " << n;
            EXPECT_TRUE(sameBits(inB, want)) << name << " into b, level " << level << " n " << n;
            std::vector<double> neg(n), negWant(n), inPlace = a;
            for (size_t k = 0; k < n; ++k)
                negWant[k] = -(a[k] * a[k] - a[k]);
            UnaryElements(neg.data(), a.data(), n, [](double x) { return -(x * x - x); });
            UnaryElements(inPlace.data(), inPlace.data(), n, [](double x) { return -(x * x - x); });
            EXPECT_TRUE(sameBits(neg, negWant)) << "unary, level " << level << " n " << n;
            EXPECT_TRUE(sameBits(inPlace, negWant)) << "unary in place, level " << level << " n " << n;
        }
    }
    setSimdLevel(-1);
}

} // namespace

TEST(ElementRuns, EveryLevelAndCountGivesThePlainLoopsBits)
{
    checkBinary([](double a, double b) { return a - b; }, "a - b");
    checkBinary([](double a, double b) { return a / b; }, "a / b");
    checkBinary([](double a, double b) { return ((a == b) | ((a != a) & (b != b))) ? 1.0 : 0.0; }, "a == b");
    checkBinary([](double a, double b) { return a * b + a; }, "a * b + a");
}

// Results of kStreamedBytes and more of the one-operand loops, the reverse
// and the copy take the streamed stores (the two-operand loop is tried at
// the same counts, with ordinary stores): counts about that size, the result starting at doubles 0, 1, 3 and 7 of a line (so
// that 0 to 7 elements come before the first whole vector), into a block of
// its own and into an operand's, give the plain loop's bits and leave the
// element past the end alone; so do the reverse and the copy (alone and as
// a part of a larger result).
TEST(ElementRuns, LargeResultsStoredPastTheCachesKeepThePlainLoopsBits)
{
    const size_t large = flat_elements::kStreamedBytes / sizeof(double);
    const auto f = [](double a, double b) { return a * b - a; };
    const auto g = [](double a) { return -(a * a - a); };
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (const size_t n : {large - 1, large, large + 1, large + 13, large + 31}) {
            const std::vector<double> a = values(n, 1), b = values(n, 2);
            std::vector<double> want(n + 1, 7.0), wantUnary(n + 1, 7.0), wantReversed(n + 1, 7.0);
            for (size_t k = 0; k < n; ++k) {
                want[k] = f(a[k], b[k]);
                wantUnary[k] = g(a[k]);
                wantReversed[k] = a[n - 1 - k];
            }
            std::vector<double> copied = a;
            const uint64_t payload = 0x7ff0000000000123; // a signalling NaN
            std::memcpy(&copied[n / 2], &payload, sizeof payload);
            std::vector<double> wantCopied = copied;
            wantCopied.push_back(7.0);
            // Room for the result at any offset from a line (64 bytes).
            std::vector<double> room(n + 16);
            const auto line = reinterpret_cast<uintptr_t>(room.data()) % 64;
            double *const lined = room.data() + (64 - line) % 64 / sizeof(double);
            for (const size_t offset : {0, 1, 3, 7}) {
                double *const out = lined + offset;
                const auto result = [&] { return std::vector<double>(out, out + n + 1); };
                const auto fill = [&](const std::vector<double> &from) {
                    std::copy(from.begin(), from.end(), out);
                    out[n] = 7.0;
                };
                fill(std::vector<double>(n, 9.0));
                BinaryElements(out, a.data(), b.data(), n, f);
                EXPECT_TRUE(sameBits(result(), want)) << "level " << level << " n " << n << " offset " << offset;
                fill(a);
                BinaryElements(out, out, b.data(), n, f);
                EXPECT_TRUE(sameBits(result(), want))
                    << "into a, level " << level << " n " << n << " offset " << offset;
                fill(b);
                BinaryElements(out, a.data(), out, n, f);
                EXPECT_TRUE(sameBits(result(), want))
                    << "into b, level " << level << " n " << n << " offset " << offset;
                fill(std::vector<double>(n, 9.0));
                UnaryElements(out, a.data(), n, g);
                EXPECT_TRUE(sameBits(result(), wantUnary))
                    << "unary, level " << level << " n " << n << " offset " << offset;
                fill(a);
                UnaryElements(out, out, n, g);
                EXPECT_TRUE(sameBits(result(), wantUnary))
                    << "unary in place, level " << level << " n " << n << " offset " << offset;
                fill(std::vector<double>(n, 9.0));
                ReverseElements(out, a.data(), n);
                EXPECT_TRUE(sameBits(result(), wantReversed))
                    << "reversed, level " << level << " n " << n << " offset " << offset;
                // A copy as a row of a larger result too (streamed from
                // the whole's size), the bits as they are (a NaN's payload).
                for (const size_t whole : {n, 2 * large}) {
                    fill(std::vector<double>(n, 9.0));
                    CopyElements(out, copied.data(), n, whole * sizeof(double));
                    EXPECT_TRUE(sameBits(result(), wantCopied))
                        << "copied, level " << level << " n " << n << " offset " << offset << " whole " << whole;
                }
            }
        }
    }
    setSimdLevel(-1);
}

TEST(ElementRuns, ExchangeTradesAPairOnlyWhenTheSecondIsBelow)
{
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (size_t n = 0; n <= 70; ++n) {
            // Each value beside the one before it in the list: NaN beside
            // a zero and -0 beside +0 among them (such pairs stay).
            std::vector<double> a = values(n, 1), b = values(n, 4);
            std::vector<double> wantA = a, wantB = b;
            for (size_t k = 0; k < n; ++k)
                if (b[k] < a[k])
                    std::swap(wantA[k], wantB[k]);
            ExchangeElements(a.data(), b.data(), n);
            EXPECT_TRUE(sameBits(a, wantA)) << "level " << level << " n " << n;
            EXPECT_TRUE(sameBits(b, wantB)) << "level " << level << " n " << n;
        }
    }
    setSimdLevel(-1);
}

TEST(ElementRuns, ReverseGivesTheElementsLastFirst)
{
    for (const int level : simdLevels()) {
        ASSERT_EQ(setSimdLevel(level), level);
        for (size_t n = 0; n <= 40; ++n) {
            const std::vector<double> a = values(n, 1);
            std::vector<double> out(n + 1, 7.0), want(a.rbegin(), a.rend());
            want.push_back(7.0);
            ReverseElements(out.data(), a.data(), n);
            EXPECT_TRUE(sameBits(out, want)) << "level " << level << " n " << n;
        }
    }
    setSimdLevel(-1);
}

TEST(ElementRuns, FillKeepsTheSignOfZero)
{
    for (const double x : {0.0, -0.0, kNaN, 2.5}) {
        std::vector<double> v(37, 7.0);
        FillElements(v.data(), 36, x);
        for (size_t k = 0; k < 36; ++k)
            EXPECT_EQ(std::memcmp(&v[k], &x, sizeof x), 0) << x << " at " << k;
        EXPECT_EQ(v[36], 7.0);
    }
}
