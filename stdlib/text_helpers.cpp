// Text helpers of the input and output built-ins: scan sources, escape
// sequences, opening files along the import path, and reading a text matrix.
#include "stdlib/text_helpers.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/char_classes.h"
#include "base/escapes.h"
#include "base/number_reading.h"
#include "data/data_internal.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "yvcode.h"
#include "yvdata.h"
#include "yvext.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvsort.h"
#include "yvtextwin.h"

namespace {

using chars::isDigit;
using chars::isSpace;

// The -1 for a character that is no hex digit, the closing NUL included, is what stops the digit
// loop in iEscSeq.
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A text matrix may claim at most this many elements beyond the characters
// left to read (the missing ones are NaN), so that a count cannot make the
// reader allocate what the input could never fill.
constexpr int64_t kSlackElements = int64_t{1} << 20;

// Characters left in a file from its current position; -1 when unknown.
int64_t bytesLeft(FILE *f)
{
    // The console has no length to measure; -1 makes fScanMat skip its size check.
    if (f == stdin)
        return -1;
    const long here = std::ftell(f);
    const int length = IFileLength(f);
    if (here < 0 || length < 0)
        return -1;
    // A position past the end gives 0, because a negative result would be taken as unknown.
    return length > here ? length - here : 0;
}

// An unsigned decimal count from a source; false when there is none.
bool readCount(FILE *stream, const char **text, int64_t *count)
{
    int c;
    do
        c = iDoScanChar(stream, text);
    while (c >= 0 && isSpace(c));
    if (!isDigit(c)) {
        // Only the offending character goes back; the blanks skipped before it stay consumed.
        iDoUnscanChar(c, stream, text);
        return false;
    }
    int64_t v = 0;
    // Once v reaches 2^40 further digits are consumed but dropped, so v stays below 10 * 2^40 and
    // cannot overflow, yet remains far too large to pass the int check in fScanMat.
    for (; isDigit(c); c = iDoScanChar(stream, text))
        v = v < (int64_t{1} << 40) ? v * 10 + (c - '0') : v;
    iDoUnscanChar(c, stream, text);
    *count = v;
    return true;
}

// One element at the console: blanks skipped, a number, or "." / "m" / "M"
// for a missing one; any other character drops the rest of its line.
// 1 stored, 0 nothing stored, -1 end of input.
int consoleElement(double *x)
{
    int c;
    // A newline is kept out of the blanks so that an empty line returns 0 and the caller asks
    // again.
    do
        c = YvGetc();
    while (c >= 0 && c != '\n' && isSpace(c));
    if (c < 0)
        return -1;
    if (c == '\n')
        return 0;
    if (c == 'm' || c == 'M') {
        *x = DMisNaN();
        return 1;
    }
    // The start value -2 means nothing was read ahead; it differs from the -1 that YvGetc may
    // return at the end of input.
    int next = -2; // the character after a ".", read ahead
    if (c == '.') {
        next = YvGetc();
        if (!isDigit(next)) {
            if (next >= 0)
                YvUngetc(next);
            *x = DMisNaN();
            return 1;
        }
    }
    // Replays the characters already taken before reading new ones: ".5" starts with both '.' and
    // '5' held, while "12" holds only '1' and the -2 is never handed out.
    int held[2] = {c, next}, heldCount = next == -2 ? 1 : 2, heldAt = 0;
    double value;
    const int got = ReadNumberStream([&] { return heldAt < heldCount ? held[heldAt++] : YvGetc(); },
                                     [](int ch) { YvUngetc(ch); }, SIZE_MAX, &value);
    if (got > 0) {
        *x = std::isnan(value) ? DMisNaN() : value;
        return 1;
    }
    while ((c = YvGetc()) >= 0 && c != '\n') { }
    return c < 0 ? -1 : 0;
}

} // namespace

int iDoScanChar(FILE *stream, const char **text)
{
    if (stream == stdin)
        return YvGetc();
    if (stream)
        return std::fgetc(stream);
    // At the NUL the pointer does not move, so further calls keep returning -1.
    if (!text || !*text || **text == '\0')
        return -1;
    return static_cast<unsigned char>(*(*text)++);
}

int iDoUnscanChar(int c, FILE *stream, const char **text)
{
    // The end of input consumed nothing, so a string must not step back for it.
    if (c < 0)
        return -1;
    if (stream == stdin)
        return YvUngetc(c);
    if (stream)
        return std::ungetc(c, stream);
    if (text && *text)
        --*text;
    return c;
}

int iEscSeq(const char *text, int *used)
{
    const unsigned char c = static_cast<unsigned char>(text[0]);
    *used = 1;
    if (const int named = INamedEscape(c); named >= 0)
        return named;
    if (c == 'x') {
        int value = 0;
        int k = 1;
        // At most two digits are taken: "x4G" gives 4 with *used 2, and an "x" without digits
        // gives 0 with *used 1.
        for (; k <= 2 && hexValue(static_cast<unsigned char>(text[k])) >= 0; ++k)
            value = value * 16 + hexValue(static_cast<unsigned char>(text[k]));
        *used = k;
        return value;
    }
    if (c >= '0' && c <= '7') {
        int value = 0;
        int k = 0;
        for (; k < 3 && text[k] >= '0' && text[k] <= '7'; ++k)
            value = value * 8 + (text[k] - '0');
        *used = k;
        // Three octal digits reach 511, so the value is cut to a byte: 777 gives 255.
        return value & 0xFF;
    }
    *used = 0;
    return '\\';
}

FILE *fileRunOpen(const char *name, const char *mode, const char *caller)
{
    FILE *f = FileOpenA(name, mode);
    // Any mode containing 'r' counts as reading, which allows the import path search and selects
    // the message.
    const bool reading = std::strchr(mode, 'r') != nullptr;
    if (!f && reading) {
        char found[kFileNameBuffer];
        if (YvSearchAlongImports(found, sizeof found, name, nullptr) && found[0])
            f = FileOpenA(found, mode);
    }
    if (!f && caller)
        YvRunMessage("%s(): %s: \"%s\"", caller, reading ? "file not found" : "cannot open file",
                     ShownFileName(name ? name : "").c_str());
    return f;
}

FILE *fileRunCreate(AtomicFile *file, const char *name, const char *caller)
{
    FILE *f = file->Open(name);
    if (!f && caller)
        YvRunMessage("%s(): %s: \"%s\": %s", caller, "cannot open file", ShownFileName(name ? name : "").c_str(),
                     std::strerror(errno));
    return f;
}

int fileRunCommit(AtomicFile *file, bool complete)
{
    AtomicFile *files[] = {file};
    return CommitOrReport(files, 1, false, complete) ? 1 : 0;
}

const char *fileRunOpenName(char *buffer, const char *name)
{
    // The result points either to name or into buffer, so both must outlive its use.
    if (IFileExistA(name))
        return name;
    if (YvSearchAlongImports(buffer, kFileNameBuffer, name, nullptr) && buffer[0])
        return buffer;
    return name;
}

// Settles the source first, then the shape, then fills the matrix row by row from the same
// position.
int fScanMat(YvValue *result, FILE *stream, const char *name, const char *text, int countAll, int rows, int cols,
             int *used)
{
    FILE *opened = nullptr;
    if (name) {
        opened = fileRunOpen(name, "rb", "loadmat");
        if (!opened)
            return 0;
        stream = opened;
        text = nullptr;
    } else if (!stream && !text) {
        return 0;
    }
    // Whatever happens below, a file opened here is closed again.
    struct Closer {
        FILE *f;
        ~Closer()
        {
            if (f)
                std::fclose(f);
        }
    } closer{opened};

    // For a text, pos advances while text keeps the start, so their difference gives the
    // characters used.
    const char *pos = stream ? nullptr : text;
    int64_t r = rows, c = cols;
    // One missing dimension is enough to replace both: 3 rows with 0 columns still takes the two
    // from the source.
    if (rows < 1 || cols < 1) {
        // Counting needs a second pass over the data, which the console cannot give, so stdin
        // always reads its two counts.
        if (stream && stream != stdin && (countAll || (rows < 0 && cols < 0))) {
            const long start = std::ftell(stream);
            int64_t n = 0;
            double x;
            int k;
            while ((k = IFScanDouble(stream, &x)) >= 0)
                n += k;
            // The counting pass ran to the end; the stream state and position are restored so that
            // the elements can be read again.
            std::clearerr(stream);
            std::fseek(stream, start, SEEK_SET);
            r = n;
            c = 1;
        } else {
            if (!readCount(stream, &pos, &r) || !readCount(stream, &pos, &c)) {
                YvRunMessage("load matrix: no matrix elements");
                return 0;
            }
        }
    }
    // Measured after any counts were read, so only the characters left for elements are compared.
    // With 10 left, 1000 x 1000 passes the limit of 1,048,586, but 2000 x 1000 is refused.
    const int64_t left = stream ? bytesLeft(stream) : static_cast<int64_t>(std::strlen(pos));
    // Counts are read up to 2^40 each: their product is formed only once
    // both are known to fit an int.
    if (r > INT32_MAX || c > INT32_MAX || r * c > INT32_MAX || (left >= 0 && r * c > left + kSlackElements)) {
        YvRunMessage("load matrix: not enough matrix elements");
        return 0;
    }
    const int64_t elements = r * c;
    builtin::Mat m(static_cast<int>(r), static_cast<int>(c));
    m.Fill(DMisNaN());
    bool complete = true;
    for (int64_t k = 0; k < elements && complete; ++k) {
        double x = 0;
        int got = 0;
        if (stream == stdin) {
            while ((got = consoleElement(&x)) == 0) { }
        } else if (stream) {
            while ((got = IFScanDouble(stream, &x)) == 0) { }
        } else {
            int kind, notNumber;
            const char *p = pos;
            // Blanks are skipped on a copy: when only blanks remain, pos stays before them and
            // they are not added to *used.
            while (isSpace(static_cast<unsigned char>(*p)))
                ++p;
            if (*p == '\0') {
                got = -1;
            } else {
                pos = ScanDoubleA(pos, &x, &kind, &notNumber);
                got = 1;
            }
        }
        // Elements arrive row by row: with 3 columns, k = 4 goes to row 1, column 1. The division
        // is safe because the loop runs only when c is above 0.
        if (got < 0)
            complete = false;
        else
            m(static_cast<int>(k / c), static_cast<int>(k % c)) = x;
    }
    // Short input is reported but still returns 1, with the unread elements left as NaN.
    if (!complete)
        YvRunMessage("load matrix: not enough matrix elements");
    if (!stream && used)
        *used += static_cast<int>(pos - text);
    // Without a result the input is still consumed and *used still advanced.
    if (result)
        m.Give(result);
    return 1;
}
