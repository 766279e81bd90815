// The uniform generators and normal methods: streams against an independent
// reference, seeds, selection by name, fillers and the stored normal.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/random_internal.h"
#include "yvmatrix.h"
#include "yvrandom.h"

namespace {

// Selection, generator states and the stored normal are global, so both hooks call RanInit.
// Without the one in TearDown, a test that ends on PM or on a caller's generator would hand it to
// whatever runs next in the same binary.
class RandomGenerators : public ::testing::Test {
protected:
    void SetUp() override { RanInit(); }
    void TearDown() override { RanInit(); }
};

// The map is ordered by index, which is what lets the comparison take its last key as the number
// of draws to make.
struct RefStream {
    std::map<int, double> values; // kept index -> value
};

// tests/data/random/generators.csv, written by make_reference.py there.
std::map<std::string, RefStream> ReadReference()
{
    // A file that cannot be opened gives an empty map, which the caller's check on the number of
    // streams reports.
    std::map<std::string, RefStream> out;
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/random/generators.csv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string stream, index, value;
        std::getline(f, stream, ',');
        std::getline(f, index, ',');
        std::getline(f, value);
        // The value is parsed straight to a double without passing through a float, as the
        // comparison is for equality.
        out[stream].values[std::stoi(index)] = std::strtod(value.c_str(), nullptr);
    }
    return out;
}

TEST_F(RandomGenerators, StreamsMatchTheReferenceBitForBit)
{
    auto ref = ReadReference();
    ASSERT_EQ(ref.size(), 15u) << "generators.csv missing or incomplete";
    for (auto &[stream, r] : ref) {
        // The key itself holds the settings, as "name seed kind" separated by blanks. Seed 0 means
        // the state that RanInit leaves, not a seed of 0.
        std::istringstream f(stream);
        std::string name, kind;
        int seed;
        f >> name >> seed >> kind;
        RanInit();
        RanSetRan(name.c_str());
        // An unknown name leaves the current generator in place, so without this check a misspelt
        // stream would be compared with the wrong generator.
        ASSERT_STREQ(RanGetRan(), name.c_str());
        if (seed != 0)
            RanSetSeed(&seed, 1);
        const int last = r.values.rbegin()->first;
        int compared = 0;
        // Only some indices are kept in the file, but each draw up to the last one has to be made,
        // since the draw at index k depends on the k before it.
        for (int k = 0; k <= last; ++k) {
            double x = kind == "normal" ? DRanNormal() : DRanU();
            auto it = r.values.find(k);
            if (it == r.values.end())
                continue;
            ASSERT_EQ(x, it->second) << stream << " draw " << k;
            ++compared;
        }
        // Equality shows that no reference value was passed over, such as one with an index
        // outside 0 to last.
        EXPECT_EQ(compared, static_cast<int>(r.values.size()));
    }
}

TEST_F(RandomGenerators, ParkMillerFromOneReachesTheKnownValue)
{
    RanSetRan("PM");
    int one = 1;
    RanSetSeed(&one, 1);
    // One draw must be exactly one step of the recurrence. 399268537 is the 10000th state from 1
    // for multiplier 48271 modulo 2^31 - 1, the same check value that the C++ standard sets for
    // std::minstd_rand.
    for (int k = 0; k < 10000; ++k)
        DRanU();
    int s = 0;
    EXPECT_EQ(RanGetSeed(&s, 1), 1);
    EXPECT_EQ(s, 399268537);
}

TEST_F(RandomGenerators, SelectionByName)
{
    EXPECT_STREQ(RanGetRan(), "MWC_52");
    // A null buffer with count 0 only asks for the number of seed words.
    EXPECT_EQ(RanGetSeed(nullptr, 0), 256);
    struct Case {
        const char *name, *expected;
        int words;
    } cases[] = {
        {"PM", "PM", 1},           {"LCG31", "PM", 1},
        {"GM", "GM", 2},           {"MWC60", "GM", 2},
        {"LE", "LE", 4},           {"LFSR113", "LE", 4},
        {"MWC_32", "MWC_32", 256}, {"MWC8222", "MWC_32", 256},
        {"MWC32", "MWC_32", 256},  {"MWC8222_52", "MWC_52", 256},
        {"MWC52", "MWC_52", 256},  {"default", "MWC_52", 256},
    };
    for (const Case &c : cases) {
        // Starting each case from PM makes the name under test do the switching, so a name that is
        // ignored shows up as PM.
        RanSetRan("PM");
        RanSetRan(c.name);
        EXPECT_STREQ(RanGetRan(), c.expected) << c.name;
        EXPECT_EQ(RanGetSeed(nullptr, 0), c.words) << c.name;
    }
    // Unknown, lower-case, empty and null names keep the generator.
    RanSetRan("GM");
    // The trailing blank in "PM " shows that names are matched whole. The cast gives the null the
    // same type as the literals, which the braced list needs.
    for (const char *name : {"mwc_52", "PM ", "", static_cast<const char *>(nullptr)}) {
        RanSetRan(name);
        EXPECT_STREQ(RanGetRan(), "GM");
    }
}

TEST_F(RandomGenerators, UnknownNameDropsTheStoredNormalButEmptyKeepsIt)
{
    RanSetRan("PM");
    // The polar method makes normals in pairs: one is returned and its partner waits in the store.
    DRanNormal();
    ASSERT_EQ(fNormalInStore, 1);
    RanSetRan("");
    RanSetRan(nullptr);
    EXPECT_EQ(fNormalInStore, 1);
    RanSetRan("mwc_52");
    EXPECT_EQ(fNormalInStore, 0);
    EXPECT_STREQ(RanGetRan(), "PM");
}

TEST_F(RandomGenerators, SelectingKeepsEachGeneratorsState)
{
    RanSetRan("PM");
    double a = DRanU();
    RanSetRan("GM");
    DRanU();
    RanSetRan("PM");
    double b = DRanU();
    // After the reset PM runs without a break and must give a, then b. Had selecting PM again
    // restarted it, b would have equalled a.
    RanInit();
    RanSetRan("PM");
    EXPECT_EQ(DRanU(), a);
    EXPECT_EQ(DRanU(), b);
}

TEST_F(RandomGenerators, ReseedingRepeatsTheSequence)
{
    for (const char *name : {"PM", "GM", "LE", "MWC_32", "MWC_52"}) {
        RanSetRan(name);
        int seed = 12345;
        RanSetSeed(&seed, 1);
        // Even k draws a normal, odd k a uniform, so 25 normals are drawn. In polar pairs that
        // leaves one in store, and reseeding must drop it or the second run would begin with the
        // leftover.
        std::vector<double> first;
        for (int k = 0; k < 50; ++k)
            first.push_back(k % 2 ? DRanU() : DRanNormal());
        RanSetSeed(&seed, 1);
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(k % 2 ? DRanU() : DRanNormal(), first[k]) << name << " " << k;
        // The full seed read back and set again also repeats it.
        std::vector<int> words(RanGetSeed(nullptr, 0));
        RanGetSeed(words.data(), static_cast<int>(words.size()));
        if (std::string(name).starts_with("MWC"))
            continue; // index and carry are not part of the MWC seed
        // The words were read before this draw, so setting them again must lead back to it.
        // Reading the seed must not advance the generator.
        double next = DRanU();
        RanSetSeed(words.data(), static_cast<int>(words.size()));
        EXPECT_EQ(DRanU(), next) << name;
    }
}

TEST_F(RandomGenerators, SeedWords)
{
    int s[4];
    // One word 0 restores the defaults of PM, GM and LE.
    struct Defaults {
        const char *name;
        int words[4];
    } defaults[] = {
        {"PM", {198195252}},
        {"GM", {362436069, 521288629}},
        {"LE", {112, 1118, 11126, 111238}},
    };
    for (const Defaults &d : defaults) {
        RanSetRan(d.name);
        // Moving the state away first shows that the word 0 brings the defaults back, rather than
        // their still being there from RanInit.
        int seven = 777777;
        RanSetSeed(&seven, 1);
        int zero = 0;
        RanSetSeed(&zero, 1);
        // The count returned limits the comparison to the generator's own words, as the rest of
        // d.words is zero filling.
        int n = RanGetSeed(s, 4);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(s[i], d.words[i]) << d.name;
    }
    // PM: -1 starts from 2^31 - 2; the words that are 0 modulo 2^31 - 1
    // would stick at one value and give the default; INT_MIN is reduced twice.
    RanSetRan("PM");
    // INT_MIN + (2^31 - 1) is -1, still negative, and adding the modulus once more gives
    // 2147483646, the same state as from the word -1.
    struct PmCase {
        int word, state;
    } pm[] = {{-1, 2147483646}, {2147483647, 198195252}, {-2147483647, 198195252}, {INT32_MIN, 2147483646}, {5, 5}};
    for (const PmCase &c : pm) {
        int w = c.word;
        RanSetSeed(&w, 1);
        RanGetSeed(s, 1);
        EXPECT_EQ(s[0], c.state) << c.word;
        // A state of 0 would repeat under a purely multiplicative recurrence, so two equal draws
        // would reveal it.
        double u1 = DRanU(), u2 = DRanU();
        EXPECT_NE(u1, u2) << c.word;
    }
    // LE: one small word gives 127 everywhere; four words only when each is
    // large enough for its component.
    RanSetRan("LE");
    int five = 5;
    RanSetSeed(&five, 1);
    RanGetSeed(s, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], 127);
    // The sets differ only in the first word, where 2 is accepted and 1 is not. One bad word must
    // reject all four and leave the earlier state, not the defaults.
    int good[4] = {2, 8, 16, 128}, bad[4] = {1, 8, 16, 128};
    RanSetSeed(good, 4);
    RanSetSeed(bad, 4);
    RanGetSeed(s, 4);
    EXPECT_EQ(std::memcmp(s, good, sizeof good), 0);
    // GM: one word sets both halves.
    RanSetRan("GM");
    int g = 99;
    RanSetSeed(&g, 1);
    RanGetSeed(s, 2);
    EXPECT_EQ(s[0], 99);
    EXPECT_EQ(s[1], 99);
    // MWC: seeding from words copies them; from 0 it fills by recurrence.
    RanSetRan("MWC_52");
    int words[3] = {7, 8, 9};
    RanSetSeed(words, 3);
    RanGetSeed(s, 3);
    EXPECT_EQ(std::memcmp(s, words, sizeof words), 0);
    int zero = 0;
    RanSetSeed(&zero, 1);
    RanGetSeed(s, 1);
    EXPECT_EQ(static_cast<uint32_t>(s[0]), 1013904223u);
}

TEST_F(RandomGenerators, FillersGiveTheScalarDraws)
{
    double **m = MatAllocBlock(3, 5);
    for (const char *name : {"PM", "GM", "LE", "MWC_32", "MWC_52"}) {
        for (bool normal : {false, true}) {
            // With a normal waiting, MatRann must use it first, as scalar draws would, and MatRan
            // must leave it alone.
            for (bool spare : {false, true}) {
                RanSetRan(name);
                int seed = 4242;
                RanSetSeed(&seed, 1);
                if (spare)
                    DRanNormal(); // PM family: one normal left in store
                normal ? MatRann(m, 3, 5) : MatRan(m, 3, 5);
                // The draw after the fill shows where the filler left the generator and the store.
                // Under PM 15 normals are 7 pairs and one more, so the partner is next; with a
                // spare they are the spare and 7 whole pairs, and a new pair is needed.
                double after = DRanNormal();
                RanSetSeed(&seed, 1);
                if (spare)
                    DRanNormal();
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 5; ++j)
                        ASSERT_EQ(m[i][j], normal ? DRanNormal() : DRanU()) << name << " " << i << "," << j;
                EXPECT_EQ(DRanNormal(), after) << name;
            }
        }
    }
    MatFreeBlock(m);
}

TEST_F(RandomGenerators, OddPolarFillLeavesANormalInStore)
{
    RanSetRan("PM");
    double **m = MatAllocBlock(1, 3);
    // Three normals take two pairs, so the fourth stays behind.
    MatRann(m, 1, 3);
    EXPECT_EQ(fNormalInStore, 1);
    MatFreeBlock(m);
    // An empty matrix gets nothing, and the stored normal stays.
    MatRann(nullptr, 0, 0);
    MatRan(nullptr, 0, 4);
    EXPECT_EQ(fNormalInStore, 1);
}

TEST_F(RandomGenerators, UniformRanges)
{
    for (const char *name : {"PM", "GM", "LE", "MWC_32", "MWC_52"}) {
        RanSetRan(name);
        // Both start at the wrong end of the interval, so the first draw replaces them.
        double lo = 1, hi = 0;
        for (int k = 0; k < 200000; ++k) {
            double u = DRanU();
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
        EXPECT_GE(lo, 0.0) << name;
        EXPECT_LT(hi, 1.0) << name;
        if (std::strcmp(name, "MWC_32") == 0) {
            EXPECT_GT(lo, 0.0);
        }
    }
}

// A caller's generator: a counter.
int s_callerState = 0;
// The state is stepped before use: from 249 the first uniform is 250 / 1000.
double CallerUniform() { return (++s_callerState % 1000) / 1000.0; }
void CallerSetSeed(int *seeds, int count) { s_callerState = seeds && count > 0 ? seeds[0] : 0; }
int CallerGetSeed(int *seeds, int count)
{
    if (seeds && count > 0)
        seeds[0] = s_callerState;
    return 1;
}

TEST_F(RandomGenerators, CallersGenerator)
{
    RanSetRan("PM");
    DRanNormal();
    RanNewRan(CallerUniform, CallerSetSeed, CallerGetSeed);
    EXPECT_STREQ(RanGetRan(), "?");
    EXPECT_EQ(fNormalInStore, 0);
    int seed = 249;
    RanSetSeed(&seed, 1);
    EXPECT_EQ(DRanU(), 0.25);
    // No raw draw of its own: the uniform scaled to 32 bits.
    EXPECT_EQ(IRanU(), 1073741824u + 4294967u);
    double z = DRanNormal(); // polar method
    EXPECT_TRUE(std::isfinite(z));
    int got = 0;
    EXPECT_EQ(RanGetSeed(&got, 1), 1);
    // The two draws above left the counter at 251, and the polar method must have taken its
    // uniforms from the same caller's function.
    EXPECT_GT(got, 251);
    // No uniform: nothing changes.
    RanNewRan(nullptr, nullptr, nullptr);
    EXPECT_STREQ(RanGetRan(), "?");
    RanSetRan("MWC_52");
    EXPECT_STREQ(RanGetRan(), "MWC_52");
}

TEST_F(RandomGenerators, RawDrawsFallBackUnderGeneratorsWithoutThem)
{
    for (const char *name : {"PM", "GM", "LE"}) {
        RanSetRan(name);
        // What state this call sets does not matter here, only that both calls set the same one,
        // so that IRanU uses the uniform just seen.
        RanSetSeed(nullptr, 0);
        double u = DRanU();
        RanSetSeed(nullptr, 0);
        EXPECT_EQ(IRanU(), static_cast<uint32_t>(u * 4294967296.0)) << name;
    }
}

TEST_F(RandomGenerators, ZigguratMoments)
{
    // Mean 0, variance 1 and the tail beyond 3.5 within 5 standard errors.
    for (const char *name : {"MWC_32", "MWC_52", "PM"}) {
        RanSetRan(name);
        const int n = 400000;
        double s = 0, s2 = 0;
        int tail = 0;
        // With n = 400000 the bounds come to about 0.008 for the mean, 0.011 for the variance and
        // 68 around an expected tail count of 186.
        for (int k = 0; k < n; ++k) {
            double z = DRanNormal();
            s += z;
            s2 += z * z;
            tail += std::fabs(z) > 3.5;
        }
        EXPECT_NEAR(s / n, 0.0, 5 / std::sqrt(n)) << name;
        EXPECT_NEAR(s2 / n, 1.0, 5 * std::sqrt(2.0 / n)) << name;
        const double p = 4.652581580710e-4; // P(|Z| > 3.5)
        EXPECT_NEAR(tail, n * p, 5 * std::sqrt(n * p)) << name;
    }
}

} // namespace
