// Compile-time message lines of the scanner, parser, object-file reader and
// linker: "file (line): text".
#include <string>

#include "host/host_internal.h"
#include "yvhost.h"

// The file being scanned and the main source file belong to the scanner and
// the source input. Bound weakly: a build without them reports without a
// file name.
extern "C" {
__attribute__((weak)) const char *SYvScanFile(void);
__attribute__((weak)) const char *YvGetSourceFilename(void);
}

namespace {

const char *currentFileName()
{
    const char *file = SYvScanFile ? SYvScanFile() : nullptr;
    if ((!file || !*file) && YvGetSourceFilename)
        file = YvGetSourceFilename();
    return file;
}

} // namespace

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
    YvCompileMessage(message.c_str(), line);
}

extern "C" void YvCompileMessage(const char *text, int line)
{
    YvMessage(YvComposeCompileMessage(currentFileName(), text, line).c_str());
}
