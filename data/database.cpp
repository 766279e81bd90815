// The database record: allocation, duplication and its variables (names,
// comments, types, order, lookup with lags, sorting).
#include "data/data_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "yvsort.h"
#include "yvstring.h"

namespace {

// Copies at most YV_NAME_MAX characters of src into a name buffer and
// cleans it.
void cleanName(char *dst, const char *src)
{
    // dst must hold YV_NAME_MAX + 1 characters. Longer names are cut before SNameToken sees them,
    // and src must not be null.
    size_t n = 0;
    while (n < YV_NAME_MAX && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
    SNameToken(dst);
}

// The pointer is replaced only on success, so after a failed realloc the old block is still in
// place and owned by db. Entries beyond the old capacity are not cleared.
template <typename T>
bool growArray(T *&array, int capacity)
{
    void *p = std::realloc(array, static_cast<size_t>(capacity) * sizeof(T));
    if (p == nullptr)
        return false;
    array = static_cast<T *>(p);
    return true;
}

bool validIndex(const Database *db, int i) { return db != nullptr && i >= 0 && i < db->cVar; }

// Call this after the edit is complete, since the call-back may read db. Inside a batch the
// modified flag is still set although the notification is held back.
void changed(Database *db)
{
    db->fModified = 1;
    DbNotify(db, 1);
}

// Moves one entry to its final index and shifts those between by one place. With A B C D E, from 1
// to 3 gives A C D B E, and from 3 to 1 gives A D B C E. Entries are moved as raw bytes, so T must
// be trivially copyable.
template <typename T>
void rotate(T *a, int from, int to)
{
    T item = a[from];
    if (from < to)
        std::memmove(a + from, a + from + 1, static_cast<size_t>(to - from) * sizeof(T));
    else
        std::memmove(a + to + 1, a + to, static_cast<size_t>(from - to) * sizeof(T));
    a[to] = item;
}

template <typename T>
void swapEntries(T *a, int i, int j)
{
    T item = a[i];
    a[i] = a[j];
    a[j] = item;
}

// Calls f on each of the per-variable arrays of db, which hold variable i
// at index i and so are allocated, moved and freed together.
template <typename F>
void eachVarArray(Database *db, F f)
{
    // An array added to this list is covered for allocation, growth, slot moves, swaps and the
    // final free. IDbAdd, DbFreeVarContents and DbRestoreFrom handle the fields by name and need a
    // line of their own.
    f(db->mData);
    f(db->asVarNames);
    f(db->asVarComments);
    f(db->aiVarFlags);
    f(db->ahVar);
    f(db->aVarType);
}

} // namespace

// Makes room for at least n more variables, growing by 256 or more at a time so that single
// additions rarely reallocate. With cVar 10, cVarMax 10 and n 1 the new capacity is 10 + 256 + 10
// = 276.
int DbGrow(Database *db, int n)
{
    const int capacity = db->cVar + (n > 256 ? n : 256) + db->cVarMax;
    if (capacity < db->cVarMax)
        return 0;
    bool grown = true;
    // The first failure stops further growth. Arrays already enlarged keep their new blocks, which
    // does no harm because cVarMax still states the smaller size that all of them have.
    eachVarArray(db, [&](auto *&a) { grown = grown && growArray(a, capacity); });
    if (!grown)
        return 0;
    db->cVarMax = capacity;
    return 1;
}

void DbFreeVarType(DbVarType *type)
{
    if (type->asChoices != nullptr)
        StrTabFree(type->asChoices, type->cChoices);
    *type = DbVarType{0, 0, nullptr};
}

// dst is overwritten without being freed, so it must not own labels on entry. If the labels cannot
// be copied, dst keeps the kind with a null table and a count of 0, which DbFreeVarType accepts.
int DbCopyVarType(DbVarType *dst, const DbVarType *src)
{
    *dst = DbVarType{src->iKind, 0, nullptr};
    if (src->iKind == DB_VAR_CHOICE && src->asChoices != nullptr && src->cChoices > 0) {
        dst->asChoices = StrTabDup(src->asChoices, src->cChoices);
        if (dst->asChoices == nullptr)
            return 0;
        dst->cChoices = src->cChoices;
    }
    return 1;
}

// Ends this database's lease on the vector rather than freeing it outright, because an undo copy
// or a duplicate may share it. Everything is reset to null or 0, but the slot itself stays and
// cVar is unchanged.
void DbFreeVarContents(Database *db, int i)
{
    StopDataLease(db->ahVar[i]);
    db->ahVar[i] = nullptr;
    db->mData[i] = nullptr;
    std::free(db->asVarNames[i]);
    db->asVarNames[i] = nullptr;
    std::free(db->asVarComments[i]);
    db->asVarComments[i] = nullptr;
    DbFreeVarType(&db->aVarType[i]);
    db->aiVarFlags[i] = 0;
}

void DbRefreshData(Database *db, int i) { db->mData[i] = GetDsVectorData(db->ahVar[i]); }

// With cVar 5 and i 2, entries 2 to 4 move to 3 to 5 and slot 2 is zeroed. The zeroing matters:
// slot 2 would otherwise still hold the pointers now owned by slot 3.
void DbOpenSlot(Database *db, int i)
{
    const size_t n = static_cast<size_t>(db->cVar - i);
    eachVarArray(db, [&](auto *&a) {
        std::memmove(a + i + 1, a + i, n * sizeof *a);
        a[i] = {};
    });
    ++db->cVar;
}

// With cVar 5 and i 2, entries 3 and 4 move to 2 and 3. Slot 4 keeps stale copies of the moved
// pointers, so slots at or above cVar must never be freed or read as variables.
void DbCloseSlot(Database *db, int i)
{
    const size_t n = static_cast<size_t>(db->cVar - i - 1);
    eachVarArray(db, [&](auto *&a) { std::memmove(a + i, a + i + 1, n * sizeof *a); });
    --db->cVar;
}

void DbDeleteNow(Database *db, int i)
{
    // Outside a batch the four records undo as one step.
    const bool group = db->cBatch == 0;
    // The records are made while the slot still has its contents and its index. The first three
    // carry the in-batch flag and the delete record the end flag; inside an open batch none of
    // them adds a flag here.
    DbRecordUndo(db, UNDO_NAME, i, 0, group ? kUndoInBatch : 0);
    DbRecordUndo(db, UNDO_COMMENT, i, 0, group ? kUndoInBatch : 0);
    DbRecordUndo(db, UNDO_TYPE, i, 0, group ? kUndoInBatch : 0);
    DbRecordUndo(db, UNDO_DELETE, i, 0, group ? kUndoBatchEnd : 0);
    DbFreeVarContents(db, i);
    DbCloseSlot(db, i);
    // No notification is sent from here; DbDel does that itself afterwards.
    db->fModified = 1;
}

// db and copy must be different records, since db is emptied first. Name, file and modified flag
// are left alone, so DbDup copies those separately.
int DbRestoreFrom(Database *db, const Database *copy)
{
    for (int i = 0; i < db->cVar; ++i)
        DbFreeVarContents(db, i);
    // With the count at 0 before growing, a failed DbGrow leaves a valid database without
    // variables instead of one pointing at freed contents.
    db->cVar = 0;
    if (copy->cVar > db->cVarMax && !DbGrow(db, copy->cVar))
        return 0;
    db->cT = copy->cT;
    db->sample = copy->sample;
    std::free(db->sComment);
    db->sComment = copy->sComment ? StrDup(copy->sComment) : nullptr;
    for (int i = 0; i < copy->cVar; ++i) {
        db->ahVar[i] = copy->ahVar[i];
        // Both databases now refer to the same vector, each with its own lease. Values must not be
        // written in place until DbMakeWritable has separated them.
        StartDataLease(db->ahVar[i]);
        DbRefreshData(db, i);
        db->asVarNames[i] = StrDup(copy->asVarNames[i] ? copy->asVarNames[i] : "");
        db->asVarComments[i] = copy->asVarComments[i] ? StrDup(copy->asVarComments[i]) : nullptr;
        db->aiVarFlags[i] = copy->aiVarFlags[i];
        DbCopyVarType(&db->aVarType[i], &copy->aVarType[i]);
    }
    db->cVar = copy->cVar;
    return 1;
}

extern "C" {

Database *DbAlloc(int capacity)
{
    if (capacity < 1)
        capacity = 1;
    auto *db = static_cast<Database *>(std::calloc(1, sizeof(Database)));
    if (db == nullptr)
        return nullptr;
    const size_t n = static_cast<size_t>(capacity);
    bool allocated = true;
    // The loop carries on after a failure, which is fine because the record was zeroed: each
    // pointer ends up either valid or null. DbFree can then take the partial record, as cVar is
    // still 0 and freeing null does nothing.
    eachVarArray(db, [&]<typename T>(T *&a) {
        a = static_cast<T *>(std::calloc(n, sizeof(T)));
        allocated = allocated && a != nullptr;
    });
    db->cVarMax = capacity;
    if (!allocated) {
        DbFree(db);
        return nullptr;
    }
    db->cT = 10;
    db->sample = SampleRecord{1996, 1, 2005, 1, 1};
    return db;
}

void DbFree(Database *db)
{
    if (db == nullptr)
        return;
    for (int i = 0; i < db->cVar; ++i)
        DbFreeVarContents(db, i);
    eachVarArray(db, [](auto *&a) { std::free(a); });
    std::free(db->sName);
    std::free(db->sFile);
    std::free(db->sComment);
    std::free(db);
}

Database *DbDup(const Database *db)
{
    if (db == nullptr)
        return nullptr;
    // The duplicate gets the full capacity of the source, so DbRestoreFrom does not have to grow
    // it.
    Database *copy = DbAlloc(db->cVarMax);
    if (copy == nullptr)
        return nullptr;
    copy->sName = db->sName ? StrDup(db->sName) : nullptr;
    copy->sFile = db->sFile ? StrDup(db->sFile) : nullptr;
    copy->fModified = db->fModified;
    if (!DbRestoreFrom(copy, db)) {
        DbFree(copy);
        return nullptr;
    }
    return copy;
}

// Appends n variables with default names and returns the index of the first, or -1. With cVar 3
// and n 2, slots 3 and 4 become Var4 and Var5 and the result is 3.
int IDbAdd(Database *db, int n)
{
    if (db == nullptr || n < 1)
        return -1;
    // Comparing n with the free room avoids computing cVar + n, which could overflow for a huge n.
    if (n > db->cVarMax - db->cVar && !DbGrow(db, n)) {
        DbError("%s %s", "Maximum number of variables reached in database", db->sName ? db->sName : "");
        return -1;
    }
    const int first = db->cVar;
    DbRecordUndo(db, UNDO_ADD, first, 0);
    for (int k = 0; k < n; ++k) {
        const int i = first + k;
        char name[32];
        DefaultVarName(name, i);
        db->ahVar[i] = AllocDsVector(db->cT > 0 ? db->cT : 0);
        db->asVarNames[i] = StrDup(name);
        if (db->ahVar[i] == nullptr || db->asVarNames[i] == nullptr) {
            for (int j = first; j <= i; ++j)
                DbFreeVarContents(db, j);
            DbError("Cannot add %d variable(s) to database", n);
            return -1;
        }
        DbRefreshData(db, i);
        // Slots above cVar may hold stale or uninitialized values after DbCloseSlot or a realloc,
        // so every field is set explicitly.
        db->asVarComments[i] = nullptr;
        db->aVarType[i] = DbVarType{0, 0, nullptr};
        db->aiVarFlags[i] = DB_FLAG_NEW;
    }
    // The count rises only once all n slots are filled, so a half-built variable is never counted.
    db->cVar += n;
    changed(db);
    return first;
}

void DbDel(Database *db, int i)
{
    if (!validIndex(db, i))
        return;
    if (db->aiVarFlags[i] & DB_FLAG_PROTECTED) {
        DbError("%s %s", "cannot be deleted", db->asVarNames[i] ? db->asVarNames[i] : "");
        return;
    }
    if (db->cBatch > 0) {
        // Inside a batch the variable is only marked and stays in its slot, so the indexes a
        // caller holds do not shift.
        db->aiVarFlags[i] |= DB_FLAG_DELETE;
        return;
    }
    DbDeleteNow(db, i);
    changed(db);
}

// Finds or creates: an existing variable with the cleaned name is returned unchanged. A new one is
// added under its default name and then renamed, which makes two undo requests.
int IDbPutVar(Database *db, const char *name)
{
    if (db == nullptr || name == nullptr)
        return -1;
    char clean[YV_NAME_BUFFER_SIZE];
    cleanName(clean, name);
    if (clean[0] == '\0')
        return -1;
    const int found = IDbFindVar(db, clean);
    if (found >= 0)
        return found;
    const int i = IDbAdd(db, 1);
    if (i < 0)
        return -1;
    FDbRenameVar(db, i, clean, 1);
    return i;
}

// Returns the index of a new variable, or of an existing one the user agreed to overwrite, whose
// contents are not touched here. Cancelling the prompt or running out of attempts gives -1.
int IDbAddVar(Database *db, const char *name)
{
    if (db == nullptr)
        return -1;
    char answer[YV_NAME_BUFFER_SIZE];
    cleanName(answer, name ? name : "");
    // A host that keeps answering with a used name and "no" is asked a
    // bounded number of times.
    for (int asked = 0; asked < 100; ++asked) {
        if (!DataPromptSlots().askString("Enter name for new variable", answer, 61, 1))
            return -1;
        answer[61] = '\0';
        SNameToken(answer);
        // An empty answer asks again and counts as one of the 100 attempts.
        if (answer[0] == '\0')
            continue;
        const int found = IDbFindVar(db, answer);
        if (found < 0)
            return IDbPutVar(db, answer);
        char question[128];
        std::snprintf(question, sizeof question, "Overwrite existing %s?", answer);
        if (DataPromptSlots().askNoYes(question))
            return found;
    }
    return -1;
}

int FDbRenameVar(Database *db, int i, const char *name, int report)
{
    if (!validIndex(db, i) || name == nullptr || name[0] == '\0')
        return 0;
    char clean[YV_NAME_BUFFER_SIZE];
    cleanName(clean, name);
    if (clean[0] == '\0')
        return 0;
    // Setting the same name counts as success without an undo record or notification. It also
    // means that a match found below belongs to another variable.
    if (db->asVarNames[i] != nullptr && std::strcmp(db->asVarNames[i], clean) == 0)
        return 1;
    if (IDbFindVar(db, clean) >= 0) {
        if (report)
            DbError("%s %s", "already exists, use a different name", clean);
        return 0;
    }
    // Copying before anything is recorded or freed means that a failed allocation leaves the name
    // and the undo list as they were.
    char *copy = StrDup(clean);
    if (copy == nullptr)
        return 0;
    DbRecordUndo(db, UNDO_NAME, i, 0);
    std::free(db->asVarNames[i]);
    db->asVarNames[i] = copy;
    changed(db);
    return 1;
}

void DbSwap(Database *db, int i, int j)
{
    if (!validIndex(db, i) || !validIndex(db, j) || i == j)
        return;
    DbRecordUndo(db, UNDO_SWAP, i, j);
    // mData is swapped together with ahVar, so the data pointers still match their vectors and
    // need no refresh.
    eachVarArray(db, [&](auto *&a) { swapEntries(a, i, j); });
    changed(db);
}

void DbMove(Database *db, int from, int to)
{
    if (!validIndex(db, from) || !validIndex(db, to) || from == to)
        return;
    DbRecordUndo(db, UNDO_MOVE, from, to);
    eachVarArray(db, [&](auto *&a) { rotate(a, from, to); });
    changed(db);
}

int FDbSetVarComment(Database *db, int i, const char *text)
{
    if (!validIndex(db, i))
        return 0;
    const char *old = db->asVarComments[i];
    // Null means no comment and differs from an empty string, so changing one into the other is a
    // real change.
    if ((old == nullptr && text == nullptr) || (old != nullptr && text != nullptr && std::strcmp(old, text) == 0))
        return 1;
    char *copy = text ? StrDup(text) : nullptr;
    if (text != nullptr && copy == nullptr)
        return 0;
    DbRecordUndo(db, UNDO_COMMENT, i, 0);
    std::free(db->asVarComments[i]);
    db->asVarComments[i] = copy;
    changed(db);
    return 1;
}

int FDbSetDbComment(Database *db, const char *text)
{
    if (db == nullptr)
        return 0;
    const char *old = db->sComment;
    if ((old == nullptr && text == nullptr) || (old != nullptr && text != nullptr && std::strcmp(old, text) == 0))
        return 1;
    char *copy = text ? StrDup(text) : nullptr;
    if (text != nullptr && copy == nullptr)
        return 0;
    DbRecordUndo(db, UNDO_DB_COMMENT, 0, 0);
    std::free(db->sComment);
    db->sComment = copy;
    changed(db);
    return 1;
}

// On success with DB_VAR_CHOICE the database takes over the labels array and later frees it
// through StrTabFree. With another kind, or when 0 is returned, labels stays with the caller. It
// must not be the array the variable already holds, which is freed first.
int DbSetVarType(Database *db, int i, int kind, char **labels, int count)
{
    if (!validIndex(db, i))
        return 0;
    // Setting the same kind again does nothing, except for choices, whose labels may have changed.
    if (kind == db->aVarType[i].iKind && kind != DB_VAR_CHOICE)
        return 0;
    DbRecordUndo(db, UNDO_TYPE, i, 0);
    DbFreeVarType(&db->aVarType[i]);
    db->aVarType[i].iKind = kind;
    if (kind == DB_VAR_CHOICE) {
        db->aVarType[i].asChoices = labels;
        db->aVarType[i].cChoices = labels ? count : 0;
    }
    changed(db);
    return 1;
}

int DbGetVarType(const Database *db, int i) { return validIndex(db, i) ? db->aVarType[i].iKind : 0; }

// The table still belongs to the database and is gone once the type is changed or the variable
// deleted.
char **DbGetVarTypeChoices(const Database *db, int i)
{
    return validIndex(db, i) && db->aVarType[i].iKind == DB_VAR_CHOICE ? db->aVarType[i].asChoices : nullptr;
}

int DbGetVarTypeChoiceCount(const Database *db, int i)
{
    return validIndex(db, i) && db->aVarType[i].iKind == DB_VAR_CHOICE ? db->aVarType[i].cChoices : 0;
}

// Compares the whole name, case included, and returns the lowest matching index. It reports no
// error, unlike IDbGetVariable.
int IDbFindVar(const Database *db, const char *name)
{
    if (db == nullptr || name == nullptr)
        return -1;
    for (int i = 0; i < db->cVar; ++i)
        if (db->asVarNames[i] != nullptr && std::strcmp(db->asVarNames[i], name) == 0)
            return i;
    return -1;
}

int FDbVarIsProtected(const Database *db, int i)
{
    // A null database or a bad index counts as protected, so a caller that asks first will refuse
    // to edit.
    if (db == nullptr || i < 0 || i >= db->cVar)
        return 1;
    return (db->aiVarFlags[i] & DB_FLAG_PROTECTED) ? 1 : 0;
}

int IDbGetVariable(const Database *db, const char *name, int withLag, int *lag)
{
    if (db == nullptr || name == nullptr)
        return -1;
    int k = 0;
    if (withLag && lag != nullptr && db->cVar > 0) {
        char base[YV_NAME_BUFFER_SIZE];
        std::snprintf(base, sizeof base, "%.*s", YV_NAME_MAX, name);
        k = IGetNameLag(base);
        // Shifts the copied name back by its own lag, so that names differing only in their lag
        // can be compared by base.
        SSetNameLag(base, -k);
        int exact = IDbFindVar(db, base);
        if (exact >= 0) {
            *lag = k;
            return exact;
        }
        int chosen = -1, chosenLag = 0;
        for (int i = 0; i < db->cVar; ++i) {
            if (db->asVarNames[i] == nullptr)
                continue;
            char own[YV_NAME_BUFFER_SIZE];
            std::snprintf(own, sizeof own, "%.*s", YV_NAME_MAX, db->asVarNames[i]);
            const int m = IGetNameLag(own);
            SSetNameLag(own, -m);
            if (std::strcmp(own, base) != 0)
                continue;
            // Prefers the stored variable whose own lag is nearest 0; on a tie the first one
            // stays. If lag 3 is asked for and the database holds lags 1 and 2, the variable with
            // lag 1 is chosen and *lag becomes 3 - 1 = 2.
            if (chosen < 0 || std::abs(m) < std::abs(chosenLag)) {
                chosen = i;
                chosenLag = m;
            }
        }
        if (chosen >= 0) {
            // Warns when the requested name itself exists but a variable with a smaller lag was
            // chosen instead.
            const int same = IDbFindVar(db, name);
            if (same >= 0 && same != chosen)
                DbWarning("More than one match for %s found, using %s with lag %d", name, db->asVarNames[chosen],
                          k - chosenLag);
            *lag = k - chosenLag;
            return chosen;
        }
    }
    const int i = IDbFindVar(db, name);
    if (lag != nullptr)
        *lag = withLag ? k : 0;
    if (i < 0)
        DbError("%s not found in database %s", name, db->sName ? db->sName : "");
    return i;
}

void DbSortAllBy(Database *db, int i)
{
    if (!validIndex(db, i) || db->cT < 1)
        return;
    DbRecordUndo(db, UNDO_SNAPSHOT, 0, 0);
    // The snapshot shares its vectors with db, so they must be separated before the sort writes in
    // place. This also refreshes mData, so the pointers may be read only afterwards.
    DbMakeWritable(db, 0, db->cVar - 1);
    SortmXtByVec(db->cT, db->mData[i], db->mData, db->cVar);
    for (int j = 0; j < db->cVar; ++j)
        db->aiVarFlags[j] |= DB_FLAG_CHANGED;
    changed(db);
}

int DbIsModified(const Database *db) { return db ? db->fModified : 0; }

// Drops the undo steps and the modified mark; no earlier values are put back here.
void DbDiscardEdits(Database *db)
{
    if (db == nullptr)
        return;
    DbEmptyUndoBuffer(db);
    db->fModified = 0;
}

int FDbIsDated(const Database *db)
{
    // Only the first variable counts, and only its first and last observations are tested for
    // missing values. The checks on cVar and cT come first because they make those reads valid.
    return db != nullptr && db->cVar > 0 && db->cT > 0 && db->aVarType[0].iKind == DB_VAR_DATE &&
        !IsDbMissing(db->mData[0][0]) && !IsDbMissing(db->mData[0][db->cT - 1]);
}

} // extern "C"
