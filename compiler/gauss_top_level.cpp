// The top level of a GAUSS-dialect file: procedures, declarations, library
// index files, automatic loading of undefined procedures and the dialect's
// start-up with its support file.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "compiler/gauss_autoload.h"
#include "compiler/gauss_internal.h"
#include "compiler/gauss_prompt.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

// Compiles GAUSS source into symbols and pcode. IYvParseGauss reads a file token by token, hands
// declarations and procedures to their own handlers and ends every other statement in a jump, so
// that the main program can run as a chain through the file. Parser state is shared through
// YvCompilerState and GaussState, so the handlers put back the parts they change. A function that
// is used but not defined stays an extern symbol; IYvParseLinkWithAutoload links the imports,
// queues a file for each such symbol and repeats until none is left. FYvParseInitGauss prepares
// the support source, and the position it saves is where a later "new" goes back to.
std::string lowerCase(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Error recovery: drops the rest of a statement, so that parsing goes on with the next one. The
// end of the file also stops it, so a missing ";" cannot keep the loop running.
void skipPastSemicolon()
{
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF)
        iNextToken();
    fMatchToken(YVTK_SEMICOLON);
}

// Hands each name of a list up to ";" to each (commas between them are read
// over); a token that is not a name is reported and ends the list.
template <class Each>
void forEachListedName(Each each)
{
    // The closing ";" is left unread for the caller to take.
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF) {
        int t = iNextToken();
        // Commas are optional and may repeat: "a b" and "a,,b" both give the names a and b.
        if (t == YVTK_COMMA)
            continue;
        if (t != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            break;
        }
        each(STokenText());
    }
}

// ---------------------------------------------------------------- procedures

int parseGaussParameters(int bottom)
{
    int count = 0;
    // No list at all and an empty "()" both mean zero parameters.
    if (!fMatchToken(YVTK_LPAREN))
        return 0;
    if (fMatchToken(YVTK_RPAREN))
        return 0;
    do {
        // &name: a procedure passed as the argument.
        bool function = fMatchToken(YVTK_AMP) != 0;
        // After a bad parameter the ones already read stay counted, and the ")" is still asked
        // for.
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            break;
        }
        symAdd(bottom, SYvScanText(), function ? (YVF_ARG | YVT_FUNCTION) : YVF_ARG);
        ++count;
    } while (fMatchToken(YVTK_COMMA));
    needToken(YVTK_RPAREN);
    return count;
}

} // namespace

// Globals declared while the procedure was compiled move below its
// arguments; its loads and stores of them follow.
void settlePendingGlobals(int argBase, int entry, std::vector<int> &pending)
{
    struct Moved {
        int oldIndex;
        std::string name;
        YvValue val;
    };
    std::vector<Moved> moved;
    // The value moves into the copy and the old slot is left as a null int, so the value has one
    // holder when dropSymbols clears the slots.
    for (int index : pending) {
        YvSymbol *s = SymAt(index);
        Moved m{index, s->name ? s->name : "", s->val};
        s->val = YvValue{};
        s->val.type = YVT_INT | YVF_NULL;
        moved.push_back(m);
    }
    pending.clear();
    // Drops the arguments and all that lies above them. With arguments in slots 40 and 41 and a
    // new global in 42, the global is appended again at 40 and "LOD 42" becomes "LOD 40".
    dropSymbols(argBase);
    int end = iPcodeCount();
    for (Moved &m : moved) {
        YvSymbol *s = YvSymAppendGlobal(m.name.c_str(), m.val.type);
        // The copy is the only holder of the value here, so it has to be freed when no symbol can
        // take it.
        if (!s) {
            YvFreeValue(&m.val);
            continue;
        }
        s->val = m.val;
        int newIndex = iSymIndex(s);
        // Only this procedure's pcode is walked, as the globals came into being while it was
        // compiled. With the indexes in rising order a new index is not above its own old one, so
        // a later round does not change an instruction twice.
        for (int k = entry; k < end; ++k) {
            PcodeInstr *p = PcodeAt(k);
            if ((p->op == YVOP_LOD || p->op == YVOP_STO) && p->arg == m.oldIndex)
                p->arg = newIndex;
        }
    }
}

namespace {

// Compiles a proc, keyword or fn. The symbol is entered as extern before the body, so the body can
// call it, and becomes defined only once the code is complete. Labels, the argument range and the
// implicit-name switches are set for the body and put back at the end.
void doProcedure(int kind)
{
    CompilerState &st = YvCompilerState();
    // (n) = or n = : the number of returns, read and not used.
    if (kind != YVTK_G_FN) {
        if (fMatchToken(YVTK_LPAREN)) {
            iNextToken();
            needToken(YVTK_RPAREN);
            needToken(YVTK_ASSIGN);
        } else if (iPeekToken() == YVTK_INTCONST) {
            iNextToken();
            needToken(YVTK_ASSIGN);
        }
    }
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        skipPastSemicolon();
        return;
    }
    std::string full = SGaussName(STokenText());
    uint32_t keywordFlag = kind == YVTK_G_KEYWORD ? YVF_GAUSS_KEYWORD : 0;
    YvSymbol *fn = symDefined(0, full.c_str(), iSymTop());
    if (fn && (fn->val.type & YVT_MASK) != YVT_FUNCTION) {
        if ((fn->val.type & YVT_MASK) == YVT_LIBFUNCTION || !(fn->val.type & YVF_EXTERN) ||
            !(fn->val.type & YVF_NULL)) {
            // A variable or a built-in of that name keeps its record.
            if (!((fn->val.type & YVF_NULL) && !(fn->val.type & YVF_EXTERN)))
                parseError(kErrIllegalRedefinition, full.c_str());
        }
        // The symbol becomes a function in the slot it already has, so pcode that names it by
        // index needs no change.
        YvFreeValue(&fn->val);
        fn->val = YvValue{};
        fn->val.type = YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION;
    }
    if (!fn)
        fn = YvSymAppendGlobal(full.c_str(), YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION);
    if (!fn)
        return;
    fn->val.type |= keywordFlag;
    // The index is kept because the pointer may not outlast additions to the symbol table; fn is
    // fetched again with SymAt after the parameters and after the body.
    int fnIndex = iSymIndex(fn);

    int argBase = iSymTop();
    st.iArgBase = argBase;
    int count = parseGaussParameters(argBase);
    st.iArgTop = iSymTop();
    fn = SymAt(fnIndex);
    // w1 holds the number of parameters, which also goes into the signature.
    fn->val.w1 = count;
    setSignature(fn, sCreateFunctionName(full.c_str(), count, nullptr));

    st.fInFunction = true;
    st.iBlockMark = st.iArgTop;
    st.cMaxLocals = 0;
    st.fImplicitGlobals = false;
    st.fImplicitFunctions = true;

    int intAt = 0;
    // The number of locals is not known yet. intAt receives the place of the INT instruction,
    // which is patched after the body.
    int entry = iEmitFunctionEntry(argBase, &intAt);
    GaussState().procedurePops.clear();
    // The main program may have labels open at this point. Putting them aside lets fixGoto resolve
    // the procedure's own gotos alone.
    setLabelsAside();
    iEmit(YVOP_PSH, 0);
    // The one-line form has a single expression as its body and returns its value; the other forms
    // run a statement list up to endp.
    if (kind == YVTK_G_FN) {
        needToken(YVTK_ASSIGN);
        doGaussExpression();
        iEmit(YVOP_RET, 1);
        if (!fMatchToken(YVTK_SEMICOLON))
            needToken(YVTK_SEMICOLON);
    } else {
        if (!fMatchToken(YVTK_SEMICOLON))
            needToken(YVTK_SEMICOLON);
        doGaussStatementList(YVTK_G_ENDP, YVTK_G_ENDP, YVTK_G_ENDP);
        // The list can stop without endp when the source runs out, which is reported as such.
        if (!fMatchToken(YVTK_G_ENDP))
            reportEndOfFile();
        // A body that runs past its last statement leaves through this return.
        iEmit(YVOP_RET, -1);
        fMatchToken(YVTK_SEMICOLON);
    }
    doLineNumber();
    // The order matters: gotos are resolved while the procedure's labels still exist, then these
    // are freed, and only then do the outer labels return.
    fixGoto();
    freeLabels();
    bringLabelsBack();
    // cMaxLocals is now final. With at most 3 locals the entry reserves 3 slots and each recorded
    // pop removes 4: the locals and the slot pushed at the start of the body.
    patchOp(intAt, YVOP_INT, st.cMaxLocals);
    for (int at : GaussState().procedurePops)
        patchOp(at, YVOP_POP, st.cMaxLocals + 1);

    fn = SymAt(fnIndex);
    // Clearing the extern flag marks the function as defined, which also keeps
    // IYvParseGaussAutoload from looking for a file of its name. w2 is the pcode position where it
    // starts.
    fn->val.type &= ~(YVF_EXTERN | YVF_NULL);
    fn->val.w2 = entry;
    // Comes last among the symbol steps because it drops the arguments and may refill their slots.
    settlePendingGlobals(argBase, entry, pendingGlobalsRef());
    st.fInFunction = false;
    st.iArgBase = st.iArgTop = st.iBlockMark = 0;
    st.fImplicitGlobals = true;
}

// ---------------------------------------------------------------- declarations

// Dimensions [r] or [r, c] of declare and let: ints of at least 1.
bool readDimensions(int *rows, int *cols)
{
    *rows = *cols = 0;
    // Without a bracket both sizes stay 0, which callers read as "no dimensions given". "[3]"
    // gives 3 by 1 and "[2,4]" gives 2 by 4.
    if (!fMatchToken(YVTK_LBRACKET))
        return false;
    auto dim = [](int *out) {
        int tok = iNextToken();
        // A token that is not an integer counts as 0 and so fails the same range test. After the
        // error the size is taken as 1, which lets parsing continue.
        long v = tok == YVTK_INTCONST ? std::strtol(SYvScanText(), nullptr, 10) : 0;
        if (v < 1 || v > 0x7fffffff) {
            parseError(kErrDimension, nullptr);
            v = 1;
        }
        *out = static_cast<int>(v);
    };
    dim(rows);
    *cols = 1;
    if (fMatchToken(YVTK_COMMA))
        dim(cols);
    needToken(YVTK_RBRACKET);
    return true;
}

// The value after the assignment operator: a matrix constant (braced or a
// list), or a string for a string declaration.
void readDeclaredValue(YvValue *v, bool isString, int rows, int cols)
{
    // A string declaration whose value is not a string constant goes on to the matrix reader
    // below.
    if (isString && iPeekToken() == YVTK_STRCONST) {
        iNextToken();
        std::string bytes = SStringTokenBytes();
        *v = YvValue{};
        v->type = YVT_STRING;
        // w1 is the length without the closing zero byte: "abc" gives 3, with 4 bytes allocated.
        v->w1 = static_cast<int32_t>(bytes.size());
        v->str = static_cast<char *>(std::malloc(bytes.size() + 1));
        if (v->str)
            std::memcpy(v->str, bytes.c_str(), bytes.size() + 1);
        return;
    }
    if (fMatchToken(YVTK_LBRACE)) {
        vDoGaussMatrixConstant(v, true, rows, cols);
        return;
    }
    vDoGaussMatrixConstant(v, false, rows, cols);
}

// Takes over the contents of *v by plain copy, so the caller must not free them afterwards.
void makeOwnedGlobal(YvSymbol *s, YvValue *v)
{
    uint32_t t = v->type & YVT_MASK;
    // Only these two flags outlive the old value. Losing the extern and null flags is what makes a
    // later declare see the symbol as defined.
    uint32_t flags = s->val.type & (YVF_GLOBAL | YVF_GAUSS_KEYWORD);
    YvFreeValue(&s->val);
    s->val = *v;
    s->val.type = t | flags | YVF_GLOBAL;
    if ((t == YVT_MATRIX && s->val.mat) || t == YVT_STRING)
        s->val.type |= YVF_OWNED;
}

} // namespace

void doGaussExternal()
{
    uint32_t word = YVF_GLOBAL | YVF_EXTERN | YVT_MATRIX;
    int tok = iPeekToken();
    if (tok == YVTK_MATRIX) {
        iNextToken();
    } else if (tok == YVTK_STRING) {
        iNextToken();
        word = YVF_GLOBAL | YVF_EXTERN | YVT_STRING;
    } else if (tok == YVTK_G_PROC || tok == YVTK_G_FN) {
        iNextToken();
        word = YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION;
    } else if (tok == YVTK_G_KEYWORD) {
        iNextToken();
        word = YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION | YVF_GAUSS_KEYWORD;
    } else if (tok == YVTK_IDENT) {
        // A word followed by a name is a type word (any other counts as
        // matrix); else it is the first name.
        iNextToken();
        std::string first = STokenText();
        // In "external foo a, b;" the word foo is followed by a name and is read over as a type.
        // In "external a, b;" a comma follows, so a is itself declared.
        if (iPeekToken() != YVTK_IDENT)
            insertGaussGlobal(first, word, false, nullptr);
    }
    forEachListedName([word](const std::string &name) {
        bool added = false;
        YvSymbol *s = insertGaussGlobal(name, word, (word & YVT_MASK) == YVT_FUNCTION, &added);
        // Only a newly added function gets a parameter count of 0; one that is already known keeps
        // its own.
        if (s && added && (word & YVT_MASK) == YVT_FUNCTION)
            s->val.w1 = 0;
    });
    skipPastSemicolon();
}

// The two forms differ in when the value is set. declare stores it in the symbol during
// compilation and emits no code, while let emits a load and a store that run where the statement
// stands.
void doGaussDeclare(bool isLet)
{
    bool isString = false;
    if (!isLet) {
        int tok = iPeekToken();
        if (tok == YVTK_G_FN || tok == YVTK_G_PROC || tok == YVTK_G_KEYWORD) {
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            skipPastSemicolon();
            return;
        }
        if (tok == YVTK_MATRIX) {
            iNextToken();
        } else if (tok == YVTK_STRING) {
            iNextToken();
            isString = true;
        }
        if (fMatchToken(YVTK_G_EXTERNAL)) {
            // This form only announces names: they become extern symbols without a value.
            uint32_t word = YVF_GLOBAL | YVF_EXTERN | (isString ? YVT_STRING : YVT_MATRIX);
            while (iPeekToken() == YVTK_IDENT || iPeekToken() == YVTK_COMMA) {
                if (iNextToken() == YVTK_IDENT)
                    insertGaussGlobal(STokenText(), word, false, nullptr);
            }
            skipPastSemicolon();
            return;
        }
    } else {
        if (fMatchToken(YVTK_STRING))
            isString = true;
        else
            fMatchToken(YVTK_MATRIX);
    }
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        skipPastSemicolon();
        return;
    }
    std::string name = STokenText();
    int rows = 0, cols = 0;
    readDimensions(&rows, &cols);
    // =, ?=, := and != (the operator token followed by "=").
    int op = 0;
    // The spellings are reduced to three cases: '=' replaces, '?' sets only what is not yet
    // defined, ':' insists on a new name. "!=" may arrive as one token or as two, and both count
    // as '='.
    int tok = iPeekToken();
    if (tok == YVTK_ASSIGN) {
        iNextToken();
        op = '=';
    } else if (tok == YVTK_QUEST || tok == YVTK_COLON || tok == YVTK_G_FACTORIAL) {
        iNextToken();
        needToken(YVTK_ASSIGN);
        op = tok == YVTK_QUEST ? '?' : tok == YVTK_COLON ? ':' : '=';
    } else if (tok == YVTK_NE) {
        iNextToken();
        op = '=';
    } else if (tok == YVTK_EQ) {
        iNextToken();
        op = '=';
    }
    HeldValue v;
    // Without an operator the default depends on the declaration: an empty string, a matrix of
    // zeros when sizes were given ("declare x[2,3];" makes 2 by 3), or else an int.
    if (op) {
        readDeclaredValue(v.get(), isString, rows, cols);
    } else if (isString) {
        v->type = YVT_STRING;
        v->str = static_cast<char *>(std::calloc(1, 1));
    } else if (rows > 0) {
        makeConstantMatrix(v.get(), rows, cols, 0.0);
    } else {
        v->type = YVT_INT;
    }
    if (!fMatchToken(YVTK_SEMICOLON)) {
        v.clear();
        needToken(YVTK_SEMICOLON);
    }

    if (isLet) {
        CompilerState &st = YvCompilerState();
        ExprDesc d;
        // A local or an argument of that name comes before a global, so let inside a procedure
        // assigns to its own variable.
        if (!fLocalOrArgumentReference(name.c_str(), &d, true)) {
            YvSymbol *s = symDefined(0, SGaussName(name).c_str(), iSymTop());
            // A function of that name is not overwritten. Inside a procedure this is an error; at
            // the top level a separate global is appended.
            if (s && fIsFunctionSymbol(s)) {
                if (st.fInFunction) {
                    parseError(kErrClearFunction, name.c_str());
                    return;
                }
                s = YvSymAppendGlobal(SGaussName(name).c_str(), YVF_GLOBAL | YVT_INT);
            }
            if (!s)
                s = insertGaussGlobal(name, YVF_GLOBAL | YVT_INT, false, nullptr);
            if (!s)
                return;
            setGlobalRef(&d, s);
        }
        // An int travels inside the instruction itself. Other values go to the literal table and
        // are loaded by index.
        if ((v->type & YVT_MASK) == YVT_INT) {
            iEmit(YVOP_LTI, v->w1);
        } else {
            v->type |= YVF_CONST;
            YvValue literal = v.release();
            iEmit(YVOP_LIT, iPushLiteralValue(&literal));
        }
        doLvalueRequest(&d, kStore, d.operand);
        GaussState().assignmentSeen = true;
        return;
    }

    std::string full = SGaussName(name);
    YvSymbol *old = symDefined(0, full.c_str(), iSymTop());
    // An extern or null symbol is only a placeholder, so a declaration may fill it without
    // counting as a duplicate.
    bool defined = old && !(old->val.type & (YVF_EXTERN | YVF_NULL));
    if (defined && (op == 0 || op == ':')) {
        parseError(kErrDuplicate, full.c_str());
        return;
    }
    // The value has been parsed all the same, because its tokens had to be read; the existing one
    // stays.
    if (defined && op == '?')
        return;
    // An existing symbol is reused, so code that already refers to its index sees the declared
    // value.
    YvSymbol *s = old ? old : insertGaussGlobal(full, YVF_GLOBAL | YVT_INT, false, nullptr);
    if (!s)
        return;
    YvValue owned = v.release();
    makeOwnedGlobal(s, &owned);
}

// ---------------------------------------------------------------- library index files

namespace {

// Reads one line whole, however long; false at the end of the file.
bool readLine(FILE *f, std::string &line)
{
    // An empty line still returns true, and so does a last line without a newline. Carriage
    // returns are dropped, so files with either line ending read alike.
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (c != '\r')
            line += static_cast<char>(c);
    }
    return any;
}

// A unique entry of dir whose name equals base without regard to case.
std::string uniqueCaseMatch(const std::string &dir, const std::string &base)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::string();
    std::string found;
    int matches = 0;
    // The whole directory is read, as a second match has to rule out the first: with both Foo.src
    // and FOO.src present, the result is empty.
    while (dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, base.c_str()) == 0) {
            found = e->d_name;
            ++matches;
        }
    }
    closedir(d);
    return matches == 1 ? found : std::string();
}

} // namespace

// Opens a file and sets path to where it was found. The exact name is tried first; null means that
// neither it nor a variant in case could be opened.
FILE *GaussOpenSearch(const char *name, const char *ext, std::string &path)
{
    char dst[YV_PATH_SIZE];
    if (FILE *f = YvFileOpenSearch(name, 1, 0, dst, sizeof dst, ext)) {
        path = dst;
        return f;
    }
    // Names arrive lower-cased: on a case-sensitive file system, a unique
    // entry that differs only in case stands for the file.
    std::string target = name;
    if (ext && *ext && !*SFileExtA(name))
        target += ext;
    size_t slash = target.find_last_of('/');
    std::string sub = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::vector<std::string> roots;
    // The roots are tried in this order: the directory of the file being scanned, the current
    // directory, then the include path. The first match that opens wins.
    const char *scanFile = SYvScanFile();
    if (scanFile && *scanFile && target[0] != '/') {
        std::string s = scanFile;
        size_t p = s.find_last_of('/');
        roots.push_back(p == std::string::npos ? "" : s.substr(0, p + 1));
    }
    roots.push_back("");
    std::string inc = YvGetIncludePath();
    size_t i = 0;
    while (i < inc.size()) {
        // Entries are separated by ";" and empty ones are passed over: "a;;b/" gives "a/" and
        // "b/".
        size_t end = inc.find(';', i);
        if (end == std::string::npos)
            end = inc.size();
        std::string r = inc.substr(i, end - i);
        if (!r.empty()) {
            if (r.back() != '/')
                r += '/';
            roots.push_back(r);
        }
        i = end + 1;
    }
    for (const std::string &root : roots) {
        // An absolute name already holds its directory, so no root is put before it.
        std::string dir = target[0] == '/' ? sub : root + sub;
        std::string match = uniqueCaseMatch(dir, base);
        if (match.empty())
            continue;
        std::string candidate = dir + match;
        if (FILE *f = std::fopen(candidate.c_str(), "rb")) {
            path = candidate;
            return f;
        }
    }
    return nullptr;
}

// Reads the index file of each listed library, queues the source files it names as imports and
// enters their symbols as extern. An index that is not found is reported, and the other libraries
// are still read.
void doGaussLibrary()
{
    std::vector<std::string> names;
    forEachListedName([&names](const std::string &name) { names.push_back(name); });
    for (const std::string &name : names) {
        if (name == "gauss")
            continue;
        std::string path;
        std::string file = "yvgauss/lib/" + name + ".lcg";
        FILE *f = GaussOpenSearch(file.c_str(), nullptr, path);
        if (!f) {
            parseError(kErrFileNotFound, file.c_str());
            continue;
        }
        std::string line;
        bool haveFile = false;
        while (readLine(f, line)) {
            if (line.size() < 2 || line.compare(0, 2, "/*") == 0 || line[0] == '*')
                continue;
            // A line that starts in the first column names a source file; indented lines below it
            // list symbols.
            if (line[0] != ' ' && line[0] != '\t') {
                while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                    line.pop_back();
                std::string src = line;
                // A bare file name is taken from yvgauss/src, while one with a drive colon or a
                // leading slash is used as written.
                if (src.find(':') == std::string::npos && src[0] != '/' && src[0] != '\\')
                    src = "yvgauss/src/" + src;
                yvAddImport(src.c_str(), 0, 1);
                haveFile = true;
                continue;
            }
            if (!haveFile)
                continue;
            size_t k = 0;
            while (k < line.size()) {
                while (k < line.size() && !(std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_'))
                    ++k;
                size_t start = k;
                while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_'))
                    ++k;
                if (k == start)
                    break;
                std::string sym = lowerCase(line.substr(start, k - start));
                uint32_t word = YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION;
                // The kind counts only when ":" directly follows the name. "Plot:proc lim:matrix"
                // makes plot an extern function and lim an extern with no type yet.
                if (k < line.size() && line[k] == ':') {
                    size_t ks = ++k;
                    while (k < line.size() && std::isalpha(static_cast<unsigned char>(line[k])))
                        ++k;
                    std::string kindWord = lowerCase(line.substr(ks, k - ks));
                    if (kindWord == "keyword")
                        word |= YVF_GAUSS_KEYWORD;
                    else if (kindWord == "matrix" || kindWord == "string")
                        word = YVF_GLOBAL | YVF_EXTERN;
                }
                bool added = false;
                YvSymbol *s = insertGaussGlobal(sym, word, false, &added);
                if (s && added && (word & YVT_MASK) == YVT_FUNCTION)
                    s->val.w1 = 0;
            }
        }
        std::fclose(f);
    }
    fMatchToken(YVTK_SEMICOLON);
}

// ---------------------------------------------------------------- top level

int IYvParseGauss()
{
    const char *file = YvGetSourceFilename();
    yvParseReset();
    YvCompilerReset();
    if (!FYvScanInit(file))
        return 1;
    setNameSpace("gauss");
    CompilerState &st = YvCompilerState();
    GaussFrontState &g = GaussState();
    // mainLink is the position of the last main statement's jump. The old value is saved so that
    // this file's chain does not disturb one already in progress.
    int savedLink = g.mainLink;
    g.mainLink = -1;
    for (;;) {
        checkSymbolTableSize(0);
        // Set again on each turn, because doProcedure switches the first of these off for its
        // body.
        st.fImplicitGlobals = true;
        st.fImplicitFunctions = true;
        int tok = iNextToken();
        if (tok == YVTK_EOF)
            break;
        switch (tok) {
        case YVTK_G_DECLARE:
            doGaussDeclare(false);
            continue;
        case YVTK_G_EXTERNAL:
            doGaussExternal();
            continue;
        case YVTK_G_PROC:
        case YVTK_G_FN:
        case YVTK_G_KEYWORD:
            doProcedure(tok);
            continue;
        case YVTK_SEMICOLON:
        case YVTK_G_SEMISEMI:
            continue;
        case YVTK_NEW:
            while (iPeekToken() == YVTK_INTCONST || iPeekToken() == YVTK_COMMA)
                iNextToken();
            fMatchToken(YVTK_SEMICOLON);
            // Everything compiled since the start-up goes, main included.
            fixGoto();
            freeLabels();
            if (g.haveInitPos)
                setParsePos(&g.initPos);
            g.mainIndex = -1;
            g.mainLink = -1;
            g.mainEnd = -1;
            g.newPending = true;
            continue;
        default:
            break;
        }
        // The token goes back because doGaussStatement reads its statement from the first token.
        setPeekedToken(tok);
        ParseProgress mark = markParseProgress();
        beginGaussMainStatement();
        doGaussStatement();
        doLineNumber();
        // The target is not known yet, hence the 0. Ending each statement in a jump lets the main
        // program pass over procedures compiled between two statements.
        g.mainLink = iEmit(YVOP_JMP, 0);
        // Guards against a statement that used up no input, which would otherwise be parsed again
        // without end.
        if (!fSkipIfStuck(mark))
            break;
    }
    fixGoto();
    freeLabels();
    // For a prompt piece the last jump stays open and its position is handed to
    // IYvParseInsertGaussPiece, which sets the target. Otherwise it goes to the end of main.
    if (g.promptPiece)
        g.pieceLast = g.mainLink;
    else if (g.mainLink >= 0 && g.mainEnd >= 0)
        patchOp(g.mainLink, YVOP_JMP, g.mainEnd);
    g.mainLink = savedLink;
    setNameSpace(nullptr);
    return YvParseState().cErrors;
}

namespace {

// While this is null, the autoloader treats no name as built in.
YvBuiltinTestFn s_isBuiltin = nullptr;

} // namespace

void YvParseSetBuiltinTest(YvBuiltinTestFn test) { s_isBuiltin = test; }

extern "C" {

// Starts the dialect once; later calls return 1 at once. Returns 0 when the support source is not
// found, has errors or cannot be linked, and initialised then stays false.
int FYvParseInitGauss(const char *initFile, int linkImports)
{
    GaussFrontState &g = GaussState();
    if (g.initialised)
        return 1;
    // A GAUSS program's unit starts here; a GAUSS import brings the support
    // source into a unit of the language's own dialect.
    g.support.compiledAgain = YvIsGaussMode() != 0;
    // The from and to counts bracket what the support source adds: from is the first new index and
    // to is one past the last.
    g.support.symbolFrom = YvGetSymTabCount();
    g.support.codeFrom = iPcodeCount();
    g.support.literalFrom = YvGetLitStackCount();
    // 15 is the longest name, "gauss::println" with 14 characters, plus its closing zero.
    static const char kLibraryFunctions[][15] = {"gauss::print", "gauss::println", "gauss::format", "gauss::hsec"};
    for (const char *name : kLibraryFunctions) {
        if (symDefined(0, name, iSymTop()))
            continue;
        YvSymbol *s = YvSymAppendGlobal(name, YVF_GLOBAL | YVF_EXTERN | YVT_LIBFUNCTION);
        if (s)
            s->val.w1 = -1;
    }
    if (!symDefined(0, "$t1", iSymTop()))
        YvSymAppendGlobal("$t1", YVF_GLOBAL);
    if (initFile) {
        std::string base = initFile;
        if (base.size() > 3 && base.compare(base.size() - 3, 3, ".yv") == 0)
            base.resize(base.size() - 3);
        // The support source is parsed with GAUSS mode off, and the old mode returns before the
        // result is tested, so a failure does not leave it changed.
        int saved = YvIsGaussMode();
        YvSetGaussMode(0);
        int r = IYvParseInsertFile(base.c_str(), 0, 0);
        YvSetGaussMode(saved);
        if (r == -1) {
            std::string text = std::string("Import file not found: ") + initFile;
            YvCompileMessage(text.c_str(), 0);
            return 0;
        }
        if (r != 0)
            return 0;
    }
    // Linking comes before the upper counts are taken, so whatever the support source imports
    // falls inside its range.
    if (linkImports && IYvParseLinkImports())
        return 0;
    YvSetGaussMode(1);
    g.support.symbolTo = YvGetSymTabCount();
    g.support.codeTo = iPcodeCount();
    g.support.literalTo = YvGetLitStackCount();
    getParsePos(&g.initPos);
    g.haveInitPos = true;
    g.initialised = true;
    return 1;
}

// Before start-up the range is 0 to 0, which IYvParseLinkWithAutoload reads as "no support
// source".
void YvParseGaussSupportSymbols(int *from, int *to)
{
    const GaussFrontState &g = GaussState();
    *from = g.initialised ? g.support.symbolFrom : 0;
    *to = g.initialised ? g.support.symbolTo : 0;
}

void YvParseExitGauss(void)
{
    GaussFrontState &g = GaussState();
    g = GaussFrontState{};
    pendingGlobalsRef().clear();
}

// Queues an import for each undefined GAUSS function that the pcode loads. Returns how many were
// queued, 0 when nothing is left to find, or -1 when a name was already tried.
int IYvParseGaussAutoload(void)
{
    int count = 0;
    int n = YvGetSymTabCount();
    int pcount = 0;
    PcodeInstr *pcode = PYvGetPcode(&pcount);
    std::vector<char> loaded(static_cast<size_t>(n), 0);
    // One pass marks the symbols that some instruction loads, so a function that is declared
    // external but not used brings in no file.
    for (int k = 0; k < pcount; ++k)
        if (pcode[k].op == YVOP_LOD && pcode[k].arg >= 0 && pcode[k].arg < n)
            loaded[static_cast<size_t>(pcode[k].arg)] = 1;
    for (int i = 0; i < n; ++i) {
        YvSymbol *s = SymAt(i);
        if (!s->name || !loaded[static_cast<size_t>(i)])
            continue;
        if ((s->val.type & YVT_MASK) != YVT_FUNCTION || !(s->val.type & YVF_EXTERN))
            continue;
        if (std::strncmp(s->name, "gauss::", 7) != 0 || (s_isBuiltin && s_isBuiltin(s->name)))
            continue;
        // Skips the 7 characters of "gauss::", so "gauss::foo" looks for a file named foo.
        std::string name = s->name + 7;
        // A file loaded for this name that did not define it: an error, not
        // another round.
        bool tried = false;
        for (int j = 0; j < YvGetLitStackCount(); ++j) {
            const YvValue *lit = YvGetLitStack() + j;
            if ((lit->type & YVT_MASK) == YVT_IMPORT && lit->str && lowerCase(lit->str) == name)
                tried = true;
        }
        if (tried) {
            reportAtFirstUse(i, "'" + name + "' " + SParseMessage(kErrUndeclared));
            return -1;
        }
        yvAddImport(name.c_str(), 0, 1);
        ++count;
    }
    return count;
}

} // extern "C"

// Returns 0 when linking is complete and 1 on an error.
int IYvParseLinkWithAutoload(void)
{
    if (IYvParseLinkImports() || IYvScanErrors())
        return 1;
    // A loaded file may itself use undefined procedures, so the search repeats. It ends because a
    // name whose import did not define it is an error in the next round.
    for (;;) {
        int supportFrom = 0, supportTo = 0;
        YvParseGaussSupportSymbols(&supportFrom, &supportTo);
        if (!YvIsGaussMode() && supportTo == 0)
            return 0;
        const int added = IYvParseGaussAutoload();
        if (added == 0)
            return 0;
        if (added < 0 || IYvParseLinkImports() || IYvScanErrors())
            return 1;
    }
}

int IYvParseInsertGaussPiece(const char *name, int *entry)
{
    *entry = -1;
    GaussFrontState &g = GaussState();
    const int savedLink = g.mainLink;
    // Makes IYvParseGauss leave the last jump open and record it, instead of sending it to the end
    // of main.
    g.promptPiece = true;
    g.pieceFirst = g.pieceLast = -1;
    g.mainLink = -1;
    const int r = IYvParseInsertFile(name, 0, 1);
    const int first = g.pieceFirst, last = g.pieceLast;
    g.promptPiece = false;
    // Restored before the result is tested, so the error return leaves the main program's chain
    // intact too.
    g.mainLink = savedLink;
    // A file with only procedures or declarations has no first statement: the result is 0 and
    // *entry stays -1.
    if (r != 0 || first < 0)
        return r;
    // The piece runs in a slot of its own, as a typed line does, and ends
    // where the statements' last jump goes.
    *entry = iHere();
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_JMP, first);
    const int end = iHere();
    iEmit(YVOP_POP, 0);
    iEmit(YVOP_EXT, 0);
    if (last >= 0)
        patchOp(last, YVOP_JMP, end);
    return 0;
}
