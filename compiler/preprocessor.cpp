// Preprocessor: include files, imports, defines and conditional sections.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/present_pages.h"
#include "base/utf_markers.h"
#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "compiler/source_input_internal.h"
#include "yvfile.h"
#include "yvsource.h"

namespace {

// Handles the directives the scanner meets and keeps the table of defined names. ScanDirective
// reads the directive word and hands over to a helper, which changes either the define table here
// or the shared state from ScanState(): the include stack, the open #if count and the skip level.
// An include only loads the file's bytes and makes it the current input; the scanner then reads
// from it until ScanCloseInclude goes back to the includer. Helpers read their operands before
// they test skipping(), so a skipped directive still uses up its own text.
struct Define {
    std::string name; // GAUSS "#define": "$" and the name in lower case
    std::string replacement;
    // Stays false for an empty replacement, so ScanDefineReplacement answers nullptr for it and
    // not an empty string.
    bool hasReplacement = false;
};

// In order of definition. A slot is an index into this vector, so removing an entry moves the
// slots of all later ones.
std::vector<Define> g_defines;
// Set once a replacement has been stored and reset only by ScanClearDefines. After an #undef it
// can be true although no replacement is left.
bool g_anyReplacement = false;
// The names YvDefine made (the command line's "-D" and the start-up
// token): a new session starts with them, as a fresh one would.
std::vector<std::string> g_startupDefines;

// Changes ASCII letters only and does not depend on the locale: 'A' (65) becomes 'a' (97), other
// bytes stay as they are.
std::string lowered(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

const char *tokenText() { return SYvScanText(); }

// Stores one name; an existing name keeps its first definition.
void defineOne(const std::string &stored, const std::string &shown, const char *replacement)
{
    // The comparison is exact, so in GAUSS mode "$foo" and "Foo" can both be in the table.
    for (const Define &d : g_defines)
        if (d.name == stored)
            return;
    if (g_defines.size() >= YV_SCAN_MAX_DEFINES) {
        ScanReport(kScanTooManyDefines, shown.c_str());
        return;
    }
    // The entry is complete before it is added, so running out of memory leaves the table as it
    // was, and the flag below is set only after success.
    try {
        Define d;
        d.name = stored;
        if (replacement && *replacement) {
            d.replacement = replacement;
            d.hasReplacement = true;
        }
        g_defines.push_back(std::move(d));
    } catch (const std::bad_alloc &) {
        ScanReport(kScanNoMemory, shown.c_str());
        return;
    }
    if (replacement && *replacement)
        g_anyReplacement = true;
}

bool isDefined(const char *word) { return ScanFindDefine(word) >= 0; }

bool skipping() { return ScanState().skipLevel != 0; }

// Every #if raises ifLevel, even inside a skipped part, so that each #endif finds its own partner.
// skipLevel keeps the level of the outermost #if that skips, 0 when text is read. With a skipped
// #if at level 1, a nested one makes ifLevel 2 but leaves skipLevel at 1; the nested #endif
// therefore does not end the skipping.
void openIf(bool skipWhen)
{
    ScanFileState &st = ScanState();
    ++st.ifLevel;
    if (!st.skipLevel && skipWhen)
        st.skipLevel = st.ifLevel;
}

// Reads the name after a directive word, with its case kept.
std::string readDirectiveName()
{
    int saved = YvSetCaseInsensitive(0);
    ScanGetWord(false);
    YvSetCaseInsensitive(saved);
    return tokenText();
}

// The name of an include or import; false when there is none.
bool readIncludeName(std::string &name, bool &quoted)
{
    ScanFileState &st = ScanState();
    if (st.gauss) {
        int savedSpace = st.spaceMode;
        // Changed only for this one read; the caller's mode is put back right after it.
        st.spaceMode = 0;
        ScanSetStringJoining(false);
        IYvScanUnquotedString(0, 0, ""); // no escape processing
        ScanSetStringJoining(true);
        st.spaceMode = savedSpace;
        name = tokenText();
        quoted = true;
        int c = ScanGetChar();
        // A ";" after the name belongs to the directive and is used up; any other character goes
        // back to the input.
        if (c != ';')
            ScanUnGetChar(c);
        return true;
    }
    ScanSetStringJoining(false);
    int t = ScanGetWord(false);
    // Switched back on before the token is examined, so none of the returns below can leave it
    // off.
    ScanSetStringJoining(true);
    if (t == YVTK_STRCONST) {
        name = tokenText();
        quoted = true;
        return true;
    }
    if (t == 0 && std::strcmp(tokenText(), "<") == 0) {
        name.clear();
        for (;;) {
            int c = ScanGetCharPlain();
            if (c < 0 || c == '\n') {
                // The line end or end of input goes back, so the scanner still meets it after the
                // error.
                ScanUnGetChar(c);
                ScanReport(kScanIncludeNameNotEnded, nullptr);
                return false;
            }
            if (c == '>')
                break;
            name += static_cast<char>(c);
        }
        quoted = false;
        return true;
    }
    ScanReport(kScanUnrecognized, tokenText());
    return false;
}

// A whole file; a read error ends it there. Read straight from the
// descriptor: the size first, then the bytes in one piece.
void readWhole(FILE *fp, std::string &bytes)
{
    bytes.clear();
    // Reading by descriptor bypasses the buffer of fp, so nothing may have been read through fp
    // before this call.
    const int fd = fileno(fp);
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        // Reserving first fixes the storage, so the resize below stays within capacity and uses
        // the same pages that were just prepared.
        bytes.reserve(static_cast<size_t>(info.st_size));
        MakePagesPresent(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<size_t>(info.st_size));
    }
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Cuts off the unread tail when the file turned out shorter than its size. If no size was
    // known, got is 0 and the loop below reads the whole content.
    bytes.resize(got);
    // The file ends where reading ends, whatever its size said.
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

// Opens an include file and makes it the input; reportMissing false turns a
// missing file into a warning.
void pushInclude(const std::string &name, bool quoted, const char *ext, bool missingIsError)
{
    ScanFileState &st = ScanState();
    // depth is -1 when no include is open, so the new file takes slot depth + 1, which must stay
    // below the limit.
    if (st.depth + 1 >= YV_SCAN_MAX_INCLUDES) {
        ScanReport(kScanIncludeTooDeep, name.c_str());
        return;
    }
    std::vector<char> path(YV_PATH_SIZE);
    FILE *fp = YvFileOpenSearch(name.c_str(), quoted, quoted, path.data(), path.size(), ext);
    if (!fp && st.gauss) {
        std::string found;
        if ((fp = GaussOpenSearch(name.c_str(), ext, found)) != nullptr)
            std::snprintf(path.data(), path.size(), "%s", found.c_str());
    }
    if (!fp) {
        ScanReport(kScanIncludeNotFound, name.c_str(), !missingIsError);
        return;
    }
    IncludeFile &inc = st.includes[st.depth + 1];
    inc.path = path.data();
    // Must be saved before st.line is set to 1, since ScanCloseInclude takes the includer's line
    // from here.
    inc.lineToRestore = st.line;
    inc.pushed.count = 0;
    ++st.depth;
    st.line = 1;
    inc.pos = 0;
    try {
        readWhole(fp, inc.bytes);
    } catch (const std::bad_alloc &) {
        std::fclose(fp);
        // Undoes the push, so the includer is the current input with its own line number again
        // when the error is reported.
        ScanCloseInclude();
        ScanReport(kScanNoMemory, name.c_str());
        return;
    }
    std::fclose(fp);
    int markerLength = 0;
    inc.marker = reportUTFMarker(
        UTFMarkerOf(reinterpret_cast<const unsigned char *>(inc.bytes.data()), inc.bytes.size(), &markerLength));
    // Drops the marker bytes, so scanning starts at the text itself.
    inc.bytes.erase(0, static_cast<size_t>(markerLength));
}

void doInclude()
{
    std::string name;
    bool quoted = false;
    if (!readIncludeName(name, quoted) || skipping())
        return;
    pushInclude(name, quoted, nullptr, true);
}

// Returns the import token with the name as its text, after pushing the matching ".h" file where
// there is one to read. For "pkg::mod" the file searched is "mod", while the guard "pkg::mod$h$"
// and the token text keep the full name. A name that could not be read gives the token with empty
// text.
int doImport()
{
    std::string name;
    bool quoted = false;
    if (!readIncludeName(name, quoted))
        name.clear();
    if (skipping())
        return 0;
    const char *importing = SYvScanFile();
    // Taken before pushInclude, which changes the current file and line.
    ScanState().importFile = importing ? importing : "";
    ScanState().importLine = IYvLineNo();
    // A name ending in a slash or backslash opens no file and is only passed on as the token text.
    if (!name.empty() && name.back() != '/' && name.back() != '\\') {
        std::string file = name;
        size_t scope = file.find("::");
        if (scope != std::string::npos)
            file.erase(0, scope + 2);
        if (*SFileExtA(file.c_str()))
            ScanReport(kScanImportHasExtension, name.c_str());
        std::string guard = name + "$h$";
        // The guard makes a repeated import of the same name skip the header. It is defined even
        // if the header was not found, and before any of the header's text is scanned, so a header
        // that imports itself is not pushed again.
        if (!isDefined(guard.c_str())) {
            pushInclude(file, quoted, ".h", false);
            defineOne(guard, guard, nullptr);
        }
    }
    std::string text = name;
    std::strncpy(SYvScanText(), text.c_str(), YV_SCAN_TEXT_SIZE - 1);
    // strncpy writes no terminator when the name fills the space, so it is set here; longer names
    // are cut.
    SYvScanText()[YV_SCAN_TEXT_SIZE - 1] = 0;
    ScanState().textLength = std::strlen(SYvScanText());
    return YVTK_IMPORT;
}

// The rest of the line after blanks and tabs; the line end stays.
std::string readRestOfLine()
{
    int c;
    do
        c = ScanGetChar();
    while (c == ' ' || c == '\t');
    std::string s;
    while (c >= 0 && c != '\n') {
        s += static_cast<char>(c);
        c = ScanGetChar();
    }
    ScanUnGetChar(c);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

void doDefine(bool caseSensitive)
{
    ScanFileState &st = ScanState();
    std::string name = readDirectiveName();
    std::string replacement;
    // Read even in a skipped part, so the replacement text is not left in the input. Outside GAUSS
    // mode the rest of the line is not touched and the name gets no replacement.
    if (st.gauss)
        replacement = readRestOfLine();
    if (skipping() || name.empty())
        return;
    // In GAUSS mode "#define Foo 12" stores "$foo" with "12", found in any case; "#definecs Foo
    // 12" stores "Foo", which only the exact spelling finds.
    if (st.gauss && !caseSensitive)
        defineOne("$" + lowered(name), name, replacement.c_str());
    else
        defineOne(name, name, replacement.c_str());
}

void doUndef()
{
    std::string name = readDirectiveName();
    if (skipping())
        return;
    // Uses the same lookup as everything else, so in GAUSS mode "#undef FOO" removes "$foo" when
    // no exact "FOO" exists.
    int slot = ScanFindDefine(name.c_str());
    if (slot >= 0)
        g_defines.erase(g_defines.begin() + slot);
}

// #else and #endif end the part of the innermost open #if (none open is
// reported).  At #else the other part follows, skipped when the first was
// read and no outer #if skips already; at #endif the #if closes.
void endIfPart(bool endif)
{
    ScanFileState &st = ScanState();
    if (st.ifLevel == 0) {
        ScanReport(kScanNoMatchingIf, nullptr);
        return;
    }
    // True only if this very #if started the skipping. If an outer one did, skipLevel is lower
    // than ifLevel and both #else and #endif leave it alone.
    bool skipped = st.skipLevel == st.ifLevel;
    if (skipped)
        st.skipLevel = 0;
    if (endif)
        --st.ifLevel;
    else if (!skipped && !st.skipLevel)
        st.skipLevel = st.ifLevel;
}

// A directly following parenthesised part and an optional ";".
void skipParenthesisedPart()
{
    int c = ScanGetChar();
    if (c == '(') {
        // Ends at the first ")", without counting nested parentheses, and may run over line ends.
        do
            c = ScanGetChar();
        while (c >= 0 && c != ')');
        c = ScanGetChar();
    }
    if (c != ';')
        ScanUnGetChar(c);
}

// Returns false for an unknown word, which the caller then reports. openIf takes the condition for
// skipping, so the tests are the reverse of the names: "ifdos" skips when YV_Windows is not
// defined. "iflight" always skips its first part, "_ifdllcall" never does by itself.
bool gaussDirective(const std::string &word)
{
    if (word == "lineson" || word == "linesoff" || word == "srcfile" || word == "srcline")
        skipParenthesisedPart();
    else if (word == "iflight")
        openIf(true);
    else if (word == "ifdos" || word == "ifos2win")
        openIf(!isDefined("YV_Windows"));
    else if (word == "ifunix")
        openIf(isDefined("YV_Windows"));
    else if (word == "ifcplx")
        openIf(!isDefined("YV_COMPLEX"));
    else if (word == "ifreal")
        openIf(isDefined("YV_COMPLEX"));
    else if (word == "_ifdllcall")
        openIf(false);
    else
        return false;
    return true;
}

} // namespace

int ScanDirective()
{
    ScanFileState &st = ScanState();
    ScanGetWord(false);
    // A copy, because reading the name after the directive replaces the token text, and the word
    // is compared again after that.
    std::string word = tokenText();
    if (st.gauss)
        word = lowered(word);
    if (word == "include") {
        doInclude();
    } else if (word == "import") {
        return doImport();
    } else if (word == "define") {
        doDefine(false);
    } else if (word == "definecs") {
        doDefine(true);
    } else if (word == "undef") {
        doUndef();
    } else if (word == "ifdef" || word == "ifndef") {
        std::string name = readDirectiveName();
        bool defined = isDefined(name.c_str());
        openIf(word == "ifdef" ? !defined : defined);
    } else if (word == "else") {
        endIfPart(false);
    } else if (word == "endif") {
        endIfPart(true);
    } else if (word == "pragma") {
        if (!skipping())
            return YVTK_PRAGMA;
    } else if (!(st.gauss && gaussDirective(word))) {
        ScanReport(kScanBadDirective, word.c_str());
    }
    return 0;
}

// Gives up the current include's text and returns to the file that included it, at the line saved
// by pushInclude. Does nothing when no include is open.
void ScanCloseInclude()
{
    ScanFileState &st = ScanState();
    if (st.depth < 0)
        return;
    IncludeFile &inc = st.includes[st.depth];
    inc.bytes.clear();
    inc.bytes.shrink_to_fit();
    inc.pos = 0;
    inc.path.clear();
    inc.pushed.count = 0;
    st.line = inc.lineToRestore;
    --st.depth;
}

void ScanCloseAllIncludes()
{
    while (ScanState().depth >= 0)
        ScanCloseInclude();
}

// Returns the slot or -1. An exact match anywhere in the table wins over a "$" name that matches
// without regard to case. The slot holds only until an entry is removed.
int ScanFindDefine(const char *word)
{
    for (size_t i = 0; i < g_defines.size(); ++i)
        if (g_defines[i].name == word)
            return static_cast<int>(i);
    if (ScanState().gauss)
        for (size_t i = 0; i < g_defines.size(); ++i)
            if (g_defines[i].name[0] == '$' && strcasecmp(g_defines[i].name.c_str() + 1, word) == 0)
                return static_cast<int>(i);
    return -1;
}

// The pointer belongs to the table entry, so it must not be kept across a change of the table.
const char *ScanDefineReplacement(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= g_defines.size() || !g_defines[slot].hasReplacement)
        return nullptr;
    return g_defines[slot].replacement.c_str();
}

bool ScanAnyReplacement() { return g_anyReplacement; }

void ScanClearDefines()
{
    g_defines.clear();
    g_anyReplacement = false;
    g_startupDefines.clear();
}

int IScanExitKeepingStartupDefines()
{
    std::vector<std::string> startup;
    // Moved out before the exit, so that clearing the list, as ScanClearDefines does, cannot lose
    // the names. YvDefine then fills both the table and the list again.
    startup.swap(g_startupDefines);
    const int errors = IYvScanExit();
    for (const std::string &name : startup)
        YvDefine(name.c_str());
    return errors;
}

// Splits the text at "+" and ignores empty parts: "A++B" defines "A" and "B". The names are stored
// as written, without "$", so their case counts in GAUSS mode too.
void YvDefine(const char *text)
{
    if (!text)
        return;
    std::string all = text;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('+', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start) {
            std::string name = all.substr(start, end - start);
            defineOne(name, name, nullptr);
            // Kept apart from the table, so a name removed by #undef still returns in the next
            // session.
            if (std::find(g_startupDefines.begin(), g_startupDefines.end(), name) == g_startupDefines.end()) {
                try {
                    g_startupDefines.push_back(name);
                } catch (const std::bad_alloc &) {
                    ScanReport(kScanNoMemory, name.c_str());
                }
            }
        }
        // When the last part ends at all.size(), start becomes one more than that and the loop
        // stops.
        start = end + 1;
    }
}

int IYvScanGetDefineCount(void) { return static_cast<int>(g_defines.size()); }

// Can only shorten the table, dropping the entries added last; a count at or above the present
// size changes nothing.
void IYvScanSetDefineCount(int n)
{
    if (n < 0)
        n = 0;
    if (static_cast<size_t>(n) < g_defines.size())
        g_defines.resize(static_cast<size_t>(n));
}
