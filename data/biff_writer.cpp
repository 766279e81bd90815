// The BIFF2 worksheet writer of the ".xls" handlers: BOF, DIMENSIONS,
// FORMAT, FONT and XF records and the cell records, then EOF; rows and
// columns past the format's 16-bit fields are dropped with a warning rather
// than wrapped.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/biff_writer.h"
#include "data/datafile_internal.h"
#include "yvtextwin.h"
#include "yvtime.h"

namespace {

FILE *s_out = nullptr;
bool s_failed = false;
bool s_warned = false;
bool s_styled = false;
int s_formats = 0;
constexpr int kMaxField = 65535;
constexpr size_t kMaxText = 255;

void put(const unsigned char *bytes, size_t n)
{
    if (s_out && !s_failed && std::fwrite(bytes, 1, n, s_out) != n)
        s_failed = true;
}

void record(int type, const std::vector<unsigned char> &body)
{
    unsigned char head[4] = {static_cast<unsigned char>(type), static_cast<unsigned char>(type >> 8),
                             static_cast<unsigned char>(body.size()), static_cast<unsigned char>(body.size() >> 8)};
    put(head, 4);
    if (!body.empty())
        put(body.data(), body.size());
}

void add16(std::vector<unsigned char> *b, int v)
{
    b->push_back(static_cast<unsigned char>(v));
    b->push_back(static_cast<unsigned char>(v >> 8));
}

void addDouble(std::vector<unsigned char> *b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; i++)
        b->push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// A byte-counted text of at most 255 bytes, cut between UTF-8 characters.
void addText(std::vector<unsigned char> *b, const char *text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > kMaxText) {
        n = kMaxText;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            n--;
    }
    b->push_back(static_cast<unsigned char>(n));
    b->insert(b->end(), text, text + n);
}

// The cell styles written: one per number format, style k for format k.
int styleCount() { return std::clamp(s_formats, 1, 63); }

// Row, column and the three attribute bytes of a BIFF2 cell. The first names
// the cell's style, which peers take its number format from; the second
// carries the number format itself, which our reader takes. A format without
// a style of its own (none were written) keeps style 0.
std::vector<unsigned char> cellHead(int row, int column, int format)
{
    std::vector<unsigned char> b;
    add16(&b, row);
    add16(&b, column);
    b.push_back(static_cast<unsigned char>(format < styleCount() ? format : 0));
    b.push_back(static_cast<unsigned char>(format));
    b.push_back(0);
    return b;
}

// One font and one cell style per number format, written before the first
// cell; readers that resolve each cell through its style record refuse a
// cell whose style is missing.
void writeStyles()
{
    s_styled = true;
    std::vector<unsigned char> font;
    add16(&font, 200); // 10 points, in twentieths
    add16(&font, 0);
    addText(&font, "Arial");
    record(0x0031, font);
    for (int format = 0; format < styleCount(); format++)
        record(0x0043, {0x00, 0x00, static_cast<unsigned char>(format & 0x3F), 0x00});
}

} // namespace

bool FBiffWriterOpen() { return s_out != nullptr; }

int create_BIFF(FILE *stream)
{
    s_out = stream;
    s_failed = false;
    s_warned = false;
    s_styled = false;
    s_formats = 0;
    if (!stream)
        return -1;
    record(0x0009, {0x02, 0x00, 0x10, 0x00});
    if (s_failed) {
        // The driver closes the stream after a failed start: nothing may
        // write to it later.
        s_out = nullptr;
        return -1;
    }
    return 0;
}

void dimension_BIFF2(int firstRow, int rows, int firstColumn, int columns)
{
    auto clamp = [](int v) { return v < 0 ? 0 : v > kMaxField ? kMaxField : v; };
    std::vector<unsigned char> b;
    add16(&b, clamp(firstRow));
    add16(&b, clamp(rows + 1));
    add16(&b, clamp(firstColumn));
    add16(&b, clamp(columns + 1));
    record(0x0000, b);
}

void save_BIFF2(int kind, int row, int column, const void *data)
{
    if (kind == SPREAD_FORMAT) {
        std::vector<unsigned char> b;
        addText(&b, static_cast<const char *>(data));
        record(0x001E, b);
        s_formats++;
        return;
    }
    if (!s_styled)
        writeStyles();
    if (row < 0 || column < 0 || row > kMaxField || column > kMaxField) {
        // A 16-bit field would wrap onto the names row: the cell is dropped.
        if (!s_warned) {
            char text[96];
            std::snprintf(text, sizeof text, "Truncated .XLS file: rows and columns end at %d", kMaxField);
            PopWarningMessage(text);
            s_warned = true;
        }
        return;
    }
    switch (kind) {
    case SPREAD_BLANK:
        record(0x0001, cellHead(row, column, 0));
        break;
    case SPREAD_INTEGER: {
        std::vector<unsigned char> b = cellHead(row, column, 0);
        add16(&b, *static_cast<const int *>(data));
        record(0x0002, b);
        break;
    }
    case SPREAD_NUMBER:
    case SPREAD_DATE:
    case SPREAD_TIME:
    case SPREAD_DATETIME: {
        double v = *static_cast<const double *>(data);
        int format = kind == SPREAD_DATE ? 1 : kind == SPREAD_TIME ? 2 : kind == SPREAD_DATETIME ? 3 : 0;
        if (kind == SPREAD_DATE || kind == SPREAD_DATETIME) {
            double base = GetJulianDay(1899, 12, 31);
            v = v > GetJulianDay(1900, 2, 28) ? v - base + 1 : v - base;
        }
        std::vector<unsigned char> b = cellHead(row, column, format);
        addDouble(&b, v);
        record(0x0003, b);
        break;
    }
    case SPREAD_LABEL: {
        std::vector<unsigned char> b = cellHead(row, column, 0);
        addText(&b, static_cast<const char *>(data));
        record(0x0004, b);
        break;
    }
    case SPREAD_BOOL: {
        std::vector<unsigned char> b = cellHead(row, column, 0);
        b.push_back(*static_cast<const unsigned char *>(data) ? 1 : 0);
        b.push_back(0);
        record(0x0005, b);
        break;
    }
    default:
        break;
    }
}

int FCloseBiffWriter()
{
    record(0x000A, {});
    bool failed = s_failed;
    s_out = nullptr;
    s_failed = false;
    if (failed) {
        PopErrorMessage("Error writing .XLS file");
        return -1;
    }
    return 0;
}
