// Scans a text or a file and shows the tokens as one line for comparisons.
#ifndef YV_TESTS_SCAN_HARNESS_H
#define YV_TESTS_SCAN_HARNESS_H

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "yvscan.h"
#include "yvsource.h"
#include "yvtokens.h"

namespace yvtest {

// One token as text: its name, with the token text in parentheses for names,
// numbers, strings and imports (bytes outside 32..126 as \xNN); codes without
// a name as #code.
inline std::string TokenRepr(int code)
{
    std::string name = SYvTokenName(code);
    if (name == "<token>")
        name = "#" + std::to_string(code);
    switch (code) {
    case YVTK_IDENT:
    case YVTK_DBLCONST:
    case YVTK_HEXDBLCONST:
    case YVTK_INTCONST:
    case YVTK_STRCONST:
    case YVTK_CPLXCONST:
    case YVTK_IMPORT: {
        const unsigned char *t = reinterpret_cast<const unsigned char *>(SYvScanText());
        size_t n = IYvScanTextLength();
        name += "(";
        for (size_t i = 0; i < n; ++i) {
            if (t[i] >= 32 && t[i] < 127) {
                name += static_cast<char>(t[i]);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", t[i]);
                name += buf;
            }
        }
        name += ")";
        break;
    }
    default:
        break;
    }
    return name;
}

struct ScanResult {
    std::string tokens;     // token reprs joined by blanks
    std::vector<int> lines; // line of each token
    std::vector<std::string> messages;
    int errors = 0;     // count after the last token
    int exitErrors = 0; // count returned by IYvScanExit
};

// Scans the text already opened as main source (scan file name given) until
// <eof>.
inline ScanResult ScanOpened(const char *scanFile, bool gauss)
{
    HostCapture capture(HostCapture::kNoPipes);
    ScanResult r;
    YvSetGaussMode(gauss ? 1 : 0);
    FYvScanInit(scanFile);
    for (int i = 0; i < 10000; ++i) {
        int code = IYvScanToken();
        if (code == YVTK_EOF)
            break;
        if (!r.tokens.empty())
            r.tokens += ' ';
        r.tokens += TokenRepr(code);
        r.lines.push_back(IYvLineNo());
    }
    r.errors = IYvScanErrors();
    r.exitErrors = IYvScanExit();
    YvOpenSourceFile(nullptr);
    YvSetGaussMode(0);
    r.messages = capture.messages;
    return r;
}

inline ScanResult ScanText(const std::string &text, bool gauss = false)
{
    YvScanResetForTests();
    YvOpenSourceText(text.c_str());
    return ScanOpened("t.yv", gauss);
}

} // namespace yvtest

#endif
