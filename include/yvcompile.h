/* Compiling source files of the language into the open code unit, and
 * loading the imports they name. */
#ifndef YVCOMPILE_H
#define YVCOMPILE_H

#include "yvexport.h"
#include "yvvalue.h"

YV_EXTERN_C_BEGIN

/* Parses the current source file into the open code unit; the number of
 * parse errors, or 1 when no code unit is open or the file cannot be read. */
YV_EXPORT int IYvParse(void);

/* Loads every import not yet loaded (object file or source), repeating while
 * loading brings in new ones; 1 at the first failure, else 0. */
YV_EXPORT int IYvParseLinkImports(void);

/* Loads one import by name; *found (when given) is set to 1 when the file was
 * found. The result is 1 when anything failed, else 0. */
YV_EXPORT int IYvGetImportFile(const char *name, int *found, int gaussKind);

/* Compiles (or, for an import, loads) a file in the middle of the current
 * one; -1 when it cannot be opened, else the number of errors. */
YV_EXPORT int IYvParseInsertFile(const char *name, int isImport, int tryAsGiven);

/* Compiles one line typed at the debugger (expressionOnly 1) or in
 * interactive mode (statements too) from the current source, after the
 * pushed-back firstChar (0 for none), in the scope of the stopped function:
 * names[0..cArgs) name its arguments, names[cArgs..cNames) its locals, args
 * is its first argument record. The code is appended and ends in EXT 0; an
 * expression not ended by ";" leaves its value on the stack for the caller
 * to show. Returns the number of errors (then nothing was appended but the
 * EXT). */
YV_EXPORT int IYvParseInsertExpression(const char *const *names, int cArgs, int cNames, int firstChar,
                                       int expressionOnly, const YvValue *args);
/* 1 when the last IYvParseInsertExpression failed only because its text
 * ended inside a statement: more input may complete it. */
YV_EXPORT int FYvParseTypedInputEndedEarly(void);

/* Compiles top-level declarations (functions, classes, globals) from a text
 * into the open unit; on an error the unit is left as it was. Returns the
 * number of errors. */
YV_EXPORT int IYvParseInsertText(const char *text);

/* Locals a function's frame has at the interactive prompt: the interactive
 * main pushes this many, and declarations typed there live in them. */
#define YV_INTERACTIVE_LOCALS 200

/* Adds the main function of interactive mode. */
YV_EXPORT void YvParseEmitMainDummy(void);

/* GAUSS dialect: compiles the support file (in the language's own dialect)
 * and switches the dialect on, once until YvParseExitGauss; 1 on success, 0
 * when the file fails to compile or, when asked, its imports fail to link. */
YV_EXPORT int FYvParseInitGauss(const char *initFile, int linkImports);
YV_EXPORT void YvParseExitGauss(void);

/* GAUSS dialect: adds an import for each called but undefined "gauss::"
 * procedure that no built-in binds; the number added, or -1 when a file
 * loaded for one of them did not define it (reported). */
YV_EXPORT int IYvParseGaussAutoload(void);

/* GAUSS dialect: the symbols from *from up to *to belong to the support file
 * and the dialect's own declarations, not to the user's program (a GAUSS
 * program's or a GAUSS import's); both 0 while no GAUSS code is compiled. */
YV_EXPORT void YvParseGaussSupportSymbols(int *from, int *to);

YV_EXTERN_C_END

#endif
