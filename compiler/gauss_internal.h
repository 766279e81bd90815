// The GAUSS-dialect front end: what its expression, constant, statement and
// top-level compilers share.
#ifndef YV_COMPILER_GAUSS_INTERNAL_H
#define YV_COMPILER_GAUSS_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"

// State of the dialect's front end across the files of one code unit.
struct GaussFrontState {
    bool initialised = false;
    int mainIndex = -1; // symbol index of the synthesized main, -1 before it exists
    int mainLink = -1;  // the JMP that links main's pieces, -1 when none is pending
    int mainEnd = -1;   // main's closing NUM
    bool assignmentSeen = false;
    bool newPending = false; // the next main statement first calls "gauss::__new__"
    // A file included at the prompt: its main statements make a piece of
    // their own, run once it is compiled, not a part of main.
    bool promptPiece = false;
    int pieceFirst = -1; // where the first of those statements begins
    int pieceLast = -1;  // the jump that ends the last of them
    bool haveInitPos = false;
    ParsePos initPos{};
    // The pop statements of the procedure being compiled, whose operand
    // takes its count of locals when it ends (see doPop).
    std::vector<int> procedurePops;
    // What the support source (and the dialect's own declarations) took of
    // the unit's tables: [from, to) of each.  An object file of a GAUSS
    // program leaves that code out, for the driver that loads the file in
    // GAUSS mode compiles the support source again.
    struct {
        int symbolFrom = 0, symbolTo = 0;
        int codeFrom = 0, codeTo = 0;
        int literalFrom = 0, literalTo = 0;
        bool compiledAgain = false; // set when the unit itself is a GAUSS program
    } support;
};
GaussFrontState &GaussState();

// True while compiling main's statements, outside every procedure.
inline bool atTopLevel() { return !YvCompilerState().fInFunction; }

// "gauss::" followed by the name in lower case (a name holding ":" stays).
std::string SGaussName(const std::string &name);

// A global of the dialect: found or added (*added tells which), kept below the
// arguments and locals of a procedure being compiled.  With checkFunction, an
// existing global of another kind asked for as a function is error 16.
YvSymbol *insertGaussGlobal(const std::string &name, uint32_t word, bool checkFunction, bool *added);

// Loads a support function of the GAUSS support source; a missing one is
// reported (at every warning level) and ends the compilation.
void loadGaussSupport(const char *name);

// Expressions.
void doGaussAssignment(ExprDesc *desc);          // level 1: the whole expression
void doGaussEqv(ExprDesc *desc);                 // level 2: an item of print
void doGaussUnary(ExprDesc *desc);               // level 21: targets of a multiple assignment
ExprDesc doGaussExpression();                    // an expression, its value in the slot
void doGaussTest();                              // a test: assignments are refused
void skipGaussSpaces();                          // skips <space> tokens while space mode is on
void doGaussMultipleAssignmentStatement();       // after "{" at a statement's start
void loadGaussVariable(const std::string &name); // the value of a name, into the slot

// A literal compiled ahead that the next primary of an expression loads.
void setGaussPendingLiteral(int literal);

// Matrix constants: braced after "{" (already read), else the unbraced list
// of let and declare up to ";".  rows and cols 0 when no dimensions are given.
void vDoGaussMatrixConstant(YvValue *v, bool braced, int rows, int cols);

// Globals made inside the procedure being compiled (symbol indices).
std::vector<int> &pendingGlobalsRef();
// Drops the symbols from argBase up and moves the globals made since (those
// pending) below them; the loads and stores of them from entry on follow.
void settlePendingGlobals(int argBase, int entry, std::vector<int> &pending);
// Opens a piece of the synthesized main where the parser stands.
void beginGaussMainStatement();
// The dialect's file search: along the include path, then a unique entry
// that differs only in case.
FILE *GaussOpenSearch(const char *name, const char *ext, std::string &path);

// Top level and statements.
int IYvParseGauss();
bool doGaussStatement();
void doGaussStatementList(int end1, int end2, int end3);
void doGaussDeclare(bool isLet);
void doGaussExternal();
void doGaussLibrary();
void doGaussPrintCommand(bool optionsAllowed);
int iGaussCommandCode(const char *word);
// Compiles the command of the given code (the word is read); false when the
// code is not one of the commands compiled there.
bool doGaussCommand(int code);

#endif
