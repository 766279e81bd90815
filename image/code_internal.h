// The program image's working interface for the compiler, the object-file
// reader and the run time: the symbol, literal and p-code tables.
#ifndef YV_IMAGE_CODE_INTERNAL_H
#define YV_IMAGE_CODE_INTERNAL_H

#include <string>
#include <string_view>
#include <vector>

#include "yvcode.h"
#include "yvtokens.h"

// Literal kinds of iPushLiteral.
enum : int { kLitInt = 1, kLitDouble = 2, kLitString = 4, kLitImport = 12 };

// Symbols.  Scopes are index ranges [bottom, top) of the global table.
YvSymbol *symDefined(int bottom, const char *name, int top);
YvSymbol *symAdd(int bottom, const char *name, uint32_t typeword);
// symAdd for a name that no record of the table has (the caller looked).
YvSymbol *symAddNew(const char *name, uint32_t typeword);
YvSymbol *symFind(int bottom, const char *name, int top);
YvSymbol *symDefinedDataMember(const YvSymbol *cls, const char *name);
YvSymbol *symDefinedFunctionMember(const YvSymbol *cls, const char *name, int withBases);
YvSymbol *symDefinedFunctionBase(YvSymbol *cls, const char *name, int withBases);
YvSymbol *symFindClass(int bottom, const char *name, int top);
YvSymbol *symIsClass(int bottom, const char *name, int top);
// A class's own record, not a global that holds an object of the class.
bool symIsClassRecord(const YvSymbol *s);
void checkSymbolTableSize(int n);
// Gives the symbol another name, or none (null): lookups no longer find it
// under the old one.
void symRename(int index, const char *name);
// Declares the function name (count as in a record's w1, signature
// qualifiers + "$" + name) at the top when no record below may bear the
// name: the record takes its place and count now, its name and signature
// when a look-up by name, symRecord or a walk of the whole table reaches it.
// False, with nothing done, when the caller must declare it the usual way.
bool symDeclareFunctionLater(std::string_view name, std::string_view qualifiers, int count);
// The record at index, complete.
YvSymbol *symRecord(int index);
int iSymIndex(const YvSymbol *record);
int iSymCapacity();

// Literals.
void checkLiteralBufferSize(int n);
int iPushLiteral(int kind, const char *text, int share);
int iPushLiteralValue(const YvValue *value);
int iFindStringLiteral(const char *text, int length);
int iLiteralCapacity();

// P-code: the buffer's storage. The compiler's emitter folds and appends
// through these; the run time adds the call of main.
void PcodeBufferOpen();
void PcodeBufferClose();
void checkCodeBufferSize(int n);
// Appends one instruction as it is (the buffer has room) and gives its index.
int iAppendPcode(int opcode, int operand);
PcodeInstr *PcodeData();
int iPcodeCount();
int iPcodeCapacity();
// Drops the instructions from count on (count not above the current one).
void truncatePcode(int count);

// What a table that cannot grow reports (kErrSymbolsFull, ... of
// image/parse_messages.h). The compiler installs its parse-error routine when
// it opens a code unit; the handler may return, and the tables stay usable (they keep spare records).
using YvCodeTableErrorHandler = void (*)(int code, const char *name);
void YvSetCodeTableErrorHandler(YvCodeTableErrorHandler handler);
void codeTableError(int code, const char *name);

// Opening and closing the three tables (the compiler's YvOpenCode and
// YvCloseCode wrap these).
void OpenCodeTables();
void CloseCodeTables();
// Frees what the unit's names and literals hold (YvParseNew).
void FreeSymbolNames();
// Frees the symbols from symTop on and makes symTop the top; code and
// literals stay (a block's or a function's own names going out of scope).
void truncateSymbols(int symTop);
// Frees the literals from litCount on (those only voided code refers to).
void truncateLiterals(int litCount);
// Cuts the tables back to a position: symbols from symTop on are freed,
// functions below it whose entry lies at or past codeCount become
// declarations again, literals from litCount on are freed.
void truncateCodeTables(int symTop, int codeCount, int litCount);

// Chooses and numbers the symbols an object file holds (-1: not written);
// false when memory runs out.
bool BuildObjectSymbolMap(std::vector<int> *map);

// The program's mode, set by the driver before compiling.
void YvSetDebug(int debug);

// Instructions [from, to) as text, one "MNE operand" line each.
std::string SPcodeListing(int from, int to);

// The source line of the code at index, as the run time names it: the line
// marker the code surely reaches next; -1 when there is none.
int PcodeLineAt(const PcodeInstr *pcode, int count, int index);

// Whether an instruction's operand is a symbol index (what the linker and
// the trimming of declarations count as used), or a literal index (an ELT's
// is one only when it is not negative), which object files renumber.
inline bool IsSymbolOperand(uint32_t op) { return op == YVOP_LOD || op == YVOP_NEW || op == YVOP_STO; }
inline bool IsLiteralOperand(uint32_t op) { return op == YVOP_LIT || op == YVOP_ELF || op == YVOP_ELT; }

#endif
