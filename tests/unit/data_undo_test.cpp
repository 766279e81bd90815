// Undo and redo of database changes, batches, batch blocks, the change
// notification and the copy-on-write of vectors shared with undo steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_util.h"
#include "yvsort.h"

using yvtest::DataLayerTest;

namespace {

// The tests change a small database through the editing calls, go back with DbUndo or forward with
// DbRedoAll, and compare names, values and step counts. One DbUndo takes back a single step or a
// whole batch, while DbRedoAll brings back everything undone at once. The fixture resets the data
// layer around each test but not this counter of notifications, so a test that uses it sets it to
// 0 first.
int s_notified;
void countNotify(Database *) { ++s_notified; }

} // namespace

class DataUndo : public DataLayerTest {
protected:
    // A database with undo on and variables A, B, C holding 10 t + i.
    Database *make()
    {
        Database *db = openWith("u", {"A", "B", "C"});
        // The cells are written directly and before DbStartUndo, so filling them leaves no undo
        // step. Variable 1 at t = 4 holds 41, for example.
        for (int i = 0; i < db->cVar; ++i)
            for (int t = 0; t < db->cT; ++t)
                db->mData[i][t] = 10 * t + i;
        // Cleared before recording starts, so that undoing the first change can be seen to bring
        // the unmodified state back.
        DbSetModified(db, 0);
        DbStartUndo(db);
        return db;
    }
    static std::string names(const Database *db)
    {
        std::string s;
        for (int i = 0; i < db->cVar; ++i)
            s += std::string(i ? "," : "") + (db->asVarNames[i] ? db->asVarNames[i] : "(null)");
        return s;
    }
    // True when the variable called name stands at position i and still has the values make() gave
    // it. The expected column comes from the letter, so it works for A, B and C wherever they have
    // been moved.
    static bool original(const Database *db, int i, const char *name)
    {
        const int k = IDbFindVar(db, name);
        if (k != i)
            return false;
        const int column = name[0] - 'A';
        for (int t = 0; t < db->cT; ++t)
            if (db->mData[i][t] != 10 * t + column)
                return false;
        return true;
    }
};

TEST_F(DataUndo, RenamingTwiceAndUndoingTwice)
{
    Database *db = make();
    EXPECT_EQ(DbUndo(db), 0);
    EXPECT_EQ(DbUndoCount(db), 0);
    FDbRenameVar(db, 0, "X", 1);
    FDbRenameVar(db, 0, "Y", 1);
    // Two renames of the same variable stay two steps; only value writes merge.
    EXPECT_EQ(DbUndoCount(db), 2);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_STREQ(db->asVarNames[0], "X");
    EXPECT_EQ(DbUndoCount(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_STREQ(db->asVarNames[0], "A");
    EXPECT_EQ(DbUndoCount(db), 0);
    EXPECT_EQ(DbUndo(db), 0);
    EXPECT_FALSE(DbIsModified(db)); // as before the first change
    // Two steps are undone but the count is 1, because redo goes back to the newest state in one
    // jump.
    EXPECT_EQ(DbRedoCount(db), 1);
    EXPECT_EQ(DbRedoAll(db), 1);
    EXPECT_STREQ(db->asVarNames[0], "Y");
    EXPECT_TRUE(DbIsModified(db));
    EXPECT_EQ(DbRedoCount(db), 0);
    EXPECT_EQ(DbUndoCount(db), 2);
}

TEST_F(DataUndo, ADeletionInsideABatchWaitsAndUndoesAsOneStep)
{
    Database *db = make();
    FDbSetVarComment(db, 1, "note");
    char **labels = nullptr;
    DbSetVarType(db, 1, DB_VAR_DATE, labels, 0);
    // Written straight into the array; undoing the deletion has to restore it together with the
    // comment and the type.
    db->aiVarFlags[1] = 16; // a flag of the host's own
    const int before = DbUndoCount(db);
    s_notified = 0;
    SetDbNotify(countNotify);
    DbBeginBatch(db);
    // Inside a batch DbDel only sets DB_FLAG_DELETE. The positions do not shift, so 1 and 0 still
    // mean B and A, and the columns go at DbEndBatch.
    DbDel(db, 1);
    DbDel(db, 0);
    db->aiVarFlags[2] |= DB_FLAG_PROTECTED | DB_FLAG_DELETE; // a host's mark on a protected variable
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_EQ(db->aiVarFlags[1] & DB_FLAG_DELETE, DB_FLAG_DELETE);
    EXPECT_EQ(s_notified, 0);
    DbEndBatch(db);
    EXPECT_EQ(s_notified, 1);
    EXPECT_EQ(names(db), "C");
    // Protection wins over the delete mark: C stays, and the end of the batch has cleared the
    // mark. C now stands at position 0.
    EXPECT_EQ(db->aiVarFlags[0], DB_FLAG_PROTECTED);
    EXPECT_EQ(DbUndoCount(db), before + 1);
    // A single undo brings back both variables, since the batch counts as one step.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_TRUE(original(db, 0, "A"));
    EXPECT_TRUE(original(db, 1, "B"));
    EXPECT_STREQ(db->asVarComments[1], "note");
    EXPECT_EQ(db->aVarType[1].iKind, DB_VAR_DATE);
    EXPECT_EQ(db->aiVarFlags[1] & 16, 16);
    EXPECT_EQ(DbUndoCount(db), before);
}

TEST_F(DataUndo, ADeletionOutsideABatchIsOneStepToo)
{
    Database *db = make();
    FDbSetVarComment(db, 2, "c");
    const int before = DbUndoCount(db);
    // Without a batch the variable goes at once.
    DbDel(db, 2);
    EXPECT_EQ(names(db), "A,B");
    EXPECT_EQ(DbUndoCount(db), before + 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_TRUE(original(db, 2, "C"));
    EXPECT_STREQ(db->asVarComments[2], "c");
}

TEST_F(DataUndo, RedoBringsBackAllUndoneStepsAndANewChangeDiscardsThem)
{
    Database *db = make();
    FDbRenameVar(db, 0, "X", 1);
    // The order runs from X,B,C through X,C,B after the swap to C,B,X after the move.
    DbSwap(db, 1, 2);
    DbMove(db, 0, 2);
    FDbSetDbComment(db, "db");
    EXPECT_EQ(names(db), "C,B,X");
    // Takes back the comment, the move and the swap; the rename, which is the oldest step, stays.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "X,B,C");
    EXPECT_EQ(db->sComment, nullptr);
    EXPECT_EQ(DbRedoCount(db), 1);
    EXPECT_EQ(DbRedoAll(db), 1);
    EXPECT_EQ(names(db), "C,B,X");
    EXPECT_STREQ(db->sComment, "db");
    EXPECT_EQ(DbUndoCount(db), 4);

    // Undo again, then a new change: the undone steps are gone.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    // After two undos the order is X,C,B, so this renames C. Two older steps remain and the rename
    // makes three.
    FDbRenameVar(db, 1, "Z", 1);
    EXPECT_EQ(DbRedoCount(db), 0);
    // Returns 1 even with nothing to redo, while a database without recording gets 0.
    EXPECT_EQ(DbRedoAll(db), 1); // nothing to redo
    EXPECT_EQ(names(db), "X,Z,B");
    EXPECT_EQ(DbUndoCount(db), 3);
    while (DbUndo(db)) { }
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_TRUE(original(db, 1, "B"));
}

TEST_F(DataUndo, ValueWritesMergeIntoOneSnapshot)
{
    Database *db = make();
    EXPECT_EQ(DbSetValue(db, 1.5, 0, 0), 1);
    // The cell already holds 1.5, so nothing changes: the result is 0 and no step is recorded.
    EXPECT_EQ(DbSetValue(db, 1.5, 0, 0), 0);
    EXPECT_EQ(DbSetValue(db, 2.5, 1, 3), 1);
    // The write to B joined the snapshot that the write to A had made, as that was still the top
    // step.
    EXPECT_EQ(DbUndoCount(db), 1);
    FDbRenameVar(db, 2, "D", 1);
    EXPECT_EQ(DbSetValue(db, 3.5, 1, 4), 1);
    // The rename now lies on top, so the next write could not join the older snapshot and made one
    // of its own.
    EXPECT_EQ(DbUndoCount(db), 3);
    EXPECT_EQ(DbUndo(db), 1);
    // Only the newest snapshot is undone: t = 4 is back at 10 * 4 + 1 = 41, while the 2.5 at t = 3
    // belongs to the first one and stays.
    EXPECT_EQ(db->mData[1][4], 41);
    EXPECT_EQ(db->mData[1][3], 2.5);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_TRUE(original(db, 0, "A"));
    EXPECT_TRUE(original(db, 1, "B"));
    EXPECT_EQ(DbSetValue(db, DMisNaN(), 0, 0), 1);
    // Missing written over missing is no change, although NaN does not compare equal to itself.
    EXPECT_EQ(DbSetValue(db, DMisNaN(), 0, 0), 0);
}

TEST_F(DataUndo, SnapshotsShareVectorsUntilAWrite)
{
    Database *db = make();
    // Plain pointers without a lease of their own, so the lease counts below are those of the
    // database and its snapshots alone.
    DsValue *a = db->ahVar[0];
    DsValue *b = db->ahVar[1];
    EXPECT_EQ(a->cLeases, 1);
    DbSetValue(db, -1, 0, 0);
    const UndoItem *snapshot = DbUndoTop(db);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->iKind & 0xFF, UNDO_SNAPSHOT);
    // The written vector was copied for the live database; the snapshot keeps
    // the old one alone; the others are shared.
    EXPECT_EQ(snapshot->pCopy->ahVar[0], a);
    EXPECT_EQ(a->cLeases, 1);
    EXPECT_NE(db->ahVar[0], a);
    EXPECT_EQ(db->ahVar[0]->cLeases, 1);
    EXPECT_EQ(snapshot->pCopy->mData[0][0], 0);
    EXPECT_EQ(db->ahVar[1], b);
    // One lease is held by the live database and one by the snapshot.
    EXPECT_EQ(b->cLeases, 2);
    // A second write to the same vector copies nothing more.
    DsValue *live = db->ahVar[0];
    DbSetValue(db, -2, 0, 1);
    EXPECT_EQ(db->ahVar[0], live);
    // A host announcing a write in place.
    DbChangingVector(db, 1, 1);
    // The announcement alone makes the copy, before any value is written. Without it the direct
    // write below would change the snapshot's values too.
    EXPECT_NE(db->ahVar[1], b);
    EXPECT_EQ(b->cLeases, 1);
    EXPECT_EQ(db->aiVarFlags[1] & DB_FLAG_CHANGED, DB_FLAG_CHANGED);
    db->mData[1][0] = -3;
    EXPECT_EQ(snapshot->pCopy->mData[1][0], 1);
    // The announced write belongs to the same snapshot as the two earlier ones, so one undo
    // restores both A and B.
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_TRUE(original(db, 0, "A"));
    EXPECT_TRUE(original(db, 1, "B"));
}

TEST_F(DataUndo, AnOlderSnapshotKeepsItsValues)
{
    Database *db = make();
    DbSetValue(db, -1, 0, 0);    // snapshot 1, shares B
    FDbRenameVar(db, 2, "D", 1); // a step between
    DbSetValue(db, -2, 1, 0);    // snapshot 2 writes B
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(DbUndo(db), 1);
    EXPECT_TRUE(original(db, 0, "A"));
    // Snapshot 1 still shared B's vector when -2 was written. B gets its old values back only
    // because that write went to a copy.
    EXPECT_TRUE(original(db, 1, "B"));
    EXPECT_TRUE(original(db, 2, "C"));
    EXPECT_EQ(DbRedoAll(db), 1);
    EXPECT_EQ(db->mData[0][0], -1);
    EXPECT_EQ(db->mData[1][0], -2);
    EXPECT_STREQ(db->asVarNames[2], "D");
}

TEST_F(DataUndo, AWriteAfterUndoStartsANewStep)
{
    Database *db = make();
    DbSetValue(db, -1, 0, 0);
    FDbRenameVar(db, 2, "D", 1);
    EXPECT_EQ(DbUndo(db), 1); // the snapshot is the top again
    // The top step is a snapshot, but an undone step lies beyond it. The write must not join it:
    // it drops the undone rename and starts a second snapshot, so one undo restores B and leaves
    // -1 in A.
    DbSetValue(db, -5, 1, 0);
    EXPECT_EQ(DbRedoCount(db), 0);
    EXPECT_EQ(DbUndoCount(db), 2);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(db->mData[1][0], 1);
    EXPECT_EQ(db->mData[0][0], -1);
}

TEST_F(DataUndo, BatchFlagsDoNotHideASnapshotFromLaterWrites)
{
    Database *db = make();
    // Set beforehand so that the step records a modified state, which adds kUndoModified to its
    // kind.
    DbSetModified(db, 1);
    DbBeginBatch(db);
    DbSetValue(db, -1, 0, 0);
    const UndoItem *snapshot = DbUndoTop(db);
    // The low byte of iKind holds the kind and the flags lie above it. A test for a snapshot has
    // to mask the flags off, or later writes would not find this one.
    EXPECT_EQ(snapshot->iKind, UNDO_SNAPSHOT | kUndoInBatch | kUndoModified);
    DbEndBatch(db);
    // Closing the batch turns the in-batch mark of its last step into the end mark.
    EXPECT_EQ(snapshot->iKind, UNDO_SNAPSHOT | kUndoBatchEnd | kUndoModified);
    DbSetValue(db, -2, 0, 1);
    // The closed batch does not stop the merge: the later write joins the same snapshot.
    EXPECT_EQ(DbUndoTop(db), snapshot);
    EXPECT_EQ(DbUndoCount(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_TRUE(original(db, 0, "A"));
    // Undo brings back the modified state from before the step, which here was already set.
    EXPECT_TRUE(DbIsModified(db));
}

TEST_F(DataUndo, AnEmptyBatchBlockLeavesNoStep)
{
    Database *db = make();
    FDbRenameVar(db, 0, "X", 1);
    FDbRenameVar(db, 1, "Y", 1);
    DbBeginBatchBlock(db);
    // Recording is switched off for the length of the block and comes back on at its end.
    EXPECT_EQ(db->fUndo, 0);
    DbEndBatchBlock(db);
    EXPECT_EQ(db->fUndo, 1);
    EXPECT_EQ(DbUndoCount(db), 2);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "X,B,C");
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_EQ(DbRedoAll(db), 1);
    EXPECT_EQ(names(db), "X,Y,C");

    // The same with undone steps and the redo snapshot around.
    EXPECT_EQ(DbUndo(db), 1);
    DbBeginBatchBlock(db);
    DbEndBatchBlock(db);
    // One of the two steps was undone before the block, so one is left, and the empty block has
    // neither added nor removed any.
    EXPECT_EQ(DbUndoCount(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    EXPECT_EQ(DbUndo(db), 0);
}

TEST_F(DataUndo, ABatchBlockWithWritesUndoesAsOneStep)
{
    Database *db = make();
    s_notified = 0;
    SetDbNotify(countNotify);
    DbSetModified(db, 0);
    DbBeginBatchBlock(db);
    // Only A is announced; B is written below without a call. The undo must restore both, so what
    // the block keeps for undo cannot share B's vector with the live database while the block is
    // open.
    DbChangingVector(db, 0, 1);
    for (int t = 0; t < db->cT; ++t) {
        db->mData[0][t] = -t;
        db->mData[1][t] = -t;
    }
    DbSetValue(db, 99, 2, 0); // recording is off inside the block
    IDbAdd(db, 1);
    // Notifications are held back until the block ends and then come as one.
    EXPECT_EQ(s_notified, 0);
    DbEndBatchBlock(db);
    EXPECT_EQ(s_notified, 1);
    EXPECT_TRUE(DbIsModified(db));
    EXPECT_EQ(DbUndoCount(db), 1);
    EXPECT_EQ(DbUndo(db), 1);
    EXPECT_EQ(names(db), "A,B,C");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(original(db, i, std::string(1, static_cast<char>('A' + i)).c_str()));
    EXPECT_FALSE(DbIsModified(db));
}

TEST_F(DataUndo, EveryKindUndoes)
{
    Database *db = make();
    const SampleRecord quarterly{1990, 1, 1992, 2, 4};
    char **labels = nullptr;
    // The steps are the added variables, two comments, the type, the swap, the move and the sort,
    // which makes 7.
    IDbAdd(db, 2);
    FDbSetVarComment(db, 0, "a");
    FDbSetDbComment(db, "d");
    DbSetVarType(db, 0, DB_VAR_CHOICE, labels, 0);
    DbSwap(db, 0, 1);
    DbMove(db, 0, 2);
    DbSortAllBy(db, 2);
    DbSetValueBlock(db, 7, 0, 1, 2, 3);
    const Database *none = nullptr;
    // A null database counts as having no steps.
    EXPECT_EQ(DbUndoCount(none), 0);
    EXPECT_EQ(DbUndoCount(db), 7); // the block write merges into the sort's snapshot
    while (DbUndo(db)) { }
    EXPECT_EQ(names(db), "A,B,C");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(original(db, i, std::string(1, static_cast<char>('A' + i)).c_str()));
    EXPECT_EQ(db->asVarComments[0], nullptr);
    EXPECT_EQ(db->sComment, nullptr);
    EXPECT_EQ(db->aVarType[0].iKind, DB_VAR_PLAIN);

    // The sample of a database without variables.
    Database *empty = DbOpen("empty", 0);
    DbStartUndo(empty);
    // 1990-1 to 1992-2 at frequency 4 is 4 + 4 + 2 = 10 observations, as many as in the default
    // sample. The undo therefore shows in the frequency and not in cT.
    DbSetSample(empty, &quarterly);
    EXPECT_EQ(empty->cT, 10);
    EXPECT_EQ(DbUndo(empty), 1);
    EXPECT_EQ(empty->sample.frequency, 1);
    EXPECT_EQ(empty->cT, 10);
}

TEST_F(DataUndo, RecordingOnlyForDatabasesInTheTable)
{
    // Made by DbAlloc, so it is not in the table: DbStartUndo leaves recording off, and the test
    // has to free the database itself.
    Database *loose = DbAlloc(4);
    DbStartUndo(loose);
    EXPECT_EQ(loose->fUndo, 0);
    IDbAdd(loose, 1);
    EXPECT_EQ(DbUndo(loose), 0);
    EXPECT_EQ(DbRedoAll(loose), 0);
    DbFree(loose);

    Database *db = make();
    FDbRenameVar(db, 0, "X", 1);
    // Empties the undo list and clears the modified mark.
    DbDiscardEdits(db);
    EXPECT_EQ(DbUndoCount(db), 0);
    EXPECT_FALSE(DbIsModified(db));
    FDbRenameVar(db, 0, "Y", 1);
    // Stopping makes the recorded steps unavailable. The rename to Z goes unrecorded, so a new
    // start finds an empty list.
    DbStopUndo(db);
    EXPECT_EQ(db->fUndo, 0);
    EXPECT_EQ(DbUndo(db), 0);
    FDbRenameVar(db, 0, "Z", 1);
    DbStartUndo(db);
    EXPECT_EQ(DbUndoCount(db), 0);
    // Closing in the middle of a batch block frees the list too.
    FDbRenameVar(db, 0, "W", 1);
    DbBeginBatchBlock(db);
    DbClose(db);
}
