// Undo and redo lists of the open databases, batches and the change
// notification.
#include "data/data_internal.h"

#include <cstdlib>
#include <cstring>

#include "yvstring.h"

namespace {

// Per slot of the table: the next item to undo, the newest item (items from
// the newest down to the top, exclusive, have been undone), and the snapshot
// of a batch block with the recording state before it.
UndoItem *s_top[DB_TABLE_SIZE];
// Items are linked by pNext from newest to oldest. After recording A, B and C and undoing once,
// s_newest is still C and s_top is B; with everything undone, s_top is null while s_newest is not.
UndoItem *s_newest[DB_TABLE_SIZE];
UndoItem *s_block[DB_TABLE_SIZE];
int s_blockUndo[DB_TABLE_SIZE];
DbNotifyFn s_notify;

// Ids start at 1, so id 1 uses slot 0. A result of -1 means that the database has no undo list,
// and callers must test for it before indexing the tables.
int slotOf(const Database *db)
{
    if (db == nullptr || db->iId < 1 || db->iId > DB_TABLE_SIZE)
        return -1;
    return db->iId - 1;
}

// The low eight bits of iKind hold the kind and the kUndo flags are kept outside them, so kinds
// must be compared through this function.
int kindOf(const UndoItem *item) { return item->iKind & 0xFF; }

// Releases what the item owns, including its redo snapshot, but does not follow pNext. Code that
// walks the list must therefore read pNext before the call.
void freeItem(UndoItem *item)
{
    if (item == nullptr)
        return;
    std::free(item->sText);
    StopDataLease(item->hVar);
    DbFreeVarType(&item->type);
    DbFree(item->pCopy);
    freeItem(item->pRedo);
    std::free(item);
}

// Captures the state before a change, so it must run before the database is altered. Names,
// comments and types are moved out of the database, leaving the field empty, and the item becomes
// their owner.
UndoItem *makeItem(Database *db, int kind, int i1, int i2)
{
    // Zeroed memory matters: freeItem looks at every owned field, whichever kind the item has.
    auto *item = static_cast<UndoItem *>(std::calloc(1, sizeof(UndoItem)));
    if (item == nullptr)
        return nullptr;
    // The modified flag is the one from before the change, so that undoing can bring it back.
    item->iKind = kind | (db->cBatch > 0 ? kUndoInBatch : 0) | (db->fModified ? kUndoModified : 0);
    item->i1 = i1;
    item->i2 = i2;
    switch (kind) {
    case UNDO_DELETE:
        item->hVar = db->ahVar[i1];
        // The item holds its own lease, which keeps the data alive after the variable leaves the
        // database. For this kind i2 is reused to store the variable's flags.
        StartDataLease(item->hVar);
        item->i2 = db->aiVarFlags[i1];
        break;
    case UNDO_SAMPLE:
        item->sample = db->sample;
        break;
    case UNDO_NAME:
        item->sText = db->asVarNames[i1];
        db->asVarNames[i1] = nullptr;
        break;
    case UNDO_COMMENT:
        item->sText = db->asVarComments[i1];
        db->asVarComments[i1] = nullptr;
        break;
    case UNDO_DB_COMMENT:
        item->sText = db->sComment;
        db->sComment = nullptr;
        break;
    case UNDO_SNAPSHOT:
        item->pCopy = DbDup(db);
        if (item->pCopy == nullptr) {
            std::free(item);
            return nullptr;
        }
        break;
    case UNDO_TYPE:
        item->type = db->aVarType[i1];
        db->aVarType[i1] = DbVarType{0, 0, nullptr};
        break;
    default:
        break;
    }
    return item;
}

// Frees the undone items, from the newest down to the top (exclusive).
void discardUndone(int slot)
{
    UndoItem *item = s_newest[slot];
    while (item != nullptr && item != s_top[slot]) {
        UndoItem *next = item->pNext;
        // The batch block must not keep a pointer to an item that is about to be freed.
        if (s_block[slot] == item)
            s_block[slot] = nullptr;
        freeItem(item);
        item = next;
    }
    // The top becomes the newest item again, so there is nothing left to redo. If the top is null,
    // the loop has emptied the whole list.
    s_newest[slot] = s_top[slot];
    if (s_newest[slot] != nullptr && s_newest[slot]->pRedo != nullptr) {
        freeItem(s_newest[slot]->pRedo);
        s_newest[slot]->pRedo = nullptr;
    }
}

void copyText(char **dst, const char *saved)
{
    std::free(*dst);
    *dst = saved ? StrDup(saved) : nullptr;
}

// Applies one step backwards and leaves the item in the list. After DbRedoAll the same item can be
// undone again, so its texts are copied and its data leased once more instead of being handed
// over.
void undoItem(Database *db, UndoItem *item)
{
    const int i1 = item->i1, i2 = item->i2;
    switch (kindOf(item)) {
    case UNDO_ADD:
        // With 5 variables and i1 = 3, the contents of 4 and then 3 are freed and the count
        // becomes 3.
        for (int i = db->cVar - 1; i >= i1 && i >= 0; --i)
            DbFreeVarContents(db, i);
        if (i1 >= 0 && i1 < db->cVar)
            db->cVar = i1;
        break;
    case UNDO_DELETE:
        // An index equal to cVar is valid, because the deleted variable may have been the last
        // one. The arrays are enlarged only when they are full.
        if (i1 < 0 || i1 > db->cVar || (db->cVar >= db->cVarMax && !DbGrow(db, 1)))
            break;
        DbOpenSlot(db, i1);
        db->ahVar[i1] = item->hVar;
        StartDataLease(item->hVar);
        DbRefreshData(db, i1);
        db->aiVarFlags[i1] = i2;
        break;
    case UNDO_SAMPLE: {
        db->sample = item->sample;
        // The number of observations follows from the sample and must be recomputed with it; a
        // count that is not positive is stored as 0.
        const int count = IGetcT(&db->sample);
        db->cT = count > 0 ? count : 0;
        break;
    }
    case UNDO_NAME:
        if (i1 >= 0 && i1 < db->cVar)
            copyText(&db->asVarNames[i1], item->sText);
        break;
    case UNDO_COMMENT:
        if (i1 >= 0 && i1 < db->cVar)
            copyText(&db->asVarComments[i1], item->sText);
        break;
    case UNDO_DB_COMMENT:
        copyText(&db->sComment, item->sText);
        break;
    case UNDO_SWAP: {
        const int batch = db->cBatch, undo = db->fUndo;
        // With recording off, DbRecordUndo returns at once, so the inverse step cannot add an item
        // to the list being undone. A swap is its own inverse.
        db->fUndo = 0;
        db->cBatch = 1; // no notification for the inner step
        DbSwap(db, i1, i2);
        db->cBatch = batch;
        db->fUndo = undo;
        break;
    }
    case UNDO_MOVE: {
        const int batch = db->cBatch, undo = db->fUndo;
        db->fUndo = 0;
        db->cBatch = 1;
        // The arguments are exchanged: a move from i1 to i2 is undone by moving i2 to i1.
        DbMove(db, i2, i1);
        db->cBatch = batch;
        db->fUndo = undo;
        break;
    }
    case UNDO_SNAPSHOT:
        DbRestoreFrom(db, item->pCopy);
        break;
    case UNDO_TYPE:
        if (i1 >= 0 && i1 < db->cVar) {
            DbFreeVarType(&db->aVarType[i1]);
            DbCopyVarType(&db->aVarType[i1], &item->type);
        }
        break;
    default:
        break;
    }
    db->fModified = (item->iKind & kUndoModified) ? 1 : 0;
}

} // namespace

UndoItem *DbUndoTop(const Database *db)
{
    const int slot = slotOf(db);
    return slot < 0 ? nullptr : s_top[slot];
}

// Call this before making the change. It returns 1 if a new item was added. A result of 0 leaves
// the database fields and the list as they were, either because nothing could be recorded or
// because an existing snapshot already covers the change.
int DbRecordUndo(Database *db, int kind, int i1, int i2, int extraFlags)
{
    const int slot = slotOf(db);
    if (slot < 0 || !db->fUndo)
        return 0;
    UndoItem *top = s_top[slot];
    if (kind == UNDO_VALUES) {
        // Writes merge into a snapshot on top, unless undone steps lie above
        // it: the change must then discard them, or a redo would lose it.
        if (top != nullptr && kindOf(top) == UNDO_SNAPSHOT && top == s_newest[slot])
            return 0;
        kind = UNDO_SNAPSHOT;
    } else if (kind == UNDO_PASTE) {
        kind = UNDO_SNAPSHOT;
    } else if (db->cBatch > 0 && top != nullptr && kindOf(top) == UNDO_SNAPSHOT && (top->iKind & kUndoInBatch)) {
        // A snapshot from the open batch already holds an earlier state, and undoing it takes back
        // the later steps as well.
        return 0;
    }
    // The item is built before the undone ones are discarded, so a failed allocation does not cost
    // the user the redo.
    UndoItem *item = makeItem(db, kind, i1, i2);
    if (item == nullptr)
        return 0;
    item->iKind |= extraFlags;
    discardUndone(slot);
    item->pNext = s_top[slot];
    s_top[slot] = s_newest[slot] = item;
    return 1;
}

// Gives each variable from i1 to i2 a handle from UniqueDsVector, with the range cut to the
// existing variables. A failure does not stop the loop: the others are still processed and the
// result is 0. An empty range returns 1.
int DbMakeWritable(Database *db, int i1, int i2)
{
    if (db == nullptr)
        return 0;
    if (i1 < 0)
        i1 = 0;
    if (i2 >= db->cVar)
        i2 = db->cVar - 1;
    int ok = 1;
    for (int i = i1; i <= i2; ++i) {
        DsValue *h = UniqueDsVector(db->ahVar[i]);
        if (h == nullptr) {
            ok = 0;
            continue;
        }
        db->ahVar[i] = h;
        DbRefreshData(db, i);
    }
    return ok;
}

void DbNotify(Database *db, int batchCheck)
{
    if (db == nullptr || (batchCheck && db->cBatch > 0))
        return;
    // The callback runs before the flags are cleared, so it can still see which variables are new
    // or changed. When a batch holds the notification back, the flags stay set and accumulate
    // until the batch ends.
    if (s_notify != nullptr)
        s_notify(db);
    for (int i = 0; i < db->cVar; ++i)
        db->aiVarFlags[i] &= ~(DB_FLAG_CHANGED | DB_FLAG_NEW);
}

void DbFreeUndoList(Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0)
        return;
    // Starting at the newest item reaches the undone items too; starting at the top would leave
    // them behind.
    UndoItem *item = s_newest[slot];
    while (item != nullptr) {
        UndoItem *next = item->pNext;
        freeItem(item);
        item = next;
    }
    s_top[slot] = s_newest[slot] = s_block[slot] = nullptr;
}

extern "C" {

void DbStartUndo(Database *db)
{
    if (slotOf(db) >= 0)
        db->fUndo = 1;
}

void DbStopUndo(Database *db)
{
    if (slotOf(db) < 0)
        return;
    DbFreeUndoList(db);
    db->fUndo = 0;
}

void DbEmptyUndoBuffer(Database *db)
{
    // Recording stays on, unlike in DbStopUndo. Inside a batch block fUndo is 0, so the call does
    // nothing there.
    if (db != nullptr && db->fUndo)
        DbFreeUndoList(db);
}

int DbUndo(Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0 || !db->fUndo || s_top[slot] == nullptr)
        return 0;
    UndoItem *newest = s_newest[slot];
    // The state before the first undo is saved once, on the newest item, and later undos keep it.
    // If the copy fails, the undo still goes ahead but there is nothing to redo.
    if (newest->pRedo == nullptr) {
        newest->pRedo = makeItem(db, UNDO_SNAPSHOT, 0, 0);
        if (newest->pRedo != nullptr)
            newest->pRedo->iKind &= ~kUndoInBatch;
    }
    UndoItem *last = s_top[slot];
    undoItem(db, last);
    // A batch is undone as one step. With C marked as batch end, B and A marked as in the batch,
    // and Z older, one call undoes C, B and A and leaves Z on top. An earlier batch is not
    // touched, because its last item carries the end mark instead.
    if (last->iKind & kUndoBatchEnd) {
        while (last->pNext != nullptr && (last->pNext->iKind & kUndoInBatch)) {
            last = last->pNext;
            undoItem(db, last);
        }
    }
    s_top[slot] = last->pNext;
    for (int i = 0; i < db->cVar; ++i)
        db->aiVarFlags[i] |= DB_FLAG_CHANGED;
    DbNotify(db, 1);
    return 1;
}

// Takes back all undos at once by restoring the snapshot that DbUndo saved; there is no redo of
// single steps. The result is 1 even when there was nothing to redo.
int DbRedoAll(Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0 || !db->fUndo)
        return 0;
    UndoItem *newest = s_newest[slot];
    if (newest != nullptr && newest->pRedo != nullptr) {
        UndoItem *redo = newest->pRedo;
        DbRestoreFrom(db, redo->pCopy);
        db->fModified = (redo->iKind & kUndoModified) ? 1 : 0;
        freeItem(redo);
        newest->pRedo = nullptr;
        s_top[slot] = newest;
        for (int i = 0; i < db->cVar; ++i)
            db->aiVarFlags[i] |= DB_FLAG_CHANGED;
        DbNotify(db, 1);
    }
    return 1;
}

int DbUndoCount(const Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0 || !db->fUndo)
        return 0;
    int count = 0;
    // Only the last item of a finished batch lacks the in-batch flag, so a batch counts once.
    // Steps of a batch that is still open are not counted.
    for (const UndoItem *item = s_top[slot]; item != nullptr; item = item->pNext)
        if (!(item->iKind & kUndoInBatch))
            ++count;
    return count;
}

int DbRedoCount(const Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0 || !db->fUndo)
        return 0;
    return s_newest[slot] != nullptr && s_newest[slot]->pRedo != nullptr ? 1 : 0;
}

void DbBeginBatch(Database *db)
{
    if (db != nullptr)
        ++db->cBatch;
}

// Calls nest, and only the outermost one does the work: it notifies, carries out the postponed
// deletions and closes the batch in the undo list.
void DbEndBatch(Database *db)
{
    if (db == nullptr || db->cBatch == 0)
        return;
    if (--db->cBatch > 0)
        return;
    DbNotify(db, 0);
    // The batch counts as open during the deletions, so items recorded now belong to it and
    // notifications that respect batches are held back.
    db->cBatch = 1;
    // Going downwards keeps the indexes still to be visited valid when a variable is removed. A
    // protected variable loses its delete request but stays.
    for (int i = db->cVar - 1; i >= 0; --i) {
        if (db->aiVarFlags[i] & DB_FLAG_DELETE) {
            db->aiVarFlags[i] &= ~DB_FLAG_DELETE;
            if (!(db->aiVarFlags[i] & DB_FLAG_PROTECTED))
                DbDeleteNow(db, i);
        }
    }
    db->cBatch = 0;
    const int slot = slotOf(db);
    // The newest item becomes the end mark that DbUndo looks for. A batch that recorded nothing
    // leaves the list alone.
    if (slot >= 0 && db->fUndo && s_top[slot] != nullptr && (s_top[slot]->iKind & kUndoInBatch))
        s_top[slot]->iKind = (s_top[slot]->iKind & ~kUndoInBatch) | kUndoBatchEnd;
}

void DbBeginBatchBlock(Database *db)
{
    if (db == nullptr)
        return;
    DbBeginBatch(db);
    const int slot = slotOf(db);
    // An inner block adds nothing, since the outermost one already has a snapshot.
    if (slot < 0 || db->cBatch != 1)
        return;
    s_blockUndo[slot] = db->fUndo;
    // The batch is already open here, so the snapshot gets the in-batch flag that DbEndBatch later
    // turns into the end mark. Recording is switched off only afterwards; single steps inside the
    // block need no items of their own.
    s_block[slot] = DbRecordUndo(db, UNDO_SNAPSHOT, 0, 0) ? s_top[slot] : nullptr;
    db->fUndo = 0;
}

void DbEndBatchBlock(Database *db)
{
    if (db == nullptr)
        return;
    const int slot = slotOf(db);
    if (db->cBatch == 1 && slot >= 0) {
        // The flags must be examined before DbEndBatch, whose notification clears them.
        bool anyChange = false;
        for (int i = 0; i < db->cVar; ++i)
            if (db->aiVarFlags[i] & (DB_FLAG_CHANGED | DB_FLAG_NEW))
                anyChange = true;
        if (anyChange)
            db->fModified = 1;
        // Recording has to be restored before DbEndBatch, which marks the end of the batch only
        // while fUndo is set.
        db->fUndo = s_blockUndo[slot];
        UndoItem *snapshot = s_block[slot];
        if (!anyChange && snapshot != nullptr && snapshot == s_top[slot]) {
            // The unused snapshot leaves the list; the items below it stay
            // linked to both ends.
            s_top[slot] = snapshot->pNext;
            if (s_newest[slot] == snapshot)
                s_newest[slot] = snapshot->pNext;
            freeItem(snapshot);
        }
        s_block[slot] = nullptr;
        s_blockUndo[slot] = 0;
    } else if (db->cBatch == 1) {
        // A database without a slot has no snapshot to handle, so only the modified flag is
        // updated.
        for (int i = 0; i < db->cVar; ++i)
            if (db->aiVarFlags[i] & (DB_FLAG_CHANGED | DB_FLAG_NEW))
                db->fModified = 1;
    }
    DbEndBatch(db);
}

// Call this before writing to the data of variables i1 to i2: the handles may be replaced, so
// pointers fetched earlier may be out of date. It records no undo item.
void DbChangingVector(Database *db, int i1, int i2)
{
    if (db == nullptr)
        return;
    DbMakeWritable(db, i1, i2);
    if (i1 < 0)
        i1 = 0;
    for (int i = i1; i <= i2 && i < db->cVar; ++i)
        db->aiVarFlags[i] |= DB_FLAG_CHANGED;
}

void DbSetModified(Database *db, int flag)
{
    if (db != nullptr)
        db->fModified = flag;
}

// One callback serves all databases; null switches the notification off.
void SetDbNotify(DbNotifyFn fn) { s_notify = fn; }

} // extern "C"
