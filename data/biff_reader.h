// The ".xls" reading layer: the compound-file (OLE2) container that holds a
// BIFF5/8 workbook stream, and the BIFF2..BIFF8 record reader that turns the
// first worksheet's cell records into decoded cells.
#ifndef YV_DATA_BIFF_READER_H
#define YV_DATA_BIFF_READER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Compound files ----------------------------------------------------------

enum class CompoundStatus {
    kOk,          // the stream was found and copied out
    kNotCompound, // the data do not start with the compound-file signature
    kDamaged,     // a header, table or chain is inconsistent with the file
    kNoStream,    // no stream of the wanted names below the root storage
};

// True when data start with the 8-byte compound-file signature.
bool FIsCompoundFile(const unsigned char *data, size_t size);

// Finds the first of the given stream names (matched without regard to ASCII
// case) among the root storage's children, preferring earlier names, and
// copies its bytes into out. Every sector number, chain and size is checked
// against the file before use; a chain that loops or ends early is damage.
CompoundStatus ReadCompoundStream(const unsigned char *data, size_t size, const std::vector<std::string> &names,
                                  std::vector<unsigned char> *out);

// ---- BIFF cells ---------------------------------------------------------------

// One decoded cell. kind is a spreadsheet cell kind (1 blank, 2 integer,
// 4 number, 8 label, 16 boolean, 32 format); numbers keep the stored value
// (a date serial stays a serial) with the kind of their number format
// (0, 64 date, 128 time, 256 date-time). A boolean cell holds its value in
// `value`, or is an error with its code.
struct SheetCell {
    int kind = 0;
    int row = 0;
    int column = 0;
    double value = 0;
    int formatKind = 0;
    bool isError = false;
    int errorCode = 0;
    bool fromFormula = false;
    std::string text; // UTF-8 (labels and format texts)
};

struct SheetInfo {
    int version = 0; // 2, 3, 4, 5, 8 or 9 (a later BIFF5+ version)
    bool date1904 = false;
    std::vector<std::string> sheetNames; // BOUNDSHEET names, UTF-8
    std::vector<uint32_t> sheetOffsets;
};

// Reads the first worksheet of an ".xls" file held in memory (a plain BIFF2
// to BIFF5 stream, or a compound file with a "Workbook" or "Book" stream) and
// hands each cell to `cell` in file order. Returns true on success; on
// failure *error holds the message ("Invalid .XLS file", "Error reading
// .XLS/.WKS file", or what the compound layer found).
bool FReadBiffCells(const unsigned char *data, size_t size, const std::function<void(const SheetCell &)> &cell,
                    SheetInfo *info, std::string *error);

// All cells of the first worksheet, in file order.
struct SheetGrid {
    SheetInfo info;
    std::vector<SheetCell> cells;
    // The last cell read at (row, column), or null.
    const SheetCell *At(int row, int column) const;
};
bool FReadBiffGrid(const unsigned char *data, size_t size, SheetGrid *grid, std::string *error);

// What a boolean cell gives the read passes: its value 0 or 1; for an error
// cell -1 (+infinity) for a typed #DIV/0!, else -2 (missing), #NULL! (code
// 0) and every error a formula cached included.
int IBoolCellValue(const SheetCell &cell);

// The double an RK value encodes.
double numFromRk(uint32_t rk);

// The cell kind of a number format text: 64 when it shows a date, 128 a
// time, 256 both, else 0. Quoted, escaped and bracketed parts are literal.
int IFormatKindOfText(const std::string &format);

// A date serial as a Julian day. The 1900 system counts a leap day
// 1900-02-29 that never was, so serials above 60 are one day early and
// serial 60 reads as 1900-03-01; serials not above 0 are left as they are.
// The 1904 system counts days from 1904-01-01 (serial 0).
double DSerialToJulian(double serial, bool date1904);

#endif
