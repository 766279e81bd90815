// ".csv" and ".wks" files exchanged with peer programs: CSV that pandas, R
// and LibreOffice write now loads, the CSV we save loads in pandas and R,
// and the ".wks" we save opens in LibreOffice and Gnumeric with the same
// values. Each test skips when its peer is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "interop_test_util.h"
#include "yvstring.h"
#include "yvtime.h"

using yvtest::HavePython;
using yvtest::Runs;
using yvtest::Sheets;

namespace {

double value(int i, int t) { return i == 0 ? (t == 2 ? std::nan("") : t + 0.25) : -t * 1e6; }

} // namespace

class SheetCsvInterop : public yvtest::InteropTest {
protected:
    // The peer fixtures made again in the scratch directory by their script.
    bool makePeerFiles()
    {
        // The workbook is copied first because the script runs in the scratch directory; && makes
        // a failed copy fail the whole step.
        return Runs(inDir("cp '" + Sheets("quarterly.xls") + "' . && sh '" + Sheets("make_csv_peers.sh") + "'"));
    }
    // A failed ASSERT leaves just this helper, so the caller still goes on to its next file.
    // withMissing says whether the cell at t = 2 has to be missing; without it that cell must hold
    // 2.5.
    void expectPeerTable(const char *name, bool withMissing)
    {
        SCOPED_TRACE(name);
        int type = 0;
        Database *db = DbQuickLoadData(path(name).c_str(), nullptr, nullptr, &type, 1);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->sample.frequency, 4);
        ASSERT_EQ(db->cVar, 4);
        ASSERT_EQ(db->cT, 8);
        EXPECT_STREQ(db->asVarNames[3], "Town");
        EXPECT_EQ(db->aVarType[2].iKind, DB_VAR_DATE);
        EXPECT_EQ(db->aVarType[3].iKind, DB_VAR_CHOICE);
        for (int t = 0; t < 8; t++) {
            if (t == 2 && withMissing)
                EXPECT_TRUE(IsDbMissing(db->mData[0][t]));
            else
                EXPECT_EQ(db->mData[0][t], t + 0.5);
            // The first day of the quarter: t = 5 gives year 1990 + 1 and month 3 * 1 + 1, so 1
            // April 1991.
            EXPECT_EQ(db->mData[2][t], GetJulianDay(1990 + t / 4, 3 * (t % 4) + 1, 1));
        }
    }
    // The extension of name picks the format, and the save must report the data type that belongs
    // to that extension.
    void saveSample(const char *name)
    {
        // From 1990 quarter 1 to 1991 quarter 4 at frequency 4, which makes eight observations.
        Database *db = makeDb(SampleRecord{1990, 1, 1991, 4, 4}, {"A", "B"}, value);
        ASSERT_EQ(IQuickSaveData(db, path(name).c_str(), 0), IGetDataTypeFromExt(name));
    }
};

TEST_F(SheetCsvInterop, CsvWrittenByPandasRAndLibreOfficeLoads)
{
    // One script makes the three files, so a single absent peer skips the whole test.
    if (!HavePython("pandas") || !Runs("command -v Rscript") || !Runs("command -v soffice"))
        YV_SKIP_WITHOUT_PEER("python3-pandas, r-base-core or LibreOffice is not installed");
    ASSERT_TRUE(makePeerFiles());
    expectPeerTable("pandas.csv", true);
    expectPeerTable("r.csv", true);
    expectPeerTable("libreoffice.csv", false);
}

TEST_F(SheetCsvInterop, SavedCsvLoadsInPandas)
{
    if (!HavePython("pandas"))
        YV_SKIP_WITHOUT_PEER("python3-pandas is not installed");
    saveSample("ours.csv");
    // The first column becomes the index and must hold the "year-quarter" labels: t = 5 gives 1990
    // + 1 and 1 + 1, "1991-2". NaN needs isnan, as == would reject it.
    const std::string check = "import math, pandas\n"
                              "d = pandas.read_csv('ours.csv', index_col=0)\n"
                              "assert list(d.columns) == ['A', 'B'], d.columns\n"
                              "assert list(d.index) == ['%d-%d' % (1990 + t // 4, t % 4 + 1) for t in range(8)]\n"
                              "for t in range(8):\n"
                              "    a = d['A'].iloc[t]\n"
                              "    assert (math.isnan(a) if t == 2 else a == t + 0.25), (t, a)\n"
                              "    assert d['B'].iloc[t] == -t * 1e6, t\n";
    EXPECT_TRUE(runsScript("/usr/bin/python3", "check.py", check));
}

TEST_F(SheetCsvInterop, SavedCsvLoadsInR)
{
    if (!Runs("command -v Rscript"))
        YV_SKIP_WITHOUT_PEER("r-base-core is not installed");
    saveSample("ours.csv");
    // With "#N/A" among na.strings the missing cell becomes NA and column A stays numeric. Column
    // B is compared with == because read.csv makes whole numbers integers, which identical would
    // tell apart from doubles.
    const std::string check = "d <- read.csv('ours.csv', row.names = 1, na.strings = c('NA', '#N/A'))\n"
                              "t <- 0:7\n"
                              "stopifnot(identical(names(d), c('A', 'B')))\n"
                              "stopifnot(identical(rownames(d), sprintf('%d-%d', 1990 + t %/% 4, t %% 4 + 1)))\n"
                              "stopifnot(identical(d$A, ifelse(t == 2, NA, t + 0.25)))\n"
                              "stopifnot(all(d$B == -t * 1e6))\n";
    EXPECT_TRUE(runsScript("Rscript", "check.R", check));
}

// Both peers show the worksheet as CSV; the missing value is the format's
// missing text "@NA".
TEST_F(SheetCsvInterop, SavedWorksheetOpensInLibreOfficeAndGnumeric)
{
    // One peer is enough to run; the test skips when both are absent.
    const bool office = Runs("command -v soffice"), gnumeric = Runs("command -v ssconvert");
    if (!office && !gnumeric)
        YV_SKIP_WITHOUT_PEER("neither LibreOffice nor Gnumeric is installed");
    saveSample("ours.wks");
    // The header and the first three quarters, the third with the missing value. The last quarter
    // is searched for separately, to show that the sheet was written to its end.
    const std::string want = ",A,B\n1990-1,0.25,0\n1990-2,1.25,-1000000\n1990-3,@NA,-2000000\n";
    if (office) {
        // A profile inside the scratch directory keeps the conversion apart from the user's own
        // LibreOffice settings and running instances.
        ASSERT_TRUE(Runs(inDir("soffice --headless --norestore -env:UserInstallation=file://" + dir_ +
                               "/profile --convert-to csv --outdir office ours.wks")));
        std::ifstream in(path("office/ours.csv"));
        std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(csv.substr(0, want.size()), want);
        EXPECT_NE(csv.find("1991-4,7.25,-7000000"), std::string::npos);
    }
    if (gnumeric) {
        // ssconvert takes the output format from the extension, here CSV.
        ASSERT_TRUE(Runs(inDir("ssconvert ours.wks gnumeric.csv")));
        std::ifstream in(path("gnumeric.csv"));
        std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(csv.substr(0, want.size()), want);
        EXPECT_NE(csv.find("1991-4,7.25,-7000000"), std::string::npos);
    }
}
