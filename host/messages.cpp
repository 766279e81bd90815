// Compile-time and link-time message lines of the scanner, parser, object-file
// reader and linker: "file (line): text"; the link message table and the link
// error count.
#include <string>

#include "base/text_block.h"
#include "host/messages.h"
#include "yvhost.h"

namespace {

// One text per YvLinkCode, in its order.
// clang-format off
constexpr auto kLinkMessages = MakeTextBlock(
    "symbol table full (try the -s command line option to increase the size)",
    "out of memory",
    "unexpected end of file",
    "writing file",
    "file error",
    "incompatible types",
    "redefinition of function",
    "redefinition of class",
    "duplicate identifier",
    "undefined base class",
    "undefined function",
    "undefined reference",
    "dynamic linking not supported",
    "too many internal functions",
    "dll function name not specified",
    "cannot load dll",
    "cannot load function from dll",
    "need iMainIP",
    "no arguments allowed",
    "at least one argument required before ...",
    "$ expected",
    "this is not an Yv object file",
    "please recompile .yvo file to match this version of Yv",
    "not inititalized",
    "invalid p-code");
// clang-format on
static_assert(kLinkMessages.size() == kLinkMessageCount, "one text per link message code");

YvFileNameQuery s_scanFile = nullptr;
YvFileNameQuery s_sourceFile = nullptr;
// Raised by link errors only; it adds up until YvResetLinkErrors.
int s_cLinkErrors = 0;

// Code 10 with the name "foo" and the prefix "Link error: " gives "Link error: 'foo' undefined
// function". A code outside the table leaves just the prefix and the name.
std::string LinkLine(const char *prefix, int code, const char *name)
{
    std::string line = prefix;
    if (name && *name) {
        line += '\'';
        line += name;
        line += "' ";
    }
    const char *text = SYvLinkMessage(code);
    if (text)
        line += text;
    return line;
}

} // namespace

// The queries are kept, not their answers: each message asks again and so names the file current
// at that moment.
void YvSetFileNameQueries(YvFileNameQuery scanFile, YvFileNameQuery sourceFile)
{
    s_scanFile = scanFile;
    s_sourceFile = sourceFile;
}

const char *SYvQueryScanFile() { return s_scanFile ? s_scanFile() : nullptr; }

// The name of the file that compile and link messages are about: the file
// being scanned, else the main source file.
static const char *SYvMessageFileName()
{
    const char *file = SYvQueryScanFile();
    // An empty name counts as none here. The result can still be null, which
    // YvComposeCompileMessage accepts.
    if ((!file || !*file) && s_sourceFile)
        file = s_sourceFile();
    return file;
}

std::string YvComposeCompileMessage(const char *file, const char *text, int line)
{
    std::string out;
    if (file && *file) {
        out += file;
        out += ' ';
    }
    if (line != 0) {
        out += '(';
        out += std::to_string(line);
        out += "): ";
    }
    if (text)
        out += text;
    return out;
}

void YvCompileMessageName(const char *name, const char *text, int line)
{
    std::string message;
    if (name && *name) {
        message += '\'';
        message += name;
        message += "' ";
    }
    if (text)
        message += text;
    // The quoted name becomes part of the text, so the file and line still come first: "a.e (3):
    // 'x' bad".
    YvCompileMessage(message.c_str(), line);
}

namespace {
// Borrowed from the caller and not freed here, so the vector must live until the sink is replaced
// or taken away.
std::vector<std::string> *s_compileMessageSink = nullptr;
}

void YvSetCompileMessageSink(std::vector<std::string> *sink) { s_compileMessageSink = sink; }

void YvShowCollectedCompileMessages()
{
    std::vector<std::string> *sink = s_compileMessageSink;
    // Taken away before the loop, so a compile message raised while these are shown is not pushed
    // into the vector being walked.
    s_compileMessageSink = nullptr;
    if (!sink)
        return;
    for (const std::string &m : *sink)
        YvMessage(m.c_str());
    // The vector stays with its owner; emptying it keeps the same lines from being shown twice.
    sink->clear();
}

// Compile messages, link errors and link warnings all pass through here, so a sink set for a
// compile holds back all three, in order.
void YvCompileMessageAt(const char *file, const char *text, int line)
{
    std::string message = YvComposeCompileMessage(file, text, line);
    if (s_compileMessageSink)
        s_compileMessageSink->push_back(std::move(message));
    else
        YvMessage(message.c_str());
}

// The message goes out first, because running out of memory goes on to YvFatalError, which ends
// the process. Other codes are counted and return to the caller, which can go on and report more.
void YvLinkErrorAt(int code, const char *name, const char *file, int line)
{
    std::string text = LinkLine("Link error: ", code, name);
    YvCompileMessageAt(file, text.c_str(), line);
    if (code == kLinkOutOfMemory)
        YvFatalError();
    ++s_cLinkErrors;
}

extern "C" {

void YvCompileMessage(const char *text, int line) { YvCompileMessageAt(SYvMessageFileName(), text, line); }

// The range check keeps the table index valid: codes 0 to 24 have a text, while -1 or 25 gives
// null, which LinkLine tests for.
const char *SYvLinkMessage(int code) { return code >= 0 && code < kLinkMessageCount ? kLinkMessages[code] : nullptr; }

void YvLinkError(int code, const char *name) { YvLinkErrorAt(code, name, SYvMessageFileName(), 0); }

void YvLinkWarning(int code, const char *name)
{
    std::string line = LinkLine("Link warning: ", code, name);
    YvCompileMessage(line.c_str(), 0);
}

void YvResetLinkErrors(void) { s_cLinkErrors = 0; }

int IYvGetLinkErrors(void) { return s_cLinkErrors; }

} // extern "C"
