/*
 * Checks the text the value printer writes, first by calling it directly and then through the
 * built-ins that sit on top of it. Tests on the first fixture print into a TextSink and compare
 * the whole text, together with the return value where line ends matter. The second fixture
 * derives from it, calls built-ins by name and reads what they wrote from the result string, a
 * temporary stream or a HostCapture. Format defaults, the sprint capacity, the log file and the
 * newline flag outlive a call, so the fixtures and some tests put them back. Values are mostly
 * views of locals, which must stay alive until the printing is done.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host_capture.h"
#include "print_test_util.h"
#include "registered_builtin.h"
#include "runtime/interpreter_internal.h"
#include "runtime/registry_internal.h"
#include "stdlib/file_internal.h"
#include "stdlib/print_internal.h"
#include "yvcode.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"
#include "yvruntime.h"
#include "yvstdsvc.h"
#include "yvtime.h"

using printtest::ArrView;
using printtest::Dbl;
using printtest::Int;
using printtest::SharedStr;
using printtest::TestMatrix;
using printtest::TextSink;
using yvtest::Builtin;

namespace {

class ValuePrinterTest : public ::testing::Test {
protected:
    // The print settings are shared by the whole process, so they are reset on both sides of a
    // test: before it against earlier changes, after it for whatever runs next.
    void SetUp() override
    {
        YvPrintResetSettings();
        YvSetDidNewline(0);
    }
    void TearDown() override { YvPrintResetSettings(); }

    // Without a format the options keep their default-constructed state. With one, iFmtPrint
    // returns the format's class and fills the two width fields. The options hold the caller's
    // pointer, so the format text must outlive them.
    static PrintOptions Fmt(const char *format)
    {
        PrintOptions o;
        if (format) {
            o.format = format;
            o.formatClass = iFmtPrint(format, &o.width, &o.givenWidth);
        }
        return o;
    }
    // Passes back yvprintVal's return value through ended. It does not simply say whether the text
    // ends in a newline: "abc\n" under "[%s]" gives 1 although "]" comes last, a matrix gives 1
    // even for empty text, and an object under "%v" gives 0 although its text ends in a newline.
    static std::string Show(const YvValue &v, const char *format = nullptr, int *ended = nullptr)
    {
        TextSink sink;
        int r = yvprintVal(sink.get(), &v, Fmt(format), 0);
        if (ended)
            *ended = r;
        return sink.Text();
    }
    // What yvprint writes for these arguments.
    static std::string Print(std::vector<YvValue> args)
    {
        TextSink sink;
        YvValue result = Int(0);
        yvprint(sink.get(), &result, args.data(), static_cast<int>(args.size()));
        return sink.Text();
    }
};

// Null is a flag on top of the int type and not a type of its own, so the printer has to test the
// flag before it applies a number format: with "%5d" this value prints ".Null", not "    0".
YvValue NullVal()
{
    YvValue v = Int(0);
    v.type |= YVF_NULL;
    return v;
}

TEST_F(ValuePrinterTest, ScalarsAndStringsByFormatClass)
{
    double nan = DNaN(), inf = DInf();
    // "%C" reads a number as a Julian day. The fraction is the time of day, so day + 0.5 prints as
    // noon, "2000-01-01T12:00".
    int day = GetJulianDay(2000, 1, 1);
    YvValue file{};
    file.type = YVT_FILE;
    struct Case {
        YvValue value;
        const char *format;
        const char *expected;
        // The return value expected from yvprintVal: 1 for the strings whose own last character is
        // a newline, 0 for the rest of this table.
        int ended;
    } cases[] = {
        {Int(42), nullptr, "42", 0},
        {Int(42), "%5d", "   42", 0},
        {Int(65), "%c", "A", 0},
        {Int(42), "%8.2f", "   42.00", 0},
        {Int(42), "%v", "42", 0},
        {Int(42), "%10s", "42", 0},
        {Int(day), "%C", "2000-01-01", 0},
        {Dbl(1.5), nullptr, "1.5", 0},
        {Dbl(2.7), "%5d", "    2", 0},
        {Dbl(nan), "%5d", "-2147483648", 0},
        {Dbl(nan), nullptr, "         .NaN", 0},
        {Dbl(-inf), "%8s", "   -.Inf", 0},
        {Dbl(nan), "%8.3f", "    .NaN", 0},
        {Dbl(inf), "%-7.1f|", "+.Inf  |", 0},
        {Dbl(0.1), "%v", "0.10000000000000001", 0},
        {Dbl(nan), "%v", ".NaN", 0},
        {Dbl(-inf), "%v", "-.Inf", 0},
        {Dbl(day + 0.5), "%C", "2000-01-01T12:00", 0},
        {SharedStr("abc"), nullptr, "abc", 0},
        {SharedStr("line\n"), nullptr, "line\n", 1},
        {SharedStr("%%abc"), nullptr, "%abc", 0},
        {SharedStr("abc"), "%6s", "   abc", 0},
        {SharedStr("abc\n"), "[%s]", "[abc\n]", 1},
        {SharedStr("abc\n"), "%s", "abc\n", 1},
        {SharedStr("abc"), "%c", "a", 0},
        {SharedStr(""), "%3c", "   ", 0},
        {SharedStr("abc"), "%8.3f", "abc", 0},
        {SharedStr("a\tb\"c"), "%v", "\"a\\tb\\\"c\"", 0},
        {SharedStr("'\\\x01\x7f\xff\r"), "%v", "\"\\'\\\\\\x01\x7f\\xff\\r\"", 0},
        {NullVal(), "%5d", ".Null", 0},
        {file, "%v", "(file)", 0},
    };
    for (const Case &c : cases) {
        // Starts at -1, which no case expects, so a value left over from the previous case cannot
        // pass for a result.
        int ended = -1;
        EXPECT_EQ(Show(c.value, c.format, &ended), c.expected) << (c.format ? c.format : "none");
        EXPECT_EQ(ended, c.ended) << c.expected;
    }
}

TEST_F(ValuePrinterTest, FunctionsPrintTheirNames)
{
    YvValue f{};
    f.type = YVT_FUNCTION;
    // The printed name is the part after "$". Without a format "()" is added; with one the bare
    // name is formatted, so "%-6s|" pads "mean" to six places. The cast is harmless as long as
    // nobody writes to or frees the literal, and the value is not marked as owned.
    f.sig = const_cast<char *>("cc$mean");
    EXPECT_EQ(Show(f), "mean()");
    EXPECT_EQ(Show(f, "%-6s|"), "mean  |");
    YvValue lib{};
    lib.type = YVT_LIBFUNCTION;
    EXPECT_EQ(Show(lib).rfind("?\?(&0x", 0), 0u);
    lib.sig = const_cast<char *>("c$print");
    EXPECT_EQ(Show(lib, "%s"), "print");
    YvValue range{};
    range.type = YVT_RANGE;
    EXPECT_EQ(Show(range), "");
}

TEST_F(ValuePrinterTest, MatrixForms)
{
    // The missing element in the middle must print as "." both in the "%v" form and in the table
    // form.
    TestMatrix row(1, 3, {1, DNaN(), 3});
    TestMatrix square(2, 2, {1, 2, 3, 4});
    TestMatrix empty(0, 0, {});
    struct Case {
        YvValue value;
        const char *format;
        const char *expected;
    } cases[] = {
        {row.Value(), "%v", "<1,.,3 >"},
        {square.Value(), "%v", "<1,2;\n 3,4 >"},
        {empty.Value(), "%v", "<>"},
        {empty.Value(), nullptr, "\n<>\n"},
        {square.Value(), nullptr, "\n       1.0000       2.0000\n       3.0000       4.0000\n"},
        {square.Value(), "%4.1f", "\n 1.0 2.0\n 3.0 4.0\n"},
        {square.Value(), "%#m",
         "    1.00000000000000000e+00    2.00000000000000000e+00\n"
         "    3.00000000000000000e+00    4.00000000000000000e+00\n"},
        {row.Value(), "%M", "1 3\n        1.0000             .        3.0000\n"},
        {square.Value(), "%5m", ""},
        {square.Value(), "%5d", "\n       1.0000       2.0000\n       3.0000       4.0000\n"},
    };
    for (const Case &c : cases) {
        int ended = -1;
        EXPECT_EQ(Show(c.value, c.format, &ended), c.expected) << (c.format ? c.format : "none");
        // A matrix reports 1 in each of these forms, even where "%5m" writes nothing and where the
        // "%v" text has no newline at its end.
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(ValuePrinterTest, ArraysIndexedAndRereadable)
{
    TestMatrix one(1, 1, {1});
    TestMatrix empty(0, 2, {});
    std::vector<YvValue> inner = {Dbl(2.5), empty.Value()};
    std::vector<YvValue> none;
    // ArrView refers to the vector's storage, so inner and none must outlive outer. The elements
    // cover the separate paths: a scalar, a string, a nested array, a matrix, an empty array and a
    // null.
    std::vector<YvValue> outer = {Int(1), SharedStr("a"), ArrView(inner), one.Value(), ArrView(none), NullVal()};
    YvValue array = ArrView(outer);
    int ended = -1;
    // Nested elements carry the full index path, as in "[2][0]". An empty matrix stays on the line
    // of its label while a filled one starts a new line. The empty array at index 4 prints no
    // line, so the labels go from [3] to [5].
    EXPECT_EQ(Show(array, nullptr, &ended),
              "\n[0] = 1\n[1] = a\n[2][0] = 2.5\n[2][1] = <>\n[3] = \n       1.0000\n[5] = .Null\n");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Show(array, "%v", &ended), "{1,\"a\",{2.5,<>},<1 >,{},.Null}");
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(Show(array, "%p").rfind("&0x", 0), 0u);

    // An address is one element, its target, marked with "&".
    YvValue target = Int(5);
    YvValue address{};
    address.type = YVT_ARRAY | YVF_ADDRESS;
    address.w1 = 1;
    address.ref = &target;
    std::vector<YvValue> holder = {address};
    // The first "[0]" is the holder's element, "&" marks it as an address, and the second "[0]" is
    // the target it leads to.
    EXPECT_EQ(Show(ArrView(holder)), "\n[0]&[0] = 5\n");
}

TEST_F(ValuePrinterTest, DeepAndCyclicArraysEnd)
{
    // An array that holds an address of itself.
    std::vector<YvValue> self(1);
    // The view is made before the element is filled in. Since it shares the vector's storage, the
    // assignments below close the loop: array leads to self[0], and self[0] leads back to array.
    YvValue array = ArrView(self);
    self[0].type = YVT_ARRAY | YVF_ADDRESS;
    self[0].w1 = 1;
    self[0].ref = &array;
    std::string text = Show(array);
    // One trip round the loop adds "[0]&[0]" to the path. After four trips the printer writes
    // "{...}" for the next element and stops, which keeps the recursion finite.
    EXPECT_EQ(text, "\n[0]&[0][0]&[0][0]&[0][0]&[0][0] = {...}\n");
    std::string reread = Show(array, "%v");
    // For "%v" the exact depth of the cut is left open; the test asks for at least four opening
    // braces and the "{...}" mark.
    EXPECT_EQ(reread.substr(0, 4), "{{{{");
    EXPECT_NE(reread.find("{...}"), std::string::npos);
}

TEST_F(ValuePrinterTest, OptionsApplyToTheNextValueOnly)
{
    TestMatrix m(2, 2, {1, 2, 3, 4});
    std::vector<YvValue> rowNames = {SharedStr("x"), SharedStr("y")};
    std::vector<YvValue> colNames = {SharedStr("a"), SharedStr("b")};
    std::vector<YvValue> formats = {SharedStr("%3.0f")};
    struct Case {
        std::vector<YvValue> args;
        // A string can be an option or plain text depending on what follows it. "%5d" before 3
        // formats it as "    3" and is then used up, so 4 prints plainly. As the last argument
        // "%8.3f" has nothing to act on and prints as text, and in "%5d", "%6d", 3 the second
        // string is the value the first one acts on.
        const char *expected;
    } cases[] = {
        {{SharedStr("%5d"), Int(3), Int(4)}, "    34"},
        {{SharedStr("%c"), Int(65), Int(66)}, "A66"},
        {{SharedStr("%8.3f")}, "%8.3f"},
        {{Int(1), SharedStr("%r")}, "1%r"},
        {{SharedStr("%r"), Int(3)}, "3"},
        {{SharedStr("%5d"), SharedStr("%6d"), Int(3)}, "%6d3"},
        {{SharedStr("%8.3f"), SharedStr("%v"), Dbl(1)}, "%v1"},
        {{SharedStr("%zz"), Int(2)}, "%zz2"},
        {{SharedStr("%%d"), Int(2)}, "%d2"},
        {{SharedStr("%rs"), SharedStr(";"), SharedStr("%cs"), SharedStr(","), m.Value()},
         "       1.0000,       2.0000;       3.0000,       4.0000"},
        {{SharedStr("%4.1f"), SharedStr("%r"), ArrView(rowNames), SharedStr("%c"), ArrView(colNames), m.Value()},
         "\n    a   b\nx 1.0 2.0\ny 3.0 4.0\n"},
        {{SharedStr("%cf"), ArrView(formats), SharedStr("%lwr"), m.Value(), m.Value()},
         "\n  1\n  3  4\n\n       1.0000       2.0000\n       3.0000       4.0000\n"},
        {{SharedStr("%r"), ArrView(rowNames)}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Print(c.args), c.expected);
}

TEST_F(ValuePrinterTest, ObjectsShowTheirMembersInDeclarationOrder)
{
    YvOpenCode();
    YvSymbol *cls = YvSymAppendGlobal("Point", YVT_CLASS | YVF_GLOBAL);
    ASSERT_NE(cls, nullptr);
    TestMatrix empty(0, 0, {});
    TestMatrix one(1, 1, {2});
    // The object's own slot for the static member holds 0 and the class holds 9. The expected "s =
    // 9" shows that static members are read from the class.
    YvValue staticCopy = Int(0);
    staticCopy.type |= YVF_STATIC;
    YvValue staticValue = Int(9);
    staticValue.type |= YVF_STATIC;
    char x[] = "x", m[] = "m", st[] = "s", v[] = "v";
    YvSymbol classMembers[] = {{x, Int(0)}, {m, empty.Value()}, {st, staticValue}, {v, one.Value()}};
    const YvValue objectValues[] = {Int(1), empty.Value(), staticCopy, one.Value()};
    // w1 is the member count and has to match classMembers, w3 is the position of the class in the
    // global symbol table, and members points at an array on this stack.
    cls->val.w1 = 4;
    cls->val.w3 = static_cast<int32_t>(cls - YvGetSymGloBase());
    cls->val.members = classMembers;
    // Made as "new" makes it: the run knows its member table.
    YvValue object{};
    doNewClass(&object, &cls->val);
    for (int k = 0; k < 4; ++k)
        object.members[k].val = objectValues[k];

    int ended = -1;
    // The default form puts "->" before a name and keeps the empty matrix on its label's line;
    // "%v" writes a block headed by the class name. Their return values differ, 1 and 0, though
    // both texts end in a newline.
    EXPECT_EQ(Show(object, nullptr, &ended), "\n->x = 1\n->m = <>\n->s = 9\n->v = \n       2.0000\n");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Show(object, "%v", &ended), "::Point\n{\n.x = 1;\n.m = <>;\n.s = 9;\n.v = <2 >;\n}\n");
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(Show(object, "%p").rfind("&0x", 0), 0u);
    TextSink sink;
    // With 1 as the last argument, where Show passes 0, the static member is the only one printed.
    EXPECT_EQ(yvprintVal(sink.get(), &object, PrintOptions(), 1), 1);
    EXPECT_EQ(sink.Text(), "\n->s = 9\n");

    // An object that holds itself ends.
    object.members[0].val = object;
    EXPECT_NE(Show(object, "%v").find("{...}"), std::string::npos);

    // Deleted (through another reference), it has no members to show.
    YvValue other = object;
    YvRunFreeObjectMembers(&other);
    // object still carries its old member pointer after the table was released through other. The
    // printer must notice that the table is gone before it reads through the pointer, and then
    // shows neither class name nor members.
    EXPECT_EQ(Show(object, "%v"), "::??\n{\n}\n");

    // The symbol still points at classMembers on this stack, so it is turned into a plain int
    // before the code is closed.
    cls->val = Int(0);
    YvCloseCode();
}

// Runs a built-in call that must end the run; returns the first run-time
// message.
template <typename Call>
std::string RunError(Call call)
{
    // The capture must exist before the call so that the message lands in it. The message is
    // returned by value because the capture ends with this function.
    yvtest::HostCapture host;
    bool raised = false;
    // Either exception counts as ending the run; another type passes through and fails the test.
    // If the call returns normally, the EXPECT_TRUE below reports it.
    try {
        call();
    } catch (const yvtest::FatalExit &) {
        raised = true;
    } catch (const YvRunUnwind &) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    return host.runMessages.empty() ? std::string() : host.runMessages.front();
}

class PrintBuiltinTest : public ValuePrinterTest {
protected:
    void TearDown() override
    {
        // A capacity set with "sprintbuffer" would otherwise stay: after a test that sets 4, a
        // later sprint of four characters would fail. This override hides the base version, so
        // that one is called explicitly.
        YvPrintBufferReset();
        ValuePrinterTest::TearDown();
    }
    // The result must be an owned string. Its text is copied by the length in w1, with a null
    // pointer read as empty, before the value is freed.
    static std::string Sprint(std::vector<YvValue> args)
    {
        YvValue result = Int(0);
        Builtin("sprint")(&result, args.data(), static_cast<int>(args.size()));
        EXPECT_EQ(result.type, YVT_STRING | YVF_OWNED);
        std::string text = result.str ? std::string(result.str, static_cast<size_t>(result.w1)) : "";
        YvFreeByValue(&result);
        return text;
    }
    // A file value of a stream in the table of open files (FileTableAdd
    // once per stream; FileTableClose closes it).
    static YvValue FileVal(FILE *stream, int mode)
    {
        static std::map<FILE *, int32_t *> dims;
        YvValue f{};
        f.type = YVT_FILE;
        f.w2 = mode;
        f.file = stream;
        if (auto it = dims.find(stream); it != dims.end())
            f.dims = it->second;
        // A closed stream's address can come back from a later tmpfile and find its old entry in
        // the map. The entry is therefore used only while the table says it is open; otherwise the
        // stream is added again and the entry replaced.
        if (!FileTableIsOpen(&f))
            f.dims = dims[stream] = FileTableAdd(stream);
        return f;
    }
    // The rewind also makes the switch from writing to reading, which C requires between the two
    // on one stream. c is an int so that EOF differs from a byte of value 255.
    static std::string Contents(FILE *f)
    {
        std::rewind(f);
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
};

TEST_F(PrintBuiltinTest, SprintReturnsTheTextAndFailsAtTheCapacity)
{
    TestMatrix m(1, 2, {1, 2});
    EXPECT_EQ(Sprint({SharedStr("x="), Int(3), SharedStr("%5.1f"), m.Value()}), "x=3\n  1.0  2.0\n");
    EXPECT_EQ(Sprint({SharedStr("")}), "");

    std::vector<YvValue> size = {Int(4)};
    YvValue result = Int(0);
    Builtin("sprintbuffer")(&result, size.data(), 1);
    EXPECT_EQ(YvPrintBufferSize(), 4);
    // With a size of 4, three characters fit and the four of "ab" plus "cd" do not, so the size
    // must be one more than the longest text. The second call also shows that the pieces are
    // counted together.
    EXPECT_EQ(Sprint({SharedStr("abc")}), "abc");
    EXPECT_EQ(RunError([] { Sprint({SharedStr("ab"), SharedStr("cd")}); }), "sprint(): string buffer length exceeded");
    // A piece far beyond the buffer's slack stops at its end.
    std::string big(1000, 'z');
    EXPECT_EQ(RunError([&] { Sprint({SharedStr(big.c_str())}); }), "sprint(): string buffer length exceeded");
}

TEST_F(PrintBuiltinTest, OversizedFieldsAreRefusedBeforeAnythingIsFormatted)
{
    // The check itself, up to the sizes that would cost gigabytes to format.
    struct Limit {
        int width, precision, fits;
    } limits[] = {
        {0, 0, 1},
        {kMaxFormatField, kMaxFormatField, 1},
        {kMaxFormatField + 1, 0, 0},
        {0, kMaxFormatField + 1, 0},
        {0, 1000000000, 0},
        {INT_MAX, 0, 0},
        {0, INT_MAX, 0},
        {-1, 0, 0},
    };
    for (const Limit &l : limits)
        EXPECT_EQ(YvPrintFieldLengthFits(l.width, l.precision), l.fits) << l.width << " " << l.precision;

    // Every way a program format reaches the C library ends the run first.
    const std::string message = "print format: field width or precision above 1000000";
    TestMatrix m(1, 2, {1, 2});
    std::vector<YvValue> formats = {SharedStr("%1000001.1f")};
    std::vector<YvValue> labels = {SharedStr("a"), SharedStr("b")};
    std::vector<std::vector<YvValue>> calls = {
        {SharedStr("%.2147483647f"), Dbl(1)},
        {SharedStr("%.1000000000f"), Int(1)},
        {SharedStr("%2147483647d"), Int(1)},
        {SharedStr("%99999999999999999999d"), Int(1)},
        {SharedStr("%1000001s"), SharedStr("x")},
        {SharedStr("%.1000001f"), m.Value()},
        {SharedStr("%c"), ArrView(labels), SharedStr("%cf"), ArrView(formats), m.Value()},
    };
    for (auto &args : calls)
        EXPECT_EQ(RunError([&] { Sprint(args); }), message) << args[0].str;
    YvValue oversized = SharedStr("%.1000001f");
    YvValue result = Int(0);
    EXPECT_EQ(RunError([&] { Builtin("format")(&result, &oversized, 1); }), message);
    // The refused format must not have been stored: the default for doubles is still "%g".
    EXPECT_STREQ(YvPrintDoubleFormat(), "%g");

    // The largest field allowed still formats.
    std::vector<YvValue> widest = {SharedStr("%1000000d"), Int(7)};
    // The widest field gives 1000000 characters, 999999 blanks and the "7", so the buffer needs
    // one place more.
    std::vector<YvValue> size = {Int(kMaxFormatField + 1)};
    Builtin("sprintbuffer")(&result, size.data(), 1);
    EXPECT_EQ(Sprint(widest), std::string(kMaxFormatField - 1, ' ') + "7");
}

TEST_F(PrintBuiltinTest, FormatChangesTheDefaults)
{
    yvtest::HostCapture host;
    YvValue result = Int(0);
    TestMatrix row(1, 7, {1, 2, 3, 4, 5, 6, 7});
    std::vector<YvValue> values = {Dbl(1.5), Int(7), row.Value()};
    // The first two set the defaults for doubles and for ints, "abc" changes nothing in the output
    // below, and the number sets the line width. With 30, three columns of 8 take 24 places and a
    // fourth would need 32, so the seven elements break into rows of 3, 3 and 1.
    for (YvValue arg : {SharedStr("%8.3f"), SharedStr("%4d"), SharedStr("abc"), Int(30)}) {
        Builtin("format")(&result, &arg, 1);
        EXPECT_EQ(result.w1, 0);
    }
    Builtin("print")(&result, values.data(), 3);
    EXPECT_EQ(host.Output(), "   1.500   7\n   1.000   2.000   3.000\n   4.000   5.000   6.000\n   7.000\n");
}

TEST_F(PrintBuiltinTest, FprintWritesToFilesOpenForWriting)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    TestMatrix m(1, 1, {2});
    std::vector<YvValue> items = {Int(5)};
    YvValue array = ArrView(items);
    YvValue result = Int(0);
    std::vector<YvValue> a = {FileVal(f, 0x2), Int(1), SharedStr("a")};
    Builtin("fprint")(&result, a.data(), 3);
    // The count leaves out the file argument: three arguments give 2.
    EXPECT_EQ(result.w1, 2);
    std::vector<YvValue> b = {FileVal(f, 0x2), array};
    Builtin("fprintln")(&result, b.data(), 2);
    std::vector<YvValue> c = {FileVal(f, 0x2), m.Value()};
    Builtin("fprintln")(&result, c.data(), 2);
    // fprintln adds its newline after the array although that text already ends in one, but adds
    // none after the matrix. Hence the two empty lines in the middle and a single newline at the
    // end.
    EXPECT_EQ(Contents(f), "1a\n[0] = 5\n\n\n       2.0000\n");

    // The same stream as before, so the refusal comes from the mode in the value and not from the
    // stream itself.
    std::vector<YvValue> readOnly = {FileVal(f, 0x1), Int(1)};
    EXPECT_EQ(RunError([&] { Builtin("fprint")(&result, readOnly.data(), 2); }), "File not open for writing");
    FileTableClose(f);
}

TEST_F(PrintBuiltinTest, RegistrarAddsThePrintBuiltins)
{
    // The table is emptied first, so the entries found below come from the two registrars called
    // here.
    YvLibFreeFunctions();
    YvAddLibStdIO();
    YvAddLibGaussStdIO();
    struct Case {
        const char *name;
        int cArgs;
        const char *registration;
    } cases[] = {
        {"eprint", -1, "c$eprint"},  {"format", 1, "c$format"},
        {"fprint", -2, "cc$fprint"}, {"fprintln", -2, "cc$fprintln"},
        {"print", -1, "c$print"},    {"println", -1, "c$println"},
        {"sprint", -1, "c$sprint"},  {"sprintbuffer", 1, "c$sprintbuffer"},
    };
    for (const Case &c : cases) {
        YvLibFunction fn = nullptr;
        int cArgs = 0;
        const char *registration = nullptr;
        ASSERT_TRUE(YvLibFindFunction(c.name, &fn, &cArgs, &registration)) << c.name;
        EXPECT_NE(fn, nullptr) << c.name;
        EXPECT_EQ(cArgs, c.cArgs) << c.name;
        EXPECT_STREQ(registration, c.registration);
    }
    YvLibFreeFunctions();
}

TEST_F(PrintBuiltinTest, PrintAndPrintlnThroughTheHostPipe)
{
    yvtest::HostCapture host;
    TestMatrix m(1, 1, {2});
    std::vector<YvValue> args = {Int(1), SharedStr("a\n")};
    YvValue result = Int(0);
    Builtin("print")(&result, args.data(), 2);
    EXPECT_EQ(host.output, "1a\n"); // handed on by the flush, nothing left in the pipe
    EXPECT_EQ(YvValType(&result), YVT_INT);
    EXPECT_EQ(result.w1, 2);
    // The flag follows the last value printed: "a\n" sets it, the 5 in the next call clears it,
    // and println sets it again with its own newline.
    EXPECT_EQ(YvDidNewline(), 1);

    std::vector<YvValue> two = {SharedStr("x"), Int(5)};
    Builtin("print")(&result, two.data(), 2);
    EXPECT_EQ(YvDidNewline(), 0);
    Builtin("println")(&result, two.data(), 2);
    EXPECT_EQ(YvDidNewline(), 1);
    std::vector<YvValue> mat = {m.Value()};
    Builtin("println")(&result, mat.data(), 1);
    EXPECT_EQ(host.Output(), "1a\nx5x5\n\n       2.0000\n");

    // Text another writer left in the pipe comes out first.
    YvPrintf("%s", "[");
    Builtin("print")(&result, two.data(), 2);
    EXPECT_EQ(host.output.substr(host.output.size() - 3), "[x5");
}

TEST_F(PrintBuiltinTest, SilencedOutputAndTheLogFile)
{
    yvtest::HostCapture host;
    YvSetPrintlevel(0);
    // 7 is neither of the values printing leaves, so finding it afterwards proves that a silenced
    // print does not touch the flag.
    YvSetDidNewline(7);
    std::vector<YvValue> args = {SharedStr("hidden\n")};
    YvValue result = Int(0);
    Builtin("print")(&result, args.data(), 1);
    EXPECT_EQ(result.w1, 0);
    EXPECT_EQ(YvDidNewline(), 7);
    EXPECT_EQ(YvStdPrintVal(&args[0], 0), 0);

    FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    YvPrintSetLogFile(log);
    // With a log file set, the text is written there and counted although the print level is still
    // 0; the host receives nothing.
    Builtin("println")(&result, args.data(), 1);
    EXPECT_EQ(result.w1, 1);
    // Detached before the stream is closed, so the printer is not left with a pointer to a closed
    // file.
    YvPrintSetLogFile(nullptr);
    std::rewind(log);
    char text[64] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    EXPECT_EQ(std::string(text, n), "hidden\n\n");
    EXPECT_EQ(host.Output(), "");
}

TEST_F(PrintBuiltinTest, EprintIgnoresThePrintLevelAndStdPrintValEndsLines)
{
    yvtest::HostCapture host;
    std::vector<YvValue> args = {SharedStr("err")};
    YvValue result = Int(0);
    Builtin("eprint")(&result, args.data(), 1);
    EXPECT_EQ(result.w1, 1);
    TestMatrix m(1, 1, {3});
    YvValue mv = m.Value();
    EXPECT_EQ(YvStdPrintVal(&mv, 1), 1);
    // The break after "err" is the matrix's own leading newline. Its text already ends a line, so
    // no second newline follows.
    EXPECT_EQ(host.Output(), "err\n       3.0000\n");
}

} // namespace
