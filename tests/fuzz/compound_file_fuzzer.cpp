// Fuzz target: one ".xls" file read in memory through the compound-file
// layer and the BIFF cell reader; every cell's text is walked so that what
// the reader hands out is whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/biff_reader.h"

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
    return 0;
}
