// Data files exchanged with peer programs: ".dta" files that R's foreign
// package writes, the ".dta" fixtures' own script, and text matrix files
// through NumPy's savetxt and loadtxt. Each test skips when its peer is
// not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "interop_test_util.h"
#include "yvmatrix.h"

using yvtest::HavePython;
using yvtest::Runs;

namespace {

// Loads the package instead of just looking for Rscript, so an R without foreign also counts as
// absent.
bool haveR() { return Runs("Rscript -e 'library(foreign)'"); }

} // namespace

class DataFileInterop : public yvtest::InteropTest { };

TEST_F(DataFileInterop, StataFilesWrittenByRLoad)
{
    if (!haveR())
        YV_SKIP_WITHOUT_PEER("R with the foreign package is not installed");
    ASSERT_TRUE(Runs(inDir("Rscript '" + fixture("make_r_dta.R") + "'")));
    int type = 1;
    Database *db = DbQuickLoadData(path("r_v6.dta").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->cVar, 4);
    ASSERT_EQ(db->cT, 4);
    // NAN marks the cells that must load as missing: x[1], n[1] and small[2].
    const double x[] = {1.5, NAN, -2.25, 1e10}, n[] = {1, NAN, -3, 40000}, small[] = {1, 2, NAN, -4};
    const double *columns[] = {x, n, small};
    // NAN never equals itself, so a cell passes either by exact equality or by pairing an expected
    // NAN with IsDbMissing. The fourth column, a factor, is checked on its own below.
    for (int i = 0; i < 3; ++i)
        for (int t = 0; t < 4; ++t)
            EXPECT_TRUE(db->mData[i][t] == columns[i][t] || (std::isnan(columns[i][t]) && IsDbMissing(db->mData[i][t])))
                << i << " " << t;
    EXPECT_STREQ(db->asVarComments[0], "a double");
    EXPECT_TRUE(IsDbMissing(db->mData[3][3]));
    EXPECT_EQ(db->mData[3][1], 2); // factor codes
}

TEST_F(DataFileInterop, TheStataFixturesComeFromTheirScript)
{
    if (!Runs("python3 -c 'import struct'"))
        YV_SKIP_WITHOUT_PEER("python3 is not installed");
    ASSERT_TRUE(Runs(inDir("python3 '" + fixture("make_dta.py") + "'")));
    // The script has just written these names into the scratch directory. Comparing bytes makes
    // the test fail when the script or a committed fixture changes without the other.
    for (const char *name : {"stata105_little.dta", "stata105_big.dta", "stata108_little.dta", "stata108_big.dta"}) {
        std::string committed;
        FILE *f = std::fopen(fixture(name).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // An int, so that EOF stays distinct from a byte 0xFF in these binary files.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            committed.push_back(static_cast<char>(c));
        std::fclose(f);
        EXPECT_EQ(read(name), committed) << name;
    }
}

TEST_F(DataFileInterop, TextMatrixFilesGoBothWaysWithNumPy)
{
    if (!HavePython("numpy"))
        YV_SKIP_WITHOUT_PEER("NumPy (python3-numpy) is not installed");
    ASSERT_TRUE(Runs(inDir("/usr/bin/python3 '" + fixture("make_numpy_matrix.py") + "'")));
    int r, c;
    double **m = FScanMatFile(path("numpy_matrix.txt").c_str(), &r, &c, -1, -1);
    ASSERT_NE(m, nullptr);
    // Both dimensions in one number: 3 rows and 4 columns give 3 * 10 + 4 = 34.
    EXPECT_EQ(r * 10 + c, 34);
    EXPECT_EQ(m[0][2], 3.25e-8);
    // Exact equality: the text has to carry enough digits to read back as the same double.
    EXPECT_EQ(m[1][1], 1.0 / 3.0);

    // Sets our file apart from NumPy's. The script makes the same change to its own copy, b[2, 3],
    // before it demands equality; -1/7 again needs full precision in the text.
    m[2][3] = -1.0 / 7.0;
    ASSERT_EQ(FPrintMatFile(path("ours.txt").c_str(), m, r, c), 1);
    MatFreeBlock(m);
    // skiprows=1 passes over the first line of both files, which is not a matrix row.
    const std::string check = "import numpy as np\n"
                              "a = np.loadtxt('ours.txt', skiprows=1)\n"
                              "b = np.loadtxt('numpy_matrix.txt', skiprows=1)\n"
                              "b[2, 3] = -1.0 / 7.0\n"
                              "assert a.shape == (3, 4) and (a == b).all(), (a, b)\n";
    EXPECT_TRUE(runsScript("/usr/bin/python3", "check.py", check));
}
