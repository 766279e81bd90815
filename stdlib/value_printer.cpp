// The value printer: every kind of value as text, the print options of the
// print built-ins, the re-readable "%v" form and the indexed form of arrays.
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/intmath.h"
#include "stdlib/builtin_table.h"
#include "stdlib/print_internal.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvnan.h"

namespace {

// Turns values of each type into text and puts the print built-ins on top of that. yvprint walks
// the argument list, gathers leading option strings into a PrintOptions and hands the next value
// to printValue, which picks a printer by type. The array and object printers call printValue
// again for what they hold, with a depth that grows by one. All output goes through a PrintSink
// that the built-in sets up first. The int a printer returns travels back up, and print and eprint
// pass it to YvSetDidNewline.
constexpr const char *kTextMatrixFormat = "%26.17e";
// Index paths of nested arrays show at most this many levels; deeper arrays
// print as "{...}", which also ends cycles made through addresses.
constexpr int kMaxIndexDepth = 9;
// Nesting beyond which the "%v" form prints "{...}".
constexpr int kMaxRereadDepth = 64;

// Characters of a string value (its length, or up to a NUL within it).
std::string stringOf(const YvValue *v)
{
    // The length is tested before the cast, because a negative w1 would become a huge size_t.
    // strnlen stops at w1, so the characters need no NUL at their end.
    if (!v->str || v->w1 <= 0)
        return std::string();
    return std::string(v->str, strnlen(v->str, static_cast<size_t>(v->w1)));
}

// Name of a function from its signature string: the text after "$".
const char *functionName(const YvValue *v)
{
    const char *sig = v->sig;
    if (!sig)
        return nullptr;
    const char *dollar = std::strchr(sig, '$');
    return dollar ? dollar + 1 : nullptr;
}

// Elements of an array or of an address (an address is one element, its
// target); null when there are none.
const YvValue *elementsOf(const YvValue *v, int *count)
{
    // The address test comes first because an address keeps its target in ref, not in arr.
    if (YvValIsAddress(v)) {
        *count = v->w1 && v->ref ? 1 : 0;
        return *count ? v->ref : nullptr;
    }
    *count = v->arr ? v->w1 : 0;
    return *count > 0 ? v->arr : nullptr;
}

// Callers ask this to decide whether they still owe a line feed after the value.
bool isMatrixOrArray(const YvValue *v)
{
    int t = YvValType(v);
    return t == YVT_MATRIX || t == YVT_ARRAY;
}

// An r x 0 matrix counts as empty here although it has rows, so the callers write "<>" for it and
// not blank lines.
bool isEmptyMatrix(const YvValue *v) { return YvValType(v) == YVT_MATRIX && (v->w1 <= 0 || v->w2 <= 0 || !v->mat); }

// The caller picks the text for a missing value: "." inside a matrix, ".NaN" for a single number.
// Seventeen significant digits are enough to get the same double back, so 0.1 is written as
// 0.10000000000000001.
void printNumberText(PrintSink *sink, double x, const char *missing)
{
    if (FIsNaN(x))
        putText(sink, missing);
    else if (FIsInf(x))
        putText(sink, x > 0 ? "+.Inf" : "-.Inf");
    else
        yvprintf(sink, "%.17g", x);
}

// A string in double quotes with escapes, as the scanner reads it back.
void printQuoted(PrintSink *sink, const YvValue *v)
{
    // Indexed by byte minus 7: a line feed is byte 10, and index 3 holds "n".
    static const char kControlLetters[] = "abtnvfr"; // bytes 7 to 13
    std::string out = "\"";
    // The bytes must be unsigned. As negative chars, those from 128 up would be widened by "%02x"
    // to eight digits, where two are wanted: byte 233 has to give "\xe9".
    for (unsigned char c : stringOf(v)) {
        if (c == '\'' || c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c <= 127) {
            out += static_cast<char>(c);
        } else if (c >= 7 && c <= 13) {
            out += '\\';
            out += kControlLetters[c - 7];
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    out += '"';
    yvwrite(sink, out.data(), out.size());
}

// The rows 1,2 and 3,4 come out as "<1,2;", a line feed, and " 3,4 >".
void printRereadMatrix(PrintSink *sink, const YvValue *v)
{
    if (isEmptyMatrix(v)) {
        putText(sink, "<>");
        return;
    }
    yvputc(sink, '<');
    for (int i = 0; i < v->w1; ++i) {
        if (i > 0)
            putText(sink, ";\n ");
        for (int j = 0; j < v->w2; ++j) {
            if (j > 0)
                yvputc(sink, ',');
            printNumberText(sink, v->mat[i][j], ".");
        }
    }
    // The space keeps a missing last element, written ".", apart from the ">"; the value scanner's
    // tokens would join the two into one operator ".>".
    putText(sink, " >");
}

// The options keep the format pointer itself, so the string must live as long as they do.
PrintOptions formatOnly(const char *format)
{
    PrintOptions o;
    o.format = format;
    o.formatClass = iFmtPrint(format, &o.width, &o.givenWidth);
    return o;
}

// Used for leaves and members in the indexed and object forms, so a format given for the outer
// value does not reach the values inside it.
const PrintOptions kNoOptions;
const PrintOptions kReread = formatOnly("%v");

// Declared ahead because the array and object printers below call it for their elements while it
// calls them. depth is the nesting level of v, 0 for the value being printed.
int printValue(PrintSink *sink, const YvValue *v, const PrintOptions &o, int staticOnly, int depth);

void printRereadArray(PrintSink *sink, const YvValue *v, int depth)
{
    // Addresses can lead back to an array already being printed; this limit is what ends such a
    // cycle. Levels 0 to 63 are written out and level 64 becomes "{...}".
    if (depth >= kMaxRereadDepth) {
        putText(sink, "{...}");
        return;
    }
    int n = 0;
    const YvValue *e = elementsOf(v, &n);
    yvputc(sink, '{');
    // No elements gives "{}". An address counts as one element, so the address of an int 5 prints
    // as "{5}".
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            yvputc(sink, ',');
        printValue(sink, &e[i], kReread, 0, depth + 1);
    }
    yvputc(sink, '}');
}

// The indexed form: every leaf as its index path, " = " and its value.
void printIndexed(PrintSink *sink, const YvValue *v, std::string &path, int depth)
{
    // For {1,{2,3}} the lines are "[0] = 1", "[1][0] = 2" and "[1][1] = 3". An array without
    // elements adds no line at any level.
    int n = 0;
    const YvValue *e = elementsOf(v, &n);
    const char *step = YvValIsAddress(v) ? "&[%d]" : "[%d]";
    for (int i = 0; i < n; ++i) {
        char index[32];
        std::snprintf(index, sizeof index, step, i);
        // path is one string shared by the whole recursion. Each turn appends its index and must
        // cut back to this mark before the next, or sibling indexes would pile up.
        size_t mark = path.size();
        path += index;
        const YvValue *leaf = &e[i];
        // A null array is treated as a leaf, so it shows as ".Null" and its elements are not
        // visited.
        bool nested = YvValType(leaf) == YVT_ARRAY && !(leaf->type & YVF_NULL);
        // At depth 0 the path has one index, so the deepest call, at depth 8, writes nine.
        if (nested && depth + 1 < kMaxIndexDepth) {
            printIndexed(sink, leaf, path, depth + 1);
        } else if (nested) {
            int inner = 0;
            if (elementsOf(leaf, &inner))
                yvprintf(sink, "%s = {...}\n", path.c_str());
        } else {
            yvprintf(sink, "%s = ", path.c_str());
            // Without this case an empty matrix would leave its path with no visible value after
            // the "=".
            if (isEmptyMatrix(leaf) && !(leaf->type & YVF_NULL)) {
                putText(sink, "<>\n");
            } else {
                printValue(sink, leaf, kNoOptions, 0, depth + 1);
                if (YvValType(leaf) != YVT_MATRIX)
                    yvputc(sink, '\n');
            }
        }
        path.resize(mark);
    }
}

// Format classes that do not suit an int, such as a string format, fall to the default and the
// current int format is used.
int printInt(PrintSink *sink, int i, const PrintOptions &o)
{
    switch (o.formatClass) {
    case FMT_INT:
    case FMT_CHAR:
        yvprintFmtInt(sink, o.format, i);
        break;
    case FMT_DOUBLE:
        // The conversion takes a double, so the int is cast first: 3 under "%.2f" prints "3.00".
        yvprintFmtDouble(sink, o.format, static_cast<double>(i));
        break;
    case FMT_CALENDAR:
        yvprintCalendar(sink, o.width, o.format, static_cast<double>(i));
        break;
    case FMT_REREAD:
        yvprintf(sink, "%d", i);
        break;
    default:
        yvprintFmtInt(sink, YvPrintIntFormat(), i);
        break;
    }
    return 0;
}

// An int format converts the number with IDoubleToInt first, because handing a double to an int
// conversion is undefined in printf.
int printDouble(PrintSink *sink, double x, const PrintOptions &o)
{
    switch (o.formatClass) {
    case FMT_INT:
        yvprintFmtInt(sink, o.format, IDoubleToInt(x));
        break;
    case FMT_DOUBLE:
        yvprintDouble(sink, o.givenWidth, o.format, 0, x);
        break;
    case FMT_CALENDAR:
        yvprintCalendar(sink, o.width, o.format, x);
        break;
    case FMT_REREAD:
        printNumberText(sink, x, ".NaN");
        break;
    default:
        // Infinite and missing values bypass the current double format, with which printf would
        // write its own "inf" or "nan". The width is the one given in the format, or else the
        // matrix width.
        if (FIsInfOrNaN(x))
            yvprintDouble(sink, o.givenWidth > 0 ? o.givenWidth : YvPrintMatrixWidth(), nullptr, 0, x);
        else
            yvprintFmtDouble(sink, YvPrintDoubleFormat(), x);
        break;
    }
    return 0;
}

int printMatrix(PrintSink *sink, const YvValue *v, const PrintOptions &o)
{
    // An r x 0 matrix has no block but prints its r rows (as empty lines in
    // the text-matrix form); 0 x c prints as 0 x 0.
    int rows = v->mat || (v->w1 > 0 && v->w2 == 0) ? v->w1 : 0;
    // Without a block the column count must be 0 as well, so that no element is looked up through
    // the null pointer.
    int cols = v->mat ? v->w2 : 0;
    // The whole format is compared, and a "#" in second place becomes the flag passed to
    // fPrintMat. "%m" uses the fixed format above, while "%M" follows the matrix format currently
    // set.
    if (o.formatClass == FMT_MATRIX) {
        const char *f = o.format;
        if (!std::strcmp(f, "%m") || !std::strcmp(f, "%#m"))
            fPrintMat(sink, v->mat, rows, cols, f[1] == '#', kTextMatrixFormat);
        else if (!std::strcmp(f, "%M") || !std::strcmp(f, "%#M"))
            fPrintMat(sink, v->mat, rows, cols, f[1] == '#', YvPrintMatrixFormat());
        return 1;
    }
    if (o.formatClass == FMT_REREAD) {
        printRereadMatrix(sink, v);
        return 1;
    }
    MatrixLayout l;
    // The elements are doubles, so only double and calendar formats are taken over; with any other
    // class the layout keeps its default format.
    if (o.formatClass == FMT_DOUBLE || o.formatClass == FMT_CALENDAR)
        l.format = o.format;
    l.rowLabels = o.rowLabels;
    l.colLabels = o.colLabels;
    l.colFormats = o.colFormats;
    l.rowSeparator = o.rowSeparator;
    l.colSeparator = o.colSeparator;
    // Once the caller gives a row separator, even an empty one, the line feeds before the matrix
    // and after its rows are left out.
    if (!o.rowSeparator) {
        l.prefix = "\n";
        l.rowEnd = "\n";
    }
    l.blockHeaders = 1;
    l.lowerTriangle = o.lowerTriangle;
    yvputMatrix(sink, v->mat, rows, cols, l);
    return 1;
}

int printString(PrintSink *sink, const YvValue *v, const PrintOptions &o)
{
    // The copy ends in a NUL, which the "%s" conversion below needs and v->str need not have.
    std::string s = stringOf(v);
    if (o.formatClass == FMT_REREAD) {
        printQuoted(sink, v);
        return 0;
    }
    if (o.formatClass == FMT_STRING) {
        yvprintFmtString(sink, o.format, s.c_str());
    } else if (o.formatClass == FMT_CHAR) {
        // "%c" takes the first character; an empty string prints its padding.
        if (s.empty())
            yvprintFmtString(sink, o.format, "");
        else
            yvprintFmtInt(sink, o.format, static_cast<unsigned char>(s[0]));
    } else {
        // A leading "%%" prints as a single "%": "%%done" gives "%done". This is how a text that
        // starts with "%" can be printed without being taken for an option, since isOptionText
        // refuses it. Later pairs stay as they are.
        size_t from = s.compare(0, 2, "%%") == 0 ? 1 : 0;
        yvwrite(sink, s.data() + from, s.size() - from);
    }
    // Tells the caller whether the string itself ends in a line feed.
    return !s.empty() && s.back() == '\n' ? 1 : 0;
}

// "&0x" and the address in hexadecimal, the same on every C library (a
// "%p" conversion brings its own prefix on some and none on others).
void printAddress(PrintSink *sink, const void *p) { yvprintf(sink, "&0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p)); }

int printArray(PrintSink *sink, const YvValue *v, const PrintOptions &o, int depth)
{
    // An address shows where its target lies, an array where its block of elements begins.
    if (o.formatClass == FMT_ADDRESS) {
        printAddress(sink, YvValIsAddress(v) ? static_cast<const void *>(v->ref) : static_cast<const void *>(v->arr));
        return 0;
    }
    if (o.formatClass == FMT_REREAD) {
        printRereadArray(sink, v, depth);
        return 0;
    }
    // Puts the first index path on a line of its own; an array without elements prints this line
    // feed alone.
    yvputc(sink, '\n');
    std::string path;
    printIndexed(sink, v, path, 0);
    return 1;
}

// A string format gets the bare name, so it can be padded. Otherwise a native function prints as
// "name(&0x...)" with its code address and another one as "name()".
int printFunction(PrintSink *sink, const YvValue *v, const PrintOptions &o, bool native)
{
    const char *name = functionName(v);
    if (o.formatClass == FMT_STRING)
        yvprintFmtString(sink, o.format, name ? name : "??");
    else if (native) {
        yvprintf(sink, "%s(", name ? name : "??");
        printAddress(sink, reinterpret_cast<const void *>(v->fn));
        yvprintf(sink, ")");
    } else
        yvprintf(sink, "%s()", name ? name : "??");
    return 0;
}

// Members of an object in declaration order; a static member's value lives
// in the class. With staticOnly set only static members show.
int printObject(PrintSink *sink, const YvValue *v, const PrintOptions &o, int staticOnly, int depth)
{
    // The address shown is that of the member table, and the members themselves are not visited.
    if (o.formatClass == FMT_ADDRESS) {
        printAddress(sink, v->members);
        return 0;
    }
    bool reread = o.formatClass == FMT_REREAD;
    // Members may refer back to an object being printed, so the nesting is limited here too.
    if (depth >= kMaxRereadDepth) {
        putText(sink, "{...}");
        return 0;
    }
    const YvSymbol *cls = YvValGetClass(v);
    // The "%v" form writes "::P", "{", then one line ".x = 1;" for each member and "}", which is
    // the layout the value scanner expects.
    if (reread)
        yvprintf(sink, "::%s\n{\n", cls && cls->name ? cls->name : "??");
    else
        yvputc(sink, '\n');
    // A deleted object (no class) shows no members: its table is gone.
    for (int k = 0; cls && v->members && k < v->w1; ++k) {
        const YvSymbol &member = v->members[k];
        if (!member.name)
            continue;
        bool isStatic = (member.val.type & YVF_STATIC) != 0;
        if (staticOnly && !isStatic)
            continue;
        const YvValue *value = &member.val;
        // The class table is read at the same index k, so both tables must list the members in the
        // same order. If the class has no entry at k, the object's own copy is printed.
        if (isStatic && cls && cls->val.members && k < cls->val.w1)
            value = &cls->val.members[k].val;
        if (reread) {
            yvprintf(sink, ".%s = ", member.name);
            // staticOnly is passed on as 0: it filters the outer object only, and objects held in
            // its members show all their named members.
            printValue(sink, value, kReread, 0, depth + 1);
            putText(sink, ";\n");
            continue;
        }
        yvprintf(sink, "->%s = ", member.name);
        if (isEmptyMatrix(value) && !(value->type & YVF_NULL)) {
            putText(sink, "<>\n");
            continue;
        }
        printValue(sink, value, kNoOptions, 0, depth + 1);
        if (!isMatrixOrArray(value))
            yvputc(sink, '\n');
    }
    if (reread)
        putText(sink, "}\n");
    return reread ? 0 : 1;
}

int printValue(PrintSink *sink, const YvValue *v, const PrintOptions &o, int staticOnly, int depth)
{
    // The null flag is tested before the type, because a null value still carries a type whose
    // printer would go on to read its fields.
    if (v->type & YVF_NULL) {
        putText(sink, ".Null");
        return 0;
    }
    switch (YvValType(v)) {
    case YVT_INT:
        return printInt(sink, v->w1, o);
    case YVT_DOUBLE:
        return printDouble(sink, v->d, o);
    case YVT_MATRIX:
        return printMatrix(sink, v, o);
    case YVT_STRING:
        return printString(sink, v, o);
    case YVT_ARRAY:
        return printArray(sink, v, o, depth);
    case YVT_FUNCTION:
        return printFunction(sink, v, o, false);
    case YVT_LIBFUNCTION:
        return printFunction(sink, v, o, true);
    case YVT_CLASS:
        return printObject(sink, v, o, staticOnly, depth);
    case YVT_FILE:
        putText(sink, "(file)");
        return 0;
    // A type without a case prints nothing.
    default:
        return 0;
    }
}

} // namespace

int yvprintVal(PrintSink *sink, const YvValue *value, const PrintOptions &options, int staticOnly)
{
    return printValue(sink, value, options, staticOnly, 0);
}

namespace {

// A string that starts the options: "%" and a second character that is
// neither NUL nor "%".
bool isOptionText(const YvValue *v)
{
    // A length of at least 2 makes sure that the second character exists. "%5.2f" passes, while
    // "%" and "%%x" do not.
    if (YvValType(v) != YVT_STRING || (v->type & YVF_NULL) || !v->str || v->w1 < 2)
        return false;
    return v->str[0] == '%' && v->str[1] != '\0' && v->str[1] != '%';
}

// Addresses are refused, since labels and column formats have to come from an array proper.
bool isArray(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !YvValIsAddress(v) && !(v->type & YVF_NULL); }

bool isString(const YvValue *v) { return YvValType(v) == YVT_STRING && !(v->type & YVF_NULL); }

// Gives an empty text for a missing pointer, so a separator that was passed as an empty string
// still counts as given in printMatrix.
const char *textOf(const YvValue *v) { return v->str ? v->str : ""; }

} // namespace

// Returns what the printer of the last value reported, or 0 when nothing was printed.
int yvprint(PrintSink *sink, YvValue *result, YvValue *args, int count)
{
    (void)result;
    int last = 0;
    int i = 0;
    while (i < count) {
        // The last argument is printed as a value even if it looks like an option, so print("%d")
        // writes "%d".
        if (i == count - 1 || !isOptionText(&args[i])) {
            last = yvprintVal(sink, &args[i], kNoOptions, 0);
            ++i;
            continue;
        }
        // Options start afresh for each value and do not carry over to the next one.
        PrintOptions o;
        bool printed = false;
        // Stopping before the last argument guarantees that args[i + 1] exists for options that
        // take one.
        while (i < count - 1 && isOptionText(&args[i])) {
            const char *word = args[i].str + 1;
            YvValue *next = &args[i + 1];
            // If no array follows, the option word is dropped and the argument after it is looked
            // at by itself.
            if (!std::strcmp(word, "r") || !std::strcmp(word, "cf")) {
                if (isArray(next)) {
                    (word[0] == 'r' ? o.rowLabels : o.colFormats) = next;
                    i += 2;
                } else {
                    ++i;
                }
            } else if (!std::strcmp(word, "c")) {
                // "%c" has two uses, told apart by the next argument: an array gives column
                // labels, while an int is printed at once as a character, so 65 gives "A". That
                // character ignores the options gathered before it.
                if (isArray(next)) {
                    o.colLabels = next;
                    i += 2;
                } else if (YvValType(next) == YVT_INT && !(next->type & YVF_NULL)) {
                    last = yvprintVal(sink, next, formatOnly("%c"), 0);
                    i += 2;
                    printed = true;
                    break;
                } else {
                    ++i;
                }
            } else if (!std::strcmp(word, "rs") || !std::strcmp(word, "cs")) {
                // The separator points into the argument and is not copied, so it is valid for the
                // length of this call.
                if (isString(next)) {
                    (word[0] == 'r' ? o.rowSeparator : o.colSeparator) = textOf(next);
                    i += 2;
                } else {
                    ++i;
                }
            } else if (!std::strcmp(word, "lwr")) {
                o.lowerTriangle = 1;
                ++i;
            } else {
                int width = 0, given = 0;
                int cls = iFmtPrint(args[i].str, &width, &given);
                // A second format, or a string that is no known format, ends the options. In
                // print("%5.1f", "%d", 3) the text "%d" is the value printed under the first
                // format, and 3 follows with default options.
                if (o.format || cls == FMT_NONE)
                    break; // this string is the value to print
                o.format = args[i].str;
                o.formatClass = cls;
                o.width = width;
                o.givenWidth = given;
                ++i;
                // Matrix options such as labels may still follow a double format. Any other format
                // takes the next argument as its value, whatever it looks like.
                if (cls != FMT_DOUBLE)
                    break;
            }
        }
        // An option may have used up the last argument, as in print("%r", labels), and then no
        // value is left.
        if (!printed && i < count) {
            last = yvprintVal(sink, &args[i], o, 0);
            ++i;
        }
    }
    return last;
}

int YvStdPrintVal(YvValue *value, int staticOnly)
{
    PrintSink sink;
    // Without a value or a usable sink nothing is written and 0 is returned.
    if (!value || !yvsetbuffer_stdout(&sink))
        return 0;
    int ended = yvprintVal(&sink, value, kNoOptions, staticOnly);
    yvflushbuffer(&sink);
    return ended;
}

// ---- Print built-ins ---------------------------------------------------------

namespace {

void setInt(YvValue *result, int i) { YvValSetInt(result, i); }

} // namespace

static void fnPrint(YvValue *result, YvValue *args, int count)
{
    PrintSink sink;
    if (!yvsetbuffer_stdout(&sink))
        return;
    int ended = yvprint(&sink, result, args, count);
    // The buffered text has to be flushed before the function ends, because the sink is a local.
    yvflushbuffer(&sink);
    YvSetDidNewline(ended);
    setInt(result, count);
}

static void fnPrintln(YvValue *result, YvValue *args, int count)
{
    PrintSink sink;
    if (!yvsetbuffer_stdout(&sink))
        return;
    yvprint(&sink, result, args, count);
    // The count is tested first, since args[count - 1] would lie before the first argument if
    // there were none.
    if (count > 0 && !isMatrixOrArray(&args[count - 1]))
        yvputc(&sink, '\n');
    yvflushbuffer(&sink);
    YvSetDidNewline(1);
    setInt(result, count);
}

static void fnEprint(YvValue *result, YvValue *args, int count)
{
    PrintSink sink;
    yvsetbuffer_stderr(&sink);
    int ended = yvprint(&sink, result, args, count);
    yvflushbuffer(&sink);
    YvSetDidNewline(ended);
    setInt(result, count);
}

static void fnFprint(YvValue *result, YvValue *args, int count)
{
    // The first argument is the stream, so the values start at args + 1 and the result counts them
    // without it.
    FILE *stream = fileCheckWrite(&args[0], 0);
    PrintSink sink;
    yvsetbuffer(&sink, stream, nullptr, 0, 0, nullptr);
    yvprint(&sink, result, args + 1, count - 1);
    setInt(result, count - 1);
}

static void fnFprintln(YvValue *result, YvValue *args, int count)
{
    FILE *stream = fileCheckWrite(&args[0], 0);
    PrintSink sink;
    yvsetbuffer(&sink, stream, nullptr, 0, 0, nullptr);
    yvprint(&sink, result, args + 1, count - 1);
    // With a count of 1 the last argument is the stream itself and there is no value to end.
    if (count > 1 && YvValType(&args[count - 1]) != YVT_MATRIX)
        yvputc(&sink, '\n');
    setInt(result, count - 1);
}

static void fnSprint(YvValue *result, YvValue *args, int count)
{
    // The buffer must exist before its address, size and slack are read below.
    fCreatePrintBuffer();
    PrintSink sink;
    yvsetbuffer(&sink, nullptr, YvPrintBuffer(), YvPrintBufferSize(), 0, nullptr);
    sink.slack = YvPrintBufferSlack();
    *sink.write = '\0';
    yvprint(&sink, result, args, count);
    ptrdiff_t length = sink.write - sink.start;
    // A text that fills the buffer is reported as an error before any result is allocated.
    if (length >= sink.capacity)
        YvRunErrorMessage("sprint(): string buffer length exceeded");
    YvLibValStrMalloc(result, static_cast<int>(length));
    // The text is copied out because the print buffer is shared and the next sprint starts again
    // at its beginning.
    if (length > 0)
        std::memcpy(result->str, sink.start, static_cast<size_t>(length));
}

static void fnFormat(YvValue *result, YvValue *args, int count)
{
    (void)result;
    (void)count;
    // A string sets the default that printDouble or printInt uses when no format is given; a
    // string of another class changes nothing. An argument that is no string must be an int and
    // sets the line length.
    if (YvValType(&args[0]) == YVT_STRING) {
        const char *format = args[0].str;
        int width = 0, given = 0;
        int cls = format ? iFmtPrint(format, &width, &given) : FMT_NONE;
        // The check comes before the format is stored, as later prints use the stored one without
        // looking at it again.
        if (cls == FMT_DOUBLE || cls == FMT_INT)
            YvPrintCheckFormat(format);
        if (cls == FMT_DOUBLE)
            YvPrintSetDoubleFormat(format);
        else if (cls == FMT_INT)
            YvPrintSetIntFormat(format);
        return;
    }
    YvLibCheckType(YVT_INT, args, 0, 0);
    YvPrintSetLineLength(args[0].w1);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kPrintEntries[] = {
    {"c$eprint", fnEprint, 1},
    {"c$format", fnFormat, 0},
    {"cc$fprint", fnFprint, 1},
    {"cc$fprintln", fnFprintln, 1},
    {"c$print", fnPrint, 1},
    {"c$println", fnPrintln, 1},
    {"c$sprint", fnSprint, 1},
};
// clang-format on
const BuiltinTable kPrintBuiltins = kPrintEntries;
