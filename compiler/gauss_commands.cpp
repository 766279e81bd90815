// The GAUSS dialect's command statements (format, load, save, open, create,
// output, clear and the others): each compiles to a call of a "gauss::"
// function with a fixed argument layout, its result stored where the command
// names a target.
#include <cctype>
#include <cstring>
#include <string>

#include "compiler/gauss_internal.h"
#include "compiler/scanner_internal.h"
#include "yvruntime.h"
#include "yvscan.h"

namespace {

void endCommand()
{
    if (!fMatchToken(YVTK_SEMICOLON) && !fMatchToken(YVTK_G_SEMISEMI))
        needToken(YVTK_SEMICOLON);
}

void skipToSemicolon()
{
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_G_SEMISEMI && iPeekToken() != YVTK_EOF)
        iNextToken();
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void pushString(const std::string &text)
{
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LIT, iStringLiteral(text));
}

void pushInt(int n)
{
    iEmit(YVOP_PSH, 0);
    iEmit(YVOP_LTI, n);
}

// One argument expression; blanks separate arguments while space mode is on.
void pushExpression()
{
    iEmit(YVOP_PSH, 0);
    ExprDesc e;
    doGaussEqv(&e);
    doRvalue(&e);
}

// Options after the separator: "/" and each name in one lower-case text.
std::string readOptions(int separator)
{
    std::string options;
    while (fMatchToken(separator)) {
        int t = iNextToken();
        options += '/';
        options += t == YVTK_LE ? std::string("le") : STokenText();
    }
    return lower(options);
}

// A variable read by name: an argument or local of the procedure being
// compiled, else a global.  Null symbol when there is none.
ExprDesc variableOf(const std::string &name)
{
    ExprDesc d;
    if (fLocalOrArgumentReference(name.c_str(), &d, true))
        return d;
    if (YvSymbol *s = symDefined(0, SGaussName(name).c_str(), iSymTop()))
        setGlobalRef(&d, s);
    return d;
}

void loadVariable(const std::string &name)
{
    ExprDesc d = variableOf(name);
    if (!d.symbol || fIsGlobalFunctionRef(&d)) {
        parseError(d.symbol ? kErrNeedLvalue : kErrUndeclared, name.c_str());
        iEmit(YVOP_LTI, 0);
        return;
    }
    doLvalueRequest(&d, kLoad, d.operand);
}

// Pushes the unquoted text up to a blank, "=", "," or ";" as a string, or
// the value of the variable named after a leading "^"; false when there is
// no text.
bool pushFileName()
{
    int t = iNextToken();
    if (t == YVTK_SEMICOLON || t == YVTK_G_SEMISEMI || t == YVTK_EOF || t == YVTK_COMMA) {
        setPeekedToken(t);
        return false;
    }
    if (t == YVTK_STRCONST) {
        pushString(SStringTokenBytes());
        return true;
    }
    if (t == YVTK_POW || t == YVTK_DOTPOW) {
        iEmit(YVOP_PSH, 0);
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            iEmit(YVOP_LTI, 0);
            return true;
        }
        loadVariable(STokenText());
        return true;
    }
    YvScanExtendUnquotedUntil("=,;");
    pushString(SYvScanText());
    return true;
}

// Loads the command's function: from its symbol when it is a global
// function, else its name, bound when the call runs.
void loadCommand(const char *name)
{
    YvSymbol *s = symDefined(0, name, iSymTop());
    if (s && (s->val.type & YVF_GLOBAL) && fIsFunctionSymbol(s))
        iEmit(YVOP_LOD, iSymIndex(s));
    else
        iEmit(YVOP_LIT, iStringLiteral(name));
}

// Commands of at most n arguments: expressions separated by blanks or ",",
// up to ";".
int pushArguments(int most)
{
    int saved = YvGetSpaceMode();
    YvSetSpaceMode(1);
    int n = 0;
    for (;;) {
        skipGaussSpaces();
        if (fMatchToken(YVTK_COMMA))
            continue;
        int t = iPeekToken();
        if (t == YVTK_SEMICOLON || t == YVTK_G_SEMISEMI || t == YVTK_EOF || t == YVTK_RPAREN || n >= most)
            break;
        ParseProgress mark = markParseProgress();
        pushExpression();
        ++n;
        if (!fSkipIfStuck(mark))
            break;
    }
    YvSetSpaceMode(saved);
    return n;
}

// name(args...) with at most `most` arguments; missing ones as `fill`.
void simpleCommand(const char *fn, int most, int least, int fill)
{
    loadCommand(fn);
    int n = pushArguments(most);
    for (; n < least; ++n)
        pushInt(fill);
    iEmit(YVOP_CAL, n);
    endCommand();
}

// format [/opts] [w [, p]];  an absent width or precision is passed as -1,
// which keeps the stored one.
void doFormat()
{
    loadCommand("gauss::format");
    bool paren = fMatchToken(YVTK_LPAREN);
    std::string options = readOptions(YVTK_DIV);
    pushString(options);
    // In format(/rd, w, p) the first "," ends the options.
    bool optionsEnded = paren && !options.empty() && fMatchToken(YVTK_COMMA);
    int n = 0;
    if (!optionsEnded && fMatchToken(YVTK_COMMA)) {
        // "format ,p": the width is absent.
        pushInt(-1);
        n = 1;
    }
    n += pushArguments(2 - n);
    for (; n < 2; ++n)
        pushInt(-1);
    if (paren)
        needToken(YVTK_RPAREN);
    iEmit(YVOP_CAL, 3);
    endCommand();
}

// Storage for a command's target: an argument or local, else a global; at
// top level a function of that name gives way to a new global variable.
bool targetOf(const std::string &name, ExprDesc *d)
{
    *d = variableOf(name);
    if (d->symbol && !fIsGlobalFunctionRef(d))
        return true;
    if (d->symbol && !atTopLevel()) {
        parseError(kErrClearFunction, name.c_str());
        return false;
    }
    YvSymbol *s = d->symbol ? YvSymAppendGlobal(SGaussName(name).c_str(), YVF_GLOBAL | YVT_INT)
                            : insertGaussGlobal(name, YVF_GLOBAL | YVT_INT, false, nullptr);
    if (!s)
        return false;
    setGlobalRef(d, s);
    return true;
}

void storeInto(ExprDesc d) { doLvalueRequest(&d, kStore, d.operand); }

// The next name of a command's list up to ";" (commas between names are
// read over): false at its end, or after a token that is not a name, which
// is reported and skips the rest of the command.
bool nextListedName(std::string &name)
{
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF) {
        if (fMatchToken(YVTK_COMMA))
            continue;
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            skipToSemicolon();
            return false;
        }
        name = STokenText();
        return true;
    }
    return false;
}

// clear a, b;  and clearg (inside a procedure only existing globals).
void doClear(bool global)
{
    std::string name;
    while (nextListedName(name)) {
        ExprDesc d;
        if (global && !atTopLevel()) {
            YvSymbol *s = symDefined(0, SGaussName(name).c_str(), iGlobalTop());
            if (!s)
                continue;
            setGlobalRef(&d, s);
            if (fIsGlobalFunctionRef(&d)) {
                parseError(kErrClearFunction, name.c_str());
                continue;
            }
        } else if (!targetOf(name, &d)) {
            continue;
        }
        iEmit(YVOP_LTI, 0);
        storeInto(d);
    }
    endCommand();
}

// closeall;  or closeall f1, f2;
void doCloseall()
{
    if (iPeekToken() == YVTK_SEMICOLON || iPeekToken() == YVTK_EOF) {
        loadCommand("gauss::closeall");
        iEmit(YVOP_CAL, 0);
        endCommand();
        return;
    }
    while (iPeekToken() != YVTK_SEMICOLON && iPeekToken() != YVTK_EOF) {
        if (fMatchToken(YVTK_COMMA))
            continue;
        ParseProgress mark = markParseProgress();
        loadCommand("gauss::close");
        pushExpression();
        iEmit(YVOP_CAL, 1);
        if (!fSkipIfStuck(mark))
            break;
    }
    endCommand();
}

// Reads "name =" of open and create (the name may be read already); false
// after an error.
bool readTarget(ExprDesc *d, std::string name = std::string())
{
    if (name.empty()) {
        if (iNextToken() != YVTK_IDENT) {
            parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
            skipToSemicolon();
            return false;
        }
        name = STokenText();
    }
    if (!targetOf(name, d)) {
        skipToSemicolon();
        return false;
    }
    needToken(YVTK_ASSIGN);
    return true;
}

// open fh = file [for append|update] [varindxi [offset]];
void doOpen()
{
    ExprDesc target;
    if (!readTarget(&target)) {
        endCommand();
        return;
    }
    loadCommand("gauss::open");
    if (!pushFileName())
        pushString("");
    int mode = 0, offset = -1;
    bool offsetPushed = false;
    while (iPeekToken() == YVTK_FOR || iPeekToken() == YVTK_IDENT) {
        iNextToken();
        std::string word = lower(STokenText());
        if (word == "for") {
            if (iNextToken() == YVTK_IDENT) {
                std::string m = lower(STokenText());
                mode = m == "append" ? 1 : m == "update" ? 2 : 0;
            }
        } else if (word == "varindxi" || word == "varindx") {
            offset = 0;
            int t = iPeekToken();
            if (t != YVTK_SEMICOLON && t != YVTK_EOF) {
                pushInt(mode);
                pushExpression();
                offsetPushed = true;
            }
        } else {
            parseError(kErrOutOfPlace, STokenText().c_str());
            skipToSemicolon();
        }
    }
    if (!offsetPushed) {
        pushInt(mode);
        pushInt(offset);
    }
    iEmit(YVOP_CAL, 3);
    storeInto(target);
    endCommand();
}

// create [-opts] [complex] fh = file with names [, col [, dtyp [, vtyp]]];
// create [-opts] [complex] fh = file using cmdfile;
void doCreate()
{
    std::string options = readOptions(YVTK_MINUS);
    int complex = 0;
    std::string name;
    if (iPeekToken() == YVTK_IDENT && lower(STokenText()) == "complex") {
        iNextToken();
        if (iPeekToken() == YVTK_IDENT)
            complex = 1;
        else
            name = "complex"; // the target's own name
    }
    ExprDesc target;
    if (!readTarget(&target, name)) {
        endCommand();
        return;
    }
    loadCommand("gauss::create");
    pushString(options);
    pushInt(complex);
    if (!pushFileName())
        pushString("");
    std::string word = iNextToken() == YVTK_IDENT ? lower(STokenText()) : std::string();
    if (word == "with") {
        pushInt(0);
        int n = 0;
        do {
            pushExpression();
            ++n;
        } while (n < 4 && fMatchToken(YVTK_COMMA));
        for (; n < 4; ++n)
            pushInt(0);
    } else if (word == "using") {
        pushInt(1);
        if (!pushFileName())
            pushString("");
        pushInt(0);
        pushInt(0);
        pushInt(0);
    } else {
        parseError(kErrOutOfPlace, word.empty() ? nullptr : word.c_str());
        skipToSemicolon();
        for (int i = 0; i < 5; ++i)
            pushInt(0);
    }
    iEmit(YVOP_CAL, 8);
    storeInto(target);
    endCommand();
}

// output [file = name] [on|off|reset];
void doOutput()
{
    loadCommand("gauss::output");
    int code = 0;
    bool named = false;
    if (iPeekToken() == YVTK_IDENT) {
        iNextToken();
        std::string word = lower(STokenText());
        if (word == "file" && fMatchToken(YVTK_ASSIGN)) {
            named = pushFileName();
            if (iPeekToken() == YVTK_IDENT) {
                iNextToken();
                word = lower(STokenText());
            } else {
                word.clear();
            }
        }
        code = word == "on" ? 111 : word == "off" ? 102 : word == "reset" ? 114 : 0;
    }
    if (!named)
        pushInt(0);
    pushInt(code);
    iEmit(YVOP_CAL, 2);
    endCommand();
}

// load [path = dir] x, y[r, c] = file, z[] = file;  with kind "m" or "s".
void doLoad(const char *fn, char kind)
{
    bool first = true;
    std::string name;
    while (nextListedName(name)) {
        if (first && lower(name) == "path" && fMatchToken(YVTK_ASSIGN)) {
            first = false;
            loadCommand("gauss::__loadpath__");
            pushInt(static_cast<unsigned char>(kind));
            if (!pushFileName())
                pushString("");
            iEmit(YVOP_CAL, 2);
            continue;
        }
        first = false;
        ExprDesc target;
        bool ok = targetOf(name, &target);
        loadCommand(fn);
        if (fMatchToken(YVTK_LBRACKET)) {
            if (fMatchToken(YVTK_RBRACKET)) {
                pushInt(-1);
                pushInt(-1);
            } else {
                iEmit(YVOP_PSH, 0);
                doGaussExpression();
                if (fMatchToken(YVTK_COMMA)) {
                    iEmit(YVOP_PSH, 0);
                    doGaussExpression();
                } else {
                    pushInt(1);
                }
                needToken(YVTK_RBRACKET);
            }
        } else {
            pushInt(-2);
            pushInt(-2);
        }
        if (!fMatchToken(YVTK_ASSIGN) || !pushFileName())
            pushString(name);
        iEmit(YVOP_CAL, 3);
        if (ok)
            storeInto(target);
        else
            iEmit(YVOP_LTI, 0);
    }
    endCommand();
}

// save [-opts] [path = dir] name [= var], ...;  one call per group; the
// path goes with the first call only.
void doSave()
{
    std::string options = readOptions(YVTK_MINUS);
    bool first = true;
    for (;;) {
        int t = iPeekToken();
        if (t == YVTK_SEMICOLON || t == YVTK_G_SEMISEMI || t == YVTK_EOF)
            break;
        if (fMatchToken(YVTK_COMMA))
            continue;
        ParseProgress mark = markParseProgress();
        loadCommand("gauss::save");
        pushString(options);
        std::string fileName;
        bool haveName = false;
        if (first && t == YVTK_IDENT && lower(STokenText()) == "path") {
            iNextToken();
            if (fMatchToken(YVTK_ASSIGN)) {
                if (!pushFileName())
                    pushString("");
            } else {
                pushInt(0);
                fileName = "path";
                haveName = true;
            }
        } else {
            pushInt(0);
        }
        first = false;
        if (!haveName) {
            int nt = iNextToken();
            if (nt == YVTK_SEMICOLON || nt == YVTK_COMMA || nt == YVTK_EOF || nt == YVTK_G_SEMISEMI) {
                // A group without a name.
                setPeekedToken(nt);
                pushInt(0);
                pushInt(0);
                iEmit(YVOP_CAL, 4);
                continue;
            }
            if (nt == YVTK_STRCONST) {
                fileName = SStringTokenBytes();
            } else {
                YvScanExtendUnquotedUntil("=,;");
                fileName = SYvScanText();
            }
        }
        pushString(fileName);
        // The value: the variable named after "=", else the one named like
        // the file.
        iEmit(YVOP_PSH, 0);
        if (fMatchToken(YVTK_ASSIGN)) {
            if (iNextToken() == YVTK_IDENT) {
                loadVariable(STokenText());
            } else {
                parseError(kErrExpected, SYvTokenName(YVTK_IDENT));
                iEmit(YVOP_LTI, 0);
            }
        } else {
            loadVariable(fileName);
        }
        iEmit(YVOP_CAL, 4);
        if (!fSkipIfStuck(mark))
            break;
    }
    endCommand();
}

// Commands compiled by simpleCommand: code, function, most and least
// arguments, and the value of a missing one.
struct SimpleCommand {
    int code;
    char fn[16];
    int most;
    int least;
    int fill;
};
constexpr SimpleCommand kSimpleCommands[] = {
    {30, "gauss::outwidth", 1, 1, 256}, {31, "gauss::plot", 2, 2, 0},   {32, "gauss::plotsym", 1, 1, 0},
    {36, "gauss::rndseed", 1, 1, 0},    {41, "gauss::system", 1, 1, 0}, {43, "gauss::trap", 2, 1, 0},
};

} // namespace

bool doGaussCommand(int code)
{
    for (const SimpleCommand &c : kSimpleCommands) {
        if (c.code == code) {
            simpleCommand(c.fn, c.most, c.least, c.fill);
            return true;
        }
    }
    switch (code) {
    case 1:
        doClear(false);
        return true;
    case 2:
        doClear(true);
        return true;
    case 3:
        doCloseall();
        return true;
    case 4:
        doCreate();
        return true;
    case 16:
        doFormat();
        return true;
    case 20:
    case 21:
        doLoad("gauss::loadm", 'm');
        return true;
    case 22:
        doLoad("gauss::loads", 's');
        return true;
    case 28:
        doOpen();
        return true;
    case 29:
        doOutput();
        return true;
    case 38:
        doSave();
        return true;
    case 8:
    case 14:
        skipToSemicolon();
        endCommand();
        return true;
    default:
        return false;
    }
}
