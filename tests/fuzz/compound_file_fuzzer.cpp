// Fuzz target: one ".xls" file read in memory through the compound-file
// layer and the BIFF cell reader (every cell's text walked, so that what the
// reader hands out is whole), then loaded through the spreadsheet handler
// table and the load driver, and what loads saved as BIFF2 and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/biff_reader.h"
#include "data/data_internal.h"
#include "yvdatafile.h"
#include "yvtextwin.h"

namespace {

std::string s_base;

void quiet(const char *, const char *) { }
void removeScratch()
{
    std::remove((s_base + ".xls").c_str());
    std::remove((s_base + ".out.xls").c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetPopMessage(quiet);
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "";
    s_base = dir + std::string("yv-fuzz-xls-") + std::to_string(static_cast<long>(getpid()));
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<unsigned char> stream;
    ReadCompoundStream(data, size, {"Workbook", "Book"}, &stream);
    size_t total = 0;
    SheetInfo info;
    std::string error;
    FReadBiffCells(
        data, size,
        [&total](const SheetCell &c) {
            for (char ch : c.text)
                total += static_cast<unsigned char>(ch);
        },
        &info, &error);
    for (const std::string &name : info.sheetNames)
        total += name.size();
    volatile size_t sink = total;
    (void)sink;

    const std::string in = s_base + ".xls", out = s_base + ".out.xls";
    if (FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        SetXLS();
        int type = 0;
        if (Database *db = DbQuickLoadData(in.c_str(), nullptr, nullptr, &type, 1)) {
            // Large loads are not written back: the writer is not what is
            // being searched here, and it would slow every input down.
            if (static_cast<long long>(db->cT) * db->cVar < 100000 && IQuickSaveData(db, out.c_str(), 0) == DATA_XLS)
                DbQuickLoadData(out.c_str(), nullptr, nullptr, &type, 1);
        }
    }
    ResetDataLayerState();
    SetPopMessage(quiet);
    return 0;
}
