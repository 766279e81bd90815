// The load, append and save drivers: the type of a file from its
// extension, the readers' descriptions moved into a database, duplicate
// merging on append, the writers of every format, the printed listing and
// the demo data set.
#include "data/datafile_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvsort.h"
#include "yvstring.h"
#include "yvtextwin.h"
#include "yvtime.h"

namespace {

// The setting for words in text data that are not numbers: whether they count as missing values.
// FReadDataFile forces it to 1 while it reads ASCII data and then puts the old value back.
int s_offendMissing = 0;
// Above 0, a quick load passes the new variables to CheckData; above 1, it also sets a further
// argument of that call. It also makes DbQuickLoadSheetRows decline, since that path has no
// database to check.
int s_checkMode = 0;

constexpr int kListingPage = 57;
constexpr int kListingColumns = 5;

// Releases the description on every return path. Where a lock is declared before it, the
// description is freed first and the lock goes last.
struct InfoOwner {
    DataFileInfo *info;
    ~InfoOwner() { InfFree(info); }
};

int selectedCount(const DataFileInfo *info)
{
    int n = 0;
    for (const DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext)
        if (e->iFlags & IDX_SELECTED)
            ++n;
    return n;
}

bool hasExtension(const char *name, const char *ext) { return strcasecmp(SFileExt(name), ext) == 0; }

// Picks the spreadsheet format that later calls work with, so it has to run before any of them.
// Every type other than DATA_WKS and DATA_CSV gets the XLS handlers.
void selectHandlers(int type)
{
    if (type == DATA_WKS)
        SetWKS();
    else if (type == DATA_CSV)
        SetCSV();
    else
        SetXLS();
}

// The sizes of the files a description came from: what a load may fill.
long describedBytes(const DataFileInfo *info)
{
    // A format that keeps everything in one file has equal names here and is counted once. A
    // ".bn7" of 5216 bytes with an ".in7" of 300 gives 5516, and a second file that is missing or
    // empty adds nothing.
    long size = FileSizeOf(info->sDataFile);
    if (std::strcmp(info->sDataFile, info->sFile) != 0) {
        const long more = FileSizeOf(info->sFile);
        if (more > 0)
            size = size > 0 ? size + more : more;
    }
    return size < 0 ? 0 : size;
}

// Has to run before memory is taken for the counts, because they come from the file and may claim
// far more than it holds.
bool countsFit(const DataFileInfo *info, long long cVar, long long cT)
{
    if (FLoadFitsFile(cVar, cT, describedBytes(info)))
        return true;
    DbError("%s: %s", info->sFile, "counts in the file exceed what it holds");
    return false;
}

// Moves the entry's name, comment, kind and labels into variable i.
void moveEntryInto(DataFileIndexEntry *e, Database *db, int i)
{
    // Each pointer moved is cleared in the entry, so that InfFree does not release what the
    // database now owns. An empty name leaves the database's own name in place.
    if (e->sName != nullptr && e->sName[0] != '\0') {
        std::free(db->asVarNames[i]);
        db->asVarNames[i] = e->sName;
        e->sName = nullptr;
    }
    if (e->sComment != nullptr) {
        std::free(db->asVarComments[i]);
        db->asVarComments[i] = e->sComment;
        e->sComment = nullptr;
    }
    DbVarType &type = db->aVarType[i];
    DbFreeVarType(&type);
    type.iKind = e->iKind;
    if (e->iKind == DB_VAR_CHOICE && e->asLabels != nullptr) {
        // A table the entry owns is handed over as it is; any other is duplicated, since its owner
        // will still use it. If the duplicate fails the count becomes 0, so that it never exceeds
        // the table.
        if (e->cLabelsOwned > 0) {
            type.asChoices = e->asLabels;
            type.cChoices = e->cLabels;
            e->asLabels = nullptr;
            e->cLabels = e->cLabelsOwned = 0;
        } else {
            type.asChoices = TcsTabDup(e->asLabels, e->cLabels);
            type.cChoices = type.asChoices ? e->cLabels : 0;
        }
    }
}

// Reads one ".bn7" variable into observations t1..t2 of the database
// (clipped); 1 when it counts as loaded.
int readBn7Entry(FILE *f, DataFileIndexEntry *e, double *dst, int t1, int t2, int cT)
{
    const char *name = e->sName ? e->sName : "";
    if (t2 < 0 || t1 >= cT || t2 < t1) {
        DbError("%s %s", name, "has no overlap with database sample");
        return 0;
    }
    long long offset = e->lOffset;
    if (t1 < 0) {
        // Values before the start of the database are skipped in the file, eight bytes each: t1 =
        // -4 moves the offset on by 32 bytes and reading starts at observation 0.
        offset += 8LL * -static_cast<long long>(t1);
        t1 = 0;
    }
    if (t2 > cT - 1)
        t2 = cT - 1;
    const int n = t2 - t1 + 1;
    // The entry's own offset is tested for a negative value because the shift above could have
    // made the sum positive. The upper limit is there because fseek takes a long, which may have
    // only 32 bits.
    if (e->lOffset < 0 || offset > 0x7FFFFFFFLL || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) {
        DbError("Start of %s not found", name);
        return 0;
    }
    // Getting no value at all is an error, but a file that ends early keeps what was read and
    // still counts as loaded, with a warning.
    const int got = ReadVecLittleEndian(dst + t1, n, f);
    if (got <= 0) {
        DbError("Start of %s not found", name);
        return 0;
    }
    if (got < n)
        DbWarning("%s while reading %s", "Unexpected end-of-file", name);
    return 1;
}

// Folds each variable from position first on into an earlier one of the same name, then removes
// it. Only values that are not missing are copied: 1, 2, missing with missing, 5, 6 on top gives
// 1, 5, 6. Names are compared only with those present before the load, so two new variables of
// equal name are not merged with each other.
void mergeDuplicates(Database *db, int first)
{
    bool any = false;
    // Going from the last variable down keeps the positions still to be visited valid, even if a
    // removal shifts those behind it.
    for (int j = db->cVar - 1; j >= first; --j) {
        if (db->aiVarFlags[j] & DB_FLAG_DELETE)
            continue;
        for (int k = 0; k < first; ++k) {
            if (db->asVarNames[k] == nullptr || db->asVarNames[j] == nullptr || (db->aiVarFlags[k] & DB_FLAG_DELETE) ||
                std::strcmp(db->asVarNames[k], db->asVarNames[j]) != 0)
                continue;
            // The change is announced before the first value is written, so this call must stay
            // ahead of the loop.
            DbChangingVector(db, k, k);
            double *to = db->mData[k];
            const double *from = db->mData[j];
            for (int t = 0; t < db->cT; ++t)
                if (!IsDbMissing(from[t]))
                    to[t] = from[t];
            db->aiVarFlags[k] |= DB_FLAG_CHANGED;
            DbDel(db, j);
            any = true;
            break;
        }
    }
    if (any)
        DbWarning("%s: %s", "Found duplicate variables in appended database", "existing variables adjusted.");
}

void printNamesLine(FILE *f, char **names, int i1, int i2)
{
    // Twelve columns match the width of the date printed in front of each row, so the names stand
    // above their values.
    std::fprintf(f, "%12s", " ");
    for (int i = i1; i < i2; ++i)
        std::fprintf(f, " %12s", names[i] ? names[i] : "");
    std::fputc('\n', f);
}

// Prints the variables in blocks of five, each block running over the whole sample: twelve
// variables give blocks of 5, 5 and 2. The title is the first line of the comment, cut to 80
// characters. lines counts what has been printed and decides where a page ends.
void printListing(FILE *f, double **vars, char **names, int t1, int t2, int cVar, const char *comment,
                  const SampleRecord *sample)
{
    char title[81] = "";
    if (comment != nullptr) {
        size_t n = std::strcspn(comment, "\r\n");
        if (n > 80)
            n = 80;
        std::memcpy(title, comment, n);
        title[n] = '\0';
    }
    std::fprintf(f, " --- Printed at %s %s ----\n\n", SDateA(), STimeA());
    long lines = 2;
    // Without a title nothing is printed and nothing is counted, so lines stays in step with the
    // output.
    auto pageStart = [&]() {
        if (title[0] != '\0') {
            std::fprintf(f, " %s\n\n", title);
            lines += 2;
        }
    };
    pageStart();
    for (int i1 = 0; i1 < cVar; i1 += kListingColumns) {
        const int i2 = i1 + kListingColumns < cVar ? i1 + kListingColumns : cVar;
        if (lines % kListingPage == 0)
            pageStart();
        printNamesLine(f, names, i1, i2);
        ++lines;
        for (int t = t1; t <= t2; ++t) {
            // At a multiple of 57 lines a new page begins within the block, and the names are
            // repeated so that its columns can still be told apart.
            if (lines % kListingPage == 0) {
                std::fputc('\f', f);
                pageStart();
                printNamesLine(f, names, i1, i2);
                ++lines;
            }
            std::fprintf(f, " %4d -%3d  ", IObsYear(t, sample), IObsPeriod(t, sample));
            for (int i = i1; i < i2; ++i) {
                if (IsDbMissing(vars[i][t]))
                    std::fprintf(f, " %12s", "----");
                else
                    std::fprintf(f, " %12.5g", vars[i][t]);
            }
            std::fputc('\n', f);
            ++lines;
        }
    }
}

// The names of the files a save writes, by type.
void saveNames(DataFileInfo *info, const char *name, int type)
{
    // For the types where one file holds everything, both names become the same, which
    // describedBytes and the writers rely on. A listing keeps the name exactly as given, with no
    // extension added here.
    switch (type) {
    case DATA_ASCII_BY_OBS:
    case DATA_ASCII_BY_VAR:
    case DATA_ASCII_DAT:
    case DATA_FMT96:
        SetDefaultExt(info->sFile, name, ".dat");
        Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
        break;
    case DATA_XLS:
    case DATA_WKS:
    case DATA_CSV:
        SetDefaultExt(info->sFile, name, type == DATA_XLS ? ".xls" : type == DATA_WKS ? ".wks" : ".csv");
        Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
        break;
    case DATA_DHT:
        // The header is always a ".dht" file and the values go beside it,
        // never into it.
        if (hasExtension(name, ".dht"))
            Sprintf_s(info->sFile, sizeof info->sFile, "%s", name);
        else
            SetExtension(info->sFile, name, ".dht");
        SetExtension(info->sDataFile, info->sFile, ".dat");
        break;
    default:
        Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", name ? name : "");
        break;
    }
}

// Writes the data file and, for ".in7", its description, and replaces the
// old files only when both are complete: a description never points into
// data of another save.
// The type codes that have a writer; any other code would leave an empty file.
bool writableType(int type)
{
    switch (type) {
    case DATA_ASCII_BY_OBS:
    case DATA_ASCII_BY_VAR:
    case DATA_IN7:
    case DATA_LISTING:
    case DATA_ASCII_DAT:
    case DATA_XLS:
    case DATA_WKS:
    case DATA_DHT:
    case DATA_FMT96:
    case DATA_CSV:
        return true;
    // DATA_DTA ends up here as well: that format can be loaded but not saved.
    default:
        return false;
    }
}

// The order matters. WriteDataFile stores each variable's offset and clipped sample in its entry
// and deselects entries without observations; WriteInfFile then writes exactly that. The other way
// round, the description would carry stale offsets.
int saveWithDescription(DataFileInfo *info, Database *db, int append, int backup)
{
    AtomicFile data, header, description;
    if (!WriteDataFile(info, db, append, &data, &header))
        return 0;
    if (info->iType == DATA_IN7 && !WriteInfFile(info, append, &description))
        return 0;
    AtomicFile *files[3] = {&data};
    int count = 1;
    // Only files that were really opened have a target and join the commit: a ".dht" save commits
    // data and header, an ".in7" save data and description, and the rest a single file. An append
    // makes no backup.
    for (AtomicFile *f : {&header, &description})
        if (!f->Target().empty())
            files[count++] = f;
    return commitWritten(files, count, !append && backup);
}

// The description of a file for a quick load, from its own header or
// scan (the type found for a ".dat" file goes to info->iType); false, with
// what went wrong said, when there is nothing to load.
bool describeForQuickLoad(DataFileInfo *info, const char *group, int frequency, int readText)
{
    int t = info->iType;
    int ok = 0;
    switch (t) {
    case DATA_IN7:
        ok = FReadInfFile(info, 1, 0);
        // The group name must match exactly, including case. When it is not found, cVar is set to
        // 0 and the check after the switch refuses the load.
        if (ok && group != nullptr && group[0] != '\0') {
            int g = 0;
            while (g < info->cGroup && std::strcmp(info->asGroup[g], group) != 0)
                ++g;
            if (g < info->cGroup)
                SelectProject(info, g);
            else
                info->cVar = 0;
        } else if (ok) {
            SelectProject(info, -1);
        }
        break;
    case DATA_XLS:
    case DATA_WKS:
    case DATA_CSV:
        selectHandlers(t);
        SetSpreadOptions(readText);
        Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
        ok = FLoadSpreadInfo(info);
        break;
    case DATA_ASCII_DAT:
        // The extension does not tell what a ".dat" file contains, so the scan decides. Only fmt96
        // needs a further read of its header; for other types the scan itself has filled the
        // description.
        t = iScanDatFile(info);
        if (t < 0)
            return false;
        info->iType = t;
        ok = t == DATA_FMT96 ? fReadDat96File(info, 1, frequency) : 1;
        SelectProject(info, -1);
        break;
    case DATA_DHT:
        ok = fReadDhtFile(info, 1, frequency);
        SelectProject(info, -1);
        break;
    case DATA_DTA:
        ok = fReadDtaFile(info, 1, frequency);
        SelectProject(info, -1);
        break;
    default:
        break;
    }
    // From here on every refusal also drops the spreadsheet scan, which FLoadSpreadInfo may have
    // left for a load that will not take place.
    if (!ok || info->cVar == 0) {
        FreeSpreadScan();
        return false;
    }
    if (InfSample(info) < 1) {
        DbWarning("No observations to load");
        FreeSpreadScan();
        return false;
    }
    if (!countsFit(info, info->cVar, info->cT)) {
        FreeSpreadScan();
        return false;
    }
    return true;
}

} // namespace

extern "C" {

void SetOffendMissing(int f) { s_offendMissing = f; }
int FGetOffendMissing(void) { return s_offendMissing; }
void SetDbLoadDataCheckMode(int mode) { s_checkMode = mode; }

// The comparison ignores case, and ".wk1" counts as ".wks". The answer for ".dat" is provisional,
// as such a file may turn out to be fmt96 once it is scanned. NULL or another extension gives
// DATA_UNKNOWN.
int IGetDataTypeFromExt(const char *name)
{
    if (name == nullptr)
        return DATA_UNKNOWN;
    static const struct {
        char ext[5];
        int type;
    } kTypes[] = {{".in7", DATA_IN7}, {".xls", DATA_XLS},       {".wks", DATA_WKS}, {".wk1", DATA_WKS},
                  {".csv", DATA_CSV}, {".dat", DATA_ASCII_DAT}, {".dht", DATA_DHT}, {".dta", DATA_DTA}};
    for (const auto &entry : kTypes)
        if (hasExtension(name, entry.ext))
            return entry.type;
    return DATA_UNKNOWN;
}

// Adds one variable per selected entry at the end of the database, fills them from the data file
// and moves names, comments and types over from the entries. The database must already have its
// sample, because observations outside it are not stored. On failure the variables added so far
// are not taken out again; a caller that created the database closes it.
int FReadDataFile(DataFileInfo *info, Database *db)
{
    if (info == nullptr || db == nullptr)
        return 0;
    const int selected = selectedCount(info);
    if (selected == 0) {
        DbError("No variables selected");
        return 0;
    }
    const int type = info->iType;
    SetDefaultExt(info->sDataFile, info->sDataFile, type == DATA_IN7 ? ".bn7" : ".dat");
    // An ".in7" description may point to a ".dat" file, whose values are then read as text.
    const bool ascii = type == DATA_ASCII_DAT || (type == DATA_IN7 && hasExtension(info->sDataFile, ".dat"));
    FILE *f = fileOpenMsg(info->sDataFile, "rb");
    if (f == nullptr)
        return 0;
    // Taken before anything is added, since it decides at the end between discarding the edits and
    // merging duplicates.
    const bool wasEmpty = db->cVar == 0;
    const int first = db->cVar;
    int added = 0;
    // Adding one at a time lets the load go on with as many variables as could be had, instead of
    // failing as a whole.
    while (added < selected && IDbAdd(db, 1) >= 0)
        ++added;
    if (added < selected)
        DbWarning("Only %d variables loaded", added);
    if (added == 0) {
        std::fclose(f);
        return 0;
    }
    if (info->cT > db->cT)
        DbWarning("Can only load %d observations per variable", db->cT);
    DbMakeWritable(db, first, first + added - 1);
    ResetOffendingWords();
    const int offendWas = s_offendMissing;
    int loaded = 0;
    // The position of the file's first observation in the database: quarterly data from 1960(1) in
    // a database that starts in 1955(1) begin at 20. It is negative when the file starts earlier.
    const int tStart = IDateObs(info->sample.year1, info->sample.period1, &db->sample);
    switch (type) {
    case DATA_IN7:
    case DATA_ASCII_DAT: {
        if (ascii)
            s_offendMissing = 1;
        int i = first;
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext) {
            const int t1 = IDateObs(e->sample.year1, e->sample.period1, &db->sample);
            const int n = IGetcT(&e->sample);
            const bool take = (e->iFlags & IDX_SELECTED) && i < first + added;
            if (ascii) {
                // Text values can only be reached in sequence, so an entry that is not wanted is
                // still read through, with no destination. The ".bn7" branch seeks to each offset
                // and can simply skip it.
                if (!take) {
                    iReadAscii(f, nullptr, n > 0 ? n : 0, 1, 0, 0, 0, 0, 2);
                    continue;
                }
                if (iReadAscii(f, &db->mData[i], n > 0 ? n : 0, 1, t1, db->cT, 0, 1, 2) > 0)
                    ++loaded;
            } else {
                if (!take)
                    continue;
                const int t2 = IDateObs(e->sample.year2, e->sample.period2, &db->sample);
                loaded += readBn7Entry(f, e, db->mData[i], t1, t2, db->cT);
            }
            // The move comes after the read because it clears the name in the entry, which
            // readBn7Entry needs for its messages. Both happen for a failed variable too, so that
            // entries and database positions stay in step.
            moveEntryInto(e, db, i);
            ++i;
        }
        s_offendMissing = offendWas;
        break;
    }
    case DATA_DHT:
    case DATA_FMT96: {
        // The offset of the first entry serves for all, as they share one block of rows. A ".dht"
        // data file has no header and starts at 0.
        const long offset = type == DATA_FMT96 && info->pIdx ? info->pIdx->lOffset : 0;
        // The rows are as wide as info->cVar, while only the first added variables are stored. The
        // file's first observation goes to the first of the database, whatever the dates.
        if (FReadObsMajor(f, offset, &db->mData[first], added, info->cVar, info->cT, 0, db->cT, info->fBigEndian,
                          info->cElementSize))
            loaded = added;
        int i = first;
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr && i < first + added; e = e->pNext)
            moveEntryInto(e, db, i++);
        break;
    }
    case DATA_DTA: {
        if (IReadDtaRows(f, info, &db->mData[first], added, 0, db->cT) == info->cT)
            loaded = added;
        int i = first;
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr && i < first + added; e = e->pNext)
            moveEntryInto(e, db, i++);
        break;
    }
    case DATA_ASCII_BY_VAR:
        iReadAscii(f, &db->mData[first], info->cT, added, tStart, db->cT, 0, added, 2);
        loaded = added;
        break;
    case DATA_ASCII_BY_OBS: {
        iReadItems(f, &db->mData[first], tStart, db->cT, 0, added, nullptr, nullptr);
        int i = first;
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr && i < first + added; e = e->pNext)
            if (e->iFlags & IDX_SELECTED)
                moveEntryInto(e, db, i++);
        loaded = added;
        break;
    }
    case DATA_XLS:
    case DATA_WKS:
    case DATA_CSV:
        // The loader takes its starting observation from this setting, so it must come first. It
        // gets the name and type tables directly, which is why no entries are moved here.
        SetSpreadLoadOffset(tStart);
        if (FLoadSpreadData(f, &db->mData[first], &db->asVarNames[first], db->cT, added, &db->aVarType[first]))
            loaded = added;
        break;
    default:
        break;
    }
    std::fclose(f);
    const int words = IOffendingWords();
    if (words > 0) {
        if (ascii || s_offendMissing)
            DbWarning("%d words/symbols converted to missing values", words);
        else
            DbWarning("%d offending words/symbols skipped", words);
    }
    // A database filled from nothing equals its file, so there are no edits to keep. In one that
    // held data before, the new variables are matched against the old, even when the load was
    // incomplete.
    if (wasEmpty)
        DbDiscardEdits(db);
    else
        mergeDuplicates(db, first);
    if (loaded < added) {
        DbError("Error reading data");
        return 0;
    }
    return 1;
}

// On entry *type gives the frequency for formats that do not state their own, with 1 for anything
// not positive; on return it holds the data type. With db NULL a new database is made; otherwise
// the file is added to db, whose sample is extended to cover it. NULL means failure, but a given
// db stays open and may already have been extended.
Database *DbQuickLoadData(const char *name, const char *group, Database *db, int *type, int readText)
{
    const int frequency = type != nullptr && *type > 0 ? *type : 1;
    int t = IGetDataTypeFromExt(name);
    if (type != nullptr)
        *type = t;
    if (t == DATA_UNKNOWN)
        return nullptr;
    const AtomicLock lock(name);
    InfoOwner owner{InfAlloc(name)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return nullptr;
    info->iType = t;
    const bool described = describeForQuickLoad(info, group, frequency, readText);
    // The scan of a ".dat" file may have changed the type, and the caller learns of it even when
    // nothing could be loaded.
    if (type != nullptr)
        *type = info->iType;
    if (!described)
        return nullptr;
    const bool isNew = db == nullptr;
    if (!isNew) {
        if (info->sample.frequency != db->sample.frequency) {
            DbError("Frequencies don't match");
            FreeSpreadScan();
            return nullptr;
        }
        const int t1 = IDateObs(info->sample.year1, info->sample.period1, &db->sample);
        const int t2 = IDateObs(info->sample.year2, info->sample.period2, &db->sample);
        // How many observations the file has before and after those of the database. With annual
        // data for 1960 to 1990 and a file for 1955 to 1995, t1 is -5 and t2 is 35, so both are 5.
        const long long before = t1 < 0 ? -static_cast<long long>(t1) : 0;
        const long long after = t2 > db->cT - 1 ? static_cast<long long>(t2) - (db->cT - 1) : 0;
        // Extending the sample lengthens every variable, so the old and new variables together are
        // multiplied by the added observations for this check.
        if (!countsFit(info, static_cast<long long>(db->cVar) + info->cVar, before + after) ||
            !FDbExtend(db, static_cast<int>(before), static_cast<int>(after))) {
            FreeSpreadScan();
            return nullptr;
        }
    } else {
        db = DbOpen(name, info->cVar);
        if (db == nullptr) {
            FreeSpreadScan();
            return nullptr;
        }
        InfToDb(info, db);
    }
    const int first = db->cVar;
    const int read = FReadDataFile(info, db);
    // Checks the new variables only. Merging may have removed them all again, hence the comparison
    // with first.
    if (read && s_checkMode > 0 && db->cVar > first)
        CheckData(db->mData, first, db->cVar - 1, 0, db->cT - 1, s_checkMode > 1, 1);
    if (isNew) {
        DbDiscardEdits(db);
        if (!read || db->cT < 1 || db->cVar < 1) {
            DbClose(db);
            return nullptr;
        }
    }
    return read ? db : nullptr;
}

// Loads a CSV file straight into a matrix that rowsFor supplies once the size is known. Returns 1
// when loaded, 0 on failure, and -1 when this way does not apply and nothing was read. On success
// the caller owns *names, an array of cVar strings, and has to free both the strings and the
// array.
int DbQuickLoadSheetRows(const char *name, int readText, SheetRowsFn rowsFor, void *context, char ***names)
{
    *names = nullptr;
    if (IGetDataTypeFromExt(name) != DATA_CSV || s_checkMode > 0)
        return -1;
    const AtomicLock lock(name);
    InfoOwner owner{InfAlloc(name)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return 0;
    info->iType = DATA_CSV;
    if (!describeForQuickLoad(info, nullptr, 1, readText))
        return 0;
    // What the database's load would do, with the rows of the caller's
    // matrix in place of the new variables' columns.
    const int cT = info->cT, cVar = info->cVar;
    double *rows = rowsFor(context, cT, cVar);
    std::vector<char *> given(static_cast<size_t>(cVar), nullptr);
    auto dropNames = [&given]() {
        for (char *n : given)
            std::free(n);
    };
    // The loader is given a table already filled with default names, so a column it leaves unnamed
    // still has one.
    for (int i = 0; i < cVar; ++i) {
        char varName[32];
        DefaultVarName(varName, i);
        given[static_cast<size_t>(i)] = StrDup(varName);
        if (given[static_cast<size_t>(i)] == nullptr) {
            dropNames();
            DbError("Cannot add %d variable(s) to database", cVar);
            FreeSpreadScan();
            return 0;
        }
    }
    FILE *f = fileOpenMsg(info->sDataFile, "rb");
    if (f == nullptr) {
        dropNames();
        FreeSpreadScan();
        return 0;
    }
    std::vector<DbVarType> kinds(static_cast<size_t>(cVar), DbVarType{0, 0, nullptr});
    SetSpreadLoadOffset(0);
    const int read = FLoadSpreadRows(f, rows, given.data(), cT, cVar, kinds.data());
    std::fclose(f);
    // A plain matrix has no place for variable types, so whatever labels the loader attached are
    // released here.
    for (DbVarType &kind : kinds)
        DbFreeVarType(&kind);
    if (!read) {
        dropNames();
        DbError("Error reading data");
        return 0;
    }
    auto **out = static_cast<char **>(std::malloc(sizeof(char *) * static_cast<size_t>(cVar)));
    if (out == nullptr) {
        dropNames();
        return 0;
    }
    // Only the pointers are copied, so the strings now belong to the caller and dropNames must not
    // run after this.
    std::copy(given.begin(), given.end(), out);
    *names = out;
    return 1;
}

// As the quick load: NULL when the load failed. A database the caller gives
// is never closed on failure; it keeps what it held and what was read before
// the failure.
Database *DbLoadData(const char *name, int type, const SampleRecord *sample, int cVar, Database *db, int offendMissing,
                     int firstRow)
{
    const AtomicLock lock(name);
    InfoOwner owner{InfAlloc(name)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return nullptr;
    info->iType = type;
    // The sample of a given database comes first, then the caller's, and otherwise one starting
    // and ending at 1(1).
    info->sample = SampleRecord{1, 1, 1, 1, 1};
    if (db != nullptr)
        info->sample = db->sample;
    else if (sample != nullptr)
        info->sample = *sample;
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    const int base = db != nullptr ? db->cVar : 0;
    // Makes the entries for formats whose size comes from the caller or a spreadsheet scan. The
    // default names are numbered from base, so they continue after the variables the database
    // already has.
    auto describe = [&](int count) {
        info->cT = IGetcT(&info->sample);
        for (int i = 0; i < count; ++i) {
            char varName[32];
            DefaultVarName(varName, base + i);
            DataFileIndexEntry *e = IdxAppend(info, varName);
            if (e == nullptr)
                return false;
            e->sample = info->sample;
            e->iFlags |= IDX_SELECTED;
        }
        info->cVar = count;
        return true;
    };
    switch (type) {
    case DATA_ASCII_BY_OBS:
    case DATA_ASCII_BY_VAR:
        if (cVar < 1 || IGetcT(&info->sample) < 1 || !describe(cVar))
            return nullptr;
        SetOffendMissing(offendMissing);
        break;
    case DATA_ASCII_DAT: {
        const int found = iScanDatFile(info);
        if (found != DATA_ASCII_DAT) {
            if (found == DATA_ASCII_BY_OBS)
                DbWarning("Need formatting information to read this file");
            return nullptr;
        }
        SelectProject(info, -1);
        InfSample(info);
        break;
    }
    case DATA_IN7:
        if (!FReadInfFile(info, 1, 0))
            return nullptr;
        SelectProject(info, -1);
        InfSample(info);
        break;
    case DATA_XLS:
    case DATA_WKS:
    case DATA_CSV: {
        selectHandlers(type);
        SampleRecord found = info->sample;
        int count = cVar;
        // A negative firstRow asks for the file to be scanned, and the sample, count and first row
        // found replace those passed in. Otherwise the caller's values are used unchanged.
        if (firstRow < 0) {
            if (!FGetSpreadInfo(type, name, &found, &count, &firstRow))
                return nullptr;
            info->sample = found;
        }
        ISetMnRowSpread(firstRow);
        if (count < 1 || IGetcT(&info->sample) < 1 || !describe(count)) {
            FreeSpreadScan();
            return nullptr;
        }
        break;
    }
    case DATA_DHT:
    case DATA_DTA:
    case DATA_FMT96: {
        // Read before the call, because the readers fill in the same description.
        const int frequency = info->sample.frequency;
        const int ok = type == DATA_DHT ? fReadDhtFile(info, 1, frequency)
            : type == DATA_DTA          ? fReadDtaFile(info, 1, frequency)
                                        : fReadDat96File(info, 1, frequency);
        if (!ok)
            return nullptr;
        SelectProject(info, -1);
        SetSampleEnd(&info->sample, info->cT);
        break;
    }
    default:
        return nullptr;
    }
    // The two plain ASCII layouts are exempt from the size check, as their counts come from the
    // caller and not from the file.
    if (selectedCount(info) == 0 ||
        (type != DATA_ASCII_BY_OBS && type != DATA_ASCII_BY_VAR && !countsFit(info, info->cVar, info->cT))) {
        FreeSpreadScan();
        return nullptr;
    }
    if (db != nullptr) {
        // Unlike DbQuickLoadData, this load never extends a given database: observations outside
        // its sample are left out, with a warning.
        if (info->sample.frequency != db->sample.frequency) {
            DbError("Selection frequency doesn't match database");
            FreeSpreadScan();
            return nullptr;
        }
        if (!FIsSubSample(&info->sample, &db->sample))
            DbWarning("Selection will be truncated to match database");
    }
    if (info->cT < 1) {
        DbError("No observations to load");
        FreeSpreadScan();
        return nullptr;
    }
    Database *target = db;
    if (target == nullptr) {
        target = DbOpen(name, info->cVar);
        if (target == nullptr) {
            FreeSpreadScan();
            return nullptr;
        }
        InfToDb(info, target);
    }
    const int read = FReadDataFile(info, target);
    if (db == nullptr) {
        DbDiscardEdits(target);
        if (!read || target->cT < 1 || target->cVar < 1) {
            DbClose(target);
            return nullptr;
        }
    }
    return read ? target : nullptr;
}

// Returns 1 when the file was loaded into db. The batch block makes the additions and merges one
// unit, and it is closed before the result is looked at, so a failed load does not leave it open.
int DbAppendFile(Database *db, const char *name, const char *group)
{
    if (db == nullptr)
        return 0;
    if (IGetDataTypeFromExt(name) == DATA_UNKNOWN) {
        DbError("Cannot load this format for appending");
        return 0;
    }
    const int cVar = db->cVar, cT = db->cT;
    DbBeginBatchBlock(db);
    // Goes in as the frequency for files that state none, and comes back as the data type.
    int type = 1;
    Database *loaded = DbQuickLoadData(name, group && group[0] ? group : nullptr, db, &type, 1);
    DbEndBatchBlock(db);
    if (loaded == nullptr)
        return 0;
    if (db->cVar != cVar || db->cT != cT)
        SWprintf("%s appended to %s%s\n\n", name, db->sName ? db->sName : "",
                 db->cT != cT ? " (sample has been extended)" : "");
    return 1;
}

Database *DbQuickLoadDemo(void)
{
    static const char kNames[][7] = {"CONS", "INC", "INFLAT", "OUTPUT"};
    // Each offset is that of a variable's first value. The sample 1953(1) to 1992(3) has 39 * 4 +
    // 3 = 159 quarters, or 1272 bytes, and each block starts with a 32-byte header. The offsets
    // are therefore 1304 apart, beginning at 32.
    static const long kOffsets[] = {32, 1336, 2640, 3944};
    Database *db = DbOpen("data.in7", 4);
    if (db == nullptr)
        return nullptr;
    InfoOwner owner{InfAlloc("data.in7")};
    DataFileInfo *info = owner.info;
    if (info == nullptr) {
        DbClose(db);
        return nullptr;
    }
    SetExtension(info->sDataFile, "data", ".bn7");
    for (int i = 0; i < 4; ++i) {
        DataFileIndexEntry *e = IdxAppend(info, kNames[i]);
        if (e == nullptr)
            break;
        e->sample = SampleRecord{1953, 1, 1992, 3, 4};
        e->lOffset = kOffsets[i];
    }
    SelectProject(info, -1);
    InfSample(info);
    InfToDb(info, db);
    const int read = FReadDataFile(info, db);
    DbDiscardEdits(db);
    if (!read) {
        DbClose(db);
        return nullptr;
    }
    return db;
}

int FSaveDataFile(DataFileInfo *info, Database *db, int append, int backup)
{
    AtomicFile data, header;
    if (!WriteDataFile(info, db, append, &data, &header))
        return 0;
    AtomicFile *files[] = {&data, &header};
    // The header has a target only for types that write one; otherwise the data file is committed
    // alone.
    return commitWritten(files, header.Target().empty() ? 1 : 2, !append && backup);
}

// Saves the variables whose positions are listed in index, or all when it is NULL, over the given
// sample or their own. Returns 0 on failure.
int SaveData(Database *db, const char *name, int type, const int *index, int cIndex, const SampleRecord *sample,
             int append, int backup)
{
    if (db == nullptr || name == nullptr)
        return 0;
    // An append reads where the files end under the lock it writes under.
    const AtomicLock lock(name, true);
    InfoOwner owner{InfAlloc(name)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return 0;
    info->iType = type;
    if (type == DATA_IN7) {
        SetDefaultExt(info->sFile, name, ".in7");
        // Only the top of the existing description is read, to learn which data file it refers to.
        // That file must exist, since the new blocks go at its end and the old entries keep
        // pointing into it.
        if (append) {
            if (!FReadInfFile(info, 0, 0))
                return 0;
            if (!IFileExist(info->sDataFile)) {
                DbError("%s %s", "not found", info->sDataFile);
                return 0;
            }
        } else {
            SetExtension(info->sDataFile, info->sFile, ".bn7");
        }
    } else {
        saveNames(info, name, type);
    }
    DbToInf(db, info);
    if (index != nullptr) {
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext)
            e->iFlags &= ~IDX_SELECTED;
        int count = 0, position = 0;
        // position runs over all entries, which stand in the order of the database's variables. A
        // position listed twice is counted once and one out of range has no effect: {2, 0, 2}
        // selects entries 0 and 2 and gives a count of 2.
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext, ++position) {
            for (int k = 0; k < cIndex; ++k) {
                if (index[k] == position) {
                    e->iFlags |= IDX_SELECTED;
                    ++count;
                    break;
                }
            }
        }
        info->cVar = count;
    }
    // The sample may reach beyond the data, because WriteDataFile clips it to the database.
    if (sample != nullptr) {
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext)
            e->sample = *sample;
        info->sample = *sample;
        info->cT = IGetcT(sample);
    }
    return saveWithDescription(info, db, append, backup);
}

// Saves everything in the format its extension names, ".in7" by default. Returns the type on
// success, DATA_UNKNOWN when the format cannot be written and DATA_SAVE_FAILED for any other
// failure.
int IQuickSaveData(Database *db, const char *name, int backup)
{
    if (db == nullptr || name == nullptr)
        return DATA_SAVE_FAILED;
    // Refused before the name is copied into the fixed buffer below, so the data never go to a
    // file with a shortened name.
    if (std::strlen(name) >= DATA_FILE_NAME_SIZE) {
        DbError("Cannot open %s: %s", ShownFileName(name).c_str(), std::strerror(ENAMETOOLONG));
        return DATA_SAVE_FAILED;
    }
    char file[DATA_FILE_NAME_SIZE];
    SetDefaultExt(file, name, ".in7");
    const int type = IGetDataTypeFromExt(file);
    if (type == DATA_UNKNOWN || type == DATA_DTA)
        return DATA_UNKNOWN;
    const AtomicLock lock(file, true);
    InfoOwner owner{InfAlloc(file)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return DATA_SAVE_FAILED;
    info->iType = type;
    if (type == DATA_IN7)
        SetExtension(info->sDataFile, file, ".bn7");
    else
        saveNames(info, file, type);
    DbToInf(db, info);
    if (!saveWithDescription(info, db, 0, backup))
        return DATA_SAVE_FAILED;
    // Reached only after the files are in place. Discarding the edits earlier would make a failed
    // save look like a saved database.
    DbDiscardEdits(db);
    return type;
}

// Scans a spreadsheet without loading its values. Any of the three outputs may be NULL, and
// nothing is stored in them unless the scan succeeds.
int FGetSpreadInfo(int type, const char *name, SampleRecord *sample, int *cVar, int *firstRow)
{
    selectHandlers(type);
    InfoOwner owner{InfAlloc(name)};
    DataFileInfo *info = owner.info;
    if (info == nullptr)
        return 0;
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    if (!FLoadSpreadInfo(info))
        return 0;
    if (sample != nullptr)
        *sample = info->sample;
    if (cVar != nullptr)
        *cVar = info->cVar;
    if (firstRow != nullptr)
        *firstRow = IGetMnRowSpread();
    return 1;
}

} // extern "C"

// Writes the values but leaves the commit to the caller, so that several files can be replaced
// together. header is used by the ".dht" format alone. The entries of info must stand in the order
// of the database's variables, since the position of an entry is its index in mData.
int WriteDataFile(DataFileInfo *info, Database *db, int append, AtomicFile *dataFile, AtomicFile *header)
{
    if (info == nullptr || db == nullptr)
        return 0;
    const int type = info->iType;
    if (!writableType(type)) {
        DbError("Cannot save in this format");
        return 0;
    }
    // Checked before the file is opened. An fmt96 header, for one, states its counts ahead of the
    // values, so more rows or variables cannot just be added at the end.
    if (append &&
        (type == DATA_DHT || type == DATA_FMT96 || type == DATA_XLS || type == DATA_WKS || type == DATA_CSV)) {
        DbError("Cannot append to this type of file: %s", info->sDataFile);
        return 0;
    }
    SetDefaultExt(info->sDataFile, info->sDataFile, type == DATA_IN7 ? ".bn7" : ".dat");
    FILE *f = fileCreateMsg(dataFile, info->sDataFile, append != 0);
    if (f == nullptr)
        return 0;
    int ok = 1;
    if (type == DATA_IN7 || type == DATA_ASCII_DAT) {
        int i = 0;
        // i advances for entries that are skipped as well, otherwise the following ones would be
        // paired with the wrong variable.
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr && ok; e = e->pNext, ++i) {
            if (!(e->iFlags & IDX_SELECTED) || i >= db->cVar)
                continue;
            int t1 = IDateObs(e->sample.year1, e->sample.period1, &db->sample);
            int t2 = IDateObs(e->sample.year2, e->sample.period2, &db->sample);
            if (t1 < 0)
                t1 = 0;
            if (t2 > db->cT - 1)
                t2 = db->cT - 1;
            // Nothing is left after clipping. The entry is deselected so that WriteInfFile does
            // not describe a variable that has no values in the file.
            if (t2 < t1) {
                e->lOffset = -1;
                e->iFlags &= ~IDX_SELECTED;
                continue;
            }
            // Puts the clipped range back into the entry, so the description agrees with the
            // values written. In an annual database for 1960 to 1990, an entry for 1955 to 1970
            // becomes 1960 to 1970 with 11 values.
            SetSample(t1, t2, &e->sample, &db->sample);
            if (type == DATA_IN7) {
                ok = FWriteBn7Variable(f, e->sName, &e->sample, db->mData[i] + t1, t2 - t1 + 1, &e->lOffset);
            } else {
                std::fprintf(f, "\n>%s %d %d %d %d %d\n", e->sName ? e->sName : "", e->sample.year1, e->sample.period1,
                             e->sample.year2, e->sample.period2, db->sample.frequency);
                SaveAscii(f, &db->mData[i], t1, t2, 1, 2);
                e->lOffset = 1;
            }
        }
    } else {
        // These formats hold one table, so a single sample applies to all variables in place of
        // the samples of the entries.
        int t1 = IDateObs(info->sample.year1, info->sample.period1, &db->sample);
        int t2 = IDateObs(info->sample.year2, info->sample.period2, &db->sample);
        if (t1 < 0)
            t1 = 0;
        if (t2 > db->cT - 1)
            t2 = db->cT - 1;
        // The three lists run in parallel and borrow from the database: the values, names and
        // label tables still belong to it and must not be freed here.
        std::vector<double *> data;
        std::vector<char *> names;
        std::vector<DbVarType> kinds;
        int i = 0;
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext, ++i) {
            if ((e->iFlags & IDX_SELECTED) && i < db->cVar) {
                data.push_back(db->mData[i]);
                names.push_back(db->asVarNames[i]);
                kinds.push_back(db->aVarType[i]);
            }
        }
        const int n = static_cast<int>(data.size());
        switch (type) {
        case DATA_LISTING:
            printListing(f, data.data(), names.data(), t1, t2, n, info->sComment, &db->sample);
            break;
        case DATA_ASCII_BY_OBS:
        case DATA_ASCII_BY_VAR:
            SaveAscii(f, data.data(), t1, t2, n, type);
            break;
        case DATA_DHT:
            ok = FWriteDhtFile(header, info->sFile, f, data.data(), names.data(), t1, t2, n);
            break;
        case DATA_FMT96:
            ok = FWriteDat96Data(f, data.data(), names.data(), t1, t2, n);
            break;
        case DATA_XLS:
        case DATA_WKS:
        case DATA_CSV:
            selectHandlers(type);
            ok = FWriteSpreadSheet(f, data.data(), names.data(), t1, t2, n, info->sComment, &db->sample, kinds.data());
            break;
        default:
            break;
        }
    }
    if (!ok) {
        AtomicFile *files[] = {dataFile, header};
        CommitOrReport(files, 2, false, false);
    }
    return ok;
}
