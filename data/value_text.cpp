// Values of databases and matrices as text: display and edit texts,
// writing values, copying blocks out as tab-separated text and pasting it.
#include "data/data_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/char_classes.h"
#include "yvsort.h"
#include "yvstring.h"

namespace {

// Turns stored numbers into display text and moves rectangular blocks between tab-separated text
// and a matrix or database. Pasting parses twice: GetDimensionsFromText splits off a names line
// and counts rows and columns with walkTokens, then the setter clips the target block and runs
// walkTokens again on the same data to store the values. The pasted text is edited along the way,
// so its buffer has to be writable. Single-value texts may be built in one static buffer that the
// next such call overwrites, so a caller that needs the text longer keeps a copy.
char s_valueText[YV_DATA_TEXT_SIZE];

using chars::isLetter;
bool isSeparator(int c) { return c == ' ' || c == '\t' || c == '\r'; }

bool validCell(const Database *db, int i, int t)
{
    return db != nullptr && i >= 0 && i < db->cVar && t >= 0 && t < db->cT;
}

// Walks the counted tokens of the data part of a text: calls put(line,
// token, value) for each, lines and tokens counting only rows and tokens
// that hold a counted value. Returns the number of counted rows and the
// largest count of a row; ragged is set when a row's count differs from the
// largest count before it.
template <typename Put>
void walkTokens(const char *data, int numbersOnly, int *rows, int *cols, bool *ragged, Put put)
{
    *rows = 0;
    *cols = 0;
    *ragged = false;
    const char *p = data;
    int inRow = 0;
    auto endRow = [&] {
        // A line without counted tokens makes no row, so blank lines and, with numbersOnly, lines
        // of words leave the numbering unbroken. Rows of 3, 2 and 3 tokens give cols = 3 and
        // ragged set.
        if (inRow > 0) {
            if (*rows > 0 && inRow != *cols)
                *ragged = true;
            if (inRow > *cols)
                *cols = inRow;
            ++*rows;
        }
        inRow = 0;
    };
    while (*p != '\0') {
        if (isSeparator(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (*p == '\n') {
            endRow();
            ++p;
            continue;
        }
        double x;
        int kind, notNumber;
        const char *end = ScanDouble(p, &x, &kind, &notNumber);
        if (kind == 0) {
            // The whole token goes, however long it is.
            while (*end != '\0' && !isSeparator(static_cast<unsigned char>(*end)) && *end != '\n')
                ++end;
        }
        // Guarantees progress: a scan that consumed nothing would otherwise repeat forever on the
        // same character.
        if (end == p)
            ++end;
        // With numbersOnly a word takes no place in its row, so the values after it move one
        // column left: 1 abc 2 fills columns 0 and 1.
        if (kind != 0 || !numbersOnly) {
            put(*rows, inRow, x);
            ++inRow;
        }
        p = end;
    }
    endRow();
}

// Cuts the block (first, last) to a text of `count` entries from first:
// the whole text when `whole`, else at most up to last.
int blockEnd(int first, int last, int count, bool whole)
{
    // With first = 3 and count = 4 the text ends at 6: last = 10 is cut to 6, last = 4 stays, and
    // whole gives 6 either way.
    const int textEnd = first + count - 1;
    return whole || last > textEnd ? textEnd : last;
}

} // namespace

extern "C" {

const char *DbGetValueAsTextTyped(double x, int kind, int width, int digits, int longForm, const DbVarType *type)
{
    if (kind == DB_VAR_CHOICE) {
        if (IsDbMissing(x)) {
            std::snprintf(s_valueText, sizeof s_valueText, ".");
            return s_valueText;
        }
        // Fractions and values beyond the int range are no codes and are shown as numbers; the
        // range test has to precede the cast, which is undefined for values that don't fit.
        if (x != std::floor(x) || std::fabs(x) > 2147483647.0)
            return Dbl2Str(s_valueText, x, width, digits);
        const int code = static_cast<int>(x);
        if (type != nullptr && code >= 0 && code < type->cChoices && type->asChoices != nullptr &&
            type->asChoices[code] != nullptr) {
            const char *label = type->asChoices[code];
            // The label itself is returned here, not a copy, so it lasts as long as the type's
            // choices. Long form turns code 2 with label High into 2=High, unless the label has
            // over 23 characters.
            if (!longForm || std::strlen(label) > 23)
                return label;
            std::snprintf(s_valueText, sizeof s_valueText, "%d=%s", code, label);
            return s_valueText;
        }
        std::snprintf(s_valueText, sizeof s_valueText, "%d", code);
        return s_valueText;
    }
    if (kind == DB_VAR_DATE)
        return Dbl2DateStr(s_valueText, x, longForm, 0, 0);
    return Dbl2Str(s_valueText, x, width, digits);
}

const char *DbGetValueAsText(const Database *db, int i, int t, int width, int digits)
{
    if (!validCell(db, i, t))
        return "";
    return DbGetValueAsTextTyped(db->mData[i][t], db->aVarType[i].iKind, width, digits, 0, &db->aVarType[i]);
}

const char *DbGetValueForEdit(const Database *db, int i, int t)
{
    if (!validCell(db, i, t))
        return "";
    // With no type passed, a choice shows as its code, not its label.
    return DbGetValueAsTextTyped(db->mData[i][t], db->aVarType[i].iKind, 23, 17, 0, nullptr);
}

const char *DbGetValueForLongDisplay(const Database *db, int i, int t)
{
    if (!validCell(db, i, t))
        return "";
    return DbGetValueAsTextTyped(db->mData[i][t], db->aVarType[i].iKind, 23, 17, 1, nullptr);
}

int DbSetValue(Database *db, double x, int i, int t)
{
    if (!validCell(db, i, t))
        return 0;
    const double old = db->mData[i][t];
    // NaN never equals itself, so a pair of missing values is tested apart. An unchanged value
    // leaves no undo step, flag or notification.
    if ((IsDbMissing(old) && IsDbMissing(x)) || old == x)
        return 0;
    DbRecordUndo(db, UNDO_VALUES, i, i);
    if (!DbMakeWritable(db, i, i))
        return 0;
    db->fModified = 1;
    db->mData[i][t] = x;
    db->aiVarFlags[i] |= DB_FLAG_CHANGED;
    DbNotify(db, 1);
    return 1;
}

void DbSetValueBlock(Database *db, double x, int i1, int i2, int t1, int t2)
{
    if (db == nullptr || i1 >= db->cVar || t1 >= db->cT)
        return;
    // From here the block is cut to the database; what is left can be empty, which ends the call
    // before an undo step is recorded.
    if (i1 < 0)
        i1 = 0;
    if (t1 < 0)
        t1 = 0;
    if (i2 >= db->cVar)
        i2 = db->cVar - 1;
    if (t2 >= db->cT)
        t2 = db->cT - 1;
    if (i2 < i1 || t2 < t1)
        return;
    DbRecordUndo(db, UNDO_VALUES, i1, i2);
    DbMakeWritable(db, i1, i2);
    db->fModified = 1;
    for (int i = i1; i <= i2; ++i) {
        db->aiVarFlags[i] |= DB_FLAG_CHANGED;
        for (int t = t1; t <= t2; ++t)
            db->mData[i][t] = x;
    }
    DbNotify(db, 1);
}

char *GetMatrixAsText(double **m, int nCols, int nRows, char **names, int transposed, int r0, int c0, int r1, int c1)
{
    if (m == nullptr || nCols < 1 || nRows < 1 || r0 > nRows - 1 || c0 > nCols - 1)
        return nullptr;
    if (r0 < 0)
        r0 = 0;
    if (c0 < 0)
        c0 = 0;
    if (r1 > nRows - 1)
        r1 = nRows - 1;
    if (c1 > nCols - 1)
        c1 = nCols - 1;
    // nRows and nCols describe the text's layout; transposed swaps just the matrix index, so text
    // row r then comes from m[c][r].
    auto value = [&](int r, int c) { return transposed ? m[c][r] : m[r][c]; };
    char cell[YV_DATA_TEXT_SIZE];
    if (r0 == r1 && c0 == c1)
        return StrDup(Dbl2Str(cell, value(r0, c0), 24, 17));
    std::string text;
    if (names != nullptr) {
        for (int c = c0; c <= c1; ++c) {
            const char *name = names[c] ? names[c] : "";
            if (c > c0)
                text += '\t';
            // Quotes keep a name with blanks or other characters recognisable as a names line:
            // GetDimensionsFromText accepts a letter, an underscore or a quote as its start.
            if (FIsIdentifier(name)) {
                text += name;
            } else {
                text += '"';
                text += name;
                text += '"';
            }
        }
        text += '\n';
    }
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            char padded[YV_DATA_TEXT_SIZE + 32];
            std::snprintf(padded, sizeof padded, "%24s", Dbl2Str(cell, value(r, c), 24, 17));
            if (c > c0)
                text += '\t';
            text += padded;
        }
        text += '\n';
    }
    return StrDup(text.c_str());
}

int GetDimensionsFromText(char *text, int numbersOnly, int report, int *rows, int *cols, char **names, char **data)
{
    *rows = *cols = 0;
    *names = nullptr;
    *data = text;
    if (text == nullptr) {
        if (report)
            DbError("No data in text");
        return 0;
    }
    char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    const unsigned char first = static_cast<unsigned char>(*p);
    // NaN and words starting with missin, in upper or lower case, begin a line of data although
    // they start with a letter; another letter, an underscore or a quote makes the first line
    // names.
    if ((isLetter(first) || first == '_' || first == '"') && strncasecmp(p, "NaN", 3) != 0 &&
        strncasecmp(p, "missin", 6) != 0) {
        *names = p;
        char *newline = std::strchr(p, '\n');
        *data = newline ? newline + 1 : p + std::strlen(p);
    } else {
        *data = text;
    }
    // Changes the caller's buffer from data on, so a names line before it keeps its characters.
    StrRepCh(*data, '.', ',');
    bool ragged;
    walkTokens(*data, numbersOnly, rows, cols, &ragged, [](int, int, double) {});
    if (*rows >= 1 && *cols >= 1) {
        if (ragged && report)
            DbWarning("Not all rows have the same number of elements");
        return 1;
    }
    if (report)
        DbError("No data in text");
    return 0;
}

int SetMatrixFromText(double **m, int nRows, int nCols, char *text, int numbersOnly, int transposed, int r0, int c0,
                      int r1, int c1)
{
    if (text == nullptr || m == nullptr || r0 < 0 || c0 < 0)
        return 0;
    int rows, cols;
    char *names, *data;
    if (!GetDimensionsFromText(text, numbersOnly, 1, &rows, &cols, &names, &data))
        return 0;
    // Transposed text has its rows along the matrix columns: 2 lines of 5 tokens fill 5 rows and 2
    // columns.
    const int blockRows = transposed ? cols : rows;
    const int blockCols = transposed ? rows : cols;
    const bool whole = r0 <= r1 && c0 >= c1;
    r1 = blockEnd(r0, r1, blockRows, whole);
    c1 = blockEnd(c0, c1, blockCols, whole);
    if (r1 > nRows - 1)
        r1 = nRows - 1;
    if (c1 > nCols - 1)
        c1 = nCols - 1;
    bool ragged;
    walkTokens(data, numbersOnly, &rows, &cols, &ragged, [&](int line, int k, double x) {
        // Summed in long long, since a start index near the int limit plus a token's position
        // could overflow.
        const long long r = static_cast<long long>(r0) + (transposed ? k : line);
        const long long c = static_cast<long long>(c0) + (transposed ? line : k);
        // Tokens past the block are dropped, and cells for which a short row has no token keep
        // their values.
        if (r <= r1 && c <= c1)
            m[r][c] = x;
    });
    return 1;
}

int DbSetValueFromText(Database *db, char *text, int numbersOnly, int transposed, int t0, int i0, int t1, int i1)
{
    if (text == nullptr || db == nullptr || t0 < 0 || i0 < 0)
        return 0;
    int rows, cols;
    char *names, *data;
    if (!GetDimensionsFromText(text, numbersOnly, 1, &rows, &cols, &names, &data))
        return 0;
    const int nObs = transposed ? cols : rows;
    const int nVar = transposed ? rows : cols;
    const bool whole = t0 <= t1 && i0 >= i1;
    t1 = blockEnd(t0, t1, nObs, whole);
    i1 = blockEnd(i0, i1, nVar, whole);
    if (t1 < t0 || i1 < i0)
        return 0;

    // Asks just when the block's first corner lies on an existing cell; otherwise the paste
    // touches new cells alone. The question comes before the database is changed, so a no leaves
    // it as it was.
    if (i0 < db->cVar && t0 < db->cT) {
        const int iLast = i1 < db->cVar ? i1 : db->cVar - 1;
        const int tLast = t1 < db->cT ? t1 : db->cT - 1;
        char question[512];
        if (t0 == t1 && i0 == i1)
            std::snprintf(question, sizeof question, "%s %s, %d-%d?", "OK to overwrite", db->asVarNames[i0],
                          IObsYear(t0, &db->sample), IObsPeriod(t0, &db->sample));
        else
            std::snprintf(question, sizeof question, "%s %s .. %s, %d-%d .. %d-%d?", "OK to overwrite",
                          db->asVarNames[i0], db->asVarNames[iLast], IObsYear(t0, &db->sample),
                          IObsPeriod(t0, &db->sample), IObsYear(tLast, &db->sample), IObsPeriod(tLast, &db->sample));
        if (!DataPromptSlots().askYesNo(question))
            return 0;
    }

    DbBeginBatch(db);
    // No return may come between here and the end of the function, or the batch stays open and the
    // undo setting altered.
    const int recording = db->fUndo;
    const int oldVars = db->cVar;
    const int oldObs = db->cT;
    // With cT = 100 and t1 = 104, 5 observations are added. If that fails, the paste shrinks to
    // the observations that exist.
    if (t1 >= db->cT) {
        if (FDbExtend(db, 0, t1 - db->cT + 1))
            db->fUndo = 0; // the extension's snapshot covers the paste
        else
            t1 = db->cT - 1;
    }
    if (i1 >= db->cVar) {
        const int firstNew = db->cVar;
        const int added = i1 - db->cVar + 1;
        if (IDbAdd(db, added) < 0) {
            i1 = db->cVar - 1;
        } else if (names != nullptr) {
            // Tab-separated names when the line has a field for every new
            // variable that way, else blank-separated names.
            const char *end = std::strchr(names, '\n');
            const std::string line(names, end ? static_cast<size_t>(end - names) : std::strlen(names));
            // A run of tabs and blanks after a tab counts as one break, and a trailing one adds no
            // field: A, tab, tab, B, tab gives 2.
            int tabFields = 1;
            for (size_t k = 0; k < line.size(); ++k) {
                if (line[k] == '\t') {
                    while (k + 1 < line.size() && (line[k + 1] == '\t' || line[k + 1] == ' '))
                        ++k;
                    if (k + 1 < line.size())
                        ++tabFields;
                }
            }
            const bool byTabs = tabFields >= added && line.find('\t') != std::string::npos;
            size_t k = 0;
            for (int v = 0; v < added && k < line.size(); ++v) {
                while (k < line.size() && (line[k] == '\t' || (!byTabs && line[k] == ' ')))
                    ++k;
                std::string field;
                while (k < line.size() && line[k] != '\t' && (byTabs || line[k] != ' ')) {
                    // Quotes, control characters such as a carriage return, and whatever exceeds
                    // the name length are skipped, but k still moves on to the field's end.
                    const unsigned char c = static_cast<unsigned char>(line[k]);
                    if (c >= 32 && c != 127 && c != '"' && field.size() < YV_NAME_MAX)
                        field += line[k];
                    ++k;
                }
                if (!field.empty())
                    FDbRenameVar(db, firstNew + v, field.c_str(), 0);
            }
        }
    }
    // Only variables from before the paste have old values to record: i0 = 3, i1 = 7 and oldVars =
    // 5 record 3 to 4. After a successful extension fUndo is already 0.
    if (i0 < oldVars && t0 < oldObs)
        DbRecordUndo(db, UNDO_PASTE, i0, i1 < oldVars ? i1 : oldVars - 1);
    DbMakeWritable(db, i0, i1);
    db->fModified = 1;
    bool ragged;
    walkTokens(data, numbersOnly, &rows, &cols, &ragged, [&](int line, int k, double x) {
        const long long t = static_cast<long long>(t0) + (transposed ? k : line);
        const long long i = static_cast<long long>(i0) + (transposed ? line : k);
        if (t <= t1 && i <= i1 && i < db->cVar && t < db->cT) {
            db->mData[i][t] = x;
            db->aiVarFlags[i] |= DB_FLAG_CHANGED;
        }
    });
    db->fUndo = recording;
    DbEndBatch(db);
    return 1;
}

} // extern "C"
