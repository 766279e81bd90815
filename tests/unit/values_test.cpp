// Value records: type names and descriptions, ownership, deep copies and
// assignment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/values_internal.h"
#include "test_values.h"
#include "yvmatrix.h"

namespace {

using yvtest::Int;

// The text is on the heap, so that freeing the value can release it. extra adds flags to the type,
// and w1 is the length without the closing zero.
YvValue OwnedString(const char *s, uint32_t extra = 0)
{
    YvValue v{};
    v.type = YVT_STRING | YVF_OWNED | extra;
    v.w1 = static_cast<int>(std::strlen(s));
    v.str = strdup(s);
    return v;
}

// The value given fills more than the first element: a 2 by 2 matrix made with 1.5 reads 1.5 at
// [1][1].
YvValue OwnedMatrix(int r, int c, double first)
{
    YvValue v{};
    valMatValloc(&v, r, c, first);
    return v;
}

// calloc leaves the elements zeroed, with type code 0, until the test stores values in them.
YvValue OwnedArray(int n)
{
    YvValue v{};
    v.type = YVT_ARRAY | YVF_OWNED;
    v.w1 = n;
    v.arr = static_cast<YvValue *>(std::calloc(static_cast<size_t>(n), sizeof(YvValue)));
    return v;
}

std::string Describe(const YvValue *v)
{
    char buf[YV_TYPESIZE_BUFFER];
    // The result is turned into a std::string while buf still exists; a null value gives empty
    // text.
    return SYvGetTypeSize(buf, v);
}

} // namespace

TEST(ValueRecord, PublicHeadersCompileAsC)
{
    if (std::system("command -v cc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C compiler (cc) on this machine";
    std::string include = std::string(YV_TEST_DATA_DIR) + "/../../include";
    for (const char *header : {"yvvalue.h", "yvcode.h", "yvstdsvc.h"}) {
        // Compiling each header alone shows that it brings in what it needs. "-x c" makes the
        // compiler treat a .h file as C source, and "-Werror" turns a warning into a failure.
        std::string cmd =
            "cc -std=c11 -Wall -Wextra -Werror -fsyntax-only -x c -I" + include + " " + include + "/" + header;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
}

TEST(ValueRecord, TypeNames)
{
    const char *expected[] = {"??",    "int",    "double",   "matrix", "string", "array", "function",
                              "class", "vector", "int.func", "range",  "file",   "??",    "??"};
    for (int code = 0; code < 14; ++code)
        EXPECT_STREQ(SYvGetTypeName(code), expected[code]) << code;
    EXPECT_STREQ(SYvGetTypeName(-1), "??");
}

TEST(ValueRecord, Descriptions)
{
    YvValue m{};
    m.type = YVT_MATRIX;
    m.w1 = 3;
    m.w2 = 4;
    YvValue s{};
    s.type = YVT_STRING;
    s.w1 = 5;
    YvValue a{};
    a.type = YVT_ARRAY;
    a.w1 = 2;
    YvValue addr{};
    // The address flag decides the text: the value reads "address" and not "array[1]". In the same
    // way the null flag hides the int type, and a file with zero dimensions leaves them out.
    addr.type = YVT_ARRAY | YVF_ADDRESS;
    addr.w1 = 1;
    YvValue nul{};
    nul.type = YVT_INT | YVF_NULL;
    int32_t dims[2] = {2, 3}, noDims[2] = {0, 0};
    YvValue f{};
    f.type = YVT_FILE;
    f.dims = dims;
    YvValue g = f;
    g.dims = noDims;
    YvValue i = Int(7);
    struct {
        const YvValue *value;
        const char *text;
    } cases[] = {
        {nullptr, ""},      {&nul, "(null)"},   {&m, "matrix[3][4]"}, {&s, "string[5]"}, {&a, "array[2]"},
        {&addr, "address"}, {&f, "file[2][3]"}, {&g, "file"},         {&i, "int"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Describe(c.value), c.text);
}

TEST(ValueRecord, ZeroIsTheNullInt)
{
    YvValue v = Int(5);
    YvLibValZero(&v);
    // 0x11 is type code 1, the int, with the null flag 0x10.
    EXPECT_EQ(v.type, 0x11u);
    EXPECT_EQ(v.w1, 0);
}

TEST(ValueOwnership, AssigningAnOwnedMatrixMovesItsBlock)
{
    YvValue slot = OwnedMatrix(2, 2, 1.5);
    double **block = slot.mat;
    YvValue target = Int(0);
    YvRunDoAssignment(&target, &slot);
    // 0x803 is the matrix code 3 with the owned flag 0x800. The block pointer is unchanged, so the
    // matrix was moved and not copied; the slot loses the flag, otherwise both values would free
    // the same block.
    EXPECT_EQ(target.type, 0x803u);
    EXPECT_EQ(target.mat, block);
    EXPECT_FALSE(slot.type & YVF_OWNED);
    YvRunFreeByValue(&slot); // popping the slot frees nothing
    EXPECT_EQ(target.mat[1][1], 1.5);
    YvRunFreeByValue(&target);
}

TEST(ValueOwnership, AssigningAConstLiteralCopiesIt)
{
    YvValue literal = OwnedString("AB", YVF_CONST);
    literal.type &= ~YVF_OWNED; // literal: 0x84, the table owns the text
    YvValue slot = literal;     // a load is a shallow copy
    YvValue target = OwnedMatrix(1, 1, 0);
    YvRunDoAssignment(&target, &slot);
    // 0x84 is the string code 4 with the const flag 0x80. The copy is owned and no longer const,
    // giving 0x804, and the target's former matrix is released by the assignment.
    EXPECT_EQ(target.type, 0x804u);
    EXPECT_NE(target.str, literal.str);
    EXPECT_STREQ(target.str, "AB");
    EXPECT_EQ(literal.type, 0x84u);
    EXPECT_STREQ(literal.str, "AB");
    YvRunFreeByValue(&slot);
    YvRunFreeByValue(&target);
    // The literal's owned flag was cleared above, so freeing values does not touch its text and it
    // is released by hand.
    std::free(literal.str);
}

TEST(ValueOwnership, ScalarAssignmentFreesTheTargetAndDropsNullAndConst)
{
    YvValue target = OwnedString("old");
    YvValue source{};
    source.type = YVT_DOUBLE | YVF_CONST;
    source.d = 2.5;
    YvRunDoAssignment(&target, &source);
    // The comparison is with the bare type code, so the const flag of the source and the owned
    // flag of the old string must both be gone.
    EXPECT_EQ(target.type, static_cast<uint32_t>(YVT_DOUBLE));
    EXPECT_EQ(target.d, 2.5);
    YvValue nullInt = Int(0);
    nullInt.type |= YVF_NULL;
    YvRunDoAssignment(&target, &nullInt);
    EXPECT_EQ(target.type, static_cast<uint32_t>(YVT_INT));
}

TEST(ValueOwnership, FreeingAnArrayOfArraysFreesAllContent)
{
    YvValue outer = OwnedArray(2);
    outer.arr[0] = OwnedString("x");
    // Ownership is decided at the outer array, which frees its content whether or not an element
    // carries the flag.
    outer.arr[0].type &= ~YVF_OWNED; // element flags do not matter
    outer.arr[1] = OwnedArray(1);
    outer.arr[1].arr[0] = OwnedMatrix(2, 3, 1);
    YvRunFreeByValue(&outer);
    // The freed value is left empty and not owned, so a second free would find nothing to release.
    EXPECT_EQ(outer.arr, nullptr);
    EXPECT_EQ(outer.w1, 0);
    EXPECT_FALSE(outer.type & YVF_OWNED);
}

TEST(ValueOwnership, IndexedArrayFreesOnlyItsBlocks)
{
    YvValue source = OwnedArray(2);
    source.arr[0] = OwnedString("keep");
    source.arr[1] = OwnedArray(1);
    source.arr[1].arr[0] = OwnedString("deep");
    // An index of the whole array: own block, shared content.
    YvValue indexed = OwnedArray(2);
    indexed.type |= YVF_INDEX;
    indexed.arr[0] = source.arr[0];
    indexed.arr[1] = source.arr[1];
    // The inner array needs its own index flag and block too. Freeing then releases the two blocks
    // and stops before the strings, which source still owns and the checks below read.
    indexed.arr[1].type |= YVF_INDEX;
    indexed.arr[1].arr = static_cast<YvValue *>(std::calloc(1, sizeof(YvValue)));
    indexed.arr[1].arr[0] = source.arr[1].arr[0];
    YvRunFreeByValue(&indexed);
    EXPECT_STREQ(source.arr[0].str, "keep");
    EXPECT_STREQ(source.arr[1].arr[0].str, "deep");
    YvRunFreeByValue(&source);
}

TEST(ValueOwnership, IndexedArrayBecomesAnOrdinaryOwnedArray)
{
    YvValue source = OwnedArray(1);
    source.arr[0] = OwnedMatrix(2, 2, 4);
    YvValue indexed = OwnedArray(1);
    indexed.type |= YVF_INDEX;
    indexed.arr[0] = source.arr[0];
    YvRunArrayIndexMakeByValue(&indexed);
    // 0x805 is the array code 5 with the owned flag, so the index flag is gone. The matrix inside
    // was copied, which lets both arrays be freed separately.
    EXPECT_EQ(indexed.type, 0x805u);
    EXPECT_NE(indexed.arr[0].mat, source.arr[0].mat);
    EXPECT_EQ(indexed.arr[0].mat[1][1], 4);
    YvRunFreeByValue(&indexed);
    YvRunFreeByValue(&source);
}

TEST(ValueOwnership, DeepCopyOfAnArrayIsIndependent)
{
    YvValue original = OwnedArray(2);
    original.arr[0] = OwnedString("abc");
    original.arr[1] = Int(3);
    YvValue copy = original;
    // Clearing the flag makes this a borrowed view, which YvRunMakeByValue then replaces with a
    // deep copy. Without a copy, the write of 'X' below would show up in original.
    copy.type &= ~YVF_OWNED;
    YvRunMakeByValue(&copy);
    ASSERT_TRUE(copy.type & YVF_OWNED);
    ASSERT_NE(copy.arr, original.arr);
    copy.arr[0].str[0] = 'X';
    EXPECT_STREQ(original.arr[0].str, "abc");
    EXPECT_EQ(copy.arr[1].w1, 3);
    YvRunFreeByValue(&copy);
    YvRunFreeByValue(&original);
}

TEST(ValueOwnership, BoundMemberFunctionCopiesItsObject)
{
    YvValue object{};
    object.type = YVT_CLASS;
    object.w1 = 4;
    YvValue fn{};
    fn.type = YVT_FUNCTION | YVF_MEMBER;
    fn.bound = &object;
    YvRunMakeByValue(&fn);
    // object lives on this stack, so the function must hold a separate copy before it may own, and
    // later free, what it is bound to.
    ASSERT_NE(fn.bound, &object);
    EXPECT_EQ(fn.bound->w1, 4);
    EXPECT_TRUE(fn.type & YVF_OWNED);
    YvRunFreeByValue(&fn);
    EXPECT_EQ(fn.bound, nullptr);
}

TEST(ValueMatrixHelpers, ReallocReusesOnlyAnOwnedBlockOfTheSameSize)
{
    YvValue v = OwnedMatrix(2, 3, 0);
    EXPECT_EQ(matRealloc(&v, 2, 3), v.mat);
    // 3 by 2 has as many elements as 2 by 3 but still gets a new block, because the shape must
    // match. v keeps its old block until matReassign swaps in the new one.
    double **other = matRealloc(&v, 3, 2);
    EXPECT_NE(other, v.mat);
    EXPECT_EQ(matRealloc(&v, 0, 2), nullptr);
    matReassign(&v, other, 3, 2); // returns the old block to the cache
    EXPECT_EQ(v.type, 0x803u);
    EXPECT_EQ(v.w1, 3);
    EXPECT_EQ(v.mat, other);
    YvValue view = v;
    view.type &= ~YVF_OWNED;
    // The view shares the block without owning it. Duplicating gives it one of its own, so both
    // frees below are valid.
    valMatDup(&view);
    EXPECT_NE(view.mat, v.mat);
    YvRunFreeByValue(&view);
    YvRunFreeByValue(&v);
}
