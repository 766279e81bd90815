// Imports: each imported name is an import literal; after parsing, every
// import not yet loaded is satisfied by an object file or by compiling its
// source into the same code unit.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "compiler/use_places.h"
#include "host/messages.h"
#include "yvhost.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

YvObjectFileReader s_objectReader = nullptr;

// Where each import of the unit was written, by name with case ignored (as
// import literals are shared), for the message when its unit is not found;
// the same record holds a symbol's first use. `mark` is the literal count
// or the p-code count when the place was noted: undoing the code from there
// forgets it.
struct ImportOrigin {
    std::string file;
    int line = 0;
    int mark = 0;
};
std::map<std::string, ImportOrigin> s_importOrigins;

// Where each symbol declared only (not defined yet) was first used, by its
// name: a GAUSS procedure that the automatic loading does not find, and a
// function or variable that stays undefined at the link, are reported
// there.
std::map<std::string, ImportOrigin> s_firstUses;

std::string lowered(const char *name)
{
    std::string key = name ? name : "";
    for (char &c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The text of the file-name literal of an ELF instruction, empty when it is
// none.
std::string entryFile(const PcodeInstr &elf)
{
    if (elf.arg < 0 || elf.arg >= YvGetLitStackCount())
        return std::string();
    const YvValue *lit = YvGetLitStack() + elf.arg;
    return (lit->type & YVT_MASK) == YVT_STRING && lit->str ? lit->str : "";
}

// The file of the code at index as the run time names it, the file of the
// function entry (ELF) it belongs to: in a GAUSS main, whose pieces stand
// between procedures, the one file that main and every entry after it up to
// index name; elsewhere the entry before index with no return between.
// Empty when that is not certain.
std::string fileOfCode(const PcodeInstr *pcode, int index)
{
    int mainEntry = -1;
    for (int i = 0; i < YvGetSymTabCount() && mainEntry < 0; ++i) {
        const YvSymbol *s = SymAt(i);
        if (s->name && std::strcmp(s->name, "main") == 0 && (s->val.type & YVT_MASK) == YVT_FUNCTION &&
            !(s->val.type & YVF_EXTERN))
            mainEntry = s->val.w2;
    }
    if (mainEntry >= 0 && mainEntry < index) {
        std::string file;
        for (int i = mainEntry; i < index; ++i) {
            if (pcode[i].op != YVOP_ELF)
                continue;
            std::string named = entryFile(pcode[i]);
            if (named.empty() || (!file.empty() && named != file))
                return std::string();
            file = named;
        }
        return file;
    }
    for (int i = index - 1; i >= 0 && pcode[i].op != YVOP_RET; --i)
        if (pcode[i].op == YVOP_ELF)
            return entryFile(pcode[i]);
    return std::string();
}

// Where the symbol was first used: where the compiler noted it, else (code
// read from an object file) where the run time places its first use.
bool firstUseOrigin(int symbolIndex, ImportOrigin &origin)
{
    const YvSymbol *s = symbolIndex >= 0 && symbolIndex < YvGetSymTabCount() ? SymAt(symbolIndex) : nullptr;
    if (!s || !s->name)
        return false;
    auto use = s_firstUses.find(s->name);
    if (use != s_firstUses.end()) {
        origin = use->second;
        return true;
    }
    int count = 0;
    const PcodeInstr *pcode = PYvGetPcode(&count);
    int load = 0;
    while (load < count && !(IsSymbolOperand(pcode[load].op) && pcode[load].arg == symbolIndex))
        ++load;
    if (load == count)
        return false;
    const int line = PcodeLineAt(pcode, count, load);
    std::string file = line > 0 ? fileOfCode(pcode, load) : std::string();
    if (file.empty())
        return false;
    origin = ImportOrigin{file, line, 0};
    return true;
}

// A message about the import of name, at the place it was written when that
// is known (a link list of the command line has none); a GAUSS procedure
// loaded automatically, where it was first called.
void reportAtImport(const char *name, const std::string &text, bool gauss)
{
    auto origin = s_importOrigins.find(lowered(name));
    if (origin != s_importOrigins.end()) {
        YvMessage(YvComposeCompileMessage(origin->second.file.c_str(), text.c_str(), origin->second.line).c_str());
        return;
    }
    ImportOrigin call;
    const std::string procedure = "gauss::" + lowered(name);
    int symbol = gauss ? YvGetSymTabCount() - 1 : -1;
    while (symbol >= 0 && !(SymAt(symbol)->name && procedure == SymAt(symbol)->name))
        --symbol;
    if (symbol >= 0 && firstUseOrigin(symbol, call))
        YvMessage(YvComposeCompileMessage(call.file.c_str(), text.c_str(), call.line).c_str());
    else
        YvMessage(text.c_str());
}

bool codeUnitOpen()
{
    int count = 0;
    return PYvGetPcode(&count) != nullptr;
}

std::string lowerExtension(const std::string &name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = name.substr(dot);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

FILE *openSource(const char *name, bool gauss, bool tryAsGiven, std::string &path)
{
    char dst[YV_PATH_SIZE];
    static const char *const yvExt[] = {".yv"};
    static const char *const gaussExt[] = {".src", ".yvgauss", ".g"};
    const char *const *exts = gauss ? gaussExt : yvExt;
    int n = gauss ? 3 : 1;
    for (int i = 0; i < n; ++i) {
        if (FILE *f = YvFileOpenSearch(name, 1, 0, dst, sizeof dst, exts[i])) {
            path = dst;
            return f;
        }
    }
    if (gauss) {
        for (int i = 0; i < n; ++i)
            if (FILE *f = GaussOpenSearch(name, exts[i], path))
                return f;
    }
    if (tryAsGiven) {
        if (FILE *f = std::fopen(name, "rb")) {
            path = name;
            return f;
        }
    }
    return nullptr;
}

// Compiles the file at path as the main source of a nested scan.
int compileNested(const std::string &path, bool isImport)
{
    ParseState saved = YvParseState();
    CompilerState savedCompiler = YvCompilerState();
    ScanNested nested;
    YvScanBeginNested(nested);
    int errors = 0;
    int scanErrors = 0;
    ParseState &ps = YvParseState();
    int savedJump = ps.fJumpOnError;
    if (!YvOpenSourceFile(path.c_str())) {
        errors = 1;
    } else {
        ps.fJumpOnError = 1;
        try {
            errors = IYvParse();
        } catch (const YvParseAbort &) {
            errors = ps.cErrors > 0 ? ps.cErrors : 1;
        }
        scanErrors = IYvScanErrors();
    }
    YvOpenSourceFile(nullptr);
    YvScanEndNested(nested);
    YvParseState() = saved;
    YvParseState().fJumpOnError = savedJump;
    YvCompilerState() = savedCompiler;
    int linked = 0;
    if (isImport && errors + scanErrors == 0)
        linked = IYvParseLinkImports();
    return errors + scanErrors + linked;
}

} // namespace

void SetYvObjectFileReader(YvObjectFileReader reader) { s_objectReader = reader; }

void noteImportOrigin(const char *name, const char *file, int line)
{
    s_importOrigins.emplace(lowered(name), ImportOrigin{file ? file : "", line, YvGetLitStackCount()});
}

void forgetImportOrigins()
{
    s_importOrigins.clear();
    s_firstUses.clear();
}

void forgetImportOriginsFrom(int literalCount, int pcodeCount)
{
    std::erase_if(s_importOrigins, [&](const auto &entry) { return entry.second.mark >= literalCount; });
    std::erase_if(s_firstUses, [&](const auto &entry) { return entry.second.mark >= pcodeCount; });
}

void noteSymbolUse(int symbolIndex)
{
    if (symbolIndex < 0 || symbolIndex >= YvGetSymTabCount())
        return;
    const YvSymbol *s = SymAt(symbolIndex);
    if (!s->name || !(s->val.type & YVF_EXTERN))
        return;
    if (s_firstUses.find(s->name) != s_firstUses.end())
        return;
    const char *file = SYvScanFile();
    s_firstUses.emplace(s->name, ImportOrigin{file ? file : "", IYvLineNo(), iPcodeCount()});
}

void reportAtFirstUse(int symbolIndex, const std::string &text)
{
    ImportOrigin origin;
    if (firstUseOrigin(symbolIndex, origin))
        YvMessage(YvComposeCompileMessage(origin.file.c_str(), text.c_str(), origin.line).c_str());
    else
        YvCompileMessage(text.c_str(), 0);
}

int yvAddImport(const char *name, int loaded, int gauss)
{
    int index = iPushLiteral(kLitImport, name, 1);
    YvValue *lit = YvGetLitStack() + index;
    if (loaded)
        lit->w2 = 1;
    lit->w3 = gauss ? 1 : 0;
    return index;
}

int IYvParseInsertFile(const char *name, int isImport, int tryAsGiven)
{
    ParsePos pos;
    getParsePos(&pos);
    std::string path;
    FILE *f = openSource(name, YvIsGaussMode() != 0, tryAsGiven != 0, path);
    if (!f)
        return -1;
    std::fclose(f);
    int result = compileNested(path, isImport != 0);
    if (result != 0)
        setParsePos(&pos);
    return result;
}

int IYvGetImportFile(const char *name, int *found, int gaussKind)
{
    if (found)
        *found = 0;
    if (!codeUnitOpen() || !name)
        return 1;
    std::string n = name;
    if (!n.empty() && (n.back() == '/' || n.back() == '\\')) {
        if (found)
            *found = 1;
        return 0;
    }
    std::string ext = lowerExtension(n);
    if (ext.empty() || ext == ".yvo") {
        char dst[YV_PATH_SIZE];
        if (FILE *f = YvFileOpenSearch(name, 1, 0, dst, sizeof dst, ".yvo")) {
            if (found)
                *found = 1;
            if (s_objectReader)
                return s_objectReader(f, dst) != 0 ? 1 : 0;
            std::fclose(f);
            reportAtImport(name, std::string("Object file cannot be read: ") + dst, gaussKind != 0);
            return 1;
        }
    }
    // The import compiles in its own dialect and the unit's comes back after
    // it; the GAUSS support, compiled first for a GAUSS import, turns that
    // dialect on, so the unit's is taken before it.
    const int savedGauss = YvIsGaussMode();
    if (gaussKind && !FYvParseInitGauss("yvgauss.yv", 1)) {
        YvSetGaussMode(savedGauss);
        return 1;
    }
    YvSetGaussMode(gaussKind ? 1 : 0);
    int r = IYvParseInsertFile(name, 1, 0);
    YvSetGaussMode(savedGauss);
    if (r == -1) {
        reportAtImport(name, std::string("Import file not found: ") + name, gaussKind != 0);
        return 1;
    }
    if (found)
        *found = 1;
    return r != 0 ? 1 : 0;
}

int IYvParseLinkImports(void)
{
    bool fetched = true;
    while (fetched) {
        fetched = false;
        for (int i = 0; i < YvGetLitStackCount(); ++i) {
            YvValue *lit = YvGetLitStack() + i;
            if ((lit->type & YVT_MASK) != YVT_IMPORT || lit->w2)
                continue;
            lit->w2 = 1;
            std::string name = lit->str ? lit->str : "";
            int gauss = lit->w3;
            bool already = false;
            for (int j = 0; j < i && !already; ++j) {
                const YvValue *other = YvGetLitStack() + j;
                already = (other->type & YVT_MASK) == YVT_IMPORT && other->w2 && other->str && name == other->str;
            }
            if (already)
                continue;
            int found = 0;
            if (IYvGetImportFile(name.c_str(), &found, gauss))
                return 1;
            fetched = true;
        }
    }
    return 0;
}

bool YvSymbolUsePlace(int symbolIndex, std::string *file, int *line)
{
    ImportOrigin origin;
    if (!firstUseOrigin(symbolIndex, origin) || origin.file.empty() || origin.line < 1)
        return false;
    *file = origin.file;
    *line = origin.line;
    return true;
}
