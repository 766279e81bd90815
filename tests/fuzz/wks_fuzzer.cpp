// Fuzz target: one ".wks" file read through the WKS handlers (every cell's
// position, value and text taken, so that what the reader hands out is
// whole), then loaded through the spreadsheet handler table and the load
// driver, and what loads saved as ".wks" and read again.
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
    int row = 0, column = 0, i = 0;
    double x = 0;
    char *text = nullptr;
    switch (kind) {
    case SPREAD_INTEGER:
        get_integer_WKS(record, &row, &column, &i);
        break;
    case SPREAD_NUMBER:
        get_number_WKS(record, &row, &column, &x);
        break;
    case SPREAD_LABEL:
        get_label_WKS(record, &row, &column, 2100, &text);
        for (const char *p = text; p && *p; ++p)
            s_total += static_cast<unsigned char>(*p);
        std::free(text);
        break;
    default:
        get_blank_WKS(record, &row, &column);
        break;
    }
    s_total += static_cast<size_t>(row + column + i);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::StartSheetTarget("wks");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return yvfuzz::RunSheetInput(data, size, {open_WKS, read_WKS, close_WKS, SetWKS, DATA_WKS}, touch, s_total, 20000);
}
