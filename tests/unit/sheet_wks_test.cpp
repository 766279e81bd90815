// ".wks"/".wk1" files through the spreadsheet handler table and the drivers:
// the writer's exact bytes, rows past the 16-bit fields, a 1-2-3 worksheet
// with every cell kind, and records that lie about their size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/sheet_handlers.h"
#include "data_file_test_util.h"

namespace {

using Names = std::vector<std::string>;

// Ties the shared sheet tests to one file type, so load() here needs nothing but a path.
class SheetWks : public yvtest::SheetFileTest<DATA_WKS> { };

// Both bytes are masked, so negative values come out in two's complement: -2 gives FE FF.
std::string u16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string rec(int type, const std::string &body) { return u16(type) + u16(int(body.size())) + body; }
// The column comes before the row in the record, although the arguments are in the usual row,
// column order: head(0xFF, 1, 2) gives FF 02 00 01 00.
std::string head(int format, int row, int col) { return std::string(1, char(format)) + u16(col) + u16(row); }
// The text stands between an apostrophe, the 1-2-3 prefix for left alignment, and a closing zero,
// and the record's length counts both: "A" has a body of 5 + 1 + 1 + 1 = 8 bytes.
std::string label(int row, int col, const std::string &s) { return rec(0x0F, head(0xF5, row, col) + "'" + s + '\0'); }
std::string number(int row, int col, double v)
{
    std::string b(8, '\0');
    std::memcpy(&b[0], &v, 8);
    return rec(0x0E, head(0xFF, row, col) + b);
}
const std::string kBof = rec(0x00, u16(0x0404));
const std::string kEof = rec(0x01, "");

TEST_F(SheetWks, SavedWorksheetIsByteExactAndLoadsBack)
{
    Database *db = makeDb(SampleRecord{1990, 1, 1990, 2, 4}, {"A", "B"}, [](int i, int t) { return 1.0 + i + 2 * t; });
    ASSERT_EQ(IQuickSaveData(db, path("out.wks").c_str(), 0), DATA_WKS);
    // The range lists column and row of the first corner, then of the last, and here the end is
    // the last cell used, not one past it.
    std::string want = kBof + rec(0x06, u16(0) + u16(0) + u16(2) + u16(2));
    want += label(0, 1, "A") + label(0, 2, "B");
    want += label(1, 0, "1990-1") + number(1, 1, 1) + number(1, 2, 2);
    want += label(2, 0, "1990-2") + number(2, 1, 3) + number(2, 2, 4);
    EXPECT_EQ(read("out.wks"), want + kEof);

    Database *back = load(path("out.wks"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sample.year1, 1990);
    EXPECT_EQ(back->sample.period2, 2);
    // The database was saved with frequency 4, but the labels "1990-1" and "1990-2" carry no
    // frequency, so it cannot survive the round trip.
    EXPECT_EQ(back->sample.frequency, 2); // the largest period met
    ASSERT_EQ(back->cVar, 2);
    ASSERT_EQ(back->cT, 2);
    EXPECT_STREQ(back->asVarNames[0], "A");
    EXPECT_EQ(back->mData[0][1], 3);
    EXPECT_EQ(back->mData[1][1], 4);
}

// Each cell kind as the writer lays it out; a long label keeps 255 bytes
// and its terminating zero, cut between UTF-8 characters.
TEST_F(SheetWks, CellRecordsAreExact)
{
    FILE *f = std::fopen(path("cells.wks").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The calls that follow pass no file, so the writer itself remembers it from create_WKS to
    // close_WKS. That allows one open worksheet at a time and fixes the order create, save, close.
    ASSERT_EQ(create_WKS(f), 0);
    dimension_WKS(0, 70000, 0, 3);
    // An integer cell holds 16 signed bits. -2 fits; 40000 is above 32767 and is expected below as
    // a number record instead.
    const int small = -2, wide = 40000;
    const double x = 2.5;
    const std::string longText(300, 'x');
    // These are 256 bytes, and a plain cut at 255 would keep only the first half of the last
    // character, so 254 are expected.
    const std::string accented = std::string(254, 'y') + "\xc3\xa9";
    save_WKS(SPREAD_BLANK, 1, 2, nullptr);
    save_WKS(SPREAD_INTEGER, 1, 3, &small);
    save_WKS(SPREAD_INTEGER, 2, 3, &wide);
    save_WKS(SPREAD_DATE, 3, 1, &x);
    // This format has no worksheet, so the call must add nothing: no record for it appears in the
    // expected bytes.
    save_WKS(SPREAD_FORMAT, -1, -1, "General");
    save_WKS(SPREAD_LABEL, 4, 1, longText.c_str());
    save_WKS(SPREAD_LABEL, 5, 1, accented.c_str());
    EXPECT_EQ(close_WKS(), 0);
    // close_WKS leaves the stream open to its caller. It has to be closed before the file is read
    // back, or buffered bytes could be absent.
    std::fclose(f);
    // The last row, 70000, does not fit its field and is held at 65535.
    std::string want = kBof + rec(0x06, u16(0) + u16(0) + u16(3) + u16(65535));
    want += rec(0x0C, head(0x22, 1, 2));
    want += rec(0x0D, head(0xFF, 1, 3) + u16(-2));
    want += number(2, 3, 40000) + number(3, 1, 2.5);
    want += rec(0x0F, head(0xF5, 4, 1) + "'" + std::string(255, 'x') + '\0');
    want += rec(0x0F, head(0xF5, 5, 1) + "'" + std::string(254, 'y') + '\0');
    EXPECT_EQ(read("cells.wks"), want + kEof);
    // Checks the expected record itself: 5 bytes of cell head, the apostrophe, 255 of text and the
    // zero make 262, after a 4-byte header.
    EXPECT_EQ(rec(0x0F, head(0xF5, 4, 1) + "'" + std::string(255, 'x') + '\0').size(), 4u + 262u);
}

TEST_F(SheetWks, RowsPastTheFieldAreDroppedNotWrapped) { ExpectRowsPastTheFieldDropped("big.wks", DATA_WKS, "WKS"); }

// A 1-2-3 release 2 worksheet (made by make_wks.py): integer, number,
// formula, blank and label cells, an 8-bit label, "@NA", a short record.
TEST_F(SheetWks, LotusWorksheetLoads)
{
    Database *db = load(sheets("lotus.wk1"));
    ASSERT_NE(db, nullptr) << (messages().empty() ? "" : messages().front());
    EXPECT_EQ(db->sample.year1, 1990);
    EXPECT_EQ(db->sample.period1, 1);
    EXPECT_EQ(db->sample.year2, 1991);
    EXPECT_EQ(db->sample.period2, 1);
    EXPECT_EQ(db->sample.frequency, 4);
    ASSERT_EQ(db->cVar, 3);
    // Four quarters of 1990 and the first of 1991.
    ASSERT_EQ(db->cT, 5);
    EXPECT_STREQ(db->asVarNames[0], "GDP");
    EXPECT_STREQ(db->asVarNames[2], "Rate");
    for (int t = 0; t < 4; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db->mData[0][t], -300 + 100 * t);
        EXPECT_EQ(db->mData[1][t], 1.5 * t);
        EXPECT_EQ(db->mData[2][t], 2 * (-300 + 100 * t));
    }
    // A missing value is a NaN, which equals nothing, so it is tested with IsDbMissing and not by
    // comparison.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(IsDbMissing(db->mData[i][4])) << i;
    EXPECT_EQ(db->aVarType[0].iKind, DB_VAR_PLAIN);
}

TEST_F(SheetWks, TheLatin1LabelReadsAsUtf8)
{
    // The lone E0 is not valid UTF-8 and must be read as Latin-1, giving C3 A0. The second label
    // is valid already and must pass unchanged, so the choice is made for each label and not for
    // the whole file.
    const std::string file = kBof + label(0, 0, "Citt\xe0") + label(1, 0, "caf\xc3\xa9") + kEof;
    write("text.wks", file);
    FILE *f = std::fopen(path("text.wks").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(open_WKS(f), 0);
    // Static because the callback below captures nothing; it is cleared since it would keep its
    // texts if the test ran again.
    static std::vector<std::string> texts;
    texts.clear();
    EXPECT_EQ(read_WKS(0xFFFF,
                       [](int kind, const void *record) {
                           int row, col;
                           char *text = nullptr;
                           // A fatal check needs a function returning void, and it leaves only
                           // this callback, not the test.
                           ASSERT_EQ(kind, SPREAD_LABEL);
                           get_label_WKS(record, &row, &col, 128, &text);
                           texts.push_back(text);
                           // The reader allocates the text and hands it over; the vector already
                           // has its own copy.
                           std::free(text);
                       }),
              1);
    close_WKS();
    std::fclose(f);
    EXPECT_EQ(texts, (Names{"Citt\xc3\xa0", "caf\xc3\xa9"}));
}

// Counts and lengths that the file cannot hold are refused or dropped, never
// read past the record.
TEST_F(SheetWks, HostileRecordsAreRefusedOrDropped)
{
    // The damaged files that start properly also hold a good cell first, so one readable cell must
    // not be enough for a load. In the last case the short cells are passed over and the 7 after
    // them still arrives.
    const struct {
        const char *what;
        std::string content;
        const char *message; // null: the file loads
    } cases[] = {
        {"no BOF", rec(0x0E, head(0xFF, 0, 0) + std::string(8, '\0')), "Error: Invalid .WKS file"},
        {"empty file", "", "Error: Invalid .WKS file"},
        {"record past the end", kBof + number(0, 0, 1) + u16(0x0E) + u16(200) + "abc",
         "Error: Error reading .XLS/.WKS file"},
        {"header cut short", kBof + number(0, 0, 1) + "\x0e", "Error: Error reading .XLS/.WKS file"},
        {"short cells and a label without its zero",
         kBof + rec(0x0E, head(0xFF, 0, 1) + "\1\2") + rec(0x0D, head(0xFF, 0, 2)) + rec(0x0F, "\xF5\0") +
             number(0, 0, 7) + rec(0x0F, head(0xF5, 1, 0) + "'abc"),
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.wks", c.content);
        messages().clear();
        Database *db = load(path("bad.wks"));
        if (c.message) {
            EXPECT_EQ(db, nullptr);
            EXPECT_EQ(messages(), (Names{c.message}));
        } else {
            // Fatal, since the lines below dereference the database.
            ASSERT_NE(db, nullptr);
            ASSERT_EQ(db->cVar, 1);
            EXPECT_EQ(db->mData[0][0], 7);
        }
    }
}

// A write that fails (here on a full device) is reported when the file is
// closed, not taken for success.
TEST_F(SheetWks, FailedWritesAreReported)
{
    // The formats share the same three steps, so a table of their functions runs one sequence on
    // each.
    const struct {
        int (*create)(FILE *);
        void (*save)(int, int, int, const void *);
        int (*close)(void);
        const char *message;
    } formats[] = {{create_WKS, save_WKS, close_WKS, "Error: Error writing .WKS file"},
                   {create_CSV, save_CSV, close_CSV, "Error: Error writing .CSV file"}};
    for (const auto &format : formats) {
        // On Linux this device opens normally but fails each write for lack of space.
        FILE *f = std::fopen("/dev/full", "wb");
        if (f == nullptr)
            GTEST_SKIP() << "/dev/full is not there";
        messages().clear();
        ASSERT_EQ(format.create(f), 0);
        format.save(SPREAD_LABEL, 0, 1, "A");
        // Stdio may hold small writes in its buffer, so the failure may first show when that is
        // flushed. It must be found here, before fclose.
        EXPECT_EQ(format.close(), -1);
        std::fclose(f);
        EXPECT_EQ(messages(), (Names{format.message}));
    }
}

} // namespace
