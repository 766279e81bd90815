// Compile-time and link-time message lines ("file (line): text"), the link
// message codes beside their table, and the link error count.
#ifndef YV_HOST_MESSAGES_H
#define YV_HOST_MESSAGES_H

#include <string>
#include <vector>

// Link message codes; kLinkMessages in host/messages.cpp holds their texts in
// this order (keep the two in step).
enum YvLinkCode : int {
    kLinkSymbolsFull = 0,
    kLinkOutOfMemory = 1,
    kLinkUnexpectedEof = 2,
    kLinkWritingFile = 3,
    kLinkFileError = 4,
    kLinkIncompatibleTypes = 5,
    kLinkFunctionRedefined = 6,
    kLinkClassRedefined = 7,
    kLinkDuplicate = 8,
    kLinkUndefinedBase = 9,
    kLinkUndefinedFunction = 10,
    kLinkUndefinedReference = 11,
    kLinkNoDynamicLinking = 12,
    kLinkTooManyFunctions = 13,
    kLinkNoDllFunctionName = 14,
    kLinkCannotLoadDll = 15,
    kLinkCannotLoadDllFunction = 16,
    kLinkNeedMainIP = 17,
    kLinkNoArgumentsAllowed = 18,
    kLinkArgBeforeEllipsis = 19,
    kLinkDollarExpected = 20,
    kLinkNotObjectFile = 21,
    kLinkRecompile = 22,
    kLinkNotInitialized = 23,
    kLinkInvalidCode = 24,
    kLinkMessageCount
};

// The file names that messages and relative searches refer to: the file
// being scanned and the main source file. They belong to the compiler, which
// installs the two queries when it opens a code unit; until then both are
// null and messages carry no file name.
using YvFileNameQuery = const char *(*)();
void YvSetFileNameQueries(YvFileNameQuery scanFile, YvFileNameQuery sourceFile);
// The file being scanned (null when none).
const char *SYvQueryScanFile();

// The line YvCompileMessage sends for a message text and line number, given
// the file name to put in front (null or empty for none).
std::string YvComposeCompileMessage(const char *file, const char *text, int line);

// A compile-time message at a place given: file and line as
// YvComposeCompileMessage takes them.
void YvCompileMessageAt(const char *file, const char *text, int line);

// A link error about a name at the place where the program first uses it.
void YvLinkErrorAt(int code, const char *name, const char *file, int line);

// A compile-time message about a name: "'name' " (when name is given and not
// empty) in front of text, then as YvCompileMessage.
void YvCompileMessageName(const char *name, const char *text, int line);

// While a sink is set, compile-time messages are collected there instead of
// being shown (null shows them again); for a compile that may be retried
// with more input before its messages are known to stand.
void YvSetCompileMessageSink(std::vector<std::string> *sink);
// Shows what the sink holds and takes it away: a fatal error ends the
// process before the compile that collected them returns.
void YvShowCollectedCompileMessages();

#endif
