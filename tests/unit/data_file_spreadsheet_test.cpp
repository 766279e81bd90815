// The spreadsheet handler table with a small in-memory format plugged in:
// the scan (names, dates, the data block), the load (values, choice labels,
// dates), and the writer's layout and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data_file_test_util.h"
#include "yvbinio.h"
#include "yvstring.h"

using yvtest::DataFileTest;

namespace {

using Names = std::vector<std::string>;

// Serves both directions: a record handed to the reader and a call received from the writer.
// Labels and formats use text, other kinds use value; format matters only for numbers being read.
struct Cell {
    int kind;
    int row, col;
    double value;
    std::string text;
    int format;
};

std::vector<Cell> s_cells;   // the sheet being read
std::vector<Cell> s_written; // what the writer sent

// The handlers get their record as an untyped pointer. The cast holds because readSpread below
// passes addresses of elements of s_cells.
const Cell &cellOf(const void *record) { return *static_cast<const Cell *>(record); }

SpreadHandlers testHandlers()
{
    // Value-initialised, so a handler not set here is empty instead of undefined. The lambdas
    // capture nothing and share their state through s_cells and s_written.
    SpreadHandlers h{};
    h.get_blank = [](const void *r, int *row, int *col) {
        *row = cellOf(r).row;
        *col = cellOf(r).col;
    };
    h.get_number = [](const void *r, int *row, int *col, double *v) {
        *row = cellOf(r).row;
        *col = cellOf(r).col;
        *v = cellOf(r).value;
        // The returned format is how a number cell tells that it shows a date: with SPREAD_DATE in
        // the first data row the variable becomes a date variable.
        return cellOf(r).format;
    };
    // Hands out a fresh copy cut to max characters, so the caller never holds a pointer into
    // s_cells.
    h.get_label = [](const void *r, int *row, int *col, int max, char **text) {
        *row = cellOf(r).row;
        *col = cellOf(r).col;
        *text = StrDup(cellOf(r).text.substr(0, static_cast<size_t>(max)).c_str());
    };
    h.openSpread = [](FILE *) { return 0; };
    h.closeSpread = []() { return 0; };
    // Starting a new sheet empties the record, so s_written describes the latest save only.
    h.createSpread = [](FILE *) {
        s_written.clear();
        return 0;
    };
    // Passes the cells in the order of the vector, and anew on each call.
    h.readSpread = [](int, SpreadPassFn pass) {
        for (const Cell &c : s_cells)
            pass(c.kind, &c);
        return 1;
    };
    // The announced size is stored as a cell of kind 0, with the row bound in row and the column
    // bound in col.
    h.dimensionSpread = [](int, int rows, int, int columns) { s_written.push_back({0, rows, columns, 0, "", 0}); };
    h.saveSpread = [](int kind, int row, int col, const void *data) {
        Cell c{kind, row, col, 0, "", 0};
        // The kind decides what data points to: text for labels and formats, a double for the
        // rest. Reading it as the other type would be undefined.
        if (kind == SPREAD_LABEL || kind == SPREAD_FORMAT)
            c.text = static_cast<const char *>(data);
        else
            c.value = *static_cast<const double *>(data);
        s_written.push_back(c);
    };
    h.sMissing = "#N/A";
    // Equals the length of the text in sMissing and has to change along with it.
    h.cMissing = 4;
    h.fReadText = 1;
    return h;
}

Cell label(int row, int col, const char *text) { return {SPREAD_LABEL, row, col, 0, text, 0}; }
Cell number(int row, int col, double v, int format = 0) { return {SPREAD_NUMBER, row, col, v, "", format}; }

// A sheet with names in row 0, "year-quarter" labels in column 0 for
// 1990(1) .. 1991(4), and two columns of numbers.
std::vector<Cell> quarterlySheet()
{
    // Two names come first and then three cells for each quarter, so the label of quarter t is at
    // index 2 + 3 * t; a test below relies on this. The blanks around CPI are there to be trimmed
    // by the scan.
    std::vector<Cell> cells = {label(0, 1, "GDP"), label(0, 2, " CPI ")};
    for (int t = 0; t < 8; ++t) {
        // For t = 5 this gives 1990 + 1 and 1 + 1, so "1991-2".
        const std::string when = std::to_string(1990 + t / 4) + "-" + std::to_string(t % 4 + 1);
        cells.push_back(label(t + 1, 0, when.c_str()));
        cells.push_back(number(t + 1, 1, 100 + t));
        cells.push_back(number(t + 1, 2, t * 0.5));
    }
    return cells;
}

} // namespace

class DataFileSpreadsheet : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        // Has to follow the base set-up, which calls SetXLS and would put other handlers in place
        // of these.
        SetSpreadHandlers(testHandlers());
        // The bytes are irrelevant, as openSpread ignores the file it is given.
        write("sheet.xls", "cells live in memory");
    }
    void TearDown() override
    {
        // Drops the scan made with the test handlers before SetXLS replaces them, so neither
        // reaches the next test.
        FreeSpreadScan();
        SetXLS();
        DataFileTest::TearDown();
    }
    // Scans and loads the sheet into a new database.
    Database *load(int readText = 1)
    {
        SetSpreadOptions(readText);
        DataFileInfo *info = InfAlloc(path("sheet.xls").c_str());
        info->iType = DATA_XLS;
        // A spreadsheet holds its description and its data in one file, so the data file is set to
        // the same path.
        Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
        Database *db = nullptr;
        // The scan has to come first: it finds the variables and the sample, InfToDb shapes the
        // database from them, and only then can the values be read into it. When the scan fails or
        // yields no observations, no database is opened and the result is null.
        if (FLoadSpreadInfo(info) && InfSample(info) > 0) {
            db = DbOpen("sheet", info->cVar);
            InfToDb(info, db);
            EXPECT_EQ(FReadDataFile(info, db), 1);
        }
        InfFree(info);
        return db;
    }
};

TEST_F(DataFileSpreadsheet, NamesAndQuarterLabelsGiveADatedSample)
{
    s_cells = quarterlySheet();
    Database *db = load();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->cVar, 2); // the first column holds the dates
    // Year and period packed into one number: 19901 is 1990(1).
    EXPECT_EQ(db->sample.year1 * 10 + db->sample.period1, 19901);
    EXPECT_EQ(db->sample.year2 * 10 + db->sample.period2, 19914);
    EXPECT_EQ(db->sample.frequency, 4);
    EXPECT_STREQ(db->asVarNames[1], "CPI");
    EXPECT_EQ(db->mData[0][7], 107);
    EXPECT_EQ(db->mData[1][3], 1.5);

    // Years that go down once leave the data undated.
    s_cells = quarterlySheet();
    // Index 17 is the label of quarter 5, "1991-2". Changed to 1989 it follows 1991-1, so the
    // years fall.
    s_cells[2 + 3 * 5].text = "1989-2";
    // Each load opens a database under the name sheet, so the first is closed before the next is
    // made.
    DbClose(db);
    db = load();
    ASSERT_NE(db, nullptr);
    // Undated data start at 1(1) with frequency 1, and all eight observations are kept.
    EXPECT_EQ(db->sample.year1 * 10 + db->sample.period1, 11);
    EXPECT_EQ(db->sample.frequency, 1);
    EXPECT_EQ(db->cT, 8);
}

TEST_F(DataFileSpreadsheet, AFirstRowOfNumbersHoldsNoNames)
{
    // Row 0 holds numbers, so it counts as data and the variables get default names. The text in
    // column 2 makes no third variable, because texts are not read here.
    s_cells = {number(0, 0, 1), number(0, 1, 2), number(1, 0, 3), number(1, 1, 4), label(1, 2, "x")};
    SetSpreadOptions(0);
    Database *db = load(0);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->cVar, 2);
    EXPECT_STREQ(db->asVarNames[0], "Svar1");
    EXPECT_STREQ(db->asVarNames[1], "Svar2");
    EXPECT_EQ(db->cT, 2);
    EXPECT_EQ(db->mData[1][1], 4);
}

TEST_F(DataFileSpreadsheet, TextCellsMakeChoiceVariables)
{
    s_cells = {label(0, 0, "kind"), label(0, 1, "n")};
    const char *texts[] = {"red", "blue", "red", "#N/A", "green"};
    for (int t = 0; t < 5; ++t) {
        s_cells.push_back(label(t + 1, 0, texts[t]));
        // Only the first number is marked as a date, which is enough for the whole variable.
        s_cells.push_back(number(t + 1, 1, t, t == 0 ? SPREAD_DATE : 0));
    }
    Database *db = load();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->cVar, 2);
    ASSERT_EQ(db->aVarType[0].iKind, DB_VAR_CHOICE);
    ASSERT_EQ(db->aVarType[0].cChoices, 3);
    EXPECT_STREQ(db->aVarType[0].asChoices[2], "green");
    // Codes follow the first appearance of each text: red 0, blue 1, green 2. The missing mark
    // gets no code and no label. NAN stands for it here and needs its own test below, since it
    // never equals anything.
    const double codes[] = {0, 1, 0, NAN, 2};
    for (int t = 0; t < 5; ++t)
        EXPECT_TRUE(db->mData[0][t] == codes[t] || (std::isnan(codes[t]) && IsDbMissing(db->mData[0][t])));
    EXPECT_EQ(db->aVarType[1].iKind, DB_VAR_DATE); // a date cell in the first data row
    DbClose(db);

    db = load(0); // the texts are no data now: only the missing mark is
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->aVarType[0].iKind, DB_VAR_PLAIN);
    EXPECT_TRUE(IsDbMissing(db->mData[0][0]));
}

TEST_F(DataFileSpreadsheet, TheWriterLaysOutNamesDatesAndKinds)
{
    // Filled with i + t, so before the changes below A is 0, 1, 2 and C is 2, 3, 4.
    Database *db = makeDb(SampleRecord{1990, 1, 1990, 3, 4}, {"A", "D", "C"}, [](int i, int t) { return i + t * 1.0; });
    db->mData[0][1] = DMisNaN();
    // In a date variable the whole part is the day and the fraction the time. The three values
    // take one case each: both parts, only a day, only a time.
    db->mData[1][0] = 2451545.5; // a date with a time
    db->mData[1][1] = 2451545;   // a date
    db->mData[1][2] = 0.25;      // a time
    db->aVarType[1].iKind = DB_VAR_DATE;
    db->mData[2][2] = 0; // C: 2 (a label), 3 (outside the table), 0 (a label)
    // Valid codes are 0 to 2, so the value 3 in C has no label and must be written as a number.
    char **labels = StrTabAlloc(3);
    labels[0] = StrDup("zero");
    labels[2] = StrDup("two");
    DbSetVarType(db, 2, DB_VAR_CHOICE, labels, 3);
    FILE *f = std::fopen(path("out.xls").c_str(), "wb");
    ASSERT_EQ(FWriteSpreadSheet(f, db->mData, db->asVarNames, 0, 2, 3, nullptr, &db->sample, db->aVarType), 1);
    std::fclose(f);
    std::vector<std::string> got;
    // Turns each recorded call into "kind@row,column:content", so the order of the calls is
    // checked as well as their content.
    for (const Cell &c : s_written)
        got.push_back(std::to_string(c.kind) + "@" + std::to_string(c.row) + "," + std::to_string(c.col) + ":" +
                      (c.kind == SPREAD_LABEL || c.kind == SPREAD_FORMAT ? c.text : std::to_string(c.value)));
    // The size comes first, given as the last row and column, then the four formats, then the
    // cells row by row. Names fill row 0 and dates column 0, which leaves the corner unwritten. D
    // gets kind 256 for a date with time, 64 for a date and 128 for a time; the missing A is
    // written as a label.
    EXPECT_EQ(got,
              (Names{"0@3,3:0.000000",
                     "32@-1,-1:General",
                     "32@-1,-1:yyyy-mm-dd",
                     "32@-1,-1:hh:mm:ss",
                     "32@-1,-1:yyyy-mm-dd hh:mm:ss",
                     "8@0,1:A",
                     "8@0,2:D",
                     "8@0,3:C",
                     "8@1,0:1990-1",
                     "4@1,1:0.000000",
                     "256@1,2:2451545.500000",
                     "8@1,3:two",
                     "8@2,0:1990-2",
                     "8@2,1:#N/A",
                     "64@2,2:2451545.000000",
                     "4@2,3:3.000000",
                     "8@3,0:1990-3",
                     "4@3,1:2.000000",
                     "128@3,2:0.250000",
                     "8@3,3:zero"}));

    // Observations beyond 65536 are cut with a warning.
    const SampleRecord many{1, 1, 70000, 1, 1};
    std::vector<double> values(70000, 1.0);
    double *data[] = {values.data()};
    char name[] = "X";
    char *names[] = {name};
    f = std::fopen(path("out.xls").c_str(), "wb");
    // Losing 4464 of the 70000 observations is not a failure: the call still returns 1 and only
    // warns. No variable types are given, so the values are written without them.
    EXPECT_EQ(FWriteSpreadSheet(f, data, names, 0, 69999, 1, nullptr, &many, nullptr), 1);
    std::fclose(f);
    EXPECT_EQ(s_written.front().row, 65536);
    // Names take row 0, so observation t goes to row t + 1 and the last one kept, t = 65535, lands
    // on row 65536.
    EXPECT_EQ(s_written.back().row, 65536);
    EXPECT_EQ(messages(), (Names{"Warning: Truncated number of observations (maximum is 65536)"}));
}

TEST_F(DataFileSpreadsheet, FormatsWithoutHandlersAreRefused)
{
    // Without handlers both directions must stop with a message instead of calling an empty one.
    // SetUp has written sheet.xls, so the refusal is not about an absent file.
    SpreadHandlers empty{};
    empty.sMissing = "@NA";
    SetSpreadHandlers(empty);
    messages().clear();
    DataFileInfo *info = InfAlloc(path("sheet.xls").c_str());
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    EXPECT_EQ(FLoadSpreadInfo(info), 0);
    InfFree(info);
    double value = 1, *data[] = {&value};
    char name[] = "A", *names[] = {name};
    const SampleRecord sample{1, 1, 1, 1, 1};
    FILE *f = std::fopen(path("out.csv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FWriteSpreadSheet(f, data, names, 0, 0, 1, nullptr, &sample, nullptr), 0);
    std::fclose(f);
    // Puts "#N/A" back as the missing text, which the first isMissing check below depends on.
    SetSpreadHandlers(testHandlers());
    EXPECT_EQ(messages(),
              (Names{"Error: Cannot read this spreadsheet format", "Error: Cannot write this spreadsheet format"}));
    // Text after the mark does not matter. The form .NaN is recognised although the handlers do
    // not name it, while a bare NA is ordinary text.
    EXPECT_EQ(isMissing("#N/A here"), 1);
    EXPECT_EQ(isMissing(".NaN"), 1);
    EXPECT_EQ(isMissing("NA"), 0);
}
