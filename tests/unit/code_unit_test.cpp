// The code unit: symbol and literal tables, parse errors, parse position,
// unused externals and the choice of symbols for an object file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

// Gives each test an empty code unit with the parse state and the symbol size at their defaults,
// and closes the unit again afterwards, so that symbols, literals and error counts do not leak
// from one test into the next.
class CodeUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        YvParseStateReset();
        YvSetSymbolSize(YV_SYMBOL_SIZE_DEFAULT);
        YvOpenCode();
    }
    void TearDown() override
    {
        YvCloseCode();
        YvParseStateReset();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it also covers
    // messages and exits raised while the unit is opened or closed.
    yvtest::HostCapture capture_{yvtest::HostCapture::kNoPipes};
};

constexpr uint32_t kGlobalInt = YVT_INT | YVF_GLOBAL;

// The names run from s0 upward on every call, so a second call with a positive count in the same
// unit would report duplicates; a count of 0 adds nothing.
void AddSymbols(int n)
{
    char name[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "s%d", i);
        symAdd(0, name, kGlobalInt);
    }
}

} // namespace

TEST_F(CodeUnit, SymbolDefinitions)
{
    YvSymbol *x = symAdd(0, "x", kGlobalInt);
    // A duplicate is reported and counted, but the caller still gets the existing record and not a
    // null pointer.
    EXPECT_EQ(symAdd(0, "x", kGlobalInt), x); // defined twice
    YvSymbol *f = symAdd(0, "f", YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    EXPECT_EQ(symAdd(0, "f", YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN), f); // declared again
    EXPECT_EQ(symAdd(0, "f", YVT_FUNCTION | YVF_GLOBAL), f);              // then defined
    EXPECT_FALSE(f->val.type & YVF_EXTERN);
    // The current count serves as the bottom of a new scope: duplicates are looked for only from
    // there up, which is why the local x does not clash with the global one.
    int locals = YvGetSymTabCount();
    symAdd(locals, "a", YVT_INT);
    symAdd(locals, "a", YVT_INT); // a local twice in one scope
    symAdd(locals, "x", YVT_INT); // a local may hide a global
    EXPECT_EQ(capture_.messages, (std::vector<std::string>{"'x' duplicate identifier", "'a' duplicate identifier"}));
    EXPECT_EQ(YvParseState().cErrors, 2);
    // Searched from the bottom of the table, x gives the record at the top, so the innermost
    // definition hides the outer one.
    EXPECT_EQ(symDefined(0, "x", YvGetSymTabCount()), &YvGetSymGloBase()[YvGetSymTabCount() - 1]);
}

TEST_F(CodeUnit, UndeclaredNameIsReportedOnce)
{
    // The first failed look-up enters a record of type 0 under the name. The second finds that
    // record, which is why only one message appears.
    YvSymbol *first = symFind(0, "y", YvGetSymTabCount());
    YvSymbol *again = symFind(0, "y", YvGetSymTabCount());
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->val.type, 0u);
    EXPECT_EQ(capture_.messages, (std::vector<std::string>{"'y' undeclared identifier"}));
    // The record entered above is no class, so this look-up adds its own message and returns null.
    EXPECT_EQ(symFindClass(0, "y", YvGetSymTabCount()), nullptr);
    EXPECT_EQ(capture_.messages.back(), "'y' class expected");
}

TEST_F(CodeUnit, ErrorsOneToFourAreFatal)
{
    const char *texts[] = {"constant buffer full", "code buffer full", "symbol table full", "out of memory"};
    // The texts are indexed with code - 1, so they must stay in the order of the codes, which
    // start at 1.
    for (int code = kErrLiteralsFull; code <= kErrOutOfMemory; ++code) {
        capture_.messages.clear();
        EXPECT_THROW(parseError(code, nullptr), yvtest::FatalExit) << code;
        EXPECT_EQ(capture_.messages, (std::vector<std::string>{texts[code - 1]}));
    }
    // Fatal errors leave the error count alone; it covers only those after which parsing goes on.
    EXPECT_EQ(YvParseState().cErrors, 0);
}

TEST(ParseMessages, CodesNameTheirTexts)
{
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {kErrDuplicate, "duplicate identifier"},
        {kErrSymbolsFull, "symbol table full"},
        {kErrExpected, "expected but found "},
        {kErrFileNotFound, "file not found"},
        {kErrDefaultLast, "default must be last case"},
        {kErrNestedTooDeeply, "expression or statement nested too deeply"},
        {kErrEnumeratorOverflow, "enumerator value too large"},
        {kWarnEmptyStatement, "Warning: isolated ; is empty statement"},
        {kWarnLongString, "Warning: string longer than 8 characters"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(SParseMessage(c.code), c.text) << c.code;
    // Codes outside the table, on either side, give an empty text and not a null pointer.
    EXPECT_STREQ(SParseMessage(-1), "");
    EXPECT_STREQ(SParseMessage(kParseMessageCount), "");
}

TEST_F(CodeUnit, WarningsAreNotCountedAndFollowTheLevel)
{
    parseWarning(kWarnEmptyStatement, nullptr);
    // A warning code passed to parseError is still treated as a warning: it gets its text but is
    // not counted.
    parseError(kWarnLongString, "abcdefghi");
    // Level 0 silences the warning about z but not the division by zero, which becomes the one
    // counted error.
    YvParseWarningLevel(0);
    parseWarning(kWarnDuplicate, "z");
    parseError(kErrDivideByZero, nullptr);
    EXPECT_EQ(capture_.messages,
              (std::vector<std::string>{"Warning: isolated ; is empty statement",
                                        "'abcdefghi' Warning: string longer than 8 characters", "divide by zero"}));
    EXPECT_EQ(YvParseState().cErrors, 1);
}

TEST_F(CodeUnit, DebuggerLineErrorsUnwind)
{
    // With this flag set an error is counted and then thrown as YvParseAbort, so the caller
    // regains control in place of the parser going on.
    YvParseState().fJumpOnError = 1;
    EXPECT_THROW(parseError(kErrBadOperand, nullptr), YvParseAbort);
    parseError(kWarnAssignInTest, nullptr); // a warning does not unwind
    EXPECT_EQ(YvParseState().cErrors, 1);
}

TEST_F(CodeUnit, ExpectedTokenMessageCarriesFileAndLine)
{
    YvScanResetForTests();
    YvSetGaussMode(0);
    // The semicolon stands on the third line, after an empty one, so the message must name the
    // line of the token found and not that of the identifier read before it.
    YvOpenSourceText("a\n\n;\n");
    FYvScanInit("t.yv");
    EXPECT_EQ(iNextToken(), YVTK_IDENT);
    needToken(YVTK_RPAREN);
    EXPECT_TRUE(fMatchToken(YVTK_SEMICOLON)); // the token stays to be read
    IYvScanExit();
    EXPECT_EQ(capture_.messages, (std::vector<std::string>{"t.yv (3): ')' expected but found ';'"}));
}

TEST_F(CodeUnit, SymbolTableFullEndsTheProcess)
{
    // 3000 symbols fill the table exactly. Adding a symbol does not enlarge it; only
    // checkSymbolTableSize does, so code that adds many symbols has to call that first.
    AddSymbols(3000);
    EXPECT_THROW(symAdd(0, "one_too_many", kGlobalInt), yvtest::FatalExit);
    EXPECT_EQ(capture_.messages.back(), "'one_too_many' symbol table full");
}

TEST_F(CodeUnit, TablesGrowWithoutMoving)
{
    AddSymbols(2500);
    YvSymbol *base = YvGetSymGloBase();
    YvSymbol *first = symDefined(0, "s0", YvGetSymTabCount());
    // The check keeps 500 records in reserve: 2500 + 0 + 500 reaches the capacity of 3000, so the
    // table grows to 3500.
    checkSymbolTableSize(0);
    EXPECT_EQ(iSymCapacity(), 3500);
    AddSymbols(0);
    symAdd(0, "late", kGlobalInt);
    // Symbols are held by pointer throughout, so growth must leave both the base and the records
    // where they are.
    EXPECT_EQ(YvGetSymGloBase(), base);
    EXPECT_STREQ(first->name, "s0");
    checkSymbolTableSize(100); // 2501 + 600 is below 3500: no growth
    EXPECT_EQ(iSymCapacity(), 3500);

    // This pointer is taken before the table grows and read afterwards, which works only if the
    // literals stay in place as well.
    YvValue *lits = YvGetLitStack();
    for (int i = 0; i < 260; ++i)
        iPushLiteral(kLitInt, std::to_string(i).c_str(), 0);
    EXPECT_EQ(iLiteralCapacity(), 500);
    EXPECT_EQ(YvGetLitStack(), lits);
    EXPECT_EQ(lits[259].w1, 259);
    checkLiteralBufferSize(1000);
    EXPECT_EQ(iLiteralCapacity(), 1500);
}

TEST_F(CodeUnit, Literals)
{
    int i = iPushLiteral(kLitInt, "-42", 0);
    int d = iPushLiteral(kLitDouble, "2.5e-3", 0);
    int s = iPushLiteral(kLitString, "text", 1);
    int imp = iPushLiteral(kLitImport, "Maximize", 1);
    // With 1 as the last argument an equal literal is reused; with 0, as on the next line, a new
    // one is added although the text is the same.
    EXPECT_EQ(iPushLiteral(kLitString, "text", 1), s);
    EXPECT_NE(iPushLiteral(kLitString, "text", 0), s);
    // Import names are matched without regard to case, so this finds the entry made as "Maximize".
    EXPECT_EQ(iPushLiteral(kLitImport, "maximize", 1), imp);
    YvValue *lit = YvGetLitStack();
    EXPECT_EQ(lit[i].w1, -42);
    EXPECT_EQ(lit[d].d, 2.5e-3);
    EXPECT_EQ(lit[s].type, 0x84u);
    EXPECT_EQ(lit[s].w1, 4);
    EXPECT_EQ(lit[imp].type, 12u);
    // The whole length has to agree; "tex" does not match as the beginning of "text".
    EXPECT_EQ(iFindStringLiteral("tex", 3), -1);
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = 9;
    int pushed = iPushLiteralValue(&v);
    EXPECT_EQ(pushed, YvGetLitStackCount() - 1);
    YvFreeLiteralValues();
    EXPECT_EQ(YvGetLitStackCount(), 0);
}

TEST_F(CodeUnit, HexToDouble)
{
    // The digits are the bits of the double, not a number to convert: 3FF0000000000000 is the
    // pattern of 1.0. Short texts are aligned to the right, so "1" sets only the lowest bit and
    // gives the smallest positive double.
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"3FF0000000000000", 1.0},
        {"c000000000000000", -2.0},
        {"1", 4.9406564584124654e-324},
        {"73FF0000000000000", 1.0}, // of 17 digits the last 16 count
        {"", 0.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DHexToDouble(c.text), c.value) << c.text;
}

TEST_F(CodeUnit, UndoingAFailedFileRestoresTheUnit)
{
    YvSymbol *f = symAdd(0, "f", YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    ParsePos pos;
    // The position is taken while f is only declared. Its record lies below the saved top, so
    // cutting the tables back would not undo a later definition; the extern flag has to be
    // restored separately.
    getParsePos(&pos);
    // The failed file defines f, adds a symbol, literals and code.
    f->val.type &= ~YVF_EXTERN;
    f->val.w2 = iEmitPcode(YVOP_INT, 0);
    iEmitPcode(YVOP_RET, 0);
    symAdd(0, "g", kGlobalInt);
    iPushLiteral(kLitString, "gone", 0);
    // The parse state belongs to the saved position too, so a setting changed by the failed file
    // returns to its old value.
    YvParseState().iArrayBase = 1;
    setParsePos(&pos);
    EXPECT_EQ(YvGetSymTabCount(), pos.iSymTop);
    EXPECT_EQ(iPcodeCount(), 2);
    EXPECT_EQ(YvGetLitStackCount(), 0);
    EXPECT_EQ(YvParseState().iArrayBase, 0);
    EXPECT_TRUE(f->val.type & YVF_EXTERN); // no longer points past the code
}

TEST_F(CodeUnit, UnusedExternalsLoseTheirNames)
{
    YvSymbol *used = symAdd(0, "used", YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    YvSymbol *unused = symAdd(0, "unused", YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    YvSymbol *defined = symAdd(0, "defined", kGlobalInt);
    // An instruction that carries the index of the symbol is what counts as a use.
    iEmitPcode(YVOP_LOD, iSymIndex(used));
    YvParseDelUnusedExternals();
    EXPECT_STREQ(used->name, "used");
    // Only the name goes; the record keeps its place, so the symbol indexes already written into
    // the code stay valid.
    EXPECT_EQ(unused->name, nullptr);
    EXPECT_STREQ(defined->name, "defined");
}

TEST_F(CodeUnit, ObjectFileSymbols)
{
    for (int debug = 0; debug <= 1; ++debug) {
        // Opens a fresh unit for each pass, so that the symbols start again at index 0 and the
        // maps below can be compared as plain numbers.
        YvOpenCode();
        YvParseInterDebug(0, debug);
        symAdd(0, "a", kGlobalInt);
        YvSymbol *ext = symAdd(0, "ext", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
        YvSymbol *hidden = symAdd(0, "hidden", kGlobalInt | YVF_UNIT_STATIC);
        YvSymbol *stored = symAdd(0, "stored", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
        iEmitPcode(YVOP_STO, iSymIndex(stored));
        std::vector<int> map;
        // The map gives each symbol its index in the object file, or -1 if it is left out. Without
        // debugging ext is dropped because no instruction refers to it, so hidden moves from 2 to
        // 1 and stored, which the STO instruction uses, from 3 to 2.
        ASSERT_TRUE(BuildObjectSymbolMap(&map));
        // A unit compiled for the debugger or the interactive mode keeps
        // its unused declarations, which lines typed at its prompts call.
        if (debug) {
            EXPECT_EQ(map, (std::vector<int>{0, 1, 2, 3}));
            EXPECT_STREQ(ext->name, "ext");
            EXPECT_STREQ(hidden->name, "@hidden");
        } else {
            EXPECT_EQ(map, (std::vector<int>{0, -1, 1, 2}));
            EXPECT_EQ(ext->name, nullptr);
            // The static symbol keeps its record and its index but loses its name; in a debug unit
            // it is renamed with a leading @ instead.
            EXPECT_EQ(hidden->name, nullptr);
        }
    }
}

TEST_F(CodeUnit, ClassMembers)
{
    YvSymbol *base = symAdd(0, "Base", YVT_CLASS | YVF_GLOBAL);
    YvSymbol *derived = symAdd(0, "Derived", YVT_CLASS | YVF_GLOBAL);
    auto table = [](std::vector<const char *> names) {
        // The extra zeroed record at the end has no name and closes the list. Table and names come
        // from the heap, since the class values are released with YvFreeValue at the end.
        auto *t = static_cast<YvSymbol *>(std::calloc(names.size() + 1, sizeof(YvSymbol)));
        for (size_t i = 0; i < names.size(); ++i) {
            t[i].name = strdup(names[i]);
            t[i].val.type = YVT_FUNCTION;
        }
        return t;
    };
    // For a class w2 holds the index of its base class, and -1 means that there is none.
    base->val.w2 = -1;
    base->val.functions = table({"f", "g"});
    derived->val.w2 = iSymIndex(base);
    derived->val.functions = table({"g"});
    derived->val.w1 = 2;
    derived->val.members = table({"m", "m"});
    EXPECT_EQ(symDefinedFunctionMember(derived, "g", 1), &derived->val.functions[0]);
    // The last argument decides whether base classes are searched: with 0 the inherited f is not
    // found, with 1 it is found in the table of Base.
    EXPECT_EQ(symDefinedFunctionMember(derived, "f", 0), nullptr);
    EXPECT_EQ(symDefinedFunctionMember(derived, "f", 1), &base->val.functions[0]);
    EXPECT_EQ(symDefinedFunctionBase(derived, "f", 1), base);
    // Of two data members with the same name the later one is found.
    EXPECT_EQ(symDefinedDataMember(derived, "m"), &derived->val.members[1]);
    EXPECT_EQ(YvSymFindClass("Derived"), derived);
    EXPECT_TRUE(capture_.messages.empty());
    YvFreeValue(&base->val);
    YvFreeValue(&derived->val);
}

TEST_F(CodeUnit, SearchAlongImports)
{
    // This must be a writable array, because mkdtemp puts the real name in place of the X
    // characters.
    char dir[] = "/tmp/yv_imports_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string lib = std::string(dir) + "/extlib.so";
    // An empty file will do, since the search only has to find it and nothing loads it.
    std::fclose(std::fopen(lib.c_str(), "w"));
    char dst[1024];
    EXPECT_EQ(YvSearchAlongImports(dst, sizeof dst, "extlib", ".so"), 0);
    // The import names a module in the directory, not the directory itself; the search drops the
    // last part of the path and looks for extlib.so beside the module.
    iPushLiteral(kLitImport, (std::string(dir) + "/module").c_str(), 1);
    EXPECT_EQ(YvSearchAlongImports(dst, sizeof dst, "extlib", ".so"), 1);
    EXPECT_EQ(std::string(dst), lib);
    // The file has to go first, because rmdir removes only empty directories.
    std::remove(lib.c_str());
    rmdir(dir);
}

namespace {

// What the look-ups by name must give: the table searched record by record.
YvSymbol *LinearDefined(int bottom, const char *name, int top)
{
    YvSymbol *base = YvGetSymGloBase();
    // Runs from the top down, so the latest definition wins. Both limits are clamped, since the
    // test passes a top beyond the count and, for an empty table, one of -1. Records that lost
    // their names are passed over.
    for (int i = std::min(top, YvGetSymTabCount()) - 1; i >= std::max(bottom, 0); --i)
        if (base[i].name && std::strcmp(base[i].name, name) == 0)
            return &base[i];
    return nullptr;
}

// Works like LinearDefined with a bottom of 0, except that it can pass over both kinds of function
// and so reach a variable of the same name below them.
YvSymbol *LinearGlobal(const char *name, int top, bool skipFunctions)
{
    YvSymbol *base = YvGetSymGloBase();
    for (int i = std::min(top, YvGetSymTabCount()) - 1; i >= 0; --i) {
        uint32_t type = base[i].val.type & YVT_MASK;
        if (skipFunctions && (type == YVT_FUNCTION || type == YVT_LIBFUNCTION))
            continue;
        if (base[i].name && std::strcmp(base[i].name, name) == 0)
            return &base[i];
    }
    return nullptr;
}

// Runs from the bottom up, so among records of the same name and type the oldest wins, contrary to
// the two searches above.
YvSymbol *LinearFromBase(const char *name, uint32_t type)
{
    YvSymbol *base = YvGetSymGloBase();
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        if (base[i].name && (base[i].val.type & YVT_MASK) == type && std::strcmp(base[i].name, name) == 0)
            return &base[i];
    return nullptr;
}

int LinearStringLiteral(const std::string &text)
{
    for (int i = 0; i < YvGetLitStackCount(); ++i) {
        const YvValue &v = YvGetLitStack()[i];
        // The lengths are compared first, so memcmp stays within both texts; the first match in
        // the table counts.
        if ((v.type & YVT_MASK) == YVT_STRING && v.w1 == static_cast<int>(text.size()) &&
            std::memcmp(v.str, text.data(), text.size()) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Names are entered, repeated in nested scopes, cut off the top, moved,
// trimmed and renamed in a random order; after each step every look-up by
// name gives what a search of the table record by record gives.
TEST_F(CodeUnit, LookUpsByNameAgreeWithASearchOfTheTable)
{
    // So few names make repeats frequent, and the empty name is included as an edge case.
    const char *const names[] = {"a", "b", "main", "f", "C", "x1", ""};
    const uint32_t types[] = {kGlobalInt,
                              YVT_FUNCTION | YVF_GLOBAL,
                              YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN,
                              YVT_CLASS | YVF_GLOBAL,
                              YVT_INT,
                              YVT_LIBFUNCTION | YVF_GLOBAL,
                              kGlobalInt | YVF_UNIT_STATIC};
    // A fixed seed makes a failure repeatable. The generator hands out its upper bits, because the
    // low bits of such a sequence repeat after a short period.
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int step = 0; step < 3000; ++step) {
        const char *name = names[next(7)];
        // Adding a symbol does not enlarge the table, and no step adds more than one, so room is
        // made before each step.
        checkSymbolTableSize(10);
        // Six of the ten outcomes reach the default case and append a symbol, so the table grows
        // between the cuts.
        switch (next(10)) {
        case 0: { // cut back (a dropped block or a failed import)
            // The + 1 lets the cut fall anywhere from an empty table to the full count, which
            // removes nothing.
            int top = next(YvGetSymTabCount() + 1);
            truncateCodeTables(top, iPcodeCount(), next(YvGetLitStackCount() + 1));
            break;
        }
        case 1: { // moved in, as the object-file reader does
            YvSymbol rec{};
            rec.name = strdup(name);
            rec.val.type = types[next(7)];
            YvSymMoveGlobal(&rec);
            break;
        }
        case 2:
            if (next(5) == 0) {
                std::vector<int> map;
                // The random mode covers both treatments of unit statics, the lost name and the
                // leading @; it is switched off again so that the other steps start alike.
                YvSetDebug(next(2));
                BuildObjectSymbolMap(&map); // trims unused externals, renames unit statics
                YvSetDebug(0);
            }
            break;
        case 3:
            iPushLiteral(kLitString, name, 0);
            break;
        default: {
            YvSymbol *s = YvSymAppendGlobal(name, types[next(7)]);
            if ((s->val.type & YVT_MASK) == YVT_CLASS)
                s->val.w2 = -1;
            break;
        }
        }
        const int count = YvGetSymTabCount();
        // Beside the names entered, the probes cover the forms with a leading @, which renaming
        // produces, and one name that is never entered.
        for (const char *probe : {"a", "b", "main", "f", "C", "x1", "", "@a", "@main", "@C", "@", "none"}) {
            SCOPED_TRACE(std::string("step ") + std::to_string(step) + " name '" + probe + "'");
            for (int bottom : {0, count / 3, count / 2}) {
                for (int top : {count, count - 1, (2 * count) / 3, count + 5})
                    ASSERT_EQ(symDefined(bottom, probe, top), LinearDefined(bottom, probe, top));
            }
            // A record passed as the limit is itself excluded: the search covers only the records
            // below it, as LinearGlobal does with count / 2 as its top.
            YvSymbol *topRecord = count > 2 ? &YvGetSymGloBase()[count / 2] : nullptr;
            for (int skip : {0, 1}) {
                // The empty name is never found here, even when a record carries it, whereas
                // symDefined above does find such a record.
                ASSERT_EQ(YvSymFindGlobal(probe, nullptr, skip), *probe ? LinearGlobal(probe, count, skip) : nullptr);
                if (topRecord && *probe) {
                    ASSERT_EQ(YvSymFindGlobal(probe, topRecord, skip), LinearGlobal(probe, count / 2, skip));
                }
            }
            ASSERT_EQ(YvSymFindGlobalFunction(probe), LinearFromBase(probe, YVT_FUNCTION));
            ASSERT_EQ(YvSymFindClass(probe), LinearFromBase(probe, YVT_CLASS));
            ASSERT_EQ(iFindStringLiteral(probe, static_cast<int>(std::strlen(probe))), LinearStringLiteral(probe));
        }
    }
}

// The tables keep their memory from one unit to the next: a new unit finds
// every record that the last one used empty, however far it grew.
TEST_F(CodeUnit, ANewUnitFindsTheTablesOfTheLastOneEmpty)
{
    AddSymbols(2500);
    checkSymbolTableSize(0); // grows past the first capacity
    AddSymbols(0);
    symAdd(0, "late", kGlobalInt);
    for (int i = 0; i < 260; ++i)
        iPushLiteral(kLitInt, std::to_string(i).c_str(), 0);
    // The count is taken before the unit is closed, because the new unit starts at 0 and the loop
    // below has to reach every record the old one used.
    const int used = YvGetSymTabCount();
    YvCloseCode();
    YvOpenCode();
    EXPECT_EQ(YvGetSymTabCount(), 0);
    const YvSymbol *records = YvGetSymGloBase();
    const YvSymbol noSymbol{};
    // These records lie above the count of the new unit. They are read directly, since a stale
    // name or type there would come to light only when the table fills again.
    for (int i = 0; i < used; ++i)
        ASSERT_EQ(std::memcmp(&records[i], &noSymbol, sizeof noSymbol), 0) << i;
    const YvValue *lits = YvGetLitStack();
    const YvValue noValue{};
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ(std::memcmp(&lits[i], &noValue, sizeof noValue), 0) << i;
    // The look-up by name has to forget the old unit as well, not just the records.
    EXPECT_EQ(symDefined(0, "late", YvGetSymTabCount()), nullptr);
    // The names s0 to s2 were used in the last unit, so a count of 3 shows that they are entered
    // anew and not taken for duplicates.
    AddSymbols(3);
    EXPECT_EQ(YvGetSymTabCount(), 3);
}
