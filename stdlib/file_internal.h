// File values of the file built-ins: their mode bits, the table of streams
// that are open, and the headers of binary matrix files.
#ifndef YV_STDLIB_FILE_INTERNAL_H
#define YV_STDLIB_FILE_INTERNAL_H

#include <cstdint>
#include <cstdio>

#include "yvvalue.h"

// Mode bits of a file value (word 2).
constexpr int kFileModeRead = 0x1;
constexpr int kFileModeWrite = 0x2;
constexpr int kFileModeAppend = 0x4;
constexpr int kFileModeMatrix = 0x8;
constexpr int kFileModeDataSet = 0x10;
constexpr int kFileModeLittle = 0x20;
constexpr int kFileModeBig = 0x40;
constexpr int kFileModeBinary = 0x80;
constexpr int kFileModeFmt96 = 0x100;

// Streams of file values are kept in a table from fopen to fclose, with the
// dimensions that every copy of the value shares; a copy of a value whose
// file was closed finds its stream gone from the table and counts as closed.
int32_t *FileTableAdd(FILE *stream);
// 1 when the value's stream is open (and its dimensions are the table's).
int FileTableIsOpen(const YvValue *file);
// Closes the stream and frees its dimensions; 0 when it was not open.
int FileTableClose(FILE *stream);
// Closes every stream a run left open (hosts that run many programs in one
// process, and tests); values still holding them count as closed.
void FileTableCloseAll();

// Headers of matrix files: the own header (16 bytes, 0xDD 0xEE), the old
// one (read only, 0xDD 0xDD) or fmt96. 1, or a run-time error for a header
// that cannot be used.
int fReadFmtHeader(FILE *stream, int *rows, int *cols, int *dataSet, int *littleEndian);
// Kind 1 an fmt96 matrix, 2 an fmt96 data set, else the own header; always
// little-endian. 1 when every byte was written.
int writeFmtHeader(FILE *stream, int rows, int cols, int kind, int *littleEndian);
// Byte offset of row r (element r of a file without header) by mode bits.
int64_t iSeekRow(int mode, int cols, int64_t r);
// Size of the header before the data of a matrix file.
int64_t FmtHeaderSize(int mode, int cols);

// The doubles of r rows of c columns, row after row, in the file's byte
// order (big-endian when bigEndian), moved in large blocks: rows that lie
// one after the other in memory go in one transfer, and bytes are swapped in
// place only when the file's order is not the machine's. Each returns the
// number of whole doubles moved; a read stops at the end of the file.
int64_t ReadDoubleRows(double *const *rows, int r, int c, FILE *stream, bool bigEndian);
int64_t WriteDoubleRows(const double *const *rows, int r, int c, FILE *stream, bool bigEndian);
// Sets the elements from the first-th on (counted row after row) to x.
void FillFrom(double *const *rows, int r, int c, int64_t first, double x);

#endif
