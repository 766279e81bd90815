// The ".xls" handlers of the spreadsheet table: the whole file is taken into
// memory at open, and each cell the BIFF reader decodes goes to the read
// pass as its record; writing goes to the BIFF2 writer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/intmath.h"
#include "data/biff_reader.h"
#include "data/biff_writer.h"
#include "data/datafile_internal.h"
#include "yvstring.h"
#include "yvtextwin.h"

namespace {

std::vector<unsigned char> s_file;
bool s_open = false;
bool s_date1904 = false;

const SheetCell &cellOf(const void *record) { return *static_cast<const SheetCell *>(record); }

void position(const void *record, int *row, int *column)
{
    *row = cellOf(record).row;
    *column = cellOf(record).column;
}

// A serial of a date or date-time format becomes a Julian day.
double dateValue(double value, int kind)
{
    return kind == SPREAD_DATE || kind == SPREAD_DATETIME ? DSerialToJulian(value, s_date1904) : value;
}

void get_blank_BIFF(const void *record, int *row, int *column) { position(record, row, column); }

int get_integer_BIFF2(const void *record, int *row, int *column, int *value)
{
    position(record, row, column);
    const SheetCell &c = cellOf(record);
    *value = IDoubleToInt(dateValue(c.value, c.formatKind));
    return c.formatKind;
}

int get_number_BIFF(const void *record, int *row, int *column, double *value)
{
    position(record, row, column);
    const SheetCell &c = cellOf(record);
    *value = SpreadSlots().fReadText ? dateValue(c.value, c.formatKind) : c.value;
    return c.formatKind;
}

// The text cut to at most maxLength bytes, never inside a UTF-8 character.
void get_label_BIFF(const void *record, int *row, int *column, int maxLength, char **text)
{
    position(record, row, column);
    const std::string &t = cellOf(record).text;
    size_t n = maxLength < 0 ? 0 : std::min(t.size(), size_t(maxLength));
    while (n > 0 && n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
        n--;
    *text = static_cast<char *>(std::malloc(n + 1));
    if (*text) {
        std::memcpy(*text, t.data(), n);
        (*text)[n] = '\0';
    }
}

void get_bool_BIFF(const void *record, int *row, int *column, int *value)
{
    position(record, row, column);
    *value = IBoolCellValue(cellOf(record));
}

int open_BIFF(FILE *stream)
{
    s_open = ReadWholeStream(stream, &s_file);
    return s_open ? 0 : -1;
}

int read_BIFF(int kindMask, SpreadPassFn pass)
{
    if (!s_open)
        return 0;
    SheetInfo info;
    std::string error;
    s_date1904 = false;
    // The date mode is known before the first cell: DATEMODE comes with the
    // workbook globals or before the cells of a BIFF2..4 sheet.
    bool ok = FReadBiffCells(
        s_file.data(), s_file.size(),
        [&](const SheetCell &c) {
            s_date1904 = info.date1904;
            if (c.kind & kindMask)
                pass(c.kind, &c);
        },
        &info, &error);
    if (!ok) {
        PopErrorMessage(error.c_str());
        return 0;
    }
    return 1;
}

int close_BIFF(void)
{
    int status = FBiffWriterOpen() ? FCloseBiffWriter() : 0;
    s_file.clear();
    s_file.shrink_to_fit();
    s_open = false;
    return status;
}

} // namespace

const SpreadHandlers kSpreadBIFF = {
    get_blank_BIFF, get_integer_BIFF2, get_number_BIFF, get_label_BIFF, get_bool_BIFF, create_BIFF, open_BIFF,
    close_BIFF,     read_BIFF,         dimension_BIFF2, save_BIFF2,     "#N/A",        4,           1};
