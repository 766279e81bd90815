// The fmt96 header of binary matrix and data-set files, the data sets
// (".dat" with names) it describes, and the observation-major reading and
// writing that fmt96 and ".dht" data share.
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

constexpr uint32_t kMagicMatrix = 0xABCDEF01u;
constexpr uint32_t kMagicDataSet = 0xABCDEF02u;
constexpr int kHeaderSize = 128;
// The two 4-byte dimensions of a matrix follow the header, so its values start at 128 + 8 = 136.
constexpr int kMatrixDataOffset = 136;
constexpr int kNameSize = 32;

// Builds the word from single bytes, so the result does not depend on the byte order of the
// machine. Bytes 01 02 03 04 give 0x01020304 with bigEndian set and 0x04030201 without.
uint32_t wordOf(const unsigned char *p, bool bigEndian)
{
    if (bigEndian)
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

uint32_t swapped(uint32_t w) { return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24); }

// Each variable takes 33 bytes after the header, 32 for the name and one type byte, and the sum is
// rounded up to a multiple of 8. Three variables give 128 + 99 = 227, rounded to 232.
long dataSetOffset(long cVar) { return (kHeaderSize + 33 * cVar + 7) / 8 * 8; }

bool writeWords(FILE *stream, const uint32_t *words, int n)
{
    for (int k = 0; k < n; ++k)
        if (!WriteIntLittleEndian(static_cast<int>(words[k]), stream))
            return false;
    return true;
}

} // namespace

// Each row holds one value of every variable in the file. The full width cVarFile is read even
// when fewer variables are wanted, or the next row would start at the wrong place. Row t goes to
// observation t0 + t; rows outside 0..tLimit-1 are read and dropped. With t0 = -2 and tLimit = 2,
// rows 2 and 3 land in observations 0 and 1. A short row returns 0, but the rows before it stay
// stored.
int FReadObsMajor(FILE *stream, long offset, double **vars, int cVarLoad, int cVarFile, int cTFile, int t0, int tLimit,
                  int bigEndian, int elementSize)
{
    if (std::fseek(stream, offset, SEEK_SET) != 0)
        return 0;
    std::vector<double> row(static_cast<size_t>(cVarFile > 0 ? cVarFile : 1));
    for (int t = 0; t < cTFile; ++t) {
        int got;
        if (elementSize == 4)
            got = bigEndian ? ReadVec4BigEndian(row.data(), cVarFile, stream)
                            : ReadVec4LittleEndian(row.data(), cVarFile, stream);
        else
            got = bigEndian ? ReadVecBigEndian(row.data(), cVarFile, stream)
                            : ReadVecLittleEndian(row.data(), cVarFile, stream);
        if (got != cVarFile)
            return 0;
        const long long to = static_cast<long long>(t0) + t;
        if (to < 0 || to >= tLimit)
            continue;
        for (int i = 0; i < cVarLoad && i < cVarFile; ++i)
            vars[i][to] = row[static_cast<size_t>(i)];
    }
    return 1;
}

// Reads the names from the current position of the stream, so the caller must seek there first,
// and nameSize must be below YV_NAME_BUFFER_SIZE to leave room for the terminator. A field that
// cannot be read or ends up empty is named by its position, such as "Var3" for the third.
void IndexNameFields(DataFileInfo *info, FILE *stream, long long cVar, int nameSize, int cT, int frequency, long offset)
{
    for (long long i = 0; i < cVar; ++i) {
        char name[YV_NAME_BUFFER_SIZE] = "";
        unsigned char field[YV_NAME_BUFFER_SIZE];
        if (std::fread(field, 1, static_cast<size_t>(nameSize), stream) == static_cast<size_t>(nameSize)) {
            std::memcpy(name, field, static_cast<size_t>(nameSize));
            name[nameSize] = '\0';
            SNameToken(name);
        }
        if (name[0] == '\0')
            std::snprintf(name, sizeof name, "Var%lld", i + 1);
        DataFileIndexEntry *e = IdxAppend(info, name);
        if (e == nullptr)
            break;
        e->sample = SampleRecord{1, 1, 1, 1, frequency > 0 ? frequency : 1};
        SetSampleEnd(&e->sample, cT);
        // All entries share one offset because the values are interleaved by observation; no
        // variable has a block of its own.
        e->lOffset = offset;
    }
}

int FWriteDat96Data(FILE *stream, double **vars, char **names, int t1, int t2, int cVar)
{
    const int cT = t2 >= t1 ? t2 - t1 + 1 : 0;
    int little = 0;
    if (!WriteFmtHeader_96(stream, cT, cVar, 1, &little))
        return 0;
    for (int i = 0; i < cVar; ++i) {
        unsigned char name[kNameSize] = {};
        const char *text = names && names[i] ? names[i] : "";
        std::strncpy(reinterpret_cast<char *>(name), text, kNameSize - 1);
        if (std::fwrite(name, 1, kNameSize, stream) != kNameSize)
            return 0;
    }
    // These zero bytes stand for the type bytes and the alignment together. With three variables
    // they number 232 - 128 - 96 = 8: three type bytes and five to reach the boundary.
    const long padding = dataSetOffset(cVar) - kHeaderSize - 32L * cVar;
    for (long k = 0; k < padding; ++k)
        if (std::fputc(0, stream) == EOF)
            return 0;
    for (int t = t1; t <= t2; ++t)
        for (int i = 0; i < cVar; ++i)
            if (WriteVecLittleEndian(&vars[i][t], 1, stream) != 1)
                return 0;
    return 1;
}

extern "C" {

// Returns 8 for a valid header and 0 otherwise. The outputs are zeroed first, so a caller can use
// them even after a failure. On success the stream stands at byte 128 for a data set and at 136
// for a matrix.
int ReadFmtHeader_96(FILE *stream, int *rows, int *columns, int *dataSet, int *littleEndian, int *block2Flag)
{
    *rows = *columns = *dataSet = *littleEndian = *block2Flag = 0;
    unsigned char header[kHeaderSize];
    if (stream == nullptr || std::fread(header, 1, kHeaderSize, stream) != kHeaderSize)
        return 0;
    uint32_t b1[8];
    // The byte order is not known yet, but words of all ones or all zeros read the same either
    // way, and the magic is compared in both orders.
    for (int k = 0; k < 8; ++k)
        b1[k] = wordOf(header + 4 * k, false);
    if (b1[0] != 0xFFFFFFFFu || b1[1] != 0 || b1[2] != 0xFFFFFFFFu || b1[3] != 0 || b1[4] != 0xFFFFFFFFu)
        return 0;
    const bool big = b1[5] != 0;
    const uint32_t magic = b1[7];
    bool isDataSet;
    if (magic == kMagicMatrix || magic == swapped(kMagicMatrix))
        isDataSet = false;
    else if (magic == kMagicDataSet || magic == swapped(kMagicDataSet))
        isDataSet = true;
    else
        return 0;
    const unsigned char *b2 = header + 32, *b3 = header + 64;
    const uint32_t flag = wordOf(b2 + 20, big);
    const uint32_t dimensions = wordOf(b2 + 28, big);
    long long r = 0, c = 0;
    if (isDataSet) {
        // Going through int32_t turns a count with its top bit set into a negative number, which
        // the check below refuses.
        r = static_cast<int32_t>(wordOf(b3 + 16, big));
        c = static_cast<int32_t>(wordOf(b3 + 20, big));
    } else {
        unsigned char dims[8];
        if (std::fread(dims, 1, 8, stream) != 8)
            return 0;
        const long long first = static_cast<int32_t>(wordOf(dims, big));
        const long long second = static_cast<int32_t>(wordOf(dims + 4, big));
        if (dimensions == 0) {
            r = c = 0;
        } else if (dimensions == 1) {
            r = 1;
            c = first;
        } else if (dimensions == 2) {
            r = first;
            c = second;
        } else {
            return 0;
        }
    }
    if (r < 0 || c < 0)
        return 0;
    *rows = static_cast<int>(r);
    *columns = static_cast<int>(c);
    *dataSet = isDataSet ? 1 : 0;
    *littleEndian = big ? 0 : 1;
    *block2Flag = flag != 0 ? 1 : 0;
    return 8;
}

// Writes 32 little-endian words, and two dimensions more for a matrix. Word 5 of the first block
// is 0, from which ReadFmtHeader_96 concludes little-endian; word 5 of the second is its zero flag
// and word 7 the number of dimensions. The data set's counts go where the reader looks for them,
// at bytes 16 and 20 of the third block.
int WriteFmtHeader_96(FILE *stream, int rows, int columns, int dataSet, int *littleEndian)
{
    if (littleEndian != nullptr)
        *littleEndian = 1;
    const uint32_t block1[8] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0,
                                0xFFFFFFFFu, 0, 0,           dataSet ? kMagicDataSet : kMagicMatrix};
    const uint32_t block2[8] = {1, 0, 1, 1008, 8, 0, 1, 2};
    uint32_t block3[8] = {1, 0, kMatrixDataOffset, 0, 0, 0, 0, 0};
    if (dataSet) {
        block3[2] = static_cast<uint32_t>(dataSetOffset(columns));
        block3[4] = static_cast<uint32_t>(rows);
        block3[5] = static_cast<uint32_t>(columns);
    }
    const uint32_t block4[8] = {};
    if (!writeWords(stream, block1, 8) || !writeWords(stream, block2, 8) || !writeWords(stream, block3, 8) ||
        !writeWords(stream, block4, 8))
        return 0;
    if (!dataSet) {
        const uint32_t dims[2] = {static_cast<uint32_t>(rows), static_cast<uint32_t>(columns)};
        return writeWords(stream, dims, 2) ? 1 : 0;
    }
    return 1;
}

int fReadDat96File(DataFileInfo *info, int readNames, int frequency)
{
    if (info == nullptr)
        return 0;
    SetDefaultExt(info->sFile, info->sFile, ".dat");
    Sprintf_s(info->sDataFile, sizeof info->sDataFile, "%s", info->sFile);
    FILE *f = fileOpenMsg(info->sFile, "rb");
    if (f == nullptr)
        return 0;
    const long size = StreamSize(f);
    int cT, cVar, dataSet, little, flag;
    const bool valid = ReadFmtHeader_96(f, &cT, &cVar, &dataSet, &little, &flag) == 8 && dataSet && flag == 0;
    // A failed header leaves cVar at 0, so this is defined before valid is tested. The check
    // compares the count of values with the 8-byte slots left after the offset: 10 observations of
    // 3 variables need 232 + 240 = 472 bytes.
    const long offset = dataSetOffset(cVar);
    // The names, the type bytes and every value must lie inside the file.
    if (!valid || offset > size || static_cast<long long>(cT) * cVar > (size - offset) / 8) {
        std::fclose(f);
        DbError("Invalid binary .dat file");
        return 0;
    }
    info->fBigEndian = little ? 0 : 1;
    // FReadObsMajor takes any size other than 4 as eight-byte values.
    info->cElementSize = 0;
    if (readNames) {
        std::fseek(f, kHeaderSize, SEEK_SET);
        IndexNameFields(info, f, cVar, kNameSize, cT, frequency, offset);
    }
    std::fclose(f);
    info->cVar = cVar;
    info->cT = cT;
    return 1;
}

} // extern "C"
