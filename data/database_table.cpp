// The table of open databases, the default database, the messages and the
// host prompts of the data layer.
#include "data/data_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "yvfile.h"
#include "yvhost.h"
#include "yvstring.h"
#include "yvtextwin.h"

namespace {

// Keeps the open databases in a fixed array of slots and tracks the default one by name. A
// database's iId is its slot index plus one, which lets DbClose check that a database is in the
// table before freeing it. Opening, renaming and closing all update the default name. DbGetFirst
// and DbGetNext walk the slots through one shared cursor, so only one walk can be under way at a
// time. Errors and warnings are formatted here and handed to the pop-up functions, and the yes/no
// and text prompts can be replaced.
Database *s_aDb[DB_TABLE_SIZE];
char *s_sDefaultDb;
int s_iCursor;

DataPrompts s_prompts = {PopAskYesNo, PopAskNoYes, PopAskString};

bool sameName(const char *a, const char *b) { return a != nullptr && b != nullptr && strcasecmp(a, b) == 0; }

int slotOf(const Database *db)
{
    // The id gives the slot without a search, and the pointer comparison rejects a database whose
    // slot is empty or holds another one: iId 3 is checked against s_aDb[2].
    if (db == nullptr || db->iId < 1 || db->iId > DB_TABLE_SIZE || s_aDb[db->iId - 1] != db)
        return -1;
    return db->iId - 1;
}

void message(void (*pop)(const char *), const char *format, va_list args)
{
    // Longer messages are cut at 511 characters, leaving room for the terminating zero.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    pop(text);
}

} // namespace

void DbError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    message(PopErrorMessage, format, args);
    va_end(args);
}

void DbWarning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    message(PopWarningMessage, format, args);
    va_end(args);
}

DataPrompts &DataPromptSlots() { return s_prompts; }

void SetDataPrompts(int (*askYesNo)(const char *), int (*askNoYes)(const char *),
                    int (*askString)(const char *, char *, int, int))
{
    // A null argument brings back the built-in prompt, which is how ResetDataLayerState restores
    // all three.
    s_prompts.askYesNo = askYesNo ? askYesNo : PopAskYesNo;
    s_prompts.askNoYes = askNoYes ? askNoYes : PopAskNoYes;
    s_prompts.askString = askString ? askString : PopAskString;
}

void ResetDataLayerState()
{
    for (Database *&db : s_aDb) {
        if (db != nullptr) {
            DbFreeUndoList(db);
            DbFree(db);
            db = nullptr;
        }
    }
    std::free(s_sDefaultDb);
    s_sDefaultDb = nullptr;
    s_iCursor = 0;
    SetDbNotify(nullptr);
    SetDataPrompts(nullptr, nullptr, nullptr);
}

extern "C" {

Database *DbOpen(const char *name, int capacity)
{
    int slot = 0;
    // The lowest free slot is taken, so ids are reused: with slots 0 and 2 occupied, the new
    // database gets slot 1, id 2 and, when unnamed, the name "data2".
    while (slot < DB_TABLE_SIZE && s_aDb[slot] != nullptr)
        ++slot;
    if (slot == DB_TABLE_SIZE) {
        DbError("Cannot create database");
        return nullptr;
    }
    char generated[32];
    std::snprintf(generated, sizeof generated, "data%d", slot + 1);
    const bool named = name != nullptr && name[0] != '\0';
    const char *dbName = named ? SFileBase(name) : generated;
    if (dbName == nullptr || dbName[0] == '\0')
        dbName = generated; // a path that names a directory
    const char *fileName = named ? name : generated;
    // Only the part returned by SFileBase is compared, ignoring case, so files of the same name in
    // two directories cannot be open together.
    for (Database *open : s_aDb) {
        if (open != nullptr && sameName(open->sName, dbName)) {
            DbError("Database with this name already exists");
            return nullptr;
        }
    }
    Database *db = DbAlloc(capacity < 1 ? 256 : capacity);
    if (db == nullptr)
        return nullptr;
    db->sName = StrDup(dbName);
    db->sFile = StrDup(fileName);
    if (db->sName == nullptr || db->sFile == nullptr) {
        DbFree(db);
        DbError("Cannot create database");
        return nullptr;
    }
    // The table is changed only after both strings exist, so a failure above leaves it and the
    // default untouched.
    s_aDb[slot] = db;
    db->iId = slot + 1;
    SetDefaultDb(db->sName);
    return db;
}

void DbClose(Database *db)
{
    const int slot = slotOf(db);
    if (slot < 0) {
        DbError("Database not found");
        return;
    }
    // The slot is emptied first so that the search for a new default cannot find the database
    // being closed.
    s_aDb[slot] = nullptr;
    DbFreeUndoList(db);
    // This must be settled before DbFree, because it reads the name held by db.
    const bool wasDefault = sameName(db->sName, s_sDefaultDb);
    DbFree(db);
    if (wasDefault) {
        SetDefaultDb(nullptr);
        // The highest occupied slot supplies the new default, not the latest one opened; with none
        // left the default stays null.
        for (int i = DB_TABLE_SIZE - 1; i >= 0; --i) {
            if (s_aDb[i] != nullptr) {
                SetDefaultDb(s_aDb[i]->sName);
                break;
            }
        }
    }
}

Database *DbLocate(const char *name, int report)
{
    for (Database *db : s_aDb)
        if (db != nullptr && sameName(db->sName, name))
            return db;
    if (report)
        DbError("Database not found");
    return nullptr;
}

Database *DbGetFirst(void)
{
    s_iCursor = 0;
    return DbGetNext();
}

Database *DbGetNext(void)
{
    while (s_iCursor < DB_TABLE_SIZE) {
        // The cursor moves on before the test, so the caller may close the returned database and
        // still continue the walk.
        Database *db = s_aDb[s_iCursor++];
        if (db != nullptr)
            return db;
    }
    return nullptr;
}

void DbRename(Database *db, const char *file)
{
    if (db == nullptr || file == nullptr)
        return;
    if (db->sFile != nullptr && std::strcmp(db->sFile, file) == 0)
        return;
    // Both copies are made before the old strings are freed, so running out of memory leaves the
    // database as it was.
    char *name = StrDup(SFileBase(file));
    char *copy = StrDup(file);
    if (name == nullptr || copy == nullptr) {
        std::free(name);
        std::free(copy);
        return;
    }
    std::free(db->sName);
    std::free(db->sFile);
    db->sName = name;
    db->sFile = copy;
    SetDefaultDb(db->sName);
}

void SetDefaultDb(const char *name)
{
    if (name == nullptr) {
        std::free(s_sDefaultDb);
        s_sDefaultDb = nullptr;
        return;
    }
    if (s_sDefaultDb != nullptr && std::strcmp(s_sDefaultDb, name) == 0)
        return;
    // Copying before freeing keeps the old default when memory runs out.
    char *copy = StrDup(name);
    if (copy == nullptr)
        return;
    std::free(s_sDefaultDb);
    s_sDefaultDb = copy;
}

// The pointer is good only until the default next changes, and is null when there is no default.
const char *SGetDefaultDb(void) { return s_sDefaultDb; }

} // extern "C"
