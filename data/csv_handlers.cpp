// The ".csv" handlers of the spreadsheet table: the file is read in windows
// and cut into cells (commas, line ends, quoted parts) that go to the read
// pass as blanks, numbers, dates or labels; the cells of a file are kept for
// the passes that read it again, the last letting them go as it goes. The writer puts one row per line, quoting
// labels that would not read back whole.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "base/huge_pages.h"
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

// A fingerprint of bytes: a polynomial hash modulo 2^61 - 1 at a key drawn
// once a process, over words of 7 bytes, taken four at a time (with the
// key's first four powers, the four products summed before one reduction).
// Two different byte strings of one length share it with a chance below
// their length / 2^63, whatever they hold, while the key is not known.
class Fingerprint {
public:
    Fingerprint()
    {
        k_[0] = key();
        for (int i = 1; i < 4; ++i)
            k_[i] = reduce(static_cast<unsigned __int128>(k_[i - 1]) * k_[0]);
    }
    void add(const unsigned char *p, size_t n)
    {
        size_ += n;
        if (pendingLength_ > 0) {
            const size_t take = std::min(n, kGroup - pendingLength_);
            std::memcpy(pending_ + pendingLength_, p, take);
            pendingLength_ += take;
            p += take;
            n -= take;
            if (pendingLength_ < kGroup)
                return;
            group(pending_);
            pendingLength_ = 0;
        }
        // A group reads 8 bytes at its last word: one past the group.
        for (; n > kGroup; p += kGroup, n -= kGroup)
            group(p);
        std::memcpy(pending_, p, n);
        pendingLength_ = n;
    }
    // The fingerprint of the bytes added, with their number.
    uint64_t Value() const
    {
        Fingerprint last = *this;
        std::memset(last.pending_ + last.pendingLength_, 0, sizeof last.pending_ - last.pendingLength_);
        last.group(last.pending_);
        return reduce(static_cast<unsigned __int128>(last.h_) * k_[0] + size_ % kPrime);
    }

private:
    static constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;

    static uint64_t key()
    {
        static const uint64_t k = [] {
            uint64_t v = 0;
            try {
                std::random_device device;
                v = static_cast<uint64_t>(device()) << 32 | device();
            } catch (...) {
                v = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    reinterpret_cast<uintptr_t>(&v);
            }
            return v % (kPrime - 1) + 1;
        }();
        return k;
    }
    // x modulo the prime, for x below 2^125.
    static uint64_t reduce(unsigned __int128 x)
    {
        const uint64_t high = static_cast<uint64_t>(x >> 61);
        uint64_t r = (static_cast<uint64_t>(x) & kPrime) + (high & kPrime) + (high >> 61);
        r = (r & kPrime) + (r >> 61);
        return r >= kPrime ? r - kPrime : r;
    }
    // Four words of 7 bytes, each read as 8 bytes of which 7 count:
    // h k^4 + w0 k^3 + w1 k^2 + w2 k + w3.
    void group(const unsigned char *p)
    {
        constexpr uint64_t kWord = 0x00FFFFFFFFFFFFFFu;
        uint64_t w[4];
        std::memcpy(w, p, 8);
        std::memcpy(w + 1, p + 7, 8);
        std::memcpy(w + 2, p + 14, 8);
        std::memcpy(w + 3, p + 21, 8);
        using Wide = unsigned __int128;
        h_ = reduce(static_cast<Wide>(h_) * k_[3] + static_cast<Wide>(w[0] & kWord) * k_[2] +
                    static_cast<Wide>(w[1] & kWord) * k_[1] + static_cast<Wide>(w[2] & kWord) * k_[0] +
                    (w[3] & kWord));
    }

    static constexpr size_t kGroup = 28;
    uint64_t k_[4]; // the key's powers 1 to 4
    uint64_t h_ = 0;
    unsigned char pending_[kGroup + 4];
    size_t pendingLength_ = 0;
    uint64_t size_ = 0;
};

// The bytes of a stream from its start, in a window of kCsvWindow bytes
// that moves along it (and grows for a cell longer than that); a 0 byte
// follows the bytes in it.
class Window {
public:
    Window(FILE *stream, uint64_t size) : stream_(stream), left_(size)
    {
        std::rewind(stream);
        fill();
    }
    const unsigned char *Data() const { return data_.get(); }
    size_t Size() const { return used_; }
    // Whether the window holds the last byte of the stream.
    bool AtEnd() const { return left_ == 0; }
    // Whether every byte of the stream was read and what the bytes are.
    bool Whole() const { return left_ == 0 && !short_; }
    // Whether the stream ended before its size.
    bool Short() const { return short_; }
    const Fingerprint &Bytes() const { return fingerprint_; }
    // Drops the bytes before keep and reads on.
    void MoveTo(size_t keep)
    {
        const size_t rest = used_ - keep;
        if (keep == 0) {
            std::unique_ptr<unsigned char[]> larger(new unsigned char[2 * capacity_ + 1]);
            std::memcpy(larger.get(), data_.get(), rest);
            data_ = std::move(larger);
            capacity_ *= 2;
        } else {
            std::memmove(data_.get(), data_.get() + keep, rest);
        }
        used_ = rest;
        fill();
    }

private:
    void fill()
    {
        while (used_ < capacity_ && left_ > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity_ - used_, left_));
            const size_t got = std::fread(data_.get() + used_, 1, want, stream_);
            if (got == 0) {
                short_ = true;
                left_ = 0;
                break;
            }
            fingerprint_.add(data_.get() + used_, got);
            used_ += got;
            left_ -= got;
        }
        data_[used_] = 0;
    }

    FILE *stream_;
    uint64_t left_;
    size_t capacity_ = kCsvWindow, used_ = 0;
    std::unique_ptr<unsigned char[]> data_{new unsigned char[capacity_ + 1]};
    Fingerprint fingerprint_;
    bool short_ = false;
};

// The kinds and format kinds of the cells read_CSV hands out, by the code
// a kept cell stores.
constexpr struct {
    int kind, formatKind;
} kCellKinds[] = {{SPREAD_BLANK, 0}, {SPREAD_NUMBER, 0},           {SPREAD_NUMBER, SPREAD_DATE},
                  {SPREAD_LABEL, 0}, {SPREAD_NUMBER, SPREAD_TIME}, {SPREAD_NUMBER, SPREAD_DATETIME}};

// The cells of the last file read, with its bytes. A load reads a file
// three times (its extent, its names and data block, its values): the
// first read keeps its cells, the other two hand out those, and the last
// gives their memory back as it goes, so that the values the load keeps
// take the place of the cells rather than adding to them. The cells are
// kept in order, without their positions, as a stream of bytes: a cell is
// the code of its kinds, then its value (8 bytes) or a label's length (4
// bytes) and text; plain numbers that follow each other in a row form runs
// of up to 255 (a code, their count, their values), so that such a number
// takes little more than 8 bytes; a code of its own ends a row. A blank is
// its code alone. The stream fills blocks that never move, of a size
// chosen from the file's, which a record never straddles.
class KeptCells {
public:
    bool valid = false;
    uint64_t fingerprint = 0, size = 0; // of the file's bytes
    int replays = 0;

    // Blocks sized for the cells of a file of that many bytes: a large
    // file's blocks are whole huge pages.
    explicit KeptCells(uint64_t fileBytes = 0)
        : blockSize_(fileBytes >= kLargeBlock / 2 ? kLargeBlock : kSmallBlock)
    {
    }

    // False when the cell has kinds read_CSV does not hand out.
    bool push(const SheetCell &cell)
    {
        uint8_t code = 0;
        while (code < std::size(kCellKinds) &&
               (kCellKinds[code].kind != cell.kind || kCellKinds[code].formatKind != cell.formatKind))
            ++code;
        if (code == std::size(kCellKinds))
            return false;
        unsigned char *run = run_;
        run_ = nullptr;
        if (cell.kind == SPREAD_NUMBER && cell.formatKind == 0) {
            // A run of plain numbers: its code, their count, their values.
            const Block *last = blocks_.empty() ? nullptr : &blocks_.back();
            if (run != nullptr && *run < UINT8_MAX && last->size - last->used >= sizeof(double)) {
                ++*run;
                std::memcpy(room(sizeof(double)), &cell.value, sizeof(double));
            } else {
                unsigned char *p = room(2 + sizeof(double));
                p[0] = kRun;
                p[1] = 1;
                std::memcpy(p + 2, &cell.value, sizeof(double));
                run = p + 1;
            }
            run_ = run;
        } else if (cell.kind == SPREAD_BLANK) {
            *room(1) = code;
        } else if (cell.kind == SPREAD_LABEL) {
            const auto length = static_cast<uint32_t>(cell.text.size());
            unsigned char *p = room(1 + sizeof length + length);
            *p = code;
            std::memcpy(p + 1, &length, sizeof length);
            std::memcpy(p + 1 + sizeof length, cell.text.data(), length);
        } else {
            unsigned char *p = room(1 + sizeof(double));
            *p = code;
            std::memcpy(p + 1, &cell.value, sizeof(double));
        }
        return true;
    }
    // The row ends after the last cell pushed.
    void endRow()
    {
        run_ = nullptr;
        *room(1) = kRowEnd;
    }
    // f(cell) for every cell in order, with its position, kinds, value and
    // text set; with release, the memory of the cells goes back to the
    // system a step at a time as they are handed out.
    template <class F>
    void each(F f, bool release)
    {
        SheetCell c;
        for (Block &block : blocks_) {
            const unsigned char *p = block.bytes.get(), *end = p + block.used, *given = p;
            while (p < end) {
                if (release && static_cast<size_t>(p - given) >= kReleaseStep) {
                    giveBack(given, p);
                    given = p;
                }
                const uint8_t code = *p++;
                if (code == kRowEnd) {
                    ++c.row;
                    c.column = 0;
                    continue;
                }
                if (code == kRun) {
                    c.kind = SPREAD_NUMBER;
                    c.formatKind = 0;
                    c.text.clear();
                    for (int n = *p++; n > 0; --n, p += sizeof(double)) {
                        std::memcpy(&c.value, p, sizeof(double));
                        f(c);
                        ++c.column;
                    }
                    continue;
                }
                c.kind = kCellKinds[code].kind;
                c.formatKind = kCellKinds[code].formatKind;
                c.value = 0;
                if (c.kind == SPREAD_LABEL) {
                    uint32_t length;
                    std::memcpy(&length, p, sizeof length);
                    c.text.assign(reinterpret_cast<const char *>(p + sizeof length), length);
                    p += sizeof length + length;
                } else {
                    c.text.clear();
                    if (c.kind != SPREAD_BLANK) {
                        std::memcpy(&c.value, p, sizeof(double));
                        p += sizeof(double);
                    }
                }
                f(c);
                ++c.column;
            }
            if (release)
                let(&block);
        }
    }

private:
    static constexpr uint8_t kRowEnd = std::size(kCellKinds);
    static constexpr uint8_t kRun = kRowEnd + 1;
    // The bytes of cells handed out after which a releasing read gives
    // their pages back.
    static constexpr size_t kReleaseStep = size_t{1} << 20;
    static constexpr size_t kSmallBlock = size_t{1} << 16, kLargeBlock = kHugePagesWorthIt;
    struct Free {
        void operator()(unsigned char *p) const { std::free(p); }
    };
    struct Block {
        std::unique_ptr<unsigned char[], Free> bytes;
        size_t used = 0, size = 0;
    };

    // Gives the whole pages within [from, to) back to the system (they
    // read as zeros after).
    static void giveBack(const unsigned char *from, const unsigned char *to)
    {
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t first = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
        const uintptr_t last = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    }
    // Frees a block, its pages given back first: a block of the C library's
    // heap may otherwise stay in the process once freed.
    static void let(Block *block)
    {
        giveBack(block->bytes.get(), block->bytes.get() + block->size);
        block->bytes.reset();
        block->used = block->size = 0;
    }
    // n bytes at the end of the stream, in a new block when the last one
    // has not room for them.
    unsigned char *room(size_t n)
    {
        if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
            const size_t size = std::max(n, blockSize_);
            void *bytes = AllocOnHugePages(size);
            if (bytes == nullptr)
                throw std::bad_alloc();
            blocks_.push_back(Block{std::unique_ptr<unsigned char[], Free>(static_cast<unsigned char *>(bytes)), 0, size});
        }
        Block &last = blocks_.back();
        unsigned char *p = last.bytes.get() + last.used;
        last.used += n;
        return p;
    }

    size_t blockSize_;
    std::vector<Block> blocks_;
    unsigned char *run_ = nullptr; // the count of the open run of numbers
};

FILE *s_in = nullptr;
uint64_t s_inSize = 0;
bool s_open = false;
KeptCells s_kept;
bool s_openIsKept = false; // the open file's bytes are those s_kept's cells came from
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

    void clear()
    {
        text.clear();
        squeezed.clear();
        blanks.clear();
        quoted = full = false;
    }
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
        char text[10];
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
    s_in = nullptr;
    s_open = s_openIsKept = false;
    const long size = StreamSize(stream);
    if (size < 0)
        return -1;
    // While cells are kept from a file of this size, its bytes are read
    // for their fingerprint: the cells serve while it is the same. Else
    // the read pass reads them, and fails when they are short.
    if (s_kept.valid && s_kept.size == static_cast<uint64_t>(size)) {
        std::rewind(stream);
        std::vector<unsigned char> chunk(size_t{1} << 16);
        Fingerprint bytes;
        for (uint64_t left = static_cast<uint64_t>(size); left > 0;) {
            const size_t got =
                std::fread(chunk.data(), 1, static_cast<size_t>(std::min<uint64_t>(chunk.size(), left)), stream);
            if (got == 0)
                return -1;
            bytes.add(chunk.data(), got);
            left -= got;
        }
        s_openIsKept = s_kept.fingerprint == bytes.Value();
    }
    s_in = stream;
    s_inSize = static_cast<uint64_t>(size);
    s_open = true;
    if (!s_openIsKept)
        s_kept = KeptCells{};
    return 0;
}

int read_CSV(int kindMask, SpreadPassFn pass)
{
    if (!s_open)
        return 0;
    if (s_openIsKept) {
        s_kept.each(
            [&](const SheetCell &c) {
                if (c.kind & kindMask)
                    pass(c.kind, &c);
            },
            s_kept.replays == 1);
        if (++s_kept.replays == 2) {
            s_kept = KeptCells{};
            s_openIsKept = false;
        }
        return 1;
    }
    s_kept = KeptCells(s_inSize);
    bool keeping = true;
    // A number read straight from the window stops at the 0 byte after it
    // at the latest. A cell that reaches the end of the window before the
    // end of the file is read again once the window has moved on.
    Window window(s_in, s_inSize);
    size_t pos = window.Size() >= 3 && window.Data()[0] == 0xEF && window.Data()[1] == 0xBB && window.Data()[2] == 0xBF
        ? 3
        : 0; // a UTF-8 byte-order mark
    int row = 0, column = 0;
    // The first row holds names when its first cell is empty or text.
    bool namesRow = false;
    // One cell and its text serve every cell, cleared for each.
    SheetCell c;
    CellText cell;
    for (;;) {
        const unsigned char *p = window.Data();
        const size_t n = window.Size();
        const size_t start = pos;
        c.kind = c.formatKind = 0;
        c.value = 0;
        c.text.clear();
        c.row = row;
        c.column = column;
        cell.clear();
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
        if (pos >= n && !window.AtEnd()) {
            window.MoveTo(start);
            pos = 0;
            continue;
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
        keeping = keeping && s_kept.push(c);
        if (c.kind & kindMask)
            pass(c.kind, &c);
        if (end == kFileEnd)
            break;
        // Positions stay ints: a file of more rows or columns ends there.
        if (end == kLineEnd) {
            if (row == INT_MAX - 1)
                break;
            if (keeping)
                s_kept.endRow();
            ++row;
            column = 0;
        } else {
            if (column == INT_MAX - 1)
                break;
            ++column;
        }
    }
    if (window.Short()) {
        s_kept = KeptCells{};
        return 0;
    }
    if (keeping && window.Whole()) {
        s_kept.valid = true;
        s_kept.fingerprint = window.Bytes().Value();
        s_kept.size = s_inSize;
        s_openIsKept = true;
    } else {
        s_kept = KeptCells{};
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
    s_in = nullptr;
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
