// ASCII data files: the tokenizer shared by every text data format, the
// readers by observation and by variable, the scan that describes a ".dat"
// file, and the writers.
#include "data/datafile_internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvsort.h"
#include "yvstring.h"

namespace {

// Splits text into numbers and words and builds the readers, the file scan and the word count on
// that one tokenizer. iReadItem does the splitting; iReadItems lays numbers out in rows and
// columns, while fReadAsciiDouble ignores line ends and feeds iReadAscii one value at a time.
// iScanDatFile uses the same tokenizer twice on a file without variable descriptions, first to
// measure it and then to pick up leading words as names. The counter here is shared state that
// grows across reads until ResetOffendingWords clears it.
int s_offending = 0;

constexpr int kItemSize = 128;

bool isSeparator(int c) { return c == ',' || (c != EOF && std::isspace(c)); }

bool endsItem(int c) { return c == EOF || isSeparator(c) || c == ';' || c == '/' || c == '>'; }

// Skips to the end of the line, leaving the newline to be read.
void skipRestOfLine(FILE *stream)
{
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') { }
    if (c == '\n')
        std::ungetc(c, stream);
}

void writeValue(FILE *stream, double x)
{
    char text[YV_DATA_TEXT_SIZE];
    // The leading space keeps neighbouring values apart even when one fills all 24 columns.
    std::fprintf(stream, " %24s", IsDbMissing(x) ? "." : Dbl2StrA(text, x, 24, 17));
}

} // namespace

int IOffendingWords() { return s_offending; }

void ResetOffendingWords() { s_offending = 0; }

// Returns -1 at the end of the file, 0 at a newline when rowStop is set, 1 for a number and 2 for
// any other word, whose value is set to missing. For -1 and 0 neither buffer nor value is written.
int iReadItem(FILE *stream, char *buffer, int size, double *value, int rowStop)
{
    int c;
    for (;;) {
        c = std::fgetc(stream);
        if (c == EOF)
            return -1;
        // Must come before the separator test, which would swallow the newline as white space.
        if (c == '\n' && rowStop)
            return 0;
        if (isSeparator(c))
            continue;
        // Two slashes start a comment, while a single one only separates, so "3/4" reads as 3 and
        // then 4.
        if (c == '/') {
            const int next = std::fgetc(stream);
            if (next == '/')
                skipRestOfLine(stream);
            else if (next != EOF)
                std::ungetc(next, stream);
            continue;
        }
        if (c == ';' || c == '>') {
            skipRestOfLine(stream);
            continue;
        }
        break;
    }
    int n = 0;
    while (!endsItem(c)) {
        // An item too long for the buffer is cut, but its remaining characters are still consumed
        // so they don't come back as another item.
        if (n < size - 1)
            buffer[n++] = static_cast<char>(c);
        c = std::fgetc(stream);
    }
    // The ending character goes back so that the next call sees the newline or the start of a
    // comment.
    if (c != EOF)
        std::ungetc(c, stream);
    buffer[n] = '\0';
    int kind = 0, notNumber = 1;
    const char *end = ScanDoubleA(buffer, value, &kind, &notNumber);
    // The whole item must be used up by the number; "12abc" counts as a word.
    if (kind != 0 && end != nullptr && *end == '\0')
        return 1;
    *value = DMisNaN();
    return 2;
}

int iReadItems(FILE *stream, double **vars, int obsOffset, int obsLimit, int varOffset, int varLimit, int *rows,
               int *maxPerRow)
{
    char item[kItemSize];
    int row = 0, column = 0, items = 0, widest = 0;
    bool rowHasNumber = false;
    for (;;) {
        double x;
        // Newlines count only after the first item, so blank lines at the top are passed over.
        const int k = iReadItem(stream, item, sizeof item, &x, items > 0);
        if (k < 0 || k == 0) {
            // Blank lines and lines of words alone do not advance the row. The lines "x y", "1 2"
            // and "3" give 2 rows, a widest row of 2 and 5 items.
            if (rowHasNumber)
                ++row;
            rowHasNumber = false;
            column = 0;
            if (k < 0)
                break;
            continue;
        }
        ++items;
        // A word takes no column, so the number after it moves into its place.
        if (k != 1)
            continue;
        if (vars != nullptr) {
            // Sums are widened to avoid int overflow, and negative offsets make leading rows or
            // columns fall outside the range and be dropped.
            const long long i = static_cast<long long>(column) + varOffset;
            const long long t = static_cast<long long>(row) + obsOffset;
            if (i >= 0 && i < varLimit && t >= 0 && t < obsLimit)
                vars[i][t] = x;
        }
        ++column;
        if (column > widest)
            widest = column;
        rowHasNumber = true;
    }
    if (rows != nullptr)
        *rows = row;
    if (maxPerRow != nullptr)
        *maxPerRow = widest;
    return items;
}

int fReadAsciiDouble(FILE *stream, double *value)
{
    char item[kItemSize];
    for (;;) {
        const int k = iReadItem(stream, item, sizeof item, value, 0);
        if (k < 0)
            return 0;
        if (k == 1)
            return 1;
        if (k == 2) {
            // An offending word is counted either way; the setting decides whether it stands for a
            // missing value or is passed over.
            ++s_offending;
            if (FGetOffendMissing()) {
                *value = DMisNaN();
                return 1;
            }
        }
    }
}

int iReadAscii(FILE *stream, double **vars, int cValues, int cVarFile, int tFirst, int tLimit, int, int cVarStore, int)
{
    long long read = 0, skipped = 0, stored = 0;
    int complete = 0, firstStored = 0;
    for (int i = 0; i < cVarFile; ++i) {
        int storedHere = 0;
        for (int j = 0; j < cValues; ++j) {
            double x;
            if (!fReadAsciiDouble(stream, &x)) {
                DbWarning("%s:\n  %lld observations read (%lld skipped, %lld loaded)\nFile ordered by variable:\n  %d "
                          "complete vars of %d obs loaded",
                          "Unexpected end-of-file", read, skipped, stored, complete, i == 0 ? storedHere : firstStored);
                // A partly read variable counts in the result though not in the message: with 10
                // values per variable and 25 in the file, complete is 2 and 3 is returned.
                return complete + (j > 0 ? 1 : 0);
            }
            ++read;
            const long long t = static_cast<long long>(tFirst) + j;
            // Values outside the range are still read, as the next variable is found only by
            // counting past them.
            if (t >= 0 && t < tLimit && i < cVarStore) {
                vars[i][t] = x;
                ++stored;
                ++storedHere;
            } else {
                ++skipped;
            }
        }
        if (i == 0)
            firstStored = storedHere;
        ++complete;
    }
    return complete;
}

int iScanDatFile(DataFileInfo *info)
{
    FILE *f = fileOpenMsg(info->sFile, "rb");
    if (f == nullptr)
        return -1;
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    unsigned char head[4];
    if (std::fread(head, 1, 4, f) == 4 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0xFF && head[3] == 0xFF) {
        std::fclose(f);
        return DATA_FMT96;
    }
    std::rewind(f);
    char line[kKeylineSize];
    int k, described = 0;
    while ((k = iGetKeyline(f, line, 0)) >= 0) {
        if (k != KEY_VARIABLE)
            continue;
        const char *p = line + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        size_t n = std::strcspn(p, " \t\r\n");
        char name[YV_NAME_BUFFER_SIZE];
        if (n > YV_NAME_MAX)
            n = YV_NAME_MAX;
        std::memcpy(name, p, n);
        name[n] = '\0';
        SNameToken(name);
        DataFileIndexEntry *e = IdxAppend(info, name);
        if (e == nullptr)
            continue;
        SampleRecord &s = e->sample;
        // Scanning resumes after the full name, even if the copy was cut to YV_NAME_MAX. Numbers
        // absent from the line leave their fields as they were.
        std::sscanf(p + std::strcspn(p, " \t\r\n"), " %d %d %d %d %d", &s.year1, &s.period1, &s.year2, &s.period2,
                    &s.frequency);
        ++info->cVar;
        ++described;
    }
    if (described > 0) {
        std::fclose(f);
        return DATA_ASCII_DAT;
    }
    std::rewind(f);
    int rows = 0, columns = 0;
    // With no arrays given, this pass only measures the rows and columns.
    iReadItems(f, nullptr, 0, 0, 0, 0, &rows, &columns);
    if (rows > 0 && columns > 0) {
        for (int i = 0; i < columns; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Var%03d", i + 1);
            DataFileIndexEntry *e = IdxAppend(info, name);
            if (e == nullptr)
                break;
            e->sample = SampleRecord{1, 1, rows, 1, 1};
            ++info->cVar;
        }
        std::rewind(f);
        char item[kItemSize];
        double x;
        DataFileIndexEntry *e = info->pIdx;
        // Leading words replace the made-up names in order, stopping at the first number. A file
        // starting "date price 1 2" renames Var001 and Var002.
        while (e != nullptr && iReadItem(f, item, sizeof item, &x, 0) == 2) {
            char name[YV_NAME_BUFFER_SIZE];
            Sprintf_s(name, sizeof name, "%.*s", YV_NAME_MAX, item);
            SNameToken(name);
            char *copy = StrDup(name);
            // Copying before freeing keeps the old name if memory runs out.
            if (copy != nullptr) {
                std::free(e->sName);
                e->sName = copy;
            }
            e = e->pNext;
        }
    }
    std::fclose(f);
    return DATA_ASCII_BY_OBS;
}

void SaveAscii(FILE *stream, double **vars, int t1, int t2, int cVar, int mode)
{
    // Mode 1 writes one line per observation. Any other mode writes variable by variable, four
    // values to a line, so ten values take lines of 4, 4 and 2. Both include t2.
    if (mode == 1) {
        for (int t = t1; t <= t2; ++t) {
            for (int i = 0; i < cVar; ++i)
                writeValue(stream, vars[i][t]);
            std::fputc('\n', stream);
        }
        return;
    }
    for (int i = 0; i < cVar; ++i) {
        int n = 0;
        for (int t = t1; t <= t2; ++t) {
            writeValue(stream, vars[i][t]);
            if (++n % 4 == 0)
                std::fputc('\n', stream);
        }
        std::fputs("\n\n", stream);
    }
}
