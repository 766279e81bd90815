// The handler sets of the spreadsheet formats ".wks"/".wk1" and ".csv"
// that SetWKS and SetCSV install (".xls" has its own file). CSV has no
// integer or boolean cells.
#include "data/datafile_internal.h"
#include "data/sheet_handlers.h"

const SpreadHandlers kSpreadWKS = {
    get_blank_WKS, get_integer_WKS, get_number_WKS, get_label_WKS, get_bool_WKS, create_WKS, open_WKS,
    close_WKS,     read_WKS,        dimension_WKS,  save_WKS,      "@NA",        3,          1};
const SpreadHandlers kSpreadCSV = {
    get_blank_CSV, nullptr,  get_number_CSV, get_label_CSV, nullptr, create_CSV, open_CSV,
    close_CSV,     read_CSV, dimension_CSV,  save_CSV,      "#N/A",  4,          1};
