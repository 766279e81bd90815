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
#include "sheet_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::StartSheetTarget("xls");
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

    if (FILE *f = std::fopen(yvfuzz::Scratch().in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        SetXLS();
        yvfuzz::LoadSaveLoad(DATA_XLS, 100000);
    }
    yvfuzz::EndSheetInput();
    return 0;
}
