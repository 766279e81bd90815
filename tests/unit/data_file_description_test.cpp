// Data-file descriptions and the ".in7"/".bn7" pair: entries, groups and
// selection, the description's lines, comments and labels, the ".bn7"
// blocks and their offsets, and round trips through the drivers.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "data_file_test_util.h"
#include "yvstring.h"

using yvtest::DataFileTest;

namespace {

using Names = std::vector<std::string>;

// Replaces the time of writing, which differs from run to run, with fixed words so that a whole
// description can be compared exactly.
std::string masked(const std::string &text)
{
    return std::regex_replace(text, std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)"), "DATE TIME");
}

// The hundreds show the variable and the units the observation, so a misplaced value can be
// recognized: rising(1, 3) is 203.25.
double rising(int i, int t) { return (i + 1) * 100 + t + 0.25; }

} // namespace

class DataFileDescription : public DataFileTest { };

TEST_F(DataFileDescription, EntriesGroupsSelectionAndSample)
{
    // No such file exists. The type comes from the extension alone, and the frequency starts at 1.
    DataFileInfo *info = InfAlloc("x.in7");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->iType, DATA_IN7);
    EXPECT_EQ(info->sample.frequency, 1);
    DataFileIndexEntry *a = IdxAppend(info, "A");
    DataFileIndexEntry *b = IdxAppend(info, "B");
    // Appending a name a second time marks the earlier entry as the duplicate, so the later one
    // counts.
    DataFileIndexEntry *a2 = IdxAppend(info, "A");
    DataFileIndexEntry *q = IdxAppend(info, "Q");
    EXPECT_EQ(a->iFlags, IDX_DUPLICATE);
    EXPECT_EQ(a2->iFlags, 0);
    EXPECT_EQ(FSetProject("one", info, a), 1);
    EXPECT_EQ(FSetProject("two", info, b), 1);
    // A known group name is reused, so the second "A" joins group 0 and no new group is made.
    EXPECT_EQ(FSetProject("one", info, a2), 1);
    EXPECT_EQ(b->iGroup, 1);
    EXPECT_EQ(a2->iGroup, 0);
    // Fills the remaining places in the group table. The same entry moves from group to group,
    // because only the names take up room.
    for (int g = 2; g < DATA_GROUP_MAX; ++g) {
        std::string name = "g" + std::to_string(g);
        EXPECT_EQ(FSetProject(name.c_str(), info, q), 1);
    }
    // With the table full the call returns 0 and puts the entry in group 0, which is why Q is
    // selected together with "one" below.
    EXPECT_EQ(FSetProject("eleventh", info, q), 0);
    EXPECT_EQ(q->iGroup, 0);
    SelectProject(info, 0);
    EXPECT_EQ(info->cVar, 2); // the second A and Q; the first A is hidden
    EXPECT_FALSE(a->iFlags & IDX_SELECTED);
    EXPECT_TRUE(a2->iFlags & IDX_SELECTED);

    a2->sample = SampleRecord{1990, 3, 1991, 2, 4};
    q->sample = SampleRecord{1989, 4, 1990, 4, 4};
    IdxAppend(info, "M")->sample = SampleRecord{1990, 1, 1990, 1, 12};
    // -1 selects entries of all groups. B is taken out again by hand because it was given no
    // sample here.
    SelectProject(info, -1);
    b->iFlags &= ~IDX_SELECTED;
    // The result is the length of the span that covers the selected samples: one quarter of 1989,
    // four of 1990 and two of 1991. The monthly entry cannot join a quarterly sample and is
    // dropped with a warning.
    EXPECT_EQ(InfSample(info), 7); // 1989(4) .. 1991(2)
    EXPECT_EQ(info->sample.year1, 1989);
    EXPECT_EQ(info->sample.period1, 4);
    EXPECT_EQ(info->sample.year2, 1991);
    EXPECT_EQ(info->sample.period2, 2);
    EXPECT_EQ(messages(), (Names{"Warning: Frequency inconsistency, M dropped"}));
    InfFree(info);
    InfFree(nullptr);
}

TEST_F(DataFileDescription, RoundTripWritesTheExactDescriptionAndBlocks)
{
    Database *db = makeDb(SampleRecord{1990, 1, 1991, 4, 4}, {"A", "my var", "K"}, rising);
    FDbSetDbComment(db, "first line\nsecond line");
    FDbSetVarComment(db, 0, "about A");
    char **labels = StrTabAlloc(20);
    for (int k = 0; k < 20; ++k) {
        char text[16];
        // Ten characters a label, or eleven with the "|" in front, which decides where the
        // description breaks its label lines.
        std::snprintf(text, sizeof text, "label%05d", k);
        labels[k] = StrDup(text);
    }
    DbSetVarType(db, 2, DB_VAR_CHOICE, labels, 20);
    // The values run through 0, 1 and 2 and serve as choice numbers; observation 4 holds 4 % 3 =
    // 1, checked after loading.
    for (int t = 0; t < db->cT; ++t)
        db->mData[2][t] = t % 3;
    db->mData[0][3] = DMisNaN();

    ASSERT_EQ(SaveData(db, path("set").c_str(), DATA_IN7, nullptr, 0, nullptr, 0, 0), 1);
    std::string labelLine1, labelLine2;
    // Thirteen labels, 143 characters, go on the first line, and the other seven continue on a
    // second line that starts with "|" again.
    for (int k = 0; k < 13; ++k)
        labelLine1 += "|label" + std::string(5 - std::to_string(k).size(), '0') + std::to_string(k);
    for (int k = 13; k < 20; ++k)
        labelLine2 += "|label000" + std::to_string(k);
    // The number after the frequency is the offset of the first value, past the 32 bytes of the
    // block's own header. Blocks are 32 + 64 = 96 bytes long, which gives 32, 128 and 224.
    EXPECT_EQ(masked(read("set.in7")),
              "kivrel 700\n"
              "data set.bn7\n"
              ";first line\n"
              ";second line\n"
              ">A            1990  1 1991  4  4 32          set DATE TIME\n"
              ";about A\n"
              ">my_var       1990  1 1991  4  4 128          set DATE TIME\n"
              ">K            1990  1 1991  4  4 224          set DATE TIME choice[20]\n" +
                  labelLine1 + "\n" + labelLine2 + "\n");
    // Blocks: 32 bytes each, then 8 values; the block's fields are exact.
    const std::string bn7 = read("set.bn7");
    ASSERT_EQ(bn7.size(), 3u * (32 + 8 * 8));
    const std::string block = bn7.substr(96, 32);
    EXPECT_EQ(block.substr(0, 12), le32(0x0BF8BCCA) + le32(0x5551DB7E) + le32(8));
    // The block keeps the blank in the name. The description has to write "my_var", since blanks
    // separate its fields, and that is also the name that comes back.
    EXPECT_EQ(block.substr(12, 12), std::string("my var\0\0\0\0\0\0", 12));
    // Three little-endian numbers: frequency 4, period 1 and year 0x07C6, which is 1990.
    EXPECT_EQ(block.substr(24, 8), std::string("\x04\x00\x01\x00\xc6\x07\x00\x00", 8));

    int type = 1;
    Database *back = DbQuickLoadData(path("set.in7").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(type, DATA_IN7);
    EXPECT_EQ(back->cVar, 3);
    EXPECT_EQ(back->cT, 8);
    EXPECT_EQ(back->sample.frequency, 4);
    // Comments return with a newline after their last line, even if they were set without one.
    EXPECT_STREQ(back->sComment, "first line\nsecond line\n");
    EXPECT_STREQ(back->asVarNames[1], "my_var");
    EXPECT_STREQ(back->asVarComments[0], "about A\n");
    EXPECT_TRUE(IsDbMissing(back->mData[0][3]));
    for (int i = 0; i < 2; ++i)
        for (int t = 0; t < 8; ++t)
            if (!(i == 0 && t == 3)) {
                EXPECT_EQ(back->mData[i][t], rising(i, t));
            }
    ASSERT_EQ(back->aVarType[2].iKind, DB_VAR_CHOICE);
    ASSERT_EQ(back->aVarType[2].cChoices, 20);
    EXPECT_STREQ(back->aVarType[2].asChoices[19], "label00019");
    EXPECT_EQ(back->mData[2][4], 1);
    EXPECT_FALSE(DbIsModified(back));
    // The index into the messages is evaluated only if the expectation fails, and then there is at
    // least one message.
    EXPECT_TRUE(messages().empty()) << messages()[0];
}

TEST_F(DataFileDescription, AVariableWithoutObservationsIsLeftOut)
{
    Database *db = makeDb(SampleRecord{2000, 1, 2003, 1, 1}, {"A", "B"}, rising);
    DataFileInfo *info = InfAlloc(path("part.in7").c_str());
    SetExtension(info->sDataFile, info->sFile, ".bn7");
    DbToInf(db, info);
    // This sample ends before the database starts in 2000, so A has nothing to write. It gets the
    // offset -1 and no line, and B's values start at 32 as if it were the first variable.
    info->pIdx->sample = SampleRecord{1990, 1, 1995, 1, 1};
    // The data file has to be saved first, because that sets the offsets which the description
    // then writes.
    ASSERT_EQ(FSaveDataFile(info, db, 0, 0), 1);
    ASSERT_EQ(FSaveInfFile(info, 0, 0), 1);
    EXPECT_EQ(info->pIdx->lOffset, -1);
    EXPECT_EQ(masked(read("part.in7")),
              "kivrel 700\ndata part.bn7\n>B            2000  1 2003  1  1 32         "
              "part DATE TIME\n");
    // Appending writes variable lines only.
    info->pIdx->iFlags |= IDX_SELECTED;
    // A made-up offset shows that the description writes what the entry says. With B deselected,
    // the appended text holds the line for A alone.
    info->pIdx->lOffset = 7;
    info->pIdx->pNext->iFlags &= ~IDX_SELECTED;
    ASSERT_EQ(FSaveInfFile(info, 1, 0), 1);
    const std::string text = masked(read("part.in7"));
    EXPECT_EQ(text.substr(text.find("\n>A") + 1), ">A            1990  1 1995  1  1 7         part DATE TIME\n");
    InfFree(info);
}

TEST_F(DataFileDescription, ReadingTakesWhatTheLinesSay)
{
    write("odd.in7",
          "KIVREL 700\n"
          "; a comment before the data line\n"
          "\n"
          "Data odd.bn7\n"
          ";set comment\n"
          ">nospace\n"
          ">X 1990 1 1990 4 4 32 grp 01-01-2000 10:00:00 choice[3]\n"
          ";x comment\n"
          "|one|two\n"
          "|three|four\n"
          "-Gone 1990 1 1990 4 4 64\n"
          ">X 1990 1 1990 4 4 96 other 01-01-2000 10:00:00 date\n"
          "garbage line\n"
          ">Y 1991 2 1992 1 4 128\n");
    DataFileInfo *info = InfAlloc(path("odd").c_str());
    // The last argument decides about lines that start with "-": 1 keeps them as excluded entries,
    // 0 leaves them out. The missing extension has been added by the time the call returns.
    ASSERT_EQ(FReadInfFile(info, 1, 1), 1);
    EXPECT_EQ(std::string(info->sFile), path("odd.in7"));
    EXPECT_EQ(std::string(info->sDataFile), path("odd.bn7"));
    // The comment above the data line is not part of the set comment.
    EXPECT_STREQ(info->sComment, "set comment\n");
    // X, Gone, the second X and Y. The line ">nospace" has no sample and the garbage line no known
    // start, so neither makes an entry.
    EXPECT_EQ(info->cVar, 4);
    DataFileIndexEntry *x = info->pIdx;
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->sName, "X");
    EXPECT_EQ(x->iFlags, IDX_DUPLICATE);
    EXPECT_EQ(x->iKind, DB_VAR_CHOICE);
    // The count in "choice[3]" limits the labels, which may spread over several lines; the fourth
    // one is dropped.
    ASSERT_EQ(x->cLabels, 3);
    EXPECT_STREQ(x->asLabels[0], "one");
    EXPECT_STREQ(x->asLabels[2], "three");
    EXPECT_STREQ(x->sComment, "x comment\n");
    EXPECT_STREQ(x->sDate, "01-01-2000");
    EXPECT_EQ(x->lOffset, 32);
    DataFileIndexEntry *gone = x->pNext;
    EXPECT_STREQ(gone->sName, "Gone");
    EXPECT_EQ(gone->iFlags, IDX_EXCLUDED);
    EXPECT_EQ(gone->pNext->iKind, DB_VAR_DATE);
    EXPECT_EQ(gone->pNext->iGroup, 2); // the "-" line had the empty group
    EXPECT_STREQ(info->asGroup[2], "other");
    EXPECT_EQ(gone->pNext->pNext->sample.period1, 2);
    InfFree(info);

    info = InfAlloc(path("odd.in7").c_str());
    ASSERT_EQ(FReadInfFile(info, 1, 0), 1);
    EXPECT_EQ(info->cVar, 3); // the "-" line is skipped
    InfFree(info);

    // The first text lacks the opening keyword; the second has a variable line before any data
    // line. Both reads must return 0 with exactly one message.
    struct Bad {
        const char *text;
        const char *message;
    } cases[] = {{"version 700\ndata x\n", "Error: This is not a valid .IN7 file"},
                 {"kivrel 700\n>A 1 1 1 1 1 32\n", "Error: Data description not found"}};
    for (const Bad &c : cases) {
        messages().clear();
        write("bad.in7", c.text);
        info = InfAlloc(path("bad.in7").c_str());
        EXPECT_EQ(FReadInfFile(info, 1, 0), 0);
        EXPECT_EQ(messages(), (Names{c.message}));
        InfFree(info);
    }
}

TEST_F(DataFileDescription, LinesCommentsAndLongLines)
{
    write("lines.txt", std::string(600, 'x') + "\nKivrel\r\n\n|a\n");
    FILE *f = std::fopen(path("lines.txt").c_str(), "rb");
    char line[kKeylineSize];
    // A long line is cut to 511 characters and a newline, and the rest is thrown away so that the
    // next call starts on a fresh line. The last argument, 1, asks for the warning about an
    // unexpected line.
    EXPECT_EQ(iGetKeyline(f, line, 1), KEY_UNKNOWN);
    EXPECT_EQ(std::strlen(line), 512u);
    EXPECT_EQ(line[511], '\n');
    EXPECT_EQ(messages(), (Names{"Warning: Line too long, rest of line skipped", "Warning: Unexpected line found"}));
    // The keyword is recognized in any mix of case and before a "\r\n" ending.
    EXPECT_EQ(iGetKeyline(f, line, 0), KEY_HEADER);
    EXPECT_EQ(iGetKeyline(f, line, 0), KEY_EMPTY);
    EXPECT_EQ(iGetKeyline(f, line, 0), KEY_LABELS);
    EXPECT_EQ(iGetKeyline(f, line, 0), -1);
    std::fclose(f);

    f = std::fopen(path("comment.txt").c_str(), "wb");
    // Each line gets a ";" and a newline and loses its "\r". A ";" already there is not doubled,
    // and an empty comment writes nothing at all.
    writeComment(f, "two\r\nlines");
    writeComment(f, ";kept\n");
    writeComment(f, "");
    std::fclose(f);
    EXPECT_EQ(read("comment.txt"), ";two\n;lines\n;kept\n");
    write("comment.txt", "\n  ;two\n;lines\n>A");
    f = std::fopen(path("comment.txt").c_str(), "rb");
    // Leading blank lines and blanks are skipped and the ";" removed. Reading stops at the first
    // line that is no comment, with its ">" left in the stream for the next reader. The caller
    // frees the text.
    char *text = sGetComment(f);
    EXPECT_STREQ(text, "two\nlines\n");
    EXPECT_EQ(std::fgetc(f), '>');
    std::free(text);
    std::fclose(f);
}

TEST_F(DataFileDescription, DerivedNamesFallBackToTheGivenCase)
{
    Database *db = makeDb(SampleRecord{2000, 1, 2001, 1, 1}, {"A"}, rising);
    ASSERT_EQ(SaveData(db, path("lower.in7").c_str(), DATA_IN7, nullptr, 0, nullptr, 0, 0), 1);
    // After the renaming the description still names "lower.bn7", which is gone. The load can
    // succeed only by deriving the data file from the name it was given, with the extension in
    // capitals.
    ASSERT_EQ(std::rename(path("lower.in7").c_str(), path("UPPER.IN7").c_str()), 0);
    ASSERT_EQ(std::rename(path("lower.bn7").c_str(), path("UPPER.BN7").c_str()), 0);
    int type = 0;
    Database *back = DbQuickLoadData(path("UPPER.IN7").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mData[0][1], rising(0, 1));
}

TEST_F(DataFileDescription, ADescriptionOfAnAsciiDataFile)
{
    write("asc.in7", "kivrel 700\ndata asc.dat\n>A 2000 1 2002 1 1 0\n>SKIP 2000 1 2000 1 1 0\n>B 2001 1 2002 1 1 0\n");
    // The variables take their numbers in the order of the description, as many as their samples
    // need: three for A, one for SKIP and two for B.
    write("asc.dat", "1 2 3\n; the values of SKIP\n99\n4 x\n");
    int type = 1;
    Database *db = DbQuickLoadData(path("asc.in7").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->cVar, 3);
    EXPECT_EQ(db->cT, 3);
    EXPECT_EQ(db->mData[0][2], 3);
    EXPECT_EQ(db->mData[1][0], 99);
    // B starts in 2001, so its first observation is missing because of its sample and not because
    // of a word. Only the "x" is counted in the warning.
    EXPECT_TRUE(IsDbMissing(db->mData[2][0]));
    EXPECT_EQ(db->mData[2][1], 4);
    EXPECT_TRUE(IsDbMissing(db->mData[2][2])); // a word read as a missing value
    EXPECT_EQ(messages(), (std::vector<std::string>{"Warning: 1 words/symbols converted to missing values"}));
}
