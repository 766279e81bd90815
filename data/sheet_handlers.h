// The ".wks"/".wk1" and ".csv" handlers that SetWKS and SetCSV put in the
// spreadsheet table, and the text rule their readers share.
#ifndef YV_DATA_SHEET_HANDLERS_H
#define YV_DATA_SHEET_HANDLERS_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "yvdatafile.h"

void get_blank_WKS(const void *record, int *row, int *column);
int get_integer_WKS(const void *record, int *row, int *column, int *value);
int get_number_WKS(const void *record, int *row, int *column, double *value);
void get_label_WKS(const void *record, int *row, int *column, int maxLength, char **text);
void get_bool_WKS(const void *record, int *row, int *column, int *value);
int create_WKS(FILE *stream);
int open_WKS(FILE *stream);
// Writes EOF when writing; 0, or -1 with "Error writing .WKS file".
int close_WKS(void);
int read_WKS(int kindMask, SpreadPassFn pass);
void dimension_WKS(int firstRow, int lastRow, int firstColumn, int lastColumn);
void save_WKS(int kind, int row, int column, const void *data);

void get_blank_CSV(const void *record, int *row, int *column);
int get_number_CSV(const void *record, int *row, int *column, double *value);
void get_label_CSV(const void *record, int *row, int *column, int maxLength, char **text);
int create_CSV(FILE *stream);
int open_CSV(FILE *stream);
// 0, or -1 with "Error writing .CSV file" when a write failed.
int close_CSV(void);
int read_CSV(int kindMask, SpreadPassFn pass);
// The bytes read_CSV reads of a file at a time.
constexpr size_t kCsvWindow = size_t{1} << 16;
void dimension_CSV(int firstRow, int lastRow, int firstColumn, int lastColumn);
void save_CSV(int kind, int row, int column, const void *data);

// Text of a cell as UTF-8: kept as it is when it already is UTF-8, else
// read as Latin-1 (the 8-bit text older writers leave).
std::string SheetTextUtf8(const unsigned char *text, size_t n);
// A malloc'ed copy of text cut to at most maxLength bytes, never inside a
// UTF-8 character; null when memory runs out.
char *SheetLabelCopy(const std::string &text, int maxLength);

#endif
