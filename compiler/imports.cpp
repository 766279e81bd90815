// Imports: each imported name is an import literal; after parsing, every
// import not yet loaded is satisfied by an object file or by compiling its
// source into the same code unit.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "host/messages.h"
#include "yvhost.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

YvObjectFileReader s_objectReader = nullptr;

// Where each import of the unit was written, by name with case ignored (as
// import literals are shared), for the message when its unit is not found.
struct ImportOrigin {
    std::string file;
    int line = 0;
};
std::map<std::string, ImportOrigin> s_importOrigins;

std::string lowered(const char *name)
{
    std::string key = name ? name : "";
    for (char &c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// A message about the import of name, at the place it was written when that
// is known (a link list of the command line has none).
void reportAtImport(const char *name, const std::string &text)
{
    auto origin = s_importOrigins.find(lowered(name));
    if (origin == s_importOrigins.end())
        YvMessage(text.c_str());
    else
        YvMessage(YvComposeCompileMessage(origin->second.file.c_str(), text.c_str(), origin->second.line).c_str());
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
    s_importOrigins.emplace(lowered(name), ImportOrigin{file ? file : "", line});
}

void forgetImportOrigins() { s_importOrigins.clear(); }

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
            reportAtImport(name, std::string("Object file cannot be read: ") + dst);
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
        reportAtImport(name, std::string("Import file not found: ") + name);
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
