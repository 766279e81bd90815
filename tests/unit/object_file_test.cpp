// Object files: the exact bytes written, reading back into a code unit with
// relocation, header and tag checks, damaged files, the merge of symbols
// that share a name, and writes that fail.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/matrix_cache_internal.h"
#include "base/memory_limit.h"
#include "compiler/compiler_internal.h"
#include "compiler/object_internal.h"
#include "compiler/scanner_internal.h"
#include "driver/driver_internal.h"
#include "host_capture.h"
#include "numerics/kernel_slots.h"
#include "object_unit_test.h"
#include "yvcompile.h"
#include "yvmain.h"
#include "yvmatrix.h"
#include "yvobject.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

using yvtest::Bytes;
using yvtest::ReadFile;
using yvtest::Reopen;
using yvtest::WriteFile;

// The tests fill the open code unit by hand with literals, symbols and instructions, write it to
// an object file, and then either compare the bytes or open a fresh unit and load the file into
// it. The unit is shared global state, so Reopen also frees what earlier symbol values owned, and
// a test must copy what it wants to compare later. Positions in a loaded unit are checked as the
// count before the load plus the index the item had when written. The last tests take the same
// path from source text, first through the parser and import linker, then through the command
// line.
constexpr uint32_t kGlobalInt = YVT_INT | YVF_GLOBAL;
constexpr uint32_t kFunction = YVT_FUNCTION | YVF_GLOBAL;
constexpr uint32_t kDeclared = YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN;
constexpr uint32_t kClass = YVT_CLASS | YVF_GLOBAL;

// The file format spelled out, to state expected bytes.
struct ByteWriter {
    Bytes b;
    ByteWriter &Int(int32_t v)
    {
        // The lowest byte goes first whatever the machine's own order is. The conversion to
        // unsigned makes the shift well defined for negative numbers, so -2 gives FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    ByteWriter &Str(const char *s)
    {
        // The length leaves out the terminator, but the terminator is written after the text:
        // "lib" becomes 3 0 0 0 l i b 0. An empty string is its zero length alone, with no
        // terminator byte.
        Int(static_cast<int32_t>(std::strlen(s)));
        if (*s)
            b.insert(b.end(), s, s + std::strlen(s) + 1);
        return *this;
    }
    ByteWriter &Raw(const Bytes &r)
    {
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    ByteWriter &Byte(int v)
    {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
};

YvSymbol *Table(const std::vector<std::pair<const char *, YvValue>> &records, bool terminated)
{
    // The extra record stays all zero from calloc, and its null name marks the end of the table.
    // Function tables end this way, while data member tables have no end mark and are counted by
    // the class's w1. Records and names are on the heap because the class value is later handed to
    // YvFreeValue.
    auto *t = static_cast<YvSymbol *>(std::calloc(records.size() + (terminated ? 1 : 0), sizeof(YvSymbol)));
    for (size_t i = 0; i < records.size(); ++i) {
        t[i].name = strdup(records[i].first);
        t[i].val = records[i].second;
    }
    return t;
}

YvValue Int(int v, uint32_t flags = 0)
{
    YvValue x{};
    x.type = YVT_INT | flags;
    x.w1 = v;
    return x;
}

// The argument count goes in w1 and the entry position in w2. The signatures the tests pass have
// one character for each argument before the '$': "$m" for 0, " $n" for 1, "c$f" for -1. The
// copied signature belongs to the value.
YvValue Func(int argc, int entry, const char *sig, uint32_t type = kFunction | YVF_MEMBER)
{
    YvValue f{};
    f.type = type;
    f.w1 = argc;
    f.w2 = entry;
    f.sig = strdup(sig);
    return f;
}

YvSymbol *AddFunction(const char *name, uint32_t type, int argc, int entry, const char *sig)
{
    YvSymbol *s = symAdd(0, name, type);
    // This replaces the whole value, including the type that symAdd set, which is why the type is
    // passed on to Func. Callers mostly give entry 0 and patch w2 once the function's code has
    // been emitted.
    s->val = Func(argc, entry, sig, type);
    return s;
}

// A class with the given data members and function members.
YvSymbol *AddClass(const char *name, int base, const std::vector<const char *> &data,
                   const std::vector<std::pair<const char *, YvValue>> &functions)
{
    YvSymbol *c = symAdd(0, name, kClass);
    std::vector<std::pair<const char *, YvValue>> members;
    for (const char *d : data)
        members.push_back({d, Int(0, YVF_GLOBAL | YVF_MEMBER)});
    // w1 counts the data members, w2 is the symbol index of the base class or -1 for none, and w3
    // is the class's own index. The indexes are positions in the symbol table, so a load has to
    // move them.
    c->val.w1 = static_cast<int>(data.size());
    c->val.w2 = base;
    c->val.w3 = iSymIndex(c);
    // Without data members the table is null, not an empty allocation. The function table exists
    // even for a class without functions, since readers need its end record.
    c->val.members = data.empty() ? nullptr : Table(members, false);
    c->val.functions = Table(functions, true);
    return c;
}

bool SameValue(const YvValue &a, const YvValue &b)
{
    // The exclusive or leaves just the flags that differ. YVF_OWNED is masked out because it may
    // differ between a loaded value and a handmade one without changing what the value is.
    if ((a.type ^ b.type) & ~YVF_OWNED)
        return false;
    if (a.type & YVF_NULL)
        return true;
    switch (a.type & YVT_MASK) {
    case YVT_INT:
        return a.w1 == b.w1;
    case YVT_DOUBLE:
        // Comparing bytes keeps -0.0 apart from 0.0 and lets a NaN match itself, both of which ==
        // would get wrong.
        return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
    case YVT_MATRIX:
        // The dimensions must agree even when there is no storage, so an empty 0 by 4 matrix
        // differs from a 0 by 3 one. The null test comes before any row is read.
        if (a.w1 != b.w1 || a.w2 != b.w2 || (a.mat == nullptr) != (b.mat == nullptr))
            return false;
        for (int i = 0; a.mat && i < a.w1; ++i)
            if (std::memcmp(a.mat[i], b.mat[i], sizeof(double) * static_cast<size_t>(a.w2)) != 0)
                return false;
        return true;
    case YVT_STRING:
        // The stored length decides, so text with a zero byte inside is compared to its end,
        // together with the terminator. At length 0 the pointers are not looked at, as an empty
        // string may have none.
        return a.w1 == b.w1 && (a.w1 == 0 || std::memcmp(a.str, b.str, static_cast<size_t>(a.w1) + 1) == 0);
    case YVT_ARRAY:
        if (a.w1 != b.w1)
            return false;
        for (int i = 0; i < a.w1; ++i)
            if (!SameValue(a.arr[i], b.arr[i]))
                return false;
        return true;
    case YVT_IMPORT:
        return a.w2 == b.w2 && a.w3 == b.w3 && std::strcmp(a.str, b.str) == 0;
    default:
        return true;
    }
}

// One literal of every kind, freshly made.
std::vector<YvValue> SampleLiterals()
{
    // Each call allocates new values, because a pushed value passes to the literal table and is
    // gone after Reopen. A second call supplies the copy to compare with. The order matters: the
    // round trip uses index 2, the empty string, and index 3, the text with a zero inside, as
    // operands.
    std::vector<YvValue> v;
    v.push_back(Int(42));
    YvValue d{};
    d.type = YVT_DOUBLE;
    d.d = -0.0;
    v.push_back(d);
    YvValue s{};
    s.type = YVT_STRING | YVF_CONST;
    v.push_back(s); // the empty string
    s.w1 = 5;
    s.str = static_cast<char *>(std::malloc(6));
    std::memcpy(s.str, "te\0xt", 6); // the length counts, not the zero
    v.push_back(s);
    YvValue imp{};
    imp.type = YVT_IMPORT;
    imp.w3 = 1;
    imp.str = strdup("lib/other");
    v.push_back(imp);
    YvValue m{};
    m.type = YVT_MATRIX;
    m.w1 = 2;
    m.w2 = 3;
    m.mat = MatAllocBlock(2, 3);
    // Index i maps to row i / 3 and column i % 3, so the NaN at 4 lands in row 1, column 1, and 5
    // puts 2.5 in row 1, column 2.
    for (int i = 0; i < 6; ++i)
        m.mat[i / 3][i % 3] = i == 4 ? NAN : 0.5 * i;
    v.push_back(m);
    // A matrix with no rows keeps its 4 columns and has a null storage pointer, so the file must
    // carry the dimensions without any data.
    YvValue empty{};
    empty.type = YVT_MATRIX;
    empty.w2 = 4;
    v.push_back(empty);
    YvValue arr{};
    arr.type = YVT_ARRAY;
    arr.w1 = 2;
    arr.arr = static_cast<YvValue *>(std::calloc(2, sizeof(YvValue)));
    arr.arr[0] = Int(-1);
    arr.arr[1].type = YVT_ARRAY; // an empty array inside
    v.push_back(arr);
    return v;
}

class ObjectFile : public yvtest::ObjectUnitTest {
protected:
    ObjectFile() : ObjectUnitTest("yv_objfile_") { }

    // Writes the open unit and returns the file's bytes.
    Bytes Write(const char *name = "unit.yvo")
    {
        // This is EXPECT and not ASSERT because an ASSERT can't be used in a function that returns
        // a value. After a failed write the returned bytes may be empty or old.
        EXPECT_EQ(IYvWriteObjectFile(Path(name).c_str()), YV_OBJECT_WRITTEN);
        return ReadFile(Path(name));
    }

    int LoadBytes(const Bytes &bytes)
    {
        // The same name is overwritten each time, and the expected messages of the header checks
        // are built from it.
        WriteFile(Path("in.yvo"), bytes);
        return Load(Path("in.yvo"));
    }
};

// The bytes of the sections of an empty unit, after the header.
Bytes EmptyUnitBody()
{
    ByteWriter w;
    w.Str("$yv$info").Int(0).Str("$yv$end");
    w.Str("$yv$literals").Int(0).Str("$yv$end");
    w.Str("$yv$symbols").Int(0).Str("$yv$end");
    // An instruction takes five bytes, one for the opcode and four for the operand. A unit with
    // nothing compiled into it already has two instructions, so the first one a test emits stands
    // at position 2.
    w.Str("$yv$pcode").Int(2).Byte(0).Int(0).Byte(0).Int(0).Str("$yv$end");
    return w.b;
}

Bytes Header(const char *text)
{
    // The header takes 32 bytes whatever the length of its text, with zeros filling the rest.
    Bytes h(32, 0);
    std::memcpy(h.data(), text, std::strlen(text));
    return h;
}

} // namespace

TEST_F(ObjectFile, EmptyUnitBytes)
{
    Bytes expected = ByteWriter().Raw(Header("Yv0410")).Raw(EmptyUnitBody()).b;
    EXPECT_EQ(Write(), expected);
}

TEST_F(ObjectFile, LiteralAndSymbolBytes)
{
    iPushLiteral(kLitString, "", 0);
    iPushLiteral(kLitInt, "-7", 0);
    YvSymbol *lib = symAdd(0, "lib", YVT_LIBFUNCTION | YVF_GLOBAL);
    lib->val.w1 = -2;
    lib->val.sig = strdup("cc$lib");
    iEmitPcode(YVOP_LOD, iSymIndex(lib));
    Bytes file = Write();
    // An empty string is its type word and 0; a library function is
    // written as a declared global function.
    Bytes literals = ByteWriter()
                         .Str("$yv$literals")
                         .Int(2)
                         .Int(YVT_STRING | YVF_CONST)
                         .Int(0)
                         .Int(YVT_INT)
                         .Int(-7)
                         .Str("$yv$end")
                         .b;
    Bytes symbols =
        ByteWriter().Str("$yv$symbols").Int(1).Str("lib").Int(0x126).Int(-2).Int(0).Str("cc$lib").Str("$yv$end").b;
    auto contains = [&](const Bytes &part) {
        // Searching for a whole section, from its opening tag to its end tag, checks its content
        // without fixing where it starts in the file.
        return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
    };
    EXPECT_TRUE(contains(literals));
    EXPECT_TRUE(contains(symbols));
    std::free(lib->val.sig); // a library function's signature is not the table's
    lib->val.sig = nullptr;
}

TEST_F(ObjectFile, RoundTripRelocatesIntoAnOccupiedUnit)
{
    // Literals of every kind.
    std::vector<YvValue> sample = SampleLiterals();
    for (const YvValue &v : sample)
        iPushLiteralValue(&v);
    const int literals = YvGetLitStackCount();

    // Symbols: a variable, functions defined and declared, a library
    // function, classes with a base.
    symAdd(0, "g", kGlobalInt)->val.w1 = 9;
    YvSymbol *f = AddFunction("f", kFunction, -1, 0, "c$f");
    YvSymbol *decl = AddFunction("ext", kDeclared, 2, 0, "  $ext");
    YvSymbol *base = AddClass("Base", -1, {"a"}, {{"m", Func(0, 0, "$m")}});
    // A class lists inherited data members first, so Derived repeats "a" from Base and its w1 is
    // 2.
    YvSymbol *derived = AddClass("Derived", iSymIndex(base), {"a", "b"}, {{"n", Func(1, 0, " $n")}});
    // Code that the verifier accepts, with an operand of every kind that
    // moves.
    f->val.w2 = iEmitPcode(YVOP_INT, 0);
    iEmitPcode(YVOP_PSH, 0);
    iEmitPcode(YVOP_LIT, 3);
    iEmitPcode(YVOP_JMP, 6);
    iEmitPcode(YVOP_JMF, 7);
    iEmitPcode(YVOP_LOD, iSymIndex(decl));
    iEmitPcode(YVOP_STO, 0);
    iEmitPcode(YVOP_NEW, iSymIndex(derived));
    iEmitPcode(YVOP_ELT, -1);
    iEmitPcode(YVOP_ELT, 2);
    iEmitPcode(YVOP_ELF, 3);
    iEmitPcode(YVOP_RET, 0);
    base->val.functions[0].val.w2 = iEmitPcode(YVOP_NUM, 3);
    iEmitPcode(YVOP_RET, 0);
    derived->val.functions[0].val.w2 = iEmitPcode(YVOP_RET, 0);

    int wroteCount = 0;
    PcodeInstr *wrote = PYvGetPcode(&wroteCount);
    // The instructions are copied because Reopen replaces the unit whose buffer this pointer
    // refers to.
    std::vector<PcodeInstr> wroteCode(wrote, wrote + wroteCount);
    Write();
    std::vector<YvValue> keep = SampleLiterals();

    Reopen();
    iPushLiteral(kLitString, "before", 0);
    symAdd(0, "before", kGlobalInt);
    iEmitPcode(YVOP_PSH, 1);
    // The counts are taken once the unit has a literal, a symbol and an instruction of its own.
    // Each base is then above zero, and an operand that was not moved can't pass by chance.
    const int codeBase = iPcodeCount(), litBase = YvGetLitStackCount(), symBase = YvGetSymTabCount();
    ASSERT_EQ(Load(Path("unit.yvo")), 0) << LastMessage();

    ASSERT_EQ(YvGetLitStackCount(), litBase + literals);
    for (int i = 0; i < literals; ++i)
        EXPECT_TRUE(SameValue(YvGetLitStack()[litBase + i], keep[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(YvGetLitStack()[litBase + 4].w2, 0); // import not yet loaded

    ASSERT_EQ(YvGetSymTabCount(), symBase + 5);
    YvSymbol *sym = YvGetSymGloBase() + symBase;
    EXPECT_STREQ(sym[0].name, "g");
    EXPECT_EQ(sym[0].val.w1, 9);
    EXPECT_STREQ(sym[1].name, "f");
    EXPECT_EQ(sym[1].val.type, kFunction);
    EXPECT_EQ(sym[1].val.w1, -1);
    // The entry was 2 in the written unit and must now be 2 past the code that was there before
    // the load.
    EXPECT_EQ(sym[1].val.w2, codeBase + 2);
    EXPECT_STREQ(sym[1].val.sig, "c$f");
    EXPECT_EQ(sym[2].val.type, kDeclared);
    // A declared function has no code, so its entry stays 0 and is not moved by the code base.
    EXPECT_EQ(sym[2].val.w2, 0);
    EXPECT_STREQ(sym[2].val.sig, "  $ext");
    const YvValue &b = sym[3].val, &d = sym[4].val;
    // -1 means no base class and must survive as it is. Adding the symbol base would turn it into
    // the index of the symbol just before the loaded ones.
    EXPECT_EQ(b.w2, -1);
    EXPECT_EQ(b.w3, symBase + 3);
    EXPECT_EQ(b.functions[0].val.w2, codeBase + 14);
    EXPECT_EQ(b.functions[1].name, nullptr);
    EXPECT_EQ(d.w1, 2);
    EXPECT_STREQ(d.members[1].name, "b");
    EXPECT_EQ(d.w2, symBase + 3);
    EXPECT_EQ(d.w3, symBase + 4);
    EXPECT_STREQ(d.functions[0].val.sig, " $n");
    EXPECT_EQ(d.functions[0].val.w1, 1);

    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ASSERT_EQ(count, codeBase + wroteCount);
    // Takes a position in the written code and gives the same instruction after the load, so the
    // numbers below are those of the written unit.
    auto at = [&](int k) { return code[codeBase + k]; };
    for (int k = 0; k < wroteCount; ++k)
        EXPECT_EQ(at(k).op, wroteCode[static_cast<size_t>(k)].op) << k;
    const int writtenSymbol[] = {0, 1, 2, 3, 4};      // every symbol was written, in order
    EXPECT_EQ(at(4).arg, litBase + 3);                // LIT
    EXPECT_EQ(at(5).arg, codeBase + 6);               // JMP
    EXPECT_EQ(at(6).arg, codeBase + 7);               // JMF
    EXPECT_EQ(at(7).arg, symBase + writtenSymbol[2]); // LOD ext
    EXPECT_EQ(at(8).arg, symBase + writtenSymbol[0]); // STO g
    EXPECT_EQ(at(9).arg, symBase + writtenSymbol[4]); // NEW Derived
    EXPECT_EQ(at(10).arg, -1);                        // ELT -1 stays
    EXPECT_EQ(at(11).arg, litBase + 2);               // ELT
    EXPECT_EQ(at(12).arg, litBase + 3);               // ELF
    EXPECT_EQ(at(14).arg, 3);                         // NUM unchanged
    EXPECT_EQ(d.functions[0].val.w2, codeBase + 16);
    for (YvValue &v : keep)
        YvFreeValue(&v);
    EXPECT_TRUE(capture_.messages.empty()) << LastMessage();
}

TEST_F(ObjectFile, EmptyUnitReadsBackWithTheReadersLeadingInstructions)
{
    Write();
    Reopen();
    ASSERT_EQ(Load(Path("unit.yvo")), 0);
    EXPECT_EQ(iPcodeCount(), 4); // two of its own, two from the file
    // Code compiled after a load does not fuse with the loaded code.
    iEmitPcode(YVOP_PSH, 0);
    // This unit ends in the PSH, which makes it the last loaded instruction when LAP is emitted
    // below. Both must then still stand as separate instructions.
    Write("again.yvo");
    Reopen();
    ASSERT_EQ(Load(Path("again.yvo")), 0);
    iEmitPcode(YVOP_LAP, 1);
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    EXPECT_EQ(code[count - 2].op, uint32_t(YVOP_PSH));
    EXPECT_EQ(code[count - 1].op, uint32_t(YVOP_LAP));
}

TEST_F(ObjectFile, HeaderAndTagChecks)
{
    const std::string file = Path("in.yvo");
    // A load can succeed and still leave a message, as the older version with its warning does, so
    // the error and the message are separate expectations. The later rows damage the tags: an
    // empty one, one of 61 characters, one that differs in the case of a single letter, a section
    // out of its order, and a file that stops after an opening tag.
    struct Case {
        Bytes bytes;
        int errors;
        std::string message; // last message, "" for none
    } cases[] = {
        {ByteWriter().Raw(Header("Yv0510")).Raw(EmptyUnitBody()).b, 0, ""},
        {ByteWriter().Raw(Header("Yv0310")).Raw(EmptyUnitBody()).b, 0,
         "Link warning: '" + file + "' please recompile .yvo file to match this version of Yv"},
        {ByteWriter().Raw(Header("Yv0210")).Raw(EmptyUnitBody()).b, 1,
         "Link error: '" + file + "' please recompile .yvo file to match this version of Yv"},
        {ByteWriter().Raw(Header("Yx0410")).Raw(EmptyUnitBody()).b, 1,
         "Link error: '" + file + "' this is not an Yv object file"},
        {ByteWriter().Raw(Header("Yv0410")).Int(0).b, 1, "Link error: file error"},
        {ByteWriter().Raw(Header("Yv0410")).Int(61).Raw(Bytes(62, 'x')).b, 1, "Link error: file error"},
        {ByteWriter().Raw(Header("Yv0410")).Str("$yv$infO").b, 1, "Link error: file error"},
        {ByteWriter().Raw(Header("Yv0410")).Str("$yv$info").Int(0).Str("$yv$end").Str("$yv$symbols").b, 1,
         "Link error: file error"},
        {ByteWriter().Raw(Header("Yv0410")).Str("$yv$info").b, 1, "Link error: unexpected end of file"},
    };
    for (const Case &c : cases) {
        capture_.messages.clear();
        // The unit is not reopened between rows, so the count is taken afresh for each. The files
        // that do load are empty, so it must stay the same for them too.
        int before = YvGetSymTabCount();
        EXPECT_EQ(LoadBytes(c.bytes) != 0, c.errors != 0) << c.message;
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(YvGetSymTabCount(), before);
    }
}

TEST_F(ObjectFile, DamagedFilesGiveLinkErrorsAndLeaveTheUnitAlone)
{
    // A small unit with something in every section.
    iPushLiteral(kLitString, "s", 0);
    YvValue arr{};
    arr.type = YVT_ARRAY;
    arr.w1 = 1;
    arr.arr = static_cast<YvValue *>(std::calloc(1, sizeof(YvValue)));
    // The matrix sits inside an array, so damage and cuts also reach the nested reading of values.
    arr.arr[0].type = YVT_MATRIX;
    arr.arr[0].w1 = arr.arr[0].w2 = 1;
    arr.arr[0].mat = MatAllocBlock(1, 1);
    iPushLiteralValue(&arr);
    YvSymbol *f = AddFunction("f", kFunction, 1, 0, " $f");
    YvSymbol *c = AddClass("C", -1, {"x"}, {{"m", Func(0, 0, "$m")}});
    AddClass("D", iSymIndex(c), {"x"}, {});
    // The operands refer to real things: literal 1 is the array, JMP 2 goes back to this LIT, and
    // LOD names f. A flipped bit in any of them can therefore produce an index outside its table.
    f->val.w2 = iEmitPcode(YVOP_LIT, 1);
    c->val.functions[0].val.w2 = iEmitPcode(YVOP_JMP, 2);
    iEmitPcode(YVOP_LOD, iSymIndex(f));
    iEmitPcode(YVOP_RET, 0);
    const Bytes good = Write();

    Reopen();
    // With a symbol already present, a failed load that emptied the table instead of restoring it
    // would show up in the count.
    symAdd(0, "pre", kGlobalInt);
    const int symbols = YvGetSymTabCount(), code = iPcodeCount(), literals = YvGetLitStackCount();
    auto unitUnchanged = [&] {
        return YvGetSymTabCount() == symbols && iPcodeCount() == code && YvGetLitStackCount() == literals;
    };
    // Every proper prefix is tried, from no bytes at all to a file that lacks just the final zero
    // of its last end tag. None of them may load.
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_NE(LoadBytes(cut), 0) << n;
        EXPECT_TRUE(unitUnchanged()) << n;
    }
    // Random damage: either a link error and nothing left behind, or a
    // unit whose operands all point into its tables.
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        Bytes bad = good;
        int flips = 1 + static_cast<int>(rng() % 3);
        // Each step flips one bit of one byte. Two flips may hit the same bit and cancel out,
        // which leaves a good file, so a successful load is an accepted outcome.
        for (int k = 0; k < flips; ++k)
            bad[rng() % bad.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        if (LoadBytes(bad) != 0) {
            EXPECT_TRUE(unitUnchanged()) << round;
            continue;
        }
        int count = 0;
        PcodeInstr *pc = PYvGetPcode(&count);
        for (int i = code; i < count; ++i) {
            uint32_t op = pc[i].op;
            bool inRange = true;
            if (op == YVOP_LOD || op == YVOP_NEW || op == YVOP_STO)
                inRange = pc[i].arg >= 0 && pc[i].arg < YvGetSymTabCount();
            if (op == YVOP_LIT || op == YVOP_ELF)
                inRange = pc[i].arg >= 0 && pc[i].arg < YvGetLitStackCount();
            if (op == YVOP_JMP || op == YVOP_JMF || op == YVOP_JMT)
                inRange = pc[i].arg >= code && pc[i].arg <= count;
            EXPECT_TRUE(inRange) << round << " at " << i;
        }
        // A load that succeeded has grown the unit, so it is rebuilt to match the counts taken
        // before the loop. A failed load needs no rebuilding, as it has just been shown to leave
        // them unchanged.
        Reopen();
        symAdd(0, "pre", kGlobalInt);
    }
}

// Memory that runs out in the middle of a load is a fatal error. A host
// whose exit hook returns to it gets back all that the load had read: the
// literals read before a matrix literal, the symbol map before a matrix
// global, the open file.
TEST_F(ObjectFile, RunningOutOfMemoryMidLoadFreesWhatWasRead)
{
    iPushLiteral(kLitString, "read before the matrix", 0);
    YvValue big{};
    big.type = YVT_MATRIX;
    // 40 by 40 doubles take 12800 bytes, far above the limit of 1024 set below, so the load fails
    // on the matrix.
    big.w1 = big.w2 = 40;
    big.mat = MatAllocBlock(40, 40);
    iPushLiteralValue(&big);
    const Bytes matrixLiteral = Write("literal.yvo");
    Reopen();
    iPushLiteral(kLitString, "s", 0);
    YvSymbol *g = symAdd(0, "g", YVT_MATRIX | YVF_GLOBAL);
    g->val.w1 = g->val.w2 = 40;
    g->val.mat = MatAllocBlock(40, 40);
    const Bytes matrixGlobal = Write("global.yvo");
    Reopen();
    for (const Bytes *bytes : {&matrixLiteral, &matrixGlobal}) {
        YvSetMemoryLimit(1024);
        // The fatal error arrives as an exception from the exit hook and leaves the loader part
        // way through its work.
        EXPECT_THROW(LoadBytes(*bytes), yvtest::FatalExit);
        // The limit is lifted before anything else is allocated. Loading the same bytes again then
        // succeeds, which shows that the file was good and that the aborted load left the loader
        // usable.
        YvSetMemoryLimit(0);
        EXPECT_EQ(LastMessage(), "Link error: out of memory");
        Reopen();
        EXPECT_EQ(LoadBytes(*bytes), 0);
        Reopen();
    }
}

TEST_F(ObjectFile, ArgumentCountAgreement)
{
    // Negative counts are not compared for equality alone: under strict, -2 in the file agrees
    // with 3 in the table, while -3 does not agree with 2. INT32_MIN in the last row has no
    // positive counterpart in 32 bits, so it covers a count that can't simply be negated.
    struct Case {
        int file, table;
        bool strict, agree;
    } cases[] = {
        {2, 2, true, true},  {2, 3, true, false},  {2, -1, true, true},         {-2, 1, false, true},
        {-2, 3, true, true}, {-2, -2, true, true}, {-3, 2, true, false},        {-3, -2, true, false},
        {0, 0, false, true}, {1, 0, false, false}, {-1, INT32_MIN, true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FObjArgCountsAgree(c.file, c.table, c.strict), c.agree) << c.file << " " << c.table;
}

TEST_F(ObjectFile, SymbolsOfTheSameNameMerge)
{
    // The file: a defined global, a function defined and one declared, a
    // declaration of a built-in, and a class.
    symAdd(0, "x", kGlobalInt)->val.w1 = 5;
    YvSymbol *f = AddFunction("f", kFunction, 2, 0, "  $f");
    YvSymbol *sum = AddFunction("sumc", kDeclared, 1, 0, " $sumc");
    YvSymbol *c = AddClass("C", -1, {"a", "b"}, {{"m", Func(1, 0, " $m")}});
    // f's body starts at position 2 and the member function's at 4, after f's two instructions.
    // The checks below expect both moved by the code base.
    f->val.w2 = iEmitPcode(YVOP_INT, 0);
    iEmitPcode(YVOP_RET, 0);
    c->val.functions[0].val.w2 = iEmitPcode(YVOP_RET, 0);
    iEmitPcode(YVOP_LOD, iSymIndex(sum));
    Write();
    const std::string path = Path("unit.yvo");

    struct Case {
        const char *what;
        // Fills the fresh unit with what the file's symbols will meet. It runs after Reopen, so
        // the cases don't affect one another.
        void (*setUp)();
        std::string message;
    } cases[] = {
        {"nothing there", [] {}, ""},
        {"declarations completed",
         [] {
             symAdd(0, "x", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
             AddFunction("f", kDeclared, 2, 0, "  $f");
         },
         ""},
        {"two definitions", [] { symAdd(0, "x", kGlobalInt); }, "Link error: 'x' duplicate identifier"},
        {"incompatible types", [] { symAdd(0, "f", kGlobalInt); }, "Link error: 'f' incompatible types"},
        {"argument counts differ", [] { AddFunction("f", kDeclared, 3, 0, "   $f"); },
         "Link error: 'f' redefinition of function"},
        {"a built-in's name",
         [] {
             YvSymbol *lib = symAdd(0, "sumc", YVT_LIBFUNCTION | YVF_GLOBAL);
             lib->val.w1 = 1;
         },
         ""},
        {"the same class",
         [] {
             AddClass("C", -1, {"a", "b"}, {{"m", Func(1, 0, " $m", kDeclared | YVF_MEMBER)}});
         },
         ""},
        {"reordered members",
         [] {
             AddClass("C", -1, {"b", "a"}, {{"m", Func(1, 0, " $m")}});
         },
         "Link error: 'C' redefinition of class"},
        {"other member functions",
         [] {
             AddClass("C", -1, {"a", "b"}, {{"m", Func(2, 0, "  $m")}});
         },
         "Link error: 'C' redefinition of class"},
    };
    for (const Case &k : cases) {
        Reopen();
        k.setUp();
        capture_.messages.clear();
        // Taken after the set-up and before the load, so it is the distance by which the file's
        // entries move.
        int codeBase = iPcodeCount();
        int result = Load(path);
        EXPECT_EQ(LastMessage(), k.message) << k.what;
        EXPECT_EQ(result != 0, !k.message.empty()) << k.what;
        // A refused merge defines nothing to look up, so the symbol checks apply just to loads
        // that went through.
        if (result != 0)
            continue;
        YvSymbol *x = YvSymFindGlobal("x", nullptr, 0);
        EXPECT_EQ(x->val.w1, 5) << k.what;
        EXPECT_FALSE(x->val.type & YVF_EXTERN) << k.what;
        YvSymbol *fn = YvSymFindGlobal("f", nullptr, 0);
        EXPECT_EQ(fn->val.w2, codeBase + 2) << k.what;
        // The file merely declares sumc. When the table has the library function of that name, the
        // declaration gives way and the type stays that of the library function.
        EXPECT_EQ(YvSymFindGlobal("sumc", nullptr, 0)->val.type & YVT_MASK,
                  std::string(k.what) == "a built-in's name" ? YVT_LIBFUNCTION : YVT_FUNCTION);
        YvSymbol *cls = YvSymFindClass("C");
        EXPECT_EQ(cls->val.functions[0].val.w2, codeBase + 4) << k.what;
        // In the case of the same class the table held this function as a declaration, so the file
        // must both supply its entry and clear the extern flag.
        EXPECT_FALSE(cls->val.functions[0].val.type & YVF_EXTERN) << k.what;
        // Every name stands once in the table.
        for (const char *name : {"x", "f", "sumc", "C"}) {
            int n = 0;
            for (int i = 0; i < YvGetSymTabCount(); ++i)
                n += YvGetSymGloBase()[i].name && std::strcmp(YvGetSymGloBase()[i].name, name) == 0;
            EXPECT_EQ(n, 1) << k.what << " " << name;
        }
    }
}

TEST_F(ObjectFile, UndefinedBaseClass)
{
    // The base index of D refers to an int variable. The index itself is valid and the symbol is
    // found, so the load has to check that it is a class.
    YvSymbol *notClass = symAdd(0, "B", kGlobalInt);
    AddClass("D", iSymIndex(notClass), {}, {});
    Write();
    Reopen();
    EXPECT_NE(Load(Path("unit.yvo")), 0);
    EXPECT_EQ(LastMessage(), "Link error: 'B' undefined base class");
}

TEST_F(ObjectFile, FailedWritesLeaveNoFile)
{
    // A full disk reports link error 3 from the section.
    FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Writes to /dev/full fail for lack of space, but stdio notices this only when its buffer is
    // flushed. An error returned here means the header was pushed out before fclose.
    EXPECT_NE(YvPutHeader(full), 0);
    std::fclose(full);
    EXPECT_EQ(LastMessage(), "Link error: writing file");

    // A place that cannot be written.
    EXPECT_EQ(IYvWriteObjectFile(Path("missing/unit.yvo").c_str()), YV_OBJECT_CANNOT_OPEN);

    // A write that runs out of room part way keeps the old file and leaves
    // no temporary behind.
    const std::string target = Path("unit.yvo");
    WriteFile(target, Bytes{'o', 'l', 'd'});
    YvValue big{};
    big.type = YVT_MATRIX;
    // 100 by 100 doubles are 80000 bytes, well over the file size limit of 1000 set below, so the
    // failure comes after writing has begun.
    big.w1 = 100;
    big.w2 = 100;
    big.mat = MatAllocBlock(100, 100);
    iPushLiteralValue(&big);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write call returns an error instead, and the writer can report it.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = IYvWriteObjectFile(target.c_str());
    // Limit and signal handling apply to the whole process, so they are restored before any check
    // or later test writes a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, YV_OBJECT_WRITE_FAILED);
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
    // The directory may hold one entry, the old unit.yvo. A temporary file left behind would make
    // it two.
    std::string cmd = "test $(ls '" + dir_ + "' | wc -l) -eq 1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

namespace {

// Compiles a source file into a fresh unit; the parse error count.
int CompileFile(const std::string &path)
{
    // The scanner is reset and a fresh unit opened before the source is read. The unit stays open
    // afterwards, so the caller can write it or link into it. A source that can't be opened gives
    // -1, which is distinct from any error count and fails a check for 0.
    YvScanResetForTests();
    Reopen();
    if (!YvOpenSourceFile(path.c_str()))
        return -1;
    int errors = IYvParse();
    YvOpenSourceFile(nullptr);
    IYvScanExit();
    return errors;
}

void WriteText(const std::string &path, const char *text) { WriteFile(path, Bytes(text, text + std::strlen(text))); }

} // namespace

TEST_F(ObjectFile, ImportsReadTheObjectFileBeforeTheSource)
{
    WriteText(Path("lib.h"), "extern twice(x);\nextern decl counter;\n");
    WriteText(Path("lib.yv"),
              "#include \"lib.h\"\n"
              "class Base { decl a; Base(); get(); };\n"
              "Base::Base() { a = 1; }\n"
              "Base::get() { return a; }\n"
              "class Derived : Base { decl b; Derived(); };\n"
              "Derived::Derived() { b = 2; }\n"
              "twice(x) { return 2 * x; }\n"
              "decl counter = 5;\n");
    ASSERT_EQ(CompileFile(Path("lib.yv")), 0) << LastMessage();
    ASSERT_EQ(IYvWriteObjectFile(Path("lib.yvo").c_str()), YV_OBJECT_WRITTEN);
    WriteText(Path("lib.yv"), "this does not compile\n"); // the object file wins

    // The import names the library without an extension, which leaves the choice between object
    // file and source to the linker.
    WriteText(Path("main.yv"), ("#import \"" + Path("lib") + "\"\nmain() { return twice(counter); }\n").c_str());
    ASSERT_EQ(CompileFile(Path("main.yv")), 0) << LastMessage();
    // Taken between compiling main and linking its imports. An entry of twice at or beyond this
    // point shows that its body came in with the link.
    const int codeBase = iPcodeCount();
    ASSERT_EQ(IYvParseLinkImports(), 0) << LastMessage();
    YvSymbol *twice = YvSymFindGlobal("twice", nullptr, 0);
    ASSERT_NE(twice, nullptr);
    EXPECT_FALSE(twice->val.type & YVF_EXTERN);
    EXPECT_GE(twice->val.w2, codeBase);
    YvSymbol *counter = YvSymFindGlobal("counter", nullptr, 0);
    EXPECT_EQ(counter->val.w1, 5);
    YvSymbol *derived = YvSymFindClass("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->val.w2, iSymIndex(YvSymFindClass("Base")));
    // The class declares only b itself; the count of 2 includes the a it inherits from Base.
    EXPECT_EQ(derived->val.w1, 2);
    // Each name once: the declarations took the definitions.
    int n = 0;
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        n += YvGetSymGloBase()[i].name && std::strcmp(YvGetSymGloBase()[i].name, "twice") == 0;
    EXPECT_EQ(n, 1);
}

// The command line: -c writes the object file into the current directory,
// -cl after linking the -l list, a ".yvo" name is linked, and without a
// source name nothing is written.
TEST(ObjectFileCommandLine, WritesLinksAndRefuses)
{
    yvtest::HostCapture capture(yvtest::HostCapture::kNoPipes);
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/yv_objcmd_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char *cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir), 0);
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteText("sub/lib.yv", "Twice(x) { return 2 * x; }\n");
    WriteText("prog.yv", "Twice(x);\nmain() { return Twice(3); }\n");
    auto run = [](std::vector<std::string> words) {
        // The program name goes in before the pointers are collected. Inserting moves the strings,
        // and pointers taken earlier would dangle.
        words.insert(words.begin(), "yv");
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int result = YvMain(static_cast<int>(words.size()), argv.data());
        // The driver, scanner, matrix cache and numeric settings outlive a call to YvMain, so they
        // are reset after each run to make the next one start like a new process.
        YvMainExit();
        YvScanResetForTests();
        MatCacheReset();
        ResetNumericSettings();
        return result;
    };
    EXPECT_EQ(run({"-b", "-c", "sub/lib.yv"}), -2);
    EXPECT_EQ(IYvMainStatus(), 0);
    EXPECT_EQ(access("lib.yvo", F_OK), 0); // beside us, not beside the source
    EXPECT_EQ(run({"-b", "-cl", "-llib", "prog.yv"}), -2);
    EXPECT_EQ(access("prog.yvo", F_OK), 0);
    // The name prog.yvo is run without -llib. Twice is available because -cl linked the library
    // before the object file was written.
    EXPECT_GE(run({"-b", "-r-", "prog.yvo"}), 0) << (capture.messages.empty() ? "" : capture.messages.back());
    EXPECT_GE(run({"-b", "-r-", "-llib", "prog.yv"}), 0);
    capture.messages.clear();
    EXPECT_EQ(run({"-b", "-cl", "prog.yvo"}), 0);
    EXPECT_EQ(IYvMainStatus(), 1);
    EXPECT_EQ(capture.messages, std::vector<std::string>{"An object file needs a source file name"});
    EXPECT_EQ(run({"-b", "-r-", "prog.yv"}), 0); // Twice is missing without the library
    // The old working directory is restored before the temporary one is deleted, so that later
    // tests don't run in a directory that no longer exists.
    ASSERT_EQ(chdir(cwd), 0);
    std::free(cwd);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    YvDriverResetState();
}
