// The description of a data file being loaded or saved (DataFileInfo and
// its entries), its exchange with a database, and the file-name and
// file-size helpers of the readers.
#include "data/datafile_internal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvstring.h"
#include "yvtextwin.h"

namespace {

// Manages the description that passes between a data file and a database. InfAlloc creates it,
// readers add one entry per variable with IdxAppend, SelectProject marks the entries to load,
// InfSample merges their samples, and InfToDb gives the comment and sample to the database;
// DbToInf goes the other way. The description owns its entries and their names and comments, and
// InfFree releases them together. The remaining functions derive file names, open, measure and
// read files, and limit what a load may allocate by the size of its file.
void freeEntry(DataFileIndexEntry *e)
{
    std::free(e->sName);
    std::free(e->sComment);
    if (e->cLabelsOwned > 0)
        TcsTabFree(e->asLabels, e->cLabelsOwned);
    std::free(e);
}

// Values a load may allocate beyond what its file holds (the gaps between
// the samples of its variables).
constexpr long long kLoadAllowance = 1LL << 20;

} // namespace

FILE *fileOpenMsg(const char *name, const char *mode)
{
    // A save of this file that a crash interrupted is settled first.
    AtomicRecover(name);
    FILE *f = FileOpen(name, mode);
    if (f == nullptr) {
        // The reason is fixed before any other call can change errno. A name beyond YV_MAX_PATH
        // gets its reason directly, without relying on errno.
        const int err = name && std::strlen(name) > YV_MAX_PATH ? ENAMETOOLONG : errno;
        DbError("Cannot open %s: %s", ShownFileName(name ? name : "").c_str(), std::strerror(err));
    }
    return f;
}

FILE *fileCreateMsg(AtomicFile *file, const char *name, bool append)
{
    FILE *f = file->Open(name, append);
    if (f == nullptr)
        DbError("Cannot open %s", file->Failure().c_str());
    return f;
}

int commitWritten(AtomicFile *const *files, int count, bool backup)
{
    return CommitOrReport(files, count, backup) ? 1 : 0;
}

void memsto(void *dst, const void *src, int n)
{
    // Source and target may overlap. The test also stops a negative n, which would become a huge
    // size in the cast.
    if (n > 0)
        std::memmove(dst, src, static_cast<size_t>(n));
}

void SetDefaultExt(char *dst, const char *name, const char *ext)
{
    // Callers may pass the same buffer twice, as the header readers do; formatting a buffer into
    // itself is undefined, so the copy is skipped then.
    if (dst != name)
        Sprintf_s(dst, DATA_FILE_NAME_SIZE, "%s", name ? name : "");
    if (*SFileExt(dst) == '\0') {
        const size_t len = std::strlen(dst);
        Sprintf_s(dst + len, DATA_FILE_NAME_SIZE - len, "%s", ext);
    }
}

void SetExtension(char *dst, const char *name, const char *ext)
{
    // Working on a copy lets dst and name be the same buffer and leaves name unchanged when they
    // differ: "a.dht" with ".dat" gives "a.dat".
    char copy[DATA_FILE_NAME_SIZE];
    Sprintf_s(copy, sizeof copy, "%s", name ? name : "");
    *SFileExt(copy) = '\0';
    Sprintf_s(dst, DATA_FILE_NAME_SIZE, "%s%s", copy, ext);
}

void FindDerivedName(char *dst, const char *given)
{
    if (IFileExist(dst))
        return;
    const char *givenExt = SFileExt(given);
    char other[DATA_FILE_NAME_SIZE];
    Sprintf_s(other, sizeof other, "%s", dst);
    char *ext = SFileExt(other);
    bool changed = false;
    // Letters are raised position by position, only where the given extension has a capital: with
    // "X.DHT" the derived "X.dat" is tried as "X.DAT", and with "X.Dht" as "X.Dat".
    for (size_t k = 0; ext[k] != '\0' && givenExt[k] != '\0'; ++k) {
        if (std::isupper(static_cast<unsigned char>(givenExt[k])) && std::islower(static_cast<unsigned char>(ext[k]))) {
            ext[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[k])));
            changed = true;
        }
    }
    if (changed && IFileExist(other))
        Sprintf_s(dst, DATA_FILE_NAME_SIZE, "%s", other);
}

long StreamSize(FILE *stream)
{
    if (stream == nullptr)
        return -1;
    // The position is saved and put back, so a reader can ask for the size in the middle of its
    // work.
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return size;
}

bool ReadWholeStream(FILE *stream, std::vector<unsigned char> *bytes)
{
    bytes->clear();
    const long size = StreamSize(stream);
    if (size < 0)
        return false;
    bytes->resize(static_cast<size_t>(size));
    // StreamSize returns to wherever the caller stood, so the rewind is needed to read from the
    // start. An empty stream succeeds with no bytes.
    std::rewind(stream);
    if (size > 0 && std::fread(bytes->data(), 1, bytes->size(), stream) != bytes->size()) {
        bytes->clear();
        return false;
    }
    return true;
}

long FileSizeOf(const char *name)
{
    FILE *f = FileOpen(name, "rb");
    if (f == nullptr)
        return -1;
    const long size = StreamSize(f);
    std::fclose(f);
    return size;
}

bool FLoadFitsFile(long long cVar, long long cT, long fileSize)
{
    if (cVar < 0 || cT < 0 || fileSize < 0)
        return false;
    // The allowance is 1048576 values, so 10 variables of 200000 observations need a file of at
    // least 951424 bytes. The cast keeps the addition in 64 bits even where long has 32.
    return cVar * cT <= static_cast<long long>(fileSize) + kLoadAllowance;
}

extern "C" {

DataFileInfo *InfAlloc(const char *name)
{
    // A name that does not fit with its terminating zero is refused, since a shortened one would
    // point to a different file.
    if (name && std::strlen(name) >= DATA_FILE_NAME_SIZE) {
        DbError("Cannot open %s: %s", ShownFileName(name).c_str(), std::strerror(ENAMETOOLONG));
        return nullptr;
    }
    // Zeroed memory gives an empty entry list, no groups and no comment, which the functions below
    // take as the starting state.
    auto *info = static_cast<DataFileInfo *>(std::calloc(1, sizeof(DataFileInfo)));
    if (info == nullptr)
        return nullptr;
    Sprintf_s(info->sFile, sizeof info->sFile, "%s", name ? name : "");
    info->iType = DATA_IN7;
    info->sample.frequency = 1;
    return info;
}

void InfFree(DataFileInfo *info)
{
    if (info == nullptr)
        return;
    for (DataFileIndexEntry *e = info->pIdx; e != nullptr;) {
        // The link is read before freeEntry destroys the entry that holds it.
        DataFileIndexEntry *next = e->pNext;
        freeEntry(e);
        e = next;
    }
    for (char *&group : info->asGroup)
        std::free(group);
    std::free(info->sComment);
    std::free(info);
}

DataFileIndexEntry *IdxAppend(DataFileInfo *info, const char *name)
{
    if (info == nullptr)
        return nullptr;
    auto *entry = static_cast<DataFileIndexEntry *>(std::calloc(1, sizeof(DataFileIndexEntry)));
    if (entry == nullptr)
        return nullptr;
    entry->sName = StrDup(name ? name : "");
    if (entry->sName == nullptr) {
        std::free(entry);
        return nullptr;
    }
    // One walk finds the end of the list and marks earlier entries of the same name. After x, y, x
    // the first x is flagged, so SelectProject passes over it and the last one counts. Working on
    // the link itself makes an empty list no special case.
    DataFileIndexEntry **link = &info->pIdx;
    for (; *link != nullptr; link = &(*link)->pNext)
        if (std::strcmp((*link)->sName, entry->sName) == 0)
            (*link)->iFlags |= IDX_DUPLICATE;
    *link = entry;
    return entry;
}

int FSetProject(const char *group, DataFileInfo *info, DataFileIndexEntry *entry)
{
    if (info == nullptr || entry == nullptr)
        return 0;
    // A null group is treated as the empty name, so entries without a group share one.
    const char *name = group ? group : "";
    for (int g = 0; g < info->cGroup; ++g) {
        if (info->asGroup[g] != nullptr && std::strcmp(info->asGroup[g], name) == 0) {
            entry->iGroup = g;
            return 1;
        }
    }
    // When the table is full the entry falls back to group 0, and the result 0 tells the caller
    // that its own group was not recorded.
    if (info->cGroup >= DATA_GROUP_MAX) {
        entry->iGroup = 0;
        return 0;
    }
    info->asGroup[info->cGroup] = StrDup(name);
    entry->iGroup = info->cGroup++;
    return 1;
}

void SelectProject(DataFileInfo *info, int group)
{
    if (info == nullptr)
        return;
    int count = 0;
    for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext) {
        // Group -1 matches every group, but duplicates are left out even then.
        if (!(e->iFlags & IDX_DUPLICATE) && (group == -1 || e->iGroup == group)) {
            e->iFlags |= IDX_SELECTED;
            ++count;
        }
    }
    info->cVar = count;
}

int InfSample(DataFileInfo *info)
{
    if (info == nullptr)
        return 0;
    bool first = true;
    SampleRecord sample = info->sample;
    for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext) {
        if (!(e->iFlags & IDX_SELECTED))
            continue;
        // A deselected entry stays in the list; only its flag and the count in cVar change, and
        // the two must be kept in step.
        if (IGetcT(&e->sample) < 1) {
            // A reversed sample holds no observation to load.
            DbWarning("%s %s", e->sName, "has no observations");
            e->iFlags &= ~IDX_SELECTED;
            --info->cVar;
            continue;
        }
        // The first selected entry that has observations fixes the frequency. If it is quarterly,
        // a later monthly one is dropped with a warning, while further quarterly ones are merged
        // into the sample.
        if (first) {
            sample = e->sample;
            first = false;
        } else if (e->sample.frequency != sample.frequency) {
            DbWarning("Frequency inconsistency, %s dropped", e->sName);
            e->iFlags &= ~IDX_SELECTED;
            --info->cVar;
        } else {
            SetUnionSample(&sample, &e->sample);
        }
    }
    info->sample = sample;
    // With no usable entry the number of observations is 0, whatever sample the description
    // already had.
    const int count = first ? 0 : IGetcT(&sample);
    info->cT = count > 0 ? count : 0;
    return info->cT;
}

void InfToDb(DataFileInfo *info, Database *db)
{
    if (info == nullptr || db == nullptr)
        return;
    FDbSetDbComment(db, info->sComment);
    // The corrections below are made on a copy, so the description keeps its own sample.
    SampleRecord sample = info->sample;
    if (sample.frequency < 1) {
        DbWarning("Frequency set to 1");
        sample.frequency = 1;
    }
    // The end is worked out again from cT, so cT must be final before this call.
    SetSampleEnd(&sample, info->cT);
    DbSetSample(db, &sample);
}

void DbToInf(Database *db, DataFileInfo *info)
{
    if (db == nullptr || info == nullptr)
        return;
    info->cT = db->cT;
    info->sample = db->sample;
    std::free(info->sComment);
    info->sComment = db->sComment ? StrDup(db->sComment) : nullptr;
    int count = 0;
    for (int i = 0; i < db->cVar; ++i) {
        DataFileIndexEntry *e = IdxAppend(info, db->asVarNames[i]);
        // An entry that cannot be allocated is skipped, which is why cVar is taken from count and
        // not from the database.
        if (e == nullptr)
            continue;
        e->iFlags = IDX_SELECTED;
        e->sComment = db->asVarComments[i] ? StrDup(db->asVarComments[i]) : nullptr;
        SetSample(0, db->cT - 1, &e->sample, &db->sample);
        e->iKind = db->aVarType[i].iKind;
        if (e->iKind == DB_VAR_CHOICE) {
            // The labels are borrowed from the database. A cLabelsOwned of 0 keeps freeEntry from
            // freeing them, and the database's choices must stay in place while the description
            // uses them.
            e->asLabels = db->aVarType[i].asChoices;
            e->cLabels = db->aVarType[i].cChoices;
            e->cLabelsOwned = 0;
        }
        ++count;
    }
    info->cVar = count;
}

} // extern "C"
