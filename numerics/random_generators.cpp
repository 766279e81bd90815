// The uniform generators chosen by name, their seeds, and the slots of the
// current generator.
//
// - PM: Park and Miller (1988), "Random number generators: good ones are
//   hard to find", CACM 31, with the multiplier 48271 of their 1993 remarks,
//   by Schrage's decomposition 2^31 - 1 = 48271 * 44488 + 3399.
// - GM: Marsaglia's multiply-with-carry generator made of two 16-bit
//   sequences with multipliers 36969 and 18000 (sci.stat.math, 1999).
// - LE: L'Ecuyer (1999), "Tables of maximally equidistributed combined LFSR
//   generators", Mathematics of Computation 68, the generator LFSR113.
// - MWC8222: Marsaglia (2003), multiply-with-carry of lag 256 with the
//   multiplier 809430660, as 32-bit or 52-bit uniforms.
// All state is kept in unsigned 32-bit words; the MWC product in 64 bits.
#include <cstdint>
#include <cstring>

#include "numerics/random_internal.h"
#include "yvrandom.h"

int fNormalInStore = 0;

YvRanUniformFn s_fnDRanu = DRan_MWC8222_52;
uint32_t (*s_fnUIRanu)(void) = IRan_MWC8222;
RanMatFn s_fnMatRanu = MatRan_MWC8222_52;
YvRanSetSeedFn s_fnRanSetSeed = RanSetSeed_MWC8222;
YvRanGetSeedFn s_fnRanGetSeed = RanGetSeed_MWC8222;
double (*s_fnDRann)(void) = DRanNormalZig_52;
RanMatFn s_fnMatRann = DRanNormalZig_52vec;

namespace {

constexpr int32_t kPmModulus = 2147483647; // 2^31 - 1
constexpr int32_t kPmDefault = 198195252;
constexpr uint32_t kGmDefaultZ = 362436069, kGmDefaultW = 521288629;
constexpr uint32_t kLeDefault[4] = {112, 1118, 11126, 111238};
constexpr uint32_t kMwcCarryAfterSeed = 362436;

int32_t s_iSeedPM = kPmDefault;
uint32_t s_uiSeed1GM = kGmDefaultZ, s_uiSeed2GM = kGmDefaultW;
uint32_t s_uiSeedLE[4] = {kLeDefault[0], kLeDefault[1], kLeDefault[2], kLeDefault[3]};

// The state a PM seed word gives. A word that is 0 modulo 2^31 - 1 (0 and
// +-(2^31 - 1)) would keep the generator at one value for ever and gives the
// default instead; INT_MIN, whose sum with 2^31 - 1 is still negative, is
// reduced once more.
int32_t PmStateOf(int32_t s)
{
    int64_t v = s;
    if (v < 0)
        v += kPmModulus;
    if (v < 0)
        v += kPmModulus;
    if (v == 0 || v == kPmModulus)
        return kPmDefault;
    return static_cast<int32_t>(v);
}

// The 256 MWC words from one seed word by the congruential recurrence of
// Knuth and Lewis (multiplier 1664525, increment 1013904223), skipping
// zero words.
constexpr void FillMwcWords(uint32_t *q, uint32_t s)
{
    for (int i = 0; i < 256; ++i) {
        do
            s = 1664525u * s + 1013904223u;
        while (s == 0);
        q[i] = s;
    }
}

// The MWC state that seeding with no words gives, so that draws made before
// RanInit are already sound.
constexpr MwcState MwcDefaultState()
{
    MwcState st{};
    st.index = 255;
    st.carry = kMwcCarryAfterSeed;
    FillMwcWords(st.q, 0);
    return st;
}

} // namespace

MwcState s_mwc = MwcDefaultState();

// ---- PM -----------------------------------------------------------------

double DRanPM()
{
    int32_t s = s_iSeedPM;
    int32_t q = s / 44488;
    int32_t r = s - 44488 * q;
    s = 48271 * r - 3399 * q;
    if (s <= 0)
        s += kPmModulus;
    s_iSeedPM = s;
    return s * 4.656612875245797e-10;
}

void RanSetSeedPM(int *seeds, int) { s_iSeedPM = seeds ? PmStateOf(seeds[0]) : kPmDefault; }

int RanGetSeedPM(int *seeds, int)
{
    if (seeds)
        seeds[0] = s_iSeedPM;
    return 1;
}

// ---- GM -----------------------------------------------------------------

double DRanGM()
{
    uint32_t z = s_uiSeed1GM, w = s_uiSeed2GM;
    z = 36969 * (z & 65535) + (z >> 16);
    w = 18000 * (w & 65535) + (w >> 16);
    s_uiSeed1GM = z;
    s_uiSeed2GM = w;
    return ((z << 16) + (w & 65535)) * 2.32830643708e-10;
}

void RanSetSeedGM(int *seeds, int count)
{
    if (!seeds || count == 0 || seeds[0] == 0) {
        s_uiSeed1GM = kGmDefaultZ;
        s_uiSeed2GM = kGmDefaultW;
    } else if (count == 1) {
        s_uiSeed1GM = s_uiSeed2GM = static_cast<uint32_t>(seeds[0]);
    } else if (count == 2) {
        s_uiSeed1GM = static_cast<uint32_t>(seeds[0]);
        s_uiSeed2GM = static_cast<uint32_t>(seeds[1]);
    }
}

int RanGetSeedGM(int *seeds, int count)
{
    if (seeds) {
        seeds[0] = static_cast<int>(s_uiSeed1GM);
        if (count >= 2)
            seeds[1] = static_cast<int>(s_uiSeed2GM);
    }
    return 2;
}

// ---- LE (LFSR113) -------------------------------------------------------

double DRanLE_lfsr()
{
    uint32_t *z = s_uiSeedLE;
    z[0] = ((z[0] & 0xFFFFFFFEu) << 18) ^ (((z[0] << 6) ^ z[0]) >> 13);
    z[1] = ((z[1] & 0xFFFFFFF8u) << 2) ^ (((z[1] << 2) ^ z[1]) >> 27);
    z[2] = ((z[2] & 0xFFFFFFF0u) << 7) ^ (((z[2] << 13) ^ z[2]) >> 21);
    z[3] = ((z[3] & 0xFFFFFF80u) << 13) ^ (((z[3] << 3) ^ z[3]) >> 12);
    return (z[0] ^ z[1] ^ z[2] ^ z[3]) * 2.3283064365387e-10;
}

// The four components need seeds above 1, 7, 15 and 127; one small word is
// raised to 127 for all four, four words with one too small are refused.
void RanSetSeedLE_lfsr(int *seeds, int count)
{
    if (!seeds || count == 0 || seeds[0] == 0) {
        std::memcpy(s_uiSeedLE, kLeDefault, sizeof s_uiSeedLE);
    } else if (count == 1) {
        uint32_t s = static_cast<uint32_t>(seeds[0]);
        if (s <= 126)
            s = 127;
        s_uiSeedLE[0] = s_uiSeedLE[1] = s_uiSeedLE[2] = s_uiSeedLE[3] = s;
    } else if (count == 4) {
        uint32_t s[4];
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<uint32_t>(seeds[i]);
        if (s[0] > 1 && s[1] > 7 && s[2] > 15 && s[3] > 127)
            std::memcpy(s_uiSeedLE, s, sizeof s_uiSeedLE);
    }
}

int RanGetSeedLE_lfsr(int *seeds, int count)
{
    if (seeds) {
        int n = count < 1 ? 1 : (count > 4 ? 4 : count);
        for (int i = 0; i < n; ++i)
            seeds[i] = static_cast<int>(s_uiSeedLE[i]);
    }
    return 4;
}

// ---- MWC8222 ------------------------------------------------------------

uint32_t IRan_MWC8222() { return MwcStep(s_mwc.q, s_mwc.index, s_mwc.carry); }

double DRan_MWC8222_32() { return Mwc32Step(s_mwc.q, s_mwc.index, s_mwc.carry); }

double DRan_MWC8222_52() { return Mwc52Step(s_mwc.q, s_mwc.index, s_mwc.carry); }

double **MatRan_MWC8222_32(double **m, int r, int c) { return MwcFill<Mwc32Step>(m, r, c); }

double **MatRan_MWC8222_52(double **m, int r, int c) { return MwcFill<Mwc52Step>(m, r, c); }

void RanSetSeed_MWC8222(int *seeds, int count)
{
    s_mwc.index = 255;
    s_mwc.carry = kMwcCarryAfterSeed;
    if (seeds && count >= 2) {
        int n = count < 256 ? count : 256;
        for (int i = 0; i < n; ++i)
            s_mwc.q[i] = static_cast<uint32_t>(seeds[i]);
        return;
    }
    FillMwcWords(s_mwc.q, (seeds && count != 0) ? static_cast<uint32_t>(seeds[0]) : 0);
}

int RanGetSeed_MWC8222(int *seeds, int count)
{
    if (seeds && count >= 1) {
        int n = count < 256 ? count : 256;
        for (int i = 0; i < n; ++i)
            seeds[i] = static_cast<int>(s_mwc.q[i]);
    }
    return 256;
}

// ---- Generic fillers ----------------------------------------------------

double **MatRan_DRanu(double **m, int r, int c)
{
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = DRanU();
    return m;
}

double **MatRan_DRann(double **m, int r, int c)
{
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = DRanNormal();
    return m;
}

// ---- Selection and the entry points ---------------------------------------

namespace {

struct NamedGenerator {
    const char *names[4];
    const char *canonical;
    YvRanUniformFn uniform;
    uint32_t (*raw)(void);
    RanMatFn fillUniform;
    YvRanSetSeedFn setSeed;
    YvRanGetSeedFn getSeed;
    double (*normal)(void);
    RanMatFn fillNormal;
};

const NamedGenerator kGenerators[] = {
    {{"PM", "LCG31"}, "PM", DRanPM, nullptr, MatRan_DRanu, RanSetSeedPM, RanGetSeedPM, DRanNormalPM, MatRannPM},
    {{"GM", "MWC60"}, "GM", DRanGM, nullptr, MatRan_DRanu, RanSetSeedGM, RanGetSeedGM, DRanNormalPM, MatRannPM},
    {{"LE", "LFSR113"},
     "LE",
     DRanLE_lfsr,
     nullptr,
     MatRan_DRanu,
     RanSetSeedLE_lfsr,
     RanGetSeedLE_lfsr,
     DRanNormalPM,
     MatRannPM},
    {{"MWC_32", "MWC8222", "MWC32"},
     "MWC_32",
     DRan_MWC8222_32,
     IRan_MWC8222,
     MatRan_MWC8222_32,
     RanSetSeed_MWC8222,
     RanGetSeed_MWC8222,
     DRanNormalZig,
     MatRan_DRann},
    {{"MWC_52", "MWC8222_52", "MWC52", "default"},
     "MWC_52",
     DRan_MWC8222_52,
     IRan_MWC8222,
     MatRan_MWC8222_52,
     RanSetSeed_MWC8222,
     RanGetSeed_MWC8222,
     DRanNormalZig_52,
     DRanNormalZig_52vec},
};

void Install(const NamedGenerator &g)
{
    s_fnDRanu = g.uniform;
    s_fnUIRanu = g.raw;
    s_fnMatRanu = g.fillUniform;
    s_fnRanSetSeed = g.setSeed;
    s_fnRanGetSeed = g.getSeed;
    s_fnDRann = g.normal;
    s_fnMatRann = g.fillNormal;
}

} // namespace

double DRanU(void) { return s_fnDRanu(); }

uint32_t IRanU(void)
{
    if (s_fnUIRanu)
        return s_fnUIRanu();
    // No raw draw of its own: the uniform scaled to 32 bits, which stays
    // below 2^32 as the uniform stays below 1.
    double u = s_fnDRanu() * 4294967296.0;
    return u >= 0 && u < 4294967296.0 ? static_cast<uint32_t>(u) : 0;
}

double DRanNormal(void) { return s_fnDRann(); }

double **MatRan(double **m, int r, int c) { return s_fnMatRanu(m, r, c); }

double **MatRann(double **m, int r, int c) { return s_fnMatRann(m, r, c); }

void RanSetSeed(int *seeds, int count)
{
    fNormalInStore = 0;
    if (s_fnRanSetSeed)
        s_fnRanSetSeed(seeds, count);
}

int RanGetSeed(int *seeds, int count) { return s_fnRanGetSeed ? s_fnRanGetSeed(seeds, count) : 0; }

void RanSetRan(const char *name)
{
    if (!name || !*name)
        return;
    fNormalInStore = 0;
    for (const NamedGenerator &g : kGenerators)
        for (const char *n : g.names)
            if (n && std::strcmp(n, name) == 0) {
                Install(g);
                return;
            }
}

const char *RanGetRan(void)
{
    for (const NamedGenerator &g : kGenerators)
        if (s_fnDRanu == g.uniform)
            return g.canonical;
    return "?";
}

// A generator without a uniform is no generator: nothing changes.
void RanNewRan(YvRanUniformFn uniform, YvRanSetSeedFn setSeed, YvRanGetSeedFn getSeed)
{
    if (!uniform)
        return;
    fNormalInStore = 0;
    s_fnDRanu = uniform;
    s_fnUIRanu = nullptr;
    s_fnMatRanu = MatRan_DRanu;
    s_fnRanSetSeed = setSeed;
    s_fnRanGetSeed = getSeed;
    s_fnDRann = DRanNormalPM;
    s_fnMatRann = MatRannPM;
}

void RanInit(void)
{
    RanSetSeedPM(nullptr, 0);
    RanSetSeedGM(nullptr, 0);
    RanSetSeedLE_lfsr(nullptr, 0);
    RanSetSeed_MWC8222(nullptr, 0);
    RanSetRan("MWC_52");
    fNormalInStore = 0;
}
