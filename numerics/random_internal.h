// The generator functions behind the slots of the current generator, the
// slots themselves, and the normal methods; shared by the generator and
// normal files and by their tests.
#ifndef YV_NUMERICS_RANDOM_INTERNAL_H
#define YV_NUMERICS_RANDOM_INTERNAL_H

#include <cstdint>

#include "yvrandom.h"

using RanMatFn = double **(*)(double **m, int r, int c);

// The current generator: seven slots.
extern YvRanUniformFn s_fnDRanu;
extern uint32_t (*s_fnUIRanu)(void);
extern RanMatFn s_fnMatRanu;
extern YvRanSetSeedFn s_fnRanSetSeed;
extern YvRanGetSeedFn s_fnRanGetSeed;
extern double (*s_fnDRann)(void);
extern RanMatFn s_fnMatRann;

double DRanPM();
void RanSetSeedPM(int *seeds, int count);
int RanGetSeedPM(int *seeds, int count);
double DRanGM();
void RanSetSeedGM(int *seeds, int count);
int RanGetSeedGM(int *seeds, int count);
double DRanLE_lfsr();
void RanSetSeedLE_lfsr(int *seeds, int count);
int RanGetSeedLE_lfsr(int *seeds, int count);
uint32_t IRan_MWC8222();
double DRan_MWC8222_32();
double DRan_MWC8222_52();
double **MatRan_MWC8222_32(double **m, int r, int c);
double **MatRan_MWC8222_52(double **m, int r, int c);
void RanSetSeed_MWC8222(int *seeds, int count);
int RanGetSeed_MWC8222(int *seeds, int count);

// Generic fillers: one DRanU() or DRanNormal() per element, row by row.
double **MatRan_DRanu(double **m, int r, int c);
double **MatRan_DRann(double **m, int r, int c);

// Normals (random_normal.cpp).
double DRanNormalPM();
double **MatRannPM(double **m, int r, int c);
double DRanNormalZig();
double DRanNormalZig_52();
double **DRanNormalZig_52vec(double **m, int r, int c);
double DRanNormalTail(double r, int negative);
// Builds the ziggurat tables; the first ziggurat draw calls it.
void RanZigInit();
// The MWC8222 state, which the 52-bit ziggurat filler steps itself.
struct MwcState {
    uint32_t q[256];
    uint32_t index;
    uint32_t carry;
};
extern MwcState s_mwc;

// One MWC8222 step on an index and carry kept in locals: lag 256,
// multiplier 809430660 (Marsaglia, 2003, "Random number generators",
// Journal of Modern Applied Statistical Methods 2).
inline uint32_t MwcStep(uint32_t *q, uint32_t &index, uint32_t &carry)
{
    index = (index + 1) & 255;
    uint64_t t = 809430660ull * q[index] + carry;
    q[index] = static_cast<uint32_t>(t);
    carry = static_cast<uint32_t>(t >> 32);
    return q[index];
}

// The MWC uniforms from raw words: (q read as signed) 2^-32 + 0.5 + 2^-33
// strictly inside (0, 1); and 52 bits, 32 from the first word and the low 20
// of the second: q1 2^-32 + 0.5 + 2^-53 + (q2 AND 0xFFFFF) 2^-52.
inline double Mwc32Uniform(uint32_t q) { return static_cast<int32_t>(q) * 2.3283064365386963e-10 + 0.5000000001164153; }
inline double Mwc52Uniform(uint32_t q1, uint32_t q2)
{
    return static_cast<int32_t>(q1) * 2.3283064365386963e-10 + 0.5000000000000001 +
        (q2 & 0xFFFFF) * 2.220446049250313e-16;
}

// The MWC uniforms from the next word, and from the next two words.
inline double Mwc32Step(uint32_t *q, uint32_t &index, uint32_t &carry)
{
    return Mwc32Uniform(MwcStep(q, index, carry));
}
inline double Mwc52Step(uint32_t *q, uint32_t &index, uint32_t &carry)
{
    uint32_t a = MwcStep(q, index, carry);
    uint32_t b = MwcStep(q, index, carry);
    return Mwc52Uniform(a, b);
}

// Fills the r by c matrix m row by row with Draw(q, index, carry), the MWC
// index and carry kept in locals meanwhile and stored back at the end. A
// matrix without columns has no row table to take rows from.
template <double (*Draw)(uint32_t *q, uint32_t &index, uint32_t &carry)>
double **MwcFill(double **m, int r, int c)
{
    if (c <= 0)
        return m;
    uint32_t index = s_mwc.index, carry = s_mwc.carry;
    for (int i = 0; i < r; ++i) {
        double *row = m[i];
        for (int j = 0; j < c; ++j)
            row[j] = Draw(s_mwc.q, index, carry);
    }
    s_mwc.index = index;
    s_mwc.carry = carry;
    return m;
}

// DRanU for the variates' inner loops: the default generator's uniform
// inline, any other through its slot; the same values either way.
inline double RanUniform()
{
    if (s_fnDRanu == DRan_MWC8222_52)
        return Mwc52Step(s_mwc.q, s_mwc.index, s_mwc.carry);
    return s_fnDRanu();
}

#endif
