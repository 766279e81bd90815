// Fuzz target for the data-file readers. The first byte chooses the
// format; the rest is the file (".in7" text and ".bn7" data split at the
// first zero byte; ".dht" as a 16-bit header length, the header and the
// ".dat" values). What loads is saved again and read back, so the writers
// run on whatever the readers accept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "data/data_internal.h"
#include "yvdatafile.h"
#include "yvmatrix.h"
#include "yvtextwin.h"

namespace {

std::string s_base;

void quiet(const char *, const char *) { }
int quietWindow(const char *) { return 1; }

void removeScratch()
{
    for (const char *ext : {".in7", ".bn7", ".dat", ".dht", ".dta", ".mat", "-out.in7", "-out.bn7", "-out.dat"})
        std::remove((s_base + ext).c_str());
}

bool writeFile(const std::string &name, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Data sets above this many values are not written again: a budget that
// keeps each input quick, as a reader may accept large samples.
constexpr long long kSaveBudget = 20000;

void saveAndReload(Database *db)
{
    if (db == nullptr || static_cast<long long>(db->cT) * db->cVar > kSaveBudget)
        return;
    const std::string out = s_base + "-out";
    if (IQuickSaveData(db, (out + ".in7").c_str(), 0) == DATA_IN7) {
        int type = 1;
        DbQuickLoadData((out + ".in7").c_str(), nullptr, db, &type, 1);
    }
    SaveData(db, (out + ".dat").c_str(), DATA_ASCII_DAT, nullptr, 0, nullptr, 0, 0);
    SaveData(db, (out + ".dat").c_str(), DATA_LISTING, nullptr, 0, nullptr, 1, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetPopMessage(quiet);
    SetTextWindowFunctions(quietWindow, nullptr, nullptr);
    // Files on a disk's file system cost a journal wait each time they are
    // cut short; memory-backed files keep each input quick.
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
    s_base = dir + std::string("yv-fuzz-data-") + std::to_string(static_cast<long>(getpid()));
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int format = data[0] % 8;
    ++data;
    --size;
    // Settings that one input may change start from their defaults.
    SetOffendMissing(0);
    int type = 1;
    Database *db = nullptr;
    switch (format) {
    case 0: { // ".in7" and ".bn7"
        const auto *zero = static_cast<const uint8_t *>(std::memchr(data, 0, size));
        const size_t split = zero ? static_cast<size_t>(zero - data) : size;
        writeFile(s_base + ".in7", data, split);
        writeFile(s_base + ".bn7", data + split + (zero ? 1 : 0), size - split - (zero ? 1 : 0));
        db = DbQuickLoadData((s_base + ".in7").c_str(), nullptr, nullptr, &type, 1);
        break;
    }
    case 1: // ASCII ".dat": by observation, described, or fmt96
        writeFile(s_base + ".dat", data, size);
        db = DbQuickLoadData((s_base + ".dat").c_str(), nullptr, nullptr, &type, 1);
        break;
    case 2: { // ASCII by variable and by observation into a given sample
        writeFile(s_base + ".dat", data, size);
        const SampleRecord sample{2000, 1, 2002, 4, 4};
        db = DbLoadData((s_base + ".dat").c_str(), DATA_ASCII_BY_VAR, &sample, 3, nullptr, 1, 0);
        if (db != nullptr)
            DbLoadData((s_base + ".dat").c_str(), DATA_ASCII_BY_OBS, nullptr, 2, db, 0, 0);
        break;
    }
    case 3: // fmt96 data set
        writeFile(s_base + ".dat", data, size);
        db = DbLoadData((s_base + ".dat").c_str(), DATA_FMT96, nullptr, 0, nullptr, 0, 0);
        break;
    case 4: { // ".dht" header and its ".dat"
        if (size < 2)
            return 0;
        size_t head = static_cast<size_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
        if (head > size)
            head = size;
        writeFile(s_base + ".dht", data, head);
        writeFile(s_base + ".dat", data + head, size - head);
        db = DbQuickLoadData((s_base + ".dht").c_str(), nullptr, nullptr, &type, 1);
        break;
    }
    case 5: // Stata ".dta"
        writeFile(s_base + ".dta", data, size);
        db = DbQuickLoadData((s_base + ".dta").c_str(), nullptr, nullptr, &type, 1);
        break;
    case 6: { // text matrix file
        writeFile(s_base + ".mat", data, size);
        int r, c;
        double **m = FScanMatFile((s_base + ".mat").c_str(), &r, &c, -1, -1);
        if (m != nullptr) {
            FPrintMatFile((s_base + ".mat").c_str(), m, r, c);
            MatFreeBlock(m);
        }
        break;
    }
    default: { // fmt96 matrix header
        writeFile(s_base + ".dat", data, size);
        FILE *f = std::fopen((s_base + ".dat").c_str(), "rb");
        if (f != nullptr) {
            int rows, columns, dataSet, little, flag;
            ReadFmtHeader_96(f, &rows, &columns, &dataSet, &little, &flag);
            std::fclose(f);
        }
        break;
    }
    }
    saveAndReload(db);
    ResetDataLayerState();
    SetPopMessage(quiet);
    return 0;
}
