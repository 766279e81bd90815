// Object files: the section writers that YvWriteCode calls, and the state
// shared by the section readers and the symbol merge.
#ifndef YV_COMPILER_OBJECT_INTERNAL_H
#define YV_COMPILER_OBJECT_INTERNAL_H

#include <cstdint>
#include <cstdio>

#include "host/messages.h"
#include "yvhost.h"
#include "yvobject.h"
#include "yvvalue.h"

// Section writers: 0, or non-zero after link error 3 when the stream
// reports an error at the end of the section.
int YvPutHeader(FILE *stream);
int YvPutLiteralStack(FILE *stream, YvValue *literals, int count);
int YvPutSymbolStack(FILE *stream, YvSymbol *symbols, int count, const int *map);
int YvPutPcodeStack(FILE *stream, PcodeInstr *code, int count, const int *map);

// What the sections of the file being read have told so far, so that later
// sections can check their operands against it.
struct ObjectLoadState {
    int literalCount = 0;  // literals the file holds
    int symbolCount = 0;   // symbols the file holds
    int64_t maxEntry = -1; // largest entry of a defined function in the file
};
ObjectLoadState &YvObjectLoadState();

// Argument-count agreement of a function read from a file (fileCount) with
// the one already in the table.
bool FObjArgCountsAgree(int fileCount, int tableCount, bool strict);

// Merges file symbol (name, value) into the global table and returns the
// table index that now stands for it.  The value is consumed: moved into
// the table or freed.  baseName is the base class name of a class symbol.
int IObjMergeSymbol(char *name, YvValue *value, const char *baseName);

#endif
