// Fuzz target: one ".csv" file read through the CSV handlers (every cell's
// position, value and text taken, so that what the reader hands out is
// whole), then loaded through the spreadsheet handler table and the load
// driver, and what loads saved as ".csv" and read again; then loaded
// straight into a matrix's rows as loadmat loads it; last the input read
// once more after filler that puts it across the end of the first window
// the reader reads (where its first byte says).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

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

// The rows of the direct load and its number of variables.
std::vector<double> s_rows;
int s_cVar = 0;

double *rowsFor(void *, int cT, int cVar)
{
    s_cVar = cVar;
    s_rows.assign(static_cast<size_t>(cT) * static_cast<size_t>(cVar), 0.0);
    return s_rows.data();
}

// The input loaded straight into rows, every value and name taken.
void loadRows()
{
    char **names = nullptr;
    if (DbQuickLoadSheetRows(yvfuzz::Scratch().in.c_str(), 1, rowsFor, nullptr, &names) != 1)
        return;
    for (double x : s_rows)
        s_total += x > 0 ? 1 : 0;
    for (int i = 0; i < s_cVar; ++i) {
        s_total += names[i] != nullptr ? std::strlen(names[i]) : 0;
        std::free(names[i]);
    }
    std::free(names);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::StartSheetTarget("csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    yvfuzz::RunSheetInput(data, size, {open_CSV, read_CSV, close_CSV, SetCSV, DATA_CSV}, touch, s_total, 20000);
    loadRows();
    yvfuzz::EndSheetInput();
    // One blank cell of filler, so that the input's cells start near the
    // end of the window.
    const size_t filler = kCsvWindow - (size > 0 ? data[0] % (size + 1) : 0);
    std::string across(filler - 1, ' ');
    across += '\n';
    across.append(reinterpret_cast<const char *>(data), size);
    if (FILE *f = std::fopen(yvfuzz::Scratch().in.c_str(), "wb+")) {
        std::fwrite(across.data(), 1, across.size(), f);
        std::fflush(f);
        if (open_CSV(f) == 0)
            read_CSV(0xFFFF, touch);
        close_CSV();
        std::fclose(f);
    }
    return 0;
}
