// Spreadsheets exchanged both ways with LibreOffice and Gnumeric: each peer
// opens the ".xls", ".wk1" and ".csv" sheets we save and shows the same
// table (dates in an ".xls" sheet as dates), and the ".xls" and ".csv"
// sheets each peer writes (neither writes 1-2-3 worksheets) load with the
// same values. Each test skips when its peer is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "interop_test_util.h"
#include "yvtime.h"

using yvtest::Runs;
using yvtest::Sheets;

namespace {

struct Peer {
    const char *name;
    const char *probe;
};

const Peer kLibreOffice{"LibreOffice", "soffice"};
const Peer kGnumeric{"Gnumeric", "ssconvert"};

struct Case {
    Peer peer;
    const char *format;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.peer.name << " " << c.format; }

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    return std::string(info.param.peer.name) + "_" + info.param.format;
}

double value(int i, int t) { return i == 0 ? (t == 2 ? std::nan("") : t + 0.25) : -t * 1e6; }

// The missing value as each format writes it: a text cell "#N/A" in the
// ".xls" and ".csv" sheets, the 1-2-3 missing text in a worksheet.
std::string missingText(const std::string &format) { return format == "wk1" ? "@NA" : "#N/A"; }

} // namespace

class SheetPeers : public yvtest::InteropTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        yvtest::InteropTest::SetUp();
        if (!Runs(std::string("command -v ") + GetParam().peer.probe))
            YV_SKIP_WITHOUT_PEER(GetParam().peer.name << " is not installed");
    }

    // The peer's conversion of the scratch file from into the file to (by
    // its extension), in the scratch directory: whether it succeeded.
    bool convert(const std::string &from, const std::string &to)
    {
        if (std::string(GetParam().peer.probe) == "ssconvert")
            return Runs(inDir("ssconvert '" + from + "' '" + to + "'"));
        const std::string ext = to.substr(to.rfind('.') + 1), stem = to.substr(0, to.rfind('.'));
        return Runs(inDir("mkdir -p office && soffice --headless --norestore -env:UserInstallation=file://" + dir_ +
                          "/profile --convert-to " + ext + " --outdir office '" + from + "'")) &&
            Runs(inDir("mv 'office/" + from.substr(0, from.rfind('.')) + "." + ext + "' '" + to + "'"));
    }

    std::string read(const std::string &name)
    {
        std::ifstream in(path(name));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

using SheetPeersRead = SheetPeers;
using SheetPeersWrite = SheetPeers;
using SheetPeersDates = SheetPeers;

// Every line without its first field, the row label.
static std::string withoutLabels(const std::string &csv)
{
    std::string out;
    for (size_t at = 0; at < csv.size();) {
        size_t end = csv.find('\n', at);
        end = end == std::string::npos ? csv.size() : end + 1;
        const size_t comma = csv.find(',', at);
        out += csv.substr(comma < end ? comma : at, end - (comma < end ? comma : at));
        at = end;
    }
    return out;
}

// Names in the first row, "year-quarter" labels in the first column, the
// missing value as its text and every number, to the last row. Gnumeric
// reads a label such as "1990-2" in a ".csv" file as a date and shows it so:
// there only the columns of numbers are compared.
TEST_P(SheetPeersRead, OpensWhatWeSave)
{
    const std::string format = GetParam().format, ours = std::string("ours.") + format;
    Database *db = makeDb(SampleRecord{1990, 1, 1991, 4, 4}, {"A", "B"}, value);
    ASSERT_GT(IQuickSaveData(db, path(ours).c_str(), 0), 0);
    ASSERT_TRUE(convert(ours, "peer.csv"));
    std::string csv = read("peer.csv");
    std::string want = ",A,B\n1990-1,0.25,0\n1990-2,1.25,-1000000\n1990-3," + missingText(format) +
        ",-2000000\n1990-4,3.25,-3000000\n1991-1,4.25,-4000000\n1991-2,5.25,-5000000\n"
        "1991-3,6.25,-6000000\n1991-4,7.25,-7000000\n";
    if (format == "csv" && std::string(GetParam().peer.probe) == "ssconvert") {
        csv = withoutLabels(csv);
        want = withoutLabels(want);
    }
    EXPECT_EQ(csv, want);
}

// quarterly.xls, written by xlwt, saved again by the peer in the format and
// loaded: four variables over eight quarters with their numbers.
TEST_P(SheetPeersWrite, WhatThePeerSavesLoads)
{
    const std::string format = GetParam().format, theirs = std::string("peer.") + format;
    ASSERT_TRUE(Runs(inDir("cp '" + Sheets("quarterly.xls") + "' .")));
    ASSERT_TRUE(convert("quarterly.xls", theirs));
    int type = 0;
    Database *db = DbQuickLoadData(path(theirs).c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->sample.frequency, 4);
    EXPECT_EQ(db->sample.year1, 1990);
    ASSERT_EQ(db->cVar, 4);
    ASSERT_EQ(db->cT, 8);
    EXPECT_STREQ(db->asVarNames[0], "A");
    EXPECT_STREQ(db->asVarNames[3], "Town");
    for (int t = 0; t < 8; t++) {
        EXPECT_EQ(db->mData[0][t], t + 0.5) << t;
        EXPECT_EQ(db->mData[1][t], -t) << t;
    }
}

// A date variable in an ".xls" sheet: each cell names the style of its
// number format, so the peer shows a date, a date with a time of day, not the
// serial number.
TEST_P(SheetPeersDates, ShowsDatesAsDates)
{
    static const double days[] = {double(GetJulianDay(2000, 1, 1)), GetJulianDay(2000, 1, 1) + 0.5,
                                  GetJulianDay(2024, 2, 29) + 0.25};
    Database *db = makeDb(SampleRecord{1, 1, 3, 1, 1}, {"D"}, [](int, int t) { return days[t]; });
    db->aVarType[0].iKind = DB_VAR_DATE;
    ASSERT_EQ(IQuickSaveData(db, path("ours.xls").c_str(), 0), DATA_XLS);
    ASSERT_TRUE(convert("ours.xls", "peer.csv"));
    const bool gnumeric = std::string(GetParam().peer.probe) == "ssconvert";
    EXPECT_EQ(read("peer.csv"),
              gnumeric ? ",D\n1-1,2000/01/01\n2-1,\"2000/01/01 12:00:00\"\n3-1,\"2024/02/29 06:00:00\"\n"
                       : ",D\n1-1,2000-01-01\n2-1,2000-01-01 12:00:00\n3-1,2024-02-29 06:00:00\n");
}

INSTANTIATE_TEST_SUITE_P(Peers, SheetPeersRead,
                         testing::Values(Case{kLibreOffice, "xls"}, Case{kLibreOffice, "wk1"},
                                         Case{kLibreOffice, "csv"}, Case{kGnumeric, "xls"}, Case{kGnumeric, "wk1"},
                                         Case{kGnumeric, "csv"}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Peers, SheetPeersWrite,
                         testing::Values(Case{kLibreOffice, "xls"}, Case{kLibreOffice, "csv"}, Case{kGnumeric, "xls"},
                                         Case{kGnumeric, "csv"}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Peers, SheetPeersDates, testing::Values(Case{kLibreOffice, "xls"}, Case{kGnumeric, "xls"}),
                         caseName);
