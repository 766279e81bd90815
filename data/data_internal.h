// Internals shared by the files of the data layer: the undo list record,
// undo recording, the notification, the host prompts and the reset for
// tests.
#ifndef YV_DATA_DATA_INTERNAL_H
#define YV_DATA_DATA_INTERNAL_H

#include <cstdio>

#include "yvdata.h"

// Undo kinds (low byte of UndoItem::iKind) and their flags.
enum UndoKind {
    UNDO_ADD = 1,
    UNDO_DELETE = 2,
    UNDO_SAMPLE = 3,
    UNDO_VALUES = 4,
    UNDO_PASTE = 5,
    UNDO_NAME = 6,
    UNDO_COMMENT = 7,
    UNDO_DB_COMMENT = 8,
    UNDO_SWAP = 9,
    UNDO_MOVE = 10,
    UNDO_SNAPSHOT = 11,
    UNDO_TYPE = 12,
};
constexpr int kUndoInBatch = 0x100;
constexpr int kUndoBatchEnd = 0x200;
constexpr int kUndoModified = 0x400;

struct UndoItem {
    int iKind;
    int i1;
    int i2;
    UndoItem *pNext; // the next older item
    UndoItem *pRedo; // state before the first undo (newest item only)
    char *sText;     // kinds 6, 7, 8
    DsValue *hVar;   // kind 2
    SampleRecord sample;
    DbVarType type;  // kind 12
    Database *pCopy; // kind 11
};

// Records a change while recording is on. Kinds 4 and 5 are requests that
// make or reuse a full snapshot and make vectors i1..i2 writable; extraFlags
// are or-ed into a new item. Returns 1 when a new item was made.
int DbRecordUndo(Database *db, int kind, int i1, int i2, int extraFlags = 0);
// Gives variables i1..i2 vectors of their own (copying a vector that an
// undo step or a duplicate shares) and refreshes mData; 0 when a copy failed
// (that variable keeps its vector).
int DbMakeWritable(Database *db, int i1, int i2);
// The change call-back and clearing of flags 2 and 8; with batchCheck set
// nothing happens inside a batch.
void DbNotify(Database *db, int batchCheck);
// Frees every undo item of a database in the table, whatever its recording
// state.
void DbFreeUndoList(Database *db);
// The top undo item of a database in the table (null for none).
UndoItem *DbUndoTop(const Database *db);

// Per-variable helpers of the database record.
int DbGrow(Database *db, int n);
void DbFreeVarContents(Database *db, int i);
void DbFreeVarType(DbVarType *type);
int DbCopyVarType(DbVarType *dst, const DbVarType *src);
// Inserts an empty slot at i (cVar grows by 1; capacity must allow it).
void DbOpenSlot(Database *db, int i);
// Removes slot i without freeing its contents (cVar shrinks by 1).
void DbCloseSlot(Database *db, int i);
// Deletes variable i now, recording undo (one step when outside a batch).
void DbDeleteNow(Database *db, int i);
// Replaces the per-variable contents of db by those of copy (vectors shared).
int DbRestoreFrom(Database *db, const Database *copy);
// Refreshes mData[i] from ahVar[i].
void DbRefreshData(Database *db, int i);

// Messages with one or two text arguments, bounded.
void DbError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void DbWarning(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The host prompts the data layer asks through; tests put their own answers
// in place (a null argument restores the host's prompt).
struct DataPrompts {
    int (*askYesNo)(const char *question);
    int (*askNoYes)(const char *question);
    int (*askString)(const char *prompt, char *buffer, int maxLength, int flag);
};
DataPrompts &DataPromptSlots();
void SetDataPrompts(int (*askYesNo)(const char *), int (*askNoYes)(const char *),
                    int (*askString)(const char *, char *, int, int));

// Closes every open database and clears the default name, the cursor, the
// undo lists, the change call-back and the prompts.
void ResetDataLayerState();

// The name of variable i (from 0) when the data give none: "Var1", "Var2"...
// The database, the loads and the quick loads all name variables this way.
inline void DefaultVarName(char (&name)[32], int i)
{
    std::snprintf(name, sizeof name, "Var%d", i + 1);
}

#endif
