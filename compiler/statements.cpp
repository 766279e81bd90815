// Statements: compound statements and scopes, if, loops, switch, break,
// continue, goto and labels, return, local declarations.
#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "yvscan.h"

// Statements nest: a compound statement holds statements.
static void doStatement(int scope);
static int beginCompound();
static void endCompound(int mark);

namespace {

// Both limits are checked before an entry is added, so a 41st open loop or switch, or a 41st
// label, is reported instead of stored.
constexpr int kMaxNesting = 40;
constexpr int kMaxLabels = 40;

// A loop or switch being compiled: its exit chain, where continue goes (-1
// for a switch) and the switch depth at its start.
struct Nesting {
    int exitChain;
    int continueTo;
    int switchDepth;
};

struct Goto {
    int jump;                    // index of the JMP
    std::vector<int> switchPath; // switches open at the goto
};

// Entered at its first mention, whether that is a goto or the definition, so forward jumps need no
// separate list. position stays -1 until the definition is read.
struct Label {
    std::string name;
    int position = -1;
    std::vector<int> switchPath; // switches open at the label
    std::vector<Goto> gotos;
};

struct StatementState {
    std::vector<Nesting> nesting;
    std::vector<Label> labels;
    std::vector<int> switchPath; // ids of the open switches, outermost first
    // Ids run on and are not reset with the rest of the state, so neighbouring switches at one
    // depth have different paths, such as {1} and {2}.
    int nextSwitchId = 1;
};

StatementState &S()
{
    static StatementState s;
    return s;
}

void warnIfEmpty()
{
    if (iPeekToken() == YVTK_SEMICOLON)
        parseWarning(kWarnEmptyStatement, nullptr);
}

// Refuses a 41st level with an error and adds nothing. The result must go to popNesting, and on
// false a caller that already has a jump in exitChain must land it itself. cBreaks is kept equal
// to the number of open loops and switches.
bool pushNesting(int exitChain, int continueTo)
{
    StatementState &s = S();
    if (static_cast<int>(s.nesting.size()) >= kMaxNesting) {
        parseError(kErrTooManyLoops, nullptr);
        return false;
    }
    s.nesting.push_back({exitChain, continueTo, static_cast<int>(s.switchPath.size())});
    YvParseState().cBreaks = static_cast<int>(s.nesting.size());
    return true;
}

// Ends the innermost loop or switch: its exit chain lands here.
void popNesting(bool pushed)
{
    StatementState &s = S();
    if (!pushed)
        return;
    int chain = s.nesting.back().exitChain;
    s.nesting.pop_back();
    YvParseState().cBreaks = static_cast<int>(s.nesting.size());
    landChain(chain);
}

// Links one more jump into the innermost exit chain: with head 12, a jump emitted at 30 gets
// operand 12 and becomes the head. nesting must not be empty.
void addToExit(int jumpOp)
{
    Nesting &n = S().nesting.back();
    n.exitChain = iEmit(jumpOp, n.exitChain);
}

void doBreak()
{
    if (!S().nesting.empty())
        addToExit(YVOP_JMP);
    needToken(YVTK_SEMICOLON);
}

// The slots that the switches between here and the loop pushed are popped
// before jumping, so that a loop around a switch keeps its stack depth.
void doContinue()
{
    StatementState &s = S();
    for (auto it = s.nesting.rbegin(); it != s.nesting.rend(); ++it) {
        if (it->continueTo < 0)
            continue;
        // switchDepth was taken when the loop began, so switches around the loop are not counted
        // and keep their slots: with depth 1 then and 3 now, two POPs come before the jump.
        int open = static_cast<int>(s.switchPath.size()) - it->switchDepth;
        for (int i = 0; i < open; ++i)
            iEmit(YVOP_POP, 0);
        iEmit(YVOP_JMP, it->continueTo);
        break;
    }
    needToken(YVTK_SEMICOLON);
}

Label *findLabel(const char *name)
{
    for (Label &l : S().labels)
        if (l.name == name)
            return &l;
    return nullptr;
}

void doGoto()
{
    if (iNextToken() != YVTK_IDENT) {
        parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    }
    std::string name = STokenText();
    int index = iAddLabel(name.c_str(), false);
    int jump = iEmit(YVOP_JMP, 0);
    // The open switches are copied with the jump, because they are closed again by the time
    // fixGoto compares them with the label's. Index -1 means the label table was full, which is
    // already reported.
    if (index >= 0)
        S().labels[static_cast<size_t>(index)].gotos.push_back({jump, S().switchPath});
    needToken(YVTK_SEMICOLON);
}

void doIf()
{
    doTest(1);
    doLineNumber();
    int toElse = iEmit(YVOP_JMF, 0);
    warnIfEmpty();
    doStatement(0);
    if (fMatchToken(YVTK_ELSE)) {
        // Has to come before toElse lands, so that a false test arrives at the else branch and not
        // at the jump past it.
        int toEnd = iEmit(YVOP_JMP, 0);
        landChain(toElse);
        warnIfEmpty();
        doStatement(0);
        landChain(toEnd);
    } else {
        landChain(toElse);
    }
}

// Code order: top, test, JMF exit, body, JMP top, exit. The JMF is the first link of the exit
// chain, so a false test and a break arrive at the same place.
void doWhile()
{
    int top = iHere();
    doTest(1);
    // The loop's line is marked after its test, as an if's: an error in
    // the test, and a stop before each test, are placed on the while line.
    doLineNumber();
    int exit = iEmit(YVOP_JMF, 0);
    bool pushed = pushNesting(exit, top);
    warnIfEmpty();
    doStatement(0);
    iEmit(YVOP_JMP, top);
    popNesting(pushed);
    // popNesting does nothing for a refused loop, so the test's jump is landed here.
    if (!pushed)
        landChain(exit);
}

void doDowhile()
{
    int top = iHere();
    // No jump leaves the loop before its body, so the chain starts empty and a refused push leaves
    // nothing to land.
    bool pushed = pushNesting(0, top);
    warnIfEmpty();
    doStatement(0);
    needToken(YVTK_WHILE);
    doTest(1);
    doLineNumber();
    iEmit(YVOP_JMT, top);
    needToken(YVTK_SEMICOLON);
    popNesting(pushed);
}

// Compiled in one pass, so the increment's code stands before the body although it runs after it:
// test, JMT body, JMP exit, next: increment, JMP test, body, JMP next, exit. For i = 0; i < 2; ++i
// the body runs twice and the third test falls through to the JMP exit.
void doFor()
{
    CompilerState &st = YvCompilerState();
    needToken(YVTK_LPAREN);
    int mark = -1;
    if (iPeekToken() == YVTK_DECL) {
        iNextToken();
        mark = beginCompound();
        const int before = iSymTop();
        iHandleDecl(st.iBlockMark, 0, 0);
        // The names go on record as a declaration statement's do: the
        // loop's end takes exactly these off again.
        if (YvIsDebug())
            emitNames(before, iSymTop());
        needToken(YVTK_SEMICOLON);
    } else {
        if (iPeekToken() != YVTK_SEMICOLON) {
            settleDroppedValue(doExpression());
        }
        needToken(YVTK_SEMICOLON);
    }
    int test = iHere();
    // An empty test loads 1, so the JMT below is taken each time and the loop ends only by a jump
    // out.
    if (iPeekToken() == YVTK_SEMICOLON)
        iEmit(YVOP_LTI, 1);
    else
        doTest(0);
    // The for line is marked after the test, which the initialisation and
    // the increment run on into: a stop before either, and an error in
    // any of the three, are placed on the line of the test.
    doLineNumber();
    needToken(YVTK_SEMICOLON);
    int toBody = iEmit(YVOP_JMT, 0);
    int exit = iEmit(YVOP_JMP, 0);
    int next = iHere();
    if (iPeekToken() != YVTK_RPAREN) {
        settleDroppedValue(doExpression());
    }
    iEmit(YVOP_JMP, test);
    needToken(YVTK_RPAREN);
    landChain(toBody);
    bool pushed = pushNesting(exit, next);
    warnIfEmpty();
    doStatement(0);
    iEmit(YVOP_JMP, next);
    popNesting(pushed);
    if (!pushed)
        landChain(exit);
    // Comes after the exits have landed, so that a break and a false test both run through the
    // code that takes the loop's names off record.
    if (mark >= 0)
        endCompound(mark);
}

void doReturn()
{
    const CompilerState &st = YvCompilerState();
    bool value = iPeekToken() != YVTK_SEMICOLON;
    if (value) {
        if (st.fConstructor || st.fDestructor)
            parseError(kErrCtorReturn, nullptr);
        doExpression();
    }
    // A constructor hands back a value even from a plain return: LAP supplies it and RET gets
    // operand 1, whereas a plain return elsewhere gives RET 0.
    if (st.fConstructor)
        iEmit(YVOP_LAP, 0);
    doLineNumber();
    iEmit(YVOP_RET, (value || st.fConstructor) ? 1 : 0);
    doLineNumber();
    needToken(YVTK_SEMICOLON);
}

// switch (t) { case e: ... default: ... }: the value stays in the work slot,
// a pushed slot above it holds each comparison; the end pops it.
void doSwitch(bool fallThrough)
{
    StatementState &s = S();
    doTest(1);
    doLineNumber();
    needToken(YVTK_LBRACE);
    iEmit(YVOP_PSH, 0);
    int nextCase = iEmit(YVOP_JMP, 0);
    int exit = iEmit(YVOP_JMP, 0);
    bool pushed = pushNesting(exit, -1);
    s.switchPath.push_back(s.nextSwitchId++);
    int intoBody = 0; // fall-through jumps into the next case's body
    bool seenDefault = false;
    bool seenCase = false;
    for (;;) {
        int tok = iPeekToken();
        if (tok == YVTK_RBRACE || tok == YVTK_EOF)
            break;
        if (tok == YVTK_CASE || tok == YVTK_DEFAULT) {
            iNextToken();
            if (seenCase) {
                // In the fall-through form the end of a case jumps over the next comparison into
                // the next body; in the single form it leaves the switch. So in case 1: case 2:
                // x(); a value of 1 reaches x() only in the fall-through form.
                if (fallThrough)
                    intoBody = iEmit(YVOP_JMP, intoBody);
                else
                    addToExit(YVOP_JMP);
            }
            seenCase = true;
            landChain(nextCase);
            nextCase = 0;
            iEmit(YVOP_POP, 0);
            if (tok == YVTK_CASE) {
                // A default leaves no failed-comparison jump behind, so nothing would lead to the
                // test of a case after it.
                if (seenDefault)
                    parseError(kErrDefaultLast, nullptr);
                iEmit(YVOP_DUP, 1);
                iEmit(YVOP_PSH, 0);
                ExprDesc e;
                doAssignment(&e);
                doRvalue(&e);
                iEmit(YVOP_OPR, YVTK_EQ);
                nextCase = iEmit(YVOP_JMF, 0);
            } else {
                seenDefault = true;
                iEmit(YVOP_PSH, 0);
            }
            needToken(YVTK_COLON);
            // Lands after the comparison, so a body running on from the case above is not tested
            // again.
            landChain(intoBody);
            intoBody = 0;
            continue;
        }
        ParseProgress mark = markParseProgress();
        doStatement(0);
        if (!fSkipIfStuck(mark))
            break;
    }
    landChain(nextCase);
    landChain(intoBody);
    s.switchPath.pop_back();
    if (pushed) {
        int chain = s.nesting.back().exitChain;
        s.nesting.pop_back();
        YvParseState().cBreaks = static_cast<int>(s.nesting.size());
        landChain(chain);
    }
    // Breaks, a failed last comparison and the end of the last body meet here with the slot still
    // pushed, so one POP serves them; that is why doBreak emits none.
    iEmit(YVOP_POP, 0);
    if (iPeekToken() == YVTK_EOF)
        reportEndOfFile();
    needToken(YVTK_RBRACE);
}

} // namespace

// The opening token must already be taken, hence the start at depth 1. The closing token that
// brings the depth to 0 is consumed, while an end of file is put back for the caller.
void skipBalanced(int open, int close)
{
    for (int depth = 1; depth > 0;) {
        int tok = iNextToken();
        if (tok == open)
            ++depth;
        else if (tok == close)
            --depth;
        else if (tok == YVTK_EOF) {
            setPeekedToken(tok);
            return;
        }
    }
}

// Enclosing blocks can each meet the end of file in turn; the flag lets only the first report
// through.
void reportEndOfFile()
{
    CompilerState &st = YvCompilerState();
    if (!st.fEofReported)
        parseError(kErrEndOfFile, nullptr);
    st.fEofReported = true;
}

void resetStatementState()
{
    StatementState &s = S();
    s.nesting.clear();
    s.labels.clear();
    s.switchPath.clear();
}

// Symbols above the new mark belong to this block. The old mark is returned, not stored, so each
// caller must keep it and hand it to the matching endCompound, innermost block first.
static int beginCompound()
{
    CompilerState &st = YvCompilerState();
    int old = st.iBlockMark;
    st.iBlockMark = iSymTop();
    return old;
}

static void endCompound(int mark)
{
    CompilerState &st = YvCompilerState();
    // Counted before dropSymbols lowers the top: with the mark at 5 and the top at 8, a debug
    // build of the code gets ELT -3.
    int n = iSymTop() - st.iBlockMark;
    if (n > 0 && YvIsDebug())
        iEmit(YVOP_ELT, -n);
    dropSymbols(st.iBlockMark);
    st.iBlockMark = mark;
}

void doCompoundStatement()
{
    int mark = beginCompound();
    for (;;) {
        int tok = iPeekToken();
        if (tok == YVTK_RBRACE)
            break;
        if (tok == YVTK_EOF) {
            reportEndOfFile();
            break;
        }
        ParseProgress mark = markParseProgress();
        doStatement(0);
        if (!fSkipIfStuck(mark))
            break;
    }
    endCompound(mark);
    fMatchToken(YVTK_RBRACE);
}

static void doDecl(int)
{
    CompilerState &st = YvCompilerState();
    int before = iSymTop();
    int code = iPcodeCount();
    iHandleDecl(st.iBlockMark, 0, 0);
    // Measured before emitNames, so that only code from the declaration itself counts as an
    // initialiser.
    bool initialised = iPcodeCount() > code;
    if (YvIsDebug())
        emitNames(before, iSymTop());
    needToken(YVTK_SEMICOLON);
    // An initialised declaration is a line of its own: a stop after it
    // sees its locals with their values.
    if (initialised)
        doLineNumber();
}

static void doStatement(int scope)
{
    NestingGuard guard;
    if (guard.stopped())
        return;
    int tok = iNextToken();
    switch (tok) {
    case YVTK_SEMICOLON:
        return;
    case YVTK_LBRACE:
        doCompoundStatement();
        return;
    case YVTK_IF:
        doIf();
        return;
    case YVTK_WHILE:
        doWhile();
        return;
    case YVTK_DO:
        doDowhile();
        return;
    case YVTK_FOR:
        doFor();
        return;
    case YVTK_BREAK:
        doBreak();
        return;
    case YVTK_CONTINUE:
        doContinue();
        return;
    case YVTK_GOTO:
        doGoto();
        return;
    case YVTK_RETURN:
        doReturn();
        return;
    case YVTK_DECL:
        doDecl(scope);
        return;
    case YVTK_SWITCH:
        doSwitch(true);
        return;
    case YVTK_SWITCH_SINGLE:
        doSwitch(false);
        return;
    case YVTK_EOF:
        reportEndOfFile();
        setPeekedToken(YVTK_EOF);
        return;
    case YVTK_COLON:
        if (iNextToken() == YVTK_IDENT)
            iAddLabel(SYvScanText(), true);
        else
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
        return;
    default:
        setPeekedToken(tok);
        settleDroppedValue(doExpression());
        if (!fMatchToken(YVTK_G_SEMISEMI))
            needToken(YVTK_SEMICOLON);
        doLineNumber();
        return;
    }
}

// Finds or enters a label and returns its index, or -1 when the table is full. With define set,
// the position and the open switches are recorded; a second definition is an error and the first
// position stays.
int iAddLabel(const char *name, bool define)
{
    StatementState &s = S();
    Label *l = findLabel(name);
    if (!l) {
        if (static_cast<int>(s.labels.size()) >= kMaxLabels) {
            parseError(kErrTooManyLabels, name);
            return -1;
        }
        s.labels.push_back(Label{});
        l = &s.labels.back();
        l->name = name;
    }
    if (define) {
        if (l->position >= 0) {
            parseError(kErrDuplicateLabel, name);
        } else {
            l->position = iHere();
            l->switchPath = s.switchPath;
        }
    }
    return static_cast<int>(l - s.labels.data());
}

// Resolves every goto of the function.  A goto that leaves switches jumps
// through a stub after the function that pops the slots those switches
// pushed.
void fixGoto()
{
    bool reported = false;
    for (Label &l : S().labels) {
        if (l.position < 0) {
            if (!l.gotos.empty() && !reported) {
                parseError(kErrUndefinedLabel, l.name.c_str());
                reported = true;
            }
            continue;
        }
        for (const Goto &g : l.gotos) {
            size_t depth = l.switchPath.size();
            // A goto is leaving when the label's path is a shorter prefix of its own: from {1, 2}
            // to {1} the stub holds one POP, to {} it holds two. Equal paths are patched directly.
            bool leaving = g.switchPath.size() > depth &&
                std::equal(l.switchPath.begin(), l.switchPath.end(), g.switchPath.begin());
            if (!leaving) {
                patchOp(g.jump, YVOP_JMP, l.position);
                continue;
            }
            int stub = iHere();
            for (size_t i = depth; i < g.switchPath.size(); ++i)
                iEmit(YVOP_POP, 0);
            iEmit(YVOP_JMP, l.position);
            patchOp(g.jump, YVOP_JMP, stub);
        }
    }
}

void freeLabels() { S().labels.clear(); }

bool pushLoop(int exitChain, int continueTo) { return pushNesting(exitChain, continueTo); }

void popLoop(bool pushed) { popNesting(pushed); }

void compileBreak()
{
    if (!S().nesting.empty())
        addToExit(YVOP_JMP);
}

void compileContinue()
{
    StatementState &s = S();
    for (auto it = s.nesting.rbegin(); it != s.nesting.rend(); ++it) {
        if (it->continueTo < 0)
            continue;
        iEmit(YVOP_JMP, it->continueTo);
        break;
    }
}

namespace {
std::vector<std::vector<Label>> s_labelsAside;
}

void setLabelsAside()
{
    s_labelsAside.push_back(std::move(S().labels));
    S().labels.clear();
}

// The labels gathered since are dropped, so their gotos must be resolved first. Without a matching
// setLabelsAside the current list is left alone.
void bringLabelsBack()
{
    if (s_labelsAside.empty())
        return;
    S().labels = std::move(s_labelsAside.back());
    s_labelsAside.pop_back();
}

void noteGotoJump(const char *label, int jump)
{
    int index = iAddLabel(label, false);
    if (index >= 0)
        S().labels[static_cast<size_t>(index)].gotos.push_back({jump, S().switchPath});
}

// Decides by peeking, so on false no token has been taken. delete is listed although doStatement
// compiles it as an expression; return, break, continue and goto are not listed and give false.
bool fDoTypedStatement()
{
    switch (iPeekToken()) {
    case YVTK_DECL:
    case YVTK_DELETE:
    case YVTK_DO:
    case YVTK_FOR:
    case YVTK_IF:
    case YVTK_SEMICOLON:
    case YVTK_SWITCH:
    case YVTK_SWITCH_SINGLE:
    case YVTK_WHILE:
    case YVTK_LBRACE:
        doStatement(0);
        return true;
    default:
        return false;
    }
}
