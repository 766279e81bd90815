// Printing of the GAUSS dialect: its format state, the parser of its format
// options ("/rd" and the like), the print built-ins and the print of an
// expression statement.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/print_internal.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvstdsvc.h"

using namespace builtin;

namespace {

// Prints values in the GAUSS dialect under a format state that lasts between calls. The format
// built-in parses an option text through GetFormat and stores the result in s_format, and the
// outwidth built-in sets the line length. The print built-ins and the inline print meet in
// GaussPrint, which works on its own copy of the state, takes over the line length for the call
// and passes values to PrintValue or PrintCharacters. The string fields hold finished printf
// formats, so a changed width or precision shows only once GetFormat has rebuilt the matching
// string.
struct GaussFormat {
    std::string number = "%#16.8g ";
    std::string string = "%s";
    std::string stringArray = "%16s";
    int numWidth = 16, numPrec = 8;
    int strWidth = 16, strPrec = 8;
    int saWidth = 16, saPrec = 8;
    // While 0, GetFormat rebuilds the string format as a bare %s and strWidth and strPrec have no
    // effect; "/str/on" sets it.
    int stringWidthFlag = 0;
    // Row codes are read by RowText. The default 11 puts a newline before each row, but only for
    // values of more than one row.
    int preRow = 11;
    int postRow = 0;
    // Appended to the number format when that is rebuilt; 0 means that nothing is appended.
    int separator = ' ';
    int leftAdjust = 0;
};

GaussFormat s_format;
int s_outputWidth = 256;

// The row decoration text for a value of the given rows ("" for none).
const char *RowText(int type, int rows)
{
    // Codes 0 to 3 decorate whatever the row count, while the others need more than one row. So a
    // scalar, which passes rows as 1, gets a newline from code 1 but nothing from 11, 12 or 13.
    switch (type) {
    case 0:
        return "";
    case 1:
        return "\n";
    case 2:
        return "\n\n";
    case 3:
        return "\nRow %d\n";
    case 12:
        return rows > 1 ? "\n\n" : "";
    case 13:
        return rows > 1 ? "\nRow %d\n" : "";
    default:
        return rows > 1 ? "\n" : "";
    }
}

void PutRowText(PrintSink *sink, const char *text, int row)
{
    if (!*text)
        return;
    // The text is matched rather than used as the format, so both yvprintf calls keep literal
    // formats. This relies on "\nRow %d\n" being the one text with %d that RowText returns; a new
    // numbered text there needs a change here too.
    if (std::strstr(text, "%d"))
        yvprintf(sink, "\nRow %d\n", row);
    else
        yvprintf(sink, "%s", text);
}

// Parses the option text into the format; returns the kinds addressed
// (1 numbers, 2 strings, 4 string arrays), 1 when none was named, 0 when the
// text held neither a justification nor a row token.
int GetFormat(GaussFormat &f, const char *text)
{
    int kinds = 0;
    std::string just, row;
    bool strNamed = false;
    const char *p = text;
    while (*p == '/') {
        ++p;
        const char *start = p;
        while (*p && *p != '/')
            ++p;
        std::string tok(start, static_cast<size_t>(p - start));
        // The longest token known here, "flush", has five characters; longer ones are skipped
        // without ending the parse.
        if (tok.size() > 5)
            continue;
        for (char &c : tok)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The whole words must be tested before the first letters, or "mat" would be taken for a
        // row token because of its m.
        if (tok == "mat") {
            kinds |= 1;
        } else if (tok == "str") {
            kinds |= 2;
            strNamed = true;
        } else if (tok == "sa") {
            kinds |= 4;
        } else if (tok == "flush") {
        } else if (tok == "on" || tok == "off") {
            // Takes effect only after a "/str" earlier in the same text. The flag is written at
            // once, so it changes f even when the function goes on to return 0.
            if (strNamed)
                f.stringWidthFlag = tok == "on";
        } else if (!tok.empty() && (tok[0] == 'm' || tok[0] == 'a' || tok[0] == 'b')) {
            // Only remembered here, as is the justification below: the last token of each sort
            // wins, and both are applied after the loop, when all the kinds are known.
            row = tok;
        } else if (!tok.empty() && (tok[0] == 'r' || tok[0] == 'l')) {
            just = tok;
        }
    }
    if (just.empty() && row.empty())
        return 0;
    if (kinds == 0)
        kinds = 1;
    char conv = 'g';
    bool hash = false;
    if (!just.empty()) {
        f.leftAdjust = just[0] == 'l';
        if (just.size() > 1) {
            // The second letter picks the conversion: d gives f, e gives e, and the rest give g,
            // with o also adding the # flag.
            conv = just[1] == 'd' ? 'f' : just[1] == 'e' ? 'e' : 'g';
            hash = just[1] == 'o';
        }
        // Without a third letter the earlier separator stays in force. With one, c is a comma, t a
        // tab, n none, and another letter a space.
        if (just.size() > 2)
            f.separator = just[2] == 'c' ? ',' : just[2] == 't' ? '\t' : just[2] == 'n' ? 0 : ' ';
    }
    if ((kinds & 1) && !just.empty()) {
        char buf[64];
        // With width 16 and precision 8, "/rd" gives "%16.8f" and "/ldc" gives "%- 16.8f," once
        // the separator is added. The minus must stay directly after the percent sign, since
        // PrintNumber and PrintCharacters look for it at index 1 to learn the justification.
        std::snprintf(buf, sizeof buf, "%%%s%s%d.%d%c", f.leftAdjust ? "- " : "", hash ? "#" : "", f.numWidth,
                      f.numPrec, conv);
        f.number = buf;
        if (f.separator)
            f.number += static_cast<char>(f.separator);
    }
    // Row codes are stored only when numbers are addressed, yet PrintValue uses the same codes for
    // arrays of strings.
    if ((kinds & 1) && row.size() >= 2) {
        char a = row[0], b = row[1];
        if (a == 'm' && b >= '1' && b <= '3') {
            a = 'b';
            // The forms m1 to m3 become codes 11 to 13, which act only on several rows, whereas b1
            // to b3 store 1 to 3 and act on scalars too. Setting one side clears the other, so a
            // row is decorated before or after, not both.
            f.preRow = 10 + (b - '0');
            f.postRow = 0;
        } else if (a == 'a' && std::isdigit(static_cast<unsigned char>(b))) {
            f.postRow = b - '0';
            f.preRow = 0;
        } else if (a == 'b' && std::isdigit(static_cast<unsigned char>(b))) {
            f.preRow = b - '0';
            f.postRow = 0;
        } else if (a == 'm' && (b == 'a' || b == 'b') && row.size() >= 3 &&
                   std::isdigit(static_cast<unsigned char>(row[2]))) {
            // For example "mb2" sets preRow to 12 and "ma3" sets postRow to 13.
            int d = 10 + (row[2] - '0');
            f.preRow = b == 'b' ? d : 0;
            f.postRow = b == 'a' ? d : 0;
        } else if (a == 'm' && b == '0') {
            f.preRow = f.postRow = 0;
        }
    }
    if ((kinds & 2) && !just.empty()) {
        char buf[64];
        if (f.stringWidthFlag && f.strPrec >= 0)
            std::snprintf(buf, sizeof buf, "%%%s%d.%ds", f.leftAdjust ? "-" : "", f.strWidth, f.strPrec);
        else if (f.stringWidthFlag)
            std::snprintf(buf, sizeof buf, "%%%ss", f.leftAdjust ? "-" : "");
        else
            std::snprintf(buf, sizeof buf, "%%s");
        f.string = buf;
    }
    if ((kinds & 4) && !just.empty()) {
        char buf[64];
        if (f.saPrec >= 0)
            std::snprintf(buf, sizeof buf, "%%%s%d.%ds", f.leftAdjust ? "-" : "", f.saWidth, f.saPrec);
        else
            std::snprintf(buf, sizeof buf, "%%%ss", f.leftAdjust ? "-" : "");
        // With the default width and precision "/sa/ld" yields "%-16.8s", which also cuts each
        // string to 8 characters; the initial "%16s" does not cut.
        f.stringArray = buf;
    }
    return kinds;
}

void PrintNumber(PrintSink *sink, const GaussFormat &f, const YvValue *v)
{
    if (YvValType(v) == YVT_INT || YvValType(v) == YVT_DOUBLE) {
        PutRowText(sink, RowText(f.preRow, 1), 1);
        double x = YvValType(v) == YVT_INT ? v->w1 : v->d;
        yvprintDouble(sink, f.numWidth, f.number.c_str(), 1, x);
        PutRowText(sink, RowText(f.postRow, 1), 1);
        return;
    }
    // An empty matrix passes 0 as its row count, so only codes 1 to 3 decorate it.
    if (v->w1 < 1 || v->w2 < 1 || !v->mat) {
        PutRowText(sink, RowText(f.preRow, 0), 0);
        bool left = f.number.size() > 1 && f.number[1] == '-';
        // "{}" fills the number width; no separator follows it.
        yvprintf(sink, left ? "%-*s" : "%*s", f.numWidth, "{}");
        PutRowText(sink, RowText(f.postRow, 0), 0);
        return;
    }
    MatrixLayout layout;
    layout.format = f.number.c_str();
    const char *pre = RowText(f.preRow, v->w1);
    const char *post = RowText(f.postRow, v->w1);
    layout.dotMissing = 1;
    if (std::strstr(post, "%d")) {
        // A row number after each row: the rows one by one, so that each
        // decoration shows its own row.
        for (int i = 0; i < v->w1; ++i) {
            PutRowText(sink, pre, i + 1);
            // Passing the address of one row pointer with a row count of 1 makes the row a matrix
            // of its own.
            yvputMatrix(sink, v->mat + i, 1, v->w2, layout);
            PutRowText(sink, post, i + 1);
        }
        return;
    }
    // A %d in the text before the rows is left unexpanded here, as the field takes a format; the
    // text after the rows has none by this point.
    layout.rowStartFormat = *pre ? pre : nullptr;
    layout.rowEnd = post;
    yvputMatrix(sink, v->mat, v->w1, v->w2, layout);
}

// Up to eight characters held in a double, NaN as ".".
std::string CharactersOf(double x)
{
    if (std::isnan(x))
        return ".";
    // The ninth byte stays zero and ends the text when all eight are in use; an earlier zero byte
    // ends it sooner.
    char bytes[9] = {0};
    std::memcpy(bytes, &x, 8);
    return std::string(bytes);
}

void PrintCharacters(PrintSink *sink, const GaussFormat &f, const YvValue *v)
{
    if (YvValType(v) != YVT_MATRIX)
        YvLibArgTypeError(0, YVT_MATRIX, YvValType(v));
    // Each element in the number width with nothing after it.
    bool left = f.number.size() > 1 && f.number[1] == '-';
    // As many columns to a block as the output width holds, at least one.
    int width = f.numWidth;
    // GaussPrint has set the line length to s_outputWidth, so the defaults give 256 / 16 = 16
    // columns to a block.
    int perBlock = width > 0 ? YvPrintLineLength() / width : v->w2;
    if (perBlock < 1)
        perBlock = 1;
    for (int b = 0; b < v->w2; b += perBlock) {
        // With 20 columns and 16 to a block, the first block covers columns 0 to 15 and the second
        // 16 to 19. Row numbers start again at 1 in each block.
        int e = v->w2 - b < perBlock ? v->w2 : b + perBlock;
        for (int i = 0; i < v->w1; ++i) {
            PutRowText(sink, RowText(f.preRow, v->w1), i + 1);
            for (int j = b; j < e; ++j) {
                std::string text = CharactersOf(v->mat[i][j]);
                // The width is passed as the precision as well, so a text longer than the column
                // is cut and the columns stay aligned.
                yvprintf(sink, left ? "%-*.*s" : "%*.*s", f.numWidth, f.numWidth, text.c_str());
            }
            PutRowText(sink, RowText(f.postRow, v->w1), i + 1);
        }
    }
}

void PrintValue(PrintSink *sink, const GaussFormat &f, const YvValue *v)
{
    if (v->type & YVF_NULL)
        return;
    switch (YvValType(v)) {
    case YVT_STRING:
        yvprintFmtString(sink, f.string.c_str(), v->str ? v->str : "");
        return;
    case YVT_INT:
    case YVT_DOUBLE:
    case YVT_MATRIX:
        PrintNumber(sink, f, v);
        return;
    case YVT_ARRAY: {
        int n = v->w1;
        bool allStrings = true;
        for (int i = 0; i < n; ++i)
            allStrings = allStrings && YvValType(&v->arr[i]) == YVT_STRING;
        // Also true for an array without elements, which then prints nothing.
        if (allStrings) {
            for (int i = 0; i < n; ++i) {
                PutRowText(sink, RowText(f.preRow, n), i + 1);
                yvprintFmtString(sink, f.stringArray.c_str(), v->arr[i].str ? v->arr[i].str : "");
                PutRowText(sink, RowText(f.postRow, n), i + 1);
            }
            return;
        }
        // An array of rows of strings: one row of the string array per line.
        bool rows = n > 0;
        for (int i = 0; i < n && rows; ++i) {
            const YvValue *r = &v->arr[i];
            rows = YvValType(r) == YVT_ARRAY && !(r->type & (YVF_NULL | YVF_ADDRESS));
            for (int j = 0; rows && j < r->w1; ++j)
                rows = YvValType(&r->arr[j]) == YVT_STRING;
        }
        if (rows) {
            for (int i = 0; i < n; ++i) {
                const YvValue *r = &v->arr[i];
                PutRowText(sink, RowText(f.preRow, n), i + 1);
                for (int j = 0; j < r->w1; ++j)
                    yvprintFmtString(sink, f.stringArray.c_str(), r->arr[j].str ? r->arr[j].str : "");
                PutRowText(sink, RowText(f.postRow, n), i + 1);
            }
            return;
        }
        // Mixed arrays recurse, with a newline between elements but none after the last.
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                yvputc(sink, '\n');
            PrintValue(sink, f, &v->arr[i]);
        }
        return;
    }
    default:
        return;
    }
}

int GaussPrint(YvValue *args, int count, bool newline, bool optionsFirst)
{
    YvSetDidNewline(0);
    PrintSink sinkRecord;
    PrintSink *sink = yvsetbuffer_stdout(&sinkRecord);
    if (!sink)
        return count;
    // Options in the first argument change this copy, so they last for this call only; s_format is
    // changed by the format built-in.
    GaussFormat f = s_format;
    int first = 0;
    if (optionsFirst && count > 0 && YvValType(&args[0]) == YVT_STRING && !(args[0].type & YVF_NULL)) {
        const char *t = args[0].str ? args[0].str : "";
        if (*t == '/')
            GetFormat(f, t);
        // An empty string or one that starts with a slash is used up as options and not printed,
        // even when GetFormat finds nothing in it. The inline print passes optionsFirst as false,
        // so there such a string is printed.
        if (*t == '/' || !*t)
            first = 1;
    }
    int savedLength = YvPrintLineLength();
    YvPrintSetLineLength(s_outputWidth);
    for (int i = first; i < count; ++i) {
        const YvValue *a = &args[i];
        // The marker makes the next argument print as characters; strings and arrays still print
        // as usual. As the last argument it is printed as an ordinary string.
        if (YvValType(a) == YVT_STRING && a->str && std::strcmp(a->str, "%$%") == 0 && i + 1 < count) {
            ++i;
            int t = YvValType(&args[i]);
            if (t == YVT_STRING || t == YVT_ARRAY)
                PrintValue(sink, f, &args[i]);
            else
                PrintCharacters(sink, f, &args[i]);
            continue;
        }
        PrintValue(sink, f, a);
    }
    // The line length is shared state outside this call, so the caller's value is put back once
    // the values are printed.
    YvPrintSetLineLength(savedLength);
    if (newline)
        yvputc(sink, '\n');
    yvflushbuffer(sink);
    // A prompt that follows starts on a line of its own.
    YvSetDidNewline(newline ? 1 : 0);
    return count;
}

void fnGaussPrint(YvValue *rtn, YvValue *args, int count) { YvValSetInt(rtn, GaussPrint(args, count, false, true)); }

void fnGaussPrintln(YvValue *rtn, YvValue *args, int count) { YvValSetInt(rtn, GaussPrint(args, count, true, true)); }

void fnGaussFormat(YvValue *rtn, YvValue *args, int)
{
    std::string text = StringArg(args, 0);
    int width = IntArg(args, 1);
    int precision = IntArg(args, 2);
    // An empty text keeps the current justification but still names one, so the number format is
    // rebuilt with d conversion.
    if (text.empty())
        text = s_format.leftAdjust ? "/ld" : "/rd";
    GaussFormat f = s_format;
    int kinds = 1;
    // Width and precision first, so that the rebuilt formats carry them.
    auto apply = [&](int k) {
        if (k & 1) {
            // Zero or less keeps the old width, while a precision of 0 is accepted. The cap of 99
            // keeps the formats well within the 64-byte buffers of GetFormat.
            if (width > 0)
                f.numWidth = width < 100 ? width : 99;
            if (precision >= 0)
                f.numPrec = precision < 100 ? precision : 99;
        }
        if (k & 2) {
            if (width > 0)
                f.strWidth = width < 100 ? width : 99;
            if (precision >= 0)
                f.strPrec = precision < 100 ? precision : 99;
        }
        if (k & 4) {
            if (width > 0)
                f.saWidth = width < 100 ? width : 99;
            if (precision >= 0)
                f.saPrec = precision < 100 ? precision : 99;
        }
    };
    // The kinds must be known before the widths can be stored, and the widths stored before the
    // formats are built, hence two parses: the first on a throwaway copy for its result, the
    // second on f. With "/rd", 120 and 4, the width becomes 99 and the number format "%99.4f" plus
    // the separator.
    GaussFormat probe = f;
    kinds = GetFormat(probe, text.c_str());
    apply(kinds ? kinds : 1);
    GetFormat(f, text.c_str());
    s_format = f;
    YvValSetInt(rtn, 0);
}

void fnGaussOutwidth(YvValue *rtn, YvValue *args, int)
{
    // Takes effect at the next print, when GaussPrint installs it as the line length.
    s_outputWidth = IntArg(args, 0);
    YvValSetInt(rtn, 0);
}

const BuiltinEntry kGaussPrintEntries[] = {
    {"ccc$gauss::format", fnGaussFormat, 0},
    {"c$gauss::outwidth", fnGaussOutwidth, 0},
    {"c$gauss::print", fnGaussPrint, 1},
    {"c$gauss::println", fnGaussPrintln, 1},
};

} // namespace

const BuiltinTable kGaussPrintBuiltins{kGaussPrintEntries};

// Called by the interpreter for the print of an expression statement.
void FnGaussPrintInline(YvValue *value, int flag);

void FnGaussPrintInline(YvValue *value, int flag)
{
    if (value->type & YVF_NULL)
        return;
    // Returning here also leaves out the newline, which GaussPrint would write even with nothing
    // printed. An empty matrix is not caught and prints as "{}".
    if (YvValType(value) == YVT_ARRAY && value->w1 == 0)
        return;
    GaussPrint(value, 1, flag != 0, false);
}
