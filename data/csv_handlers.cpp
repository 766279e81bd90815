// The ".csv" handlers of the spreadsheet table: the file is taken into memory
// at open and cut into cells (commas, line ends, quoted parts) that go to
// the read pass as blanks, numbers, dates or labels; the cells of a file are
// kept for the passes that read it again. The writer puts one row per line,
// quoting labels that would not read back whole.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/number_reading.h"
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

// The bytes of a file, with a 0 byte after them.
struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
};

// One cell as read_CSV hands it out, but for its position (the cells of a
// row follow each other); a label's text is in the labels.
struct KeptCell {
    double value;
    uint32_t label;
    uint16_t kind, formatKind;
};

// The cells of the last file read, with its bytes. A load reads a file
// three times (its extent, its names and data block, its values): the
// first read keeps its cells, the other two hand out those, and the last
// lets them go. They are kept in blocks that never move, so that keeping
// them copies nothing.
class KeptCells {
public:
    FileBytes bytes;
    std::vector<std::string> labels;
    int replays = 0;

    void push(const KeptCell &cell)
    {
        if (used_ == kBlock) {
            blocks_.emplace_back(new KeptCell[kBlock]);
            used_ = 0;
        }
        blocks_.back()[used_++] = cell;
        ++count_;
    }
    // The row ends after the last cell pushed.
    void endRow() { rowEnds_.push_back(count_); }
    // f(cell, row, column) for every cell in order.
    template <class F>
    void each(F f) const
    {
        int row = 0, column = 0;
        size_t index = 0, rowEnd = 0;
        for (size_t b = 0; b < blocks_.size(); ++b) {
            const size_t n = b + 1 < blocks_.size() ? kBlock : used_;
            for (size_t k = 0; k < n; ++k) {
                f(blocks_[b][k], row, column);
                if (rowEnd < rowEnds_.size() && rowEnds_[rowEnd] == ++index) {
                    ++rowEnd;
                    ++row;
                    column = 0;
                } else {
                    ++column;
                }
            }
        }
    }

private:
    static constexpr size_t kBlock = size_t{1} << 16;
    std::vector<std::unique_ptr<KeptCell[]>> blocks_;
    size_t used_ = kBlock, count_ = 0;
    std::vector<size_t> rowEnds_; // the number of cells up to the end of each row
};

FileBytes s_file;
bool s_open = false;
KeptCells s_kept;
bool s_openIsKept = false; // the open file's bytes are s_kept's
FILE *s_out = nullptr;
int s_lastRow = 0;

// Whether the stream holds the bytes, read from its start.
bool holds(FILE *stream, const FileBytes &bytes)
{
    if (StreamSize(stream) != static_cast<long>(bytes.size))
        return false;
    std::rewind(stream);
    std::vector<unsigned char> chunk(size_t{1} << 16);
    for (size_t at = 0; at < bytes.size;) {
        const size_t n = std::fread(chunk.data(), 1, std::min(chunk.size(), bytes.size - at), stream);
        if (n == 0 || std::memcmp(chunk.data(), bytes.data.get() + at, n) != 0)
            return false;
        at += n;
    }
    return true;
}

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

// Where the cell at p[i] ends: after blanks, a comma, a line end or the end
// of the file; false when something else follows.
bool cellEnds(const unsigned char *p, size_t n, size_t *i, CellEnd *end)
{
    size_t k = *i;
    while (k < n && isBlank(p[k]))
        ++k;
    if (k == n) {
        *end = kFileEnd;
    } else if (p[k] == ',') {
        *end = kComma;
        ++k;
    } else if (p[k] == '\n' || p[k] == '\r') {
        *end = kLineEnd;
        k += p[k] == '\r' && k + 1 < n && p[k + 1] == '\n' ? 2 : 1;
    } else {
        return false;
    }
    *i = k;
    return true;
}

// A cell that is one decimal number between blanks (where readCell would
// give the number's characters as both `text` and `squeezed`, and the
// chain of read_CSV would read them as that number): its value, and *pos
// past the cell. False, with *pos unmoved, for any other cell. p[n] is 0.
bool readNumberCell(const unsigned char *p, size_t n, size_t *pos, double *x, CellEnd *end)
{
    size_t i = *pos;
    while (i < n && isBlank(p[i]))
        ++i;
    const unsigned char lead = p[i + (p[i] == '+' || p[i] == '-')];
    if (!((lead >= '0' && lead <= '9') || lead == '.'))
        return false;
    const size_t used = ReadNumberText(reinterpret_cast<const char *>(p + i), x);
    i += used;
    if (used == 0 || used >= kMaxCell || !cellEnds(p, n, &i, end))
        return false;
    *pos = i;
    return true;
}

// A cell without quotes whose text, the blanks at its ends left out, holds
// no blank and fits (where readCell would give that text as both `text`
// and `squeezed`): its text is p[*first, *last), *pos moves past the cell.
// False, with *pos unmoved, for any other cell.
bool readPlainCell(const unsigned char *p, size_t n, size_t *pos, size_t *first, size_t *last, CellEnd *end)
{
    size_t i = *pos;
    while (i < n && isBlank(p[i]))
        ++i;
    const size_t start = i;
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        if (c == ',' || c == '\n' || c == '\r' || c == '"' || isBlank(c))
            break;
    }
    const size_t stop = i;
    // Not plain: too long, a quote, or text after a blank.
    if (stop - start >= kMaxCell || !cellEnds(p, n, &i, end))
        return false;
    *first = start;
    *last = stop;
    *pos = i;
    return true;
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
    s_file = FileBytes{};
    s_open = s_openIsKept = false;
    if (s_kept.bytes.data && holds(stream, s_kept.bytes)) {
        s_open = s_openIsKept = true;
        return 0;
    }
    s_kept = KeptCells{};
    const long size = StreamSize(stream);
    if (size < 0)
        return -1;
    s_file.size = static_cast<size_t>(size);
    s_file.data.reset(new (std::nothrow) unsigned char[s_file.size + 1]);
    if (!s_file.data)
        return -1;
    std::rewind(stream);
    if (std::fread(s_file.data.get(), 1, s_file.size, stream) != s_file.size) {
        s_file = FileBytes{};
        return -1;
    }
    s_file.data[s_file.size] = 0;
    s_open = true;
    return 0;
}

int read_CSV(int kindMask, SpreadPassFn pass)
{
    if (!s_open)
        return 0;
    if (s_openIsKept) {
        SheetCell c;
        s_kept.each([&](const KeptCell &k, int row, int column) {
            if (!(k.kind & kindMask))
                return;
            c.kind = k.kind;
            c.row = row;
            c.column = column;
            c.value = k.value;
            c.formatKind = k.formatKind;
            if (k.kind == SPREAD_LABEL)
                c.text = s_kept.labels[k.label];
            else
                c.text.clear();
            pass(c.kind, &c);
        });
        if (++s_kept.replays == 2) {
            s_file = std::move(s_kept.bytes);
            s_kept = KeptCells{};
            s_openIsKept = false;
        }
        return 1;
    }
    s_kept = KeptCells{};
    // A number read straight from the file stops at the 0 byte after it at
    // the latest.
    const unsigned char *p = s_file.data.get();
    const size_t n = s_file.size;
    size_t pos = n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0; // a UTF-8 byte-order mark
    int row = 0, column = 0;
    // The first row holds names when its first cell is empty or text.
    bool namesRow = false;
    for (;;) {
        SheetCell c;
        c.row = row;
        c.column = column;
        CellText cell;
        CellEnd end;
        size_t first, last;
        double x;
        // A number cell is read straight, but in a row of names (where the
        // chain below makes it a name).
        const bool number = (row > 0 || column == 0) && readNumberCell(p, n, &pos, &x, &end);
        if (number) {
            c.kind = SPREAD_NUMBER;
            c.value = std::isnan(x) ? DMisNaN() : x;
        } else if (readPlainCell(p, n, &pos, &first, &last, &end)) {
            cell.text.assign(reinterpret_cast<const char *>(p + first), last - first);
            cell.squeezed = cell.text;
        } else {
            end = readCell(p, n, &pos, &cell);
        }
        if (number) {
            // read
        } else if (cell.text.empty()) {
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
        KeptCell k{c.value, 0, static_cast<uint16_t>(c.kind), static_cast<uint16_t>(c.formatKind)};
        if (c.kind == SPREAD_LABEL) {
            k.label = static_cast<uint32_t>(s_kept.labels.size());
            s_kept.labels.push_back(c.text);
        }
        s_kept.push(k);
        if (c.kind & kindMask)
            pass(c.kind, &c);
        if (end == kFileEnd)
            break;
        // Positions stay ints: a file of more rows or columns ends there.
        if (end == kLineEnd) {
            if (row == INT_MAX - 1)
                break;
            s_kept.endRow();
            ++row;
            column = 0;
        } else {
            if (column == INT_MAX - 1)
                break;
            ++column;
        }
    }
    s_kept.bytes = std::move(s_file);
    s_openIsKept = true;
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
    s_file = FileBytes{};
    s_open = s_openIsKept = false;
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
