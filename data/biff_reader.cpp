// The BIFF2..BIFF8 record reader: finds the first worksheet (inside a
// compound file for BIFF5/8), keeps the number formats, the XF map, the
// shared strings and the date mode, and decodes each cell record into a
// SheetCell with every length checked against its record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/biff_reader.h"
#include "yvtime.h"

namespace {

const char *const kInvalid = "Invalid .XLS file";
const char *const kReadError = "Error reading .XLS/.WKS file";

uint16_t le16(const unsigned char *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
double leDouble(const unsigned char *p)
{
    uint64_t bits = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void appendUtf8(std::string *out, uint32_t cp)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | cp >> 6));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | cp >> 12));
        out->push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | cp >> 18));
        out->push_back(char(0x80 | (cp >> 12 & 0x3F)));
        out->push_back(char(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool isValidUtf8(const unsigned char *p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (extra == 9 || (extra == 1 && c < 0xC2) || i + extra >= n + (extra ? 0 : 1))
            return false;
        for (size_t k = 1; k <= extra; k++)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Windows code page 1252 at 0x80..0x9F; the rest of the 8-bit range is
// Latin-1. Undefined positions become U+FFFD.
const uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Text stored in "8-bit" strings before BIFF8. Under a CODEPAGE of 1200 a
// string with bytes outside printable ASCII is UTF-16LE (as Gnumeric's BIFF5
// export writes them); otherwise
// the text is kept as it is when it is already UTF-8 (as files of UTF-8
// writers are), else read as code page 1252.
std::string utf16Text(const unsigned char *p, size_t n);
std::string eightBitText(const unsigned char *p, size_t n, int codepage)
{
    if (codepage == 1200 && n % 2 == 0) {
        // That exporter writes plain ASCII strings in single bytes under
        // the same code page, with no flag to tell them apart.
        bool ascii = true;
        for (size_t i = 0; i < n && ascii; i++)
            ascii = (p[i] >= 0x20 && p[i] < 0x7F) || p[i] == '\t' || p[i] == '\n' || p[i] == '\r';
        if (!ascii)
            return utf16Text(p, n);
    }
    if (isValidUtf8(p, n))
        return std::string(reinterpret_cast<const char *>(p), n);
    std::string out;
    for (size_t i = 0; i < n; i++)
        appendUtf8(&out, p[i] >= 0x80 && p[i] < 0xA0 ? kCp1252High[p[i] - 0x80] : p[i]);
    return out;
}

// Appends BIFF8 characters: compressed ones are Latin-1, wide ones UTF-16LE
// with surrogate pairs joined; a lone surrogate becomes U+FFFD.
struct Utf16Builder {
    std::string out;
    uint32_t pendingHigh = 0;
    void unit(uint32_t u)
    {
        if (pendingHigh) {
            if (u >= 0xDC00 && u < 0xE000) {
                appendUtf8(&out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00));
                pendingHigh = 0;
                return;
            }
            appendUtf8(&out, 0xFFFD);
            pendingHigh = 0;
        }
        if (u >= 0xD800 && u < 0xDC00)
            pendingHigh = u;
        else if (u >= 0xDC00 && u < 0xE000)
            appendUtf8(&out, 0xFFFD);
        else
            appendUtf8(&out, u);
    }
    std::string finish()
    {
        if (pendingHigh)
            appendUtf8(&out, 0xFFFD);
        pendingHigh = 0;
        return std::move(out);
    }
};

std::string utf16Text(const unsigned char *p, size_t n)
{
    Utf16Builder b;
    for (size_t i = 0; i + 1 < n; i += 2)
        b.unit(le16(p + i));
    return b.finish();
}

struct Record {
    uint16_t type = 0;
    uint16_t length = 0;
    const unsigned char *data = nullptr;
};

// The records of one stream, read from memory; a record whose header or
// body passes the end of the stream is a read error.
struct RecordStream {
    const unsigned char *data;
    size_t size;
    size_t pos = 0;
    bool failed = false;
    // 1 a record, 0 the end of the stream, -1 a short record.
    int next(Record *r)
    {
        if (pos == size)
            return 0;
        if (size - pos < 4) {
            failed = true;
            return -1;
        }
        r->type = le16(data + pos);
        r->length = le16(data + pos + 2);
        if (size - pos - 4 < r->length) {
            failed = true;
            return -1;
        }
        r->data = data + pos + 4;
        pos += 4 + size_t(r->length);
        return 1;
    }
    int peekType() const { return size - pos >= 4 ? le16(data + pos) : -1; }
    // Reads past the rest of a substream whose BOF was the last record read,
    // with the substreams nested in it; the status of the last next() (1
    // when its EOF was read).
    int skipSubstream(Record *r)
    {
        int status = 1;
        int depth = 1;
        while (depth > 0 && (status = next(r)) == 1) {
            if (r->type == 0x000A)
                depth--;
            else if (r->type == 0x0809)
                depth++;
        }
        return status;
    }
};

constexpr uint16_t kContinue = 0x003C;

// A record body with its CONTINUE records, read as BIFF8 strings are: the
// characters of one string may go on in the next segment, which then starts
// with a flags byte whose bit 0 gives the new character width; everything
// else runs over segment ends without any extra byte.
struct Segmented {
    std::vector<std::pair<const unsigned char *, size_t>> parts;
    size_t part = 0;
    size_t pos = 0;
    bool bad = false;

    bool atPartEnd()
    {
        while (part < parts.size() && pos == parts[part].second) {
            part++;
            pos = 0;
        }
        return part >= parts.size();
    }
    bool bytes(unsigned char *dst, size_t n)
    {
        for (size_t i = 0; i < n; i++) {
            if (atPartEnd()) {
                bad = true;
                return false;
            }
            unsigned char c = parts[part].first[pos++];
            if (dst)
                dst[i] = c;
        }
        return true;
    }
    bool skip(size_t n)
    {
        // Whole parts at a time: a skip may be long (rich-text runs).
        while (n > 0) {
            if (atPartEnd()) {
                bad = true;
                return false;
            }
            size_t take = std::min(n, parts[part].second - pos);
            pos += take;
            n -= take;
        }
        return true;
    }
    bool u8(unsigned *v)
    {
        unsigned char b;
        if (!bytes(&b, 1))
            return false;
        *v = b;
        return true;
    }
    bool u16(unsigned *v)
    {
        unsigned char b[2];
        if (!bytes(b, 2))
            return false;
        *v = le16(b);
        return true;
    }
    bool u32(uint32_t *v)
    {
        unsigned char b[4];
        if (!bytes(b, 4))
            return false;
        *v = le32(b);
        return true;
    }
    // One BIFF8 unicode string with a 16-bit (or 8-bit) character count.
    bool unicodeString(std::string *text, bool shortCount = false)
    {
        unsigned count = 0, flags = 0;
        if (!(shortCount ? u8(&count) : u16(&count)) || !u8(&flags))
            return false;
        unsigned runs = 0;
        uint32_t ext = 0;
        if ((flags & 8) && !u16(&runs))
            return false;
        if ((flags & 4) && !u32(&ext))
            return false;
        bool wide = flags & 1;
        Utf16Builder b;
        for (unsigned i = 0; i < count; i++) {
            if (part < parts.size() && pos == parts[part].second && part + 1 < parts.size()) {
                // Characters split over a record boundary: the next segment
                // starts with the width of the characters that follow.
                part++;
                pos = 0;
                unsigned f = 0;
                if (!u8(&f))
                    return false;
                wide = f & 1;
            }
            unsigned u = 0;
            if (!(wide ? u16(&u) : u8(&u)))
                return false;
            b.unit(u);
        }
        *text = b.finish();
        return skip(size_t(runs) * 4) && skip(ext);
    }
};

// The kinds of the built-in number formats of BIFF5 and later, used for
// format indices that no FORMAT record defines.
int builtinFormatKind(int index)
{
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || (index >= 34 && index <= 36) ||
        (index >= 50 && index <= 58))
        return 64;
    if ((index >= 18 && index <= 21) || index == 32 || index == 33 || (index >= 45 && index <= 47))
        return 128;
    if (index == 22)
        return 256;
    return 0;
}

struct Reader {
    SheetInfo *info;
    const std::function<void(const SheetCell &)> &emit;
    Reader(SheetInfo *i, const std::function<void(const SheetCell &)> &e) : info(i), emit(e) { }
    int version = 0;
    int codepage = 0;
    // Format kinds by format index, and the format index of each XF.
    std::vector<int> formatKind = std::vector<int>(65536, -1);
    int formatCount = 0; // FORMAT records seen (BIFF2..4 number them)
    std::vector<uint16_t> xfFormat;
    bool xfIdentity = true;
    std::vector<std::string> sst;
    // A formula with a string result waits for its STRING record.
    bool pendingString = false;
    SheetCell pending;

    int kindOfFormat(int index) const
    {
        int k = index >= 0 && index < 65536 ? formatKind[size_t(index)] : -1;
        if (k >= 0)
            return k;
        return version >= 5 ? builtinFormatKind(index) : 0;
    }
    int kindOfXf(unsigned xf) const
    {
        if (xfIdentity && version < 5)
            return kindOfFormat(int(xf));
        return xf < xfFormat.size() ? kindOfFormat(xfFormat[xf]) : 0;
    }
    // BIFF2 cells carry their format index in the second attribute byte.
    int kindOfAttributes(const unsigned char *attributes) const { return kindOfFormat(attributes[1] & 0x3F); }

    void addFormat(int index, const std::string &text)
    {
        if (index >= 0 && index < 65536)
            formatKind[size_t(index)] = IFormatKindOfText(text);
    }

    // A record's string in the layout of its version: BIFF8 unicode strings,
    // 16-bit counted 8-bit text in BIFF3..5, byte-counted in BIFF2 labels.
    bool stringAt(const Record &r, size_t offset, bool byteCount, std::string *text) const
    {
        if (offset > r.length)
            return false;
        if (version >= 8 && !byteCount) {
            Segmented s;
            s.parts.push_back({r.data + offset, size_t(r.length) - offset});
            return s.unicodeString(text);
        }
        size_t head = byteCount ? 1 : 2;
        if (r.length - offset < head)
            return false;
        size_t n = byteCount ? r.data[offset] : le16(r.data + offset);
        if (r.length - offset - head < n)
            return false;
        *text = eightBitText(r.data + offset + head, n, codepage);
        return true;
    }

    void cell(int kind, const Record &r, int formatKindOfCell)
    {
        SheetCell c;
        c.kind = kind;
        c.row = le16(r.data);
        c.column = le16(r.data + 2);
        c.formatKind = formatKindOfCell;
        emitCell(c);
    }
    void emitCell(const SheetCell &c)
    {
        pendingString = false;
        emit(c);
    }

    // FORMULA: the cached result is a double unless its top 16 bits are
    // 0xFFFF, when its first byte tells a string (a STRING record follows),
    // a boolean, an error or an empty string.
    void formula(const Record &r, size_t resultAt, int fk)
    {
        if (r.length < resultAt + 8)
            return;
        const unsigned char *res = r.data + resultAt;
        SheetCell c;
        c.row = le16(r.data);
        c.column = le16(r.data + 2);
        c.fromFormula = true;
        if (le16(res + 6) != 0xFFFF) {
            c.kind = 4;
            c.value = leDouble(res);
            c.formatKind = fk;
            emitCell(c);
            return;
        }
        switch (res[0]) {
        case 0:
            pending = c;
            pending.kind = 8;
            pendingString = true;
            return;
        case 1:
            c.kind = 16;
            c.value = res[2] ? 1 : 0;
            break;
        case 2:
            c.kind = 16;
            c.isError = true;
            c.errorCode = res[2];
            break;
        default:
            c.kind = 1;
            break;
        }
        emitCell(c);
    }

    bool globals(RecordStream &rs, std::string *error);
    bool worksheet(RecordStream &rs, std::string *error);
    void sheetRecord(const Record &r, RecordStream &rs);
};

bool Reader::globals(RecordStream &rs, std::string *error)
{
    Record r;
    int status;
    while ((status = rs.next(&r)) == 1) {
        switch (r.type) {
        case 0x000A: // EOF of the globals
            return true;
        case 0x0022:
            if (r.length >= 2)
                info->date1904 = le16(r.data) == 1;
            break;
        case 0x0042:
            if (r.length >= 2)
                codepage = le16(r.data);
            break;
        case 0x00E0:
            if (r.length >= 4 && xfFormat.size() < 65536)
                xfFormat.push_back(le16(r.data + 2));
            break;
        case 0x041E:
            if (r.length >= 2) {
                std::string text;
                if (stringAt(r, 2, version < 8, &text))
                    addFormat(le16(r.data), text);
            }
            break;
        case 0x00FC: {
            if (!sst.empty())
                break; // kept only once
            Segmented s;
            s.parts.push_back({r.data, r.length});
            while (rs.peekType() == kContinue && rs.next(&r) == 1)
                s.parts.push_back({r.data, r.length});
            uint32_t total = 0, unique = 0;
            if (!s.u32(&total) || !s.u32(&unique))
                break;
            // The count is only a bound: the strings present are read.
            for (uint32_t i = 0; i < unique; i++) {
                if (s.atPartEnd())
                    break;
                std::string text;
                if (!s.unicodeString(&text))
                    break;
                sst.push_back(std::move(text));
            }
            break;
        }
        case 0x0085: {
            if (r.length < 7)
                break;
            // The name: a byte-counted string, in BIFF8 with a flags byte.
            std::string name;
            bool ok;
            if (version >= 8) {
                Segmented s;
                s.parts.push_back({r.data + 6, size_t(r.length) - 6});
                ok = s.unicodeString(&name, true);
            } else {
                ok = stringAt(r, 6, true, &name);
            }
            if (ok && info->sheetNames.size() < 255) {
                info->sheetNames.push_back(name);
                info->sheetOffsets.push_back(le32(r.data));
            }
            break;
        }
        default:
            break;
        }
    }
    *error = kReadError;
    (void)status;
    return false;
}

void Reader::sheetRecord(const Record &r, RecordStream &rs)
{
    const uint16_t t = r.type;
    // Cell records start with the row and column; a cell record too short
    // for its own layout is dropped.
    auto need = [&](size_t n) { return r.length >= n; };
    switch (t) {
    case 0x0001: // BIFF2 BLANK
        if (need(7))
            cell(1, r, 0);
        return;
    case 0x0201:
        if (need(6))
            cell(1, r, 0);
        return;
    case 0x0002: // BIFF2 INTEGER
        if (need(9)) {
            SheetCell c;
            c.kind = 2;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            c.value = le16(r.data + 7);
            c.formatKind = kindOfAttributes(r.data + 4);
            emitCell(c);
        }
        return;
    case 0x0003: // BIFF2 NUMBER
    case 0x0203:
        if (t == 0x0003 ? need(15) : need(14)) {
            SheetCell c;
            c.kind = 4;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            c.value = leDouble(r.data + (t == 0x0003 ? 7 : 6));
            c.formatKind = t == 0x0003 ? kindOfAttributes(r.data + 4) : kindOfXf(le16(r.data + 4));
            emitCell(c);
        }
        return;
    case 0x007E:
    case 0x027E: // RK
        if (need(10)) {
            SheetCell c;
            c.kind = 4;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            c.value = numFromRk(le32(r.data + 6));
            c.formatKind = kindOfXf(le16(r.data + 4));
            emitCell(c);
        }
        return;
    case 0x00BD: { // MULRK: row, first column, (XF, RK) pairs, last column
        if (!need(6))
            return;
        unsigned first = le16(r.data + 2);
        unsigned last = le16(r.data + r.length - 2);
        if (last < first || size_t(r.length) < 6 + 6 * size_t(last - first + 1))
            return;
        for (unsigned col = first; col <= last; col++) {
            const unsigned char *p = r.data + 4 + 6 * size_t(col - first);
            SheetCell c;
            c.kind = 4;
            c.row = le16(r.data);
            c.column = int(col);
            c.value = numFromRk(le32(p + 2));
            c.formatKind = kindOfXf(le16(p));
            emitCell(c);
        }
        return;
    }
    case 0x0004: // BIFF2 LABEL
    case 0x0204:
    case 0x00D6: { // RSTRING: a label with formatting runs after it
        SheetCell c;
        bool ok = t == 0x0004 ? need(8) && stringAt(r, 7, true, &c.text) : need(8) && stringAt(r, 6, false, &c.text);
        if (ok) {
            c.kind = 8;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            emitCell(c);
        }
        return;
    }
    case 0x00FD: // LABELSST
        if (need(10)) {
            uint32_t index = le32(r.data + 6);
            SheetCell c;
            c.kind = 8;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            // An index outside the table reads as an empty label.
            if (index < sst.size())
                c.text = sst[index];
            emitCell(c);
        }
        return;
    case 0x0005: // BIFF2 BOOLERR
    case 0x0205: {
        size_t at = t == 0x0005 ? 7 : 6;
        if (need(at + 2)) {
            SheetCell c;
            c.kind = 16;
            c.row = le16(r.data);
            c.column = le16(r.data + 2);
            if (r.data[at + 1]) {
                c.isError = true;
                c.errorCode = r.data[at];
            } else {
                c.value = r.data[at] ? 1 : 0;
            }
            emitCell(c);
        }
        return;
    }
    case 0x0006: // FORMULA of BIFF2, and of BIFF5/8
        if (version == 2)
            formula(r, 7, need(7) ? kindOfAttributes(r.data + 4) : 0);
        else
            formula(r, 6, need(6) ? kindOfXf(le16(r.data + 4)) : 0);
        return;
    case 0x0206:
    case 0x0406:
        formula(r, 6, need(6) ? kindOfXf(le16(r.data + 4)) : 0);
        return;
    case 0x0007: // STRING of BIFF2
    case 0x0207: {
        if (!pendingString)
            return;
        SheetCell c = pending;
        bool ok;
        if (t == 0x0007) {
            ok = stringAt(r, 0, true, &c.text);
        } else if (version >= 8) {
            Segmented s;
            s.parts.push_back({r.data, r.length});
            Record more;
            while (rs.peekType() == kContinue && rs.next(&more) == 1)
                s.parts.push_back({more.data, more.length});
            ok = s.unicodeString(&c.text);
        } else {
            ok = stringAt(r, 0, false, &c.text);
        }
        pendingString = false;
        if (ok)
            emitCell(c);
        return;
    }
    case 0x001E: // FORMAT of BIFF2 and BIFF3, numbered in order
    case 0x041E:
        if (version < 5) {
            std::string text;
            size_t at = t == 0x001E ? 0 : 2;
            if (stringAt(r, at, true, &text)) {
                addFormat(formatCount, text);
                if (formatCount < 65535)
                    formatCount++;
                if (t == 0x001E && version == 2) {
                    SheetCell c;
                    c.kind = 32;
                    c.row = -1;
                    c.column = -1;
                    c.text = text;
                    emitCell(c);
                }
            }
        } else if (need(2)) {
            std::string text;
            if (stringAt(r, 2, version < 8, &text))
                addFormat(le16(r.data), text);
        }
        return;
    case 0x0243: // XF of BIFF3 and BIFF4: the format index in byte 1
    case 0x0443:
        if (need(2) && xfFormat.size() < 65536) {
            xfIdentity = false;
            xfFormat.push_back(r.data[1]);
        }
        return;
    case 0x0022:
        if (need(2))
            info->date1904 = le16(r.data) == 1;
        return;
    case 0x0042:
        if (need(2))
            codepage = le16(r.data);
        return;
    default:
        return;
    }
}

bool Reader::worksheet(RecordStream &rs, std::string *error)
{
    Record r;
    int status;
    while ((status = rs.next(&r)) == 1) {
        if (r.type == 0x000A)
            return true;
        if (r.type == 0x0809 || r.type == 0x0409 || r.type == 0x0209 || r.type == 0x0009) {
            // A chart embedded in the sheet is a substream of its own.
            if ((status = rs.skipSubstream(&r)) != 1)
                break;
            continue;
        }
        sheetRecord(r, rs);
    }
    // A sheet cut off before its EOF still gives its cells; a short record
    // is an error.
    if (status == 0)
        return true;
    *error = kReadError;
    return false;
}

} // namespace

double numFromRk(uint32_t rk)
{
    double d;
    if (rk & 2) {
        d = double(int32_t(rk) >> 2);
    } else {
        uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, sizeof d);
    }
    return rk & 1 ? d / 100 : d;
}

int IFormatKindOfText(const std::string &format)
{
    bool date = false, time = false, month = false;
    size_t n = format.size();
    for (size_t i = 0; i < n; i++) {
        char c = format[i];
        if (c == '"') {
            while (++i < n && format[i] != '"') { }
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            i++;
            continue;
        }
        if (c == '[') {
            // Elapsed times ([h], [mm], [ss]) count; colours, conditions and
            // locales do not.
            size_t close = format.find(']', i);
            if (close == std::string::npos)
                break;
            std::string inner = format.substr(i + 1, close - i - 1);
            if (!inner.empty() && inner.find_first_not_of("hHmMsS") == std::string::npos)
                time = true;
            i = close;
            continue;
        }
        if (c == ';')
            break; // the first section decides
        switch (c) {
        case 'y':
        case 'Y':
        case 'd':
        case 'D':
            date = true;
            break;
        case 'h':
        case 'H':
        case 's':
        case 'S':
            time = true;
            break;
        case 'm':
        case 'M':
            month = true;
            break;
        case 'A':
        case 'a':
            if (format.compare(i, 5, "AM/PM") == 0 || format.compare(i, 5, "am/pm") == 0 ||
                format.compare(i, 3, "A/P") == 0 || format.compare(i, 3, "a/p") == 0)
                time = true;
            break;
        default:
            break;
        }
    }
    // "m" is minutes beside hours or seconds, else months.
    if (month && !time)
        date = true;
    if (date && time)
        return 256;
    if (date)
        return 64;
    return time ? 128 : 0;
}

double DSerialToJulian(double serial, bool date1904)
{
    if (date1904)
        return serial >= 0 ? serial + GetJulianDay(1904, 1, 1) : serial;
    if (!(serial > 0))
        return serial;
    double base = GetJulianDay(1899, 12, 31);
    return serial > 60 ? serial + base - 1 : serial + base;
}

bool FReadBiffCells(const unsigned char *data, size_t size, const std::function<void(const SheetCell &)> &cell,
                    SheetInfo *info, std::string *error)
{
    SheetInfo local;
    if (!info)
        info = &local;
    *info = SheetInfo();
    error->clear();
    std::vector<unsigned char> workbook;
    if (FIsCompoundFile(data, size)) {
        switch (ReadCompoundStream(data, size, {"Workbook", "Book"}, &workbook)) {
        case CompoundStatus::kOk:
            break;
        case CompoundStatus::kNoStream:
            *error = "No Workbook or Book stream in the .XLS file";
            return false;
        default:
            *error = "Damaged compound file in the .XLS file";
            return false;
        }
        data = workbook.data();
        size = workbook.size();
    }
    if (size < 4 || data[0] != 0x09) {
        *error = kInvalid;
        return false;
    }
    Reader reader(info, cell);
    RecordStream rs{data, size};
    Record bof;
    if (rs.next(&bof) != 1) {
        *error = kReadError;
        return false;
    }
    switch (bof.type) {
    case 0x0009:
        reader.version = 2;
        break;
    case 0x0209:
        reader.version = 3;
        break;
    case 0x0409:
        reader.version = 4;
        break;
    case 0x0809: {
        if (bof.length < 4) {
            *error = kReadError;
            return false;
        }
        uint16_t v = le16(bof.data);
        reader.version = v == 0x0500 ? 5 : v == 0x0600 ? 8 : 9;
        break;
    }
    default:
        *error = kInvalid;
        return false;
    }
    info->version = reader.version;
    if (reader.version < 5)
        return reader.worksheet(rs, error);
    // BIFF5/8: the workbook globals, then substreams until the first
    // worksheet (charts, macro and module sheets are skipped whole).
    if (bof.length >= 4 && le16(bof.data + 2) == 0x0010)
        return reader.worksheet(rs, error);
    if (!reader.globals(rs, error))
        return false;
    Record r;
    int status;
    while ((status = rs.next(&r)) == 1) {
        if (r.type != 0x0809)
            continue;
        if (r.length >= 4 && le16(r.data + 2) == 0x0010)
            return reader.worksheet(rs, error);
        if ((status = rs.skipSubstream(&r)) != 1)
            break;
    }
    if (status == 0)
        return true; // a workbook without a worksheet has no cells
    *error = kReadError;
    return false;
}

int IBoolCellValue(const SheetCell &cell)
{
    if (!cell.isError)
        return cell.value != 0 ? 1 : 0;
    return cell.errorCode == 7 && !cell.fromFormula ? -1 : -2;
}

const SheetCell *SheetGrid::At(int row, int column) const
{
    for (size_t i = cells.size(); i-- > 0;)
        if (cells[i].row == row && cells[i].column == column)
            return &cells[i];
    return nullptr;
}

bool FReadBiffGrid(const unsigned char *data, size_t size, SheetGrid *grid, std::string *error)
{
    grid->cells.clear();
    return FReadBiffCells(
        data, size, [grid](const SheetCell &c) { grid->cells.push_back(c); }, &grid->info, error);
}
