/* Data files of the Yv engine: the description of a file being loaded or
 * saved, the formats (".in7"/".bn7", ASCII, fmt96 ".dat", ".dht"/".dat",
 * ".dta", text matrix files), the spreadsheet handler table with its read
 * passes and writer, and the load, append and save drivers.
 *
 * Every reader checks the counts and sizes it reads against the size of the
 * file before it allocates; failures are reported through the pop-up slot
 * of yvtextwin.h and returned as 0, NULL, 8 or 9. */
#ifndef YVDATAFILE_H
#define YVDATAFILE_H

#include <stdio.h>

#include "yvdata.h"
#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- Descriptions ---------------------------------------------------------- */

/* Type codes of data files (also results of IGetDataTypeFromExt and
 * IQuickSaveData). */
#define DATA_ASCII_BY_OBS 1 /* numbers, one observation per line */
#define DATA_ASCII_BY_VAR 2 /* numbers, variable after variable */
#define DATA_IN7          3 /* ".in7" description with ".bn7" or ASCII data */
#define DATA_LISTING      4 /* printed listing (write only) */
#define DATA_ASCII_DAT    5 /* ASCII ".dat" with ">" description lines */
#define DATA_XLS          6
#define DATA_WKS          7
#define DATA_UNKNOWN      8
#define DATA_SAVE_FAILED  9
#define DATA_DHT          10 /* ".dht" header with ".dat" data */
#define DATA_DTA          16 /* Stata ".dta" (read only) */
#define DATA_FMT96        17 /* binary ".dat" with the fmt96 header */
#define DATA_CSV          18

/* Flags of an entry. */
#define IDX_DUPLICATE 1 /* a later entry has the same name */
#define IDX_SELECTED  2
#define IDX_EXCLUDED  4 /* a "-" line of an ".in7" file */

#define DATA_FILE_NAME_SIZE 512
#define DATA_GROUP_MAX      10

typedef struct DataFileIndexEntry {
    struct DataFileIndexEntry *pNext;
    char *sName;
    int iGroup;
    SampleRecord sample;
    int iFlags;
    long lOffset; /* byte offset of the first value; -1 or 0 when nothing was written */
    char sTime[13];
    char sDate[13];
    char *sComment;
    int iStataType;
    char **asLabels; /* value labels of a choice variable */
    int cLabels;
    int cLabelsOwned; /* table size when owned; 0 when borrowed from a database */
    int iKind;        /* DB_VAR_PLAIN, DB_VAR_DATE or DB_VAR_CHOICE */
} DataFileIndexEntry;

typedef struct DataFileInfo {
    char sFile[DATA_FILE_NAME_SIZE];
    char sDataFile[DATA_FILE_NAME_SIZE];
    char *sComment;
    int iType;
    SampleRecord sample;
    int cVar;
    int cT;
    DataFileIndexEntry *pIdx; /* entries in file order */
    int cGroup;
    char *asGroup[DATA_GROUP_MAX];
    int fBigEndian;
    int cElementSize; /* 0 for doubles, 4 for floats (".dht" only) */
} DataFileInfo;

YV_EXPORT DataFileInfo *InfAlloc(const char *name);
YV_EXPORT void InfFree(DataFileInfo *info);
YV_EXPORT DataFileIndexEntry *IdxAppend(DataFileInfo *info, const char *name);
YV_EXPORT int FSetProject(const char *group, DataFileInfo *info, DataFileIndexEntry *entry);
YV_EXPORT void SelectProject(DataFileInfo *info, int group);
YV_EXPORT int InfSample(DataFileInfo *info);
YV_EXPORT void InfToDb(DataFileInfo *info, Database *db);
YV_EXPORT void DbToInf(Database *db, DataFileInfo *info);

/* ".in7" description files; FReadInfFile returns 1 or 0, FSaveInfFile the
 * result of FCheckCloseW (0 when the file cannot be opened). */
YV_EXPORT int FReadInfFile(DataFileInfo *info, int readVariables, int readExcluded);
YV_EXPORT int FSaveInfFile(DataFileInfo *info, int append, int backup);

/* ---- Binary data files and text matrix files ------------------------------- */

/* 8 for a valid fmt96 header (outputs zeroed first), else 0. */
YV_EXPORT int ReadFmtHeader_96(FILE *stream, int *rows, int *columns, int *dataSet, int *littleEndian, int *block2Flag);
/* Writes a little-endian header (the two dimension ints after it for a
 * matrix) and sets *littleEndian to 1; 1 when every byte was written. */
YV_EXPORT int WriteFmtHeader_96(FILE *stream, int rows, int columns, int dataSet, int *littleEndian);
YV_EXPORT int fReadDat96File(DataFileInfo *info, int readNames, int frequency);
YV_EXPORT int fReadDhtFile(DataFileInfo *info, int readNames, int frequency);
YV_EXPORT int readDtaInt(int type, int bigEndian, FILE *stream);
YV_EXPORT int fReadDtaFile(DataFileInfo *info, int readNames, int frequency);

/* A text matrix file ("rows columns" then the values): a new matrix of
 * MatAllocBlock cut to the maxima (when these are not negative), or NULL. */
YV_EXPORT double **FScanMatFile(const char *name, int *rows, int *columns, int maxRows, int maxColumns);
YV_EXPORT int FPrintMatFile(const char *name, double **m, int rows, int columns);

/* ---- Spreadsheet handler table -------------------------------------------- */

/* Cell kinds (bits; also the kind mask of readSpread). */
#define SPREAD_BLANK    1
#define SPREAD_INTEGER  2
#define SPREAD_NUMBER   4
#define SPREAD_LABEL    8
#define SPREAD_BOOL     16
#define SPREAD_FORMAT   32
#define SPREAD_DATE     64
#define SPREAD_TIME     128
#define SPREAD_DATETIME 256

/* The pass function that readSpread calls for each cell (kind, record). */
typedef void (*SpreadPassFn)(int kind, const void *record);

typedef struct SpreadHandlers {
    void (*get_blank)(const void *record, int *row, int *column);
    int (*get_integer)(const void *record, int *row, int *column, int *value);
    int (*get_number)(const void *record, int *row, int *column, double *value);
    void (*get_label)(const void *record, int *row, int *column, int maxLength, char **text);
    void (*get_bool)(const void *record, int *row, int *column, int *value);
    int (*createSpread)(FILE *stream);
    int (*openSpread)(FILE *stream);
    int (*closeSpread)(void);
    int (*readSpread)(int kindMask, SpreadPassFn pass);
    void (*dimensionSpread)(int firstRow, int rows, int firstColumn, int columns);
    void (*saveSpread)(int kind, int row, int column, const void *data);
    const char *sMissing;
    int cMissing;
    int fReadText;
} SpreadHandlers;

YV_EXPORT void SetXLS(void);
YV_EXPORT void SetWKS(void);
YV_EXPORT void SetCSV(void);
YV_EXPORT void SetSpreadOptions(int readText);
YV_EXPORT int IGetMnRowSpread(void);
YV_EXPORT void ISetMnRowSpread(int row);
YV_EXPORT int FLoadSpreadInfo(DataFileInfo *info);
YV_EXPORT int FLoadSpreadData(FILE *stream, double **data, char **names, int cT, int cVar, DbVarType *kinds);
YV_EXPORT int FWriteSpreadSheet(FILE *stream, double **data, char **names, int t1, int t2, int cVar,
                                const char *comment, const SampleRecord *sample, const DbVarType *kinds);
YV_EXPORT int isMissing(const char *text);

/* ---- Load, append and save drivers ----------------------------------------- */

YV_EXPORT void SetOffendMissing(int f);
YV_EXPORT int FGetOffendMissing(void);
YV_EXPORT void SetDbLoadDataCheckMode(int mode);
YV_EXPORT int IGetDataTypeFromExt(const char *name);
YV_EXPORT Database *DbQuickLoadData(const char *name, const char *group, Database *db, int *type, int readText);
/* The rows of a cT x cVar matrix of observations by variables, one block
   row after row, for DbQuickLoadSheetRows. */
typedef double *(*SheetRowsFn)(void *context, int cT, int cVar);
/* A ".csv" file loaded as DbQuickLoadData loads it into a new database,
   with the same messages, but straight into the rows that rowsFor gives
   (never NULL; called once, after the file's scan) instead of a database:
   then 1, with *names a malloc'ed array of cVar malloc'ed names. 0 when the
   quick load would have failed (nothing to free); -1, having done nothing,
   for a file of another type or while loads check their data. */
YV_EXPORT int DbQuickLoadSheetRows(const char *name, int readText, SheetRowsFn rowsFor, void *context, char ***names);
YV_EXPORT Database *DbLoadData(const char *name, int type, const SampleRecord *sample, int cVar, Database *db,
                               int offendMissing, int firstRow);
YV_EXPORT int DbAppendFile(Database *db, const char *name, const char *group);
YV_EXPORT Database *DbQuickLoadDemo(void);
YV_EXPORT int FReadDataFile(DataFileInfo *info, Database *db);
YV_EXPORT int FSaveDataFile(DataFileInfo *info, Database *db, int append, int backup);
YV_EXPORT int SaveData(Database *db, const char *name, int type, const int *index, int cIndex,
                       const SampleRecord *sample, int append, int backup);
YV_EXPORT int IQuickSaveData(Database *db, const char *name, int backup);
YV_EXPORT int FGetSpreadInfo(int type, const char *name, SampleRecord *sample, int *cVar, int *firstRow);

YV_EXTERN_C_END

#endif
