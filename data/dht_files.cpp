// ".dht" header files (new and old layout) with their ".dat" files of
// observation-major values.
#include "data/datafile_internal.h"

#include <cstdlib>
#include <cstring>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvstring.h"

namespace {

// Writes and reads a pair of files: a 128-byte header followed by 8-byte variable names, and a
// data file with the values of each observation side by side. The writer produces only the layout
// marked DA EE, while the reader also accepts the one marked DA DA. The reader takes the number of
// variables and the element size from the header, but works out the number of observations from
// the size of the data file. It fills in the description and loads no values.
constexpr int kHeaderSize = 128;
constexpr int kNameSize = 8;

} // namespace

int FWriteDhtFile(AtomicFile *headerFile, const char *headerName, FILE *data, double **vars, char **names, int t1,
                  int t2, int cVar)
{
    const int cT = t2 >= t1 ? t2 - t1 + 1 : 0;
    FILE *h = fileCreateMsg(headerFile, headerName, false);
    if (h == nullptr)
        return 0;
    unsigned char header[kHeaderSize] = {};
    header[0] = 0xDA;
    header[1] = 0xEE;
    header[2] = 8;
    const unsigned int words[3] = {static_cast<unsigned>(cVar), static_cast<unsigned>(cT) * 8u, kHeaderSize};
    // The words start at bytes 8, 12 and 16, lowest byte first whatever the host's own order: 300
    // variables are stored as 2C 01 00 00.
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b)
            header[8 + 4 * k + b] = static_cast<unsigned char>(words[k] >> (8 * b));
    bool ok = std::fwrite(header, 1, kHeaderSize, h) == kHeaderSize;
    for (int i = 0; i < cVar && ok; ++i) {
        // Shorter names are padded with zeros and longer ones cut; a name of eight or more
        // characters fills the field without a terminating zero.
        unsigned char name[kNameSize] = {};
        const char *text = names && names[i] ? names[i] : "";
        for (int k = 0; k < kNameSize && text[k]; ++k)
            name[k] = static_cast<unsigned char>(text[k]);
        ok = std::fwrite(name, 1, kNameSize, h) == kNameSize;
    }
    for (int t = t1; t <= t2 && ok; ++t)
        for (int i = 0; i < cVar && ok; ++i)
            ok = WriteVecLittleEndian(&vars[i][t], 1, data) == 1;
    return ok ? 1 : 0;
}

extern "C" {

int fReadDhtFile(DataFileInfo *info, int readNames, int frequency)
{
    if (info == nullptr)
        return 0;
    SetDefaultExt(info->sFile, info->sFile, ".dht");
    // The data file's name is derived only now, once the header's name has its extension.
    SetExtension(info->sDataFile, info->sFile, ".dat");
    FindDerivedName(info->sDataFile, info->sFile);
    FILE *f = fileOpenMsg(info->sFile, "rb");
    if (f == nullptr)
        return 0;
    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, f) != kHeaderSize || header[0] != 0xDA) {
        std::fclose(f);
        return 0;
    }
    long long cVar;
    int elementSize;
    if (header[1] == 0xEE) {
        elementSize = header[2];
        // Assembling the bytes as unsigned keeps the shift into the top bit well defined; a count
        // that turns negative in the cast is refused by the test for cVar below 1.
        cVar = static_cast<int>(static_cast<unsigned>(header[8]) | (static_cast<unsigned>(header[9]) << 8) |
                                (static_cast<unsigned>(header[10]) << 16) | (static_cast<unsigned>(header[11]) << 24));
        if (header[28] & 0x10) {
            std::fclose(f);
            return 0;
        }
    } else if (header[1] == 0xDA) {
        cVar = header[6] | (header[7] << 8);
        elementSize = header[12];
        if (header[22] & 0x10) {
            std::fclose(f);
            return 0;
        }
    } else {
        std::fclose(f);
        return 0;
    }
    if ((elementSize != 8 && elementSize != 4) || cVar < 1) {
        std::fclose(f);
        return 0;
    }
    const long size = FileSizeOf(info->sDataFile);
    if (size <= 0 || size % elementSize != 0) {
        std::fclose(f);
        DbError("Unable to determine number of data points");
        return 0;
    }
    const long values = size / elementSize;
    if (cVar > values) {
        std::fclose(f);
        DbError("Unable to determine number of data points");
        return 0;
    }
    // A data file of 200 bytes with 8-byte elements holds 25 values; for 3 variables that makes 8
    // observations, and the one value left over only causes a warning.
    const int cT = static_cast<int>(values / cVar);
    if (values % cVar != 0)
        DbWarning("Inconsistent number of data points");
    // An element size of 8 is recorded as 0; only 4 is stored as itself.
    info->cElementSize = elementSize == 4 ? 4 : 0;
    info->fBigEndian = 0;
    // The stream stands just behind the header, where the name fields begin, so nothing may read
    // from it in between.
    if (readNames)
        IndexNameFields(info, f, cVar, kNameSize, cT, frequency, 0);
    std::fclose(f);
    info->cVar = static_cast<int>(cVar);
    info->cT = cT;
    return 1;
}

} // extern "C"
