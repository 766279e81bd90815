// Stata ".dta" files of releases 105 and 108 (read only): the header,
// names, labels and expansion fields, and the rows of mixed types.
#include "data/datafile_internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvsort.h"
#include "yvstring.h"

namespace {

// Reads Stata files in two steps. fReadDtaFile checks the header, collects types, names and labels
// into the description, and skips the expansion fields to find where the rows begin. IReadDtaRows
// later returns to that offset and decodes the rows value by value with the type kept in each
// entry, so it needs a description that was read with names. Numbers are assembled in the byte
// order given by the file, and missing codes and text columns both end up as the missing value.
constexpr int kTypeByte = 98;   // 'b'
constexpr int kTypeInt = 105;   // 'i'
constexpr int kTypeLong = 108;  // 'l'
constexpr int kTypeFloat = 102; // 'f'
constexpr int kTypeDouble = 100;

// Bytes of a value of the given type (0 for a type that holds none).
int valueSize(int type)
{
    switch (type) {
    case kTypeByte:
        return 1;
    case kTypeInt:
        return 2;
    case kTypeLong:
    case kTypeFloat:
        return 4;
    case kTypeDouble:
        return 8;
    default:
        // Codes above 127 are text columns whose width is the code less 127, so 137 means 10
        // bytes.
        return type > 127 ? type - 127 : 0;
    }
}

bool readBytes(FILE *stream, unsigned char *p, int n)
{
    return std::fread(p, 1, static_cast<size_t>(n), stream) == static_cast<size_t>(n);
}

uint64_t bitsOf(const unsigned char *p, int n, bool bigEndian)
{
    // The value is built from its lowest byte upwards, independent of the host's order: the bytes
    // 01 02 give 258 when big-endian and 513 when little-endian.
    uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint64_t{p[bigEndian ? n - 1 - k : k]} << (8 * k);
    return v;
}

// One value of the given type; false at the end of the file.
bool readValue(FILE *stream, int type, bool bigEndian, double *x)
{
    unsigned char b[8];
    const int n = valueSize(type);
    *x = DMisNaN();
    // A type without a size takes no bytes, so the stream stays put and the value remains missing.
    if (n == 0)
        return true;
    // Text is skipped instead of read, as it could be longer than the eight bytes of b.
    if (type > 127)
        return std::fseek(stream, n, SEEK_CUR) == 0;
    if (!readBytes(stream, b, n))
        return false;
    const uint64_t bits = bitsOf(b, n, bigEndian);
    switch (type) {
    case kTypeByte: {
        // Narrowing to the signed type restores the sign, so the byte FE becomes -2. The largest
        // value of each integer type is its missing code and leaves x missing.
        const auto v = static_cast<int8_t>(bits);
        if (v != 127)
            *x = v;
        break;
    }
    case kTypeInt: {
        const auto v = static_cast<int16_t>(bits);
        if (v != 32767)
            *x = v;
        break;
    }
    case kTypeLong: {
        const auto v = static_cast<int32_t>(bits);
        if (v != 2147483647)
            *x = v;
        break;
    }
    case kTypeFloat:
        // A top byte of 7F covers 2 to the power 127 and everything above it, including infinity.
        if ((bits >> 24) != 0x7F) {
            float f;
            const auto w = static_cast<uint32_t>(bits);
            // The bits are already in the host's number form, so copying them into the float needs
            // no byte swap.
            std::memcpy(&f, &w, 4);
            *x = f;
        }
        break;
    case kTypeDouble:
        // Only the two highest bytes are compared, so every double that begins with 7F E0 counts
        // as missing.
        if ((bits >> 48) != 0x7FE0) {
            double d;
            std::memcpy(&d, &bits, 8);
            *x = d;
        }
        break;
    default:
        break;
    }
    return true;
}

// A text field of n bytes, cut at its first zero.
void readText(const unsigned char *p, int n, char *dst)
{
    // A field without a zero is copied whole, so dst needs room for n + 1 bytes.
    int k = 0;
    while (k < n && p[k] != 0) {
        dst[k] = static_cast<char>(p[k]);
        ++k;
    }
    dst[k] = '\0';
}

} // namespace

int IReadDtaRows(FILE *stream, DataFileInfo *info, double **vars, int cVarLoad, int t0, int tLimit)
{
    // One offset serves the whole file, because fReadDtaFile gives the same one to each entry.
    const DataFileIndexEntry *first = info->pIdx;
    if (first == nullptr || std::fseek(stream, first->lOffset, SEEK_SET) != 0)
        return 0;
    for (int t = 0; t < info->cT; ++t) {
        int i = 0;
        // Every value is read even when it is not stored, since reading is what moves the stream
        // to the next column.
        for (const DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext, ++i) {
            double x;
            // The result counts complete rows only, although the first values of a broken row may
            // already be stored.
            if (!readValue(stream, e->iStataType, info->fBigEndian != 0, &x))
                return t;
            // The sum is formed in 64 bits so it cannot overflow. With t0 at -2 the first two rows
            // of the file are read but dropped.
            const long long to = static_cast<long long>(t0) + t;
            if (i < cVarLoad && to >= 0 && to < tLimit)
                vars[i][to] = x;
        }
    }
    return info->cT;
}

extern "C" {

int readDtaInt(int type, int bigEndian, FILE *stream)
{
    unsigned char b[4];
    if (type == kTypeInt && readBytes(stream, b, 2))
        return static_cast<int16_t>(bitsOf(b, 2, bigEndian != 0));
    if (type == kTypeLong && readBytes(stream, b, 4))
        return static_cast<int32_t>(bitsOf(b, 4, bigEndian != 0));
    // A failed read looks the same as a stored zero; the caller's test for counts below 1 refuses
    // both.
    return 0;
}

int fReadDtaFile(DataFileInfo *info, int readNames, int frequency)
{
    if (info == nullptr)
        return 0;
    SetDefaultExt(info->sFile, info->sFile, ".dta");
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    FILE *f = fileOpenMsg(info->sFile, "rb");
    if (f == nullptr)
        return 0;
    const long size = StreamSize(f);
    // Every exit after the file is open and before success goes through here, so the file is
    // closed; a null text ends without a message.
    auto refuse = [f](const char *text) {
        std::fclose(f);
        if (text != nullptr)
            DbError("%s", text);
        return 0;
    };
    unsigned char head[4];
    if (!readBytes(f, head, 4))
        return refuse("Unknown Stata file format");
    if (head[0] >= 110 && head[0] <= 119) {
        // A later release: say which, as the only message.
        char text[96];
        Sprintf_s(text, sizeof text, "Unknown Stata file format: release %d (only releases 105 and 108 are read)",
                  head[0]);
        return refuse(text);
    }
    if (head[0] != 105 && head[0] != 108)
        return refuse("Unknown Stata file format");
    const bool big = head[1] == 1;
    if (head[2] != 1)
        return refuse("Not a data file");
    const int labelSize = head[0] == 105 ? 32 : 81;
    // The order of these two reads follows the file: two bytes for the variables, then four for
    // the observations, which leaves the stream at byte 10, where the data label starts.
    const long long cVar = readDtaInt(kTypeInt, big, f);
    const long long cT = readDtaInt(kTypeLong, big, f);
    if (cVar < 1 || cT < 1)
        return refuse("No observations in file");
    // The descriptors of every variable must fit into the file before
    // anything is allocated for them.
    const long long descriptors = 30LL + labelSize + (33LL + labelSize) * cVar;
    // For 3 variables in release 108 the sum is 30 + 81 + 3 * 114 = 453 bytes. The same number
    // later serves as the position of the expansion fields.
    if (descriptors > size)
        return refuse("Unknown Stata file format");
    char text[96];
    unsigned char field[96];
    if (!readBytes(f, field, labelSize))
        return refuse("Unknown Stata file format");
    readText(field, labelSize, text);
    std::free(info->sComment);
    info->sComment = text[0] ? StrDup(text) : nullptr;
    info->fBigEndian = big ? 1 : 0;
    // The data label ends at byte 10 + labelSize; the 18 bytes after it are passed over to reach
    // the type codes.
    std::fseek(f, 28L + labelSize, SEEK_SET);
    // The types stand in a block before the names, so they are kept until the entries can be
    // created.
    std::vector<int> types(static_cast<size_t>(cVar));
    long long rowSize = 0;
    for (int &type : types) {
        type = std::fgetc(f);
        if (type == EOF)
            return refuse("Unknown Stata file format");
        rowSize += valueSize(type);
    }
    if (readNames) {
        for (long long i = 0; i < cVar; ++i) {
            char name[YV_NAME_BUFFER_SIZE] = "";
            if (readBytes(f, field, 9)) {
                readText(field, 9, name);
                SNameToken(name);
            }
            // An unreadable or empty name gets its position counted from 1, so the third variable
            // becomes "Var3".
            if (name[0] == '\0')
                std::snprintf(name, sizeof name, "Var%lld", i + 1);
            DataFileIndexEntry *e = IdxAppend(info, name);
            if (e == nullptr)
                return refuse(nullptr);
            e->iStataType = types[static_cast<size_t>(i)];
            e->sample = SampleRecord{1, 1, 1, 1, frequency > 0 ? frequency : 1};
            SetSampleEnd(&e->sample, static_cast<int>(cT));
        }
        // The variable labels fill the end of the descriptors: for 3 variables in release 108 they
        // start at byte 210 and end at 453.
        std::fseek(f, 30L + labelSize + 33L * cVar, SEEK_SET);
        for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext) {
            // A label that cannot be read ends the loop without refusing the file.
            if (!readBytes(f, field, labelSize))
                break;
            readText(field, labelSize, text);
            if (text[0] != '\0')
                e->sComment = StrDup(text);
        }
    }
    // The position is set outright because it differs by now: without readNames the stream still
    // stands just behind the type codes.
    std::fseek(f, descriptors, SEEK_SET);
    // Expansion fields: a type byte, a length and that many bytes; a field
    // of type 0 or length 0 ends the list.
    for (;;) {
        const int type = std::fgetc(f);
        if (type == EOF)
            return refuse("Unknown Stata file format");
        // readDtaInt returns a signed number, so a length of 40000 arrives as -25536 and the mask
        // restores it.
        const int length = readDtaInt(kTypeInt, big, f) & 0xFFFF;
        if (length > 0 && std::fseek(f, length, SEEK_CUR) != 0)
            return refuse("Unknown Stata file format");
        // The end is tested only after the length is read, so that the stream stands behind the
        // whole closing field, at the first row.
        if (type == 0 || length == 0)
            break;
    }
    const long offset = std::ftell(f);
    // Dividing avoids the overflow that cT * rowSize could cause: 1000 remaining bytes with rows
    // of 24 allow at most 41 observations.
    if (offset < 0 || offset > size || (rowSize > 0 && cT > (size - offset) / rowSize))
        return refuse("Unknown Stata file format");
    for (DataFileIndexEntry *e = info->pIdx; e != nullptr; e = e->pNext)
        e->lOffset = offset;
    std::fclose(f);
    info->cVar = static_cast<int>(cVar);
    info->cT = static_cast<int>(cT);
    return 1;
}

} // extern "C"
