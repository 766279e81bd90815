// ".xls" files exchanged with peer programs: workbooks that xlwt writes now
// load, and the BIFF2 files we save open in xlrd and LibreOffice with the
// same values. Each test skips when its peer is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "interop_test_util.h"
#include "yvtime.h"

using yvtest::HavePython;
using yvtest::Runs;
using yvtest::Sheets;

namespace {

// Without a missing value, since the xlrd check compares whole rows with == and a NaN would not
// equal itself. For t = 7 the values are 7.25 and -7000000.
double value(int i, int t) { return i == 0 ? t + 0.25 : -t * 1e6; }

} // namespace

class SheetInterop : public yvtest::InteropTest {
protected:
    void saveSample()
    {
        // Two variables over the eight quarters from 1990-1 to 1991-4.
        Database *db = makeDb(SampleRecord{1990, 1, 1991, 4, 4}, {"A", "B"}, value);
        ASSERT_EQ(IQuickSaveData(db, path("ours.xls").c_str(), 0), DATA_XLS);
    }
};

TEST_F(SheetInterop, WorkbooksWrittenByXlwtLoad)
{
    if (!HavePython("xlwt"))
        YV_SKIP_WITHOUT_PEER("python3-xlwt is not installed");
    ASSERT_TRUE(Runs(inDir("/usr/bin/python3 '" + Sheets("make_xlwt.py") + "'")));
    int type = 0;
    Database *db = DbQuickLoadData(path("quarterly.xls").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->cVar, 4);
    EXPECT_EQ(db->cT, 8);
    EXPECT_EQ(db->sample.frequency, 4);
    // The last observation of the first variable, 7 + 0.5, shows that the rows were read to the
    // end.
    EXPECT_EQ(db->mData[0][7], 7.5);
}

TEST_F(SheetInterop, SavedWorksheetOpensInXlrd)
{
    if (!HavePython("xlrd"))
        YV_SKIP_WITHOUT_PEER("python3-xlrd is not installed");
    saveSample();
    // Row 0 holds the names after an empty corner cell, so observation t stands in row t + 1: row
    // 6 is t = 5 and starts with "1991-2".
    const std::string check = "import xlrd\n"
                              "s = xlrd.open_workbook('ours.xls').sheet_by_index(0)\n"
                              "assert s.row_values(0) == ['', 'A', 'B'], s.row_values(0)\n"
                              "for t in range(8):\n"
                              "    r = s.row_values(t + 1)\n"
                              "    assert r == ['%d-%d' % (1990 + t // 4, t % 4 + 1), t + 0.25, -t * 1e6], r\n";
    EXPECT_TRUE(runsScript("/usr/bin/python3", "check.py", check));
}

// xlrd takes a cell's number format from the style the cell names: date
// cells read as dates (type 3), numbers as numbers (type 2).
TEST_F(SheetInterop, SavedDatesAreDatesInXlrd)
{
    if (!HavePython("xlrd"))
        YV_SKIP_WITHOUT_PEER("python3-xlrd is not installed");
    // Three yearly observations. D moves in steps of half a day, so that both whole dates and a
    // time of day are written: midnight, noon, then midnight of 2 January.
    Database *db = makeDb(SampleRecord{1, 1, 3, 1, 1}, {"N", "D"},
                          [](int i, int t) { return i == 0 ? t + 0.5 : GetJulianDay(2000, 1, 1) + 0.5 * t; });
    // Set before the save, because the variable's kind is what makes its numbers dates in the
    // sheet.
    db->aVarType[1].iKind = DB_VAR_DATE;
    ASSERT_EQ(IQuickSaveData(db, path("ours.xls").c_str(), 0), DATA_XLS);
    // Column 0 holds the labels, so N and D are columns 1 and 2. The expected tuple follows the
    // half days: t = 1 gives day 1 + 0 at hour 12, t = 2 gives day 1 + 1 at hour 0. The 0 passed
    // to xldate_as_tuple selects the date system that starts in 1900.
    const std::string check =
        "import xlrd\n"
        "s = xlrd.open_workbook('ours.xls').sheet_by_index(0)\n"
        "for t in range(3):\n"
        "    c = [s.cell(t + 1, 1), s.cell(t + 1, 2)]\n"
        "    assert [x.ctype for x in c] == [2, 3], c\n"
        "    assert xlrd.xldate_as_tuple(c[1].value, 0) == (2000, 1, 1 + t // 2, 12 * (t % 2), 0, 0), c\n";
    EXPECT_TRUE(runsScript("/usr/bin/python3", "check.py", check));
}

TEST_F(SheetInterop, SavedWorksheetOpensInLibreOffice)
{
    if (!Runs("command -v soffice"))
        YV_SKIP_WITHOUT_PEER("LibreOffice is not installed");
    saveSample();
    // The scratch profile keeps this run apart from the user's LibreOffice; without --outdir the
    // result lands in the scratch directory, where the command runs.
    ASSERT_TRUE(Runs(inDir("soffice --headless --norestore -env:UserInstallation=file://" + dir_ +
                           "/profile --convert-to csv ours.xls")));
    std::ifstream in(path("ours.csv"));
    std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The inner find gives the end of the header and the outer one the end of the first data row,
    // so exactly two lines are compared.
    EXPECT_EQ(csv.substr(0, csv.find('\n', csv.find('\n') + 1) + 1), ",A,B\n1990-1,0.25,0\n");
    // The last quarter must be there too.
    EXPECT_NE(csv.find("1991-4,7.25,-7000000"), std::string::npos);
}
