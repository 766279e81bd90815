// The handler sets of the spreadsheet formats (".xls", ".wks"/".wk1",
// ".csv") that SetXLS, SetWKS and SetCSV install. A format whose reader and
// writer are not built has empty slots, and loading or saving it is
// refused with a message.
#include "data/datafile_internal.h"

const SpreadHandlers kSpreadBIFF = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, "#N/A",  4,       1};
const SpreadHandlers kSpreadWKS = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, "@NA",   3,       1};
const SpreadHandlers kSpreadCSV = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, "#N/A",  4,       1};
