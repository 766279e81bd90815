// The debugger's and the interactive mode's shared view: the display of
// symbols, variables and code, and the helpers both command loops use.
#ifndef YV_RUNTIME_DEBUGGER_INTERNAL_H
#define YV_RUNTIME_DEBUGGER_INTERNAL_H

#include <functional>
#include <string>
#include <vector>

#include "yvvalue.h"

// ---- Display (display.cpp) -----------------------------------------------

// The name column: "%4d " with index (when 0 or more), the name and the
// dimensions, padded to 24 columns.
void printNameSize(int index, const char *name, const YvValue *value);
// The type column, with fFlags also the short names of the set flags.
void printType(const YvValue *value, int fFlags);
// The value column, ending the line; flag goes to the value printer.
void printValue(const YvValue *value, int fAddr, int fFull, int flag);
// One variable: name, type, value; an object also shows its data members.
void printVar(const YvValue *value, const char *name, int fAddr, int fFull, int fHide);
// The global symbols; how many were shown.
int dumpGlobals(int fAddr, int fFull, int fHide);
// The global symbols, then the running function's arguments and locals.
void dumpSymbols(int fAddr, int fFull, int fHide);
// One variable found by name in the scope of the running function.
void dumpVariable(const char *name, int fAddr, int fFull, int fHide);
// One p-code instruction.
void fPrintcode(int index, int opcode, int operand);

// ---- Command helpers (debugger.cpp) --------------------------------------

// Splits off the next word of text (white space made blanks; a word in
// double quotes or in <> loses them); *next points after it.
char *getword(char *text, char **next);
// Runs a command line through the system's shell.
void os_system(const char *cmd);
// The rest of the current input line (after the character read alone),
// without its newline, whole at any length; false at the end of input.
bool ReadTypedLine(std::string &line);
// Gives a line read ahead back: the next prompt reads it again.
void UnreadTypedLine(const std::string &line);
// The number of the last line read at a prompt, counted from 1.
int TypedLineNumber();
// The same for a command line, cut to fit buffer; false at the end of input.
bool ReadRestOfLine(char *buffer, int size);
// A statement typed over several lines ends after at most this many.
constexpr int kMaxTypedLines = 1000;
// Compiles a text typed at a prompt, as compileOnce(source, messages,
// endedEarly) does, reading further lines into source while the text ends
// inside what it began (endedEarly); a text with an error before its end
// takes no more lines. The messages of the last attempt are shown; returns
// its error count.
using TypedCompile = std::function<int(const std::string &, std::vector<std::string> &, bool &)>;
int CompileTypedLines(std::string &source, const TypedCompile &compileOnce);
// Prints the prompt and reads the first character of the next typed line;
// at the end of input (EOF) the prompt's line is ended.
int PromptAndRead(const char *prompt);
// The lines both command loops answer alike, given the first character c
// read alone: "?" alone prints summary, "??" the symbols (and, debugging,
// where the program stopped), "? name" one variable; "!" runs the rest
// through the shell. False, with nothing read, for any other c.
bool AnswerCommonLine(int c, char *line, int size, const char *summary, bool debugging);
// A command that leaves a command loop: stop, end or quit.
bool IsQuitCommand(const char *command);
// A typed input failed (it did not compile or link, a run-time error
// stopped it, a file it named was not found): a session read from a file
// or a pipe then ends as failed, as a program with that error would. At a
// terminal the user has seen each message and answered it; the session's
// outcome is the program's own. Begin clears the record for a new session.
void NoteTypedFailure();
void BeginTypedSession();
// Whether the session ends as failed by what was typed.
bool TypedSessionFailed();
// Watches code run from a prompt for exit(): an exit ends the session with
// its code, left for the caller of the run; otherwise the code the host
// had set stays.
class ExitWatch {
public:
    ExitWatch();
    ~ExitWatch();
    ExitWatch(const ExitWatch &) = delete;
    ExitWatch &operator=(const ExitWatch &) = delete;
    bool Exited() const;

private:
    int hostCode_;
};

// Compiles and runs one typed line in the scope of the stopped function;
// a value the line leaves unterminated is shown. True when the line called
// exit().
bool yvDebugExpression(const std::string &text, int fDebug);
// Runs the code compile(names, cDeclArgs, ap, &start) makes in the scope of
// the stopped function (its names, the count of its arguments among them and
// its frame) from start, as yvDebugExpression runs a typed line's: compile
// returns its error count, and code with errors does not run.
using TypedCompileInScope = std::function<int(const std::vector<const char *> &, int, YvValue *, int *)>;
bool RunTypedCode(int fDebug, const TypedCompileInScope &compile);
// Runs on (to a line when file or line is given); 1 while the program has
// not ended.
int yvDebugGo(const char *file, int line);

#endif
