// The main source (a file, the keyboard or a caller's text) and the mode flags.
#include "yvsource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/source_input_internal.h"
#include "yvbinio.h"
#include "yvfile.h"
#include "yvhost.h"

namespace {

struct MainSource {
    FILE *stream = nullptr;
    bool keyboard = false;
    const char *text = nullptr;
    const char *textStart = nullptr;
    int pushed = 0; // 0 = none
    int marker = 0;
    char fileName[YV_PATH_SIZE] = {0};
};

MainSource g_src;

int g_gaussMode = 0;
int g_caseInsensitive = 0;

void closeSource()
{
    if (g_src.stream && !g_src.keyboard)
        std::fclose(g_src.stream);
    // The name is emptied by its first byte: clearing the whole buffer would
    // write (and so map) its pages at every start.
    g_src.stream = nullptr;
    g_src.keyboard = false;
    g_src.text = g_src.textStart = nullptr;
    g_src.pushed = g_src.marker = 0;
    g_src.fileName[0] = 0;
}

// The reading position of a source, between the main source and a saved one
// (the file name is held differently in each).
template <class To, class From>
void copyReadingState(To &to, const From &from)
{
    to.stream = from.stream;
    to.keyboard = from.keyboard;
    to.text = from.text;
    to.textStart = from.textStart;
    to.pushed = from.pushed;
    to.marker = from.marker;
}

bool hasExtension(const char *name) { return *SFileExtA(name) != 0; }

} // namespace

int YvOpenSourceFile(const char *name)
{
    closeSource();
    if (!name)
        return 1;
    if (std::strcmp(name, "stdin") == 0) {
        g_src.stream = stdin;
        g_src.keyboard = true;
        return 1;
    }
    std::string full = name;
    if (!hasExtension(name))
        full += ".yv";
    FILE *fp = nullptr;
    if (full.size() < sizeof g_src.fileName) {
        std::memcpy(g_src.fileName, full.c_str(), full.size() + 1);
        fp = FileOpenA(g_src.fileName, "rb");
    }
    if (!fp)
        fp = YvFileOpenSearch(name, 0, 0, g_src.fileName, sizeof g_src.fileName, ".yv");
    if (!fp) {
        YvCompileMessage("Failed to open file", 0);
        g_src.fileName[0] = 0;
        return 0;
    }
    g_src.stream = fp;
    g_src.marker = YvReadUTFMarker(fp);
    return 1;
}

int YvOpenSourceText(const char *text)
{
    closeSource();
    g_src.text = text;
    g_src.textStart = text;
    return 1;
}

const char *YvGetSourceFilename(void)
{
    if (g_src.stream && !g_src.keyboard)
        return g_src.fileName;
    return nullptr;
}

int IYvGetSource(void)
{
    if (g_src.pushed) {
        int c = g_src.pushed;
        g_src.pushed = 0;
        return c;
    }
    if (g_src.keyboard) {
        int c = YvGetc();
        // A pipe hands bytes back as signed chars; only -1 means the end.
        return c < -1 ? (c & 0xFF) : c;
    }
    if (g_src.stream)
        return getc_unlocked(g_src.stream); // read by this thread alone
    if (g_src.text) {
        if (*g_src.text == 0)
            return -1;
        return static_cast<unsigned char>(*g_src.text++);
    }
    return -1;
}

int YvUnGetSource(int c)
{
    g_src.pushed = c;
    return c;
}

int YvReadUTFMarker(FILE *stream) { return reportUTFMarker(ReadUTFMarker(stream)); }

int reportUTFMarker(int kind)
{
    if (kind > 1) {
        YvCompileMessage("Can only read ASCII and UTF8 files", 0);
        fatalCompileError();
    } else if (kind == 1) {
        YvCompileMessage("Need Unicode version of Yv to handle UTF8 strings correctly", 0);
    }
    return kind;
}

void YvSourceSave(YvSourceState &saved)
{
    copyReadingState(saved, g_src);
    saved.fileName = g_src.fileName;
    // Forget the source without closing it.
    g_src = MainSource();
}

void YvSourceRestore(YvSourceState &saved)
{
    closeSource();
    copyReadingState(g_src, saved);
    size_t n = std::min(saved.fileName.size(), sizeof g_src.fileName - 1);
    std::memcpy(g_src.fileName, saved.fileName.data(), n);
    g_src.fileName[n] = 0;
    saved = YvSourceState();
}

void YvSetGaussMode(int flag)
{
    g_gaussMode = flag;
    g_caseInsensitive = flag;
}
int YvIsGaussMode(void) { return g_gaussMode; }

int YvSetCaseInsensitive(int flag)
{
    int old = g_caseInsensitive;
    g_caseInsensitive = flag;
    return old;
}
int YvIsCaseInsensitive(void) { return g_caseInsensitive; }
