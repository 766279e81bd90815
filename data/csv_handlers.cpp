// The ".csv" handlers of the spreadsheet table: the file is taken into memory
// at open and cut into cells (commas, line ends, quoted parts) that go to
// the read pass as blanks, numbers, dates or labels; the writer puts one
// row per line, quoting labels that would not read back whole.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/biff_reader.h"
#include "data/datafile_internal.h"
#include "data/sheet_handlers.h"
#include "yvdata.h"
#include "yvnan.h"
#include "yvsort.h"
#include "yvtextwin.h"

namespace {

// Characters kept of one cell.
constexpr size_t kMaxCell = 2080;

enum CellEnd { kComma, kLineEnd, kFileEnd };

std::vector<unsigned char> s_file;
bool s_open = false;
FILE *s_out = nullptr;
int s_lastRow = 0;

const SheetCell &cellOf(const void *record) { return *static_cast<const SheetCell *>(record); }

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// The text of one cell: what stands outside quotes loses its leading and
// trailing blanks (`text`) or every blank (`squeezed`, for numbers written
// with blanks between digit groups); quoted characters are kept as they are.
struct CellText {
    std::string text, squeezed, blanks;
    bool quoted = false;
    bool full = false; // the text ends at the first character that did not fit

    void keep(unsigned char c)
    {
        if (!full && text.size() + blanks.size() < kMaxCell) {
            text += blanks;
            text.push_back(static_cast<char>(c));
        } else {
            full = true;
        }
        blanks.clear();
        if (squeezed.size() < kMaxCell)
            squeezed.push_back(static_cast<char>(c));
    }
};

// Reads the cell at *pos and says how it ended.
CellEnd readCell(const unsigned char *p, size_t n, size_t *pos, CellText *cell)
{
    size_t i = *pos;
    CellEnd end = kFileEnd;
    while (i < n) {
        const unsigned char c = p[i++];
        if (c == '"' && cell->text.empty() && !cell->quoted) {
            // A quoted part: two quotes stand for one, a single one closes.
            cell->quoted = true;
            while (i < n) {
                const unsigned char q = p[i++];
                if (q == '"') {
                    if (i < n && p[i] == '"')
                        ++i;
                    else
                        break;
                }
                cell->keep(q);
            }
            continue;
        }
        if (c == ',') {
            end = kComma;
            break;
        }
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i < n && p[i] == '\n')
                ++i;
            end = kLineEnd;
            break;
        }
        if (c == '"')
            continue;
        if (isBlank(c)) {
            if (!cell->text.empty())
                cell->blanks.push_back(static_cast<char>(c));
            continue;
        }
        cell->keep(c);
    }
    *pos = i;
    return end;
}

// Two integers joined by "-" and nothing else: a year and a period.
bool isYearPeriod(const std::string &s)
{
    size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        if (part == 0) {
            if (i >= s.size() || s[i] != '-')
                return false;
            ++i;
        }
    }
    return i == s.size();
}

// A number, date or time that fills the whole text; the cell kind of its
// format (0, or a date, time or date-time).
bool scanNumber(const std::string &s, double *x, int *format)
{
    int kind = 0, notNumber = 1;
    const char *end = ScanDoubleA(s.c_str(), x, &kind, &notNumber);
    if (kind == 0 || end != s.c_str() + s.size())
        return false;
    *format = 0;
    if (kind == 2)
        *format = *x == std::floor(*x) ? SPREAD_DATE : std::trunc(*x) != 0 ? SPREAD_DATETIME : SPREAD_TIME;
    return true;
}

// The missing and infinite values that other programs write unquoted.
bool scanPeerToken(const std::string &s, double *x)
{
    static const struct {
        const char *text;
        int sign; // 0 missing
    } kTokens[] = {{"NA", 0},    {"NaN", 0},   {"nan", 0},  {"Inf", 1},      {"inf", 1},
                   {"-Inf", -1}, {"-inf", -1}, {"+Inf", 1}, {"Infinity", 1}, {"-Infinity", -1}};
    for (const auto &token : kTokens) {
        if (s == token.text) {
            *x = token.sign == 0 ? DMisNaN() : token.sign > 0 ? DInf() : -DInf();
            return true;
        }
    }
    return false;
}

// Appends a label, between quotes when it holds a comma, a quote or a line
// end, which would otherwise cut it.
void appendLabel(std::string *out, const char *text)
{
    if (text == nullptr)
        return;
    if (std::strpbrk(text, ",\"\n\r") == nullptr) {
        *out += text;
        return;
    }
    out->push_back('"');
    for (const char *p = text; *p; ++p) {
        if (*p == '"')
            out->push_back('"');
        out->push_back(*p);
    }
    out->push_back('"');
}

} // namespace

void get_blank_CSV(const void *record, int *row, int *column)
{
    *row = cellOf(record).row;
    *column = cellOf(record).column;
}

int get_number_CSV(const void *record, int *row, int *column, double *value)
{
    get_blank_CSV(record, row, column);
    *value = cellOf(record).value;
    return cellOf(record).formatKind;
}

void get_label_CSV(const void *record, int *row, int *column, int maxLength, char **text)
{
    get_blank_CSV(record, row, column);
    *text = SheetLabelCopy(cellOf(record).text, maxLength);
}

int open_CSV(FILE *stream)
{
    s_open = ReadWholeStream(stream, &s_file);
    return s_open ? 0 : -1;
}

int read_CSV(int kindMask, SpreadPassFn pass)
{
    if (!s_open)
        return 0;
    const unsigned char *p = s_file.data();
    const size_t n = s_file.size();
    size_t pos = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0; // a UTF-8 byte-order mark
    int row = 0, column = 0;
    // The first row holds names when its first cell is empty or text.
    bool namesRow = false;
    for (;;) {
        CellText cell;
        const CellEnd end = readCell(p, n, &pos, &cell);
        SheetCell c;
        c.row = row;
        c.column = column;
        if (cell.text.empty()) {
            if (end == kFileEnd)
                break;
            c.kind = SPREAD_BLANK;
        } else if (!(column == 0 && isYearPeriod(cell.squeezed)) && !(row == 0 && column > 0 && namesRow) &&
                   ((!cell.quoted && scanPeerToken(cell.text, &c.value)) ||
                    scanNumber(cell.text, &c.value, &c.formatKind) ||
                    scanNumber(cell.squeezed, &c.value, &c.formatKind))) {
            c.kind = SPREAD_NUMBER;
        } else {
            c.kind = SPREAD_LABEL;
            c.value = 0;
            c.formatKind = 0;
            c.text = SheetTextUtf8(reinterpret_cast<const unsigned char *>(cell.text.data()), cell.text.size());
        }
        if (row == 0 && column == 0)
            namesRow = c.kind != SPREAD_NUMBER;
        if (c.kind & kindMask)
            pass(c.kind, &c);
        if (end == kFileEnd)
            break;
        // Positions stay ints: a file of more rows or columns ends there.
        if (end == kLineEnd) {
            if (row == INT_MAX - 1)
                break;
            ++row;
            column = 0;
        } else {
            if (column == INT_MAX - 1)
                break;
            ++column;
        }
    }
    return 1;
}

int create_CSV(FILE *stream)
{
    s_out = stream;
    s_lastRow = 0;
    return stream ? 0 : -1;
}

void dimension_CSV(int, int, int, int) { }

void save_CSV(int kind, int row, int column, const void *data)
{
    if (s_out == nullptr || row < 0 || column < 0)
        return;
    std::string out(1, row > s_lastRow ? '\n' : ',');
    s_lastRow = row;
    char text[YV_DATA_TEXT_SIZE];
    switch (kind) {
    case SPREAD_DATE:
    case SPREAD_TIME:
    case SPREAD_DATETIME:
        out += Dbl2DateStrA(text, *static_cast<const double *>(data), 0, 0, 0);
        break;
    case SPREAD_NUMBER: {
        const double x = *static_cast<const double *>(data);
        if (std::isnan(x))
            out += "#N/A";
        else if (std::isinf(x))
            out += x > 0 ? "+.Inf" : "-.Inf";
        else {
            std::snprintf(text, sizeof text, "%.15g", x);
            out += text;
        }
        break;
    }
    case SPREAD_LABEL:
        appendLabel(&out, static_cast<const char *>(data));
        break;
    default:
        break;
    }
    std::fputs(out.c_str(), s_out);
}

int close_CSV(void)
{
    s_file.clear();
    s_file.shrink_to_fit();
    s_open = false;
    if (s_out == nullptr)
        return 0;
    // Every write went through the stream: its error flag tells a failure.
    const bool failed = std::fflush(s_out) != 0 || std::ferror(s_out);
    s_out = nullptr;
    if (failed) {
        PopErrorMessage("Error writing .CSV file");
        return -1;
    }
    return 0;
}
