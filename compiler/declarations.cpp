// Declarations of globals, locals and data members, functions with their
// parameter lists and signatures, and the namespace prefix of names.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "yvscan.h"
#include "yvsource.h"

CompilerState &YvCompilerState()
{
    static CompilerState state;
    return state;
}

void YvCompilerReset()
{
    YvCompilerState() = CompilerState{};
    resetStatementState();
}

namespace {

bool sameConstant(const YvValue &a, const YvValue &b)
{
    if (a.type != b.type)
        return false;
    if ((a.type & YVT_MASK) == YVT_INT)
        return a.w1 == b.w1;
    return a.d == b.d; // a NaN never compares equal
}

bool ownsStorage(const YvValue &v)
{
    if (v.type & YVF_NULL)
        return false;
    uint32_t t = v.type & YVT_MASK;
    return t == YVT_MATRIX || t == YVT_STRING || t == YVT_ARRAY;
}

// Marks content (and, in an array, every element's content) as owned.
void markOwned(YvValue &v)
{
    if (!ownsStorage(v))
        return;
    v.type |= YVF_OWNED;
    if ((v.type & YVT_MASK) == YVT_ARRAY && !(v.type & YVF_ADDRESS) && v.arr)
        for (int i = 0; i < v.w1; ++i)
            markOwned(v.arr[i]);
}

// The value of an enumerator given none: one past the one before, which
// can lie past the int range.
int32_t nextEnumerator(int64_t counter, const char *name)
{
    if (counter > INT32_MAX) {
        parseError(kErrEnumeratorOverflow, name);
        return 0;
    }
    return static_cast<int32_t>(counter);
}

// Declares one global (or static data member) initialised by the constant
// evaluator or by default.
void declareGlobalValue(YvSymbol *s, uint32_t flags, bool reuse, int64_t &enumCounter, int enumMode, const char *name)
{
    int rows = 0, cols = 0;
    bool dims = false;
    if (iPeekToken() == YVTK_LBRACKET) {
        iNextToken();
        rows = iDoIntConstExpression(name, 1);
        needToken(YVTK_RBRACKET);
        if (fMatchToken(YVTK_LBRACKET)) {
            cols = iDoIntConstExpression(name, 1);
            needToken(YVTK_RBRACKET);
        } else {
            parseError(kErrExpected, SYvTokenName(YVTK_LBRACKET));
            cols = 1;
        }
        dims = true;
    }
    bool member = (flags & YVF_MEMBER) != 0;
    bool external = (flags & YVF_EXTERN) != 0;
    HeldValue v;
    if (!fMatchToken(YVTK_ASSIGN)) {
        if (enumMode) {
            v->type = YVT_INT;
            v->w1 = nextEnumerator(enumCounter++, name);
        } else if (external || (member && !(flags & YVF_STATIC))) {
            YvFreeValue(&s->val);
            s->val.type = flags;
            return;
        } else if (dims) {
            makeConstantMatrix(v.get(), rows, cols, 0.0);
        } else {
            v->type = YVT_INT;
        }
    } else {
        vDoConstExpression(v.get());
        if (external) {
            YvFreeValue(&s->val);
            s->val.type = flags;
            parseError(kErrInitExtern, name);
            return;
        }
        if (member && !(flags & YVF_STATIC)) {
            YvFreeValue(&s->val);
            s->val.type = flags;
            parseError(kErrInitStaticOnly, name);
            return;
        }
        int t = static_cast<int>(v->type & YVT_MASK);
        if (enumMode) {
            if (t != YVT_INT) {
                v.clear();
                parseError(kErrMustBeInt, name);
                v->type = YVT_INT;
                v->w1 = nextEnumerator(enumCounter, name);
            }
            enumCounter = static_cast<int64_t>(v->w1) + 1;
        } else if (dims) {
            double fill = 0.0;
            if (t == YVT_INT)
                fill = v->w1;
            else if (t == YVT_DOUBLE)
                fill = v->d;
            v.clear();
            if (t != YVT_INT && t != YVT_DOUBLE)
                parseError(kErrMustBeScalar, name);
            makeConstantMatrix(v.get(), rows, cols, fill);
        }
    }
    v->type = (v->type & (YVT_MASK | YVF_NULL)) | flags;
    // The global owns the content made for it, elements included, so that
    // the run frees it at exit and an assignment frees what it replaces.
    markOwned(*v);
    if (reuse) {
        const bool same = sameConstant(s->val, *v);
        v.clear();
        if (!same)
            parseError(kErrRedefinedConst, name);
        return;
    }
    YvFreeValue(&s->val);
    s->val = v.release();
}

// Parses "(" parameters ")" and enters them as argument symbols at the top;
// a member function gets "this" and "$t0" first.  Returns the count,
// negative -n for "at least n" after "...".
int parseParameters(bool member)
{
    const uint32_t constArg = YVF_ARG | YVF_CONST;
    int bottom = iSymTop();
    int count = 0;
    if (member) {
        symAdd(bottom, "this", constArg);
        symAdd(bottom, "$t0", constArg);
        count = 2;
    }
    needToken(YVTK_LPAREN);
    if (fMatchToken(YVTK_RPAREN))
        return count;
    for (;;) {
        if (fMatchToken(YVTK_ELLIPSIS)) {
            if (count == (member ? 2 : 0))
                parseError(kErrFirstParameter, SYvTokenName(YVTK_ELLIPSIS));
            count = -count;
            break;
        }
        uint32_t word = YVF_ARG;
        if (fMatchToken(YVTK_CONST))
            word |= YVF_CONST;
        fMatchToken(YVTK_DECL);
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            break;
        }
        symAdd(bottom, SYvScanText(), word);
        ++count;
        if (!fMatchToken(YVTK_COMMA))
            break;
    }
    needToken(YVTK_RPAREN);
    return count;
}

std::string shortName(const std::string &name)
{
    size_t p = name.rfind(':');
    return p == std::string::npos ? name : name.substr(p + 1);
}

} // namespace

void setSignature(YvSymbol *fn, const std::string &sig)
{
    // A procedure defined again keeps its text: frames of a stopped run
    // still name their function through it.
    if (fn->val.sig && sig == fn->val.sig)
        return;
    char *copy = static_cast<char *>(std::malloc(sig.size() + 1));
    if (!copy) {
        parseError(kErrOutOfMemory, nullptr);
        return;
    }
    std::memcpy(copy, sig.c_str(), sig.size() + 1);
    std::free(fn->val.sig);
    fn->val.sig = copy;
}

int iParseParameters(bool member) { return parseParameters(member); }

int iEmitFunctionEntry(int argBase, int *intAt)
{
    const char *file = SYvScanFile();
    int entry = iHere();
    iEmit(YVOP_ELF, iStringLiteral(file ? file : ""));
    if (YvIsDebug())
        emitNames(argBase, YvCompilerState().iArgTop);
    doLineNumber();
    *intAt = iEmit(YVOP_INT, 0);
    return entry;
}

int iHandleDecl(int bottom, uint32_t flags, int enumMode)
{
    CompilerState &st = YvCompilerState();
    bool global = (flags & YVF_GLOBAL) != 0;
    bool member = (flags & YVF_MEMBER) != 0;
    if (iPeekToken() == YVTK_SEMICOLON)
        return 0;
    int count = 0;
    int64_t enumCounter = 0;
    do {
        if (enumMode && iPeekToken() == YVTK_RBRACE)
            break;
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            break;
        }
        std::string name = (global && !member) ? getIdentifier(SYvScanText(), true) : STokenText();
        YvSymbol *s = nullptr;
        bool reuse = false;
        if (global && !member && (flags & YVF_CONST) && !(flags & YVF_EXTERN)) {
            YvSymbol *old = symDefined(0, name.c_str(), iGlobalTop());
            int t = old ? static_cast<int>(old->val.type & YVT_MASK) : 0;
            if (old && (old->val.type & YVF_CONST) && (old->val.type & YVF_GLOBAL) &&
                (t == YVT_INT || t == YVT_DOUBLE)) {
                s = old;
                reuse = true;
            }
        }
        if (!global && st.fInFunction && symDefined(st.iArgBase, name.c_str(), st.iArgTop))
            parseError(kErrRedefinedParameter, name.c_str());
        YvSymbol *clash = global && !s ? symDefined(bottom, name.c_str(), iSymTop()) : nullptr;
        int clashKind = clash ? static_cast<int>(clash->val.type & YVT_MASK) : 0;
        if (clashKind == YVT_FUNCTION || clashKind == YVT_CLASS) {
            // The function or class keeps its record: the declaration is read
            // into a record of its own and dropped.
            parseError(kErrDuplicate, name.c_str());
            YvSymbol scratch{};
            scratch.val.type = flags;
            declareGlobalValue(&scratch, flags, false, enumCounter, enumMode, name.c_str());
            YvFreeValue(&scratch.val);
            ++count;
            continue;
        }
        if (!s)
            s = symAdd(bottom, name.c_str(), global ? flags : 0);
        if (!s)
            break;
        if (global) {
            declareGlobalValue(s, flags, reuse, enumCounter, enumMode, name.c_str());
        } else {
            int index = iSymIndex(s) - st.iArgTop;
            if (index + 1 > st.cMaxLocals)
                st.cMaxLocals = index + 1;
            if (fMatchToken(YVTK_ASSIGN)) {
                ExprDesc r;
                doQuestion(&r);
                doRvalue(&r);
                iEmit(YVOP_SBP, index);
            }
        }
        ++count;
    } while (fMatchToken(YVTK_COMMA));
    return count;
}

std::string sCreateFunctionName(const char *name, int count, const char *libText)
{
    const CompilerState &st = YvCompilerState();
    std::string sig;
    int n = count < 0 ? -count : count;
    for (int i = 0; i < n && st.iArgBase + i < iSymTop(); ++i)
        sig += (SymAt(st.iArgBase + i)->val.type & YVF_CONST) ? 'c' : ' ';
    sig += '$';
    sig += name;
    if (libText && *libText) {
        sig += '@';
        sig += libText;
    }
    return sig;
}

std::string getIdentifier(const char *text, bool useNamespace)
{
    const std::string &ns = YvParseState().sNamespace;
    if (useNamespace && !ns.empty())
        return ns + "::" + text;
    return text;
}

void setNameSpace(const char *name)
{
    std::string &ns = YvParseState().sNamespace;
    if (!name) {
        ns.clear();
        return;
    }
    if (!*name) {
        parseError(kErrEmptyNamespace, nullptr);
        return;
    }
    ns = name;
}

void emitNames(int from, int to)
{
    if (!YvIsDebug())
        return;
    for (int i = from; i < to; ++i) {
        const char *name = SymAt(i)->name;
        if (name)
            iEmit(YVOP_ELT, iStringLiteral(name));
    }
}

namespace {

// The record of a function that is not a member, for a declaration or a
// definition of name: the function declared before, or a new declared-only
// record; known tells which. Null when no record could be made.
YvSymbol *functionRecord(const std::string &name, uint32_t flags, bool &known)
{
    known = false;
    YvSymbol *old = symDefined(0, name.c_str(), iGlobalTop());
    if (old && (old->val.type & YVT_MASK) == YVT_LIBFUNCTION) {
        // A built-in the prompt's program was linked with: a function of
        // the name takes its place, as in a file it does before the link.
        // The signature text is the registry's.
        old->val.type = (old->val.type & ~YVT_MASK) | YVF_EXTERN | YVT_FUNCTION;
        old->val.w1 = old->val.w2 = 0;
        old->val.sig = nullptr;
        old->val.fn = nullptr;
    }
    if (old && (old->val.type & YVT_MASK) == YVT_FUNCTION) {
        known = true;
        return old;
    }
    const uint32_t word =
        YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION | (flags & (YVF_STATIC | YVF_UNIT_STATIC | YVF_GAUSS_KEYWORD));
    YvSymbol *fn = nullptr;
    if (old && !(old->val.type & YVF_EXTERN)) {
        // The name holds a class or a variable: its value must survive,
        // so the function is compiled into a record without a name.
        parseError(kErrDuplicate, name.c_str());
        fn = YvSymAppendGlobal("", word);
    } else if (!old && iGlobalTop() == iSymTop()) {
        fn = symAddNew(name.c_str(), word); // the whole table was searched
    } else {
        fn = symAdd(0, name.c_str(), word);
    }
    if (fn)
        fn->val.w1 = 0;
    return fn;
}

// Checks the parameters (their count and signature sig) of a function
// declared before against the earlier ones.
void checkParameters(const YvSymbol *fn, bool known, bool member, const std::string &name, int count,
                     const std::string &sig)
{
    if (!known)
        return;
    bool anyCount = (fn->val.type & YVF_EXTERN) && fn->val.w1 == 0 && !member;
    if (!anyCount && fn->val.w1 != count) {
        parseError(kErrRedefinedCount, name.c_str());
    } else if (!anyCount && fn->val.sig) {
        const char *old = fn->val.sig;
        int n = count < 0 ? -count : count;
        if (std::strncmp(old, sig.c_str(), static_cast<size_t>(n)) != 0)
            parseError(kErrRedefinedQualifier, name.c_str());
    }
}

// The count and signature become the record's unless it holds a definition.
void storeParameters(YvSymbol *fn, bool known, int count, const std::string &sig)
{
    if (!known || !fn->val.sig || (fn->val.type & YVF_EXTERN)) {
        fn->val.w1 = count;
        setSignature(fn, sig);
    }
}

} // namespace

bool declareFunctionLine()
{
    ParseState &ps = YvParseState();
    if (ps.iPeekedToken || ps.fParseStopped || ps.fJumpOnError)
        return false;
    ScanDeclarationLine line;
    if (!ScanTakeDeclarationLine(line))
        return false;
    ps.cTokensScanned += static_cast<unsigned long long>(line.tokens);
    // A name new to the table: its record is completed when first reached.
    if (ps.sNamespace.empty() && iGlobalTop() == iSymTop() &&
        symDeclareFunctionLater(line.name, line.qualifiers, line.count))
        return true;
    // What doRegularFunction does with the same line, read token by token.
    const std::string name = getIdentifier(line.name, true);
    bool known = false;
    YvSymbol *fn = functionRecord(name, YVF_EXTERN, known);
    if (!fn)
        return true;
    std::string sig = line.qualifiers;
    sig += '$';
    sig += name;
    checkParameters(fn, known, false, name, line.count, sig);
    storeParameters(fn, known, line.count, sig);
    return true;
}

void doRegularFunction(const std::string &name, uint32_t flags, YvSymbol *member, const char *libText, int)
{
    CompilerState &st = YvCompilerState();
    YvSymbol *fn = member;
    bool known = member != nullptr;
    if (!fn) {
        fn = functionRecord(name, flags, known);
        if (!fn)
            return;
    }
    const int fnIndex = member ? -1 : iSymIndex(fn);

    int argBase = iSymTop();
    st.iArgBase = argBase;
    int count = parseParameters(member != nullptr);
    st.iArgTop = iSymTop();
    std::string sig = sCreateFunctionName(member ? member->name : name.c_str(), count, libText);
    checkParameters(fn, known, member != nullptr, name, count, sig);
    bool declareOnly = iPeekToken() != YVTK_LBRACE;
    storeParameters(fn, known, count, sig);
    if (declareOnly) {
        if (member)
            parseError(kErrBodyExpected, name.c_str());
        fMatchToken(YVTK_SEMICOLON);
        dropSymbols(argBase);
        st.iArgBase = st.iArgTop = 0;
        return;
    }
    iNextToken(); // "{"
    if (known && !(fn->val.type & YVF_EXTERN))
        parseError(member ? kErrMemberDefined : kErrDuplicate, name.c_str());

    const YvSymbol *cls = CurrentClass();
    std::string shortFn = shortName(name);
    st.fConstructor = member && cls && shortFn == shortName(cls->name);
    st.fDestructor = member && !shortFn.empty() && shortFn[0] == '~';
    st.fInteractiveMain = !member && YvIsInteractive() && name == "main";
    st.fStaticMember = member && (member->val.type & YVF_STATIC);
    st.pMember = member;
    st.fInFunction = true;
    st.iBlockMark = st.iArgTop;
    st.cMaxLocals = 0;
    resetStatementState();

    int intAt = 0;
    int entry = iEmitFunctionEntry(argBase, &intAt);
    iEmit(YVOP_PSH, 0);
    doCompoundStatement();
    if (st.fConstructor)
        iEmit(YVOP_LAP, 0);
    if (st.fInteractiveMain) {
        PcodeInstr *last = PcodeAt(iPcodeCount() - 1);
        if (YvIsDebug() && last && last->op == YVOP_ELT)
            setPcodeCount(iPcodeCount() - 1);
        iEmit(YVOP_EXT, 0);
    }
    iEmit(YVOP_RET, st.fConstructor ? 1 : 0);
    doLineNumber();
    fixGoto();
    freeLabels();
    patchOp(intAt, YVOP_INT, st.fInteractiveMain ? 200 : st.cMaxLocals);

    // The table may have been written while compiling the body; reach the
    // function's record again through its index.
    if (!member)
        fn = SymAt(fnIndex);
    fn->val.type &= ~YVF_EXTERN;
    fn->val.w2 = entry;
    dropSymbols(argBase);
    st.fInFunction = false;
    st.iArgBase = st.iArgTop = st.iBlockMark = 0;
    st.fConstructor = st.fDestructor = st.fInteractiveMain = st.fStaticMember = false;
    st.pMember = nullptr;
}
