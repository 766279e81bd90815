// Internals shared by the data-file readers, writers and drivers: line
// classification of description files, the ASCII tokenizer and readers,
// the binary writers, file-size guards and derived file names.
#ifndef YV_DATA_DATAFILE_INTERNAL_H
#define YV_DATA_DATAFILE_INTERNAL_H

#include <cstdio>
#include <vector>

#include "base/atomic_file.h"

#include "yvdatafile.h"

// Line buffer of the description readers: a 511-character line, its
// newline and the terminating zero.
constexpr int kKeylineSize = 514;

// Keyword indexes of iGetKeyline.
enum KeylineKind {
    KEY_HEADER = 0,
    KEY_DATA = 1,
    KEY_COMMENT = 2,
    KEY_VARIABLE = 3,
    KEY_EXCLUDED = 4,
    KEY_CR = 5,
    KEY_EMPTY = 6,
    KEY_LABELS = 7,
    KEY_END = 8,
    KEY_UNKNOWN = 9,
};

int iGetKeyline(FILE *stream, char *buffer, int warn);
int iNextKeyline(FILE *stream, char *buffer);
char *sGetComment(FILE *stream);
void writeComment(FILE *stream, const char *text);
FILE *fileOpenMsg(const char *name, const char *mode);
void memsto(void *dst, const void *src, int n);

// Name helpers. Copies name into dst (DATA_FILE_NAME_SIZE bytes) with ext
// (".xyz") appended when its base has no extension.
void SetDefaultExt(char *dst, const char *name, const char *ext);
// Copies name into dst with its extension replaced by ext.
void SetExtension(char *dst, const char *name, const char *ext);
// A derived name (".in7" -> ".bn7", ".dht" -> ".dat") that does not exist
// is tried with the extension in upper case when the given name's
// extension is in upper case; dst is changed only when that file exists.
void FindDerivedName(char *dst, const char *given);
// Size of a file in bytes, -1 when it cannot be opened or measured.
long FileSizeOf(const char *name);
long StreamSize(FILE *stream);
// The whole of a stream, from its start, into bytes; false (bytes empty)
// when it cannot be measured or read.
bool ReadWholeStream(FILE *stream, std::vector<unsigned char> *bytes);
// True when cVar variables of cT observations may be allocated for a file
// of the given size: every value takes at least one byte of a file, and a
// fixed allowance covers the gaps between the samples of variables.
bool FLoadFitsFile(long long cVar, long long cT, long fileSize);

// One ".bn7" block (32 bytes, then n little-endian doubles); *offset gets
// the position of the first value. 1 when everything was written.
int FWriteBn7Variable(FILE *stream, const char *name, const SampleRecord *sample, const double *values, int n,
                      long *offset);

// ASCII data (item kinds of iReadItem: 1 number, 2 text, 0 end of row,
// -1 end of file).
int iReadItem(FILE *stream, char *buffer, int size, double *value, int rowStop);
int iReadItems(FILE *stream, double **vars, int obsOffset, int obsLimit, int varOffset, int varLimit, int *rows,
               int *maxPerRow);
int fReadAsciiDouble(FILE *stream, double *value);
int iReadAscii(FILE *stream, double **vars, int cValues, int cVarFile, int tFirst, int tLimit, int byObs, int cVarStore,
               int mode);
int iScanDatFile(DataFileInfo *info);
void SaveAscii(FILE *stream, double **vars, int t1, int t2, int cVar, int mode);
// Offending words met since the count was last reset.
int IOffendingWords();
void ResetOffendingWords();

// Binary writers of FSaveDataFile; 1 when everything was written.
int FWriteDat96Data(FILE *stream, double **vars, char **names, int t1, int t2, int cVar);
// The ".dht" header goes to its own file, committed with the data.
int FWriteDhtFile(AtomicFile *header, const char *headerName, FILE *data, double **vars, char **names, int t1, int t2,
                  int cVar);

// Opens a file to be written whole (appended to with append set); null with
// the message "Cannot open" followed by the name and the reason when it
// cannot be written.
FILE *fileCreateMsg(AtomicFile *file, const char *name, bool append);
// Puts the written files in place once all are complete; on a failure shows
// "An error occurred while writing to disk!" with the file and the reason,
// leaves every target as it was and returns 0.
int commitWritten(AtomicFile *const *files, int count, bool backup);
// The writers of FSaveDataFile and FSaveInfFile into files not yet
// committed (header: the ".dht" header file).
int WriteDataFile(DataFileInfo *info, Database *db, int append, AtomicFile *data, AtomicFile *header);
int WriteInfFile(DataFileInfo *info, int append, AtomicFile *file);
// Observation-major reading of ".dht" and fmt96 data into the variables
// (cVarLoad of cVarFile, rows from t0 below tLimit).
int FReadObsMajor(FILE *stream, long offset, double **vars, int cVarLoad, int cVarFile, int cTFile, int t0, int tLimit,
                  int bigEndian, int elementSize);
// Index entries for cVar variables whose names stand in fields of nameSize
// bytes (less than YV_NAME_BUFFER_SIZE) from the stream's position: a name
// that cannot be read or is empty becomes "Var1", "Var2", ...; each entry
// gets cT observations from 1(1) at the frequency (1 when not positive) and
// the offset of its data.
void IndexNameFields(DataFileInfo *info, FILE *stream, long long cVar, int nameSize, int cT, int frequency,
                     long offset);
// Rows of a ".dta" file into the variables; returns the rows read.
int IReadDtaRows(FILE *stream, DataFileInfo *info, double **vars, int cVarLoad, int t0, int tLimit);

// The spreadsheet handlers in force, and a way for tests and the formats
// to install a set.
SpreadHandlers &SpreadSlots();
void SetSpreadHandlers(const SpreadHandlers &handlers);
// The formats' handler sets (null slots until a format is built).
extern const SpreadHandlers kSpreadBIFF;
extern const SpreadHandlers kSpreadWKS;
extern const SpreadHandlers kSpreadCSV;
void FreeSpreadScan();
// As FLoadSpreadData, into the rows of a cT x cVar matrix of observations
// by variables (one block, row after row) instead of the variables'
// columns. The block need not hold anything: each row is filled with
// missing values before its first value is written.
int FLoadSpreadRows(FILE *stream, double *rows, char **names, int cT, int cVar, DbVarType *kinds);
// Observation of the database at which the rows of the next
// FLoadSpreadData begin (0 unless the driver sets it).
void SetSpreadLoadOffset(int t0);

#endif
