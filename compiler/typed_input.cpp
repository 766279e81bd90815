// Compiling what a user types at the debugger or interactive prompt: a line
// of statements or expressions in the scope of the stopped function, or
// top-level declarations (functions, classes) added to the running program.
#include <cstring>

#include "compiler/compiler_internal.h"
#include "compiler/gauss_internal.h"
#include "yvcompile.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

// Compiles one expression into a slot of its own; a ";" after it drops the
// slot again, so that only a value left unterminated stays for the caller
// to show.
void doTypedExpression(bool semicolonNeeded)
{
    iEmit(YVOP_PSH, 0);
    const ExprDesc value = doExpression();
    if (fMatchToken(YVTK_SEMICOLON)) {
        settleDroppedValue(value);
        iEmit(YVOP_POP, 0);
    } else if (semicolonNeeded && iPeekToken() != YVTK_EOF)
        needToken(YVTK_SEMICOLON);
}

// Parse errors unwind while a typed text is compiled. A guard puts that
// (and the insert mode) back however the compile ends: an error that ends
// the run (a fatal compile error, an exit through the host's hook) unwinds
// past the compile, and the next text, a program's file among them, must
// still report its errors and read on.
struct JumpOnErrorScope {
    ParseState &ps = YvParseState();
    const int jumped = ps.fJumpOnError, inserted = ps.fInsert;
    JumpOnErrorScope() { ps.fJumpOnError = 1; }
    ~JumpOnErrorScope()
    {
        ps.fJumpOnError = jumped;
        ps.fInsert = inserted;
    }
    JumpOnErrorScope(const JumpOnErrorScope &) = delete;
    JumpOnErrorScope &operator=(const JumpOnErrorScope &) = delete;
};

} // namespace

extern "C" int IYvParseInsertExpression(const char *const *names, int cArgs, int cNames, int firstChar,
                                        int expressionOnly, const YvValue *args)
{
    int count = 0;
    if (!PYvGetPcode(&count))
        return 1;
    if (cArgs < 0 || cNames < cArgs || (cNames > 0 && !names))
        return 1;
    ParseState &ps = YvParseState();
    CompilerState &st = YvCompilerState();
    const bool gauss = YvIsGaussMode() != 0;
    // The temporary of a multiple assignment typed at a debugger stop is a
    // global, made before the globals' top is taken (GAUSS has its own).
    if (expressionOnly && !gauss && !symDefined(0, "$t1", iSymTop())) {
        checkSymbolTableSize(1);
        YvSymAppendGlobal("$t1", YVF_GLOBAL | YVT_INT);
    }
    yvParseReset();
    YvCompilerReset();
    FYvScanInit(YvGetSourceFilename());
    if (firstChar)
        YvUnGetSource(firstChar);

    const int start = iPcodeCount();
    checkSymbolTableSize(cNames);
    const int base = iSymTop();
    for (int i = 0; i < cNames; ++i)
        YvSymAppendGlobal(names[i] ? names[i] : "", 0);
    // In GAUSS the top level (no names in scope) makes its globals as it
    // goes; inside a procedure an unknown name is an error.
    st.fInFunction = !gauss || cNames > 0;
    st.iArgBase = base;
    st.iArgTop = base + cArgs;
    st.iBlockMark = iSymTop();
    const int cLocals = cNames - cArgs;
    st.cMaxLocals = cLocals;
    st.fFrameFixed = expressionOnly != 0;
    // Inside a member function the members of "this" are in scope.
    if (cArgs > 0 && args && names[0] && std::strcmp(names[0], "this") == 0 && YvValType(&args[0]) == YVT_CLASS &&
        args[0].w3 >= 0 && args[0].w3 < base) {
        ps.iCurrentClass = args[0].w3;
        // The running member function lies in the slot below its arguments.
        const YvValue *fn = args - 1;
        const char *dollar = YvValType(fn) == YVT_FUNCTION && fn->sig ? std::strchr(fn->sig, '$') : nullptr;
        if (dollar)
            st.pMember = symDefinedFunctionMember(CurrentClass(), dollar + 1, 1);
    }

    JumpOnErrorScope jumping;
    ps.fInsert = 1;
    if (gauss) {
        setNameSpace("gauss");
        st.fImplicitFunctions = true;
        st.fImplicitGlobals = !st.fInFunction;
    }
    try {
        if (gauss)
            iEmit(YVOP_PSH, 0);
        for (;;) {
            if (iPeekToken() == YVTK_EOF)
                break;
            ParseProgress mark = markParseProgress();
            if (gauss) {
                doGaussStatement();
            } else if (expressionOnly) {
                if (!fMatchToken(YVTK_SEMICOLON))
                    doTypedExpression(false);
            } else if (!fDoTypedStatement()) {
                doTypedExpression(true);
            }
            // The stopped function has slots for its own locals only; the
            // interactive main for its fixed number.
            if (st.cMaxLocals > (expressionOnly ? cLocals : YV_INTERACTIVE_LOCALS))
                parseError(kErrTooManyLocals, nullptr);
            if (!fSkipIfStuck(mark))
                break;
        }
        if (gauss)
            iEmit(YVOP_POP, 0);
        iEmit(YVOP_EXT, 0);
        // A jump goes to a label of the same text only; the stubs of jumps
        // that leave a switch come after the end.
        fixGoto();
    } catch (const YvParseAbort &) { }
    int errors = ps.cErrors + IYvScanErrors();
    if (errors) {
        setPcodeCount(start);
        iEmit(YVOP_EXT, 0);
    }
    if (gauss) {
        setNameSpace(nullptr);
        std::vector<int> &made = pendingGlobalsRef();
        if (errors) {
            made.clear();
            dropSymbols(base);
        } else if (st.fInFunction) {
            settlePendingGlobals(base, start, made);
        }
    } else {
        dropSymbols(base);
    }
    ps.fInsert = 0;
    ps.fJumpOnError = 0;
    ps.iCurrentClass = -1;
    YvCompilerReset();
    return errors;
}

extern "C" int FYvParseTypedInputEndedEarly(void)
{
    // A scan error (a string not closed on its line) is the line's own; a
    // comment still open at the end goes on, as do the parse errors that
    // its end brought.
    const ParseState &ps = YvParseState();
    if (IYvScanErrors() == 0)
        return ps.cErrors > 0 && ps.fFirstErrorAtEnd;
    return fScanEndedInComment() && (ps.cErrors == 0 || ps.fFirstErrorAtEnd);
}

extern "C" int IYvParseInsertText(const char *text)
{
    int count = 0;
    if (!text || !PYvGetPcode(&count))
        return 1;
    ParsePos pos;
    getParsePos(&pos);
    ParseState &ps = YvParseState();
    YvOpenSourceText(text);
    JumpOnErrorScope jumping;
    int errors = 0;
    try {
        errors = IYvParse();
    } catch (const YvParseAbort &) {
        errors = ps.cErrors > 0 ? ps.cErrors : 1;
    }
    errors += IYvScanErrors();
    ps.fJumpOnError = 0;
    YvOpenSourceFile(nullptr);
    if (errors)
        setParsePos(&pos);
    YvCompilerReset();
    return errors;
}
