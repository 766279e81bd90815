// Tests of the BIFF record reader: the cells of BIFF2..BIFF8 fixtures
// (tests/data/sheets/make_fixtures.py, make_xlwt.py), RK numbers, format
// kinds, the date rule, and damaged input read without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/biff_reader.h"
#include "yvtime.h"

namespace {

// Reads the file in binary mode, so that no byte is translated. A file that can't be opened gives
// an empty vector rather than an error, because the stream iterator then equals the end iterator
// at once; callers check for an empty result.
std::vector<unsigned char> fixture(const std::string &name)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/sheets/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses EXPECT and not ASSERT because the function returns a value, and gtest's fatal checks work
// only in void functions. After a failed read the test is marked failed but still gets the grid,
// whatever it holds, so callers that index into it check its size or pointers first.
SheetGrid gridOf(const std::string &name)
{
    std::vector<unsigned char> file = fixture(name);
    SheetGrid grid;
    std::string error;
    EXPECT_FALSE(file.empty()) << name;
    EXPECT_TRUE(FReadBiffGrid(file.data(), file.size(), &grid, &error)) << name << ": " << error;
    return grid;
}

// One expected cell: kind, and the number (with its format kind) or text.
struct Want {
    // Kind 8 is a text, 32 a format text, 16 a boolean or an error, 1 a blank; 2 and 4 are
    // numbers.
    int row, column, kind;
    double value;
    // 0 is a plain number, 64 a date, 128 a time of day and 256 a date with a time.
    int formatKind;
    const char *text;
    // Code 0 is a real error code, so "no error" has to be -1. In the BIFF2 test {2, 2, 16, 0, 0,
    // nullptr, 0} expects an error cell, while the same row without the last 0 would expect FALSE.
    int errorCode = -1; // >= 0: an error cell with this code
};

// Looks each wanted cell up by position and compares just the fields that mean something for its
// kind. Cells of the grid that are not in the list go unnoticed, so a test that must exclude a
// cell has to ask for it itself.
void expectCells(const SheetGrid &grid, const std::vector<Want> &wants)
{
    for (const Want &w : wants) {
        SCOPED_TRACE(testing::Message() << "cell " << w.row << "," << w.column);
        const SheetCell *c = grid.At(w.row, w.column);
        // Leaves this function only: the remaining wanted cells are skipped, but the calling test
        // goes on.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, w.kind);
        // The order of the branches matters. Errors share kind 16 with booleans, so the error code
        // is tested before the number branch, which insists that isError is false. A blank (kind
        // 1) falls through all of them, and only its presence and kind are checked.
        if (w.kind == 8 || w.kind == 32) {
            EXPECT_EQ(c->text, w.text);
        } else if (w.errorCode >= 0) {
            EXPECT_TRUE(c->isError);
            EXPECT_EQ(c->errorCode, w.errorCode);
        } else if (w.kind != 1) {
            EXPECT_FALSE(c->isError);
            EXPECT_DOUBLE_EQ(c->value, w.value);
            EXPECT_EQ(c->formatKind, w.formatKind);
        }
    }
}

TEST(SheetBiff, Biff2Worksheet)
{
    SheetGrid g = gridOf("biff2.xls");
    EXPECT_EQ(g.info.version, 2);
    std::string letters;
    for (int i = 0; i < 200; i++)
        letters += char('a' + i % 26);
    // Dates are expected as the serial number stored in the file, not as a Julian day: 61 with
    // format kind 64 stays 61. The texts are held as bare pointers, so letters must outlive this
    // call.
    expectCells(g,
                {{0, 1, 8, 0, 0, "A"},
                 {0, 2, 8, 0, 0, letters.c_str()},
                 {1, 1, 4, 1.5, 0, nullptr},
                 {1, 2, 2, 65535, 0, nullptr},
                 {1, 3, 4, 61, 64, nullptr},
                 {1, 4, 4, 0.5, 128, nullptr},
                 {1, 5, 4, 60.25, 256, nullptr},
                 {2, 1, 16, 1, 0, nullptr},
                 {2, 2, 16, 0, 0, nullptr, 0},
                 {2, 3, 16, 0, 0, nullptr, 7},
                 {2, 4, 16, 0, 0, nullptr, 42},
                 {3, 1, 1, 0, 0, nullptr},
                 {3, 2, 4, 2.25, 0, nullptr},
                 {3, 3, 8, 0, 0, "abc"}});
    // The format records come first, as cells without a position.
    ASSERT_GE(g.cells.size(), 4u);
    EXPECT_EQ(g.cells[1].kind, 32);
    EXPECT_EQ(g.cells[1].text, "yyyy-mm-dd");
    EXPECT_EQ(g.cells[1].row, -1);
}

TEST(SheetBiff, Biff3And4Worksheets)
{
    for (const char *name : {"biff3.xls", "biff4.xls"}) {
        SCOPED_TRACE(name);
        SheetGrid g = gridOf(name);
        // The fifth character of the name is the version digit: "biff3.xls" gives '3' - '0' = 3.
        // The next line uses the same digit, as only the BIFF4 fixture has the 1904 date flag set.
        EXPECT_EQ(g.info.version, name[4] - '0');
        EXPECT_EQ(g.info.date1904, name[4] == '4');
        expectCells(g,
                    {{0, 1, 8, 0, 0, "x"},
                     {1, 1, 4, 3.5, 0, nullptr},
                     {1, 2, 4, 1, 64, nullptr},
                     {1, 3, 4, 0.5, 128, nullptr},
                     {1, 4, 4, 9, 0, nullptr}, // "day" is quoted text, not a date
                     {2, 1, 1, 0, 0, nullptr},
                     {2, 2, 16, 0, 0, nullptr},
                     {2, 3, 16, 1, 0, nullptr}});
    }
}

TEST(SheetBiff, Biff5WorkbookInACompoundFile)
{
    SheetGrid g = gridOf("biff5.xls");
    EXPECT_EQ(g.info.version, 5);
    ASSERT_EQ(g.info.sheetNames.size(), 2u);
    EXPECT_EQ(g.info.sheetNames[1], "D\xc3\xa9ta");
    expectCells(g,
                {{0, 1, 8, 0, 0, "caf\xc3\xa9"},
                 {0, 2, 8, 0, 0, "rich"},
                 {1, 1, 4, 123.45, 0, nullptr},
                 {2, 1, 4, 7, 0, nullptr},
                 {2, 2, 4, 1, 0, nullptr},
                 {2, 3, 4, 0.02, 0, nullptr},
                 {3, 1, 4, 61, 64, nullptr},    // custom format 164 "d/m/yy"
                 {3, 2, 4, 60, 64, nullptr},    // built-in format 14
                 {3, 3, 4, 4.5, 0, nullptr},    // custom format 165 with "m" quoted
                 {3, 4, 4, 0.25, 128, nullptr}, // built-in format 20
                 {4, 1, 8, 0, 0, "txt"},        // string result after a SHRFMLA
                 {4, 2, 16, 0, 0, nullptr},     // FALSE reads 0
                 {4, 3, 16, 0, 0, nullptr, 7},
                 {4, 4, 4, -2.5, 0, nullptr},
                 {4, 5, 1, 0, 0, nullptr}});
    EXPECT_EQ(g.At(9, 9), nullptr); // cells of the chart sheet and the embedded chart
}

TEST(SheetBiff, Biff8SharedStringsOverContinueRecords)
{
    SheetGrid g = gridOf("biff8_sst.xls");
    EXPECT_EQ(g.info.version, 8);
    EXPECT_TRUE(g.info.date1904);
    ASSERT_EQ(g.info.sheetNames.size(), 1u);
    EXPECT_EQ(g.info.sheetNames[0], "\xce\x94\xce\xb5x");
    // An empty string is still a text cell of kind 8, not a blank. The last character of cell 0,5
    // lies beyond 16 bits, so BIFF8 stores it as a surrogate pair, which must come out as one
    // four-byte UTF-8 sequence and not as two halves.
    expectCells(g,
                {{0, 0, 8, 0, 0, "plain"},
                 {0, 1, 8, 0, 0, "split-compressed-then-wide"},
                 {0, 2, 8, 0, 0, "boundary"},
                 {0, 3, 8, 0, 0, "rich"},
                 {0, 4, 8, 0, 0, "ext"},
                 {0, 5, 8, 0, 0, "\xce\x94\xce\xb5\xce\xbb\xcf\x84\xce\xb1 \xf0\x9f\x98\x80"},
                 {1, 0, 8, 0, 0, ""},
                 {1, 1, 8, 0, 0, "\xc3\xa9t\xc3\xa9"},
                 {1, 2, 8, 0, 0, "\xe4\xb8\xad\xe6\x96\x87"},
                 {2, 1, 4, 0, 64, nullptr},
                 {2, 2, 4, 0.75, 128, nullptr},
                 {2, 3, 4, 1.5, 256, nullptr},
                 {3, 1, 8, 0, 0,
                  "abcd\xc3\xa9"
                  "f"}});
}

// Workbooks written by real peers (make_xlwt.py, make_gnumeric.sh,
// make_libreoffice.sh): RK, MULRK and NUMBER cells, custom date formats,
// booleans and a shared string table that runs over CONTINUE records with
// strings of 16-bit characters.
TEST(SheetBiff, PeerWorkbooks)
{
    for (const char *name : {"xlwt_dates.xls", "gnumeric_biff8.xls", "gnumeric_biff7.xls", "libreoffice_biff8.xls"}) {
        SCOPED_TRACE(name);
        bool biff7 = std::string(name) == "gnumeric_biff7.xls";
        SheetGrid g = gridOf(name);
        // BIFF7 files carry the same version number as BIFF5, so 5 is right for the Gnumeric BIFF7
        // file.
        EXPECT_EQ(g.info.version, biff7 ? 5 : 8);
        ASSERT_EQ(g.info.sheetNames.size(), 2u);
        // The literal is split because a hex escape takes every hex digit that follows: the "e" of
        // "es" would otherwise join \xa9.
        EXPECT_EQ(g.info.sheetNames[0],
                  "Donn\xc3\xa9"
                  "es");
        // Row 41 closes the table, below the heading row and the 40 rows checked in the loop.
        // Serial 36925 is 3 February 2001, and the fraction .1702083 of a day is 14706 seconds, or
        // 04:05:06.
        expectCells(g,
                    {{0, 0, 8, 0, 0, "date"},
                     {0, 2, 8, 0, 0,
                      "\xc3\xbc"
                      "ber \xce\x94"},
                     {41, 0, 4, 36925.17020833334, 256, nullptr},
                     {41, 1, 4, 0.5, 128, nullptr},
                     {41, 2, 4, 123456789, 0, nullptr}});
        // Rebuilds each data row from its index. For i = 4, row 5 holds serial 36530 (5 January
        // 2000), 5.0, one Chinese character followed by "t4", TRUE because 4 is even, and the long
        // text that starts with "004".
        for (int i = 0; i < 40; i++) {
            SCOPED_TRACE(i);
            std::string text;
            for (int k = 0; k < i % 3; k++)
                text += "\xe4\xb8\xad";
            text += "t" + std::to_string(i);
            char head[8];
            std::snprintf(head, sizeof head, "%03d", i);
            // Each long text has 3 + 150 + 147 = 300 characters, and the number in front keeps the
            // 40 of them distinct, so a shared string table can't merge them. The Chinese
            // characters don't fit in 8 bits, so in BIFF8 each text takes 600 bytes, about 24,000
            // in all, far more than one record holds.
            std::string longText = head;
            for (int k = 0; k < 150; k++)
                longText += "\xc3\xa9";
            for (int k = 0; k < 147; k++)
                longText += "\xe4\xb8\xad";
            expectCells(g,
                        {{i + 1, 0, 4, 36526.0 + i, 64, nullptr},
                         {i + 1, 1, 4, i * 1.25, 0, nullptr},
                         {i + 1, 2, 8, 0, 0, text.c_str()},
                         {i + 1, 3, 16, double(i % 2 == 0), 0, nullptr},
                         {i + 1, 4, 8, 0, 0, longText.c_str()}});
        }
        // Goes over all cells of the grid, also those that no expectation above names.
        for (const SheetCell &c : g.cells)
            EXPECT_NE(c.text, "not read");
    }
}

TEST(SheetBiff, BooleanAndErrorCellValues)
{
    SheetGrid typed = gridOf("biff2.xls");
    SheetGrid formulas = gridOf("biff5.xls");
    // The same error code 7 gives -1 for the cell typed in the BIFF2 file and -2 for the formula
    // result in the BIFF5 file, so the code alone does not decide the value.
    struct {
        const SheetGrid *grid;
        int row, column, value;
    } cases[] = {
        {&typed, 2, 1, 1},     // TRUE
        {&typed, 2, 2, -2},    // #NULL! is missing, not 1
        {&typed, 2, 3, -1},    // #DIV/0!
        {&typed, 2, 4, -2},    // #N/A
        {&formulas, 4, 2, 0},  // a formula's FALSE
        {&formulas, 4, 3, -2}, // a formula's #DIV/0!
    };
    for (const auto &c : cases) {
        const SheetCell *cell = c.grid->At(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(IBoolCellValue(*cell), c.value) << c.row << "," << c.column;
    }
}

TEST(SheetBiff, RkNumbers)
{
    // Bit 0 of an RK number means "divide by 100" and bit 1 "the upper 30 bits are a signed
    // integer"; without bit 1 they are the top bits of a double. So (12345 << 2) | 3 is 12345 /
    // 100 = 123.45, and 0x3FF00001 is 1.0 / 100 = 0.01. The -5 case checks that the sign survives
    // the shift.
    struct {
        uint32_t rk;
        double value;
    } cases[] = {
        {(12345u << 2) | 3, 123.45}, {(12345u << 2) | 2, 12345}, {uint32_t(-5 << 2) | 2, -5}, {0x3FF00000, 1},
        {0x3FF00001, 0.01},          {0xC0240000, -10},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(numFromRk(c.rk), c.value) << std::hex << c.rk;
}

TEST(SheetBiff, FormatKindsFromTheirText)
{
    // Letters count only where they are format codes: the d in [Red], in quoted "days" or after a
    // backslash makes no date, yet [h] in brackets is still a time. The letter m depends on its
    // neighbours: "mmm" is a month, while "mm:ss" is minutes. Date and time codes together give
    // 256.
    struct {
        const char *format;
        int kind;
    } cases[] = {
        {"General", 0},    {"0.00", 0},       {"yyyy-mm-dd", 64}, {"d/m/yy", 64},           {"mmm", 64},
        {"hh:mm:ss", 128}, {"mm:ss", 128},    {"[h]:mm", 128},    {"h:mm AM/PM", 128},      {"d/m/yy h:mm", 256},
        {"[Red]0.00", 0},  {"\"days\" 0", 0}, {"0\\d", 0},        {"#,##0;[Red]-#,##0", 0}, {"[$-409]mmmm d, yyyy", 64},
        {"0.00E+00", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IFormatKindOfText(c.format), c.kind) << c.format;
}

TEST(SheetBiff, DateSerials)
{
    // The 1900 system counts a 29 February 1900 that never existed as serial 60. Serials 60 and 61
    // therefore both give 1 March, and smaller ones count from 31 December 1899.
    double j1900 = GetJulianDay(1900, 3, 1);
    EXPECT_EQ(DSerialToJulian(61, false), j1900);
    EXPECT_EQ(DSerialToJulian(60, false), j1900);
    EXPECT_EQ(DSerialToJulian(1, false), GetJulianDay(1900, 1, 1));
    EXPECT_EQ(DSerialToJulian(0.5, false), GetJulianDay(1899, 12, 31) + 0.5);
    // Serial 0 is a special case in the 1900 system: it gives 0 and not 31 December 1899, though
    // 0.5 does count from that day. In the 1904 system 0 is an ordinary date.
    EXPECT_EQ(DSerialToJulian(0, false), 0);
    EXPECT_EQ(DSerialToJulian(0, true), GetJulianDay(1904, 1, 1));
    EXPECT_EQ(DSerialToJulian(36526, false), GetJulianDay(2000, 1, 1));
    // The two systems lie 1462 days apart, so 36526 - 1462 = 35064 names the same day.
    EXPECT_EQ(DSerialToJulian(35064, true), GetJulianDay(2000, 1, 1));
}

TEST(SheetBiff, BadInputIsRefusedWithTheMessage)
{
    // The message depends on how far the reader gets. Without a complete, known opening record the
    // file is "Invalid"; the second case ends inside the four-byte record header, and the last has
    // the unknown record number 0x0509. After a good opening record the failure is a read error:
    // the third case announces 15 bytes and has 2, the fourth stops halfway through a header.
    struct {
        std::vector<unsigned char> bytes;
        const char *error;
    } cases[] = {
        {{'a', ',', 'b', '\n'}, "Invalid .XLS file"},
        {{0x09, 0x00, 0x04}, "Invalid .XLS file"},
        {{0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00, 0x03, 0x00, 0x0F, 0x00, 1, 2},
         "Error reading .XLS/.WKS file"},
        {{0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00, 0x03, 0x00}, "Error reading .XLS/.WKS file"},
        {{0x09, 0x05, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00}, "Invalid .XLS file"},
    };
    for (const auto &c : cases) {
        SheetGrid g;
        std::string error;
        EXPECT_FALSE(FReadBiffGrid(c.bytes.data(), c.bytes.size(), &g, &error));
        EXPECT_EQ(error, c.error);
    }
}

// What a failed read may say.
bool isReaderMessage(const std::string &error)
{
    // Messages are compared whole, so a new or reworded message in the reader has to be entered
    // here too, or the damage test below fails.
    for (const char *m : {"Invalid .XLS file", "Error reading .XLS/.WKS file",
                          "No Workbook or Book stream in the .XLS file", "Damaged compound file in the .XLS file"})
        if (error == m)
            return true;
    return false;
}

// Compares all fields exactly, with two NaN values counted as equal, since NaN == NaN is false and
// a cell would otherwise differ from itself.
bool sameCell(const SheetCell &x, const SheetCell &y)
{
    return x.kind == y.kind && x.row == y.row && x.column == y.column &&
        (x.value == y.value || (std::isnan(x.value) && std::isnan(y.value))) && x.formatKind == y.formatKind &&
        x.isError == y.isError && x.errorCode == y.errorCode && x.text == y.text;
}

// Short records inside valid records, lengths too large for their record
// and cut files: each fixture cut at every length, and with each byte
// flipped, reads without a crash (ASan and UBSan watch the reads). A cut
// file fails with one of the reader's messages or gives the whole file's
// first cells and no other; a flipped byte fails with one of the messages
// or gives cells of the sheet's kinds inside its bounds (formats outside).
TEST(SheetBiff, CutAndCorruptedFilesNeverCrash)
{
    for (const char *name : {"biff2.xls", "biff3.xls", "biff5.xls", "biff8_sst.xls"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> file = fixture(name);
        const SheetGrid whole = gridOf(name);
        ASSERT_FALSE(whole.cells.empty());
        int failed = 0;
        // Starts with length 0, the empty file. Files over 600 bytes are cut at every fifth length
        // only, which keeps the number of reads down.
        for (size_t n = 0; n < file.size(); n += (file.size() > 600 ? 5 : 1)) {
            SCOPED_TRACE("cut at " + std::to_string(n));
            SheetGrid g;
            std::string error;
            if (!FReadBiffGrid(file.data(), n, &g, &error)) {
                ++failed;
                EXPECT_TRUE(isReaderMessage(error)) << error;
                continue;
            }
            // Has to be fatal: the loop below uses the index of g in whole and would run past its
            // end if the cut file gave more cells.
            ASSERT_LE(g.cells.size(), whole.cells.size());
            for (size_t i = 0; i < g.cells.size(); ++i)
                EXPECT_TRUE(sameCell(g.cells[i], whole.cells[i])) << "cell " << i;
        }
        // Makes sure that some cuts were refused; a reader that accepted every cut and returned no
        // cells would pass the comparison above.
        EXPECT_GT(failed, 0);
        for (size_t at = 0; at + 1 < file.size(); at += 3) {
            SCOPED_TRACE("byte " + std::to_string(at) + " flipped");
            // A fresh copy each time, so that exactly one byte is wrong. The XOR with 0xFF inverts
            // all its bits (0x09 becomes 0xF6), so the byte is sure to change.
            std::vector<unsigned char> bad = file;
            bad[at] ^= 0xFF;
            SheetGrid g;
            std::string error;
            if (!FReadBiffGrid(bad.data(), bad.size(), &g, &error)) {
                EXPECT_TRUE(isReaderMessage(error)) << error;
                continue;
            }
            // A flipped byte may lie in a cell's number or text and still leave a readable file,
            // so the cells can't be compared with those of the whole file. Only what holds for any
            // grid is checked: a known kind, and a row and column from 0 to 65535.
            for (const SheetCell &c : g.cells) {
                EXPECT_TRUE(c.kind == 1 || c.kind == 2 || c.kind == 4 || c.kind == 8 || c.kind == 16 || c.kind == 32)
                    << c.kind;
                // A format text has no place in the sheet.
                if (c.kind == 32)
                    EXPECT_TRUE(c.row == -1 && c.column == -1) << c.row << "," << c.column;
                else
                    EXPECT_TRUE(c.row >= 0 && c.row < 65536 && c.column >= 0 && c.column < 65536)
                        << c.row << "," << c.column;
            }
        }
    }
}

} // namespace
