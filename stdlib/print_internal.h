// Printing inside the standard library: the print sink, the print settings,
// format classes, matrix layout and the value printer.
//
// Everything the library prints on behalf of a program goes through a
// PrintSink. The value printer, the matrix layout and the text-matrix writer
// write into one; the GAUSS printer, the scanners and the file built-ins use
// the same sink and settings.
#ifndef YV_STDLIB_PRINT_INTERNAL_H
#define YV_STDLIB_PRINT_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "yvstdsvc.h"
#include "yvvalue.h"

// ---- Print sink ---------------------------------------------------------------

// One output target: a C stream, or a character buffer (optionally the host's
// output pipe, handed on through YvPuts whenever it nears its capacity), with
// an optional log stream that receives a copy of every piece of text.
struct PrintSink {
    FILE *stream;        // when set, all text goes here and the buffer is unused
    char *write;         // next free byte of the buffer; always holds a NUL
    int32_t capacity;    // size of the buffer as the writer sees it
    char *start;         // first byte of the buffer
    int32_t flushToPipe; // 1: the buffer is the host output pipe
    FILE *log;           // copy of all text, or null
    // Bytes the buffer really holds beyond `capacity` (its terminator
    // included); no text is ever written past start + capacity + slack.
    int32_t slack;
};

// Fills the sink's fields; write and start both become buffer, slack 0.
void yvsetbuffer(PrintSink *sink, FILE *stream, char *buffer, int capacity, int flushToPipe, FILE *log);
// The standard-output sink as the print level selects it; null when nothing
// may be printed (print level below 1 and no log file).
PrintSink *yvsetbuffer_stdout(PrintSink *sink);
// The standard-error sink (the output pipe when one exists); ignores the
// print level.
PrintSink *yvsetbuffer_stderr(PrintSink *sink);
void yvprintf(PrintSink *sink, const char *format, ...) __attribute__((format(printf, 2, 3)));
void yvputc(PrintSink *sink, int c);
// Writes the bytes as they are (no formatting).
void yvwrite(PrintSink *sink, const char *text, size_t length);
// Writes a NUL-terminated text as it is; a null text writes nothing.
inline void putText(PrintSink *sink, const char *text)
{
    if (text)
        yvwrite(sink, text, std::strlen(text));
}
void yvflushbuffer(PrintSink *sink);
// Bounds the bytes all console output (stdout, stderr, the host pipe) may
// still take: the write that passes them ends the run with the run-time
// error "user abort", and later output is dropped without being formatted.
// 0: no bound, as by default. For hosts that run code they do not trust.
void YvSetConsoleOutputLimit(size_t bytes);

// Log file of all program output (owned by the file built-ins).
void YvPrintSetLogFile(FILE *log);
FILE *YvPrintGetLogFile(void);

// File arguments of the printing, writing and reading built-ins: the stream
// of an open file value, or the run ends with "File not open for ...".
FILE *fileCheckWrite(YvValue *file, int wantBinary);
FILE *fileCheckRead(YvValue *file, int wantBinary);

// String buffer of "sprint" and of the string and console scanners.
int fCreatePrintBuffer(void);
char *YvPrintBuffer(void);
int YvPrintBufferSize(void);
// Bytes the buffer holds beyond its size.
int YvPrintBufferSlack(void);
// Frees the buffer and restores the size 2048 (for tests).
void YvPrintBufferReset(void);

// ---- Print settings and format classes ---------------------------------------

enum FmtClass {
    FMT_NONE = 0,
    FMT_INT = 1,
    FMT_DOUBLE = 2,
    FMT_MATRIX = 3,
    FMT_STRING = 4,
    FMT_CHAR = 6,
    FMT_CALENDAR = 9,
    FMT_REREAD = 10,
    FMT_ADDRESS = 11,
};

const char *YvPrintDoubleFormat(void);
const char *YvPrintIntFormat(void);
const char *YvPrintMatrixFormat(void);
int YvPrintMatrixWidth(void);
int YvPrintLineLength(void);
void YvPrintSetDoubleFormat(const char *format); // also the matrix format and width
void YvPrintSetIntFormat(const char *format);
void YvPrintSetLineLength(int length); // negative lengths are taken as 0
// Back to "%g", "%d", "%#13.5g", width 13, line length 80 (for tests).
void YvPrintResetSettings(void);

// Largest field width or precision a program format may ask for; a larger one
// is a run-time error raised before anything is formatted.
constexpr int kMaxFormatField = 1000000;
// 1 when a field of this width and precision may be formatted.
int YvPrintFieldLengthFits(int width, int precision);
// Raises the run-time error of an oversized field for a format that asks for
// one; other formats pass.
void YvPrintCheckFormat(const char *format);

// Class of a format string; *width gets the width it prints in (prefix and
// suffix text included), *givenWidth the field width as written.
int iFmtPrint(const char *format, int *width, int *givenWidth);

// Prints one value through a program-supplied format of one conversion.
// Percent signs other than that conversion print as themselves, so a format
// never makes the C library read arguments that were not passed. An
// oversized field is a run-time error.
void yvprintFmtInt(PrintSink *sink, const char *format, int value);
void yvprintFmtDouble(PrintSink *sink, const char *format, double value);
void yvprintFmtString(PrintSink *sink, const char *format, const char *value);

// The string format of the same flags and width as a number format, for the
// texts of missing values and infinities; process-wide storage that the next
// call overwrites.
const char *yvGetStringFmt(int width, const char *format);

// ---- Matrix layout ------------------------------------------------------------

// Arguments of yvputMatrix beyond the matrix; null pointers for absent ones.
struct MatrixLayout {
    const char *format = nullptr;        // class 2 or 9, else the matrix format
    const YvValue *rowLabels = nullptr;  // array of strings
    const YvValue *colLabels = nullptr;  // array of strings
    const YvValue *colFormats = nullptr; // array of format strings
    const char *prefix = nullptr;
    const char *suffix = nullptr;
    const char *rowStartFormat = nullptr; // one int conversion, given row + 1
    const char *rowEnd = nullptr;
    const char *rowSeparator = nullptr;
    const char *colSeparator = nullptr;
    int blockHeaders = 0;
    int dotMissing = 0;
    int lowerTriangle = 0;
};

void yvputMatrix(PrintSink *sink, double **m, int rows, int cols, const MatrixLayout &layout);
void yvprintDouble(PrintSink *sink, int width, const char *format, int dotMissing, double x);
void yvprintCalendar(PrintSink *sink, int width, const char *format, double x);
// Text-matrix form; 1, or 0 when the sink can take no text.
int fPrintMat(PrintSink *sink, double **m, int rows, int cols, int noHeader, const char *format);
// Length of the leading run of strings in an array (at most maxCount) and,
// through longest, the longest of their lengths.
int iArrayStringCheck(const YvValue *array, int maxCount, int *longest);

// ---- Value printer -------------------------------------------------------------

// What the options before a value ask for.
struct PrintOptions {
    const char *format = nullptr;
    int formatClass = FMT_NONE;
    int width = 0;      // width that iFmtPrint reports
    int givenWidth = 0; // field width as written
    const YvValue *rowLabels = nullptr;
    const YvValue *colLabels = nullptr;
    const YvValue *colFormats = nullptr;
    const char *rowSeparator = nullptr;
    const char *colSeparator = nullptr;
    int lowerTriangle = 0;
};

// Prints one value; 1 when the output ends with a line break as the printer
// counts it, else 0.
int yvprintVal(PrintSink *sink, const YvValue *value, const PrintOptions &options, int staticOnly);
// Parses the print options among the arguments and prints every value; the
// result of the printer for the last value.
int yvprint(PrintSink *sink, YvValue *result, YvValue *args, int count);

#endif
