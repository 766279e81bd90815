// Fuzz target: one ".csv" file read through the CSV handlers (every cell's
// position, value and text taken, so that what the reader hands out is
// whole), then loaded through the spreadsheet handler table and the load
// driver, and what loads saved as ".csv" and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/sheet_handlers.h"
#include "sheet_fuzz.h"

namespace {

size_t s_total = 0;

void touch(int kind, const void *record)
{
    int row = 0, column = 0;
    double x = 0;
    char *text = nullptr;
    switch (kind) {
    case SPREAD_NUMBER:
        get_number_CSV(record, &row, &column, &x);
        break;
    case SPREAD_LABEL:
        get_label_CSV(record, &row, &column, 2100, &text);
        for (const char *p = text; p && *p; ++p)
            s_total += static_cast<unsigned char>(*p);
        std::free(text);
        break;
    default:
        get_blank_CSV(record, &row, &column);
        break;
    }
    s_total += static_cast<size_t>(row + column);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::StartSheetTarget("csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return yvfuzz::RunSheetInput(data, size, {open_CSV, read_CSV, close_CSV, SetCSV, DATA_CSV}, touch, s_total, 20000);
}
