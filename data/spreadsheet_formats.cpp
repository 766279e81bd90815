// The handler sets of the spreadsheet formats ".wks"/".wk1" and ".csv"
// that SetWKS and SetCSV install (".xls" has its own file). A format whose
// reader and writer are not built has empty slots, and loading or saving it
// is refused with a message.
#include "data/datafile_internal.h"

const SpreadHandlers kSpreadWKS = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, "@NA",   3,       1};
const SpreadHandlers kSpreadCSV = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, "#N/A",  4,       1};
