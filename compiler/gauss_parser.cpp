// The GAUSS dialect's statements and top level: loose statements gathered
// into a synthesized main, procedures, declarations, control statements, the
// print command, library index files and the dialect's start-up.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "image/keywords.h"
#include "image/operator_classes.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvscan.h"
#include "yvsource.h"

GaussFrontState &GaussState()
{
    static GaussFrontState state;
    return state;
}

std::string SGaussName(const std::string &name)
{
    if (name.find(':') != std::string::npos)
        return name;
    std::string n = "gauss::";
    for (char c : name)
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

namespace {

// Globals made while a procedure is compiled sit above its arguments and
// locals until the procedure ends; then they move below them.
std::vector<int> s_pendingGlobals;

bool isFunctionWord(uint32_t w)
{
    int t = static_cast<int>(w & YVT_MASK);
    return t == YVT_FUNCTION || t == YVT_LIBFUNCTION;
}

} // namespace

YvSymbol *insertGaussGlobal(const std::string &name, uint32_t word, bool checkFunction, bool *added)
{
    std::string full = name;
    if (full.find(':') == std::string::npos && full[0] != '$')
        full = SGaussName(full);
    if (added)
        *added = false;
    if (YvSymbol *s = symDefined(0, full.c_str(), iSymTop())) {
        if ((s->val.type & YVF_GLOBAL) || !YvCompilerState().fInFunction) {
            if (checkFunction && isFunctionWord(word) && !isFunctionWord(s->val.type))
                parseError(kErrIllegalRedefinition, full.c_str());
            return s;
        }
    }
    YvSymbol *s = YvSymAppendGlobal(full.c_str(), word);
    if (!s)
        return nullptr;
    if (added)
        *added = true;
    if (YvCompilerState().fInFunction)
        s_pendingGlobals.push_back(iSymIndex(s));
    return s;
}

void loadGaussSupport(const char *name)
{
    YvSymbol *s = symDefined(0, name, iSymTop());
    if (!s) {
        // Reported at every warning level: the compilation stops here.
        parseError(kWarnUndeclaredGlobal, name);
        fatalCompileError();
    }
    iEmit(YVOP_LOD, iSymIndex(s));
}

namespace {

// ---------------------------------------------------------------- main's pieces

void beginMainStatement()
{
    GaussFrontState &g = GaussState();
    if (g.mainIndex < 0 && !g.promptPiece) {
        YvSymbol *m = YvSymAppendGlobal("main", YVF_GLOBAL | YVT_FUNCTION);
        if (!m)
            return;
        g.mainIndex = iSymIndex(m);
        m->val.w1 = 0;
        char *sig = static_cast<char *>(std::malloc(6));
        if (sig)
            std::memcpy(sig, "$main", 6);
        m->val.sig = sig;
        m->val.w2 = iHere();
        const char *file = SYvScanFile();
        iEmit(YVOP_ELF, iStringLiteral(file ? file : ""));
        doLineNumberNoFold();
        iEmit(YVOP_INT, 0);
        iEmit(YVOP_PSH, 0);
        g.mainLink = iEmit(YVOP_JMP, 0);
        g.mainEnd = iHere();
        iEmit(YVOP_NUM, 0);
        iEmit(YVOP_RET, 0);
    }
    if (g.mainLink >= 0) {
        if (g.mainLink == iPcodeCount() - 1)
            setPcodeCount(g.mainLink);
        else
            patchOp(g.mainLink, YVOP_JMP, iHere());
        g.mainLink = -1;
    } else if (g.promptPiece) {
        const int here = iHere();
        if (g.pieceFirst < 0)
            g.pieceFirst = here;
    } else {
        // Main was closed by an earlier file: this piece is reached from
        // nowhere; it still compiles.
        iHere();
    }
    if (g.newPending) {
        g.newPending = false;
        YvSymbol *fn = symDefined(0, "gauss::__new__", iSymTop());
        if (!fn)
            fn = insertGaussGlobal("gauss::__new__", YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION, false, nullptr);
        iEmit(YVOP_LOD, iSymIndex(fn));
        iEmit(YVOP_CAL, 0);
    }
}

void endStatement()
{
    if (!fMatchToken(YVTK_SEMICOLON) && !fMatchToken(YVTK_G_SEMISEMI))
        needToken(YVTK_SEMICOLON);
}

// ---------------------------------------------------------------- statements

void warnEmptyBody(int end)
{
    if (iPeekToken() == YVTK_SEMICOLON) {
        iNextToken();
        if (iPeekToken() == end)
            parseWarning(kWarnEmptyStatement, nullptr);
    }
}

// The body of a loop up to its closing word end, then the jump back to
// continueTo; break and continue inside it reach exitChain and continueTo.
// False when the loop could not be opened (too many are open): the caller
// lands exitChain then.
bool compileLoopBody(int exitChain, int continueTo, int end)
{
    bool pushed = pushLoop(exitChain, continueTo);
    warnEmptyBody(end);
    doGaussStatementList(end, end, end);
    if (!fMatchToken(end))
        reportEndOfFile();
    iEmit(YVOP_JMP, continueTo);
    popLoop(pushed);
    return pushed;
}

void doIf()
{
    doGaussTest();
    endStatement();
    doLineNumber();
    int toNext = iEmit(YVOP_JMF, 0);
    int toEnd = 0;
    doGaussStatementList(YVTK_G_ELSEIF, YVTK_ELSE, YVTK_G_ENDIF);
    for (;;) {
        int tok = iNextToken();
        if (tok == YVTK_G_ELSEIF) {
            toEnd = iEmit(YVOP_JMP, toEnd);
            landChain(toNext);
            doGaussTest();
            endStatement();
            doLineNumber();
            toNext = iEmit(YVOP_JMF, 0);
            doGaussStatementList(YVTK_G_ELSEIF, YVTK_ELSE, YVTK_G_ENDIF);
        } else if (tok == YVTK_ELSE) {
            toEnd = iEmit(YVOP_JMP, toEnd);
            landChain(toNext);
            toNext = 0;
            fMatchToken(YVTK_SEMICOLON);
            doGaussStatementList(YVTK_G_ENDIF, YVTK_G_ENDIF, YVTK_G_ENDIF);
        } else {
            if (tok != YVTK_G_ENDIF) {
                reportEndOfFile();
                setPeekedToken(tok);
            }
            break;
        }
    }
    landChain(toNext);
    landChain(toEnd);
    endStatement();
}

void doDo()
{
    int tok = iNextToken();
    if (tok != YVTK_WHILE && tok != YVTK_G_UNTIL) {
        parseError(kErrExpected, SYvTokenName(YVTK_WHILE));
        setPeekedToken(tok);
    }
    int top = iHere();
    doGaussTest();
    int exit = iEmit(tok == YVTK_G_UNTIL ? YVOP_JMT : YVOP_JMF, 0);
    endStatement();
    doLineNumber();
    if (!compileLoopBody(exit, top, YVTK_G_ENDO))
        landChain(exit);
    endStatement();
}

// A variable of a for loop: a new global at top level, else a new local.
ExprDesc forVariable(const std::string &name)
{
    ExprDesc d;
    if (!YvCompilerState().fInFunction) {
        if (YvSymbol *s = YvSymAppendGlobal(SGaussName(name).c_str(), YVF_GLOBAL | YVT_INT))
            setGlobalRef(&d, s);
        return d;
    }
    if (YvSymbol *s = symAdd(iSymTop(), name.c_str(), 0))
        setAddedLocalRef(&d, s);
    return d;
}

void load(ExprDesc d) { doLvalueRequest(&d, kLoad, d.operand); }
void store(ExprDesc d) { doLvalueRequest(&d, kStore, d.operand); }

void forBound(const ExprDesc &target)
{
    ExprDesc e;
    doGaussAssignment(&e);
    doRvalue(&e);
    iEmit(YVOP_OPR, YVTK_INT);
    store(target);
}

// Compares the two operands below the loop's direction (loaded last, true
// when the step is positive): whenUp for a loop that counts up, else whenDown.
void compareByDirection(int whenUp, int whenDown)
{
    int up = iEmit(YVOP_JMT, 0);
    iEmit(YVOP_POP, 0);
    iEmit(YVOP_OPR, whenDown);
    int joined = iEmit(YVOP_JMP, 0);
    landChain(up);
    iEmit(YVOP_POP, 0);
    iEmit(YVOP_OPR, whenUp);
    landChain(joined);
}

// for i (start, stop, step): the counter is an int; a step that would carry
// it past the stop (or past the int range) ends the loop before it is taken.
void doForLoop()
{
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = STokenText();
    ExprDesc i = forVariable(name);
    int counterIndex = i.symbol ? iSymIndex(i.symbol) : -1;
    ExprDesc tst = forVariable(name + "$tst");
    ExprDesc dir = forVariable(name + "$dir");
    ExprDesc inc = forVariable(name + "$inc");
    int hidden[3] = {tst.symbol ? iSymIndex(tst.symbol) : -1, dir.symbol ? iSymIndex(dir.symbol) : -1,
                     inc.symbol ? iSymIndex(inc.symbol) : -1};
    needToken(YVTK_LPAREN);
    {
        forBound(i);
        needToken(YVTK_COMMA);
        forBound(tst);
        needToken(YVTK_COMMA);
        forBound(inc);
        needToken(YVTK_RPAREN);
    }
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_OPR, YVTK_GT);
    store(dir);
    load(inc);
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_OPR, YVTK_EQ);
    int toExit = iEmit(YVOP_JMT, 0);
    endStatement();
    int toTest = iEmit(YVOP_JMP, 0);
    int next = iHere();
    // The room left to the stop, in doubles, against the step.
    load(tst);
    iEmit(YVOP_OPR, YVTK_INT2DBL);
    iEmit(YVOP_PSH, 0);
    load(i);
    iEmit(YVOP_OPR, YVTK_MINUS);
    iEmit(YVOP_PSH, 0);
    load(inc);
    iEmit(YVOP_PSH, 0);
    load(dir);
    compareByDirection(YVTK_LT, YVTK_GT);
    toExit = iEmit(YVOP_JMT, toExit);
    load(i);
    iEmit(YVOP_PSH, 0);
    load(inc);
    iEmit(YVOP_OPR, YVTK_PLUS);
    store(i);
    landChain(toTest);
    load(i);
    iEmit(YVOP_PSH, 0);
    load(tst);
    iEmit(YVOP_PSH, 0);
    load(dir);
    compareByDirection(YVTK_LE, YVTK_GE);
    // The for line is marked after the test, which the bounds and the step
    // run on into: a stop before each test, and an error in the bounds, are
    // placed on the for line.
    doLineNumber();
    int toBody = iEmit(YVOP_JMT, 0);
    toExit = iEmit(YVOP_JMP, toExit);
    landChain(toBody);
    compileLoopBody(0, next, YVTK_G_ENDFOR);
    landChain(toExit);
    endStatement();
    // The counter is not known after the loop (the debugger still shows it
    // under a "-" while no other loop's counter has that name); the hidden
    // variables go nameless, so that a later loop's are not duplicates.
    if (counterIndex >= 0) {
        std::string shown = "-" + std::string(SymAt(counterIndex)->name ? SymAt(counterIndex)->name : "");
        bool show = YvIsDebug() && !symDefined(0, shown.c_str(), iSymTop());
        symRename(counterIndex, show ? shown.c_str() : nullptr);
    }
    for (int h : hidden)
        if (h >= 0)
            symRename(h, nullptr);
}

// "(e1, e2, ...)" where "(" follows: each expression pushed (PSH 0 first).
// Returns how many; none without the parentheses.
int pushArgumentList()
{
    int n = 0;
    if (!fMatchToken(YVTK_LPAREN) || fMatchToken(YVTK_RPAREN))
        return 0;
    do {
        iEmit(YVOP_PSH, 0);
        doGaussExpression();
        ++n;
    } while (fMatchToken(YVTK_COMMA));
    needToken(YVTK_RPAREN);
    return n;
}

void doGoto()
{
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = STokenText();
    pushArgumentList();
    noteGotoJump(name.c_str(), iEmit(YVOP_JMP, 0));
    endStatement();
}

void doGosub()
{
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = STokenText();
    int l1 = iEmit(YVOP_JMP, 0);
    int l2 = iEmit(YVOP_JMP, 0);
    landChain(l1);
    iEmit(YVOP_LIP, -1);
    iEmit(YVOP_PSH, 0);
    pushArgumentList();
    noteGotoJump(name.c_str(), iEmit(YVOP_JMP, 0));
    landChain(l2);
    endStatement();
}

void doReturnStatement()
{
    iEmit(YVOP_POP, 0);
    iEmit(YVOP_JST, -pushArgumentList());
    endStatement();
}

void doPop()
{
    // A line typed at a prompt runs on the stopped code's stack, where it
    // pushed nothing to pop.
    if (YvParseState().fInsert) {
        parseError(kErrOutOfPlace, SYvTokenName(YVTK_G_POP));
        return;
    }
    if (atTopLevel() && iPeekToken() == YVTK_IDENT) {
        std::string name = STokenText();
        if (!symDefined(0, SGaussName(name).c_str(), iSymTop()))
            insertGaussGlobal(name, YVF_GLOBAL | YVT_INT, false, nullptr);
    }
    ExprDesc d;
    doGaussUnary(&d);
    needLvalueOf(&d);
    store(d);
    // The operand is 1 + the function's locals, which places its work slot:
    // the run checks that the pop takes a slot above it and above the
    // innermost subroutine's address (main has no locals; a procedure's
    // pops are patched when its count is known).
    const int at = iEmit(YVOP_POP, 1);
    if (!atTopLevel())
        GaussState().procedurePops.push_back(at);
    endStatement();
}

void doRetp()
{
    if (atTopLevel())
        parseError(kErrOutOfPlace, SYvTokenName(YVTK_G_RETP));
    int n = 0;
    if (fMatchToken(YVTK_LPAREN) && !fMatchToken(YVTK_RPAREN)) {
        // Several values leave as an array of them, each one element of
        // it: a string array among them stays whole.
        do {
            if (n > 0)
                iEmit(YVOP_PSH, 0);
            doGaussExpression();
            if (n > 0 || iPeekToken() == YVTK_COMMA)
                iEmit(YVOP_OPR, kOpWrapArray);
            if (n > 0)
                iEmit(YVOP_OPR, YVTK_TILDE);
            ++n;
        } while (fMatchToken(YVTK_COMMA));
        needToken(YVTK_RPAREN);
    }
    doLineNumber();
    iEmit(YVOP_RET, n == 0 ? -1 : 1);
    endStatement();
}

void doLocal()
{
    CompilerState &st = YvCompilerState();
    if (atTopLevel()) {
        parseError(kErrOutOfPlace, SYvTokenName(YVTK_G_LOCAL));
        while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF)
            iNextToken();
        endStatement();
        return;
    }
    do {
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            break;
        }
        std::string name = STokenText();
        uint32_t word = 0;
        if (fMatchToken(YVTK_COLON)) {
            int kind = iNextToken();
            if (kind == YVTK_G_PROC || kind == YVTK_G_FN)
                word = YVT_FUNCTION;
            else if (kind == YVTK_G_KEYWORD)
                word = YVT_FUNCTION | YVF_GAUSS_KEYWORD;
        }
        YvSymbol *old = symDefined(st.iArgBase, name.c_str(), iSymTop());
        if (old && !(old->val.type & YVF_GLOBAL)) {
            if (word && (old->val.type & YVT_MASK) != (word & YVT_MASK))
                parseWarning(kWarnDuplicate, name.c_str());
            continue;
        }
        YvSymbol *s = symAdd(iSymTop(), name.c_str(), word);
        if (s) {
            int index = iSymIndex(s) - st.iArgTop;
            if (index + 1 > st.cMaxLocals)
                st.cMaxLocals = index + 1;
            // The debugger knows the local by its name from here on.
            emitNames(iSymIndex(s), iSymIndex(s) + 1);
        }
    } while (fMatchToken(YVTK_COMMA));
    endStatement();
}

// An expression statement: printed unless it assigned or defined a label.
void doCommandLine(int first)
{
    if (first)
        setPeekedToken(first);
    GaussFrontState &g = GaussState();
    g.assignmentSeen = false;
    CompilerState &st = YvCompilerState();
    st.fLabelAllowed = true;
    st.fLabelRead = false;
    ExprDesc d;
    doGaussAssignment(&d);
    doRvalue(&d);
    st.fLabelAllowed = false;
    if (g.assignmentSeen || st.fLabelRead) {
        endStatement();
        return;
    }
    if (fMatchToken(YVTK_G_SEMISEMI)) {
        iEmit(YVOP_FNI, YVFN_GAUSS_PRINT);
        return;
    }
    iEmit(YVOP_FNI, YVFN_GAUSS_PRINT_LINE);
    needToken(YVTK_SEMICOLON);
}

// A keyword procedure called as a statement: the rest of the line is its
// string argument.
bool doKeywordCall(const std::string &name)
{
    YvSymbol *s = symDefined(0, SGaussName(name).c_str(), iSymTop());
    if (!s || !(s->val.type & YVF_GAUSS_KEYWORD))
        return false;
    iEmit(YVOP_LOD, iSymIndex(s));
    iEmit(YVOP_PSH, 0);
    IYvScanUnquotedString(0, 1, nullptr);
    std::string text = SStringTokenBytes();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // "^name" passes the value of the variable name instead of the text.
    if (text.size() > 1 && text[0] == '^' && text.find(' ') == std::string::npos)
        loadGaussVariable(text.substr(1));
    else
        iEmit(YVOP_LIT, iStringLiteral(text));
    iEmit(YVOP_CAL, 1);
    endStatement();
    return true;
}

// Options after "-": one text of "/" and each name, lower-cased.
std::string readOptions()
{
    std::string options;
    while (fMatchToken(YVTK_MINUS)) {
        int t = iNextToken();
        options += '/';
        options += t == YVTK_LE ? std::string("le") : STokenText();
    }
    for (char &c : options)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return options;
}

// Loads a command's built-in: from its symbol when declared, else by name.
void loadCommandFunction(const char *name)
{
    YvSymbol *s = symDefined(0, name, iSymTop());
    if (!s) {
        s = insertGaussGlobal(name, YVF_GLOBAL | YVF_EXTERN | YVT_FUNCTION, false, nullptr);
        if (s)
            s->val.w1 = 0;
    }
    iEmit(YVOP_LOD, s ? iSymIndex(s) : 0);
}

// dlibrary [-a] lib1, lib2;  the names each followed by ";" in one string.
void doDlibrary()
{
    loadCommandFunction("gauss::dlibrary");
    std::string options = readOptions();
    std::string names;
    // A name is the token read and what directly follows it up to a blank
    // or ",": paths and extensions included.
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF) {
        if (fMatchToken(YVTK_COMMA))
            continue;
        iNextToken();
        IYvScanExtendUnquotedString(',');
        std::string name = SYvScanText();
        bool endsStatement = !name.empty() && name.back() == ';';
        if (endsStatement)
            name.pop_back();
        if (!name.empty())
            names += name + ";";
        if (endsStatement) {
            setPeekedToken(YVTK_SEMICOLON);
            break;
        }
    }
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(options));
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(names));
    iEmit(YVOP_CAL, 2);
    endStatement();
}

// dllcall [-opts] name(args);  plain variables are passed by reference: a
// scalar becomes a 1 x 1 matrix stored back first, so the library writes
// into the variable.
void doDllcall()
{
    loadCommandFunction("gauss::dllcall");
    // The function's name keeps its case.
    int saved = YvIsCaseInsensitive();
    YvSetCaseInsensitive(0);
    std::string options = readOptions();
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(options));
    int t = iNextToken();
    YvSetCaseInsensitive(saved);
    std::string fn = t == YVTK_IDENT ? STokenText() : std::string();
    if (fn.empty())
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(fn));
    int argc = 2;
    if (fMatchToken(YVTK_LPAREN) && !fMatchToken(YVTK_RPAREN)) {
        do {
            iEmit(YVOP_PSH, 0);
            ExprDesc a;
            doGaussAssignment(&a);
            doRvalue(&a);
            PcodeInstr *last = PcodeAt(iPcodeCount() - 1);
            if (last) {
                int op = static_cast<int>(last->op), operand = last->arg;
                int store = op == YVOP_LAP || op == YVOP_PAP ? YVOP_SAP
                    : op == YVOP_LBP || op == YVOP_PBP       ? YVOP_SBP
                    : op == YVOP_LOD                         ? YVOP_STO
                                                             : 0;
                if (store) {
                    iEmit(YVOP_OPR, 173);
                    iEmit(store, operand);
                }
            }
            ++argc;
        } while (fMatchToken(YVTK_COMMA));
        needToken(YVTK_RPAREN);
    }
    iEmit(YVOP_CAL, argc);
    endStatement();
}

// Words whose statement up to ";" compiles to nothing.
bool skippedCommand(const std::string &word)
{
    static const char kSkipped[][9] = {"datalist", "debug", "delete",  "disable", "ed",    "edit", "enable",
                                       "graph",    "lib",   "loadf",   "loadk",   "loadp", "msym", "ndpclex",
                                       "prcsn",    "run",   "saveall", "trace",   "use"};
    for (const char *s : kSkipped)
        if (word == s)
            return true;
    return false;
}

} // namespace

bool doGaussStatement()
{
    NestingGuard guard;
    if (guard.stopped())
        return false;
    int tok = iNextToken();
    switch (tok) {
    case YVTK_SEMICOLON:
    case YVTK_G_SEMISEMI:
        return false;
    case YVTK_IF:
        doIf();
        return false;
    case YVTK_DO:
        doDo();
        return false;
    case YVTK_FOR:
        doForLoop();
        return false;
    case YVTK_BREAK:
        compileBreak();
        endStatement();
        return false;
    case YVTK_CONTINUE:
        compileContinue();
        endStatement();
        return false;
    case YVTK_GOTO:
        doGoto();
        return false;
    case YVTK_G_GOSUB:
        doGosub();
        return false;
    case YVTK_RETURN:
        doReturnStatement();
        return false;
    case YVTK_G_POP:
        doPop();
        return false;
    case YVTK_G_RETP:
        doRetp();
        return false;
    case YVTK_G_CALL:
        settleDroppedValue(doGaussExpression());
        endStatement();
        return false;
    case YVTK_G_LOCAL:
        doLocal();
        return false;
    case YVTK_G_LET:
        doGaussDeclare(true);
        return false;
    case YVTK_G_DECLARE:
        doGaussDeclare(false);
        return false;
    case YVTK_G_EXTERNAL:
        doGaussExternal();
        return false;
    case YVTK_LBRACE:
        if (iPeekToken() == YVTK_IDENT) {
            doGaussMultipleAssignmentStatement();
            endStatement();
            return false;
        }
        {
            // The token after "{" is read: the constant is compiled here and
            // the expression goes on from it.
            YvValue m{};
            vDoGaussMatrixConstant(&m, true, 0, 0);
            setGaussPendingLiteral(iPushLiteralValue(&m));
        }
        doCommandLine(0);
        return true;
    case YVTK_STRCONST:
        setGaussPendingLiteral(iStringLiteral(SStringTokenBytes()));
        doCommandLine(0);
        return true;
    case YVTK_QUEST:
        doGaussPrintCommand(true);
        return true;
    case YVTK_G_DOLLAR:
    case YVTK_DIV:
        // "$s;" and "/rd x;" are print statements.
        setPeekedToken(tok);
        doGaussPrintCommand(true);
        return true;
    case YVTK_IDENT: {
        std::string word = STokenText();
        int code = iGaussCommandCode(word.c_str());
        if (code == 34) {
            doGaussPrintCommand(true);
            return true;
        }
        if (code == 19) {
            doGaussLibrary();
            return false;
        }
        if (code == 9) {
            doDlibrary();
            return false;
        }
        if (code == 10) {
            doDllcall();
            return false;
        }
        if (doGaussCommand(code))
            return false;
        if (skippedCommand(word)) {
            while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF)
                iNextToken();
            endStatement();
            return false;
        }
        if (doKeywordCall(word))
            return false;
        doCommandLine(tok);
        return true;
    }
    case YVTK_EOF:
        setPeekedToken(YVTK_EOF);
        return false;
    default:
        doCommandLine(tok);
        return true;
    }
}

void doGaussStatementList(int end1, int end2, int end3)
{
    for (;;) {
        int tok = iPeekToken();
        if (tok == end1 || tok == end2 || tok == end3)
            return;
        if (tok == YVTK_EOF) {
            reportEndOfFile();
            return;
        }
        if (tok == YVTK_G_ENDP || tok == YVTK_G_PROC || tok == YVTK_G_KEYWORD || tok == YVTK_G_FN) {
            parseError(kErrOutOfPlace, SYvTokenName(tok));
            return;
        }
        ParseProgress mark = markParseProgress();
        doGaussStatement();
        doLineNumber();
        if (!fSkipIfStuck(mark))
            return;
    }
}

int iGaussCommandCode(const char *word)
{
    static const KeywordRow kCommands[] = {
        {"clear", 1},    {"clearg", 2},  {"closeall", 3}, {"create", 4},    {"datalist", 5}, {"debug", 6},
        {"delete", 7},   {"disable", 8}, {"dlibrary", 9}, {"dllcall", 10},  {"ed", 12},      {"edit", 13},
        {"enable", 14},  {"format", 16}, {"graph", 17},   {"lib", 18},      {"library", 19}, {"load", 20},
        {"loadf", 23},   {"loadk", 24},  {"loadm", 21},   {"loadp", 25},    {"loads", 22},   {"msym", 26},
        {"ndpclex", 27}, {"open", 28},   {"output", 29},  {"outwidth", 30}, {"plot", 31},    {"plotsym", 32},
        {"prcsn", 33},   {"print", 34},  {"rndseed", 36}, {"run", 37},      {"save", 38},    {"saveall", 39},
        {"system", 41},  {"trace", 42},  {"trap", 43},    {"use", 44},      {"$$$", 0},
    };
    constexpr int n = static_cast<int>(sizeof kCommands / sizeof kCommands[0]) - 1;
    return IKeywordSearch(kCommands, n, word);
}

// print [/options] items;  items separated by blanks or ","; ";;" leaves the
// line open.
void doGaussPrintCommand(bool)
{
    YvSymbol *fn = symDefined(0, "gauss::println", iSymTop());
    if (!fn) {
        parseError(kWarnUndeclaredGlobal, "gauss::println");
        fatalCompileError();
    }
    int lod = iEmit(YVOP_LOD, iSymIndex(fn));
    int saved = YvGetSpaceMode();
    YvSetSpaceMode(1);
    std::string options;
    skipGaussSpaces();
    while (iPeekToken() == YVTK_DIV) {
        iNextToken();
        int t = iNextToken();
        options += '/';
        options += t == YVTK_LE ? std::string("le") : STokenText();
        skipGaussSpaces();
    }
    for (char &c : options)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(options));
    int argc = 1;
    bool openLine = false;
    for (;;) {
        skipGaussSpaces();
        int tok = iPeekToken();
        if (tok == YVTK_COMMA) {
            iNextToken();
            continue;
        }
        if (tok == YVTK_SEMICOLON) {
            iNextToken();
            break;
        }
        if (tok == YVTK_G_SEMISEMI) {
            iNextToken();
            openLine = true;
            break;
        }
        if (tok == YVTK_EOF) {
            needToken(YVTK_SEMICOLON);
            break;
        }
        ParseProgress mark = markParseProgress();
        if (tok == YVTK_G_DOLLAR) {
            iNextToken();
            iEmit(YVOP_PSH, 0);
            iEmit(YVOP_LIT, iStringLiteral("%$%"));
            ++argc;
        }
        iEmit(YVOP_PSH, 0);
        ExprDesc e;
        doGaussEqv(&e);
        doRvalue(&e);
        ++argc;
        if (!fSkipIfStuck(mark))
            break;
    }
    YvSetSpaceMode(saved);
    if (openLine) {
        YvSymbol *p = symDefined(0, "gauss::print", iSymTop());
        if (p)
            patchOp(lod, YVOP_LOD, iSymIndex(p));
    }
    iEmit(YVOP_CAL, argc);
}

std::vector<int> &pendingGlobalsRef() { return s_pendingGlobals; }

void beginGaussMainStatement() { beginMainStatement(); }
