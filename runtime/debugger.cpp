// The debugger: breakpoints kept in the line markers of the p-code, running
// on and stepping, typed expressions in the stopped function's scope, and
// the "(debug)" command loop over the input pipe.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/gauss_autoload.h"
#include "host/host_internal.h"
#include "host/messages.h"
#include "image/code_internal.h"
#include "runtime/debugger_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/print_services.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvmain.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvscan.h"
#include "yvsource.h"
#include "yvstdsvc.h"

namespace {

// Command lines are read in pieces of this size.
constexpr int kLineSize = 255;

const char kDebugSummary[] = "#break file line - set breakpoint at line of file\n"
                             "#clear file line - clear breakpoint at line of file\n"
                             "#clear all       - clear all breakpoints\n"
                             "#go              - run to next breakpoint\n"
                             "#go file line    - run to line of file\n"
                             "#go line         - run to line of current file\n"
                             "?                - debug command summary (also: #help)\n"
                             "??               - show all symbols and current break\n"
                             "?symbol          - show a symbols\n"
                             "#quit            - stop debugging\n"
                             "#step in         - step (in to function) (also: just press return)\n"
                             "#step over       - step (over function)\n"
                             "#step out        - step out of current function\n"
                             "#show            - shows current break\n"
                             "#show calls      - show call stack\n"
                             "#show variable   - as ?variable\n"
                             "#show breaks     - show all breakpoints\n"
                             "#show all        - show all variables\n"
                             "#show full       - show all variables with full value\n"
                             "#trace           - lists all lines executed\n"
                             "#trace off       - switches trace off\n"
                             "!command         - operating system command\n"
                             "expression       - enter an Yv expression, e.g. x[0][0]=1; or print(x);\n";

// The file name part of a path.
const char *BaseName(const char *path)
{
    const char *base = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

// Two file names name the same source when they agree, case ignored, up
// to the first '.' of either: Test matches test.yv.
bool SameSource(const char *a, const char *b)
{
    size_t i = 0;
    while (a[i] && b[i] && a[i] != '.' && b[i] != '.' &&
           std::tolower(static_cast<unsigned char>(a[i])) == std::tolower(static_cast<unsigned char>(b[i])))
        ++i;
    return (a[i] == 0 || a[i] == '.') && (b[i] == 0 || b[i] == '.');
}

const char *LiteralString(int index)
{
    if (index < 0 || index >= YvGetLitStackCount())
        return nullptr;
    const YvValue *lit = YvGetLitStack() + index;
    return YvValType(lit) == YVT_STRING ? lit->str : nullptr;
}

// "@@(file,line,kind);" for an editor host.
void scrivoPrintFilePos(int line, const char *file, int kind)
{
    if (!YvGetScrivoMode() || line < 1 || !file)
        return;
    YvFlush();
    YvPrintf("@@(\"%s\",%d,%d);", file, line, kind);
    YvFlush();
}

// The conditional jump that the code at index comes to before anything
// else is done (past local names and no-ops), or -1: after the test of an
// if or a loop, whose line marker stands between the test and its jump.
int ConditionAt(const PcodeInstr *code, int count, int index)
{
    int i = index;
    while (code && i >= 0 && i < count && (code[i].op == YVOP_ELT || code[i].op == YVOP_NOP))
        ++i;
    return code && i >= 0 && i < count && (code[i].op == YVOP_JMF || code[i].op == YVOP_JMT) ? i : -1;
}

// Where the code stopped at goes on: a stop after a test, before its
// conditional jump, goes where the test's value on the stack top sends it,
// so that the line shown is the one that runs next (the body, or what
// follows the loop or the if). A vector value is read as the jump reads it
// only by making it a matrix: the code is then read in order, as after any
// conditional jump.
int StopPosition()
{
    const int index = YvRunGetPcodeAddress();
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    const int jump = ConditionAt(code, count, index);
    if (jump < 0)
        return index;
    YvValue *stack = nullptr, *top = YvRunGetStackTop();
    YvRunGetStackInfo(&stack, nullptr, nullptr, nullptr);
    if (!top || !stack || top < stack || YvValType(top) == YVT_VECTOR)
        return index;
    const bool jumps = FYvRunIsTrue(top) == (code[jump].op == YVOP_JMT);
    return jumps ? code[jump].arg : jump + 1;
}

// Breakpoints are asked for lines of files; each flags every line marker
// at which a stop shows its line (MarkerShows). A marker before a test's
// conditional jump shows one of two lines, by the test's value: a stop at
// it for the other line runs on (PassedByBreak).
struct AskedBreak {
    std::string file;
    int line;
};
std::vector<AskedBreak> s_askedBreaks;

std::vector<AskedBreak>::iterator FindAskedBreak(const char *file, int line)
{
    for (auto it = s_askedBreaks.begin(); it != s_askedBreaks.end(); ++it)
        if (it->line == line && file && SameSource(BaseName(it->file.c_str()), BaseName(file)))
            return it;
    return s_askedBreaks.end();
}

// The lines a stop at the marker at index may show: the line of the code
// after it, or, before a test's conditional jump, the lines of its two
// ways on; -1 for none.
void MarkerShows(const PcodeInstr *code, int count, int index, int shown[2])
{
    const int jump = ConditionAt(code, count, index + 1);
    if (jump < 0) {
        shown[0] = YvRunGetPcodeLine(index + 1);
        shown[1] = -1;
    } else {
        shown[0] = YvRunGetPcodeLine(jump + 1);
        shown[1] = code[jump].arg >= 0 && code[jump].arg < count ? YvRunGetPcodeLine(code[jump].arg) : -1;
    }
}

// Calls visit(index, file, shown) for every line marker of the code that
// a run can stop at, with the file its code comes from and the lines a
// stop there shows. A marker straight after a return is never reached (it
// would show the line of the function after it).
template <typename Visit>
void ForEachMarker(const PcodeInstr *code, int count, Visit visit)
{
    const char *file = nullptr;
    for (int i = 0; code && i < count; ++i) {
        if (code[i].op == YVOP_ELF)
            file = LiteralString(code[i].arg);
        if (code[i].op != YVOP_NUM || (i > 0 && code[i - 1].op == YVOP_RET))
            continue;
        int shown[2];
        MarkerShows(code, count, i, shown);
        visit(i, file, shown);
    }
}

// Flags the markers at which a stop shows an asked line, and only those.
void FlagAskedMarkers()
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ForEachMarker(code, count, [&](int i, const char *file, const int shown[2]) {
        const bool asked = !s_askedBreaks.empty() &&
            (FindAskedBreak(file, shown[0]) != s_askedBreaks.end() ||
             FindAskedBreak(file, shown[1]) != s_askedBreaks.end());
        if (asked != (code[i].arg < 0))
            code[i].arg = ~code[i].arg;
    });
}

// Whether the run stopped at a breakpoint only, not for a step, at a
// marker whose test sends it to a line that was not asked for.
bool PassedByBreak()
{
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    const int at = YvRunGetPcodeAddress();
    if (!code || at < 1 || at > count || code[at - 1].op != YVOP_NUM || code[at - 1].arg >= 0)
        return false;
    YvValue *ap = nullptr;
    YvRunGetStackInfo(nullptr, nullptr, &ap, nullptr);
    if (s_bDebugStep || (s_pvDebugAP && s_pvDebugAP >= ap) || ConditionAt(code, count, at) < 0)
        return false;
    const int line = YvRunGetPcodeLine(StopPosition());
    return FindAskedBreak(YvRunGetFileName(), line) == s_askedBreaks.end();
}

// Runs on from the stop to the next stop asked for; whether it stopped.
int GoToAskedStop()
{
    int stopped = YvRunDebugGo();
    while (stopped && !YvGetRuntimeError() && PassedByBreak()) {
        if (s_fCodeTrace)
            YvRunPrintFilePos(YvRunGetPcodeAddress() - 1, YvRunGetFileNameLit(), nullptr);
        stopped = YvRunDebugGo();
    }
    return stopped;
}

void printBreakPoint(int fEdit)
{
    int index = StopPosition();
    YvRunPrintFilePos(index, YvRunGetFileNameLit(), "break!");
    if (fEdit)
        scrivoPrintFilePos(YvRunGetPcodeLine(index), YvRunGetFileName(), 0);
}

void NewlineUnlessDone()
{
    if (!YvDidNewline())
        YvPrintf("\n");
}

// Whether the code from start to the end takes the address of a local or
// an argument.
bool TakesLocalAddress(int start)
{
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    return FYvRunTakesAddressOf(code, start, count, false, -1);
}

// A step goes past at most this many stops before code of no source line.
constexpr int kMaxLinelessStops = 1000;

// Where a run from the stopped position ended.
enum class Ran { Stopped, Ended, Failed };

// Runs on from the stopped position in the given way and shows the stop.
// A run-time error has been reported with its position and call trace; the
// failed statement is never resumed.
Ran RunOn(YvValue *breakAP, YvValue *breakAPout, int fStep, const char *file, int line)
{
    ExitWatch exitWatch;
    YvRunSetDebug(breakAP, breakAPout, fStep);
    int going = yvDebugGo(file, line);
    // A step (in or over) that stops before code of no source line (the
    // entry of a GAUSS program, whose statements lie further on, or the
    // return at a function's end) goes on to the next line.
    for (int k = 0; going && (fStep || breakAP) && !YvGetRuntimeError() && k < kMaxLinelessStops &&
         YvRunGetPcodeLine(YvRunGetPcodeAddress()) < 1;
         ++k) {
        YvRunSetDebug(breakAP, breakAPout, fStep);
        going = yvDebugGo(nullptr, 0);
    }
    if (exitWatch.Exited())
        return Ran::Ended;
    if (YvGetRuntimeError())
        return Ran::Failed;
    if (!going)
        return Ran::Ended;
    printBreakPoint(1);
    return Ran::Stopped;
}

// The values a typed line left are shown as the program would use them: an
// indexed row or range of a matrix becomes that matrix, an indexed part of
// an array an array of its own. An error doing so is reported as the line's.
void SettleShownValues(YvValue *first, YvValue *last)
{
    const int previousMark = s_fRunJumpMark;
    s_fRunJumpMark = 1;
    try {
        for (YvValue *v = first; v <= last; ++v)
            if (!YvRunIsNumber(v))
                YvRunSettleOtherArgument(v, false);
    } catch (const YvRunUnwind &) {
        YvSetRuntimeError(1);
    }
    s_fRunJumpMark = previousMark;
}

// GAUSS declares the procedures and built-ins a typed line calls as it reads
// them: they are bound before the line runs, those of the libraries named
// and of files named like them loaded first, as for a program. A line that
// calls one that is nowhere does not run, and its code from start on is
// voided, so that later links do not report it again; the names it made
// (from symbolTop on) go with it, so that a later line may make them anew
// ("x = nosuch(1);" leaves no x, "print y;" no procedure y), and so do its
// literals (from literalTop on), among them the imports of the names it
// looked for: a later line that names one looks for its file again and
// reports it as this one did.
bool LinkTypedGauss(int start, int symbolTop, int literalTop)
{
    const bool loaded = IYvParseLinkWithAutoload() == 0;
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    const int before = IYvGetLinkErrors();
    if (loaded && IYvLink(code, count, -1) <= before)
        return true;
    for (int i = start; i < count; ++i) {
        code[i].op = YVOP_EXT;
        code[i].arg = 0;
    }
    truncateSymbols(symbolTop);
    truncateLiterals(literalTop);
    return false;
}

// One attempt at compiling a typed text in the given scope, its messages
// collected; start receives where its code begins.
int CompileTypedOnce(const std::string &source, const std::vector<const char *> &names, int cDeclArgs, int fDebug,
                     YvValue *ap, int *start, std::vector<std::string> &messages, bool &endedEarly)
{
    int count = 0;
    PYvGetPcode(&count);
    *start = count;
    messages.clear();
    YvSetCompileMessageSink(&messages);
    YvOpenSourceText(source.c_str());
    int errors = IYvParseInsertExpression(names.data(), cDeclArgs, static_cast<int>(names.size()), 0, fDebug, ap);
    YvOpenSourceFile(nullptr);
    YvSetCompileMessageSink(nullptr);
    endedEarly = errors != 0 && FYvParseTypedInputEndedEarly();
    return errors;
}

// Compiles a typed statement, reading further lines while the text ends
// inside it. A GAUSS statement typed at a prompt may leave out its closing
// ";", but not after a comma or an "=": a list or an assignment goes on on
// the next line, as in a file (a command takes a ";" there: its arguments
// after a comma, its file name after "=" in "loads s = file"). Returns the
// error count (the errors have been reported).
int CompileTyped(std::string source, const std::vector<const char *> &names, int cDeclArgs, int fDebug, YvValue *ap,
                 int *start)
{
    return CompileTypedLines(
        source, [&](const std::string &text, std::vector<std::string> &messages, bool &endedEarly) {
            int errors = CompileTypedOnce(text, names, cDeclArgs, fDebug, ap, start, messages, endedEarly);
            if (errors && YvIsGaussMode()) {
                size_t last = text.find_last_not_of(" \t\r\n");
                if (last != std::string::npos && text[last] != ';' && text[last] != ',' && text[last] != '=') {
                    bool ignored = false;
                    errors = CompileTypedOnce(text + ";", names, cDeclArgs, fDebug, ap, start, messages, ignored);
                }
            }
            return errors;
        });
}

} // namespace

char *getword(char *text, char **next)
{
    for (char *p = text; *p; ++p)
        if (std::isspace(static_cast<unsigned char>(*p)))
            *p = ' ';
    char *p = text;
    while (*p == ' ')
        ++p;
    if (!*p) {
        if (next)
            *next = p;
        return p;
    }
    char close = ' ';
    if (*p == '"') {
        close = '"';
        ++p;
    } else if (*p == '<') {
        close = '>';
        ++p;
    }
    char *word = p;
    while (*p && *p != close)
        ++p;
    if (*p) {
        *p = '\0';
        ++p;
    }
    if (next)
        *next = p;
    return word;
}

void os_system(const char *cmd)
{
    YvFlush();
    ISystemCallA(cmd ? cmd : "");
}

namespace {
// A line typed at the debugger's prompt took the address of a local or an
// argument: the appends of chains that call functions no longer wait past
// a local's end for the rest of the session.
bool s_typedTookAddress = false;
// Lines read at the prompts so far, for messages about the typed input.
int s_typedLines = 0;
// A line read ahead and given back, with its newline: the prompt and the
// line readers take it before the input.
std::string s_heldLine;
} // namespace

int TypedLineNumber() { return s_typedLines; }

void UnreadTypedLine(const std::string &line)
{
    s_heldLine = line + '\n';
    --s_typedLines;
}

bool ReadTypedLine(std::string &line)
{
    line.clear();
    if (!s_heldLine.empty()) {
        line.assign(s_heldLine, 0, s_heldLine.size() - 1);
        s_heldLine.clear();
        ++s_typedLines;
        return true;
    }
    bool any = false;
    char piece[kLineSize + 1];
    for (;;) {
        if (!YvGets(piece, sizeof piece))
            break;
        any = true;
        line += piece;
        if (!line.empty() && line.back() == '\n')
            break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (any)
        ++s_typedLines;
    return any;
}

bool ReadRestOfLine(char *buffer, int size)
{
    std::string line;
    const bool any = ReadTypedLine(line);
    size_t n = std::min(line.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    return any;
}

namespace {

// The first word of a line, letters, digits and "_".
std::string FirstWord(const std::string &line)
{
    size_t i = line.find_first_not_of(" \t\r");
    size_t end = i;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
        ++end;
    return i == std::string::npos ? std::string() : line.substr(i, end - i);
}

// Whether a Yv text may be an if statement whose else is on the next line:
// its last line ends with "}" and an "if" comes before it.
bool MayGoOnWithElse(const std::string &source)
{
    size_t last = source.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || source[last] != '}')
        return false;
    for (size_t at = source.find("if"); at != std::string::npos; at = source.find("if", at + 2)) {
        auto isWord = [&](size_t k) {
            return k < source.size() && (std::isalnum(static_cast<unsigned char>(source[k])) || source[k] == '_');
        };
        if ((at == 0 || !isWord(at - 1)) && !isWord(at + 2))
            return true;
    }
    return false;
}

} // namespace

int CompileTypedLines(std::string &source, const TypedCompile &compileOnce)
{
    std::vector<std::string> messages;
    for (int lines = 0;; ++lines) {
        // A file reads an else on the line after the if's block as part of
        // the if; another line is read again afterwards.
        std::string next;
        if (!YvIsGaussMode() && lines < kMaxTypedLines && MayGoOnWithElse(source) && ReadTypedLine(next)) {
            if (FirstWord(next) == "else") {
                source += '\n';
                source += next;
                continue;
            }
            UnreadTypedLine(next);
        }
        messages.clear();
        bool endedEarly = false;
        const int errors = compileOnce(source, messages, endedEarly);
        std::string more;
        if (!errors || !endedEarly || lines >= kMaxTypedLines || !ReadTypedLine(more)) {
            for (const std::string &m : messages)
                YvMessage(m.c_str());
            return errors;
        }
        source += '\n';
        source += more;
    }
}

int yvDebugGo(const char *file, int line)
{
    if ((!file || !*file) && line == 0)
        return GoToAskedStop() || YvGetRuntimeError();
    int wasSet = 0;
    int at = yvDebugBreak(1, file, line, &wasSet, 0);
    if (at < 0) {
        YvPrintf("No break at this line\n");
        return 1;
    }
    int stopped = GoToAskedStop();
    if (!wasSet)
        yvDebugBreak(0, file, at, nullptr, 0);
    return stopped || YvGetRuntimeError();
}

int PromptAndRead(const char *prompt)
{
    YvPrintf("%s", prompt);
    YvFlush();
    YvSetDidNewline(1);
    int c = EOF;
    if (!s_heldLine.empty()) {
        c = static_cast<unsigned char>(s_heldLine[0]);
        s_heldLine.erase(0, 1);
    } else {
        c = YvGetc();
    }
    if (c == EOF)
        YvPrintf("\n");
    else if (c == '\n')
        ++s_typedLines;
    return c;
}

bool AnswerCommonLine(int c, char *line, int size, const char *summary, bool debugging)
{
    if (c == '?') {
        ReadRestOfLine(line, size);
        char *word = getword(line, nullptr);
        if (!*word) {
            YvPrintf("%s", summary);
        } else if (std::strcmp(word, "?") == 0) {
            dumpSymbols(0, 0, 1);
            if (debugging)
                printBreakPoint(0);
        } else {
            dumpVariable(word, 0, 1, 1);
        }
        return true;
    }
    if (c == '!') {
        ReadRestOfLine(line, size);
        os_system(line);
        return true;
    }
    return false;
}

namespace {
bool s_typedFailed = false;
} // namespace

void NoteTypedFailure() { s_typedFailed = true; }

// A session starts afresh: its lines are counted from its first, and no
// line read ahead by the one before is left over.
void BeginTypedSession()
{
    s_typedFailed = false;
    s_typedLines = 0;
    s_heldLine.clear();
}

bool TypedSessionFailed() { return s_typedFailed && !YvInputIsTerminal(); }

bool IsQuitCommand(const char *command)
{
    return !std::strcmp(command, "stop") || !std::strcmp(command, "end") || !std::strcmp(command, "quit");
}

namespace {
// No exit() since the watch began (what exit() cannot be given: its code is
// an int the program chose, and this one stands for none).
constexpr int kNoExitCode = INT_MIN;
} // namespace

ExitWatch::ExitWatch() : hostCode_(YvGetUserExitCode()) { YvSetUserExitCode(kNoExitCode); }

ExitWatch::~ExitWatch()
{
    if (!Exited())
        YvSetUserExitCode(hostCode_);
}

bool ExitWatch::Exited() const { return YvGetUserExitCode() != kNoExitCode; }

bool yvDebugExpression(const std::string &text, int fDebug)
{
    return RunTypedCode(fDebug, [&](const std::vector<const char *> &names, int cDeclArgs, YvValue *ap, int *start) {
        return CompileTyped(text, names, cDeclArgs, fDebug, ap, start);
    });
}

bool RunTypedCode(int fDebug, const TypedCompileInScope &compile)
{
    int start = 0;
    int cDeclArgs = 0, nameBase = 0, cNames = 0, fileLit = -1;
    YvRunGetCallInfo(&cDeclArgs, &nameBase, &cNames, &fileLit);
    YvValue *stack = nullptr, *sp = nullptr, *ap = nullptr, *bp = nullptr;
    YvRunGetStackInfo(&stack, &sp, &ap, &bp);
    // Declarations typed at the interactive prompt take the frame's locals
    // after its own: a frame with fewer (a program's own function) gets
    // room for them once, below the stack top, where what they hold lasts
    // and is freed with the stack.
    if (!fDebug && bp && sp - bp + 1 < YV_INTERACTIVE_LOCALS) {
        if (!YvRunPushLocals(static_cast<int>(YV_INTERACTIVE_LOCALS - (sp - bp + 1)))) {
            YvRunMessage("Runtime error: %s", SYvRunErrorText(YVERR_STACK_OVERFLOW));
            NoteTypedFailure();
            return false;
        }
        YvRunGetStackInfo(nullptr, &sp, nullptr, nullptr);
    }
    const std::vector<const char *> &list = YvRunLocalNameList();
    std::vector<const char *> names;
    for (int k = 0; k < cNames; ++k) {
        size_t at = static_cast<size_t>(nameBase + k);
        names.push_back(at < list.size() ? list[at] : nullptr);
    }
    if (cDeclArgs > cNames)
        cDeclArgs = cNames;

    const int symbolTop = YvGetSymTabCount(), literalTop = YvGetLitStackCount();
    int errors = compile(names, cDeclArgs, ap, &start);
    if (errors == 0 && YvIsGaussMode() && !LinkTypedGauss(start, symbolTop, literalTop))
        errors = 1;
    if (errors != 0) {
        NoteTypedFailure();
        return false;
    }
    if (fDebug && TakesLocalAddress(start))
        s_typedTookAddress = true;
    ExitWatch exitWatch;
    const int resume = YvRunGetPcodeAddress();
    YvRunSetPcodeAddress(start);
    // A breakpoint reached inside the typed line would leave its frames
    // on the stack with nothing to resume them.
    ++s_cNoBreaks;
    YvRunSetCallTraceFloor(bp);
    YvRunDebugGo();
    YvRunSetCallTraceFloor(nullptr);
    --s_cNoBreaks;
    YvRunSetPcodeAddress(resume);
    if (exitWatch.Exited())
        return true;
    // A line that called the interactive main stopped at that main's end,
    // in its frame: what the call left goes, unshown, and the session goes
    // on in the frame the line was typed in.
    YvValue *apNow = nullptr, *bpNow = nullptr;
    YvRunGetStackInfo(nullptr, nullptr, &apNow, &bpNow);
    if (!YvGetRuntimeError() && (apNow != ap || bpNow != bp)) {
        YvRunSetStackInfo(nullptr, sp, ap, bp);
        YvRunSetCallInfo(cDeclArgs, nameBase, cNames, fileLit);
        return false;
    }
    if (!YvGetRuntimeError())
        SettleShownValues(sp + 1, YvRunGetStackTop());
    if (!YvGetRuntimeError()) {
        for (YvValue *v = sp + 1; v <= YvRunGetStackTop(); ++v) {
            if (!YvRunPrintValue(v, 0))
                YvPrintf("\n");
            YvSetDidNewline(1);
        }
        YvRunFreeStackTop(sp);
    } else {
        YvRunSetStackInfo(nullptr, sp, ap, bp);
        YvRunSetCallInfo(cDeclArgs, nameBase, cNames, fileLit);
        // The error was the typed line's and has been reported; the
        // stopped program goes on as it was.
        YvSetRuntimeError(0);
        NoteTypedFailure();
    }
    return false;
}

extern "C" {

int yvDebugBreak(int fSet, const char *file, int line, int *wasSet, int fEdit)
{
    std::string want;
    if (file && *file) {
        want = file;
    } else {
        const char *running = YvRunGetFileName();
        if (!running)
            return -1;
        want = BaseName(running);
    }
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    if (line < 0 || !code || count <= 0)
        return -1;
    // The first line at or after the one asked for that a stop shows.
    int placeLine = -1;
    const char *placeFile = nullptr;
    ForEachMarker(code, count, [&](int, const char *markerFile, const int shown[2]) {
        if (!markerFile || !SameSource(BaseName(markerFile), want.c_str()))
            return;
        for (int k = 0; k < 2; ++k)
            if (shown[k] >= line && (placeLine < 0 || shown[k] < placeLine)) {
                placeLine = shown[k];
                placeFile = markerFile;
            }
    });
    if (placeLine < 0)
        return -1;
    auto asked = FindAskedBreak(placeFile, placeLine);
    if (wasSet)
        *wasSet = asked != s_askedBreaks.end() ? 1 : 0;
    if (fSet && asked == s_askedBreaks.end())
        s_askedBreaks.push_back({placeFile, placeLine});
    else if (!fSet && asked != s_askedBreaks.end())
        s_askedBreaks.erase(asked);
    FlagAskedMarkers();
    if (fEdit)
        scrivoPrintFilePos(placeLine, placeFile, fSet ? 1 : 2);
    return placeLine;
}

void yvDebugAllBreaks(int fList, int fEdit)
{
    if (!fList) {
        if (fEdit) {
            for (const AskedBreak &b : s_askedBreaks)
                scrivoPrintFilePos(b.line, b.file.c_str(), 2);
        }
        s_askedBreaks.clear();
        FlagAskedMarkers();
        return;
    }
    // In the order of the code.
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    std::vector<bool> listed(s_askedBreaks.size(), false);
    int any = 0;
    ForEachMarker(code, count, [&](int, const char *markerFile, const int shown[2]) {
        for (int k = 0; k < 2; ++k) {
            auto asked = FindAskedBreak(markerFile, shown[k]);
            size_t at = static_cast<size_t>(asked - s_askedBreaks.begin());
            if (asked == s_askedBreaks.end() || listed[at])
                continue;
            listed[at] = true;
            YvPrintf("%s (%d)\n", markerFile ? markerFile : "", shown[k]);
            ++any;
        }
    });
    if (!any)
        YvPrintf("No breaks set\n");
}

int YvDebug(int index, const char *name)
{
    s_typedTookAddress = false;
    BeginTypedSession();
    // Breakpoints belong to the run whose code they mark: a new session
    // starts with none.
    s_askedBreaks.clear();
    if (!FYvRunInitMainFunc(index, name))
        return 0;
    // The line that announced the mode has ended.
    YvSetDidNewline(1);
    // After a run-time error the program stays stopped where it failed, for
    // its values to be inspected; a command that would run on ends the
    // session instead, which ends as failed.
    bool failed = false;
    bool going = true;
    auto run = [&](YvValue *breakAP, YvValue *breakAPout, int fStep, const char *file, int at) {
        if (failed) {
            going = false;
            return;
        }
        switch (RunOn(breakAP, breakAPout, fStep, file, at)) {
        case Ran::Stopped:
            break;
        case Ran::Failed:
            failed = true;
            break;
        case Ran::Ended:
            // A program that ends before its first line leaves nothing to
            // debug.
            going = false;
            break;
        }
    };
    run(nullptr, nullptr, 1, nullptr, 0);
    char line[kLineSize + 1];
    while (going) {
        YvRunSetDebug(nullptr, nullptr, 0);
        // Typed lines see and change the variables as they are: a chain
        // stopped between its appends goes on with a value of its own.
        YvRunSettleAllAppends();
        NewlineUnlessDone();
        int c = PromptAndRead("(debug)");
        if (c == EOF)
            break;
        if (c == '\n') {
            run(nullptr, nullptr, 1, nullptr, 0);
        } else if (c == '#') {
            ReadRestOfLine(line, sizeof line);
            char *rest = nullptr;
            char *command = getword(line, &rest);
            char *file = getword(rest, &rest);
            char *lineWord = getword(rest, &rest);
            if (std::isdigit(static_cast<unsigned char>(*file)) && !std::isdigit(static_cast<unsigned char>(*lineWord)))
                std::swap(file, lineWord);
            int at = std::atoi(lineWord);
            YvValue *ap = nullptr;
            YvRunGetStackInfo(nullptr, nullptr, &ap, nullptr);
            if (std::strcmp(command, "help") == 0) {
                YvPrintf("%s", kDebugSummary);
            } else if (std::strcmp(command, "go") == 0) {
                run(nullptr, nullptr, 0, file, at);
            } else if (!*command || (std::strcmp(command, "step") == 0 && std::strcmp(file, "in") == 0)) {
                run(nullptr, nullptr, 1, nullptr, 0);
            } else if (std::strcmp(command, "step") == 0 && std::strcmp(file, "out") == 0) {
                run(nullptr, ap, 0, nullptr, 0);
            } else if (std::strcmp(command, "step") == 0 && std::strcmp(file, "over") == 0) {
                run(ap, nullptr, 0, nullptr, 0);
            } else if (std::strcmp(command, "step") == 0) {
                // #step alone does nothing.
            } else if (IsQuitCommand(command)) {
                break;
            } else if (std::strcmp(command, "break") == 0) {
                int landed = yvDebugBreak(1, file, at, nullptr, 1);
                if (landed < 0)
                    YvPrintf("Invalid breakpoint\n");
                else if (landed != at)
                    YvPrintf("Breakpoint moved to line %d\n", landed);
            } else if (std::strcmp(command, "clear") == 0 && std::strcmp(file, "all") == 0) {
                yvDebugAllBreaks(0, 1);
            } else if (std::strcmp(command, "clear") == 0) {
                if (yvDebugBreak(0, file, at, nullptr, 1) < 0)
                    YvPrintf("Invalid breakpoint\n");
            } else if (std::strcmp(command, "show") == 0) {
                if (!*file)
                    printBreakPoint(0);
                else if (std::strcmp(file, "breaks") == 0)
                    yvDebugAllBreaks(1, 0);
                else if (std::strcmp(file, "calls") == 0)
                    YvRunPrintCallTrace();
                else if (std::strcmp(file, "all") == 0)
                    dumpSymbols(0, 0, 1);
                else if (std::strcmp(file, "full") == 0)
                    dumpSymbols(0, 1, 1);
                else
                    dumpVariable(file, 0, 1, 1);
            } else if (std::strcmp(command, "trace") == 0) {
                YvRunCodeTrace(std::strcmp(file, "off") == 0 ? 0 : 1);
            } else {
                YvPrintf("Unknown debug command\n");
            }
        } else if (!AnswerCommonLine(c, line, sizeof line, kDebugSummary, true)) {
            std::string text(1, static_cast<char>(c)), rest;
            ReadTypedLine(rest);
            if (yvDebugExpression(text + rest, 1))
                break;
        }
        YvFlush();
    }
    YvFlush();
    s_typedTookAddress = false;
    // Typed lines run since the failure cleared the flag.
    if (failed || TypedSessionFailed())
        YvSetRuntimeError(1);
    return YvGetRuntimeError() ? 0 : 1;
}

} // extern "C"

bool YvRunTypedTookAddress() { return s_typedTookAddress; }
