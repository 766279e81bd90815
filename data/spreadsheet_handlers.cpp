// The spreadsheet handler table and what the formats share: the scan of a
// sheet in two passes (extent; names, dates and the data block), the load
// pass, and the writer that lays out names, dates and one column per
// variable.
#include "data/datafile_internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvnan.h"
#include "yvsort.h"
#include "yvstring.h"
#include "yvtime.h"

namespace {

// The handlers of the current format, used by every scan, load and write here. A load must run
// with the same format as the scan before it.
SpreadHandlers s_handlers = kSpreadBIFF;
// The sheet row of the first observation: FLoadSpreadInfo sets it after a scan and pass3 reads it,
// so a caller can change it in between.
int s_firstRowSetting = 0;

constexpr int kLabelMax = 128;
constexpr int kMaxObsWritten = 65536;
// Passing this number of variables only gives a warning; data are cut at the other two limits.
constexpr int kMaxVarWarn = 256;
constexpr int kMaxVarWritten = 65536;

// State of the last scan, kept for the load that follows it.
struct SpreadScan {
    // Set only at the end of a successful FLoadSpreadInfo; loadValues refuses to run without it.
    bool valid = false;
    bool any = false;
    int row1 = 0, row2 = -1, col1 = 0, col2 = -1; // extent of all cells
    std::vector<char *> names;                    // per column
    std::vector<int> columnFlags;                 // flags, then variable index or -1
    // Per row, the year of a first-column date that can start a dated
    // sample (an integer from 0 to 10^8), else -1, and its period; the
    // periods only once a label gives one.
    std::vector<int32_t> years;
    std::vector<int32_t> periods;
    // These are rows and columns of the sheet itself, while the tables above count from row1 and
    // col1; mixing the two reads the wrong entry.
    int firstDataRow = 0, lastDataRow = -1, firstVarColumn = 0, lastColumn = -1;
    int topLeftKind = SPREAD_BLANK;
    int cVar = 0;
    // Load pass: the variables' columns, or the rows of a matrix of
    // observations by variables.
    double **data = nullptr;
    double *rows = nullptr;
    int64_t rowsFilled = 0; // rows of `rows` filled with missing values
    // Null when the caller takes numbers only; label cells are then skipped in the load pass.
    DbVarType *kinds = nullptr;
    int cT = 0;
    int cVarLoad = 0;
    // Added to each observation number, so that a load can start further down in the target.
    int tOffset = 0;
};

// Shared by the three passes, because a pass is called with just a cell's kind and record and has
// no other place for its results.
SpreadScan s_scan;

// The names are owned here and were malloc'ed, so they must be freed before the vector holding
// them is replaced.
void clearNames()
{
    for (char *&name : s_scan.names)
        std::free(name);
    s_scan.names.clear();
}

bool handlersPresent(const SpreadHandlers &h, bool writing)
{
    // Integer and boolean readers are not demanded, because a format may lack such cells and
    // cellAt tests for them.
    if (writing)
        return h.createSpread && h.closeSpread && h.dimensionSpread && h.saveSpread;
    return h.get_blank && h.get_number && h.get_label && h.openSpread && h.closeSpread && h.readSpread;
}

// Frees a cell's text; most cells, numbers, have none, and the call is
// skipped for them.
inline void dropText(char *text)
{
    if (text != nullptr)
        std::free(text);
}

// The position (and for value cells the value) of a cell; false for kinds
// without a position. Called for every cell of every pass.
inline bool cellAt(int kind, const void *record, int *row, int *col, double *value, int *format, char **text)
{
    *value = 0;
    *format = 0;
    *text = nullptr;
    const SpreadHandlers &h = s_handlers;
    switch (kind) {
    case SPREAD_INTEGER:
        if (h.get_integer) {
            int v = 0;
            *format = h.get_integer(record, row, col, &v);
            *value = v;
            return true;
        }
        return false;
    case SPREAD_NUMBER:
        *format = h.get_number(record, row, col, value);
        return true;
    case SPREAD_LABEL:
        // The text now belongs to the pass, which has to free it or hand it on along each of its
        // paths.
        h.get_label(record, row, col, kLabelMax, text);
        return true;
    case SPREAD_BOOL:
        if (h.get_bool) {
            int v = 0;
            h.get_bool(record, row, col, &v);
            *value = v;
            return true;
        }
        return false;
    case SPREAD_FORMAT:
        return false;
    // Any other kind is treated as a blank cell, which has a position but no value.
    default:
        h.get_blank(record, row, col);
        return true;
    }
}

// Finds the extent of the sheet, in which blank cells count as well. The tables of pass2 are sized
// from it.
void pass1(int kind, const void *record)
{
    int row = 0, col = 0, format;
    double value;
    char *text;
    if (!cellAt(kind, record, &row, &col, &value, &format, &text))
        return;
    dropText(text);
    if (row < 0 || col < 0)
        return;
    // The first cell sets all four limits, since the starting values of an empty scan are not real
    // positions.
    if (!s_scan.any) {
        s_scan.row1 = s_scan.row2 = row;
        s_scan.col1 = s_scan.col2 = col;
        s_scan.any = true;
        return;
    }
    if (row < s_scan.row1)
        s_scan.row1 = row;
    if (row > s_scan.row2)
        s_scan.row2 = row;
    if (col < s_scan.col1)
        s_scan.col1 = col;
    if (col > s_scan.col2)
        s_scan.col2 = col;
}

// A first-column value as a year (see SpreadScan::years).
int32_t yearOf(double y) { return y >= 0 && y <= 1e8 && y == std::floor(y) ? static_cast<int32_t>(y) : -1; }

// Period of row r (1 unless a label gave one).
int32_t periodOf(int r) { return s_scan.periods.empty() ? 1 : s_scan.periods[static_cast<size_t>(r)]; }

// Year and period of a first-column label: the first run of digits and the
// next one (period 1 when there is none).
void yearPeriodOfLabel(const char *text, int r)
{
    const char *p = text;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    // A label without digits leaves the row's year at the value it had, -1 unless another cell set
    // it.
    if (*p == '\0')
        return;
    double year = 0;
    // Stops before the number grows without bound; yearOf turns down anything above 10^8 anyway.
    // The loop below then drops the remaining digits, so that they are not taken for the period.
    while (std::isdigit(static_cast<unsigned char>(*p)) && year < 1e9)
        year = year * 10 + (*p++ - '0');
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    int period = 1;
    if (*p) {
        long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)) && v < 1000000000L)
            v = v * 10 + (*p++ - '0');
        period = static_cast<int>(v);
    }
    s_scan.years[static_cast<size_t>(r)] = yearOf(year);
    // The table is made at the first label with a year, with period 1 for all other rows; sheets
    // with numeric years never need it. "1990-3" then stores 1990 and 3.
    if (s_scan.periods.empty())
        s_scan.periods.assign(s_scan.years.size(), 1);
    s_scan.periods[static_cast<size_t>(r)] = period;
}

// Collects names from the first row, years from the first column, and which columns and rows hold
// data, into the tables FLoadSpreadInfo has sized from the extent.
void pass2(int kind, const void *record)
{
    int row = 0, col = 0, format;
    double value;
    char *text;
    if (!cellAt(kind, record, &row, &col, &value, &format, &text))
        return;
    // The tables cover only the extent found by pass1, so a cell outside it must not be used as an
    // index.
    if (row < s_scan.row1 || row > s_scan.row2 || col < s_scan.col1 || col > s_scan.col2) {
        dropText(text);
        return;
    }
    const int r = row - s_scan.row1, c = col - s_scan.col1;
    bool data = false;
    if (kind == SPREAD_LABEL) {
        if (text != nullptr)
            StrTrim(text);
        if (r == 0) {
            if (text != nullptr && text[0] != '\0') {
                // The same cell may be given twice; the earlier name is freed so that it does not
                // leak.
                std::free(s_scan.names[static_cast<size_t>(c)]);
                s_scan.names[static_cast<size_t>(c)] = text;
                // The name table owns the text from here on. Clearing the pointer keeps dropText
                // from freeing it and the first column from reading a name as a date.
                text = nullptr;
            }
        } else {
            // Text below the first row is data when texts are wanted; otherwise only the
            // missing-value markers count.
            data = s_handlers.fReadText || (text != nullptr && isMissing(text));
        }
        if (c == 0 && text != nullptr)
            yearPeriodOfLabel(text, r);
    } else if (kind == SPREAD_INTEGER || kind == SPREAD_NUMBER || kind == SPREAD_BOOL) {
        data = true;
        if (c == 0)
            s_scan.years[static_cast<size_t>(r)] = yearOf(kind == SPREAD_BOOL ? 0 : value);
        // Bit 2 marks a column with numeric cells and bit 1, set below, one with data.
        // FLoadSpreadInfo later overwrites both with the variable's index.
        s_scan.columnFlags[static_cast<size_t>(c)] |= 2;
    }
    dropText(text);
    // The kind of this corner cell later helps decide whether the first row holds names.
    if (r == 0 && c == 0)
        s_scan.topLeftKind = kind;
    if (data) {
        if (row > s_scan.lastDataRow)
            s_scan.lastDataRow = row;
        s_scan.columnFlags[static_cast<size_t>(c)] |= 1;
    }
    // The first row alone sets the width of the data block; columns beyond its last cell are not
    // loaded.
    if (r == 0 && col > s_scan.lastColumn)
        s_scan.lastColumn = col;
}

// Index of label in the choice table of kinds[i]: an equal label, else a
// new one in the first free slot; -1 when the table is full.
int choiceIndex(DbVarType *type, const char *label)
{
    int k = 0;
    // Labels fill the table from the front, so the first null slot ends the search and is where a
    // new label goes. The index found is the value stored for the observation.
    for (; k < type->cChoices && type->asChoices[k] != nullptr; ++k)
        if (std::strcmp(type->asChoices[k], label) == 0)
            return k;
    if (k >= type->cChoices)
        return -1;
    type->asChoices[k] = StrDup(label);
    return type->asChoices[k] ? k : -1;
}

// Fills the rows of the matrix target up to row n with missing values, as
// new variables start; a row is filled just before its first value, so that
// the matrix's pages are touched as the reader lets its kept cells go.
void fillRows(int64_t n)
{
    double missing;
    SetNaN(&missing);
    // The count only moves forward, so rows that already hold values are not filled again.
    for (; s_scan.rowsFilled < n; ++s_scan.rowsFilled)
        std::fill_n(s_scan.rows + s_scan.rowsFilled * s_scan.cVarLoad, s_scan.cVarLoad, missing);
}

// Stores each value cell in the caller's vectors or matrix; position and variable follow from the
// tables left by the scan.
void pass3(int kind, const void *record)
{
    int row = 0, col = 0, format;
    double value;
    char *text;
    if (!cellAt(kind, record, &row, &col, &value, &format, &text))
        return;
    const int firstRow = s_firstRowSetting;
    const bool inside = row >= firstRow && row <= s_scan.lastDataRow && col >= s_scan.col1 && col <= s_scan.lastColumn;
    // Worked out in long long, as the offset could take the sum past int. With first row 1 and
    // offset 10, sheet row 3 is observation 12.
    const long long t = static_cast<long long>(row) - firstRow + s_scan.tOffset;
    // The test for inside comes first because the column is used as an index. By now the flags
    // hold variable numbers, with -1 for columns not loaded.
    const int i = inside ? s_scan.columnFlags[static_cast<size_t>(col - s_scan.col1)] : -1;
    if (!inside || i < 0 || i >= s_scan.cVarLoad || t < 0 || t >= s_scan.cT) {
        dropText(text);
        return;
    }
    double x;
    switch (kind) {
    case SPREAD_INTEGER:
    case SPREAD_NUMBER:
        x = value;
        // Observation 0 alone decides whether a plain variable becomes a date; later date cells do
        // not change its type.
        if (s_scan.kinds != nullptr && t == 0 && s_scan.kinds[i].iKind == DB_VAR_PLAIN &&
            (format == SPREAD_DATE || format == SPREAD_TIME || format == SPREAD_DATETIME))
            s_scan.kinds[i].iKind = DB_VAR_DATE;
        break;
    case SPREAD_LABEL:
        if (s_scan.kinds == nullptr) {
            dropText(text);
            return;
        }
        // A label is missing unless it gets a place in the variable's choice table below.
        x = DMisNaN();
        if (s_handlers.fReadText && text != nullptr && !isMissing(text)) {
            DbVarType *type = &s_scan.kinds[i];
            if (type->iKind != DB_VAR_CHOICE) {
                // One slot for each data row, enough even when every row has a different label.
                // loadValues cuts the count down afterwards.
                const int slots = s_scan.lastDataRow - firstRow + 1;
                char **table = TcsTabAlloc(slots);
                if (table != nullptr) {
                    // The old type may own a table, so it is freed before being overwritten, and
                    // only once the new table exists.
                    DbFreeVarType(type);
                    *type = DbVarType{DB_VAR_CHOICE, slots, table};
                }
            }
            if (type->iKind == DB_VAR_CHOICE) {
                const int k = choiceIndex(type, text);
                if (k >= 0)
                    x = k;
            }
        }
        break;
    case SPREAD_BOOL:
        // Two boolean codes are special: -1 is stored as infinity and -2 as missing.
        x = value == -1 ? DInf() : value == -2 ? DMisNaN() : value;
        break;
    default:
        dropText(text);
        return;
    }
    dropText(text);
    if (s_scan.rows != nullptr) {
        // The row has to be filled before the value is stored: a later fill that reached it would
        // overwrite the value with missing.
        fillRows(t + 1);
        s_scan.rows[t * s_scan.cVarLoad + i] = x;
    } else
        s_scan.data[i][t] = x;
}

// Decides whether the first column can serve as the sample: each row needs a valid year and
// period, later than the row before. The highest period found becomes the frequency.
bool datedRows(SampleRecord *sample)
{
    const int first = s_scan.firstDataRow - s_scan.row1, last = s_scan.lastDataRow - s_scan.row1;
    if (first > last)
        return false;
    int frequency = 1;
    for (int r = first; r <= last; ++r) {
        const int32_t y = s_scan.years[static_cast<size_t>(r)];
        const int32_t p = periodOf(r);
        if (y < 0 || p < 1)
            return false;
        if (r > first) {
            const int32_t y0 = s_scan.years[static_cast<size_t>(r - 1)];
            const int32_t p0 = periodOf(r - 1);
            if (y < y0 || (y == y0 && p <= p0))
                return false;
        }
        if (p > frequency)
            frequency = p;
    }
    *sample = SampleRecord{s_scan.years[static_cast<size_t>(first)], periodOf(first),
                           s_scan.years[static_cast<size_t>(last)], periodOf(last), frequency};
    // The count shows gaps: 1990-1 to 1990-4 and 1991-1 give frequency 4 and 5 observations for 5
    // rows, but without 1990-3 there are only 4 rows and the column is not used as dates.
    return IGetcT(sample) == last - first + 1;
}

// The load pass into the target set in s_scan, then the names of the
// variables loaded; the scan is freed.
int loadValues(FILE *stream, char **names, int cT, int cVar, DbVarType *kinds)
{
    // The scan is freed on this path and at the end, so each load needs its own FLoadSpreadInfo
    // before it.
    if (!s_scan.valid || !handlersPresent(s_handlers, false)) {
        FreeSpreadScan();
        return 0;
    }
    int ok = s_handlers.openSpread(stream) == 0;
    if (ok) {
        for (size_t c = 0; c < s_scan.columnFlags.size(); ++c) {
            const int i = s_scan.columnFlags[c];
            if (i < 0 || i >= cVar || names == nullptr || s_scan.names[c] == nullptr)
                continue;
            char clean[YV_NAME_BUFFER_SIZE];
            // The name is cut to the maximum length before it is turned into a valid one; when
            // nothing remains, the caller keeps the name it had.
            Sprintf_s(clean, sizeof clean, "%.*s", YV_NAME_MAX, s_scan.names[c]);
            SNameToken(clean);
            if (clean[0] != '\0') {
                char *copy = StrDup(clean);
                // The old name is freed only once its copy exists, so names[i] stays usable when
                // memory runs out. The entries must be null or malloc'ed.
                if (copy != nullptr) {
                    std::free(names[i]);
                    names[i] = copy;
                }
            }
        }
        s_scan.kinds = kinds;
        s_scan.cT = cT;
        s_scan.cVarLoad = cVar;
        ok = s_handlers.readSpread(0xFFFF, pass3);
        // Rows after the last value found have not been filled yet.
        if (s_scan.rows != nullptr)
            fillRows(cT);
        if (kinds != nullptr) {
            for (int i = 0; i < cVar; ++i) {
                if (kinds[i].iKind != DB_VAR_CHOICE)
                    continue;
                // The table was made with a slot for each row; the count is reduced to the labels
                // in use, which end at the first null.
                int used = 0;
                while (used < kinds[i].cChoices && kinds[i].asChoices[used] != nullptr)
                    ++used;
                kinds[i].cChoices = used;
            }
        }
    }
    s_handlers.closeSpread();
    FreeSpreadScan();
    return ok ? 1 : 0;
}

} // namespace

// Gives out the live table and not a copy, so changes made through it take effect at once.
SpreadHandlers &SpreadSlots() { return s_handlers; }

void SetSpreadHandlers(const SpreadHandlers &handlers) { s_handlers = handlers; }

// Must be called between FLoadSpreadInfo and the load: the scan resets the offset, and so does the
// end of the load.
void SetSpreadLoadOffset(int t0) { s_scan.tOffset = t0; }

int FLoadSpreadRows(FILE *stream, double *rows, char **names, int cT, int cVar, DbVarType *kinds)
{
    // A non-null rows makes pass3 write to the matrix, with cVar values for each observation,
    // instead of to separate vectors.
    s_scan.rows = rows;
    return loadValues(stream, names, cT, cVar, kinds);
}

void FreeSpreadScan()
{
    // Comes first, as resetting the scan drops the pointers to the names without freeing them.
    clearNames();
    s_scan = SpreadScan{};
}

extern "C" {

// This and the next two replace the whole table, the text option included, so SetSpreadOptions has
// to be called after them.
void SetXLS(void) { s_handlers = kSpreadBIFF; }
void SetWKS(void) { s_handlers = kSpreadWKS; }
void SetCSV(void) { s_handlers = kSpreadCSV; }
void SetSpreadOptions(int readText) { s_handlers.fReadText = readText; }
int IGetMnRowSpread(void) { return s_firstRowSetting; }
void ISetMnRowSpread(int row) { s_firstRowSetting = row; }

int isMissing(const char *text)
{
    if (text == nullptr)
        return 0;
    const char *missing = s_handlers.sMissing ? s_handlers.sMissing : "";
    const size_t n = std::strlen(missing);
    // The format's own marker needs to match only the start of the text, so "#N/A" also covers
    // longer forms of it; the other markers must match in full.
    if ((n > 0 && std::strncmp(text, missing, n) == 0) || std::strcmp(text, ".") == 0 ||
        std::strcmp(text, ".NaN") == 0 || std::strcmp(text, "#NA") == 0)
        return 1;
    return 0;
}

// Reads the sheet twice, first for its extent and then for names, dates and data columns, and
// fills info with one entry per variable. The scan stays in memory for the load that follows.
int FLoadSpreadInfo(DataFileInfo *info)
{
    FreeSpreadScan();
    if (info == nullptr)
        return 0;
    if (!handlersPresent(s_handlers, false)) {
        DbError("Cannot read this spreadsheet format");
        return 0;
    }
    FILE *f = fileOpenMsg(info->sDataFile, "rb");
    if (f == nullptr)
        return 0;
    const long size = StreamSize(f);
    auto fail = [f]() {
        s_handlers.closeSpread();
        std::fclose(f);
        FreeSpreadScan();
        return 0;
    };
    // A sheet without a single cell fails here too, since it has no extent to build on.
    if (s_handlers.openSpread(f) != 0 || !s_handlers.readSpread(0xFFFF, pass1) || !s_scan.any)
        return fail();
    const long long rows = static_cast<long long>(s_scan.row2) - s_scan.row1 + 1;
    const long long cols = static_cast<long long>(s_scan.col2) - s_scan.col1 + 1;
    // Per row and per column tables of the extent; a sheet's cells are far
    // fewer than its file's bytes allow.
    if (rows > size + 65536 || cols > size + 256)
        return fail();
    s_scan.names.assign(static_cast<size_t>(cols), nullptr);
    s_scan.columnFlags.assign(static_cast<size_t>(cols), 0);
    s_scan.years.assign(static_cast<size_t>(rows), -1);
    s_scan.periods.clear();
    s_scan.topLeftKind = SPREAD_BLANK;
    // Starts before the first row, so that a sheet without data gives no observations.
    s_scan.lastDataRow = s_scan.row1 - 1;
    s_scan.lastColumn = s_scan.col1;
    s_handlers.closeSpread();
    // The second pass reads the same stream again from its beginning.
    std::rewind(f);
    if (s_handlers.openSpread(f) != 0 || !s_handlers.readSpread(0xFFFF, pass2))
        return fail();

    s_scan.firstDataRow = s_scan.row1;
    // The first row holds names only when its corner is blank or a label and each later column up
    // to the last has a name.
    bool named = s_scan.topLeftKind == SPREAD_BLANK || s_scan.topLeftKind == SPREAD_LABEL;
    for (int c = s_scan.col1 + 1; named && c <= s_scan.lastColumn; ++c)
        if (s_scan.names[static_cast<size_t>(c - s_scan.col1)] == nullptr)
            named = false;
    if (named) {
        s_scan.firstDataRow = s_scan.row1 + 1;
    } else {
        // One gap is enough to treat the row as data, and the names found so far are then thrown
        // away.
        clearNames();
        s_scan.names.assign(static_cast<size_t>(cols), nullptr);
    }
    const int cT = s_scan.lastDataRow - s_scan.firstDataRow + 1;
    SampleRecord sample;
    const bool dated = datedRows(&sample);
    if (!dated) {
        // Without usable dates the sample is numbered from year 1 with frequency 1, and holds at
        // least one observation.
        sample = SampleRecord{1, 1, 1, 1, 1};
        SetSampleEnd(&sample, cT > 0 ? cT : 1);
    }
    s_scan.firstVarColumn = s_scan.col1;
    // A column of text dates such as 1990-1 without a heading is used up by the sample and is no
    // variable. Numeric years, or a column with a heading, stay a variable as well.
    if (dated && s_scan.topLeftKind != SPREAD_LABEL && !(s_scan.columnFlags[0] & 2))
        s_scan.firstVarColumn = s_scan.col1 + 1;
    int cVar = 0;
    for (int c = s_scan.col1; c < s_scan.col1 + cols; ++c) {
        int &flags = s_scan.columnFlags[static_cast<size_t>(c - s_scan.col1)];
        if (c >= s_scan.firstVarColumn && c <= s_scan.lastColumn && flags != 0) {
            // The bits give way to the variable's index, which pass3 uses to find the target.
            flags = cVar++;
            char *&name = s_scan.names[static_cast<size_t>(c - s_scan.col1)];
            if (name == nullptr) {
                char text[32];
                // Numbered by position in the sheet, so a column without data leaves a gap: Svar1
                // is followed by Svar3.
                std::snprintf(text, sizeof text, "Svar%d", c - s_scan.firstVarColumn + 1);
                name = StrDup(text);
            }
            char clean[YV_NAME_BUFFER_SIZE];
            Sprintf_s(clean, sizeof clean, "%.*s", YV_NAME_MAX, name ? name : "");
            SNameToken(clean);
            DataFileIndexEntry *e = IdxAppend(info, clean);
            if (e != nullptr) {
                e->sample = sample;
                e->iFlags |= IDX_SELECTED;
            }
        } else {
            flags = -1;
        }
    }
    // Swapping with an empty vector gives the memory back, which clearing alone need not do; the
    // load does not use these tables.
    std::vector<int32_t>().swap(s_scan.years);
    std::vector<int32_t>().swap(s_scan.periods);
    s_scan.cVar = cVar;
    s_scan.valid = true;
    // Passes the first data row on to pass3, which skips a row of names that way.
    s_firstRowSetting = s_scan.firstDataRow;
    info->sample = sample;
    info->cT = cT > 0 ? cT : 0;
    info->cVar = cVar;
    s_handlers.closeSpread();
    std::fclose(f);
    return 1;
}

int FLoadSpreadData(FILE *stream, double **data, char **names, int cT, int cVar, DbVarType *kinds)
{
    s_scan.data = data;
    return loadValues(stream, names, cT, cVar, kinds);
}

// Writes names in row 0, dates in column 0 and the variables from column 1, so that
// FLoadSpreadInfo can read the layout back.
int FWriteSpreadSheet(FILE *stream, double **data, char **names, int t1, int t2, int cVar, const char *,
                      const SampleRecord *sample, const DbVarType *kinds)
{
    if (!handlersPresent(s_handlers, true)) {
        DbError("Cannot write this spreadsheet format");
        return 0;
    }
    if (s_handlers.createSpread(stream) != 0)
        return 0;
    int cT = t2 - t1 + 1;
    if (cT < 0)
        cT = 0;
    if (cT > kMaxObsWritten) {
        DbWarning("Truncated number of observations (maximum is %d)", kMaxObsWritten);
        cT = kMaxObsWritten;
    }
    if (cVar > kMaxVarWarn)
        DbWarning("Saving all variables (but note that maximum is %d)", kMaxVarWarn);
    if (cVar > kMaxVarWritten) {
        DbWarning("Truncated number of variables (at %d)", kMaxVarWritten);
        cVar = kMaxVarWritten;
    }
    // Row 0 and column 0 come on top of the data, hence cT and cVar as the last row and column.
    s_handlers.dimensionSpread(0, cT, 0, cVar);
    static const char kFormats[][20] = {"General", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"};
    for (const char *format : kFormats)
        s_handlers.saveSpread(SPREAD_FORMAT, -1, -1, format);
    for (int i = 0; i < cVar; ++i)
        s_handlers.saveSpread(SPREAD_LABEL, 0, i + 1, names && names[i] ? names[i] : "");
    for (int k = 0; k < cT; ++k) {
        const int t = t1 + k;
        char label[64];
        // This form, such as 1990-3, is the one yearPeriodOfLabel splits into year and period on
        // reading.
        std::snprintf(label, sizeof label, "%d-%d", IObsYear(t, sample), IObsPeriod(t, sample));
        s_handlers.saveSpread(SPREAD_LABEL, k + 1, 0, label);
        for (int i = 0; i < cVar; ++i) {
            const double x = data[i][t];
            const DbVarType *type = kinds ? &kinds[i] : nullptr;
            // A missing value is written as the format's marker text, which isMissing recognises
            // when the file is read. It must be tested first, before the value is used as an index
            // or a date.
            if (IsDbMissing(x)) {
                s_handlers.saveSpread(SPREAD_LABEL, k + 1, i + 1, s_handlers.sMissing ? s_handlers.sMissing : "");
            } else if (type && type->iKind == DB_VAR_CHOICE && x == std::floor(x) && x >= 0 && x < type->cChoices &&
                       type->asChoices && type->asChoices[static_cast<int>(x)]) {
                s_handlers.saveSpread(SPREAD_LABEL, k + 1, i + 1, type->asChoices[static_cast<int>(x)]);
            } else if (type && type->iKind == DB_VAR_DATE) {
                // A value without whole days is a time, one without a fraction a date, and
                // anything else both: 0.5 is written as a time.
                const int kind = std::trunc(x) == 0 ? SPREAD_TIME : x == std::floor(x) ? SPREAD_DATE : SPREAD_DATETIME;
                s_handlers.saveSpread(kind, k + 1, i + 1, &x);
            } else {
                // Also takes the values of a choice variable that match no label.
                s_handlers.saveSpread(SPREAD_NUMBER, k + 1, i + 1, &x);
            }
        }
    }
    // Saving a cell reports no result of its own, so success is judged from closing.
    return s_handlers.closeSpread() == 0 ? 1 : 0;
}

} // extern "C"
