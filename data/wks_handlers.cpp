// The ".wks"/".wk1" handlers of the spreadsheet table: the worksheet is taken
// into memory at open and each cell record goes to the read pass decoded;
// the writer lays out BOF, RANGE, cell records and EOF, and drops cells past
// the 16-bit row and column fields with a warning instead of wrapping them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/biff_reader.h"
#include "data/datafile_internal.h"
#include "data/sheet_handlers.h"
#include "yvtextwin.h"

namespace {

constexpr int kMaxField = 65535;
constexpr size_t kMaxLabel = 255;

enum WksRecord {
    kBof = 0x00,
    kEof = 0x01,
    kRange = 0x06,
    kBlank = 0x0C,
    kInteger = 0x0D,
    kNumber = 0x0E,
    kLabel = 0x0F,
    kFormula = 0x10,
};

std::vector<unsigned char> s_file;
bool s_open = false;
FILE *s_out = nullptr;
bool s_failed = false;
bool s_warned = false;

uint16_t le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }

double leDouble(const unsigned char *p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; i--)
        bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const SheetCell &cellOf(const void *record) { return *static_cast<const SheetCell *>(record); }

void put(const std::vector<unsigned char> &bytes)
{
    if (s_out && !s_failed && std::fwrite(bytes.data(), 1, bytes.size(), s_out) != bytes.size())
        s_failed = true;
}

void add16(std::vector<unsigned char> *b, int v)
{
    b->push_back(static_cast<unsigned char>(v));
    b->push_back(static_cast<unsigned char>(v >> 8));
}

// Type and length, then the format byte, column and row of a cell record.
std::vector<unsigned char> cellHead(int type, size_t length, int format, int row, int column)
{
    std::vector<unsigned char> b;
    add16(&b, type);
    add16(&b, static_cast<int>(length));
    b.push_back(static_cast<unsigned char>(format));
    add16(&b, column);
    add16(&b, row);
    return b;
}

void addDouble(std::vector<unsigned char> *b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; i++)
        b->push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// One cell record of the worksheet as the read passes see it; false for
// records that hold no cell or are too short for their layout.
bool decode(int type, const unsigned char *p, size_t n, SheetCell *c)
{
    auto head = [&](int kind) {
        c->kind = kind;
        c->column = le16(p + 1);
        c->row = le16(p + 3);
    };
    switch (type) {
    case kBlank:
        if (n < 5)
            return false;
        head(SPREAD_BLANK);
        return true;
    case kInteger:
        if (n < 7)
            return false;
        head(SPREAD_INTEGER);
        c->value = static_cast<int16_t>(le16(p + 5));
        return true;
    case kNumber:
    case kFormula: // a formula's cached value
        if (n < 13)
            return false;
        head(SPREAD_NUMBER);
        c->value = leDouble(p + 5);
        return true;
    case kLabel: {
        if (n < 6)
            return false;
        head(SPREAD_LABEL);
        // After the prefix character up to the terminating zero, or to the
        // record's end when a writer left the zero out.
        const unsigned char *text = p + 6;
        const void *zero = std::memchr(text, 0, n - 6);
        size_t length = zero ? size_t(static_cast<const unsigned char *>(zero) - text) : n - 6;
        c->text = SheetTextUtf8(text, length);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::string SheetTextUtf8(const unsigned char *text, size_t n)
{
    bool utf8 = true;
    for (size_t i = 0; i < n && utf8;) {
        unsigned char c = text[i];
        size_t extra = c < 0x80               ? 0
            : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 1
            : (c & 0xF0) == 0xE0              ? 2
            : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 3
                                              : 9;
        if (extra == 9 || n - i <= extra) {
            utf8 = extra == 0;
            break;
        }
        for (size_t k = 1; k <= extra; k++)
            if ((text[i + k] & 0xC0) != 0x80)
                utf8 = false;
        i += extra + 1;
    }
    if (utf8)
        return std::string(reinterpret_cast<const char *>(text), n);
    std::string out;
    for (size_t i = 0; i < n; i++) {
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
        } else {
            out.push_back(static_cast<char>(0xC0 | text[i] >> 6));
            out.push_back(static_cast<char>(0x80 | (text[i] & 0x3F)));
        }
    }
    return out;
}

char *SheetLabelCopy(const std::string &text, int maxLength)
{
    size_t n = maxLength < 0 ? 0 : std::min(text.size(), size_t(maxLength));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        n--;
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy) {
        std::memcpy(copy, text.data(), n);
        copy[n] = '\0';
    }
    return copy;
}

void get_blank_WKS(const void *record, int *row, int *column)
{
    *row = cellOf(record).row;
    *column = cellOf(record).column;
}

int get_integer_WKS(const void *record, int *row, int *column, int *value)
{
    get_blank_WKS(record, row, column);
    *value = static_cast<int>(cellOf(record).value);
    return 0;
}

int get_number_WKS(const void *record, int *row, int *column, double *value)
{
    get_blank_WKS(record, row, column);
    *value = cellOf(record).value;
    return 0;
}

void get_label_WKS(const void *record, int *row, int *column, int maxLength, char **text)
{
    get_blank_WKS(record, row, column);
    *text = SheetLabelCopy(cellOf(record).text, maxLength);
}

void get_bool_WKS(const void *record, int *row, int *column, int *value)
{
    get_blank_WKS(record, row, column);
    *value = 0;
}

int open_WKS(FILE *stream)
{
    s_open = ReadWholeStream(stream, &s_file);
    return s_open ? 0 : -1;
}

int read_WKS(int kindMask, SpreadPassFn pass)
{
    if (!s_open)
        return 0;
    const unsigned char *data = s_file.data();
    const size_t size = s_file.size();
    if (size < 4 || le16(data) != kBof) {
        PopErrorMessage("Invalid .WKS file");
        return 0;
    }
    size_t pos = 0;
    // A worksheet cut off before its EOF still gives its cells; a record
    // that passes the end of the file is an error.
    while (pos < size) {
        if (size - pos < 4 || size - pos - 4 < le16(data + pos + 2)) {
            PopErrorMessage("Error reading .XLS/.WKS file");
            return 0;
        }
        const int type = le16(data + pos);
        const size_t length = le16(data + pos + 2);
        const unsigned char *body = data + pos + 4;
        pos += 4 + length;
        if (type == kEof)
            break;
        SheetCell cell;
        if (decode(type, body, length, &cell) && (cell.kind & kindMask))
            pass(cell.kind, &cell);
    }
    return 1;
}

int create_WKS(FILE *stream)
{
    s_out = stream;
    s_failed = false;
    s_warned = false;
    if (stream == nullptr)
        return -1;
    put({0x00, 0x00, 0x02, 0x00, 0x04, 0x04});
    if (s_failed) {
        s_out = nullptr;
        return -1;
    }
    return 0;
}

void dimension_WKS(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    auto clamp = [](int v) { return v < 0 ? 0 : v > kMaxField ? kMaxField : v; };
    std::vector<unsigned char> b;
    add16(&b, kRange);
    add16(&b, 8);
    add16(&b, clamp(firstColumn));
    add16(&b, clamp(firstRow));
    add16(&b, clamp(lastColumn));
    add16(&b, clamp(lastRow));
    put(b);
}

void save_WKS(int kind, int row, int column, const void *data)
{
    if (row < 0 || column < 0)
        return;
    if (row > kMaxField || column > kMaxField) {
        // A 16-bit field would wrap onto the names row: the cell is dropped.
        if (!s_warned) {
            char text[96];
            std::snprintf(text, sizeof text, "Truncated .WKS file: rows and columns end at %d", kMaxField);
            PopWarningMessage(text);
            s_warned = true;
        }
        return;
    }
    switch (kind) {
    case SPREAD_BLANK:
        put(cellHead(kBlank, 5, 0x22, row, column));
        break;
    case SPREAD_INTEGER: {
        const int v = *static_cast<const int *>(data);
        if (v < INT16_MIN || v > INT16_MAX) {
            // Too wide for the 16-bit field: kept whole as a number.
            const double d = v;
            save_WKS(SPREAD_NUMBER, row, column, &d);
            break;
        }
        std::vector<unsigned char> b = cellHead(kInteger, 7, 0xFF, row, column);
        add16(&b, v);
        put(b);
        break;
    }
    case SPREAD_NUMBER:
    case SPREAD_DATE:
    case SPREAD_TIME:
    case SPREAD_DATETIME: {
        std::vector<unsigned char> b = cellHead(kNumber, 13, 0xFF, row, column);
        addDouble(&b, *static_cast<const double *>(data));
        put(b);
        break;
    }
    case SPREAD_LABEL: {
        const char *text = static_cast<const char *>(data);
        size_t n = text ? std::strlen(text) : 0;
        if (n > kMaxLabel) {
            n = kMaxLabel;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                n--;
        }
        std::vector<unsigned char> b = cellHead(kLabel, n + 7, 0xF5, row, column);
        b.push_back('\'');
        b.insert(b.end(), text, text + n);
        b.push_back(0);
        put(b);
        break;
    }
    default:
        break;
    }
}

int close_WKS(void)
{
    s_file.clear();
    s_file.shrink_to_fit();
    s_open = false;
    if (s_out == nullptr)
        return 0;
    put({0x01, 0x00, 0x00, 0x00});
    // Buffered bytes that cannot be written are a failed write too.
    const bool failed = s_failed || std::fflush(s_out) != 0;
    s_out = nullptr;
    s_failed = false;
    if (failed) {
        PopErrorMessage("Error writing .WKS file");
        return -1;
    }
    return 0;
}
