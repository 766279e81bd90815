// Helpers of the reading and file built-ins: the source a scan reads from,
// escape sequences, opening files along the import path and reading a
// matrix written as text.
#ifndef YV_STDLIB_TEXT_HELPERS_H
#define YV_STDLIB_TEXT_HELPERS_H

#include <cstdio>

#include "base/atomic_file.h"
#include "yvvalue.h"

// The next character of a scan source, or -1 at its end. The source is the
// console when stream is stdin, a file for another stream, and the string
// at *text when stream is null (its NUL ends it and is not passed).
int iDoScanChar(FILE *stream, const char **text);
// Pushes c back (a string steps back by one); a negative c gives -1.
int iDoUnscanChar(int c, FILE *stream, const char **text);

// The character of the escape sequence whose text (after the backslash)
// starts at text, and in *used how many characters it takes; an unknown
// escape is the backslash itself with 0 characters.
int iEscSeq(const char *text, int *used);

// Opens a file; a file opened for reading that is not there is looked for
// along the import path. On failure, with a caller name, the run-time message
// "caller(): file not found: "name"" (or "cannot open file"); returns null.
FILE *fileRunOpen(const char *name, const char *mode, const char *caller);
// Opens a file to be written whole through file; on failure, with a caller
// name, the run-time message "caller(): cannot open file: "name": reason".
FILE *fileRunCreate(AtomicFile *file, const char *name, const char *caller);
// Puts the file in place when its writer says it is complete: 1, or 0 with
// the message "An error occurred while writing to disk!" followed by the file
// and the reason, and the old file untouched.
int fileRunCommit(AtomicFile *file, bool complete = true);
// The name itself when the file exists, else the path found along the import
// path, else the name; buffer holds at least kFileNameBuffer bytes.
constexpr int kFileNameBuffer = 4096;
const char *fileRunOpenName(char *buffer, const char *name);

// Reads a matrix in text form into result (an owned matrix filled with NaN
// first) from the file called name, else from stream, else from text, adding
// the characters used from a text to *used. Rows and columns of at least 1
// give the shape; otherwise a stream with countAll set (or both negative)
// is counted to its end for a column vector, else the two counts are read
// first. 0 when nothing could be read, else 1.
int fScanMat(YvValue *result, FILE *stream, const char *name, const char *text, int countAll, int rows, int cols,
             int *used);

#endif
