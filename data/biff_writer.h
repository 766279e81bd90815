// The BIFF2 worksheet writer behind the ".xls" slots of the spreadsheet
// table (the stream stays the caller's; FCloseBiffWriter writes EOF).
#ifndef YV_DATA_BIFF_WRITER_H
#define YV_DATA_BIFF_WRITER_H

#include <cstdio>

int create_BIFF(FILE *stream);
void dimension_BIFF2(int firstRow, int rows, int firstColumn, int columns);
void save_BIFF2(int kind, int row, int column, const void *data);
// True between create_BIFF and FCloseBiffWriter.
bool FBiffWriterOpen();
// Writes EOF; 0, or -1 with the error "Error writing .XLS file" when any
// write failed.
int FCloseBiffWriter();

#endif
