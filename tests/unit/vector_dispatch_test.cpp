// Setting the vector level reaches every kernel built once per level: after
// the products, the transforms, the element-wise functions and the
// decompositions that use them have run at a level, each listed kernel has
// run its version of that level, and no other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "decomp_test_util.h"
#include "numerics/elementary_vectors.h"
#include "numerics/vector_dispatch.h"
#include "simd_levels.h"
#include "yvfft.h"
#include "yvkernels.h"
#include "yvlinalg.h"

namespace {

using decomp_test::Mat;

// Calls per level of each listed kernel.
std::map<std::string, std::vector<uint64_t>> callCounts()
{
    std::map<std::string, std::vector<uint64_t>> counts;
    for (const DispatchedKernelCalls &k : dispatchedKernels())
        counts[k.name] = std::vector<uint64_t>(k.calls, k.calls + kSimdLevels);
    return counts;
}

void fillSmooth(const Mat &a, int seed)
{
    for (int i = 0; i < a.r; ++i)
        for (int j = 0; j < a.c; ++j)
            a[i][j] = std::sin(1.0 + seed + 0.7 * i + 1.3 * j);
}

// Work that calls every listed kernel.
void runEveryKernel()
{
    // Products A B' through the packed tiles and through the row tiles.
    const struct {
        int rA, cA, rB;
    } products[] = {{100, 70, 211}, {9, 16, 7}};
    for (const auto &p : products) {
        Mat a(p.rA, p.cA), b(p.rB, p.cA), r(p.rA, p.rB);
        fillSmooth(a, 1);
        fillSmooth(b, 2);
        defaultMatMul(r.m, a.m, p.rA, p.cA, b.m, p.rB, p.cA, 0, 1);
    }
    // A B through the packed tiles by row blocks over every inner block.
    {
        Mat a(30, 200), b(200, 40), r(30, 40);
        fillSmooth(a, 6);
        fillSmooth(b, 7);
        defaultMatMul(r.m, a.m, 30, 200, b.m, 200, 40, 0, 0);
    }
    // Transforms by passes alone and by the six-step method.
    for (const int k : {4, 14}) {
        std::vector<double> re(size_t{1} << k, 1.0), im(size_t{1} << k, 0.5);
        FftComplex(re.data(), im.data(), k, 1);
    }
    std::vector<double> x(37), y(37);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.25 + 0.5 * static_cast<double>(i);
    expElements(x.data(), y.data(), 37);
    logElements(x.data(), y.data(), 37);
    probNormalElements(x.data(), y.data(), 37);
    // Decompositions over rows: a Choleski factor and the vectors of a
    // symmetric matrix.
    const int n = 40;
    Mat s(n, n), spd(n, n);
    fillSmooth(s, 3);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            spd[i][j] = (s[i][j] + s[j][i]) / 2 + (i == j ? n : 0);
    Mat sym(spd);
    ASSERT_EQ(iDefaultCholeski(spd.m, n), 0);
    std::vector<double> values(n);
    ASSERT_EQ(IEigenSym(sym.m, n, values.data(), 1), 0);
    // The L U decomposition by panels, with and without the work matrix,
    // and a blocked solve.
    const int nLu = 70;
    Mat lu(nLu, nLu), work(nLu, nLu), rhs(nLu, 3);
    fillSmooth(lu, 4);
    for (int i = 0; i < nLu; ++i)
        lu[i][i] += nLu;
    Mat lu2(lu);
    fillSmooth(rhs, 5);
    std::vector<int> piv(nLu);
    ASSERT_EQ(ILUPdec(lu.m, nLu, piv.data(), nullptr, nullptr, work.m), 0);
    ASSERT_EQ(ILUPdec(lu2.m, nLu, piv.data(), nullptr, nullptr, nullptr), 0);
    LUPsolveEx(lu2.m, lu2.m, piv.data(), rhs.m, nLu, 3, 0);
}

} // namespace

TEST(VectorDispatch, EverySetLevelRunsThatLevelsVersionOfEveryKernel)
{
    // The kernels the numerics build per level; the list may hold more,
    // and every kernel in it must be reached below.
    std::set<std::string> names;
    for (const DispatchedKernelCalls &k : dispatchedKernels())
        names.insert(k.name);
    for (const char *known :
         {"matmulPacked", "matmulPackedWide", "matmulRows", "fftPasses", "fftSixStep", "expElements", "logElements",
          "probNormalElements", "rowAddScaled", "rowSubTwoScaled", "rowRotateStrip", "luPrefixSums", "luFinishRows",
          "luSubtractRows", "luPanelColumn", "luFirstLargest", "luDivide"})
        EXPECT_EQ(names.count(known), 1u) << known;

    const std::vector<int> levels = simdLevels();
    EXPECT_EQ(levels.back(), setSimdLevel(-1));
    for (const int level : levels) {
        ASSERT_EQ(setSimdLevel(level), level);
        const auto before = callCounts();
        runEveryKernel();
        const auto after = callCounts();
        ASSERT_EQ(before.size(), after.size());
        for (const auto &[name, counts] : after)
            for (int l = 0; l < kSimdLevels; ++l) {
                SCOPED_TRACE(name + " set to level " + std::to_string(level) + ", version of level " +
                             std::to_string(l));
                if (l == level)
                    EXPECT_GT(counts[l], before.at(name)[l]);
                else
                    EXPECT_EQ(counts[l], before.at(name)[l]);
            }
    }
    setSimdLevel(-1);
}

// A level the machine lacks, or a negative one, gives the machine's best;
// each level the machine has is kept as set.
TEST(VectorDispatch, SetLevelKeepsTheLevelsTheMachineHas)
{
    const int best = setSimdLevel(-1);
    EXPECT_GE(best, kSimdBase);
    EXPECT_LT(best, kSimdLevels);
    EXPECT_EQ(simdLevel(), best);
    for (const int level : {-7, -1, 0, 1, 2, 3, 1000}) {
        const int want = level >= 0 && level <= best ? level : best;
        EXPECT_EQ(setSimdLevel(level), want) << level;
        EXPECT_EQ(simdLevel(), want) << level;
    }
    setSimdLevel(-1);
}
