/* Data layer of the Yv engine: samples and their texts, variable names,
 * databases of named variables with undo and redo, sample changes,
 * aggregation over time, and values as text.
 *
 * Missing values are NaN (DMisNaN of yvsort.h). Text results go into the
 * caller's buffers; each function says how large that buffer must be, and
 * no function writes beyond that size. Messages go to the pop-up slot of
 * yvtextwin.h; questions to the host go through the prompts of yvhost.h. */
#ifndef YVDATA_H
#define YVDATA_H

#include <stdio.h>

#include "yvexport.h"
#include "yvstore.h"

YV_EXTERN_C_BEGIN

/* ---- Samples ------------------------------------------------------------- */

/* Observations year1(period1) .. year2(period2), `frequency` periods a year
 * (1 annual, 4 quarterly, 12 monthly, 52 weekly; never 0). Observation
 * indices count from 0 at the start. */
typedef struct SampleRecord {
    int year1;
    int period1;
    int year2;
    int period2;
    int frequency;
} SampleRecord;

/* A sub-sample of a database's sample: the dated fields are used when
 * `dated` is 1, the undated ones when it is 0. */
typedef struct SubSampleRecord {
    int dated;
    /* dated form: JulianDate values */
    double firstDate;
    double lastDate;
    double obsPerWeek;
    double subFirstDate;
    double subLastDate;
    /* undated form */
    SampleRecord full;
    int subYear1;
    int subPeriod1;
    int subYear2;
    int subPeriod2;
    int subFrequency;
} SubSampleRecord;

/* Size of the buffers that every sample, frequency, date and value text of
 * the data layer is written into (texts are cut to fit). */
#define YV_DATA_TEXT_SIZE 80

YV_EXPORT int IGetcT(const SampleRecord *s);
YV_EXPORT int IObsYear(int t, const SampleRecord *s);
YV_EXPORT int IObsPeriod(int t, const SampleRecord *s);
YV_EXPORT int IDateObs(int year, int period, const SampleRecord *s);
YV_EXPORT double DObsValue(int t, const SampleRecord *s);
YV_EXPORT void SetSampleEnd(SampleRecord *s, int n);
YV_EXPORT void SetSampleStart(SampleRecord *s, int n);
YV_EXPORT void SetSample(int t1, int t2, SampleRecord *dst, const SampleRecord *src);
YV_EXPORT int FIsSubSample(const SampleRecord *sub, const SampleRecord *full);
YV_EXPORT int FSetSubSample(SampleRecord *sub, const SampleRecord *full);
YV_EXPORT void SetUnionSample(SampleRecord *a, const SampleRecord *b);
YV_EXPORT int FCheckSubSampleStart(const SampleRecord *full, SampleRecord *sub, int normalise);
YV_EXPORT int FCheckSubSampleEnd(const SampleRecord *full, SampleRecord *sub, int normalise);
YV_EXPORT int YearPeriodFromStrSample(const char *text, const SampleRecord *s, int *year, int *period);
YV_EXPORT void YearPeriodToDate(int year, int period, int frequency, int *y, int *m, int *d);
YV_EXPORT int DateToPeriod(int year, int month, int day, int frequency);

/* Sample texts into buf (YV_DATA_TEXT_SIZE bytes); each returns buf. */
YV_EXPORT char *StrSampleYearPeriod(char *buf, int year, int period, const SampleRecord *s);
YV_EXPORT char *StrSampleObs(char *buf, int t, const SampleRecord *s);
YV_EXPORT char *StrSample(char *buf, int t1, int t2, const SampleRecord *s);
YV_EXPORT char *StrSampleFreq(char *buf, const SampleRecord *s);
YV_EXPORT char *StrSubSample(char *buf, const SubSampleRecord *sub, int fullText);
YV_EXPORT char *StrSubSampleStart(char *buf, const SubSampleRecord *sub, int withWeekday);

/* ---- Numbers and dates as text ------------------------------------------- */

/* "missing", or the number text of StrPrintDouble (digits above 32 count as
 * 32); buf holds YV_DATA_TEXT_SIZE bytes. */
YV_EXPORT char *Dbl2StrA(char *buf, double x, int width, int digits);
YV_EXPORT char *Dbl2Str(char *buf, double x, int width, int digits);
/* A JulianDate as "yyyy-mm-dd[ Www][Thh:mm[:ss[.hh]]]"; "." when missing;
 * buf holds YV_DATA_TEXT_SIZE bytes. */
YV_EXPORT char *Dbl2DateStrA(char *buf, double x, int withWeekday, int forceTime, int spaceSeparator);
YV_EXPORT char *Dbl2DateStr(char *buf, double x, int withWeekday, int forceTime, int spaceSeparator);

/* Reads one value from a text file: 1 a value (possibly missing or
 * infinite), 0 no value (the rest of the line was skipped), -1 end of file. */
YV_EXPORT int IFScanDouble(FILE *f, double *x);
/* Reads one value from a string and returns the position after it; kind is
 * 1 for a number or a missing or infinity token, 2 for a date or a time, 0
 * when nothing could be read; notNumber is 0 only for a number, date or
 * time. */
YV_EXPORT const char *ScanDoubleA(const char *text, double *x, int *kind, int *notNumber);
YV_EXPORT const char *ScanDouble(const char *text, double *x, int *kind, int *notNumber);
/* 1 when a number, date or time was read into *x, else 0. */
YV_EXPORT int Str2Dbl(double *x, const char *text);

/* ---- Spans of observations with values ----------------------------------- */

YV_EXPORT int IFindSampleAllValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags,
                                  int *pt1, int *pt2, int byVariable);
YV_EXPORT int IFindSampleEndsValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags,
                                   int *pt1, int *pt2, int byVariable);
YV_EXPORT int IFindSampleAnyValid(double **data, int t1, int t2, int cSel, int cT, const int *sel, const int *lags,
                                  int *pt1, int *pt2, int byVariable);

/* ---- Variable names ------------------------------------------------------- */

/* Names hold at most 64 characters; the functions that change a name in
 * place need a buffer of YV_NAME_BUFFER_SIZE bytes (room for a lag suffix
 * written at position 60, or for the quotes of a quoted default name). */
#define YV_NAME_MAX         64
#define YV_NAME_BUFFER_SIZE 73

YV_EXPORT int IGetNameLag(const char *name);
YV_EXPORT char *SSetNameLag(char *name, int k);
YV_EXPORT char *SNamePrefix(char *name, const char *prefix);
YV_EXPORT char *SNameToken(char *name);
YV_EXPORT int FIsIdentifier(const char *text);
YV_EXPORT char *SGetDefaultNameFromExpr(char *result, const char *expr);

/* ---- Databases ------------------------------------------------------------ */

/* Kinds of variable. */
#define DB_VAR_PLAIN  0
#define DB_VAR_DATE   1
#define DB_VAR_CHOICE 2

typedef struct DbVarType {
    int iKind;
    int cChoices;
    char **asChoices; /* labels of the codes 0 .. cChoices - 1 (kind 2), owned */
} DbVarType;

/* Flags of a variable. */
#define DB_FLAG_PROTECTED 1
#define DB_FLAG_CHANGED   2
#define DB_FLAG_DELETE    4
#define DB_FLAG_NEW       8

#define DB_TABLE_SIZE 100

typedef struct Database {
    char *sName;
    char *sFile;
    int cVar;
    int cT;
    /* mData[i][t]: observation t of variable i; the data of ahVar[i]. A host
     * that writes in place calls DbChangingVector first and then reads
     * mData[i] again (a vector shared with an undo step is copied then). */
    double **mData;
    char **asVarNames;
    SampleRecord sample;
    char *sComment;
    char **asVarComments;
    int *aiVarFlags;
    DsValue **ahVar;
    DbVarType *aVarType;
    int fModified;
    int cBatch;
    int iId;
    int fUndo;
    int cVarMax;
} Database;

YV_EXPORT Database *DbAlloc(int capacity);
YV_EXPORT void DbFree(Database *db);
YV_EXPORT Database *DbDup(const Database *db);

YV_EXPORT Database *DbOpen(const char *name, int capacity);
YV_EXPORT void DbClose(Database *db);
YV_EXPORT Database *DbLocate(const char *name, int report);
YV_EXPORT Database *DbGetFirst(void);
YV_EXPORT Database *DbGetNext(void);
YV_EXPORT void DbRename(Database *db, const char *file);
YV_EXPORT void SetDefaultDb(const char *name);
YV_EXPORT const char *SGetDefaultDb(void);

YV_EXPORT int IDbAdd(Database *db, int n);
YV_EXPORT void DbDel(Database *db, int i);
YV_EXPORT int IDbPutVar(Database *db, const char *name);
YV_EXPORT int IDbAddVar(Database *db, const char *name);
YV_EXPORT int FDbRenameVar(Database *db, int i, const char *name, int report);
YV_EXPORT void DbSwap(Database *db, int i, int j);
YV_EXPORT void DbMove(Database *db, int from, int to);
YV_EXPORT int FDbSetVarComment(Database *db, int i, const char *text);
YV_EXPORT int FDbSetDbComment(Database *db, const char *text);
/* Kind 2 takes over the label table when the result is 1. */
YV_EXPORT int DbSetVarType(Database *db, int i, int kind, char **labels, int count);
YV_EXPORT int DbGetVarType(const Database *db, int i);
YV_EXPORT char **DbGetVarTypeChoices(const Database *db, int i);
YV_EXPORT int DbGetVarTypeChoiceCount(const Database *db, int i);
YV_EXPORT int IDbFindVar(const Database *db, const char *name);
YV_EXPORT int FDbVarIsProtected(const Database *db, int i);
YV_EXPORT int IDbGetVariable(const Database *db, const char *name, int withLag, int *lag);
YV_EXPORT void DbSortAllBy(Database *db, int i);
YV_EXPORT int DbIsModified(const Database *db);
YV_EXPORT void DbDiscardEdits(Database *db);
YV_EXPORT int FDbIsDated(const Database *db);

/* ---- Undo and redo, batches, change notification -------------------------- */

typedef void (*DbNotifyFn)(Database *db);

YV_EXPORT void DbStartUndo(Database *db);
YV_EXPORT void DbStopUndo(Database *db);
YV_EXPORT void DbEmptyUndoBuffer(Database *db);
YV_EXPORT int DbUndo(Database *db);
YV_EXPORT int DbRedoAll(Database *db);
YV_EXPORT int DbUndoCount(const Database *db);
YV_EXPORT int DbRedoCount(const Database *db);
YV_EXPORT void DbBeginBatch(Database *db);
YV_EXPORT void DbEndBatch(Database *db);
YV_EXPORT void DbBeginBatchBlock(Database *db);
YV_EXPORT void DbEndBatchBlock(Database *db);
YV_EXPORT void DbChangingVector(Database *db, int i1, int i2);
YV_EXPORT void DbSetModified(Database *db, int flag);
YV_EXPORT void SetDbNotify(DbNotifyFn fn);

/* ---- Sample changes, dates, aggregation ----------------------------------- */

YV_EXPORT void DbSetSample(Database *db, const SampleRecord *sample);
YV_EXPORT int FDbExtend(Database *db, int nBefore, int nAfter);
YV_EXPORT void DbExtendSample(Database *db, int tBack, int tFwd, int nDays);
YV_EXPORT void DbDeleteObs(Database *db, int t1, int t2);
YV_EXPORT void DbDeleteIf(Database *db, int i, int missingOnly);
YV_EXPORT double DbGetDate(const Database *db, int t);
YV_EXPORT double DbGetFirstDate(const Database *db);
YV_EXPORT double DbGetLastDate(const Database *db);
YV_EXPORT void DbSetDate(Database *db, double date, int t);
YV_EXPORT int DbFindDate(const Database *db, double d);
YV_EXPORT int DbFindDates(const Database *db, int *t1, int *t2, double d1, double d2);
YV_EXPORT int IDbObsPerYear(const Database *db);
YV_EXPORT int IDbObsPerWeek(const Database *db);
/* Texts into buf (YV_DATA_TEXT_SIZE bytes); each returns buf. */
YV_EXPORT char *DbStrSampleFreq(const Database *db, char *buf);
YV_EXPORT char *DbStrSample(const Database *db, char *buf, int t1, int t2);
YV_EXPORT char *DbStrSampleObs(const Database *db, char *buf, int t);
YV_EXPORT void DbInitSubSample(const Database *db, SubSampleRecord *sub, const SubSampleRecord *prev);
YV_EXPORT int DbGetSubSample(const Database *db, int *t1, int *t2, const SubSampleRecord *sub);

/* Aggregation levels and methods of FDbAggregateTime. */
#define DB_AGG_LAST    0
#define DB_AGG_MIDDLE  1
#define DB_AGG_MEAN    2
#define DB_AGG_SUM     3
#define DB_AGG_MAXIMUM 4
#define DB_AGG_MINIMUM 5
YV_EXPORT int FDbAggregateTime(Database *src, Database *dst, int steps, int method);

/* ---- Values as text -------------------------------------------------------- */

/* The value texts live in one static buffer that the next call overwrites
 * (or are a choice label itself). */
YV_EXPORT const char *DbGetValueAsTextTyped(double x, int kind, int width, int digits, int longForm,
                                            const DbVarType *type);
YV_EXPORT const char *DbGetValueAsText(const Database *db, int i, int t, int width, int digits);
YV_EXPORT const char *DbGetValueForEdit(const Database *db, int i, int t);
YV_EXPORT const char *DbGetValueForLongDisplay(const Database *db, int i, int t);
YV_EXPORT int DbSetValue(Database *db, double x, int i, int t);
YV_EXPORT void DbSetValueBlock(Database *db, double x, int i1, int i2, int t1, int t2);

/* Tab-separated text of a block (allocated, the caller frees it). */
YV_EXPORT char *GetMatrixAsText(double **m, int nCols, int nRows, char **names, int transposed, int r0, int c0, int r1,
                                int c1);
/* Decimal commas of the data part of text are changed into points in place. */
YV_EXPORT int GetDimensionsFromText(char *text, int numbersOnly, int report, int *rows, int *cols, char **names,
                                    char **data);
YV_EXPORT int SetMatrixFromText(double **m, int nRows, int nCols, char *text, int numbersOnly, int transposed, int r0,
                                int c0, int r1, int c1);
YV_EXPORT int DbSetValueFromText(Database *db, char *text, int numbersOnly, int transposed, int t0, int i0, int t1,
                                 int i1);

YV_EXTERN_C_END

#endif
