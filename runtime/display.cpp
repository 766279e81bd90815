// The display of symbols, variables, literals and p-code for the debugger,
// the interactive mode and the diagnostic dumps: a name with dimensions, a
// type with optional flag names, and a short or full value.
#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include <cstring>
#include <string>

#include "runtime/debugger_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/print_services.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvhost.h"
#include "yvruntime.h"
#include "yvsource.h"
#include "yvstdsvc.h"
#include "yvtokens.h"

namespace {

// Prints variables, the symbol tables, literals and p-code as text, reading the compiler's and the
// interpreter's tables afresh on each call and keeping no state of its own. A symbol's line is
// built by calling printNameSize, printType and printValue in that order; printValue must come
// last because it ends the line. The listings walk the global table and the running function's
// names and stack records, while dumpVariable resolves one name and hands its record to printVar.
// YvDumpCode and YvDumpTrace reuse the same steps for literals and the top of the stack. Symbols
// refer to each other by index into the global table, so indexes are checked against its size
// before use.
constexpr int kNameColumn = 24;

// Each text is at most four characters, its trailing blank included, so that it fits with its
// terminating zero and adjacent flags stay apart.
struct FlagName {
    uint32_t flag;
    char text[5];
};

// In the order they are shown.
const FlagName kFlagNames[] = {
    {YVF_NULL, "nul "},   {YVF_EXTERN, "ext "}, {YVF_STATIC, "sta "}, {YVF_CONST, "con "},
    {YVF_GLOBAL, "glo "}, {YVF_INDEX, "idx "},  {YVF_ARG, "arg "},    {YVF_OWNED, "val "},
    {YVF_MEMBER, "mem "}, {YVF_INLINE, "inl "}, {YVF_ADDRESS, "& "},
};

// Stands in for a null name or text, which neither %s nor strlen may be given.
const char *Text(const char *s) { return s ? s : ""; }

// GAUSS programs hold their globals as "gauss::name"; in GAUSS mode they
// are shown and found by their own names.
constexpr char kGaussPrefix[] = "gauss::";
// sizeof counts the terminating zero, so one is taken off: 7 characters are compared and skipped.
constexpr size_t kGaussPrefixSize = sizeof kGaussPrefix - 1;

// The result points into name itself, so it lives only as long as the symbol's own name.
const char *ShownName(const char *name)
{
    if (name && YvIsGaussMode() && std::strncmp(name, kGaussPrefix, kGaussPrefixSize) == 0)
        return name + kGaussPrefixSize;
    return name;
}

// The global of a name, searched from the last; in GAUSS mode the GAUSS
// global of that name (names there ignore case) comes first.
const YvSymbol *FindGlobal(const char *name)
{
    const YvSymbol *globals = YvGetSymGloBase();
    // Going from the end means that of two globals with the same name the later one is found. A
    // null table makes the loop end at once.
    auto find = [&](const std::string &wanted) -> const YvSymbol * {
        for (int i = YvGetSymTabCount() - 1; globals && i >= 0; --i)
            if (globals[i].name && wanted == globals[i].name)
                return &globals[i];
        return nullptr;
    };
    if (YvIsGaussMode()) {
        std::string gauss = kGaussPrefix;
        // The typed name is lowered and then compared exactly: Foo looks for gauss::foo. The cast
        // to unsigned char is needed because tolower is undefined for negative char values.
        for (const char *p = name; *p; ++p)
            gauss += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        if (const YvSymbol *s = find(gauss))
            return s;
    }
    // Outside GAUSS mode, or when no prefixed global matched, the name is taken exactly as typed,
    // case included.
    return find(name);
}

bool SameAnyCase(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one text has ended here, so this holds only when both have: "ab" against "abc"
    // compares zero with 'c' and fails.
    return *a == *b;
}

// The class symbol of a class or object value, null when it has none.
const YvSymbol *ClassOf(const YvValue *v)
{
    // w3 is the class's index in the global table. The range check keeps a record without a class,
    // or with a stale index, from reading outside the table.
    if (YvValType(v) != YVT_CLASS || v->w3 < 0 || v->w3 >= YvGetSymTabCount())
        return nullptr;
    return YvGetSymGloBase() + v->w3;
}

// A member record of an object; a static member is the class's own record
// at the same position.
const YvValue *MemberValue(const YvValue *object, int i)
{
    const YvValue *m = &object->members[i].val;
    if (m->type & YVF_STATIC) {
        const YvSymbol *cls = ClassOf(object);
        // The class's table is used only where it has position i; otherwise the object's own
        // record is returned, so the result is never null.
        if (cls && cls->val.members && i < cls->val.w1)
            return &cls->val.members[i].val;
    }
    return m;
}

void PrintAddress(const void *p) { YvPrintf(" (&0x%" PRIxPTR ")", reinterpret_cast<uintptr_t>(p)); }

// The value printer's output, ended by a newline when it left the line open.
void PrintFull(const YvValue *value, int flag)
{
    // The value printer takes a writable record, so it gets a copy. The copy is shallow: text,
    // elements and members are still shared with the original.
    YvValue copy = *value;
    if (!YvRunPrintValue(&copy, flag))
        YvPrintf("\n");
}

bool IsIdentifierStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierChar(unsigned char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Name of local k of the running function, null when it has none.
const char *LocalName(int base, int k)
{
    // The running function's names start at base in one common list. A negative sum would turn
    // into a huge size_t, so the sign is tested on the int as well.
    const std::vector<const char *> &names = YvRunLocalNameList();
    size_t at = static_cast<size_t>(base + k);
    return base + k >= 0 && at < names.size() ? names[at] : nullptr;
}

// The record of local k: arguments at the argument pointer, the other
// locals at the base pointer; null outside the stack.
const YvValue *LocalRecord(int k, int cDeclArgs)
{
    YvValue *stack = nullptr, *sp = nullptr, *ap = nullptr, *bp = nullptr;
    YvRunGetStackInfo(&stack, &sp, &ap, &bp);
    if (!stack || !ap || !bp)
        return nullptr;
    // With 2 declared arguments, local 1 is ap + 1 and local 3 is bp + 1. The record sp points at
    // still counts as inside the stack.
    const YvValue *v = k < cDeclArgs ? ap + k : bp + (k - cDeclArgs);
    return v >= stack && v <= sp ? v : nullptr;
}

} // namespace

void printNameSize(int index, const char *name, const YvValue *value)
{
    if (index >= 0)
        YvPrintf("%4d ", index);
    char dims[40] = "";
    switch (YvValType(value)) {
    case YVT_MATRIX:
        std::snprintf(dims, sizeof dims, "[%d][%d]", value->w1, value->w2);
        break;
    case YVT_STRING:
    case YVT_ARRAY:
        std::snprintf(dims, sizeof dims, "[%d]", value->w1);
        break;
    default:
        break;
    }
    int used = static_cast<int>(std::strlen(Text(name)) + std::strlen(dims));
    // A 3 by 4 matrix named a gives "a[3][4]", 7 characters, and so 17 blanks. A name that fills
    // the column or overruns it still gets one blank, which keeps it apart from the type.
    int pad = used < kNameColumn ? kNameColumn - used : 1;
    YvPrintf("%s%s%*s", Text(name), dims, pad, "");
}

void printType(const YvValue *value, int fFlags)
{
    // The null flag replaces the type name, so the underlying type of a null value is not shown.
    if (value->type & YVF_NULL)
        YvPrintf("%-8s ", "(null)");
    else
        YvPrintf("%-8s ", SYvGetTypeName(YvValType(value)));
    if (!fFlags)
        return;
    for (const FlagName &f : kFlagNames)
        if (value->type & f.flag)
            YvPrintf("%s", f.text);
}

void printValue(const YvValue *value, int fAddr, int fFull, int flag)
{
    // A null value has no contents to read, so the line ends here, even when an address was asked
    // for.
    if (value->type & YVF_NULL) {
        YvPrintf("\n");
        return;
    }
    // Types that have separate storage set this and go on to the common end below; the others
    // print their line and return, so fAddr has no effect on them.
    const void *storage = nullptr;
    switch (YvValType(value)) {
    case YVT_INT:
    case YVT_DOUBLE:
    case YVT_FUNCTION:
    case YVT_LIBFUNCTION:
        PrintFull(value, flag);
        return;
    case YVT_STRING:
        // The text may hold zero bytes: shown up to the first.
        YvPrintf("\"%s\"\n", Text(value->str));
        return;
    case YVT_RANGE:
        YvPrintf("%d : %d\n", value->w1, value->w2);
        return;
    case YVT_MATRIX:
        storage = value->mat ? value->mat[0] : nullptr;
        if (!fFull) {
            // The empty case must be ruled out before mat[0][0] is read.
            if (value->w1 < 1 || value->w2 < 1 || !value->mat) {
                YvPrintf("<>");
            } else {
                // The first element is wrapped in a temporary double so that flag formats it as it
                // would a plain number. The dots tell that more elements follow; a 1 by 1 matrix
                // shows none.
                YvValue first{};
                first.type = YVT_DOUBLE;
                first.d = value->mat[0][0];
                YvRunPrintValue(&first, flag);
                if (value->w1 != 1 || value->w2 != 1)
                    YvPrintf(" ...");
            }
        }
        break;
    case YVT_CLASS: {
        storage = value->members;
        const YvSymbol *cls = ClassOf(value);
        YvPrintf("%s", cls ? Text(cls->name) : "");
        // The class symbol's w2 is the index of a further global, named after the colon; an index
        // outside the table leaves that part out.
        if (cls && cls->val.w2 >= 0 && cls->val.w2 < YvGetSymTabCount())
            YvPrintf(" : %s", Text(YvGetSymGloBase()[cls->val.w2].name));
        break;
    }
    case YVT_ARRAY:
        // An array record flagged as an address keeps its pointer in ref instead of arr.
        storage = (value->type & YVF_ADDRESS) ? static_cast<const void *>(value->ref) : value->arr;
        break;
    case YVT_VECTOR:
        storage = value->p2;
        break;
    case YVT_FILE:
        storage = value->file;
        break;
    default:
        break;
    }
    if (fAddr)
        PrintAddress(storage);
    if (fFull) {
        // An object's line is already complete with the class name; its members are listed by
        // printVar, not here.
        if (YvValType(value) == YVT_CLASS)
            YvPrintf("\n");
        else
            PrintFull(value, flag);
    } else {
        YvPrintf("\n");
    }
}

void printVar(const YvValue *value, const char *name, int fAddr, int fFull, int fHide)
{
    printNameSize(-1, name, value);
    printType(value, !fHide);
    // An object deleted through another reference shows no members: its
    // table is gone.
    if (YvValType(value) != YVT_CLASS || (value->type & YVF_NULL) || !value->members || value->w3 < 0 ||
        !YvRunIsLiveObject(value)) {
        printValue(value, fAddr, fFull, 0);
        return;
    }
    // The object's own line ends after the type, so fAddr and fFull have no effect once members
    // are listed.
    YvPrintf("\n");
    for (int i = 0; i < value->w1; ++i) {
        const YvValue *m = MemberValue(value, i);
        YvPrintf("->");
        printNameSize(-1, value->members[i].name, m);
        printType(m, !fHide);
        // Members are shown in short form and through printValue, not printVar. A member that is
        // itself an object shows just its class name, so objects that refer to each other cannot
        // cause endless recursion.
        printValue(m, 0, 0, fHide);
    }
}

int dumpGlobals(int fAddr, int fFull, int fHide)
{
    const YvSymbol *base = YvGetSymGloBase();
    int n = YvGetSymTabCount();
    int shown = 0;
    int supportFrom = 0, supportTo = 0;
    YvParseGaussSupportSymbols(&supportFrom, &supportTo);
    for (int i = 0; base && i < n; ++i) {
        const YvSymbol &s = base[i];
        if (!s.name || !*s.name)
            continue;
        int type = YvValType(&s.val);
        // Hiding leaves the plain variables: constants, functions and classes are skipped.
        if (fHide && ((s.val.type & YVF_CONST) || type == YVT_FUNCTION || type == YVT_LIBFUNCTION || type == YVT_CLASS))
            continue;
        // The user sees the globals of the program, not those of the GAUSS
        // dialect's support or its temporaries, in either dialect.
        if (fHide && (s.name[0] == '$' || (i >= supportFrom && i < supportTo)))
            continue;
        // The heading waits for the first symbol that passes the filters, so an empty listing
        // prints nothing at all.
        if (shown++ == 0)
            YvPrintf("=== global symbols ===\n");
        // The number is the position in the global table, not a running count, so hidden symbols
        // leave gaps. The full listing keeps the prefixed names.
        printNameSize(i, fHide ? ShownName(s.name) : s.name, &s.val);
        printType(&s.val, !fHide);
        printValue(&s.val, fAddr, fFull, 1);
    }
    if (shown)
        YvPrintf("\n");
    return shown;
}

void dumpSymbols(int fAddr, int fFull, int fHide)
{
    int shown = dumpGlobals(fAddr, fFull, fHide);
    int cDeclArgs = 0, base = 0, cNames = 0;
    YvRunGetCallInfo(&cDeclArgs, &base, &cNames, nullptr);
    int locals = 0;
    for (int k = 0; k < cNames; ++k) {
        const char *name = LocalName(base, k);
        const YvValue *v = LocalRecord(k, cDeclArgs);
        // The first local without a name or a record inside the stack ends the listing; later ones
        // are not tried.
        if (!name || !v)
            break;
        if (locals++ == 0)
            YvPrintf("=== local symbols ===\n");
        printNameSize(k, name, v);
        printType(v, !fHide);
        printValue(v, fAddr, fFull, 0);
    }
    if (locals)
        YvPrintf("\n");
    if (shown + locals == 0)
        YvPrintf("no symbols defined\n");
}

void dumpVariable(const char *name, int fAddr, int fFull, int fHide)
{
    if (!name || !*name)
        return;
    // Only a plain identifier is looked up. Something like a+b stops at the '+' and gets the hint
    // to use println.
    bool valid = IsIdentifierStart(static_cast<unsigned char>(name[0]));
    for (const char *p = name + 1; valid && *p; ++p)
        valid = IsIdentifierChar(static_cast<unsigned char>(*p));
    if (!valid) {
        YvPrintf("Variable name expected after ? and show;\nuse print for expressions, perhaps: println(%s);\n", name);
        return;
    }
    int cDeclArgs = 0, base = 0, cNames = 0;
    YvRunGetCallInfo(&cDeclArgs, &base, &cNames, nullptr);
    // GAUSS names ignore case, locals as well as globals.
    const bool anyCase = YvIsGaussMode() != 0;
    // The search goes from the innermost scope outwards: locals from the last to the first, then
    // members of this, then globals. The first match wins, so a later local hides an earlier one
    // of the same name.
    for (int k = cNames - 1; k >= 0; --k) {
        const char *local = LocalName(base, k);
        const YvValue *v = LocalRecord(k, cDeclArgs);
        if (local && v && (anyCase ? SameAnyCase(local, name) : std::strcmp(local, name) == 0)) {
            printVar(v, name, fAddr, fFull, fHide);
            return;
        }
    }
    if (cDeclArgs > 0 && cNames > 0) {
        const char *first = LocalName(base, 0);
        const YvValue *self = LocalRecord(0, cDeclArgs);
        // A method is recognised by its first argument being named "this" and holding a live
        // object; the object must be checked before its member table is read. Member names are
        // compared with their case, in GAUSS mode too.
        if (first && self && std::strcmp(first, "this") == 0 && YvValType(self) == YVT_CLASS && self->members &&
            YvRunIsLiveObject(self)) {
            for (int i = self->w1 - 1; i >= 0; --i) {
                const char *m = self->members[i].name;
                if (m && std::strcmp(m, name) == 0) {
                    printVar(MemberValue(self, i), name, fAddr, fFull, fHide);
                    return;
                }
            }
        }
    }
    if (const YvSymbol *global = FindGlobal(name)) {
        printVar(&global->val, name, fAddr, fFull, fHide);
        return;
    }
    YvPrintf("Variable \"%s\" not found within scope\n", name);
}

void fPrintcode(int index, int opcode, int operand)
{
    const char *mnemonic = SYvPcodeMnemonic(opcode);
    YvPrintf("%3d %s %10d ", index, mnemonic ? mnemonic : "???", operand);
    const YvSymbol *globals = YvGetSymGloBase();
    const int cGlobals = YvGetSymTabCount();
    const int cLiterals = YvGetLitStackCount();
    switch (opcode) {
    case YVOP_LOD:
    case YVOP_STO:
        // These operands name a global when they fall inside the table; any other operand is left
        // as the bare number already printed.
        if (operand >= 0 && operand < cGlobals && globals)
            YvPrintf("%s", Text(globals[operand].name));
        YvPrintf("\n");
        return;
    case YVOP_OPR:
        YvPrintf("%s\n", Text(SYvTokenName(operand)));
        return;
    case YVOP_LIT:
    case YVOP_ELF:
    case YVOP_ELT:
        if (operand >= 0 && operand < cLiterals) {
            // printValue ends the line itself, so no newline follows here.
            printValue(YvGetLitStack() + operand, 1, 0, 0);
            return;
        }
        YvPrintf("\n");
        return;
    default:
        YvPrintf("\n");
        return;
    }
}

extern "C" {

void YvDumpCode(void)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    YvPrintf("=== pcode ===\n");
    for (int i = 0; code && i < count; ++i)
        fPrintcode(i, static_cast<int>(code[i].op), code[i].arg);
    YvPrintf("\n");
    // Addresses and full values are asked for and nothing is hidden, so functions, constants and
    // support symbols appear too.
    dumpGlobals(1, 1, 0);
    YvPrintf("=== literals ===\n");
    const YvValue *lits = YvGetLitStack();
    // A record of type 0 ends the literals, even before the count is reached.
    for (int i = 0; lits && i < YvGetLitStackCount() && lits[i].type != 0; ++i) {
        YvPrintf("%3d ", i);
        printType(&lits[i], 1);
        printValue(&lits[i], 1, 1, 0);
    }
    YvPrintf("\n");
}

void YvDumpTrace(int index, int cp)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    // An index outside the code just leaves out the instruction; the stack line below is still
    // printed.
    if (code && index >= 0 && index < count)
        fPrintcode(index, static_cast<int>(code[index].op), code[index].arg);
    YvValue *stack = nullptr, *sp = nullptr, *ap = nullptr, *bp = nullptr;
    YvRunGetStackInfo(&stack, &sp, &ap, &bp);
    if (!stack)
        return;
    // The pointers are shown as record offsets from the bottom of the stack, so the first record
    // is 0.
    YvPrintf("  cp+1=%3d sp=%3d ap=%3d bp=%3d", cp + 1, static_cast<int>(sp - stack), static_cast<int>(ap - stack),
             static_cast<int>(bp - stack));
    // With sp below the bottom there is no top record to read, so only the line is ended;
    // otherwise printValue ends it.
    if (sp && sp >= stack) {
        YvPrintf(" *sp=");
        printType(sp, 1);
        printValue(sp, 1, 0, 0);
    } else {
        YvPrintf("\n");
    }
}

} // extern "C"
