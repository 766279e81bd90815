// Interactive mode: the "(yv)" command loop that runs main and then the
// statements, declarations and commands typed line by line, and #include
// and #link of files into the running program.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/gauss_autoload.h"
#include "compiler/gauss_prompt.h"
#include "host/messages.h"
#include "image/keywords.h"
#include "image/values.h"
#include "runtime/debugger_internal.h"
#include "runtime/interpreter_internal.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvscan.h"
#include "yvsource.h"
#include "yvstdsvc.h"

namespace {

constexpr int kLineSize = 255;

const char kInteractiveSummary[] = "?              - command summary (also: #help)\n"
                                   "??             - show all symbols\n"
                                   "?symbol        - show a symbols\n"
                                   "#new           - clear all code and symbols\n"
                                   "#quit          - quit Yv\n"
                                   "#show variable - show a named variable with full value (also: ?variable)\n"
                                   "#show all      - show all variables\n"
                                   "#show full     - show all variables with full value\n"
                                   "!command       - operating system command\n"
                                   "expression     - enter an expression\n";

// Relinks the whole p-code after code was added, so that new calls of
// built-ins and extension functions are bound. A function declared and not
// yet defined is not an error here: it may be defined on a later line, as
// in a file; a call that reaches it before is reported when it runs.
void LinkAgain()
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    std::vector<std::string> messages;
    YvSetCompileMessageSink(&messages);
    IYvLink(code, count, -1);
    YvSetCompileMessageSink(nullptr);
    const std::string undefined = std::string("' ") + SYvLinkMessage(kLinkUndefinedFunction);
    for (const std::string &m : messages)
        if (m.size() < undefined.size() || m.compare(m.size() - undefined.size(), undefined.size(), undefined) != 0) {
            YvMessage(m.c_str());
            NoteTypedFailure();
        }
}

// Words that open a top-level declaration rather than a statement.
bool IsDeclarationWord(const std::string &word)
{
    static const char kWords[][10] = {"class", "struct", "enum", "extern", "static", "const", "namespace"};
    for (const char *w : kWords)
        if (word == w)
            return true;
    return false;
}

// A keyword that is not a declaration word opens a statement: no function
// is named so.
bool IsStatementWord(const std::string &word) { return IKeywordFind(g_yvKeywords, word.c_str()) != 0; }

// Whether name is a variable in the scope of typed input: one of main's
// locals or a global that holds no function or class.
bool IsVariableInScope(const std::string &name)
{
    int nameBase = 0, cNames = 0;
    YvRunGetCallInfo(nullptr, &nameBase, &cNames, nullptr);
    const std::vector<const char *> &list = YvRunLocalNameList();
    for (int k = 0; k < cNames; ++k) {
        size_t at = static_cast<size_t>(nameBase + k);
        if (at < list.size() && list[at] && name == list[at])
            return true;
    }
    const YvSymbol *base = YvGetSymGloBase();
    const int n = YvGetSymTabCount();
    for (int i = 0; base && i < n; ++i) {
        if (base[i].name && name == base[i].name) {
            const unsigned type = YvValType(&base[i].val);
            return type != YVT_FUNCTION && type != YVT_CLASS && type != YVT_LIBFUNCTION;
        }
    }
    return false;
}

// Whether a global symbol of that name exists, of any kind.
bool IsGlobalName(const std::string &name)
{
    const YvSymbol *base = YvGetSymGloBase();
    const int n = YvGetSymTabCount();
    for (int i = 0; base && i < n; ++i)
        if (base[i].name && name == base[i].name)
            return true;
    return false;
}

// A function's head at the start of a typed text: a name ("Class::name",
// "Class::~Class" for a member) and a list of parameter names, each maybe
// "const", the last maybe "..."; blanks and comments may come between its
// tokens, as in a file.
struct FunctionHead {
    enum Form { kNone, kOpen, kClosed };
    Form form = kNone; // open: the text ends inside the list
    std::string name;
    std::vector<std::string> params;
    size_t end = 0; // closed: past ")" and the blanks and comments after it
};

// Moves i over blanks and comments; false when the text ends there, also
// inside a comment (which a file reads on over the next lines).
bool SkipBlanksAndComments(const std::string &text, size_t &i)
{
    for (;;) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) {
                i = text.size();
                return false;
            }
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) {
                i = text.size();
                return false;
            }
            i += 2;
        } else {
            return i < text.size();
        }
    }
}

FunctionHead ReadFunctionHead(const std::string &text)
{
    FunctionHead head;
    size_t i = 0;
    auto readName = [&]() {
        const size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        if (start < i && std::isdigit(static_cast<unsigned char>(text[start])))
            i = start;
        return text.substr(start, i - start);
    };
    SkipBlanksAndComments(text, i);
    head.name = readName();
    if (head.name.empty() || IsStatementWord(head.name) || IsDeclarationWord(head.name))
        return head;
    while (text.compare(i, 2, "::") == 0) {
        i += 2;
        if (i < text.size() && text[i] == '~')
            ++i;
        const std::string member = readName();
        if (member.empty())
            return head;
        head.name += "::" + member;
    }
    if (!SkipBlanksAndComments(text, i) || text[i] != '(')
        return head;
    ++i;
    for (bool first = true;; first = false) {
        if (!SkipBlanksAndComments(text, i)) {
            head.form = FunctionHead::kOpen;
            return head;
        }
        if (first && text[i] == ')')
            break;
        std::string param = readName();
        if (param == "const") {
            if (!SkipBlanksAndComments(text, i)) {
                head.form = FunctionHead::kOpen;
                return head;
            }
            param = readName();
        }
        if (param.empty() && text.compare(i, 3, "...") == 0) {
            param = "...";
            i += 3;
        }
        if (param.empty())
            return head;
        head.params.push_back(param);
        if (!SkipBlanksAndComments(text, i)) {
            head.form = FunctionHead::kOpen;
            return head;
        }
        if (text[i] == ')')
            break;
        if (text[i] != ',' || param == "...")
            return head;
        ++i;
    }
    ++i;
    SkipBlanksAndComments(text, i);
    head.form = FunctionHead::kClosed;
    head.end = i;
    return head;
}

// A typed text that defines something at the top level: a class or other
// declaration word, or a function's head followed by "{".
bool IsTopLevelDefinition(const std::string &text)
{
    size_t i = 0;
    SkipBlanksAndComments(text, i);
    size_t start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        ++i;
    if (IsDeclarationWord(text.substr(start, i - start)))
        return true;
    const FunctionHead head = ReadFunctionHead(text);
    return head.form == FunctionHead::kClosed && head.end < text.size() && text[head.end] == '{';
}

// A typed line that is only a function's head, a name and a list of
// parameter names with nothing after it ("main()", "f(x, y)"): from a file
// it begins a definition when the next line opens with "{". A list of
// variables in scope only is a call, typed to see its value ("sqrt(x)").
// With a ";" after it ("g(const n);") the head is a declaration, as in a
// file, unless it is such a call or names a global that exists ("f();",
// "println(x);"); *declaration tells the two forms apart.
bool IsFunctionHead(const std::string &text, bool *declaration)
{
    *declaration = false;
    const FunctionHead head = ReadFunctionHead(text);
    if (head.form != FunctionHead::kClosed)
        return false;
    size_t i = head.end;
    if (i < text.size() && text[i] == ';') {
        // Members are declared in their class: "A::f();" is a call.
        if (head.name.find(':') != std::string::npos)
            return false;
        *declaration = true;
        ++i;
    }
    if (SkipBlanksAndComments(text, i))
        return false;
    // A name that exists already is called: a file declares a function
    // before its first use, and a call of a known one ("println(nosuch);")
    // reports its own errors as it does inside a function.
    if (*declaration && IsGlobalName(head.name))
        return false;
    if (head.params.empty())
        return true;
    for (const std::string &p : head.params)
        if (!IsVariableInScope(p))
            return true;
    return false;
}

// The first character of a line other than a blank, or 0.
char FirstNonBlank(const std::string &line)
{
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return c;
    return 0;
}

// Whether a typed text begins as a function's head whose parameter list
// is still open at its end ("f(const a,", "A::A(a, // the first"): from a
// file such a head goes on over the next lines.
bool IsOpenFunctionHead(const std::string &text) { return ReadFunctionHead(text).form == FunctionHead::kOpen; }

// The words of a GAUSS text in lower case, strings and comments left out.
std::vector<std::string> GaussWords(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    auto end = [&]() {
        if (!word.empty())
            words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        end();
        if (c == '"') {
            while (++i < text.size() && text[i] != '"')
                if (text[i] == '\\')
                    ++i;
        } else if (c == '@') {
            while (++i < text.size() && text[i] != '@') { }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            size_t eol = text.find('\n', i);
            i = eol == std::string::npos ? text.size() : eol;
        }
    }
    end();
    return words;
}

bool IsGaussDefinition(const std::vector<std::string> &words)
{
    return !words.empty() && (words[0] == "proc" || words[0] == "keyword" || words[0] == "fn");
}

// A GAUSS "new" that opens a typed text ("new;", "new 100, 20;"): true, and
// the text is what follows it. As in a file, "new" is a statement of the top
// level only.
bool TakeGaussNew(std::string &text)
{
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || text.size() - i < 3)
        return false;
    for (size_t k = 0; k < 3; ++k)
        if (std::tolower(static_cast<unsigned char>(text[i + k])) != "new"[k])
            return false;
    i += 3;
    if (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        return false;
    while (i < text.size() &&
           (std::isspace(static_cast<unsigned char>(text[i])) || std::isdigit(static_cast<unsigned char>(text[i])) ||
            text[i] == ','))
        ++i;
    if (i < text.size() && text[i] == ';')
        ++i;
    text.erase(0, i);
    return true;
}

// Frees what the global symbols hold before the code unit is cleared;
// objects go with the run's other objects.
void FreeGlobalsForNew()
{
    YvSymbol *base = YvGetSymGloBase();
    int n = YvGetSymTabCount();
    for (int i = 0; base && i < n; ++i) {
        YvValue *v = &base[i].val;
        if (YvValType(v) == YVT_CLASS) {
            if (v->w3 != i) {
                v->members = nullptr;
                v->w1 = 0;
            }
            continue;
        }
        YvRunFreeByValue(v);
    }
}

// "#new": all code and symbols go, and the session starts again as it
// started with no program: the built-ins declared (the GAUSS support
// compiled again) and an empty main run up to its end, whose locals hold
// what is typed next.
void NewSession()
{
    YvRunSetLocalNames(0, nullptr, 0);
    // The frames of the old run name functions of the code that goes.
    YvValue *stack = nullptr;
    YvRunGetStackInfo(&stack, nullptr, nullptr, nullptr);
    if (stack)
        YvRunSetStackInfo(nullptr, stack - 1, stack, stack);
    FreeGlobalsForNew();
    YvParseNew();
    if (YvIsGaussMode()) {
        YvParseExitGauss();
        if (!FYvParseInitGauss("yvgauss.yv", 1))
            return;
        FYvScanInit(nullptr);
    } else if (IYvParseInsertText("#include <yvstd.h>\n") != 0) {
        return;
    }
    YvParseEmitMainDummy();
    const int index = IYvParseAddMainCall();
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    IYvLink(code, count, index);
    if (FYvRunInitMainFunc(index, nullptr))
        yvDebugGo(nullptr, 0);
}

// One typed input beginning with the character c: a definition goes to
// the top level, anything else runs in main's scope. True when it called
// exit().
bool TypedInput(int c)
{
    std::string text(1, static_cast<char>(c)), rest;
    ReadTypedLine(rest);
    text += rest;
    for (int lines = 0; !YvIsGaussMode() && lines < kMaxTypedLines && IsOpenFunctionHead(text); ++lines) {
        if (!ReadTypedLine(rest))
            break;
        text += '\n';
        text += rest;
    }
    const bool gauss = YvIsGaussMode() != 0;
    if (gauss && TakeGaussNew(text)) {
        // What the next statement of a file does after "new", done at once.
        NewSession();
        yvDebugExpression("call __new__();", 0);
        if (FirstNonBlank(text) == 0)
            return false;
    }
    bool definition = gauss ? IsGaussDefinition(GaussWords(text)) : IsTopLevelDefinition(text);
    bool declaration = false;
    const bool head = !gauss && !definition && IsFunctionHead(text, &declaration);
    if (head && declaration) {
        definition = true;
    } else if (head) {
        // The next line tells a head from a call, as in a file; one that
        // does not open the body is read again at the next prompt.
        std::string next;
        if (ReadTypedLine(next)) {
            if (FirstNonBlank(next) == '{') {
                text += '\n';
                text += next;
                definition = true;
            } else {
                UnreadTypedLine(next);
            }
        }
    }
    if (definition) {
        // A definition goes on over the lines that follow until the
        // parser has read it whole, as from a file.
        const int errors = CompileTypedLines(
            text, [](const std::string &source, std::vector<std::string> &messages, bool &endedEarly) {
                YvSetCompileMessageSink(&messages);
                const int n = IYvParseInsertText(source.c_str());
                YvSetCompileMessageSink(nullptr);
                endedEarly = n != 0 && FYvParseTypedInputEndedEarly();
                return n;
            });
        if (errors == 0)
            LinkAgain();
        else
            NoteTypedFailure();
        return false;
    }
    return yvDebugExpression(text, 0);
}

// Keeps the window of local names over a growth of the unit, which
// rebuilds it; the texts live in literals, which stay where they are.
class LocalNamesKept {
public:
    LocalNamesKept()
    {
        int nameBase = 0, cNames = 0;
        YvRunGetCallInfo(&cDeclArgs_, &nameBase, &cNames, nullptr);
        const std::vector<const char *> &list = YvRunLocalNameList();
        for (int k = 0; k < cNames; ++k) {
            size_t at = static_cast<size_t>(nameBase + k);
            names_.push_back(at < list.size() ? list[at] : nullptr);
        }
    }
    ~LocalNamesKept() { YvRunSetLocalNames(cDeclArgs_, names_.data(), static_cast<int>(names_.size())); }
    LocalNamesKept(const LocalNamesKept &) = delete;
    LocalNamesKept &operator=(const LocalNamesKept &) = delete;

private:
    int cDeclArgs_ = 0;
    std::vector<const char *> names_;
};

// "#import" typed: the directive as in a file, its units loaded at once as
// a program's are before it runs.
void TypedImport(const std::string &directive)
{
    LocalNamesKept kept;
    const bool loaded = IYvParseInsertText((directive + "\n").c_str()) == 0 && IYvParseLinkWithAutoload() == 0;
    if (loaded)
        LinkAgain();
    else
        NoteTypedFailure();
}

} // namespace

extern "C" {

void yvInteractiveInclude(const char *file, int fLink)
{
    LocalNamesKept kept;
    int r = 0;
    if (YvIsGaussMode() && !fLink) {
        // The statements of a GAUSS file run where it is included, as the
        // lines of a file included by a program do.
        int entry = -1;
        RunTypedCode(0, [&](const std::vector<const char *> &, int, YvValue *, int *start) {
            r = IYvParseInsertGaussPiece(file ? file : "", &entry);
            *start = entry;
            return r != 0 || entry < 0 ? 1 : 0;
        });
    } else {
        r = IYvParseInsertFile(file ? file : "", fLink, 1);
    }
    if (r == -1) {
        // The place is the prompt's line, not a file compiled before.
        std::string message =
            "(yv) line " + std::to_string(TypedLineNumber()) + ": '" + (file ? file : "") + "' file not found";
        YvMessage(message.c_str());
        NoteTypedFailure();
    } else if (r == 0) {
        LinkAgain();
    } else {
        NoteTypedFailure();
    }
}

int YvInteractive(int index, const char *name)
{
    if (!FYvRunInitMainFunc(index, name))
        return 0;
    BeginTypedSession();
    // The line that announced the mode has ended.
    YvSetDidNewline(1);
    {
        ExitWatch exitWatch;
        yvDebugGo(nullptr, 0);
        if (exitWatch.Exited())
            return 0;
    }
    // A program that failed has been reported; its values can still be
    // looked at, and the session ends as failed.
    const bool failed = YvGetRuntimeError() != 0;
    if (!YvDidNewline())
        YvPrintf("\n");
    char line[kLineSize + 1];
    for (;;) {
        int c = PromptAndRead("(yv)");
        if (c == EOF)
            break;
        bool quit = false;
        if (c == '#') {
            ReadRestOfLine(line, sizeof line);
            const std::string directive = std::string("#") + line;
            char *rest = nullptr;
            char *command = getword(line, &rest);
            char *argument = getword(rest, &rest);
            if (IsQuitCommand(command)) {
                quit = true;
            } else if (std::strcmp(command, "help") == 0) {
                YvPrintf("%s", kInteractiveSummary);
            } else if (std::strcmp(command, "show") == 0) {
                if (std::strcmp(argument, "all") == 0)
                    dumpSymbols(0, 0, 1);
                else if (std::strcmp(argument, "full") == 0)
                    dumpSymbols(0, 1, 1);
                else if (*argument)
                    dumpVariable(argument, 0, 1, 1);
            } else if (std::strcmp(command, "include") == 0 && *argument) {
                yvInteractiveInclude(argument, 0);
            } else if (std::strcmp(command, "link") == 0 && *argument) {
                yvInteractiveInclude(argument, 1);
            } else if (std::strcmp(command, "import") == 0 && *argument) {
                TypedImport(directive);
            } else if (std::strcmp(command, "new") == 0) {
                NewSession();
            }
        } else if (c != '\n' && !AnswerCommonLine(c, line, sizeof line, kInteractiveSummary, false)) {
            quit = TypedInput(c);
        }
        YvFlush();
        if (quit)
            break;
        if (!YvDidNewline())
            YvPrintf("\n");
    }
    YvFlush();
    // Typed lines run since the failure cleared the flag.
    if (failed || TypedSessionFailed())
        YvSetRuntimeError(1);
    return YvGetRuntimeError() ? 0 : 1;
}

} // extern "C"
