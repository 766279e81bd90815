/* Object files (".yvo"): one compiled code unit written to disk and read
 * back into the open code unit, with literal, symbol and jump relocation
 * and the merging of symbols that share a name.
 *
 * Every reader function reports problems as link errors and returns the
 * link error count (the size readers return -1 after an error). */
#ifndef YVOBJECT_H
#define YVOBJECT_H

#include <stdio.h>

#include "yvexport.h"
#include "yvvalue.h"

/* Results of IYvWriteObjectFile. */
#define YV_OBJECT_WRITTEN      0
#define YV_OBJECT_CANNOT_OPEN  1 /* nothing reported; the caller says so */
#define YV_OBJECT_WRITE_FAILED 2 /* link error 3 reported; no file left */

YV_EXTERN_C_BEGIN

/* Resets the link error count and checks the header; 1 when accepted. */
YV_EXPORT int FYvGetHeader(FILE *stream, const char *fileName);
YV_EXPORT int IYvGetLiteralStackSize(FILE *stream);
/* Reads count literals into table from *literalCount on (the caller has
 * grown the table) and adds count to *literalCount. */
YV_EXPORT int IYvGetLiteralStack(FILE *stream, int count, YvValue *table, int *literalCount);
YV_EXPORT int IYvGetSymbolStackSize(FILE *stream);
/* Reads and merges the symbols; *map receives an owned array of count ints
 * from file index to table index (freed by IYvGetPcodeStack). */
YV_EXPORT int IYvGetSymbolStack(FILE *stream, int count, int codeBase, int **map);
YV_EXPORT int IYvGetPcodeStackSize(FILE *stream);
/* Reads count instructions into code from *codeCount on, relocating their
 * operands, adds count to *codeCount and frees map. */
YV_EXPORT int IYvGetPcodeStack(FILE *stream, int count, PcodeInstr *code, int *codeCount, int literalBase, int *map);

/* Appends the object file open on stream to the open code unit and closes
 * the stream; 0 when all went well, else the number of errors.  After a
 * failure the symbols, literals and p-code the file added are taken out
 * again. */
YV_EXPORT int IYvLoadObjectFile(FILE *stream, const char *fileName);

/* Writes the open code unit as the object file fileName (YvWriteCode),
 * through a temporary file beside it that replaces it only when everything
 * was written. */
YV_EXPORT int IYvWriteObjectFile(const char *fileName);

YV_EXTERN_C_END

#endif
