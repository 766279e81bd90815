// The file built-ins: opening, reading, writing, positioning and closing
// text, binary and matrix files, the table of open streams, and the small
// wrappers of the C library (directories, removal, line reads, errors).
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "stdlib/text_helpers.h"
#include "yvbinio.h"
#include "yvext.h"
#include "yvfile.h"
#include "yvhost.h"

namespace {

// Open streams and the dimensions their file values share. The table owns
// both until fclose, and at the end of the process closes what is left.
struct FileTable {
    // The value is the two-element array that a file value's dims points to: rows first, then
    // columns. Each copy of a file value holds the same pointer, so a count changed through one
    // copy is seen through the others.
    std::unordered_map<FILE *, int32_t *> open;
    ~FileTable()
    {
        for (auto &[f, dims] : open) {
            std::fclose(f);
            delete[] dims;
        }
    }
};
FileTable &Files()
{
    static FileTable table;
    return table;
}

// True for exactly the one-letter string c: "l" matches 'l', "log" and "" do not.
bool isLetter(const char *s, char c) { return s[0] == c && s[1] == '\0'; }

// The type letter of an argument: a character code or the first letter of
// a string; 0 for none.
int typeLetter(const YvValue *v)
{
    // An int is taken as the character code itself, so 101 selects the same type as "e".
    if (builtin::Is(v, YVT_INT))
        return v->w1;
    if (builtin::Is(v, YVT_STRING) && v->str)
        return static_cast<unsigned char>(v->str[0]);
    return 0;
}

// The stream of an open file argument for the mode bit, or the run ends.
FILE *openFor(YvValue *args, int bit)
{
    return bit == kFileModeRead ? fileCheckRead(&args[0], 0) : fileCheckWrite(&args[0], 0);
}

bool bigEndian(const YvValue *file) { return (file->w2 & kFileModeBig) != 0; }

// Gives 0 both when the position or length cannot be had and when the position is at or past the
// end, so callers can use the result as a size without checking its sign.
int64_t bytesToEnd(FILE *f)
{
    const long here = std::ftell(f);
    const int length = IFileLength(f);
    return here < 0 || length < 0 ? 0 : (length > here ? length - here : 0);
}

// Closes the stream when a run-time error unwinds past an unfinished open.
struct PendingStream {
    // Owns the stream until fnFopen has put it in the table and sets f to null. The early returns
    // of fnFopen rely on this to close the stream too.
    FILE *f;
    ~PendingStream()
    {
        if (f)
            std::fclose(f);
    }
};

// Opens a file, or handles two special modes first: one starting with 'l' sets the print log, and
// "del" removes the file. When a normal open fails, rtn is left as it came.
void fnFopen(YvValue *rtn, YvValue *args, int count)
{
    const char *name = builtin::StringArg(args, 0);
    const char *mode = count > 1 ? builtin::StringArg(args, 1) : "";
    if (mode[0] == 'l') {
        // The printing code lets go of the old log before it is closed, so it is not left holding
        // a closed stream.
        if (FILE *old = YvPrintGetLogFile()) {
            YvPrintSetLogFile(nullptr);
            std::fclose(old);
        }
        FILE *log = FileOpenA(name, mode[1] == 'a' ? "a" : "w");
        YvPrintSetLogFile(log);
        YvValSetInt(rtn, log ? 1 : 0);
        return;
    }
    // Tested before the letters are parsed: the loop below would take the 'e' of "del" as a byte
    // order, find no r, w or a, and open the file for reading.
    if (std::strcmp(mode, "del") == 0) {
        YvValSetInt(rtn, IFileRemoveA(name));
        return;
    }
    int bits = 0, order = 0;
    char how = 0; // the last of r, w, a
    bool matrix = false, fmt96 = false, binary = false;
    std::string cmode;
    // Builds two things side by side: bits, which the other built-ins test later, and cmode, the
    // mode string for the C library. The letters e, E, f and F stay out of cmode, as they have
    // meaning only here.
    for (int k = 0; k < 8 && mode[k]; ++k) {
        switch (mode[k]) {
        case 'r':
            bits = kFileModeRead;
            how = 'r';
            cmode += 'r';
            break;
        case 'w':
            bits = kFileModeWrite;
            how = 'w';
            cmode += 'w';
            break;
        case 'a':
            bits = kFileModeWrite | kFileModeAppend;
            how = 'a';
            cmode += 'a';
            break;
        case '+':
            // Adds to the bits instead of replacing them, so "a+" keeps its append bit and gains
            // the read bit.
            bits |= kFileModeRead | kFileModeWrite;
            cmode += '+';
            break;
        case 'b':
            binary = true;
            cmode += 'b';
            break;
        case 'e':
            order = kFileModeLittle;
            break;
        case 'E':
            order = kFileModeBig;
            break;
        case 'f':
            matrix = true;
            break;
        case 'F':
            matrix = fmt96 = true;
            break;
        default:
            break;
        }
    }
    // With neither a direction letter nor '+', the file is read: "b" becomes "rb", and an empty
    // mode becomes "r".
    if (!how && bits == 0) {
        bits = kFileModeRead;
        how = 'r';
        cmode.insert(0, "r");
    }
    if (!how) // "+" alone reads and writes an existing file
        how = 'r', cmode.insert(0, "r");
    // The .dat extension, in either case, matters only when a matrix file is created. For an
    // existing file the header decides whether it is a data set.
    const char *dot = std::strrchr(name, '.');
    const bool dataSet = matrix && dot && strcasecmp(dot, ".dat") == 0;
    if (matrix) {
        if (!binary)
            cmode += 'b';
        // Appending needs "r+b" because a C stream opened with "a" writes at the end whatever the
        // position, and fnFclose must rewrite the header at the front. It follows that the file
        // must already exist.
        if (how == 'a')
            cmode = "r+b";
    }
    bits |= 0xA0;
    PendingStream stream{fileRunOpen(name, cmode.c_str(), nullptr)};
    FILE *f = stream.f;
    if (!f)
        return;
    int rows = 0, cols = 0;
    if (matrix) {
        int isDataSet = 0, little = 1;
        // The header goes out with 0 rows and 0 columns to hold its place; fnFclose writes it
        // again with the final counts. If it cannot be written, the return lets PendingStream
        // close the stream.
        if (how == 'w') {
            isDataSet = dataSet;
            if (!writeFmtHeader(f, 0, 0, dataSet ? 2 : fmt96 ? 1 : 0, &little))
                return;
        } else {
            // Looks at the first byte and steps back, so that fReadFmtHeader still sees the whole
            // header. The file's own first byte can set fmt96 even when the mode said 'f'.
            const long start = std::ftell(f);
            const int first = std::fgetc(f);
            std::fseek(f, start, SEEK_SET);
            fmt96 = fmt96 || (first != 0xDD && first != 0xDA);
            fReadFmtHeader(f, &rows, &cols, &isDataSet, &little);
            // Reading the header left the position near the front; new rows must go after the
            // existing ones.
            if (how == 'a')
                std::fseek(f, 0, SEEK_END);
        }
        bits |= kFileModeMatrix;
        // Only the big-endian case needs a bit here, as bigEndian() tests that bit alone and its
        // absence means little-endian.
        if (!little)
            bits = (bits & ~kFileModeLittle) | kFileModeBig;
        if (fmt96 || isDataSet)
            bits |= kFileModeFmt96;
        if (isDataSet) {
            bits |= kFileModeDataSet;
            // Skips the variable names so that the first read of numbers starts at the data.
            // FmtHeaderSize is given bits, so the format flags have to be set before this call.
            if (how == 'r')
                std::fseek(f, FmtHeaderSize(bits, cols), SEEK_SET);
        }
    }
    // Comes after the header has been handled, so an explicit e or E in the mode overrides the
    // byte order found there.
    if (order)
        bits = (bits & ~(kFileModeLittle | kFileModeBig)) | order;
    YvValue v{};
    v.type = YVT_FILE;
    v.w2 = bits;
    v.dims = FileTableAdd(f);
    // The table owns the stream from here on. Without this line the destructor would close a
    // stream that the table still lists as open.
    stream.f = nullptr;
    v.file = f;
    v.dims[0] = rows;
    v.dims[1] = cols;
    builtin::GiveResult(rtn, v);
}

// Closes the print log for "l", otherwise a file value. The log case, and a file that is no longer
// open, leave rtn unset.
void fnFclose(YvValue *rtn, YvValue *args, int)
{
    if (builtin::Is(&args[0], YVT_STRING) && args[0].str && isLetter(args[0].str, 'l')) {
        if (FILE *log = YvPrintGetLogFile()) {
            YvPrintSetLogFile(nullptr);
            std::fclose(log);
        }
        return;
    }
    YvLibCheckType(YVT_FILE, args, 0, 0);
    YvValue *file = &args[0];
    // Must come before dims is touched: FileTableClose deletes that array, so a value closed
    // earlier holds a dangling pointer.
    if (!FileTableIsOpen(file))
        return;
    const int bits = file->w2;
    // Replaces the header written at opening, now that the row and column counts are known. It has
    // to precede FileTableClose, which frees dims and closes the stream. The kind is worked out
    // from the bits in the same way as fnFopen chose it.
    if ((bits & kFileModeMatrix) && (bits & kFileModeWrite)) {
        int little = 1;
        std::rewind(file->file);
        const int kind = (bits & kFileModeDataSet) ? 2 : (bits & kFileModeFmt96) ? 1 : 0;
        writeFmtHeader(file->file, file->dims[0], file->dims[1], kind, &little);
    }
    YvValSetInt(rtn, FileTableClose(file->file) ? 0 : -1);
}

// Puts the data in the variable passed as the second argument and returns how much was read:
// elements, bytes, or whole rows for numbers from a matrix file.
void fnFread(YvValue *rtn, YvValue *args, int count)
{
    FILE *f = openFor(args, kFileModeRead);
    YvValue *file = &args[0];
    YvValue *target = builtin::AddressArg(args, 1);
    // Set before reading, so that a scalar read that gets nothing leaves 0 in the target.
    YvValSetInt(target, 0);
    const int type = count > 2 ? typeLetter(&args[2]) : 'e';
    int rows = count > 3 ? builtin::IntArg(args, 3) : 1;
    int cols = count > 4 ? builtin::IntArg(args, 4) : 1;
    const bool matrixFile = (file->w2 & kFileModeMatrix) != 0;
    // The columns come from the header whatever the caller passed. With no row count given, the
    // header's row count is asked for as well.
    if (matrixFile) {
        cols = file->dims[1];
        if (count < 4)
            rows = file->dims[0];
    }
    const bool big = bigEndian(file);
    int n = 0;
    switch (type) {
    case 'e':
    case 'f':
    case '4': {
        const int size = type == '4' ? 4 : 8;
        // A single number becomes a plain double, but a matrix file yields a matrix even at 1 by
        // 1.
        if (rows == 1 && cols == 1 && !matrixFile) {
            double x = 0;
            n = size == 8 ? (big ? ReadVecBigEndian(&x, 1, f) : ReadVecLittleEndian(&x, 1, f))
                          : (big ? ReadVec4BigEndian(&x, 1, f) : ReadVec4LittleEndian(&x, 1, f));
            n = n == 1 ? 1 : 0;
            if (n)
                YvValSetDouble(target, x);
            break;
        }
        // The error positions count from 1, so args[3], the rows, is argument 4.
        if (rows < 0 || cols < 0)
            YvLibArgError(rows < 0 ? 4 : 5);
        // Rows beyond what the file can hold are not allocated; nor is a
        // matrix file's row longer than the rest of the file, as its columns
        // come from the header.
        const int64_t left = bytesToEnd(f) / size;
        // Requests up to 1048576 elements are allocated as asked. Beyond that, rows are cut to
        // what is left, rounded up: with 10 elements left and 4 columns, fit is (10 + 3) / 4 = 3,
        // which keeps the partial last row. The product is taken in 64 bits so that it cannot
        // overflow an int.
        if (static_cast<int64_t>(rows) * cols > (int64_t{1} << 20)) {
            const int64_t fit = cols > 0 ? (left + cols - 1) / cols : 0;
            if (rows > fit)
                rows = static_cast<int>(fit);
            if (matrixFile && cols > left)
                rows = 0;
        }
        builtin::Mat m(rows, cols);
        int64_t got = 0;
        if (size == 8) {
            got = ReadDoubleRows(m.v.mat, rows, cols, f, big);
        } else {
            // Goes on only while every earlier row was complete. With 3 columns, a first row that
            // yields 2 leaves got at 2, not 3, and the loop ends.
            for (int i = 0; i < rows && cols > 0 && got == static_cast<int64_t>(i) * cols; ++i) {
                const int row =
                    big ? ReadVec4BigEndian(m.v.mat[i], cols, f) : ReadVec4LittleEndian(m.v.mat[i], cols, f);
                got += row > 0 ? row : 0;
            }
        }
        // What the file did not hold stays zero.
        FillFrom(m.v.mat, rows, cols, got, 0.0);
        n = static_cast<int>(got);
        // A partial row does not count for a matrix file: 7 elements in 3 columns return 2 there,
        // but 7 for a plain file.
        const int whole = cols > 0 ? static_cast<int>(got / cols) : 0;
        if (matrixFile)
            n = whole;
        m.Give(target);
        break;
    }
    case 'd':
    case 'i': {
        int value = 0;
        n = (big ? ReadIntBigEndian(&value, f) : ReadIntLittleEndian(&value, f)) == 1 ? 1 : 0;
        if (n)
            YvValSetInt(target, value);
        break;
    }
    case 'c': {
        // One row gives the byte as an int code; otherwise the result is a string of up to rows
        // bytes, shorter if the file ends first.
        if (rows == 1) {
            const int c = std::fgetc(f);
            n = c == EOF ? 0 : 1;
            if (n)
                YvValSetInt(target, c);
            break;
        }
        std::string bytes;
        for (int c; static_cast<int>(bytes.size()) < rows && (c = std::fgetc(f)) != EOF;)
            bytes += static_cast<char>(c);
        YvValue s{};
        YvLibValStrMalloc(&s, static_cast<int>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(s.str, bytes.data(), bytes.size());
        builtin::GiveResult(target, s);
        n = static_cast<int>(bytes.size());
        break;
    }
    case 's': {
        if (file->w2 & kFileModeDataSet) {
            // No more names than the file has room for, whatever its header says.
            const int64_t room = (static_cast<int64_t>(IFileLength(f)) - 128) / 32;
            // Takes the smaller of the header's count and the 32-byte fields that fit after byte
            // 128. For a length of 448, room is (448 - 128) / 32 = 10, so a header claiming 12
            // names yields 10; a negative room yields none.
            const int names = static_cast<int>(file->dims[1] < room ? file->dims[1] : room > 0 ? room : 0);
            std::fseek(f, 128, SEEK_SET);
            YvValue a{};
            YvLibValArrayCalloc(&a, names);
            for (int i = 0; i < names; ++i) {
                // One byte more than the stored field, so that a name filling all 32 bytes still
                // ends in a zero.
                char field[33] = {};
                if (std::fread(field, 1, 32, f) != 32)
                    field[0] = '\0';
                YvValSetString(&a.arr[i], field);
            }
            builtin::GiveResult(target, a);
            // Leaves the position at the start of the data, so a following numeric read begins
            // with the first row. This branch returns no count.
            std::fseek(f, FmtHeaderSize(file->w2, names), SEEK_SET);
            return;
        }
        std::string text;
        // The ending zero byte is consumed but not stored, so the next read starts just after it.
        for (int c; (c = std::fgetc(f)) != EOF && c != 0;)
            text += static_cast<char>(c);
        YvValue s{};
        YvLibValStrMalloc(&s, static_cast<int>(text.size()));
        if (!text.empty())
            std::memcpy(s.str, text.data(), text.size());
        builtin::GiveResult(target, s);
        n = static_cast<int>(text.size());
        break;
    }
    default:
        return;
    }
    // Separates the end of the file (-1) from a read that succeeded with nothing in it, such as an
    // empty string ended by a zero byte (0).
    if (n == 0 && std::feof(f))
        n = -1;
    YvValSetInt(rtn, n);
}

// Writes the rows of a matrix; the number of whole rows written.
int writeRows(FILE *f, const YvValue *x, bool big)
{
    // Also guards the division below against a matrix with no columns.
    if (!x->mat || x->w2 < 1)
        return 0;
    return static_cast<int>(WriteDoubleRows(x->mat, x->w1, x->w2, f, big) / x->w2);
}

// Writes one value in the file's byte order and returns a count whose unit depends on the case: 1
// for a number, elements for a matrix in a plain file, rows in a matrix file, bytes for a string,
// names for an array.
void fnFwrite(YvValue *rtn, YvValue *args, int)
{
    FILE *f = openFor(args, kFileModeWrite);
    YvValue *file = &args[0];
    const YvValue *x = &args[1];
    const bool big = bigEndian(file);
    const int bits = file->w2;
    int n = 0;
    if (builtin::Is(x, YVT_INT)) {
        n = (big ? WriteIntBigEndian(x->w1, f) : WriteIntLittleEndian(x->w1, f)) == 1 ? 1 : 0;
    } else if (builtin::Is(x, YVT_DOUBLE)) {
        n = (big ? WriteVecBigEndian(&x->d, 1, f) : WriteVecLittleEndian(&x->d, 1, f)) == 1 ? 1 : 0;
    } else if (builtin::Is(x, YVT_MATRIX)) {
        const int cols = x->mat ? x->w2 : 0;
        if (!(bits & kFileModeMatrix)) {
            n = x->mat ? writeRows(f, x, big) * cols : 0;
        } else {
            int32_t *dims = file->dims;
            // The first matrix written fixes the column count of the file. In a data set the names
            // must fix it first, because they are stored ahead of the data.
            if (dims[1] == 0) {
                if (bits & kFileModeDataSet)
                    YvRunErrorMessage("Must first write variable names as array of strings\n");
                dims[1] = cols;
            }
            // Checked before any row is written, so a mismatch leaves the file's contents as they
            // were.
            if (cols != dims[1]) {
                char text[128];
                std::snprintf(text, sizeof text, "Columns don't match: file: %d, matrix: %d\n", dims[1], cols);
                YvRunErrorMessage(text);
            }
            n = x->mat ? writeRows(f, x, big) : 0;
            // A file open both ways may have rows overwritten in place, so adding n could count
            // them twice. The row count is taken from the file length instead: 240 data bytes at 3
            // columns are 240 / 24 = 10 rows. The flush comes first so that the length includes
            // buffered rows.
            if (bits & kFileModeRead) {
                std::fflush(f);
                const int64_t data = IFileLength(f) - FmtHeaderSize(bits, dims[1]);
                dims[0] = dims[1] > 0 && data > 0 ? static_cast<int>(data / (8 * static_cast<int64_t>(dims[1]))) : 0;
            } else {
                // A header's count near the limit saturates rather than wraps.
                const int64_t rows = static_cast<int64_t>(dims[0]) + n;
                dims[0] = rows > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rows);
            }
        }
    } else if (builtin::Is(x, YVT_STRING)) {
        // Stops at the first zero byte or at w1, whichever comes first. No ending zero is written,
        // so reading back with type 's' runs on to the next zero byte or the end of the file.
        const size_t len = x->str ? strnlen(x->str, static_cast<size_t>(x->w1 > 0 ? x->w1 : 0)) : 0;
        n = static_cast<int>(std::fwrite(x->str ? x->str : "", 1, len, f));
    } else if (builtin::Is(x, YVT_ARRAY) && !YvValIsAddress(x) && (bits & kFileModeDataSet)) {
        int32_t *dims = file->dims;
        if (dims[1] != 0) {
            YvRunMessage("Variable names already written\n");
        } else {
            // Set from the number of names, so later matrices must have one column per name.
            dims[1] = x->w1;
            for (int i = 0; i < x->w1; ++i) {
                // Names are padded with zeros to 32 bytes, and longer ones are cut. A name of
                // exactly 32 has no ending zero, which the 33-byte buffer in fnFread allows for.
                char field[32] = {};
                const YvValue *e = &x->arr[i];
                if (builtin::Is(e, YVT_STRING) && e->str)
                    std::memcpy(field, e->str, strnlen(e->str, sizeof field));
                n += std::fwrite(field, 1, sizeof field, f) == sizeof field ? 1 : 0;
            }
            // One zero byte per variable, then padding up to a multiple of 8: 10 names give 10
            // bytes and 6 more, 16 in all.
            for (int i = 0; i < x->w1; ++i)
                std::fputc(0, f);
            for (int i = x->w1; i % 8 != 0; ++i)
                std::fputc(0, f);
        }
    }
    YvValSetInt(rtn, n);
}

void fnFseek(YvValue *rtn, YvValue *args, int count)
{
    YvLibCheckType(YVT_FILE, args, 0, 0);
    YvValue *file = &args[0];
    if (!FileTableIsOpen(file))
        YvRunErrorMessage("File not open");
    FILE *f = file->file;
    const int type = count > 1 ? typeLetter(&args[1]) : 0;
    // Without a type the call only reports the current byte position.
    if (type == 0) {
        YvValSetInt(rtn, static_cast<int>(std::ftell(f)));
        return;
    }
    // The unit of pos depends on the type: bytes for 'c', 4-byte integers for 'd' and 'i' (5 gives
    // byte 20), and rows, converted by iSeekRow, for 'e' and 'f'.
    const int pos = count > 2 ? builtin::IntArg(args, 2) : 1;
    int64_t offset;
    switch (type) {
    case 'c':
        offset = pos;
        break;
    case 'd':
    case 'i':
        offset = static_cast<int64_t>(pos) * 4;
        break;
    case 'e':
    case 'f':
        offset = iSeekRow(file->w2, file->dims[1], pos);
        break;
    default:
        return;
    }
    // A pos of -1 means the end of the file for each accepted type, and the computed offset is
    // then ignored.
    const int r = pos == -1 ? std::fseek(f, 0, SEEK_END) : std::fseek(f, static_cast<long>(offset), SEEK_SET);
    YvValSetInt(rtn, r);
}

// The stream of an open file argument, or the run ends.
FILE *openStream(YvValue *args)
{
    YvLibCheckType(YVT_FILE, args, 0, 0);
    if (!FileTableIsOpen(&args[0]))
        YvRunErrorMessage("File not open");
    return args[0].file;
}

void fnFsize(YvValue *rtn, YvValue *args, int)
{
    FILE *f = openStream(args);
    // Brings buffered writes into the file so that the length counts them.
    std::fflush(f);
    YvValSetInt(rtn, IFileLength(f));
}

void fnFeof(YvValue *rtn, YvValue *args, int)
{
    FILE *f = openStream(args);
    // Tries to read a byte and puts it back, so the answer is 1 as soon as the position is at the
    // end. The C function feof would report that only after a read had failed.
    const int c = std::fgetc(f);
    if (c != EOF)
        std::ungetc(c, f);
    YvValSetInt(rtn, c == EOF ? 1 : 0);
}

void fnFflush(YvValue *, YvValue *args, int)
{
    // The int 0 stands for standard output, which is flushed through the print sink instead of the
    // file table.
    if (builtin::Is(&args[0], YVT_INT) && args[0].w1 == 0) {
        PrintSink sink;
        if (yvsetbuffer_stdout(&sink))
            yvflushbuffer(&sink);
        return;
    }
    std::fflush(openStream(args));
}

void fnFremove(YvValue *rtn, YvValue *args, int)
{
    // Turns the 0 of a successful removal into 1, whereas fopen with "del" hands back the raw
    // result.
    YvValSetInt(rtn, IFileRemoveA(builtin::StringArg(args, 0)) == 0 ? 1 : 0);
}

void fnChdir(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, IChDirA(builtin::StringArg(args, 0))); }

// The current directory as a string; the empty string when it cannot be had.
void currentDirectory(YvValue *rtn)
{
    char *dir = SGetCwdA(); // the caller owns the text
    YvValSetString(rtn, dir ? dir : "");
    std::free(dir);
}

void fnGetcwd(YvValue *rtn, YvValue *, int) { currentDirectory(rtn); }

void fnGetcwdD(YvValue *rtn, YvValue *, int) { currentDirectory(rtn); }

void fnYvprintlevel(YvValue *, YvValue *args, int)
{
    const int level = builtin::IntArg(args, 0);
    // Level 2 is sticky: while it is in force, this call changes nothing.
    if (YvGetPrintlevel() != 2)
        YvSetPrintlevel(level);
}

void fnFgets(YvValue *rtn, YvValue *args, int count)
{
    FILE *f = openStream(args);
    const int n = builtin::IntArg(args, 1);
    std::string line;
    // Follows the C fgets: at most n - 1 bytes, stopping after a newline, which is kept. An n of 1
    // or less gives the empty string and reads nothing.
    if (n > 1) {
        for (int c; static_cast<int>(line.size()) < n - 1 && (c = std::fgetc(f)) != EOF;) {
            line += static_cast<char>(c);
            if (c == '\n')
                break;
        }
    }
    // The mere presence of a third argument strips the line end; its value is not looked at. The
    // newline goes first and then a carriage return, so "ab\r\n" becomes "ab".
    if (count > 2) {
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    YvValue s{};
    YvLibValStrMalloc(&s, static_cast<int>(line.size()));
    if (!line.empty())
        std::memcpy(s.str, line.data(), line.size());
    builtin::GiveResult(rtn, s);
}

void fnFferror(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, std::ferror(openStream(args))); }

void fnFfclearerror(YvValue *, YvValue *args, int) { std::clearerr(openStream(args)); }

void fnFstrerror(YvValue *rtn, YvValue *, int) { YvValSetString(rtn, errno ? std::strerror(errno) : ""); }

} // namespace

// Takes ownership of the stream and returns its zeroed dimensions for the caller to fill in. The
// array stays the table's and must not be deleted by the caller.
int32_t *FileTableAdd(FILE *stream)
{
    auto *dims = new int32_t[2]{0, 0};
    Files().open[stream] = dims;
    return dims;
}

int FileTableIsOpen(const YvValue *file)
{
    if (YvValType(file) != YVT_FILE || !file->file)
        return 0;
    auto it = Files().open.find(file->file);
    // The dims pointer is compared too, because the C library may reuse a closed stream's address
    // for a new file, and an old file value would then match on the stream alone.
    return it != Files().open.end() && it->second == file->dims ? 1 : 0;
}

void FileTableCloseAll()
{
    for (auto &[f, dims] : Files().open) {
        std::fclose(f);
        delete[] dims;
    }
    // Leaves nothing for the table's destructor, which would otherwise close the same streams and
    // delete the same arrays again.
    Files().open.clear();
}

int FileTableClose(FILE *stream)
{
    auto it = Files().open.find(stream);
    // A stream the table does not hold is left alone and reported as 0, which keeps it from being
    // closed twice.
    if (it == Files().open.end())
        return 0;
    delete[] it->second;
    Files().open.erase(it);
    return std::fclose(stream) == 0 ? 1 : 0;
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kFileEntries[] = {
    {"c$chdir", fnChdir, 0},
    {"c$fclose", fnFclose, 0},
    {"c$feof", fnFeof, 0},
    {"c$fflush", fnFflush, 0},
    {"c$fopen", fnFopen, 1},
    {"cc$fread", fnFread, 1},
    {"c$fremove", fnFremove, 0},
    {"c$fseek", fnFseek, 1},
    {"c$fsize", fnFsize, 0},
    {"cc$fwrite", fnFwrite, 0},
    {"$getcwd", fnGetcwd, 0},
    {"c$yvprintlevel", fnYvprintlevel, 0},
};
// In both tables the last field is 1 for the functions that read their count parameter and 0 for
// the rest.
static const BuiltinEntry kGaussEntries[] = {
    {"c$gauss::__fclearerror__", fnFfclearerror, 0},
    {"c$gauss::__ferror__", fnFferror, 0},
    {"cc$gauss::__fgets__", fnFgets, 1},
    {"$gauss::__strerror__", fnFstrerror, 0},
    {"c$gauss::cdir", fnGetcwdD, 0},
};
// clang-format on
const BuiltinTable kFileBuiltins = kFileEntries;
const BuiltinTable kGaussFileBuiltins = kGaussEntries;
