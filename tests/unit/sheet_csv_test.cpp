// ".csv" files through the spreadsheet handler table and the drivers: how
// cells are cut and classed, the writer's exact text, round trips of dates,
// texts and missing values, and files that pandas, R and LibreOffice wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/sheet_handlers.h"
#include "data_file_test_util.h"
#include "yvstring.h"
#include "yvtime.h"

namespace {

using Names = std::vector<std::string>;

struct Seen {
    int kind, row, col;
    std::string text; // a label's text, or the number and its format kind
};
std::vector<Seen> s_seen;

void collect(int kind, const void *record)
{
    Seen s{kind, 0, 0, ""};
    if (kind == SPREAD_LABEL) {
        char *text = nullptr;
        get_label_CSV(record, &s.row, &s.col, 2100, &text);
        s.text = text;
        std::free(text);
    } else if (kind == SPREAD_NUMBER) {
        double x;
        const int format = get_number_CSV(record, &s.row, &s.col, &x);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10g/%d", x, format);
        s.text = buf;
    } else {
        get_blank_CSV(record, &s.row, &s.col);
    }
    s_seen.push_back(s);
}

class SheetCsv : public yvtest::SheetFileTest<DATA_CSV> {
protected:
    // The cells read_CSV hands out for a file's text, as "kind row,col text".
    std::vector<std::string> cells(const std::string &content)
    {
        write("cells.csv", content);
        FILE *f = std::fopen(path("cells.csv").c_str(), "rb");
        EXPECT_NE(f, nullptr);
        std::vector<std::string> out = cellsRead(f, 0xFFFF);
        std::fclose(f);
        return out;
    }
    // The cells of one read of an open file with a kind mask.
    static std::vector<std::string> cellsRead(FILE *f, int kindMask)
    {
        s_seen.clear();
        EXPECT_EQ(open_CSV(f), 0);
        EXPECT_EQ(read_CSV(kindMask, collect), 1);
        close_CSV();
        std::vector<std::string> out;
        for (const Seen &s : s_seen)
            out.push_back(std::to_string(s.kind) + " " + std::to_string(s.row) + "," + std::to_string(s.col) + " " +
                          s.text);
        return out;
    }
};

using Cells = std::vector<std::string>;

TEST_F(SheetCsv, CellsAreCutAndClassed)
{
    const double day = GetJulianDay(1990, 1, 15);
    char date[64], dateTime[64];
    std::snprintf(date, sizeof date, "%.10g/64", day);
    std::snprintf(dateTime, sizeof dateTime, "%.10g/256", day + 0.4375);
    const struct {
        std::string content;
        Cells want;
    } cases[] = {
        // Quoted parts keep commas; two quotes stand for one.
        {"\"ab,c\",\"say \"\"hi\"\"\"", {"8 0,0 ab,c", "8 0,1 say \"hi\""}},
        // Blanks between digit groups go; blanks inside a text stay.
        {"x,1 000, New York ,\t2.5\t", {"8 0,0 x", "8 0,1 1 000", "8 0,2 New York", "8 0,3 2.5"}},
        {"1, 1 000 ,-2e3", {"4 0,0 1/0", "4 0,1 1000/0", "4 0,2 -2000/0"}},
        // Line ends of every kind; an empty cell is a blank except at the end.
        {"1,\r\n,2\r3\n\n", {"4 0,0 1/0", "1 0,1 ", "1 1,0 ", "4 1,1 2/0", "4 2,0 3/0", "1 3,0 "}},
        // Dates, times and date-times; year-period labels in the first column.
        {"1\n1990-01-15,1990-01-15T10:30,10:30,1990-2\n1990-2",
         {"4 0,0 1/0", std::string("4 1,0 ") + date, std::string("4 1,1 ") + dateTime, "4 1,2 0.4375/128",
          "4 1,3 " + std::to_string(GetJulianDay(1990, 2, 1)) + "/64", "8 2,0 1990-2"}},
        // A first row after an empty or text cell holds names, numbers too.
        {",2001,x\n", {"1 0,0 ", "8 0,1 2001", "8 0,2 x"}},
        {"year,2001,NA\n", {"8 0,0 year", "8 0,1 2001", "8 0,2 NA"}},
        // A zero byte does not end a number early.
        {std::string("1\0a", 3), {"8 0,0 1"}},
        // Missing and infinite values as other programs write them; quoted
        // they are texts.
        {"1,NA,\"NA\",Inf,-inf,#N/A,.",
         {"4 0,0 1/0", "4 0,1 nan/0", "8 0,2 NA", "4 0,3 inf/0", "4 0,4 -inf/0", "4 0,5 nan/0", "4 0,6 nan/0"}},
        // A byte-order mark; a line end inside quotes; an unclosed quote.
        {"\xEF\xBB\xBFx,\"a\nb\"\n\"open", {"8 0,0 x", "8 0,1 a\nb", "8 1,0 open"}},
        // Latin-1 text becomes UTF-8; a stray quote is dropped.
        {"Z\xfcrich,a\"b", {"8 0,0 Z\xc3\xbcrich", "8 0,1 ab"}},
        {"", {}},
        // Numbers in the forms the C library reads, blanks around them, and
        // what follows a number that makes the cell a text.
        {"0\n1e,1e+, +.5 ,5.,0x1p3,1e400,-0,00012,\t-2.5e-3\t\n1e5x,1.5.,1 e5,1.5\"\"",
         {"4 0,0 0/0", "4 1,0 1/0", "4 1,1 1/0", "4 1,2 0.5/0", "4 1,3 5/0", "4 1,4 8/0", "4 1,5 inf/0", "4 1,6 -0/0",
          "4 1,7 12/0", "4 1,8 -0.0025/0", "8 2,0 1e5x", "8 2,1 1.5.", "4 2,2 100000/0", "4 2,3 1.5/0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(cells(c.content), c.want);
    }
}

// A file read again gives its cells again, and a file rewritten in place
// (the same length, other bytes) gives its new cells; a file longer than
// what is read of it at a time gives cells cut across those reads whole.
TEST_F(SheetCsv, CellsFollowTheFileAcrossReadsAndRewrites)
{
    const Cells first = cells("1,2\n3,x");
    EXPECT_EQ(first, (Cells{"4 0,0 1/0", "4 0,1 2/0", "4 1,0 3/0", "8 1,1 x"}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cells("1,2\n3,x"), first);
    EXPECT_EQ(cells("1,2\n4,y"), (Cells{"4 0,0 1/0", "4 0,1 2/0", "4 1,0 4/0", "8 1,1 y"}));

    std::string big;
    while (big.size() < 2200000)
        big += std::to_string(big.size()) + ".25,\"a\r\nb\"\r\n";
    big += "\"" + std::string(300000, 'q') + "\"," + std::string(300000, ' ') + "7\r";
    const Cells got = cells(big);
    ASSERT_GE(got.size(), 4u);
    size_t size = 0;
    for (size_t k = 0; k + 2 < got.size(); k += 2) {
        ASSERT_EQ(got[k], "4 " + std::to_string(k / 2) + ",0 " + std::to_string(size) + ".25/0");
        ASSERT_EQ(got[k + 1], "8 " + std::to_string(k / 2) + ",1 a\r\nb");
        size += std::to_string(size).size() + 12;
    }
    const std::string last = std::to_string(got.size() / 2 - 1);
    EXPECT_EQ(got[got.size() - 2], "8 " + last + ",0 " + std::string(2080, 'q'));
    EXPECT_EQ(got.back(), "4 " + last + ",1 7/0");
    // Read again, from the cells kept of it.
    EXPECT_EQ(cells(big), got);
}

// A load reads a file three times: the second and third reads hand out the
// cells the first kept, the third letting them go block by block as it
// hands them out; every read gives every cell whole, across many blocks,
// and the load after it starts afresh.
TEST_F(SheetCsv, AllThreeReadsOfALoadGiveEveryCellWhole)
{
    std::string content = "d,x,y\n1.5,2,\"t\"\n2020-01-31,3e2,\n\"a\",1990-1,-4\n";
    for (int k = 0; k < 30000; ++k)
        content += std::to_string(k) + "," + std::to_string(k) + ".5,x" + std::to_string(k) + "\n";
    write("names.csv", content);
    FILE *f = std::fopen(path("names.csv").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const Cells whole = cellsRead(f, 0xFFFF);
    ASSERT_EQ(whole.size(), 3u * 30004);
    EXPECT_EQ(whole[3 * 30003 + 2], "8 30003,2 x29999");
    for (int read = 0; read < 2 + 3 * 2; ++read)
        EXPECT_EQ(cellsRead(f, 0xFFFF), whole) << "read " << read + 2;
    std::fclose(f);
}

// The rows loadmat's direct load of a CSV file gives, with their names:
// the same bits, names and failures as the database's quick load, over
// random small files of awkward cells, with and without texts; other files
// and loads that check their data are left to the database's load.
TEST_F(SheetCsv, TheDirectLoadGivesWhatTheDatabaseGives)
{
    struct Rows {
        std::vector<double> values;
        int cT = 0, cVar = 0;
        static double *For(void *context, int cT, int cVar)
        {
            auto *self = static_cast<Rows *>(context);
            self->cT = cT;
            self->cVar = cVar;
            // Not what the load leaves anywhere: every element must be set.
            self->values.assign(static_cast<size_t>(cT) * static_cast<size_t>(cVar), 12345.0);
            return self->values.data();
        }
    };
    static const char *const kCells[] = {"1",    "-2.5",  "",           "NA",     ".",        "x",    "\"q,1\"",
                                         "y",    "1e400", "2020-01-31", "1990-2", "12:00:00", " 3 ",  "\"4\"",
                                         "#N/A", "1 000", "nan",        "\"\"",   "-Inf",     "1990", "1991"};
    std::mt19937 random(7);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string file = path("direct.csv");
    int loaded = 0;
    for (int k = 0; k < 300; ++k) {
        std::string content;
        const int rows = pick(7), columns = 1 + pick(4);
        const char *end = pick(3) == 0 ? "\r\n" : "\n";
        for (int r = 0; r <= rows; ++r) {
            const int width = pick(5) == 0 ? 1 + pick(columns + 1) : columns;
            for (int c = 0; c < width; ++c) {
                if (c > 0)
                    content += ",";
                content += r == 0 && pick(2) == 0 ? std::string(1, static_cast<char>('a' + c))
                                                  : kCells[pick(std::size(kCells))];
            }
            if (r < rows || pick(2) == 0)
                content += end;
        }
        write("direct.csv", content);
        for (int readText = 0; readText < 2; ++readText) {
            SCOPED_TRACE(content + " reading text " + std::to_string(readText));
            int type = 1;
            Database *db = DbQuickLoadData(file.c_str(), nullptr, nullptr, &type, readText);
            Rows rows;
            char **names = nullptr;
            const int direct = DbQuickLoadSheetRows(file.c_str(), readText, Rows::For, &rows, &names);
            ASSERT_EQ(direct, db != nullptr ? 1 : 0);
            if (db == nullptr)
                continue;
            ++loaded;
            ASSERT_EQ(rows.cT, db->cT);
            ASSERT_EQ(rows.cVar, db->cVar);
            for (int i = 0; i < db->cVar; ++i) {
                EXPECT_STREQ(names[i], db->asVarNames[i]);
                std::free(names[i]);
                for (int t = 0; t < db->cT; ++t)
                    EXPECT_EQ(std::memcmp(&rows.values[static_cast<size_t>(t) * db->cVar + i], &db->mData[i][t],
                                          sizeof(double)),
                              0)
                        << "row " << t << " column " << i;
            }
            std::free(names);
            DbClose(db);
        }
    }
    EXPECT_GT(loaded, 400); // most files load; the rest fail alike
    Rows rows;
    char **names = nullptr;
    EXPECT_EQ(DbQuickLoadSheetRows(sheets("quarterly.xls").c_str(), 0, Rows::For, &rows, &names), -1);
    write("checked.csv", "a\n1\n");
    SetDbLoadDataCheckMode(1);
    EXPECT_EQ(DbQuickLoadSheetRows(path("checked.csv").c_str(), 0, Rows::For, &rows, &names), -1);
    SetDbLoadDataCheckMode(0);
    EXPECT_EQ(DbQuickLoadSheetRows(path("checked.csv").c_str(), 0, Rows::For, &rows, &names), 1);
    EXPECT_EQ(rows.values, (std::vector<double>{1.0}));
    EXPECT_STREQ(names[0], "a");
    std::free(names[0]);
    std::free(names);
}

// A file cut short between its open and its read fails the read instead of
// giving fewer cells; read again it gives what it holds now.
TEST_F(SheetCsv, AFileCutShortFailsItsRead)
{
    std::string rows;
    for (int k = 0; k < 20000; ++k)
        rows += "1,2,3\n";
    write("cut.csv", rows);
    FILE *f = std::fopen(path("cut.csv").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(open_CSV(f), 0);
    std::filesystem::resize_file(path("cut.csv"), 6000);
    EXPECT_EQ(read_CSV(0xFFFF, collect), 0);
    close_CSV();
    s_seen.clear();
    ASSERT_EQ(open_CSV(f), 0);
    EXPECT_EQ(read_CSV(0xFFFF, collect), 1);
    close_CSV();
    std::fclose(f);
    EXPECT_EQ(s_seen.size(), 3000u);
}

TEST_F(SheetCsv, LongCellsKeepTheirFirst2080Characters)
{
    const Cells got = cells("\"" + std::string(3000, 'a') + "\"," + std::string(3000, '7'));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "8 0,0 " + std::string(2080, 'a'));
    EXPECT_EQ(got[1], "8 0,1 " + std::string(2080, '7')); // a name, after the text of the first cell
    // Blanks that would pass the limit end the text there.
    EXPECT_EQ(cells(std::string(2000, 'b') + std::string(100, ' ') + "xy"), (Cells{"8 0,0 " + std::string(2000, 'b')}));
}

TEST_F(SheetCsv, SavedFileIsExactAndLoadsBack)
{
    Database *db = makeDb(SampleRecord{1990, 1, 1990, 2, 4}, {"A", "B"}, [](int i, int t) { return 1.0 + i + 2 * t; });
    ASSERT_EQ(IQuickSaveData(db, path("out.csv").c_str(), 0), DATA_CSV);
    EXPECT_EQ(read("out.csv"), ",A,B\n1990-1,1,2\n1990-2,3,4");

    Database *back = load(path("out.csv"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sample.year1 * 10 + back->sample.period1, 19901);
    EXPECT_EQ(back->sample.year2 * 10 + back->sample.period2, 19902);
    ASSERT_EQ(back->cVar, 2);
    ASSERT_EQ(back->cT, 2);
    EXPECT_STREQ(back->asVarNames[1], "B");
    EXPECT_EQ(back->mData[1][1], 4);

    // Saving what was loaded writes its rows on separate lines again.
    ASSERT_EQ(IQuickSaveData(back, path("again.csv").c_str(), 0), DATA_CSV);
    EXPECT_EQ(read("again.csv"), read("out.csv"));
}

double mixed(int i, int t)
{
    static const double values[3][4] = {{0.1, -1e300, 0, 1.0 / 3}, {2451545, 2451545.75, 0.5, 2415021}, {0, 1, 2, 1}};
    return t == 3 && i == 0 ? std::nan("") : values[i][t];
}

// Numbers, dates, times, missing values and texts that need quotes come
// back as they were written.
TEST_F(SheetCsv, ValuesDatesAndTextsRoundTrip)
{
    Database *db = makeDb(SampleRecord{1, 1, 4, 1, 1}, {"X", "When", "Town"}, mixed);
    db->aVarType[1].iKind = DB_VAR_DATE;
    char **table = TcsTabAlloc(3);
    table[0] = StrDup("St. Paul, MN");
    table[1] = StrDup("say \"hi\"");
    table[2] = StrDup("two\nlines");
    db->aVarType[2] = DbVarType{DB_VAR_CHOICE, 3, table};
    ASSERT_EQ(IQuickSaveData(db, path("mixed.csv").c_str(), 0), DATA_CSV);
    EXPECT_EQ(read("mixed.csv"),
              ",X,When,Town\n"
              "1-1,0.1,2000-01-01,\"St. Paul, MN\"\n"
              "2-1,-1e+300,2000-01-01T18:00,\"say \"\"hi\"\"\"\n"
              "3-1,0,12:00,\"two\nlines\"\n"
              "4-1,#N/A,1900-01-01,\"say \"\"hi\"\"\"");
    Database *back = load(path("mixed.csv"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->cVar, 3);
    ASSERT_EQ(back->cT, 4);
    EXPECT_EQ(back->aVarType[1].iKind, DB_VAR_DATE);
    ASSERT_EQ(back->aVarType[2].iKind, DB_VAR_CHOICE);
    ASSERT_EQ(back->aVarType[2].cChoices, 3);
    for (int k = 0; k < 3; k++)
        EXPECT_STREQ(back->aVarType[2].asChoices[k], table[k]);
    for (int i = 0; i < 3; i++)
        for (int t = 0; t < 4; t++) {
            SCOPED_TRACE(i * 10 + t);
            if (std::isnan(mixed(i, t)))
                EXPECT_TRUE(IsDbMissing(back->mData[i][t]));
            else
                EXPECT_DOUBLE_EQ(back->mData[i][t], mixed(i, t));
        }
}

TEST_F(SheetCsv, AnAppendIsRefusedAndTheFileKept)
{
    Database *db = makeDb(SampleRecord{1, 1, 2, 1, 1}, {"A"}, [](int, int t) { return double(t); });
    ASSERT_EQ(IQuickSaveData(db, path("kept.csv").c_str(), 0), DATA_CSV);
    ASSERT_EQ(IQuickSaveData(db, path("kept.wks").c_str(), 0), DATA_WKS);
    const std::string csv = read("kept.csv"), wks = read("kept.wks");
    for (const char *name : {"kept.csv", "kept.wks"}) {
        messages().clear();
        EXPECT_EQ(SaveData(db, path(name).c_str(), IGetDataTypeFromExt(name), nullptr, 0, nullptr, 1, 0), 0);
        EXPECT_EQ(messages(), (Names{"Error: Cannot append to this type of file: " + path(name)}));
    }
    EXPECT_EQ(read("kept.csv"), csv);
    EXPECT_EQ(read("kept.wks"), wks);
}

// Files the peers wrote (make_csv_peers.sh): pandas and R the same table
// with quarters as row names, LibreOffice quarterly.xls in Latin-1.
TEST_F(SheetCsv, FilesOfPeerProgramsLoad)
{
    for (const char *name : {"pandas.csv", "r.csv", "libreoffice.csv"}) {
        SCOPED_TRACE(name);
        const bool office = std::string(name) == "libreoffice.csv";
        Database *db = load(sheets(name));
        ASSERT_NE(db, nullptr) << (messages().empty() ? "" : messages().front());
        EXPECT_EQ(db->sample.year1 * 10 + db->sample.period1, 19901);
        EXPECT_EQ(db->sample.year2 * 10 + db->sample.period2, 19914);
        EXPECT_EQ(db->sample.frequency, 4);
        ASSERT_EQ(db->cVar, 4);
        ASSERT_EQ(db->cT, 8);
        const Names names{"A", "B", "Day", "Town"};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(db->asVarNames[i], names[size_t(i)]);
        EXPECT_EQ(db->aVarType[2].iKind, DB_VAR_DATE);
        ASSERT_EQ(db->aVarType[3].iKind, DB_VAR_CHOICE);
        const Names towns =
            office ? Names{"Oslo", "Z\xc3\xbcrich"} : Names{"Oslo", "St. Paul, MN", "Say \"hi\"", "Z\xc3\xbcrich"};
        ASSERT_EQ(db->aVarType[3].cChoices, int(towns.size()));
        for (size_t k = 0; k < towns.size(); k++)
            EXPECT_EQ(db->aVarType[3].asChoices[k], towns[k]);
        for (int t = 0; t < 8; t++) {
            SCOPED_TRACE(t);
            if (t == 2 && !office)
                EXPECT_TRUE(IsDbMissing(db->mData[0][t]));
            else
                EXPECT_EQ(db->mData[0][t], t + 0.5);
            EXPECT_EQ(db->mData[1][t], -t);
            EXPECT_EQ(db->mData[2][t], GetJulianDay(1990 + t / 4, 3 * (t % 4) + 1, 1));
            EXPECT_EQ(db->mData[3][t], t % int(towns.size()));
        }
    }
}

} // namespace
