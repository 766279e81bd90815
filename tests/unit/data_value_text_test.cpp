// Values as text: display and edit texts, writing values, blocks as
// tab-separated text and pasting text into matrices and databases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_test_util.h"
#include "yvsort.h"
#include "yvstring.h"
#include "yvtime.h"

using yvtest::DataLayerTest;

namespace {

using Names = std::vector<std::string>;

// The tests turn values into display and edit texts, write values and blocks, and paste text into
// matrices and databases. Pasting measures the text, asks before it covers existing cells, then
// writes and if needed adds variables and observations. Questions are collected here and answered
// with s_answer, while pop-up messages go to the fixture's list. The paste calls may change the
// text they are given, so the tests pass writable strings.
std::vector<std::string> s_questions;
int s_answer;
int answerYesNo(const char *question)
{
    s_questions.push_back(question);
    return s_answer;
}

// Takes over a text the caller must free and releases it after copying. Null becomes "(null)",
// which keeps it apart from an empty text.
std::string owned(char *text)
{
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

// Right-aligns a value in 24 characters, so "2.5" gets 21 blanks. The value may have at most 24
// characters, because the subtraction is unsigned and would wrap.
std::string cell(const char *value) { return std::string(24 - std::strlen(value), ' ') + value; }

} // namespace

class DataValueText : public DataLayerTest {
protected:
    // The base SetUp has to run first: it puts the host's prompts back and would undo the one
    // installed here.
    void SetUp() override
    {
        DataLayerTest::SetUp();
        s_questions.clear();
        s_answer = 0;
        SetDataPrompts(answerYesNo, nullptr, nullptr);
    }
};

TEST_F(DataValueText, ChoicesDatesAndNumbers)
{
    Database *db = openWith("d", {"Choice", "Date", "X"});
    char **labels = StrTabAlloc(3);
    labels[0] = StrDup("No");
    labels[1] = StrDup("Yes");
    labels[2] = StrDup("a label longer than twenty-three");
    DbSetVarType(db, 0, DB_VAR_CHOICE, labels, 3);
    DbSetVarType(db, 1, DB_VAR_DATE, nullptr, 0);
    const double m = DMisNaN();
    // Codes 0 to 2 have labels; 5 lies past the three labels, 1.5 is not a whole code, and m is
    // missing.
    const double choices[] = {1, 0, 2, 5, 1.5, m};
    for (int t = 0; t < 6; ++t)
        db->mData[0][t] = choices[t];
    db->mData[1][0] = GetJulianDay(2020, 1, 6);
    db->mData[2][0] = 0.25;

    struct Case {
        int i, t;
        const char *text, *edit, *longText;
    };
    // The display text shows a choice's label, the edit text its code, and the long form adds the
    // weekday to a date. A missing value is "." for choices and dates but "missing" for a plain
    // variable. The last two rows lie just outside the 3 variables and 10 observations and give
    // empty texts.
    const Case cases[] = {
        {0, 0, "Yes", "1", "1"},
        {0, 1, "No", "0", "0"},
        {0, 2, "a label longer than twenty-three", "2", "2"},
        {0, 3, "5", "5", "5"},
        {0, 4, "1.5", "1.5", "1.5"},
        {0, 5, ".", ".", "."},
        {1, 0, "2020-01-06", "2020-01-06", "2020-01-06 Mon"},
        {1, 1, ".", ".", "."},
        {2, 0, ".25", ".25", ".25"},
        {2, 1, "missing", "missing", "missing"},
        {3, 0, "", "", ""},
        {0, 10, "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(DbGetValueAsText(db, c.i, c.t, 24, 17), c.text) << c.i << "," << c.t;
        EXPECT_STREQ(DbGetValueForEdit(db, c.i, c.t), c.edit) << c.i << "," << c.t;
        EXPECT_STREQ(DbGetValueForLongDisplay(db, c.i, c.t), c.longText) << c.i << "," << c.t;
    }
    // The long form with the type record shows code and label.
    EXPECT_STREQ(DbGetValueAsTextTyped(1, DB_VAR_CHOICE, 24, 17, 1, &db->aVarType[0]), "1=Yes");
    // The long label comes back alone, without the code in front that the short one has.
    EXPECT_STREQ(DbGetValueAsTextTyped(2, DB_VAR_CHOICE, 24, 17, 1, &db->aVarType[0]),
                 "a label longer than twenty-three");
    EXPECT_STREQ(DbGetValueAsTextTyped(-1, DB_VAR_CHOICE, 24, 17, 1, &db->aVarType[0]), "-1");
    EXPECT_STREQ(DbGetValueAsText(nullptr, 0, 0, 24, 17), "");
}

TEST_F(DataValueText, WritingValuesAndBlocks)
{
    Database *db = openWith("d", {"A", "B", "C"});
    EXPECT_EQ(DbSetValue(db, 1, 0, 0), 1);
    EXPECT_EQ(DbSetValue(db, 1, 0, 0), 0);
    // There is no variable 5, so nothing is written and the result is 0.
    EXPECT_EQ(DbSetValue(db, 1, 5, 0), 0);
    // The arguments are first and last variable, then first and last observation. Both ranges are
    // cut to the database, which leaves variables 1 and 2 at observations 8 and 9.
    DbSetValueBlock(db, 7, 1, 9, 8, 99);
    EXPECT_EQ(db->mData[1][8], 7);
    EXPECT_EQ(db->mData[2][9], 7);
    EXPECT_TRUE(IsDbMissing(db->mData[1][7]));
    // Both of these blocks lie wholly outside, one past the last variable and one past the last
    // observation, so neither writes.
    DbSetValueBlock(db, 8, 3, 3, 0, 0);
    DbSetValueBlock(db, 8, 0, 0, 10, 10);
    EXPECT_EQ(db->mData[0][0], 1);
}

TEST_F(DataValueText, BlocksAsText)
{
    double rows[3][2] = {{1, 2.5}, {-3, 0}, {1e20, 0}};
    rows[2][1] = DMisNaN();
    double *m[] = {rows[0], rows[1], rows[2]};
    EXPECT_EQ(owned(GetMatrixAsText(m, 2, 3, nullptr, 0, 0, 0, 1, 1)),
              cell("1") + "\t" + cell("2.5") + "\n" + cell("-3") + "\t" + cell("0") + "\n");
    char a[] = "a", b[] = "my b";
    char *names[] = {a, b};
    // The range is cut to row 2 and columns 0 and 1. A name with a blank is quoted so that it
    // stays one field.
    EXPECT_EQ(owned(GetMatrixAsText(m, 2, 3, names, 0, 2, -5, 9, 9)),
              "a\t\"my b\"\n" + cell("1e+20") + "\t" + cell("missing") + "\n");
    // A single cell comes without padding and without a line end.
    EXPECT_EQ(owned(GetMatrixAsText(m, 2, 3, nullptr, 0, 0, 1, 0, 1)), "2.5");
    // Stored by column: m[c][r].
    EXPECT_EQ(owned(GetMatrixAsText(m, 3, 2, nullptr, 1, 0, 0, 1, 0)), cell("1") + "\n" + cell("2.5") + "\n");
    EXPECT_EQ(owned(GetMatrixAsText(nullptr, 2, 2, nullptr, 0, 0, 0, 1, 1)), "(null)");
    // A block that starts past the last row, or a matrix without columns, gives null and not an
    // empty text.
    EXPECT_EQ(owned(GetMatrixAsText(m, 2, 3, nullptr, 0, 3, 0, 4, 1)), "(null)");
    EXPECT_EQ(owned(GetMatrixAsText(m, 0, 3, nullptr, 0, 0, 0, 1, 1)), "(null)");
}

TEST_F(DataValueText, DimensionsOfText)
{
    struct Case {
        const char *text;
        int numbersOnly;
        int result, rows, cols;
        bool names;
        const char *message;
    };
    // The column count is that of the longest row, and blank lines are not rows. A first line with
    // a name or quoted text is taken as names, but "missing" and "NaN" are data. With numbersOnly
    // the word in "1 abc 2" is skipped, leaving 2 columns; otherwise it takes a cell of its own. A
    // date and its time after a blank are one cell.
    const Case cases[] = {
        {"1 2\n3 4\n", 0, 1, 2, 2, false, nullptr},
        {"a\tb\r\n1\t2", 0, 1, 1, 2, true, nullptr},
        {"  _x\n1", 0, 1, 1, 1, true, nullptr},
        {"\"q r\"\n1", 0, 1, 1, 1, true, nullptr},
        {"missing 1\n", 0, 1, 1, 2, false, nullptr},
        {"NaN 1\n", 0, 1, 1, 2, false, nullptr},
        {"1 2\n3 4 5\n", 0, 1, 2, 3, false, "Warning: Not all rows have the same number of elements"},
        {"1 2 3\n4 5\n", 0, 1, 2, 3, false, "Warning: Not all rows have the same number of elements"},
        {"1 abc 2", 1, 1, 1, 2, false, nullptr},
        {"1 abc 2", 0, 1, 1, 3, false, nullptr},
        {"\n\n1\n\n2\n", 0, 1, 2, 1, false, nullptr},
        {"2020-01-06 12:30\t5", 0, 1, 1, 2, false, nullptr},
        {"", 0, 0, 0, 0, false, "Error: No data in text"},
        {"x y\n", 0, 0, 0, 0, true, "Error: No data in text"},
        {"x y\nabc", 1, 0, 0, 0, true, "Error: No data in text"},
    };
    for (const Case &c : cases) {
        messages().clear();
        std::string copy = c.text;
        // Set to -1 so that the zeros expected on failure must come from the call.
        int rows = -1, cols = -1;
        char *names = nullptr, *data = nullptr;
        EXPECT_EQ(GetDimensionsFromText(copy.data(), c.numbersOnly, 1, &rows, &cols, &names, &data), c.result)
            << c.text;
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(cols, c.cols) << c.text;
        EXPECT_EQ(names != nullptr, c.names) << c.text;
        EXPECT_EQ(messages(), c.message ? Names{c.message} : Names{}) << c.text;
    }
    std::string commas = "x,y\n1,5\t-2,25\n";
    int rows, cols;
    char *names, *data;
    ASSERT_EQ(GetDimensionsFromText(commas.data(), 1, 0, &rows, &cols, &names, &data), 1);
    // Decimal commas are turned into points in the text itself, but only in the data: the comma in
    // the name line stays. The data starts at character 4, just after "x,y\n".
    EXPECT_EQ(commas, "x,y\n1.5\t-2.25\n");
    EXPECT_EQ(data, commas.data() + 4);
    EXPECT_EQ(GetDimensionsFromText(nullptr, 1, 0, &rows, &cols, &names, &data), 0);
}

TEST_F(DataValueText, PastingIntoAMatrix)
{
    struct Case {
        const char *text;
        int transposed, r0, c0, r1, c1;
        std::vector<double> m;
    };
    // Equal corners mean a single selected cell: the text spreads from there as far as the matrix
    // goes. In the fourth case only 1 2 and 5 6 fit from cell 1,1. A larger selection cuts the
    // text, as in the third, where 2 rows of 3 are written. Transposed, the text row "1 2" runs
    // down column 0.
    const Case cases[] = {
        {"1 2\n3 4", 0, 1, 1, 1, 1, {0, 0, 0, 0, 1, 2, 0, 3, 4}},
        {"1 2\n3 4", 1, 0, 0, 0, 0, {1, 3, 0, 2, 4, 0, 0, 0, 0}},
        {"1 2 3 4\n5 6 7 8\n9 1 2 3\n4 5 6 7", 0, 0, 0, 1, 2, {1, 2, 3, 5, 6, 7, 0, 0, 0}},
        {"1 2 3 4\n5 6 7 8\n9 1 2 3\n4 5 6 7", 0, 1, 1, 1, 1, {0, 0, 0, 0, 1, 2, 0, 5, 6}},
        {"1,5", 0, 2, 2, 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 1.5}},
    };
    for (const Case &c : cases) {
        double cells[3][3] = {};
        double *m[] = {cells[0], cells[1], cells[2]};
        std::string text = c.text;
        EXPECT_EQ(SetMatrixFromText(m, 3, 3, text.data(), 1, c.transposed, c.r0, c.c0, c.r1, c.c1), 1) << c.text;
        std::vector<double> got(&cells[0][0], &cells[0][0] + 9);
        EXPECT_EQ(got, c.m) << c.text << " at " << c.r0 << "," << c.c0;
    }
    double cells[1][1] = {};
    double *m[] = {cells[0]};
    std::string text = "1";
    // A start before the matrix, a null matrix and a text without data are each refused with 0.
    EXPECT_EQ(SetMatrixFromText(m, 1, 1, text.data(), 1, 0, -1, 0, 0, 0), 0);
    EXPECT_EQ(SetMatrixFromText(nullptr, 1, 1, text.data(), 1, 0, 0, 0, 0, 0), 0);
    std::string empty = " ";
    EXPECT_EQ(SetMatrixFromText(m, 1, 1, empty.data(), 1, 0, 0, 0, 0, 0), 0);

    // The words C reads as numbers keep their own cells.
    double words[2][3] = {};
    double *w[] = {words[0], words[1]};
    std::string special = "1 NaN 3\n4 inf -Infinity";
    EXPECT_EQ(SetMatrixFromText(w, 2, 3, special.data(), 1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(words[0][0], 1);
    EXPECT_TRUE(IsDbMissing(words[0][1]));
    EXPECT_EQ(words[0][2], 3);
    EXPECT_EQ(words[1][1], HUGE_VAL);
    EXPECT_EQ(words[1][2], -HUGE_VAL);
}

TEST_F(DataValueText, PastingNamesAndValuesGrowsTheDatabase)
{
    Database *db = DbOpen("p", 0);
    std::string text = "a b\n1 2\n";
    EXPECT_EQ(DbSetValueFromText(db, text.data(), 1, 0, 0, 0, 0, 0), 1);
    // The database had no variables yet, so there was nothing to overwrite and no question.
    EXPECT_TRUE(s_questions.empty());
    ASSERT_EQ(db->cVar, 2);
    EXPECT_STREQ(db->asVarNames[0], "a");
    EXPECT_STREQ(db->asVarNames[1], "b");
    EXPECT_EQ(db->mData[0][0], 1);
    EXPECT_EQ(db->mData[1][0], 2);
    for (int t = 1; t < db->cT; ++t)
        EXPECT_TRUE(IsDbMissing(db->mData[0][t]) && IsDbMissing(db->mData[1][t]));

    // Tab-separated names may hold blanks; a used name keeps the default.
    std::string tabbed = "my c\t a \t\tmy e\n1,5\t2\t3\n4\t5\n";
    EXPECT_EQ(DbSetValueFromText(db, tabbed.data(), 1, 0, 0, 2, 0, 0), 1);
    EXPECT_EQ(messages(), Names{"Warning: Not all rows have the same number of elements"});
    ASSERT_EQ(db->cVar, 5);
    EXPECT_STREQ(db->asVarNames[2], "my c");
    // The name is read as "a" without its blanks. That name is taken, so the fourth variable keeps
    // its default.
    EXPECT_STREQ(db->asVarNames[3], "Var4");
    // The doubled tab does not count as an empty name, so "my e" falls on the third new column.
    EXPECT_STREQ(db->asVarNames[4], "my e");
    EXPECT_EQ(db->mData[2][0], 1.5);
    EXPECT_EQ(db->mData[4][0], 3);
    EXPECT_EQ(db->mData[3][1], 5);
    // The second text row has just two values, so the third column stays missing there.
    EXPECT_TRUE(IsDbMissing(db->mData[4][1]));

    // Rows beyond the end add observations.
    std::string tall = "1\n2\n3\n4";
    EXPECT_EQ(DbSetValueFromText(db, tall.data(), 1, 0, 8, 5, 8, 5), 1);
    // Four rows from observation 8 end at 11, which makes 12 observations. The yearly sample
    // starts in 1996 and so now ends in 2007.
    EXPECT_EQ(db->cT, 12);
    EXPECT_EQ(db->sample.year2, 2007);
    EXPECT_EQ(db->mData[5][11], 4);
    EXPECT_STREQ(db->asVarNames[5], "Var6");
    EXPECT_TRUE(IsDbMissing(db->mData[0][11]));

    // Transposed: text rows are variables.
    std::string across = "9 8 7";
    // The single text row becomes variable 6, with its three values at observations 0 to 2.
    EXPECT_EQ(DbSetValueFromText(db, across.data(), 1, 1, 0, 6, 0, 0), 1);
    EXPECT_EQ(db->mData[6][0], 9);
    EXPECT_EQ(db->mData[6][2], 7);

    // NaN and Inf are values in their own columns.
    Database *words = DbOpen("w", 0);
    std::string special = "x\ty\tz\n1\tNaN\t3\n4\tInf\t6\n";
    EXPECT_EQ(DbSetValueFromText(words, special.data(), 1, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(words->cVar, 3);
    EXPECT_STREQ(words->asVarNames[2], "z");
    EXPECT_TRUE(IsDbMissing(words->mData[1][0]));
    EXPECT_EQ(words->mData[1][1], HUGE_VAL);
    EXPECT_EQ(words->mData[2][0], 3);
    EXPECT_EQ(words->mData[2][1], 6);

    std::string none = "\n";
    EXPECT_EQ(DbSetValueFromText(db, none.data(), 1, 0, 0, 10, 0, 0), 0);
    EXPECT_EQ(DbSetValueFromText(db, across.data(), 1, 0, -1, 10, 0, 0), 0);
    EXPECT_EQ(DbSetValueFromText(nullptr, across.data(), 1, 0, 0, 0, 0, 0), 0);
}

TEST_F(DataValueText, PastingOverDataAsksFirst)
{
    Database *db = openWith("p", {"A", "B"});
    std::string block = "1 2\n3 4\n";
    // The answer is still no, so the paste returns 0 and leaves the cells as they were.
    EXPECT_EQ(DbSetValueFromText(db, block.data(), 1, 0, 1, 0, 1, 0), 0);
    // The question covers the size of the text, 2 by 2, and not the one selected cell.
    EXPECT_EQ(s_questions, Names{"OK to overwrite A .. B, 1997-1 .. 1998-1?"});
    EXPECT_TRUE(IsDbMissing(db->mData[0][1]));
    std::string one = "5";
    EXPECT_EQ(DbSetValueFromText(db, one.data(), 1, 0, 2, 1, 2, 1), 0);
    EXPECT_EQ(s_questions.back(), "OK to overwrite B, 1998-1?");

    s_answer = 1;
    DbStartUndo(db);
    IDbPutVar(db, "C");
    std::string wide = "1 2 3\n4 5 6\n";
    // Needs variables 1 to 3 and observations 9 and 10, so it adds one of each.
    EXPECT_EQ(DbSetValueFromText(db, wide.data(), 1, 0, 9, 1, 9, 1), 1);
    EXPECT_EQ(DbSetValueFromText(db, wide.data(), 1, 0, 9, 1, 0, 0), 0); // an empty selection
    // Only cells that existed before the paste are named: B and C at observation 9, which is 1996
    // + 9 = 2005.
    EXPECT_EQ(s_questions.back(), "OK to overwrite B .. C, 2005-1 .. 2005-1?");
    EXPECT_EQ(db->cVar, 4);
    EXPECT_EQ(db->cT, 11);
    EXPECT_EQ(db->mData[1][9], 1);
    EXPECT_EQ(db->mData[3][10], 6);
    EXPECT_EQ(DbUndoCount(db), 3); // adding C, naming it, the paste
    // The paste is one step, together with the variable and the observation it added.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(db->cVar, 3);
    EXPECT_EQ(db->cT, 10);
    EXPECT_TRUE(IsDbMissing(db->mData[1][9]));

    // A selection ends the block.
    std::string big = "1 2 3\n4 5 6\n7 8 9\n";
    EXPECT_EQ(DbSetValueFromText(db, big.data(), 1, 0, 0, 0, 1, 1), 1);
    // The 2 by 2 selection keeps 1 2 and 4 5 from the text and drops the third row and column.
    EXPECT_EQ(db->mData[1][1], 5);
    EXPECT_TRUE(IsDbMissing(db->mData[2][0]));
    EXPECT_TRUE(IsDbMissing(db->mData[0][2]));
    EXPECT_EQ(DbUndoCount(db), 3);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_TRUE(IsDbMissing(db->mData[0][0]));
}

TEST_F(DataValueText, AnyTextPastesWithoutHarm)
{
    // Random texts from the characters that matter to the readers, under a
    // fixed seed; the sanitizer build checks every access.
    const char alphabet[] = "0123456789.,-+eEWT:# \t\r\n\"_aNnMmIif/A\xff";
    unsigned state = 12345;
    // A linear congruential generator whose unsigned arithmetic wraps by definition. The low bits
    // of such a generator repeat quickly, so the upper ones are used.
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    // Answering yes lets the pastes over existing cells go through.
    s_answer = 1;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const unsigned length = next() % 120;
        // sizeof alphabet - 1 leaves out the terminating zero, so no text ends early.
        for (unsigned k = 0; k < length; ++k)
            text += alphabet[next() % (sizeof alphabet - 1)];
        Database *db = DbOpen("fuzz", 0);
        DbStartUndo(db);
        // A fresh copy for each call, because a paste may change the text it reads. The two round
        // expressions run through all four pairs of the flags.
        std::string copy = text;
        DbSetValueFromText(db, copy.data(), static_cast<int>(round % 2), static_cast<int>(round / 2 % 2), 0, 0, 0, 0);
        copy = text;
        DbSetValueFromText(db, copy.data(), 0, 0, 3, 1, 3, 1);
        while (DbUndo(db)) { }
        double cells[4][4];
        double *m[] = {cells[0], cells[1], cells[2], cells[3]};
        copy = text;
        SetMatrixFromText(m, 4, 4, copy.data(), 0, 0, 0, 0, 0, 0);
        for (const char *p = text.c_str(); *p;) {
            double x;
            int kind, notNumber;
            const char *end = ScanDouble(p, &x, &kind, &notNumber);
            ASSERT_GE(end, p);
            // The scan may stop where it started, so the loop then moves on by one character;
            // otherwise it would never end.
            p = end > p ? end : p + 1;
        }
        FILE *f = std::tmpfile();
        std::fputs(text.c_str(), f);
        std::rewind(f);
        double x;
        // The bound of 200 lies above the longest text of 119 characters and ends the loop even if
        // a read does not advance.
        for (int k = 0; k < 200 && IFScanDouble(f, &x) >= 0; ++k) { }
        std::fclose(f);
        DbClose(db);
    }
    messages().clear();
}
