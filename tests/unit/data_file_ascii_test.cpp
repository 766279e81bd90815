// ASCII data files: the tokenizer, the scan of ".dat" files, offending
// words, reading by observation and by variable, and the writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data_file_test_util.h"

using yvtest::DataFileTest;

namespace {

using Names = std::vector<std::string>;

// Gives each cell its own value, for example 10.5 for series 1 at observation 0. The half makes
// the writers show how they print a fraction and a zero whole part.
double counting(int i, int t) { return i * 10 + t + 0.5; }

} // namespace

class DataFileAscii : public DataFileTest {
protected:
    // The items of a text as "n:value" for numbers, "t:text", "|" for an
    // end of row.
    std::string items(const std::string &text, bool rowStop)
    {
        // The text goes through a real file because iReadItem reads from a FILE stream, not from a
        // string.
        write("items.txt", text);
        FILE *f = std::fopen(path("items.txt").c_str(), "rb");
        std::string out;
        // The small size is deliberate: iReadItem gets it as the limit, so a longer word is cut to
        // nine characters and a terminator. "abcdefghijk" comes back as "abcdefghi".
        char buffer[10];
        double x;
        int k;
        // A negative result ends the loop. 0 is an end of row, 1 leaves a number in x, and other
        // values leave a word in buffer.
        while ((k = iReadItem(f, buffer, sizeof buffer, &x, rowStop)) >= 0) {
            if (k == 0)
                out += "| ";
            else if (k == 1)
                out += "n:" + (IsDbMissing(x) ? std::string(".") : std::to_string(x).substr(0, 4)) + " ";
            else
                out += "t:" + std::string(buffer) + " ";
        }
        std::fclose(f);
        return out;
    }
};

TEST_F(DataFileAscii, TheTokenizerSplitsAndSkips)
{
    // Commas, blanks and slashes separate items, and a line starting with ";" or ">" is skipped
    // whole. With rowStop a newline becomes an item of its own; without it the newline is just
    // another separator. A date turns into a single number, of which items() keeps the first four
    // characters, while "12abc" stays one word and is not split after 12.
    struct Case {
        const char *text;
        bool rowStop;
        const char *items;
    } cases[] = {
        {"1,2 3//4\n", false, "n:1.00 n:2.00 n:3.00 "},
        {"1/2", false, "n:1.00 n:2.00 "},
        {"; comment 5\n>A 1 2\n6", false, "n:6.00 "},
        {"1 x\n2", true, "n:1.00 t:x | n:2.00 "},
        {"abcdefghijk . +.Inf", false, "t:abcdefghi n:. n:inf "},
        {"1990-1-1 12abc", false, "n:2447 t:12abc "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(items(c.text, c.rowStop), c.items) << c.text;
}

TEST_F(DataFileAscii, ScanTellsTheKindsApart)
{
    // Eight numbers stand under three names. The blank line is not counted as a row but the
    // incomplete last one is, so the sample must end at 3.
    write("obs.dat", "alpha beta gamma\n1 2 3\n4 5 6\n\n7 8\n");
    DataFileInfo *info = InfAlloc(path("obs.dat").c_str());
    EXPECT_EQ(iScanDatFile(info), DATA_ASCII_BY_OBS);
    ASSERT_EQ(info->cVar, 3);
    EXPECT_STREQ(info->pIdx->sName, "alpha");
    EXPECT_STREQ(info->pIdx->pNext->pNext->sName, "gamma");
    EXPECT_EQ(info->pIdx->sample.year2, 3);
    InfFree(info);

    // The second description has a blank after ">" and two before the year; neither may disturb
    // the name or the sample.
    write("desc.dat", ">X 1990 1 1990 4 4\n1 2 3 4\n> Y  1991 1 1991 2 4\n5 6\n");
    info = InfAlloc(path("desc.dat").c_str());
    EXPECT_EQ(iScanDatFile(info), DATA_ASCII_DAT);
    ASSERT_EQ(info->cVar, 2);
    EXPECT_STREQ(info->pIdx->pNext->sName, "Y");
    EXPECT_EQ(info->pIdx->pNext->sample.period2, 2);
    InfFree(info);

    // Four 0xFF bytes at the start are enough for DATA_FMT96, although the text after them is no
    // valid header.
    write("bin.dat", std::string("\xff\xff\xff\xff", 4) + "rest");
    info = InfAlloc(path("bin.dat").c_str());
    EXPECT_EQ(iScanDatFile(info), DATA_FMT96);
    InfFree(info);
    // This file is never written. InfAlloc still returns a description, and only the scan reports
    // the failure.
    info = InfAlloc(path("none.dat").c_str());
    EXPECT_EQ(iScanDatFile(info), -1);
    InfFree(info);
}

TEST_F(DataFileAscii, ByObservationWithNamesAndOffendingWords)
{
    write("obs.dat", "alpha beta\n1 2\n3 oops 4\n5 6\n");
    // The variable works both ways: it passes the frequency in and brings the detected file type
    // back.
    int type = 1;
    Database *db = DbQuickLoadData(path("obs.dat").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(type, DATA_ASCII_BY_OBS);
    EXPECT_EQ(db->cT, 3);
    EXPECT_STREQ(db->asVarNames[1], "beta");
    EXPECT_EQ(db->mData[1][1], 4); // a text item takes no column
    EXPECT_EQ(db->mData[0][2], 5);

    // By variable: a word is a missing value in its place, or skipped.
    write("var.txt", "1 2 x 3\n4 5 6 7 8\n");
    // Annual data from 2000 to 2001 make two observations, so two variables take four items and
    // the rest of the file stays unread.
    const SampleRecord sample{2000, 1, 2001, 1, 1};
    // The items are 1, 2, x, 3, 4. Converting x gives the second variable {missing, 3}; skipping
    // it moves the later numbers up and gives {3, 4}.
    struct Case {
        int offendMissing;
        double second[2];
        const char *message;
    } cases[] = {{1, {DMisNaN(), 3}, "Warning: 1 words/symbols converted to missing values"},
                 {0, {3, 4}, "Warning: 1 offending words/symbols skipped"}};
    for (const Case &c : cases) {
        messages().clear();
        Database *byVar =
            DbLoadData(path("var.txt").c_str(), DATA_ASCII_BY_VAR, &sample, 2, nullptr, c.offendMissing, 0);
        ASSERT_NE(byVar, nullptr);
        EXPECT_EQ(byVar->mData[0][1], 2);
        // A missing value never equals itself, so first the two sides must agree on being missing,
        // and only then are real numbers compared.
        EXPECT_EQ(IsDbMissing(byVar->mData[1][0]), IsDbMissing(c.second[0]));
        if (!IsDbMissing(c.second[0])) {
            EXPECT_EQ(byVar->mData[1][0], c.second[0]);
        }
        EXPECT_EQ(byVar->mData[1][1], c.second[1]);
        EXPECT_EQ(messages(), (Names{c.message}));
        DbClose(byVar);
    }
}

TEST_F(DataFileAscii, AShortFileIsReportedAndKeepsWhatWasRead)
{
    // Two variables of two observations need four numbers and the file has three. The load still
    // returns a database, with the first variable complete and 3 as the first value of the second.
    write("short.txt", "1 2 3\n");
    const SampleRecord sample{2000, 1, 2001, 1, 1};
    Database *db = DbLoadData(path("short.txt").c_str(), DATA_ASCII_BY_VAR, &sample, 2, nullptr, 0, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->mData[1][0], 3);
    EXPECT_EQ(messages(),
              (Names{"Warning: Unexpected end-of-file:\n  3 observations read (0 skipped, 3 loaded)\n"
                     "File ordered by variable:\n  1 complete vars of 2 obs loaded"}));
}

TEST_F(DataFileAscii, DescribedFilesDropValuesBeforeTheDatabase)
{
    Database *db = makeDb(SampleRecord{1990, 3, 1991, 2, 4}, {"OLD"}, counting);
    // The file starts two quarters before the database, so 10 and 11 fall away and 12 lands on
    // 1990(3). The file ends at 1990(4), which leaves the third observation missing.
    write("early.dat", ">X 1990 1 1990 4 4\n10 11 12 13\n");
    ASSERT_EQ(DbLoadData(path("early.dat").c_str(), DATA_ASCII_DAT, nullptr, 0, db, 0, 0), db);
    ASSERT_EQ(db->cVar, 2);
    EXPECT_EQ(db->mData[1][0], 12);
    EXPECT_EQ(db->mData[1][1], 13);
    EXPECT_TRUE(IsDbMissing(db->mData[1][2]));
    EXPECT_EQ(messages(), (Names{"Warning: Selection will be truncated to match database"}));

    write("plain.dat", "1 2\n3 4\n");
    messages().clear();
    // A failed load into an existing database returns null but leaves that database as it was,
    // still with two variables.
    EXPECT_EQ(DbLoadData(path("plain.dat").c_str(), DATA_ASCII_DAT, nullptr, 0, db, 0, 0), nullptr);
    EXPECT_EQ(messages(), (Names{"Warning: Need formatting information to read this file"}));
    EXPECT_EQ(db->cVar, 2);
}

TEST_F(DataFileAscii, WritersRoundTrip)
{
    Database *db = makeDb(SampleRecord{1990, 1, 1991, 2, 4}, {"A", "B"}, counting);
    // A missing value and a fraction without a finite binary form are the two cells most likely to
    // be lost in text.
    db->mData[1][2] = DMisNaN();
    db->mData[0][1] = 1.0 / 3.0;
    ASSERT_EQ(SaveData(db, path("obs").c_str(), DATA_ASCII_BY_OBS, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(SaveData(db, path("var").c_str(), DATA_ASCII_BY_VAR, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(SaveData(db, path("desc").c_str(), DATA_ASCII_DAT, nullptr, 0, nullptr, 0, 0), 1);
    const std::string obs = read("obs.dat");
    // Two fields of 25 characters and the newline make 51. The zero before the decimal point is
    // not written.
    EXPECT_EQ(obs.substr(0, 51), "                       .5                     10.5\n");
    // Seventeen digits are enough to read the same double back, which the exact comparison below
    // relies on.
    EXPECT_NE(obs.find("      .33333333333333331 "), std::string::npos);
    EXPECT_NE(obs.find("                        .\n"), std::string::npos);
    EXPECT_EQ(read("desc.dat").substr(0, 20), "\n>A 1990 1 1991 2 4\n");
    const std::string var = read("var.dat");
    // 6 values a variable: a line of 4, then 2 and "\n\n".
    EXPECT_EQ(var.substr(var.size() - 3), "5\n\n");
    // Each variable contributes three newlines, one after its line of four and two at its end, so
    // two variables give six.
    EXPECT_EQ(std::count(var.begin(), var.end(), '\n'), 6);

    const SampleRecord sample = db->sample;
    for (const char *name : {"obs.dat", "var.dat", "desc.dat"}) {
        // DbLoadData is told the type instead of detecting it, so the first letter of the file
        // name selects it here.
        const int type = name[0] == 'o' ? DATA_ASCII_BY_OBS : name[0] == 'v' ? DATA_ASCII_BY_VAR : DATA_ASCII_DAT;
        Database *back = DbLoadData(path(name).c_str(), type, &sample, 2, nullptr, 0, 0);
        ASSERT_NE(back, nullptr) << name;
        ASSERT_EQ(back->cVar, 2) << name;
        for (int i = 0; i < 2; ++i)
            for (int t = 0; t < db->cT; ++t)
                EXPECT_TRUE(back->mData[i][t] == db->mData[i][t] ||
                            (IsDbMissing(db->mData[i][t]) && IsDbMissing(back->mData[i][t])))
                    << name;
        DbClose(back);
    }
}

TEST_F(DataFileAscii, ReversedAndVastSamplesInDescriptionsAreDropped)
{
    // Found by the fuzzer: a reversed sample beside vast ones.
    write("odd.dat",
          ">X 0 1 1990 4 4\n1 2 3 4\n>Y 1992 3 4\n>Y 1990 1 19910204\n>Y 1992 3 4\n"
          ">Y 1990 1 19910201992 3 4\n>h 1990 1 1991020 1 1991 2 3 5 6\n");
    int type = 1;
    DbQuickLoadData(path("odd.dat").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_FALSE(messages().empty());
    // Only the first message is fixed. The result of the load is left open, since the point is
    // that it comes back and reports the reversed sample.
    EXPECT_EQ(messages().front(), "Warning: Y has no observations");
}
