// Indexed loads and stores of matrices, strings and arrays on a small stack.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "operand_values.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"

using namespace yvtest;

namespace {

// Runs the loads of target[i] (and [j]) the way XLD does; a remaining view
// is materialised as any use of it would.
Evaluation Load(YvValue target, std::vector<YvValue> indices, int indexBase = 0)
{
    // Slot 0 holds the target and takes each result, slot 1 holds the index. A second index
    // therefore works on what the first one left, as in target[i][j].
    std::vector<YvValue> slots{target, YvValue{}};
    return Evaluate(slots, [&]() {
        // The base is added to the indices shown in error texts; with base 1, index 5 is reported
        // as 6.
        s_iIndexBase = indexBase;
        for (YvValue &index : indices) {
            slots[1] = index;
            pvSP = &slots[1];
            doXld();
        }
        YvRunDoIndexVector(&slots[0], nullptr);
    });
}

std::string LoadText(YvValue target, std::vector<YvValue> indices) { return Load(target, std::move(indices)).result; }

// target[i] = value or target[i][j] = value, with XLD for the first of two
// indices and XST for the last; the result is the stored-into variable or
// the error.
std::string Store(YvValue &variable, std::vector<YvValue> indices, YvValue value)
{
    // The slot only shares the variable, so a store has to reach the variable itself for Show to
    // see it at the end.
    std::vector<YvValue> slots{Shared(variable), YvValue{}, YvValue{}};
    Evaluation e = Evaluate(slots, [&]() {
        // Loads all but the last index. With one index the loop does not run and doXst works
        // directly on the variable.
        for (size_t k = 0; k + 1 < indices.size(); ++k) {
            slots[1] = indices[k];
            pvSP = &slots[1];
            doXld();
        }
        slots[1] = indices.back();
        slots[2] = value;
        // doXst expects the value on top, the index below it and the target below that.
        pvSP = &slots[2];
        doXst();
    });
    // A string value is shown in quotes, so a result that starts with error cannot be mistaken for
    // a stored text.
    return e.result.rfind("error", 0) == 0 ? e.result : Show(variable);
}

const char *kAsVector = "Warning: indexed a matrix as a vector";

YvValue M33() { return Mat("1,2,3;4,5,6;7,8,9"); }

} // namespace

TEST(Indexing, MatrixLoads)
{
    // Indices count from 0 and a flat index runs row by row. A last index of -256 stands for the
    // end of the range, so Range(5, -256) on four elements is reported as 5 : 3. Doubles are cut
    // toward zero: 2.9 and 0.5 select row 2, column 0, which is 7. A flat selection from a row
    // vector stays a row; from a column vector or a full matrix it becomes a column.
    struct {
        const char *what;
        YvValue target;
        std::vector<YvValue> indices;
        const char *expected;
    } cases[] = {
        {"whole range as a column", M33(), {Range(0, -256)}, "[1;2;3;4;5;6;7;8;9]"},
        {"row and column", M33(), {Int(1), Int(2)}, "d:6"},
        {"double indices truncate", M33(), {Dbl(2.9), Dbl(0.5)}, "d:7"},
        {"row, column list", M33(), {Int(1), Mat("0,2")}, "[4,6]"},
        {"row list, column", M33(), {Mat("0,2"), Int(1)}, "[2;8]"},
        {"row range, column range", M33(), {Range(1, 2), Range(0, 1)}, "[4,5;7,8]"},
        {"whole rows", M33(), {Range(0, -256), Int(0)}, "[1;4;7]"},
        {"one row of a range", M33(), {Range(2, 2), Int(0)}, "[7]"},
        {"row vector range", Mat("1,2,3,4"), {Range(1, 2)}, "[2,3]"},
        {"column vector range", Mat("1;2;3;4"), {Range(1, 2)}, "[2;3]"},
        {"row vector list", Mat("1,2,3,4"), {Mat("3;0")}, "[4,1]"},
        {"single element of a vector", Mat("1,2,3,4"), {Mat("2")}, "d:3"},
        {"empty range of an empty matrix", Mat(0, 0), {Range(0, -256)}, "[0x1]"},
        {"empty index list", Mat("1,2"), {Mat(0, 0)}, "[1x0]"},
        {"empty column list", M33(), {Int(0), Mat(1, 0)}, "[1x0]"},
        {"scalar indexed", Int(5), {Int(0), Int(0)}, "d:5"},
        {"row out of range",
         M33(),
         {Int(5), Int(0)},
         "error: Runtime error: '[5][] in matrix[3][3]' index out of range"},
        {"column out of range",
         M33(),
         {Int(0), Int(-1)},
         "error: Runtime error: '[][-1] in matrix[3][3]' index out of range"},
        {"column list out of range",
         M33(),
         {Int(0), Mat("0,3")},
         "error: Runtime error: '[][3] in matrix[3][3]' index out of range"},
        {"flat out of range", Mat("1,2"), {Int(2)}, "error: Runtime error: '[2] in matrix[1][2]' index out of range"},
        {"flat list out of range",
         Mat("1,2"),
         {Mat("0,-1")},
         "error: Runtime error: '[-1] in matrix[1][2]' index out of range"},
        {"range beyond the end",
         Mat("1,2,3"),
         {Range(1, 3)},
         "error: Runtime error: '[1 : 3] in matrix[1][3]' invalid index range"},
        {"descending range",
         Mat("1,2,3"),
         {Range(2, 1)},
         "error: Runtime error: '[2 : 1] in matrix[1][3]' invalid index range"},
        {"column range",
         M33(),
         {Int(0), Range(1, 5)},
         "error: Runtime error: '[][1 : 5] in matrix[3][3]' invalid index range"},
        {"open range beyond the end shows the last index",
         Mat("1,2,3,4"),
         {Range(5, -256)},
         "error: Runtime error: '[5 : 3] in matrix[1][4]' invalid index range"},
        {"open column range beyond the end",
         M33(),
         {Int(0), Range(4, -256)},
         "error: Runtime error: '[][4 : 2] in matrix[3][3]' invalid index range"},
        {"range from INT_MAX",
         Mat("1,2,3"),
         {Range(INT_MAX, INT_MAX)},
         "error: Runtime error: '[2147483647 : 2147483647] in matrix[1][3]' invalid index range"},
        {"string index", M33(), {Str("a")}, "error: Runtime error: scalar or matrix expected"},
        {"function value",
         YvValue{YVT_FUNCTION, 0, 0, 0, {}, {}},
         {Int(0)},
         "error: Runtime error: 'function' cannot index this type"},
    };
    // Errors come back as text in the same place as results, so one comparison serves both kinds
    // of case.
    for (auto &c : cases)
        EXPECT_EQ(LoadText(c.target, c.indices), c.expected) << c.what;
}

TEST(Indexing, MatrixAsVectorWarns)
{
    // Flat index 4 in a matrix with 3 columns is row 1, column 1, hence 5.
    Evaluation e = Load(M33(), {Int(4)});
    EXPECT_EQ(e.result, "d:5");
    ASSERT_EQ(e.warnings.size(), 1u);
    EXPECT_EQ(e.warnings[0], kAsVector);
    // The open range over the whole matrix is the accepted way to make a column and gives no
    // warning; 0 to 8 selects the same elements but does warn.
    EXPECT_TRUE(Load(M33(), {Range(0, -256)}).warnings.empty());
    EXPECT_EQ(Load(M33(), {Range(0, 8)}).warnings.size(), 1u);
    // A matrix with a single row is already a vector, so a flat index is in order.
    EXPECT_TRUE(Load(Mat("1,2,3"), {Int(1)}).warnings.empty());
}

TEST(Indexing, GaussBaseShowsInErrors)
{
    // The lookup uses index 5 as it is; only the text adds the base and shows 6.
    EXPECT_EQ(Load(M33(), {Int(5), Int(0)}, 1).result,
              "error: Runtime error: '[6][] in matrix[3][3]' index out of range");
    // The base is reset by the report.
    EXPECT_EQ(s_iIndexBase, 0);
}

TEST(Indexing, MatrixStores)
{
    // A flat list or a range takes what the value offers and leaves the rest: storing 10,20 at
    // 0,4,8 keeps the 9. A list of columns is stricter, and a value with fewer columns than the
    // list is an error. For rows 0,2 and columns 2,0 the value 10,11;12,13 puts 10 in column 2 and
    // 11 in column 0 of row 0.
    struct {
        const char *what;
        std::vector<YvValue> indices;
        YvValue value;
        const char *expected;
    } cases[] = {
        {"one element", {Int(1), Int(1)}, Int(0), "[1,2,3;4,0,6;7,8,9]"},
        {"flat element", {Int(8)}, Dbl(-1), "[1,2,3;4,5,6;7,8,-1]"},
        {"flat list from a matrix", {Mat("0,4,8")}, Mat("10,20"), "[10,2,3;4,20,6;7,8,9]"},
        {"flat range with a scalar", {Range(6, -256)}, Int(0), "[1,2,3;4,5,6;0,0,0]"},
        {"column of rows", {Range(0, 1), Int(2)}, Int(0), "[1,2,0;4,5,0;7,8,9]"},
        {"row from a row", {Int(2), Range(0, -256)}, Mat("-1,-2"), "[1,2,3;4,5,6;-1,-2,9]"},
        {"block from a matrix", {Range(1, 2), Range(1, 2)}, Mat("0,0;0,0"), "[1,2,3;4,0,0;7,0,0]"},
        {"listed columns", {Mat("0,2"), Mat("2,0")}, Mat("10,11;12,13"), "[11,2,10;4,5,6;13,8,12]"},
        {"listed columns with a scalar", {Int(0), Mat("0,1")}, Dbl(5), "[5,5,3;4,5,6;7,8,9]"},
        {"value too narrow for the list",
         {Int(0), Mat("0,1")},
         Mat("1"),
         "error: Runtime error: '[][1] in matrix[1][1]' index out of range"},
        {"element needs a scalar",
         {Int(0), Int(0)},
         Mat("1,2"),
         "error: Runtime error: 'matrix[1][2]' cannot cast to double"},
        {"string into a column", {Range(0, -256), Int(0)}, Str("a"), "error: Runtime error: scalar expected"},
    };
    for (auto &c : cases) {
        // Each case starts from a new matrix, since a store changes it.
        YvValue m = M33();
        EXPECT_EQ(Store(m, c.indices, c.value), c.expected) << c.what;
        YvRunFreeByValue(&m);
    }
}

TEST(Indexing, StoreOfAMatrixIntoItself)
{
    YvValue m = Mat("1,2,3");
    // The source shares its elements with the target. The expected [1,1,2] needs the old values 1
    // and 2; copying forward in place would read the element just written and give [1,1,1].
    EXPECT_EQ(Store(m, {Range(1, 2)}, Shared(m)), "[1,1,2]");
    YvRunFreeByValue(&m);
}

TEST(Indexing, ConstTargetIsNotChanged)
{
    YvValue m = M33();
    m.type |= YVF_CONST;
    // The store must be refused before an element is written; the full matrix is compared
    // afterwards to show this.
    EXPECT_EQ(Store(m, {Int(0)}, Int(1)), "error: Runtime error: cannot assign to constant");
    m.type &= ~YVF_CONST;
    EXPECT_EQ(Show(m), "[1,2,3;4,5,6;7,8,9]");
    YvRunFreeByValue(&m);
}

TEST(Indexing, Strings)
{
    // A single character loads as its integer code, so "b" gives 98. The index equal to the length
    // reads the terminating 0, and only the one after it is out of range. A double is cut toward
    // zero first, which turns -1.5 into -1.
    struct {
        const char *what;
        YvValue index;
        const char *expected;
    } loads[] = {
        {"a character", Int(1), "i:98"},
        {"the end gives 0", Int(3), "i:0"},
        {"beyond the end", Int(4), "error: Runtime error: '[4] in string[3]' index out of range"},
        {"negative", Dbl(-1.5), "error: Runtime error: '[-1] in string[3]' index out of range"},
        {"range", Range(0, 1), "\"ab\""},
        {"whole range", Range(0, -256), "\"abc\""},
        {"positions", Mat("2,0,2"), "\"cac\""},
        {"bad position", Mat("0;5"), "error: Runtime error: '[5] in string[3]' index out of range"},
        {"bad index type", Arr({}), "error: Runtime error: scalar or matrix expected"},
    };
    for (auto &c : loads)
        EXPECT_EQ(LoadText(Str("abc"), {c.index}), c.expected) << c.what;
    // Characters count as unsigned bytes: 0xFF loads as 255, not -1.
    EXPECT_EQ(LoadText(Str("\xFF"), {Int(0)}), "i:255");
    // The whole range of an empty string is an empty string and not a range error.
    EXPECT_EQ(LoadText(Str(""), {Range(0, -256)}), "\"\"");

    // A string going into a range is cut to the range or, when shorter, leaves the remaining
    // characters alone. A number fills every selected position with its character code, with 90.7
    // cut to 90, which is "Z". With positions 2,0 the text "xy" puts x at 2 and y at 0.
    struct {
        const char *what;
        YvValue index, value;
        const char *expected;
    } stores[] = {
        {"range from a longer string", Range(1, 2), Str("xyz"), "\"axy\""},
        {"range from a shorter string", Range(0, -256), Str("X"), "\"Xbc\""},
        {"range filled with a code", Range(0, 1), Int(65), "\"AAc\""},
        {"positions", Mat("2,0"), Str("xy"), "\"ybx\""},
        {"one character", Int(2), Dbl(90.7), "\"abZ\""},
        {"matrix value", Range(0, 1), Mat("1"), "error: Runtime error: scalar or string expected"},
        {"string at one position", Int(0), Str("q"), "error: Runtime error: scalar expected"},
    };
    for (auto &c : stores) {
        // A new string for each case, because the store writes into it.
        YvValue s = Str("abc");
        EXPECT_EQ(Store(s, {c.index}, c.value), c.expected) << c.what;
        YvRunFreeByValue(&s);
    }
}

TEST(Indexing, Arrays)
{
    YvValue a = Arr({Int(1), Str("two"), Mat("3,4")});
    struct {
        const char *what;
        YvValue index;
        const char *expected;
    } loads[] = {
        {"one element", Int(1), "\"two\""},
        {"one element by a 1x1 matrix", Mat("2"), "[3,4]"},
        {"range", Range(1, -256), "{\"two\",[3,4]}"},
        {"positions", Mat("2,0"), "{[3,4],i:1}"},
        {"out of range", Int(3), "error: Runtime error: '[3] in array[3]' index out of range"},
        {"bad range", Range(2, 1), "error: Runtime error: '[2 : 1] in array[3]' invalid index range"},
    };
    // Loading through Shared keeps the array alive for the next case; the Show after the loop
    // confirms that no load changed it.
    for (auto &c : loads)
        EXPECT_EQ(LoadText(Shared(a), {c.index}), c.expected) << c.what;
    EXPECT_EQ(Show(a), "{i:1,\"two\",[3,4]}");

    // A range of a shared array shares the elements.
    std::vector<YvValue> slots{Shared(a), Range(1, 2)};
    pvSP = &slots[1];
    doXld();
    // The selection has a block of its own, hence YVF_OWNED, and is marked YVF_INDEX so that a
    // further index goes to its items.
    EXPECT_EQ(slots[0].type, static_cast<uint32_t>(YVT_ARRAY | YVF_INDEX | YVF_OWNED));
    // The range starts at 1, so item 0 of the selection is item 1 of the array, with the very same
    // string pointer.
    EXPECT_EQ(slots[0].arr[0].str, a.arr[1].str);
    // Frees the selection only; the string it shares must survive, as the stores below still start
    // from the same array.
    YvRunFreeByValue(&slots[0]);

    // An owned array gives up the selected elements.
    EXPECT_EQ(LoadText(Arr({Str("x"), Str("y")}), {Mat("1,0")}), "{\"y\",\"x\"}");
    EXPECT_EQ(LoadText(Arr({Str("x"), Str("y")}), {Int(1)}), "\"y\"");

    // One element takes an array as a whole and nests it, while a range takes it item by item: of
    // 7,8,9 the range 0 to 1 uses 7 and 8. A shorter array leaves the rest unchanged, and a value
    // that is not an array goes into each selected element.
    struct {
        const char *what;
        YvValue index, value;
        const char *expected;
    } stores[] = {
        {"one element", Int(0), Str("one"), "{\"one\",\"two\",[3,4]}"},
        {"an array as one element", Int(0), Arr({Int(5)}), "{{i:5},\"two\",[3,4]}"},
        {"a range from an array", Range(0, 1), Arr({Int(7), Int(8), Int(9)}), "{i:7,i:8,[3,4]}"},
        {"a range from a shorter array", Range(0, 2), Arr({Int(7)}), "{i:7,\"two\",[3,4]}"},
        {"a range from a value", Range(1, 2), Dbl(0), "{i:1,d:0,d:0}"},
    };
    for (auto &c : stores) {
        YvValue b = Shared(a);
        // Turns the shared value into a separate copy, so that a store in one case does not show
        // in the next.
        MakeByValue(&b);
        EXPECT_EQ(Store(b, {c.index}, c.value), c.expected) << c.what;
        YvRunFreeByValue(&b);
    }
    YvRunFreeByValue(&a);
}

TEST(Indexing, ArraysOfArraysIndexEachItem)
{
    YvValue a = Arr({Arr({Int(1), Int(2)}), Arr({Int(3), Int(4)})});
    // After a range the second index applies to each selected item: 2 comes from {1,2} and 4 from
    // {3,4}. A range as second index keeps an array around each result.
    EXPECT_EQ(LoadText(Shared(a), {Range(0, 1), Int(1)}), "{i:2,i:4}");
    EXPECT_EQ(LoadText(Shared(a), {Range(0, -256), Range(0, 0)}), "{{i:1},{i:3}}");
    YvValue mixed = Arr({Arr({Int(1)}), Int(3)});
    // The second item is a plain number and cannot take the index, so the whole load fails.
    EXPECT_EQ(LoadText(Shared(mixed), {Range(0, 1), Int(0)}),
              "error: Runtime error: can only index one array item at a time");
    YvRunFreeByValue(&a);
    YvRunFreeByValue(&mixed);
}

TEST(Indexing, AddressArrays)
{
    YvValue target = Mat("1,2");
    YvValue address{};
    // An address acts as an array of w1 elements whose storage is the variable behind ref, here a
    // single one.
    address.type = YVT_ARRAY | YVF_ADDRESS;
    address.w1 = 1;
    address.ref = &target;
    EXPECT_EQ(LoadText(address, {Int(0)}), "[1,2]");
    EXPECT_EQ(LoadText(address, {Int(1)}), "error: Runtime error: '[1] in address' index out of range");
    // The store replaces the whole variable, type included: the matrix becomes a string.
    EXPECT_EQ(Store(address, {Int(0)}, Str("s")), "{\"s\"}");
    EXPECT_EQ(Show(target), "\"s\"");
    // The address owns nothing, so the variable is the only value to free.
    YvRunFreeByValue(&target);
}

TEST(Indexing, Ranges)
{
    // The length is last - first + 1, with an open end taken as size - 1: from 2 in size 4 gives 3
    // - 2 + 1 = 2. An open range from 0 over size 0 is empty and allowed, but one that starts at 4
    // in size 4 is an error.
    struct {
        int first, last, size;
        int length; // -1: error
    } cases[] = {
        {0, -256, 0, 0}, {0, -256, 4, 4}, {2, -256, 4, 2}, {1, 2, 4, 2},     {3, 3, 4, 1},
        {0, 4, 4, -1},   {-1, 2, 4, -1},  {3, 2, 4, -1},   {1, -256, 0, -1}, {4, -256, 4, -1},
    };
    for (auto &c : cases) {
        // Makes a refused range throw FatalExit, which the handler below turns into -1, instead of
        // ending the test program.
        HostCapture cap(HostCapture::kNoPipes);
        YvValue m = Mat(1, 1);
        int first = 0, last = 0, length = -1;
        try {
            // The limit comes from c.size and not from the shape of the 1x1 matrix.
            length = cGetRange(&m, c.first, c.last, &first, &last, c.size, kIndexFlat);
        } catch (const FatalExit &) {
            length = -1;
        }
        EXPECT_EQ(length, c.length) << c.first << ".." << c.last << " of " << c.size;
        YvRunFreeByValue(&m);
    }
}

TEST(Indexing, GaussIndices)
{
    // Indices that count from 1 are lowered to count from 0, after a double is cut: 2.9 becomes 2
    // and then 1. A 0 selects everything and becomes the open range. An open end stays as it is,
    // since it is a mark and not a position. A descending range becomes a list, 3 to 1 giving
    // 2,1,0. A string passes unchanged, leaving the type error to the load.
    struct {
        YvValue index;
        const char *expected;
    } cases[] = {
        {Int(0), "r:0:-256"},         {Int(3), "i:2"},           {Dbl(2.9), "i:1"},      {Mat("1"), "i:0"},
        {Mat("1,3"), "[0,2]"},        {Range(0, 0), "r:0:-256"}, {Range(2, 4), "r:1:3"}, {Range(3, 1), "[2,1,0]"},
        {Range(2, -256), "r:1:-256"}, {Str("a"), "\"a\""},
    };
    for (auto &c : cases) {
        std::vector<YvValue> slots{c.index};
        EXPECT_EQ(Evaluate(slots, [&]() { doCheckIndexGauss(&slots[0]); }).result, c.expected);
    }
    // x[3:1] selects elements 2, 1, 0 in that order.
    std::vector<YvValue> slots{Mat("10,11,12,13"), Range(3, 1)};
    EXPECT_EQ(Evaluate(slots,
                       [&]() {
                           // Has to run before doXld, which counts from 0 and refuses a descending
                           // range.
                           doCheckIndexGauss(&slots[1]);
                           pvSP = &slots[1];
                           doXld();
                           YvRunDoIndexVector(&slots[0], nullptr);
                       })
                  .result,
              "[12,11,10]");
}

TEST(Indexing, FlatIndexIntoMoreElementsThanIntMax)
{
    // A view of a 65536 x 65536 matrix over a few real elements: the flat
    // size is taken in 64 bits, so small indices reach their element and a
    // range to the end (more elements than a result can have) is refused.
    double data[4] = {10, 11, 12, 13};
    double *rows[1] = {data};
    // The view claims 65536 * 65536 = 4294967296 elements, a product that is 0 in 32 bits. Only
    // row 0 and its first four elements exist, so w3, the flat index, has to stay below 4. The
    // type carries no YVF_OWNED, as the storage is local to the test.
    YvValue view{};
    view.type = YVT_VECTOR;
    view.w1 = view.w2 = 65536;
    view.mat = rows;
    view.w3 = 3;
    std::vector<YvValue> slots{view};
    Evaluation one = Evaluate(slots, [&]() { YvRunDoIndexVector(&slots[0], nullptr); });
    EXPECT_EQ(one.result, "d:13");
    view.type = YVT_VECTOR | YVF_VEC_RANGE;
    view.w3 = 0;
    view.last = YV_RANGE_TO_END;
    slots = {view};
    EXPECT_EQ(Evaluate(slots, [&]() { YvRunDoIndexVector(&slots[0], nullptr); }).result,
              "error: Runtime error: out of memory");
}

TEST(Indexing, GaussTargets)
{
    HostCapture cap(HostCapture::kNoPipes);
    YvValue s = Str("abc"), i = Int(2);
    // A string target takes no position here: the index 2 is replaced by the whole range. The call
    // also leaves the base at 1 for error texts, so the test sets it back by hand.
    doCheckIndexTypeGauss(&s, &i, 1);
    EXPECT_EQ(Show(i), "r:0:-256");
    EXPECT_EQ(s_iIndexBase, 1);
    s_iIndexBase = 0;
    YvRunFreeByValue(&s);

    YvValue m = M33();
    // With one index the target must be a vector, and a 3x3 matrix is refused; the count 2 further
    // down lets the same matrix pass.
    EXPECT_THROW(doCheckIndexTypeGauss(&m, &i, 1), FatalExit);
    EXPECT_EQ(cap.runMessages.back(), "Runtime error: vector expected");
    doCheckIndexTypeGauss(&m, &i, 2); // one of a pair of indices
    YvRunFreeByValue(&m);

    // An array of one array stands for that array; a selection of several
    // elements applies to the array as a whole.
    YvValue a = Arr({Arr({Int(1), Int(2), Int(3)})});
    YvValue r = Range(0, 1);
    doCheckIndexTypeGauss(&a, &r, 1);
    // The flag marks the outer array as a selection, so the next index goes to its single item
    // instead of to the outer array.
    EXPECT_EQ(a.type & (YVF_INDEX | YVT_MASK), static_cast<uint32_t>(YVF_INDEX | YVT_ARRAY));
    EXPECT_EQ(Show(a), "{{i:1,i:2,i:3}}");
    s_iIndexBase = 0;
    // The range 0 to 1 now picks 1 and 2 inside the inner array. Without the flag it would run
    // past the outer array, which has one element.
    std::vector<YvValue> slots{a, r};
    EXPECT_EQ(Evaluate(slots,
                       [&]() {
                           pvSP = &slots[1];
                           doXld();
                       })
                  .result,
              "{{i:1,i:2}}");
}
