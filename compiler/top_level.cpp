// The top level of a source file: declarations, functions, classes,
// enumerations, namespaces, pragmas and imports; and the main function of
// interactive mode.
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "yvcompile.h"
#include "yvscan.h"
#include "yvsource.h"

// A namespace holds external declarations.
static void doExtDecl(bool inNamespace);

namespace {

const uint32_t kModifierMask = YVF_EXTERN | YVF_UNIT_STATIC | YVF_GAUSS_KEYWORD;

void doEnum()
{
    // An enumeration has no name of its own: the brace must come directly, and the members are
    // declared as unit-static global constants.
    needToken(YVTK_LBRACE);
    iHandleDecl(0, YVF_UNIT_STATIC | YVF_GLOBAL | YVF_CONST, 1);
    needToken(YVTK_RBRACE);
    fMatchToken(YVTK_SEMICOLON);
}

std::string withoutExtension(const std::string &name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    // A dot counts only after the last slash: a/b.yv gives a/b, but a.d/b stays whole. npos is the
    // largest size_t, so a name without a slash needs its own test.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return name.substr(0, dot);
    return name;
}

void doPragma()
{
    ParseState &ps = YvParseState();
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = SYvScanText();
    needToken(YVTK_LPAREN);
    if (name == "array_base") {
        ps.iArrayBase = iDoIntConstExpression(name.c_str(), 0);
    } else if (name == "link") {
        if (iNextToken() == YVTK_STRCONST) {
            std::string file = SStringTokenBytes();
            noteImportOrigin(file.c_str(), SYvScanFile(), IYvLineNo());
            int found = 0;
            // A failed load is reported, yet the import is still recorded, under the file name
            // without its extension.
            if (IYvGetImportFile(file.c_str(), &found, 0) != 0)
                parseError(kErrLinkErrors, file.c_str());
            yvAddImport(withoutExtension(file).c_str(), 1, 0);
        } else {
            parseError(kErrExpected, SYvTokenName(YVTK_STRCONST));
        }
    } else {
        iNextToken();
    }
    needToken(YVTK_RPAREN);
}

void doImportToken()
{
    std::string name = SYvScanText();
    const char *prefix = "gauss::";
    bool gauss = name.compare(0, std::strlen(prefix), prefix) == 0;
    // gauss::io is recorded as io with the last argument 1; io alone is recorded with 0.
    if (gauss)
        name.erase(0, std::strlen(prefix));
    const ScanFileState &scan = ScanState();
    noteImportOrigin(name.c_str(), scan.importFile.c_str(), scan.importLine);
    yvAddImport(name.c_str(), 0, gauss ? 1 : 0);
}

void doNamespace()
{
    NestingGuard guard;
    if (guard.stopped())
        return;
    ParseState &ps = YvParseState();
    if (iPeekToken() != YVTK_IDENT) {
        parseError(kErrEmptyNamespace, nullptr);
        // A namespace without a name is still parsed to its closing brace, under the name in
        // force, so that its contents are not taken for file-level text.
        if (fMatchToken(YVTK_LBRACE))
            doExtDecl(true);
        return;
    }
    iNextToken();
    std::string name = SYvScanText();
    std::string saved = ps.sNamespace;
    // Reported but not refused: the inner body is compiled under the inner name alone, and the
    // outer name is put back afterwards.
    if (!saved.empty())
        parseError(kErrNestedNamespace, name.c_str());
    needToken(YVTK_LBRACE);
    setNameSpace(name.c_str());
    doExtDecl(true);
    ps.sNamespace = saved;
}

} // namespace

static void doExtDecl(bool inNamespace)
{
    // mods and libText gather what static and extern say. Those branches continue past the reset
    // at the foot of the loop, so a prefix reaches the next declaration and no further: for extern
    // "lib" f( the first round stores lib and the second hands it to doRegularFunction.
    uint32_t mods = 0;
    std::string libText;
    for (;;) {
        checkSymbolTableSize(0);
        // Headers hold long runs of declarations in the one form that the
        // scanner takes whole.
        if (mods == 0 && libText.empty() && declareFunctionLine())
            continue;
        int tok = iNextToken();
        switch (tok) {
        case YVTK_DECL:
            iHandleDecl(0, (mods & kModifierMask) | YVF_GLOBAL, 0);
            needToken(YVTK_SEMICOLON);
            break;
        case YVTK_CONST:
            if (fMatchToken(YVTK_DECL))
                iHandleDecl(0, (mods & kModifierMask) | YVF_GLOBAL | YVF_CONST, 0);
            else
                iHandleDecl(0, (mods & kModifierMask) | YVF_GLOBAL | YVF_CONST | YVF_UNIT_STATIC, 0);
            needToken(YVTK_SEMICOLON);
            break;
        case YVTK_STATIC:
            if (mods & YVF_EXTERN)
                parseError(kErrTypeSpecifier, SYvTokenName(tok));
            mods |= YVF_UNIT_STATIC;
            continue;
        case YVTK_EXTERN:
            if (mods & YVF_UNIT_STATIC)
                parseError(kErrTypeSpecifier, SYvTokenName(tok));
            mods |= YVF_EXTERN;
            if (fMatchToken(YVTK_STRCONST)) {
                std::string text = SStringTokenBytes();
                // The string keyword is a marker only inside namespace gauss; elsewhere it is kept
                // in libText like other strings.
                if (YvParseState().sNamespace == "gauss" && text == "keyword")
                    mods |= YVF_GAUSS_KEYWORD | YVF_EXTERN;
                else
                    libText = text;
            }
            continue;
        case YVTK_INLINE:
            if (mods)
                parseError(kErrTypeSpecifier, SYvTokenName(tok));
            if (iNextToken() == YVTK_IDENT && iPeekToken() == YVTK_LPAREN)
                doRegularFunction(getIdentifier(SYvScanText(), true), YVF_STATIC, nullptr, nullptr, 0);
            else
                parseError(kErrOutOfPlace, SYvTokenName(YVTK_INLINE));
            break;
        case YVTK_ENUM:
            doEnum();
            break;
        case YVTK_CLASS:
        case YVTK_STRUCT:
            if (mods && tok == YVTK_CLASS)
                parseError(kErrTypeSpecifier, SYvTokenName(tok));
            doClass(tok == YVTK_STRUCT, 0);
            fMatchToken(YVTK_SEMICOLON);
            break;
        case YVTK_NAMESPACE:
            doNamespace();
            break;
        case YVTK_PRAGMA:
            doPragma();
            break;
        case YVTK_IMPORT:
            doImportToken();
            break;
        case YVTK_IDENT: {
            std::string name = SYvScanText();
            int next = iPeekToken();
            if (next == YVTK_LPAREN) {
                doRegularFunction(getIdentifier(name.c_str(), true), mods & kModifierMask, nullptr,
                                  libText.empty() ? nullptr : libText.c_str(), 0);
            } else if (next == YVTK_SCOPE) {
                iNextToken();
                std::string cls = name;
                const std::string &ns = YvParseState().sNamespace;
                // Inside namespace A, B::f belongs to A::B when such a class is known, and
                // otherwise to B.
                if (!ns.empty() && symIsClass(0, (ns + "::" + name).c_str(), iGlobalTop()))
                    cls = ns + "::" + name;
                doMemberDefinition(cls, mods);
            } else if (next == YVTK_LBRACE) {
                parseError(kErrOutOfPlace, name.c_str());
                // A body without a parameter list is reported and then compiled as a function, so
                // that its statements are not read as declarations.
                doRegularFunction(getIdentifier(name.c_str(), true), mods & kModifierMask, nullptr, nullptr, 0);
            } else {
                parseError(kErrOutOfPlace, name.c_str());
            }
            break;
        }
        case YVTK_RBRACE:
            if (inNamespace)
                return;
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            break;
        case YVTK_EOF:
            if (inNamespace)
                reportEndOfFile();
            // Put back so that, after a namespace, the outer doExtDecl meets it as well and
            // returns.
            setPeekedToken(YVTK_EOF);
            return;
        default:
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            break;
        }
        mods = 0;
        libText.clear();
    }
}

// Returns the number of errors, so 0 means success; 1 also stands for a missing p-code buffer or a
// scanner that did not start.
int IYvParse(void)
{
    int count = 0;
    if (!PYvGetPcode(&count))
        return 1;
    const char *file = YvGetSourceFilename();
    std::string name = file ? file : "";
    bool yvInGauss = false;
    // A file ending in .yv, in any letter case, is compiled as Yv even in GAUSS mode, which is
    // switched off here and on again at the end. The keyboard and a text source have no file name,
    // so in GAUSS mode they go to IYvParseGauss.
    if (YvIsGaussMode()) {
        size_t dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        for (char &c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        yvInGauss = ext == ".yv";
        if (yvInGauss)
            YvSetGaussMode(0);
    }
    if (YvIsGaussMode() && !yvInGauss)
        return IYvParseGauss();
    yvParseReset();
    YvCompilerReset();
    int result = 1;
    if (FYvScanInit(file)) {
        setNameSpace(nullptr);
        doExtDecl(false);
        result = YvParseState().cErrors;
    }
    // Reached after a failed scanner start too, so the mode comes back either way. YvSetGaussMode
    // sets case folding along with the mode.
    if (yvInGauss)
        YvSetGaussMode(1);
    return result;
}

void YvParseEmitMainDummy(void)
{
    YvSymbol *main = YvSymAppendGlobal("main", YVF_GLOBAL | YVT_FUNCTION);
    if (main) {
        main->val.w1 = 0;
        // Five characters and the closing zero. When the allocation fails, sig is set to null.
        char *sig = static_cast<char *>(std::malloc(6));
        if (sig)
            std::memcpy(sig, "$main", 6);
        main->val.sig = sig;
    }
    // The code is emitted even when the symbol could not be made. w2 gets the index of this first
    // instruction, the entry of main.
    int entry = iEmit(YVOP_NUM, 0);
    if (main)
        main->val.w2 = entry;
    iEmit(YVOP_INT, YvIsInteractive() ? YV_INTERACTIVE_LOCALS : 0);
    iEmit(YVOP_PSH, 0);
    if (YvIsInteractive())
        iEmit(YVOP_EXT, 0);
    iEmit(YVOP_NUM, 0);
    iEmit(YVOP_RET, 0);
}
