// ".xls" files loaded and saved through the spreadsheet handler table and
// the drivers: names, quarterly dates, date and choice variables, the BIFF2
// writer's bytes, and the messages of files that cannot be read or written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "data_file_test_util.h"
#include "yvtime.h"

namespace {

using Names = std::vector<std::string>;

// Two kinds of path meet in these tests: fixture() names workbooks kept with the test data and
// only read, while path(), from the base class, names files that the tests write themselves.
class SheetLoad : public yvtest::DataFileTest {
protected:
    static std::string fixture(const std::string &name) { return std::string(YV_TEST_DATA_DIR) + "/sheets/" + name; }
};

TEST_F(SheetLoad, QuarterlyWorkbookWithDateAndTextColumns)
{
    int type = 0;
    Database *db = DbQuickLoadData(fixture("quarterly.xls").c_str(), nullptr, nullptr, &type, 1);
    // The message list may be empty even when the load fails, and front() on an empty vector is
    // undefined, hence the check before it is printed.
    ASSERT_NE(db, nullptr) << (messages().empty() ? "" : messages().front());
    EXPECT_EQ(type, DATA_XLS);
    EXPECT_EQ(db->sample.year1, 1990);
    EXPECT_EQ(db->sample.period1, 1);
    EXPECT_EQ(db->sample.year2, 1991);
    EXPECT_EQ(db->sample.period2, 4);
    EXPECT_EQ(db->sample.frequency, 4);
    ASSERT_EQ(db->cVar, 4);
    // Two years of four quarters give the 8 observations. This count and the one above are fatal
    // checks because the loops below index names and data by them.
    ASSERT_EQ(db->cT, 8);
    const char *names[] = {"A", "B", "Day", "Town"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(db->asVarNames[i], names[i]);
    EXPECT_EQ(db->aVarType[2].iKind, DB_VAR_DATE);
    ASSERT_EQ(db->aVarType[3].iKind, DB_VAR_CHOICE);
    // Choices are numbered in the order listed here, and the data hold those numbers: observation
    // 0 is 0 (Oslo), observation 1 is 1 (the second town).
    ASSERT_EQ(db->aVarType[3].cChoices, 2);
    EXPECT_STREQ(db->aVarType[3].asChoices[0], "Oslo");
    EXPECT_STREQ(db->aVarType[3].asChoices[1], "Z\xc3\xbcrich");
    for (int t = 0; t < 8; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db->mData[0][t], t + 0.5);
        EXPECT_EQ(db->mData[1][t], -t);
        // Each date is the first day of its quarter: t = 5 gives year 1990 + 1 and month 3 * 1 +
        // 1, so 1 April 1991.
        EXPECT_EQ(db->mData[2][t], GetJulianDay(1990 + t / 4, 3 * (t % 4) + 1, 1));
        EXPECT_EQ(db->mData[3][t], t % 2);
    }
}

TEST_F(SheetLoad, UnreadableFilesGiveTheirMessage)
{
    std::ifstream in(fixture("biff5.xls"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second case cuts a good workbook at 1000 bytes. The third has a whole first record, then
    // a header that promises 15 bytes with one byte after it; its length of 13 is given explicitly
    // because the text constructor would stop at the first zero byte.
    const struct {
        std::string content;
        const char *message;
    } cases[] = {
        {"a,b\n1,2\n", "Error: Invalid .XLS file"},
        {bytes.substr(0, 1000), "Error: Damaged compound file in the .XLS file"},
        {std::string("\x09\x00\x04\x00\x02\x00\x10\x00\x03\x00\x0f\x00\x01", 13),
         "Error: Error reading .XLS/.WKS file"},
    };
    for (const auto &c : cases) {
        write("bad.xls", c.content);
        // Without this, a message from the case before would still be in the list, which is
        // compared whole below.
        messages().clear();
        int type = 0;
        EXPECT_EQ(DbQuickLoadData(path("bad.xls").c_str(), nullptr, nullptr, &type, 1), nullptr);
        EXPECT_EQ(messages(), (Names{c.message}));
    }
}

// BIFF2 records as the writer lays them out.
std::string rec(int type, const std::string &body)
{
    // The header is the type and the body's length, each 16 bits with the low byte first: type 9
    // with a body of 4 bytes starts 09 00 04 00.
    std::string r;
    for (int v : {type, int(body.size())}) {
        r += char(v & 0xFF);
        r += char(v >> 8);
    }
    return r + body;
}
std::string u16(int v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
// The length goes in a single byte, so this holds for texts up to 255 bytes; "General" becomes 7
// and its seven letters.
std::string text(const std::string &s) { return char(s.size()) + s; }
std::string label(int row, int col, const std::string &s)
{
    return rec(0x0004, u16(row) + u16(col) + std::string(3, '\0') + text(s));
}
std::string number(int row, int col, double v)
{
    // The double's eight bytes are copied as they lie in memory, with no conversion, so the
    // comparison is exact to the bit.
    std::string b(8, '\0');
    std::memcpy(&b[0], &v, 8);
    return rec(0x0003, u16(row) + u16(col) + std::string(3, '\0') + b);
}

TEST_F(SheetLoad, SavedWorksheetIsByteExactAndLoadsBack)
{
    Database *db = makeDb(SampleRecord{1990, 1, 1990, 2, 4}, {"A", "B"}, [](int i, int t) { return 1.0 + i + 2 * t; });
    ASSERT_EQ(IQuickSaveData(db, path("out.xls").c_str(), 0), DATA_XLS);
    // The second record gives the first row and one past the last, then the same for columns:
    // names plus two observations make rows 0 to 2, and sample labels plus two variables make
    // columns 0 to 2.
    std::string want = rec(0x0009, u16(2) + u16(16)) + rec(0x0000, u16(0) + u16(3) + u16(0) + u16(3));
    for (const char *f : {"General", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"})
        want += rec(0x001E, text(f));
    // One font, and a cell style for each number format, before the cells.
    want += rec(0x0031, u16(200) + u16(0) + text("Arial"));
    // The third byte is the format's index in the list above. The counter is a char because brace
    // initialisation refuses to narrow an int variable.
    for (char f = 0; f < 4; f++)
        want += rec(0x0043, std::string{0, 0, f, 0});
    // Cells follow row by row, and the corner cell (0, 0) gets no record at all.
    want += label(0, 1, "A") + label(0, 2, "B");
    want += label(1, 0, "1990-1") + number(1, 1, 1) + number(1, 2, 2);
    want += label(2, 0, "1990-2") + number(2, 1, 3) + number(2, 2, 4);
    want += rec(0x000A, "");
    EXPECT_EQ(read("out.xls"), want);

    int type = 0;
    Database *back = DbQuickLoadData(path("out.xls").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sample.year1, 1990);
    EXPECT_EQ(back->sample.period2, 2);
    ASSERT_EQ(back->cVar, 2);
    ASSERT_EQ(back->cT, 2);
    EXPECT_STREQ(back->asVarNames[1], "B");
    EXPECT_EQ(back->mData[1][1], 4);
}

TEST_F(SheetLoad, DatesRoundTripThroughSerials)
{
    // 1900-03-01 is serial 61; serial 60 (the day that never was) reads as
    // 1900-03-01 too.
    static const double days[] = {double(GetJulianDay(1900, 3, 1)), double(GetJulianDay(1900, 1, 1)),
                                  double(GetJulianDay(2024, 2, 29))};
    // The callback captures nothing, so it can read days only because that array is static. The
    // dates fall before, at and long after the gap in the serials.
    Database *db = makeDb(SampleRecord{1, 1, 3, 1, 1}, {"D"}, [](int, int t) { return days[t]; });
    db->aVarType[0].iKind = DB_VAR_DATE;
    ASSERT_EQ(IQuickSaveData(db, path("d.xls").c_str(), 0), DATA_XLS);
    std::string file = read("d.xls");
    // January takes serials 1 to 31 and the real days of February 32 to 59; with 60 used up by the
    // day that never was, 1 March gets 61.
    double serial = 61;
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &serial, 8);
    // The cell names style 1 (for peers) and format 1 (for our reader), and
    // style 1 holds format 1.
    EXPECT_NE(file.find(rec(0x0003, u16(1) + u16(1) + std::string{1, 1, 0} + bytes)), std::string::npos);
    EXPECT_NE(file.find(rec(0x0043, std::string{0, 0, 1, 0})), std::string::npos);
    int type = 0;
    Database *back = DbQuickLoadData(path("d.xls").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->cT, 3);
    // Dates are stored in ordinary number records, so the kind can come back only through the
    // cell's format.
    EXPECT_EQ(back->aVarType[0].iKind, DB_VAR_DATE);
    for (int t = 0; t < 3; t++)
        EXPECT_EQ(back->mData[0][t], days[t]);
}

// Row numbers are 16-bit fields: row 65536 would wrap to 0 and overwrite the names.
TEST_F(SheetLoad, RowsPastTheFieldAreDroppedNotWrapped) { ExpectRowsPastTheFieldDropped("big.xls", DATA_XLS, "XLS"); }

} // namespace
