// The load, append and save drivers: types by extension, extending and
// appending with duplicate merging, refusals, the printed listing, quick
// saves and the demo data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <unistd.h>

#include "data_file_test_util.h"
#include "yvtextwin.h"

using yvtest::DataFileTest;

namespace {

using Names = std::vector<std::string>;

// Encodes its position, so a checked value tells where it came from: 23 is variable 2 at
// observation 3. This is unambiguous only while t stays below 10.
double tens(int i, int t) { return i * 10 + t; }

// Kept at file level because the callback below receives the text and nothing else.
std::string s_window;
// Appends instead of assigning, so output sent in several pieces can be compared as one string.
int collect(const char *text)
{
    s_window += text;
    return 1;
}

} // namespace

class DataFileDrivers : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        s_window.clear();
        // Installed only after the base set-up has run and the string is empty, so a test sees
        // just the text printed by its own calls.
        SetTextWindowFunctions(collect, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Taken out before the base clean-up, so text printed while that runs no longer reaches
        // s_window.
        SetTextWindowFunctions(nullptr, nullptr, nullptr);
        DataFileTest::TearDown();
    }
};

TEST_F(DataFileDrivers, TypesComeFromTheExtension)
{
    // Case does not matter (a.IN7), and a dot in a folder name is not taken for the extension
    // (dir.x/a.xls is 6). No extension and an unknown one both give 8, as .bn7 does. The types are
    // written as numbers, so renumbering the DATA_ constants would fail here.
    const struct {
        const char *name;
        int type;
    } cases[] = {{"a.in7", 3}, {"a.IN7", 3},  {"dir.x/a.xls", 6}, {"a.wks", 7}, {"A.WK1", 7}, {"a.csv", 18},
                 {"a.dat", 5}, {"a.dht", 10}, {"a.dta", 16},      {"a.bn7", 8}, {"a", 8},     {"a.xyz", 8}};
    for (const auto &c : cases)
        EXPECT_EQ(IGetDataTypeFromExt(c.name), c.type) << c.name;
    int type = 1;
    EXPECT_EQ(DbQuickLoadData(path("a.xyz").c_str(), nullptr, nullptr, &type, 1), nullptr);
    EXPECT_EQ(type, DATA_UNKNOWN);
    Database *db = makeDb(SampleRecord{1, 1, 2, 1, 1}, {"A"}, tens);
    EXPECT_EQ(IQuickSaveData(db, path("a.xyz").c_str(), 0), DATA_UNKNOWN);
    // The extension .dta is recognised above as type 16, yet a quick save to it is refused just
    // like one to an unknown extension.
    EXPECT_EQ(IQuickSaveData(db, path("a.dta").c_str(), 0), DATA_UNKNOWN);
    // A name without extension is saved as the .in7 and .bn7 pair, with both extensions added to
    // it.
    EXPECT_EQ(IQuickSaveData(db, path("plain").c_str(), 0), DATA_IN7);
    EXPECT_TRUE(exists("plain.in7") && exists("plain.bn7"));
    EXPECT_EQ(DbAppendFile(db, path("a.xyz").c_str(), nullptr), 0);
    // The list is not cleared within this test, so the exact comparison also shows that the
    // refused load and the two refused saves posted no message.
    EXPECT_EQ(messages(), (Names{"Error: Cannot load this format for appending"}));
}

TEST_F(DataFileDrivers, AppendingMergesDuplicatesAndExtendsTheSample)
{
    // Five years here against ten in the file: index 0 is 2000 before the append and 1998 after
    // it, so the old observations move up by two. A is in both, B only here and N only in the
    // file.
    Database *db = makeDb(SampleRecord{2000, 1, 2004, 1, 1}, {"A", "B"}, tens);
    Database *file =
        makeDb(SampleRecord{1998, 1, 2007, 1, 1}, {"A", "N"}, [](int i, int t) { return 100.0 + i * 10 + t; });
    file->mData[0][3] = DMisNaN(); // 2001: the old A stays
    DbRename(file, "file");
    ASSERT_EQ(IQuickSaveData(file, path("more.in7").c_str(), 0), DATA_IN7);
    // With the source closed, the saved pair is what the append has to work from.
    DbClose(file);
    // Drops what the save may have posted, so that only the messages of the append are compared
    // below.
    messages().clear();
    ASSERT_EQ(DbAppendFile(db, path("more.in7").c_str(), ""), 1);
    EXPECT_EQ(db->cT, 10); // two observations before, three after
    EXPECT_EQ(db->sample.year1, 1998);
    EXPECT_EQ(db->sample.year2, 2007);
    ASSERT_EQ(db->cVar, 3);
    EXPECT_STREQ(db->asVarNames[2], "N");
    // From the file, 100 + 0 * 10 + 2 = 102, in place of the old tens(0, 0) = 0.
    EXPECT_EQ(db->mData[0][2], 102); // 2000: the new value
    EXPECT_EQ(db->mData[0][3], 1);   // 2001: missing in the file, the old value
    EXPECT_EQ(db->mData[0][0], 100);
    // B in 2000 was tens(1, 0) = 10 and must have moved from index 0 to index 2 with its year. In
    // 1998 neither source has a value for B, so the new observation is missing.
    EXPECT_EQ(db->mData[1][2], 10);
    EXPECT_TRUE(IsDbMissing(db->mData[1][0]));
    // N is variable 1 in the file, so 2007 gives 100 + 1 * 10 + 9 = 119, although N ends up as
    // variable 2 here.
    EXPECT_EQ(db->mData[2][9], 119);
    EXPECT_EQ(messages(),
              (Names{"Warning: Found duplicate variables in appended database: existing variables adjusted."}));
    // The extension of the sample is told in the text window, not in the message list. As s_window
    // is emptied only in SetUp, equality also means that the save before the append printed
    // nothing.
    EXPECT_EQ(s_window, path("more.in7") + " appended to db (sample has been extended)\n\n");
}

TEST_F(DataFileDrivers, RefusedLoadsLeaveTheDatabaseAsItWas)
{
    Database *quarterly = makeDb(SampleRecord{1990, 1, 1990, 4, 4}, {"Q"}, tens);
    // Leaves a valid quarterly pair in the scratch folder. The hand-written descriptions below
    // name its q.bn7 as their data file, so they fail for their own reason and not because the
    // data cannot be found.
    ASSERT_EQ(SaveData(quarterly, path("q.in7").c_str(), DATA_IN7, nullptr, 0, nullptr, 0, 0), 1);
    Database *db = makeDb(SampleRecord{1990, 1, 1995, 1, 1}, {"A"}, tens);
    DbRename(db, "annual");
    messages().clear();
    int type = 1;
    // The quick load and the full load refuse the frequency mismatch with different messages. Both
    // must return null without closing the annual database or changing its one variable and six
    // observations.
    EXPECT_EQ(DbQuickLoadData(path("q.in7").c_str(), nullptr, db, &type, 1), nullptr);
    EXPECT_EQ(messages(), (Names{"Error: Frequencies don't match"}));
    EXPECT_EQ(db->cVar, 1);
    EXPECT_EQ(db->cT, 6);
    messages().clear();
    EXPECT_EQ(DbLoadData(path("q.in7").c_str(), DATA_IN7, nullptr, 0, db, 0, 0), nullptr);
    EXPECT_EQ(messages(), (Names{"Error: Selection frequency doesn't match database"}));
    EXPECT_EQ(DbLocate("annual", 0), db);
    EXPECT_EQ(db->cVar, 1);
    EXPECT_EQ(db->cT, 6);

    // A ".bn7" variable that lies wholly outside the database.
    write("far.in7", "kivrel 700\ndata q.bn7\n>FAR 1980 1 1980 4 4 32\n");
    // Quarterly like FAR, so the load gets past the frequency check and fails only because 1980
    // and 1990 do not overlap.
    Database *q2 = makeDb(SampleRecord{1990, 1, 1990, 4, 4}, {"Z"}, tens);
    DbRename(q2, "q2");
    messages().clear();
    EXPECT_EQ(DbLoadData(path("far.in7").c_str(), DATA_IN7, nullptr, 0, q2, 0, 0), nullptr);
    // The order counts: first the warning that the selection is cut to the database, then the
    // variable that has nothing left after the cut, then the general failure of the read.
    EXPECT_EQ(messages(),
              (Names{"Warning: Selection will be truncated to match database",
                     "Error: FAR has no overlap with database sample", "Error: Error reading data"}));
    // The failed load reports NULL, but the database given stays open with
    // its own variable and values.
    EXPECT_EQ(DbLocate("q2", 0), q2);
    EXPECT_EQ(q2->cT, 4);
    EXPECT_EQ(q2->sample.year1, 1990);
    EXPECT_STREQ(q2->asVarNames[0], "Z");
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(q2->mData[0][t], tens(0, t)) << t;

    // A description whose data file is missing fails, and says so.
    write("lost.in7", "kivrel 700\ndata lost.bn7\n>A 1990 1 1990 4 4 32\n");
    messages().clear();
    EXPECT_EQ(DbQuickLoadData(path("lost.in7").c_str(), nullptr, nullptr, &type, 1), nullptr);
    // The name in the description is resolved against the folder of the .in7 file, and the message
    // gives that full path.
    EXPECT_EQ(messages(), (Names{"Error: Cannot open " + path("lost.bn7") + ": No such file or directory"}));
    // A loaded database takes the file's name, as the demo test shows with data.in7, so a
    // half-built one would be found under this name.
    EXPECT_EQ(DbLocate("lost.in7", 0), nullptr);

    // Sample counts far beyond what the files hold are refused.
    write("vast.in7", "kivrel 700\ndata q.bn7\n>A 1 1 1 1 1 32\n>B 99000000 1 99000000 1 1 32\n");
    // Each variable holds a single observation, but a sample covering both would run from year 1
    // to year 99000000. The text file below has the same mismatch: its header runs to the year
    // 191990 while two numbers follow.
    messages().clear();
    EXPECT_EQ(DbQuickLoadData(path("vast.in7").c_str(), nullptr, nullptr, &type, 1), nullptr);
    EXPECT_EQ(messages(), (Names{"Error: " + path("vast.in7") + ": counts in the file exceed what it holds"}));
    write("vast.dat", ">X 1990 1 191990 1 19\n5 6\n");
    messages().clear();
    EXPECT_EQ(DbQuickLoadData(path("vast.dat").c_str(), nullptr, nullptr, &type, 1), nullptr);
    EXPECT_EQ(messages(), (Names{"Error: " + path("vast.dat") + ": counts in the file exceed what it holds"}));
}

TEST_F(DataFileDrivers, FormatsThatCannotTakeAnAppendAreRefused)
{
    Database *db = makeDb(SampleRecord{1, 1, 3, 1, 1}, {"A"}, tens);
    for (int type : {DATA_FMT96, DATA_DHT, DATA_XLS, DATA_CSV, DATA_WKS}) {
        // Cleared for each type, so that the size check below counts one refusal at a time.
        messages().clear();
        EXPECT_EQ(SaveData(db, path("appended").c_str(), type, nullptr, 0, nullptr, 1, 0), 0) << type;
        ASSERT_EQ(messages().size(), 1u);
        // The first 41 characters are exactly the quoted text; whatever the message adds after it
        // is left open.
        EXPECT_EQ(messages()[0].substr(0, 41), "Error: Cannot append to this type of file") << type;
    }
    // Text formats take an append.
    messages().clear();
    ASSERT_EQ(SaveData(db, path("twice").c_str(), DATA_ASCII_BY_OBS, nullptr, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(SaveData(db, path("twice").c_str(), DATA_ASCII_BY_OBS, nullptr, 0, nullptr, 1, 0), 1);
    // Three observations in each of two saves make six lines of 26 bytes. A second save that
    // replaced the first would leave half of that.
    EXPECT_EQ(read("twice.dat").size(), 6u * 26);
    // Appending needs an existing .in7 file and does not create one. Once a description is there
    // but its data file is not, the message names the data file instead.
    EXPECT_EQ(SaveData(db, path("absent.in7").c_str(), DATA_IN7, nullptr, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(messages(), (Names{"Error: Cannot open " + path("absent.in7") + ": No such file or directory"}));
    write("absent.in7", "kivrel 700\ndata gone.bn7\n");
    messages().clear();
    EXPECT_EQ(SaveData(db, path("absent.in7").c_str(), DATA_IN7, nullptr, 0, nullptr, 1, 0), 0);
    EXPECT_EQ(messages(), (Names{"Error: not found " + path("gone.bn7")}));
}

TEST_F(DataFileDrivers, SavingASelectionAndASample)
{
    Database *db = makeDb(SampleRecord{2000, 1, 2009, 1, 1}, {"A", "B", "C"}, tens);
    // The selection is given as C, A but read back as A, C: the written order follows the
    // database, not the index array.
    const int index[] = {2, 0};
    const SampleRecord sample{2003, 1, 2005, 1, 1};
    ASSERT_EQ(SaveData(db, path("sel").c_str(), DATA_FMT96, index, 2, &sample, 0, 0), 1);
    int type = 1;
    Database *back = DbQuickLoadData(path("sel.dat").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->cVar, 2);
    EXPECT_STREQ(back->asVarNames[0], "A");
    EXPECT_STREQ(back->asVarNames[1], "C");
    EXPECT_EQ(back->cT, 3);
    // C is variable 2 and 2003 is observation 3 of the original, so the first value read back is
    // tens(2, 3) = 23.
    EXPECT_EQ(back->mData[1][0], 23);
}

TEST_F(DataFileDrivers, ThePrintedListing)
{
    // Sixty quarters and six variables, enough for both kinds of break: a block takes five
    // variables, so LongName goes into a second one, and the rows of a block do not fit on one
    // page.
    Database *db = makeDb(SampleRecord{1990, 1, 2004, 4, 4}, {"A", "B", "C", "D", "E", "LongName"}, tens);
    // Only the first line of the comment appears as the title in the text expected below.
    FDbSetDbComment(db, "Quarterly test data\nsecond line");
    db->mData[1][0] = DMisNaN();
    db->mData[0][1] = 1234567.875;
    ASSERT_EQ(SaveData(db, path("list.txt").c_str(), DATA_LISTING, nullptr, 0, nullptr, 0, 0), 1);
    // The time of printing differs from run to run, so it is replaced by a fixed letter before the
    // comparison.
    const std::string text =
        std::regex_replace(read("list.txt"), std::regex(R"(Printed at .* ----)"), "Printed at X ----");
    const std::string names = "                        A            B            C            D            E\n";
    const std::string top = " --- Printed at X ----\n"
                            "\n"
                            " Quarterly test data\n"
                            "\n" +
        names +
        " 1990 -  1              0         ----           20           30           40\n"
        " 1990 -  2     1.2346e+06           11           21           31           41\n"
        " 1990 -  3 ";
    EXPECT_EQ(text.substr(0, top.size()), top);
    // Line 57 starts a page inside the first block: a form feed, the title
    // and the names again.
    const size_t page = text.find('\f');
    ASSERT_NE(page, std::string::npos);
    // Five lines precede the rows: the stamp, a blank, the title, a blank and the names. That
    // leaves 52 lines before the break, fewer than the 60 quarters, so it falls inside the block.
    EXPECT_EQ(std::count(text.begin(), text.begin() + static_cast<long>(page), '\n'), 57);
    // The form feed, the title with its leading space and the two line ends make 23 characters.
    // The stamp is not repeated on later pages.
    EXPECT_EQ(text.substr(page, 23 + names.size()), "\f Quarterly test data\n\n" + names);
    // The name ends in the same column as A does in the first block, and its first value is
    // tens(5, 0) = 50.
    EXPECT_NE(text.find("                 LongName\n 1990 -  1             50\n"), std::string::npos);
}

TEST_F(DataFileDrivers, TheDemoDataSet)
{
    // DbQuickLoadDemo takes no path and finds its files in the current folder, so the test has to
    // move there. Given a null buffer, getcwd allocates the string, hence the free below.
    char *cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(fixture("demo").c_str()), 0);
    Database *db = DbQuickLoadDemo();
    // Moves back before the result is checked, so a failed assertion on it cannot leave later
    // tests running in the demo folder.
    ASSERT_EQ(chdir(cwd), 0);
    std::free(cwd);
    ASSERT_NE(db, nullptr);
    EXPECT_STREQ(db->sName, "data.in7");
    EXPECT_EQ(db->cT, 159);
    EXPECT_EQ(db->cVar, 4);
    EXPECT_EQ(db->sample.frequency, 4);
    // Year and period packed into one number: 1992(3). With 159 quarters the data start in
    // 1953(1).
    EXPECT_EQ(db->sample.year2 * 10 + db->sample.period2, 19923);
    EXPECT_STREQ(db->asVarNames[3], "OUTPUT");
    // The values of make_demo.py: base + slope t + wave sin(pi t / 2 + k).
    EXPECT_EQ(db->mData[0][0], 880.0);
    // For t = 158 this is 1100 + 316 + 5 sin(79 pi + 3), about 1415.2944. Both sides are rounded
    // to four decimals, which is what lets the test ask for exact equality.
    EXPECT_EQ(db->mData[3][158], std::round((1100.0 + 2.0 * 158 + 5.0 * std::sin(M_PI * 158 / 2 + 3)) * 1e4) / 1e4);
    EXPECT_FALSE(DbIsModified(db));
    EXPECT_TRUE(messages().empty());
    // Elsewhere the data file is missing: no database is left behind.
    EXPECT_EQ(DbQuickLoadDemo(), nullptr);
    // The second call failed, and the database from the first one is still found under the shared
    // name.
    EXPECT_EQ(DbLocate("data.in7", 0), db);
}
