// Object files: what the writer, the section readers and the symbol merge
// share.
#ifndef YV_COMPILER_OBJECT_INTERNAL_H
#define YV_COMPILER_OBJECT_INTERNAL_H

#include <cstdint>
#include <cstdio>

#include "host/messages.h"
#include "yvhost.h"
#include "yvobject.h"
#include "yvvalue.h"

// Writes the header section: 0, or non-zero after link error
// kLinkWritingFile when the stream reports an error at the end of it.
int YvPutHeader(FILE *stream);

// Argument-count agreement of a function read from a file (fileCount) with
// the one already in the table.
bool FObjArgCountsAgree(int fileCount, int tableCount, bool strict);

// Merges file symbol (name, value) into the global table and returns the
// table index that now stands for it.  The value is consumed: moved into
// the table or freed.  baseName is the base class name of a class symbol.
int IObjMergeSymbol(char *name, YvValue *value, const char *baseName);

// Verifies the functions whose entries lie in the instructions [from, to)
// of the open unit (see pcode_verifier.cpp): -1 when they are safe to run,
// else the first instruction found wrong.
int IObjVerifyPcode(int from, int to);

#endif
