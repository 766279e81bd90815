// Databases: the table of open databases, the default name, and the
// variables of a database (adding, deleting, names, lags, order, types).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_test_util.h"
#include "yvsort.h"
#include "yvstring.h"

using yvtest::DataLayerTest;

namespace {

// Gives the names in order, so one comparison checks both content and position. A null name is
// replaced by a marker because a std::string cannot be built from a null pointer.
std::vector<std::string> namesOf(const Database *db)
{
    std::vector<std::string> names;
    for (int i = 0; i < db->cVar; ++i)
        names.push_back(db->asVarNames[i] ? db->asVarNames[i] : "(null)");
    return names;
}

using Names = std::vector<std::string>;

} // namespace

class DataDatabase : public DataLayerTest { };

// Follows the default through opening, closing and renaming, with three databases open at most.
TEST_F(DataDatabase, OpeningNamesTheDatabaseAndMakesItTheDefault)
{
    Database *first = DbOpen(nullptr, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->sName, "data1");
    EXPECT_STREQ(first->sFile, "data1");
    EXPECT_EQ(first->iId, 1);
    EXPECT_EQ(first->cVarMax, 256);
    EXPECT_EQ(first->cT, 10);
    EXPECT_EQ(first->sample.year1, 1996);
    EXPECT_EQ(first->sample.frequency, 1);
    EXPECT_EQ(first->fUndo, 0);
    // The part after the last slash becomes the name, while sFile keeps the whole path.
    Database *file = DbOpen("dir/File.in7", 4);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->sName, "File.in7");
    EXPECT_STREQ(file->sFile, "dir/File.in7");
    EXPECT_STREQ(SGetDefaultDb(), "File.in7");
    // A path that ends in a slash leaves no name, so a numbered one is used; this is the third
    // database, hence data3.
    Database *folder = DbOpen("some/dir/", 0);
    ASSERT_NE(folder, nullptr);
    EXPECT_STREQ(folder->sName, "data3");
    EXPECT_STREQ(folder->sFile, "some/dir/");
    DbClose(folder);
    EXPECT_STREQ(SGetDefaultDb(), "File.in7");
    // Names clash regardless of case and folder: "other/file.IN7" meets the open File.in7, and
    // "DATA1" meets data1.
    EXPECT_EQ(DbOpen("other/file.IN7", 0), nullptr);
    EXPECT_EQ(DbOpen("DATA1", 0), nullptr);
    EXPECT_EQ(
        messages(),
        (Names{"Error: Database with this name already exists", "Error: Database with this name already exists"}));
    // The lookup ignores case too. Its second argument decides whether a failure is reported, so
    // the message count stays at 2 until the call with 1.
    EXPECT_EQ(DbLocate("FILE.in7", 0), file);
    EXPECT_EQ(DbLocate("none", 0), nullptr);
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(DbLocate("none", 1), nullptr);
    EXPECT_EQ(messages().back(), "Error: Database not found");

    DbRename(file, "new/Place.csv");
    EXPECT_STREQ(file->sName, "Place.csv");
    EXPECT_STREQ(file->sFile, "new/Place.csv");
    // With the default moved to another database, the next lines can show whether renaming changes
    // it.
    SetDefaultDb("data1");
    DbRename(file, "new/Place.csv"); // unchanged: the default stays
    EXPECT_STREQ(SGetDefaultDb(), "data1");
    SetDefaultDb(nullptr);
    EXPECT_EQ(SGetDefaultDb(), nullptr);
}

// Fills the table to the last slot, then checks the refusal, the reuse of slots and the walk over
// the open databases.
TEST_F(DataDatabase, TheTableHoldsOneHundred)
{
    std::vector<Database *> open;
    for (int k = 0; k < DB_TABLE_SIZE; ++k) {
        Database *db = DbOpen(nullptr, 1);
        ASSERT_NE(db, nullptr) << k;
        open.push_back(db);
    }
    EXPECT_STREQ(open.back()->sName, "data100");
    EXPECT_EQ(DbOpen("one more", 0), nullptr);
    EXPECT_EQ(messages(), Names{"Error: Cannot create database"});

    // Closing the default makes the open database in the highest slot the
    // default; a freed slot is used again.
    DbClose(open[99]);
    EXPECT_STREQ(SGetDefaultDb(), "data99");
    // The default sits in slot 98 at this point, so closing slot 5 leaves it alone.
    DbClose(open[5]);
    EXPECT_STREQ(SGetDefaultDb(), "data99");
    // Slots 5 and 99 are both free. The lower one is taken, and the default name is the slot
    // number plus one, which gives data6.
    Database *again = DbOpen(nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->sName, "data6");

    // 100 opened, 2 closed and 1 opened again leave 99. The walk keeps its position inside the
    // data layer, as DbGetNext takes no argument.
    int count = 0;
    for (Database *db = DbGetFirst(); db != nullptr; db = DbGetNext())
        ++count;
    EXPECT_EQ(count, 99);

    // DbAlloc makes a database outside the table. DbClose only reports that it cannot find it and
    // does not release it, so DbFree is still needed.
    Database *loose = DbAlloc(3);
    DbClose(loose);
    EXPECT_EQ(messages().back(), "Error: Database not found");
    DbFree(loose);
}

TEST_F(DataDatabase, AddedVariablesHaveDefaultNamesAndMissingValues)
{
    Database *db = DbOpen("d", 2);
    // Static because a lambda without captures can still use it, and only such a lambda converts
    // to a plain function pointer. It is cleared next, since it outlives one run of the test.
    static std::vector<int> seenFlags;
    seenFlags.clear();
    SetDbNotify([](Database *changed) {
        for (int i = 0; i < changed->cVar; ++i)
            seenFlags.push_back(changed->aiVarFlags[i]);
    });
    // Returns the index of the first variable added: 0 here, 3 for the second call, and -1 when
    // nothing is to be added.
    EXPECT_EQ(IDbAdd(db, 3), 0);
    EXPECT_EQ(namesOf(db), (Names{"Var1", "Var2", "Var3"}));
    // The 2 passed to DbOpen comes on top of the usual 256.
    EXPECT_EQ(db->cVarMax, 0 + 256 + 2);
    // The new flag is visible only during the notification, so it has to be recorded there.
    EXPECT_EQ(seenFlags, (std::vector<int>{DB_FLAG_NEW, DB_FLAG_NEW, DB_FLAG_NEW}));
    EXPECT_EQ(db->aiVarFlags[0], 0); // cleared after the notification
    for (int i = 0; i < 3; ++i)
        for (int t = 0; t < db->cT; ++t)
            EXPECT_TRUE(IsDbMissing(db->mData[i][t]));
    EXPECT_EQ(IDbAdd(db, 2), 3);
    EXPECT_EQ(namesOf(db).back(), "Var5");
    EXPECT_EQ(IDbAdd(db, 0), -1);
    EXPECT_TRUE(DbIsModified(db));
}

// Covers trimming, clashes and the length limit, both when adding and when renaming.
TEST_F(DataDatabase, NamesAreCleanedAndMustDiffer)
{
    Database *db = openWith("d", {"A", "  B\t\n", "C"});
    EXPECT_EQ(namesOf(db), (Names{"A", "B", "C"}));
    // An existing name is not an error here: its index is returned and nothing is added. A name
    // that is blank after trimming gives -1.
    EXPECT_EQ(IDbPutVar(db, "B"), 1);
    EXPECT_EQ(IDbPutVar(db, "b"), 3); // names of variables are case-sensitive
    EXPECT_EQ(IDbPutVar(db, "  "), -1);
    // The last argument decides whether the clash is reported; the rename is refused either way.
    EXPECT_EQ(FDbRenameVar(db, 0, "B", 1), 0);
    EXPECT_EQ(messages(), Names{"Error: already exists, use a different name B"});
    EXPECT_EQ(FDbRenameVar(db, 0, "B", 0), 0);
    EXPECT_EQ(messages().size(), 1u);
    // A variable does not clash with its own name.
    EXPECT_EQ(FDbRenameVar(db, 0, "A", 1), 1);
    EXPECT_EQ(FDbRenameVar(db, 0, "", 1), 0);
    EXPECT_EQ(FDbRenameVar(db, 9, "Z", 1), 0);
    const std::string longName(200, 'L');
    EXPECT_EQ(FDbRenameVar(db, 0, longName.c_str(), 1), 1);
    EXPECT_EQ(std::string(db->asVarNames[0]), std::string(64, 'L'));
    // The name looked up is cut to 64 characters as well, so the long form finds variable 0 again
    // and adds no second one.
    EXPECT_EQ(IDbPutVar(db, longName.c_str()), 0);
    EXPECT_EQ(IDbFindVar(db, "C"), 2);
    EXPECT_EQ(IDbFindVar(db, "c"), -1);
}

TEST_F(DataDatabase, ProtectedVariablesStay)
{
    Database *db = openWith("d", {"A", "B"});
    db->aiVarFlags[0] |= DB_FLAG_PROTECTED;
    EXPECT_EQ(FDbVarIsProtected(db, 0), 1);
    EXPECT_EQ(FDbVarIsProtected(db, 1), 0);
    // An index out of range and a null database count as protected, so a caller that asks first
    // will leave them alone.
    EXPECT_EQ(FDbVarIsProtected(db, 2), 1);
    EXPECT_EQ(FDbVarIsProtected(nullptr, 0), 1);
    DbDel(db, 0);
    EXPECT_EQ(messages(), Names{"Error: cannot be deleted A"});
    DbDel(db, 1);
    DbDel(db, 7);
    EXPECT_EQ(namesOf(db), Names{"A"});
}

// The lag returned is the one asked for minus the one in the name found: INC_3 finds INC_1 with
// lag 2, and INC finds it with lag -1.
TEST_F(DataDatabase, LookupWithLags)
{
    Database *cons = openWith("one", {"CONS", "INC_1"});
    struct Case {
        Database *db;
        const char *name;
        int withLag, index, lag;
    };
    Database *lagged = openWith("two", {"CONS_1"});
    Database *both = openWith("three", {"X_2", "X_1", "X_-3"});
    // Among several candidates the one whose own lag is nearest zero wins: X_4 is served by X_1
    // with lag 3, although X_2 would need only 2.
    const Case cases[] = {
        {cons, "CONS_1", 1, 0, 1},  {cons, "CONS", 1, 0, 0},     {cons, "INC_3", 1, 1, 2},   {cons, "INC", 1, 1, -1},
        {cons, "CONS_1", 0, -1, 0}, {lagged, "CONS_1", 1, 0, 0}, {lagged, "CONS", 1, 0, -1}, {both, "X_1", 1, 1, 0},
        {both, "X_4", 1, 1, 3},     {cons, "NONE_1", 1, -1, 1},
    };
    for (const Case &c : cases) {
        // The preset 77 shows that the lag is written in every case, failed lookups included.
        int lag = 77;
        EXPECT_EQ(IDbGetVariable(c.db, c.name, c.withLag, &lag), c.index) << c.name;
        EXPECT_EQ(lag, c.lag) << c.name;
    }
    EXPECT_EQ(messages(),
              (Names{"Error: CONS_1 not found in database one", "Error: NONE_1 not found in database one"}));
    // A variable named exactly as asked that is not the nearest lag.
    Database *clash = openWith("four", {"Y_3", "Y", "Y_1"});
    // Emptied so that the checks below see only the messages of the calls that follow.
    messages().clear();
    int lag = 0;
    // The unlagged Y is preferred even to the exact name Y_3, and without a warning.
    EXPECT_EQ(IDbGetVariable(clash, "Y_3", 1, &lag), 1);
    EXPECT_EQ(lag, 3);
    EXPECT_TRUE(messages().empty());
    Database *near = openWith("five", {"Z_5", "Z_1"});
    // Here the exact name loses to another lagged variable, Z_1 with 5 - 1 = 4, and this does give
    // a warning.
    EXPECT_EQ(IDbGetVariable(near, "Z_5", 1, &lag), 1);
    EXPECT_EQ(lag, 4);
    EXPECT_EQ(messages(), Names{"Warning: More than one match for Z_5 found, using Z_1 with lag 4"});
}

TEST_F(DataDatabase, MovingAndSwappingCarryEverything)
{
    Database *db = openWith("d", {"A", "B", "C"});
    db->aiVarFlags[0] = DB_FLAG_PROTECTED;
    FDbSetVarComment(db, 0, "first");
    db->mData[0][0] = 1;
    // Takes A out and puts it in at position 2, so B and C each move up one place. Its flag,
    // comment and data must go with it.
    DbMove(db, 0, 2);
    EXPECT_EQ(namesOf(db), (Names{"B", "C", "A"}));
    EXPECT_EQ(db->aiVarFlags[2], DB_FLAG_PROTECTED);
    EXPECT_STREQ(db->asVarComments[2], "first");
    EXPECT_EQ(db->mData[2][0], 1);
    DbMove(db, 2, 0);
    EXPECT_EQ(namesOf(db), (Names{"A", "B", "C"}));
    // Unlike a move, a swap leaves the variable in between where it is.
    DbSwap(db, 0, 2);
    EXPECT_EQ(namesOf(db), (Names{"C", "B", "A"}));
    EXPECT_EQ(db->mData[2][0], 1);
    // Equal positions and a target out of range both leave the order as it was.
    DbSwap(db, 1, 1);
    DbMove(db, 0, 5);
    EXPECT_EQ(namesOf(db), (Names{"C", "B", "A"}));
}

TEST_F(DataDatabase, CommentsAndTypes)
{
    Database *db = openWith("d", {"A", "B"});
    EXPECT_EQ(FDbSetVarComment(db, 0, "note"), 1);
    // Setting the same comment twice succeeds both times.
    EXPECT_EQ(FDbSetVarComment(db, 0, "note"), 1);
    EXPECT_EQ(FDbSetVarComment(db, 5, "note"), 0);
    // Null removes the comment and also counts as success.
    EXPECT_EQ(FDbSetVarComment(db, 0, nullptr), 1);
    EXPECT_EQ(db->asVarComments[0], nullptr);
    EXPECT_EQ(FDbSetDbComment(db, "whole"), 1);
    EXPECT_STREQ(db->sComment, "whole");

    // Choosing the plain type for a fresh variable returns 0, and so does an index out of range.
    EXPECT_EQ(DbSetVarType(db, 0, DB_VAR_PLAIN, nullptr, 0), 0);
    EXPECT_EQ(DbSetVarType(db, 9, DB_VAR_DATE, nullptr, 0), 0);
    EXPECT_EQ(DbSetVarType(db, 0, DB_VAR_DATE, nullptr, 0), 1);
    EXPECT_EQ(DbGetVarType(db, 0), DB_VAR_DATE);
    // The check on the returned pointer shows that the database keeps this very array and no copy.
    // It is therefore built with the library's own allocators and not freed here.
    char **labels = StrTabAlloc(2);
    labels[0] = StrDup("No");
    labels[1] = StrDup("Yes");
    EXPECT_EQ(DbSetVarType(db, 1, DB_VAR_CHOICE, labels, 2), 1);
    EXPECT_EQ(DbGetVarTypeChoices(db, 1), labels);
    EXPECT_EQ(DbGetVarTypeChoiceCount(db, 1), 2);
    EXPECT_EQ(DbGetVarTypeChoices(db, 0), nullptr);
    EXPECT_EQ(DbGetVarTypeChoiceCount(db, 0), 0);
    EXPECT_EQ(DbGetVarType(db, 7), 0);
}

TEST_F(DataDatabase, SortingReordersEveryVariable)
{
    Database *db = openWith("d", {"K", "V"});
    const double m = DMisNaN();
    const double key[] = {3, 1, m, 2, 5, 4, 0, 9, 8, 7};
    for (int t = 0; t < 10; ++t) {
        db->mData[0][t] = key[t];
        // V holds the original row number, so after sorting it tells where each row came from.
        db->mData[1][t] = t;
    }
    // The missing key goes first. It stood in row 2, so V starts with 2; key 0 follows from row 6,
    // then key 1 from row 1.
    DbSortAllBy(db, 0);
    EXPECT_TRUE(IsDbMissing(db->mData[0][0]));
    const double sortedKey[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
    const double values[] = {6, 1, 3, 0, 5, 4, 9, 8, 7};
    // Starts at 1 because the missing value in row 0 cannot be compared for equality.
    for (int t = 1; t < 10; ++t) {
        EXPECT_EQ(db->mData[0][t], sortedKey[t - 1]);
        EXPECT_EQ(db->mData[1][t], values[t - 1]);
    }
    EXPECT_EQ(db->mData[1][0], 2);
}

TEST_F(DataDatabase, DuplicatesShareVectorsByLease)
{
    Database *db = openWith("d", {"A", "B"});
    FDbSetVarComment(db, 1, "c");
    db->aiVarFlags[1] = DB_FLAG_PROTECTED;
    Database *copy = DbDup(db);
    ASSERT_NE(copy, nullptr);
    // The duplicate has no place in the table of open databases, so it is released with DbFree and
    // not with DbClose.
    EXPECT_EQ(copy->iId, 0);
    EXPECT_EQ(copy->cVarMax, db->cVarMax);
    EXPECT_EQ(namesOf(copy), (Names{"A", "B"}));
    EXPECT_STREQ(copy->asVarComments[1], "c");
    EXPECT_EQ(copy->aiVarFlags[1], DB_FLAG_PROTECTED);
    EXPECT_EQ(copy->ahVar[0], db->ahVar[0]);
    EXPECT_EQ(db->ahVar[0]->cLeases, 2);
    // A write through the value functions copies the shared vector first.
    DbSetValue(db, 5, 0, 0);
    EXPECT_NE(copy->ahVar[0], db->ahVar[0]);
    // The write splits the pair: each database now holds its own vector for A with one lease, and
    // only db sees the 5.
    EXPECT_EQ(db->ahVar[0]->cLeases, 1);
    EXPECT_EQ(copy->ahVar[0]->cLeases, 1);
    EXPECT_TRUE(IsDbMissing(copy->mData[0][0]));
    EXPECT_EQ(db->mData[0][0], 5);
    DbFree(copy);
    // B was never written and was still shared, so freeing the duplicate takes its leases from 2
    // to 1.
    EXPECT_EQ(db->ahVar[1]->cLeases, 1);
}

// Being dated takes more than the type: the date variable must also have a value in every
// observation. The new variable is all missing at first, and later one gap at the end is enough to
// lose the status.
TEST_F(DataDatabase, DatedDatabases)
{
    Database *db = openWith("d", {"Date", "X"});
    EXPECT_FALSE(FDbIsDated(db));
    DbSetVarType(db, 0, DB_VAR_DATE, nullptr, 0);
    EXPECT_FALSE(FDbIsDated(db));
    for (int t = 0; t < db->cT; ++t)
        db->mData[0][t] = 2459000 + t;
    EXPECT_TRUE(FDbIsDated(db));
    db->mData[0][9] = DMisNaN();
    EXPECT_FALSE(FDbIsDated(db));
}

namespace {

// The script for the two prompt functions below: answers are used up from the front, and every
// question is recorded in order.
std::vector<std::string> s_answers;
int s_yesNoAnswer;
std::vector<std::string> s_questions;

// Records the prompt together with the suggestion found in the buffer, then overwrites the buffer
// with the next answer. Running out of answers returns 0, which acts as a cancelled prompt. The
// size passed on leaves room for maxLength characters and the terminator.
int answerString(const char *prompt, char *buffer, int maxLength, int)
{
    s_questions.push_back(std::string(prompt) + " [" + buffer + "]");
    if (s_answers.empty())
        return 0;
    std::snprintf(buffer, static_cast<size_t>(maxLength) + 1, "%s", s_answers.front().c_str());
    s_answers.erase(s_answers.begin());
    return 1;
}

int answerNoYes(const char *question)
{
    s_questions.push_back(question);
    return s_yesNoAnswer;
}

} // namespace

TEST_F(DataDatabase, AddingAVariableAsksForItsName)
{
    Database *db = openWith("d", {"A", "B"});
    EXPECT_EQ(IDbAddVar(db, "New"), -1); // the host's prompts answer no
    EXPECT_EQ(db->cVar, 2);

    SetDataPrompts(nullptr, answerNoYes, answerString);
    s_questions.clear();
    s_answers = {"B", "", "C"};
    s_yesNoAnswer = 0;
    // The suggestion is trimmed to "New". The answer B exists and overwriting is declined, so the
    // prompt returns with B; the empty answer makes it return once more with an empty suggestion;
    // C is free and becomes variable 2.
    EXPECT_EQ(IDbAddVar(db, " New "), 2);
    EXPECT_EQ(namesOf(db), (Names{"A", "B", "C"}));
    EXPECT_EQ(s_questions,
              (Names{"Enter name for new variable [New]", "Overwrite existing B?", "Enter name for new variable [B]",
                     "Enter name for new variable []"}));
    s_answers = {"A"};
    s_yesNoAnswer = 1;
    // Agreeing to overwrite returns the index of the existing variable, here A at 0.
    EXPECT_EQ(IDbAddVar(db, "x"), 0);
    // A host that keeps refusing is asked a bounded number of times.
    s_answers.assign(500, "A");
    s_yesNoAnswer = 0;
    EXPECT_EQ(IDbAddVar(db, "x"), -1);
}
