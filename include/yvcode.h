/* The code unit: the global symbol table, the literal table and the p-code
 * buffer that the compiler fills and the linker and interpreter consume.
 *
 * The three tables never move while the unit is open: growing a table keeps
 * every record where it was, so a pointer to a symbol, a literal or an
 * instruction stays valid until YvCloseCode (or the next YvOpenCode, which
 * clears them). */
#ifndef YVCODE_H
#define YVCODE_H

#include <stddef.h>
#include <stdio.h>

#include "yvexport.h"
#include "yvvalue.h"

/* Default capacity of the global symbol table. */
#define YV_SYMBOL_SIZE_DEFAULT 3000

YV_EXTERN_C_BEGIN

YV_EXPORT void YvOpenCode(void);
YV_EXPORT void YvCloseCode(void);
/* Frees literals and symbol names, ends the scanner (keeping the names
   YvDefine defined: the command line's and the start-up token) and
   reopens the unit. */
YV_EXPORT void YvParseNew(void);

YV_EXPORT PcodeInstr *PYvGetPcode(int *count);
YV_EXPORT YvSymbol *YvGetSymGloBase(void);
YV_EXPORT int YvGetSymTabCount(void);
YV_EXPORT void YvSetSymbolSize(int n);
YV_EXPORT YvValue *YvGetLitStack(void);
YV_EXPORT int YvGetLitStackCount(void);
YV_EXPORT void YvFreeLiteralValues(void);

YV_EXPORT YvSymbol *YvSymAppendGlobal(const char *name, uint32_t typeword);
YV_EXPORT YvSymbol *YvSymMoveGlobal(YvSymbol *record);
/* Searches from top - 1 (the table top when top is null) down to the base. */
YV_EXPORT YvSymbol *YvSymFindGlobal(const char *name, YvSymbol *top, int skipFunctions);
YV_EXPORT YvSymbol *YvSymFindGlobalFunction(const char *name);
YV_EXPORT YvSymbol *YvSymFindClass(const char *name);

YV_EXPORT void YvParseOptimization(int on);
YV_EXPORT void YvParseSetLineno(int on);
YV_EXPORT void YvParseWarningLevel(int level);
YV_EXPORT void YvParseInterDebug(int interactive, int debug);
YV_EXPORT int YvIsDebug(void);

YV_EXPORT void YvParseDelUnusedExternals(void);
YV_EXPORT int IYvParseAddMainCall(void);
/* Writes the code unit as an object file and closes the stream. */
YV_EXPORT void YvWriteCode(FILE *stream);

/* Searches a file along the include path, then in the directory of every
 * import that names one; 1 when found (the path is in dst), else 0. */
YV_EXPORT int YvSearchAlongImports(char *dst, size_t dstSize, const char *name, const char *ext);

/* The double whose IEEE 754 bits the hexadecimal digits give. */
YV_EXPORT double DHexToDouble(const char *text);

/* Mnemonic of an opcode ("PSH"), "???" for other numbers. */
YV_EXPORT const char *SYvPcodeMnemonic(int opcode);
/* Lists instructions [from, to) one per line: index, mnemonic, operand. */
YV_EXPORT void YvListPcode(FILE *stream, int from, int to);

YV_EXTERN_C_END

#endif
