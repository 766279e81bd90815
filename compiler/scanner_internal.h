// Scanner internals shared by the scanner, the preprocessor and the parsers.
#ifndef YV_COMPILER_SCANNER_INTERNAL_H
#define YV_COMPILER_SCANNER_INTERNAL_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "compiler/source_input_internal.h"
#include "yvscan.h"

// Characters the scanner pushes back ahead of a file or the main source.
constexpr int kScanPushMax = 8;

struct ScanPushBack {
    int chars[kScanPushMax] = {0};
    int count = 0;
};

// An include file is read whole when it is opened: the scanner takes its
// characters from memory.
struct IncludeFile {
    std::string bytes;
    size_t pos = 0;
    std::string path;
    int lineToRestore = 0;
    ScanPushBack pushed;
    int marker = 0;
};

// The state of the file being scanned: everything a file compiled in the
// middle of another must not disturb.
struct ScanFileState {
    bool hasFile = false;
    std::string fileName;
    int line = 0;
    int token = YVTK_NOTOKEN;
    int savedToken = YVTK_NOTOKEN;
    std::string savedText;
    int prevToken = YVTK_NOTOKEN;
    IncludeFile includes[YV_SCAN_MAX_INCLUDES];
    int depth = -1; // -1: reading the main source
    // The main source ended inside a comment before any other scan error:
    // a text typed at a prompt goes on with the next line.
    bool commentOpenAtEnd = false;
    ScanPushBack mainPushed;
    std::string replacement; // copy of the define text being read
    size_t replacementPos = 0;
    bool replacing = false;
    int ifLevel = 0;
    int skipLevel = 0;
    int spaceMode = 0;
    bool gauss = false;
    unsigned char text[YV_SCAN_TEXT_SIZE + 8] = {0};
    size_t textLength = 0;
    // Where the last "#import" was written (its header becomes the input
    // before the import token is returned).
    std::string importFile;
    int importLine = 0;
};

// Scan message numbers.
enum ScanMessage {
    kScanEof = 0,
    kScanUnrecognized = 1,
    kScanMissing = 2,
    kScanEscape = 3,
    kScanMulDivExpected = 4,
    kScanTooLong = 5,
    kScanNoMemory = 6,
    kScanStringNotEnded = 7,
    kScanBadDouble = 8,
    kScanBadHex = 9,
    kScanHexTruncated = 10,
    kScanCommentNotClosed = 11,
    kScanIncludeNotFound = 12,
    kScanIncludeTooDeep = 13,
    kScanBadDirective = 14,
    kScanNoMatchingIf = 15,
    kScanTooManyDefines = 16,
    kScanIncludeNameNotEnded = 17,
    kScanDotInNumber = 18,
    kScanCharNotEnded = 19,
    kScanRedefined = 20,
    kScanIfNotClosed = 21,
    kScanImportHasExtension = 22
};

ScanFileState &ScanState();

// Reports a scan message with an optional name; errors are counted, warnings
// are not.
void ScanReport(int msg, const char *name, bool warning = false);

// Character layer: comments removed, newlines counted; -1 at the end.
int ScanGetChar();
// The same without comment removal (strings, raw reads).
int ScanGetCharPlain();
void ScanUnGetChar(int c);

// Reads a word (letters, digits, "_") or a one-character text into the token
// text: 0 for a one-character text, YVTK_EOF, YVTK_STRCONST or YVTK_G_SPACE,
// else YVTK_IDENT for a word. allowReplace enables define replacement.
int ScanGetWord(bool allowReplace);

// A function declaration on one line of an include file, in the form the
// standard header is written in:
//     extern name(const a1, const a2, ...);
// (parameters "a1", "a2"... in order, each "const" or not, then ", ..."
// when more are allowed).
struct ScanDeclarationLine {
    static constexpr int kMaxParameters = 64;
    char name[YV_SCAN_NAME_MAX + 1];
    int count;                           // parameters, -n for "at least n"
    char qualifiers[kMaxParameters + 1]; // 'c' for a const parameter, else ' '
    int tokens;                          // the tokens the line holds
};
// When the input continues with blanks and such a line, and reading it
// token by token could not differ from taking it whole (an include file
// read plainly: no replacement, pushed-back characters, skipped section,
// GAUSS dialect or case folding), reads it, leaves ";" as the last token
// and returns true; otherwise reads nothing.
bool ScanTakeDeclarationLine(ScanDeclarationLine &line);

// Whether a string is joined with a string that follows it (on by default).
void ScanSetStringJoining(bool on);

// Preprocessor: handles a directive after "#"; returns YVTK_PRAGMA or
// YVTK_IMPORT when the parser is to see one, else 0.
int ScanDirective();
// Tells the host layer where the names of the scanned and the main source
// file come from (for message lines and relative searches).
void InstallFileNameQueries();

// Closes the innermost include file and restores the including file's line.
void ScanCloseInclude();
void ScanCloseAllIncludes();
// Looks a name up in the define table; the slot or -1.
int ScanFindDefine(const char *word);
const char *ScanDefineReplacement(int slot);
bool ScanAnyReplacement();
void ScanClearDefines();
// Ends the scanner (IYvScanExit) and defines again the names YvDefine had
// defined, so that a new session starts with the command line's defines.
int IScanExitKeepingStartupDefines();

// The length of the current token text (strings may hold zero bytes).
size_t IYvScanTextLength();

// A file compiled in the middle of another: YvScanBeginNested moves the
// outer file's scanner state and main source aside; YvScanEndNested closes
// what the inner scan left open and brings the outer file back. Errors of the
// inner scan are added to the outer count.
struct ScanNested {
    std::unique_ptr<ScanFileState> scan;
    YvSourceState source;
    int errors = 0;
    bool active = false;
};
void YvScanBeginNested(ScanNested &saved);
void YvScanEndNested(ScanNested &saved);

// Test helper: ends any scan and clears all scanner state.
void YvScanResetForTests();

// Extends the text of the token just read with what directly follows it, up
// to a blank, ";" or one of the stop characters; returns the count added.
int YvScanExtendUnquotedUntil(const char *stops);

#endif
