// Matrix layout: column blocks that fit the line length, labels, per-column
// formats, separators and the lower triangle; the text of single elements
// (missing values, infinities, calendar dates); the text-matrix form.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/intmath.h"
#include "stdlib/print_internal.h"
#include "yvnan.h"
#include "yvtime.h"

namespace {

constexpr const char *kMissingText = ".NaN";
constexpr const char *kMissingDot = ".";
constexpr const char *kPlusInfText = "+.Inf";
constexpr const char *kMinusInfText = "-.Inf";

// Date text of a Julian date: "." for a missing value, "00:00" for 0, else
// "%d-%02d-%02d" for a day number that is not 0, then "T%02d:%02d" (and
// seconds and hundredths when there are any) for a fraction of a day.
void dateText(double x, char *buf, size_t size)
{
    if (FIsNaN(x)) {
        std::snprintf(buf, size, ".");
        return;
    }
    if (x == 0) {
        std::snprintf(buf, size, "00:00");
        return;
    }
    int j = IDoubleToInt(x);
    size_t n = 0;
    buf[0] = '\0';
    if (j != 0) {
        int y = 0, m = 0, d = 0;
        GetDateFromJulian(j, &y, &m, &d);
        n = static_cast<size_t>(std::max(0, std::snprintf(buf, size, "%d-%02d-%02d", y, m, d)));
    }
    double fraction = x - j;
    if (fraction > 0 && fraction < 1 && n < size) {
        int h = 0, mi = 0, s = 0, hs = 0;
        GetTimeFromJulian(fraction, &h, &mi, &s, &hs);
        if (n > 0)
            buf[n++] = 'T';
        int k = std::snprintf(buf + n, size - n, "%02d:%02d", h, mi);
        n += static_cast<size_t>(std::max(0, k));
        if ((s >= 1 || hs >= 1) && n < size) {
            k = std::snprintf(buf + n, size - n, ":%02d", s);
            n += static_cast<size_t>(std::max(0, k));
        }
        if (hs >= 1 && n < size)
            std::snprintf(buf + n, size - n, ".%02d", hs);
    }
}

// One column of a layout: its format, width and whether it prints dates.
struct Column {
    const char *format;
    int width;
    bool calendar;
};

// Element format of the whole matrix: a double or calendar format as given,
// else the matrix format.
Column elementColumn(const char *format)
{
    // Column labels are padded to the column width before any element shows.
    YvPrintCheckFormat(format);
    int width = 0, given = 0;
    int cls = format ? iFmtPrint(format, &width, &given) : FMT_NONE;
    if (cls == FMT_DOUBLE)
        return {format, width, false};
    if (cls == FMT_CALENDAR) {
        if (given > 0)
            return {format, width, true};
        return {nullptr, YvPrintMatrixWidth(), true};
    }
    return {YvPrintMatrixFormat(), YvPrintMatrixWidth(), false};
}

// The leading run of column formats of class 2 or 9, at most maxCount.
std::vector<Column> columnFormats(const YvValue *formats, int maxCount)
{
    std::vector<Column> run;
    int n = iArrayStringCheck(formats, maxCount, nullptr);
    for (int j = 0; j < n; ++j) {
        const char *f = formats->arr[j].str;
        YvPrintCheckFormat(f);
        int width = 0, given = 0;
        int cls = f ? iFmtPrint(f, &width, &given) : FMT_NONE;
        if (cls == FMT_DOUBLE)
            run.push_back({f, width, false});
        else if (cls == FMT_CALENDAR)
            run.push_back(given > 0 ? Column{f, width, true} : Column{nullptr, YvPrintMatrixWidth(), true});
        else
            break;
    }
    return run;
}

const char *labelText(const YvValue *labels, int count, int i)
{
    if (i >= count)
        return "";
    const char *s = labels->arr[i].str;
    return s ? s : "";
}

void printElement(PrintSink *sink, const Column &col, int dotMissing, double x)
{
    if (col.calendar)
        yvprintCalendar(sink, col.width, col.format, x);
    else
        yvprintDouble(sink, col.width, col.format, dotMissing, x);
}

} // namespace

int iArrayStringCheck(const YvValue *array, int maxCount, int *longest)
{
    if (longest)
        *longest = 0;
    if (!array || YvValType(array) != YVT_ARRAY || YvValIsAddress(array) || !array->arr)
        return 0;
    int n = std::min(array->w1, maxCount);
    int count = 0, most = 0;
    for (; count < n; ++count) {
        const YvValue &e = array->arr[count];
        if (YvValType(&e) != YVT_STRING || (e.type & YVF_NULL))
            break;
        most = std::max(most, e.w1);
    }
    if (longest)
        *longest = most;
    return count;
}

void yvprintDouble(PrintSink *sink, int width, const char *format, int dotMissing, double x)
{
    const char *text = nullptr;
    if (FIsNaN(x))
        text = dotMissing ? kMissingDot : kMissingText;
    else if (FIsInf(x))
        text = x > 0 ? kPlusInfText : kMinusInfText;
    if (text) {
        yvprintFmtString(sink, yvGetStringFmt(width, format), text);
        return;
    }
    yvprintFmtDouble(sink, format ? format : YvPrintMatrixFormat(), x);
}

void yvprintCalendar(PrintSink *sink, int width, const char *format, double x)
{
    // NaN prints as a missing value; infinities have no date and print as
    // numbers do.
    if (FIsNaN(x) || FIsInf(x)) {
        yvprintDouble(sink, width, format, 1, x);
        return;
    }
    char text[64];
    dateText(x, text, sizeof text);
    yvprintFmtString(sink, yvGetStringFmt(width, format), text);
}

void yvputMatrix(PrintSink *sink, double **m, int rows, int cols, const MatrixLayout &layout)
{
    Column element = elementColumn(layout.format);
    if (rows <= 0 || cols <= 0 || !m) {
        putText(sink, layout.prefix);
        putText(sink, "<>");
        putText(sink, layout.rowEnd ? layout.rowEnd : layout.suffix);
        return;
    }

    int longestRowLabel = 0;
    int rowLabelCount = iArrayStringCheck(layout.rowLabels, rows, &longestRowLabel);
    int labelWidth = 0;
    if (rowLabelCount > 0) {
        labelWidth = longestRowLabel;
        if (element.width >= 13 && longestRowLabel >= 1 && longestRowLabel <= 12)
            labelWidth = longestRowLabel <= 5 ? 6 : 13;
    }
    int colLabelCount = iArrayStringCheck(layout.colLabels, cols, nullptr);

    std::vector<Column> columns(static_cast<size_t>(cols), element);
    std::vector<Column> run = columnFormats(layout.colFormats, cols);
    long long totalWidth = 0;
    if (!run.empty())
        for (int j = 0; j < cols; ++j) {
            columns[static_cast<size_t>(j)] = run[std::min(static_cast<size_t>(j), run.size() - 1)];
            totalWidth += columns[static_cast<size_t>(j)].width;
        }

    // Wide: labels as long as a string may be leave a room far below INT_MIN.
    long long room = static_cast<long long>(YvPrintLineLength()) - labelWidth;
    long long fitting = element.width > 0 ? room / element.width : cols;
    if (layout.rowSeparator || (!run.empty() && totalWidth <= room))
        fitting = cols;
    // A block holds at least one column.
    int perBlock = static_cast<int>(std::clamp<long long>(fitting, 1, cols));
    bool manyBlocks = perBlock < cols;

    putText(sink, layout.prefix);
    for (int b = 0; b < cols; b += perBlock) {
        int e = std::min(cols, b + perBlock);
        if (colLabelCount > 0) {
            if (rowLabelCount > 0)
                yvprintf(sink, "%*s", labelWidth, "");
            for (int j = b; j < e; ++j)
                yvprintf(sink, "%*s", columns[static_cast<size_t>(j)].width,
                         labelText(layout.colLabels, colLabelCount, j));
            yvputc(sink, '\n');
        } else if (manyBlocks && rows >= 2 && layout.blockHeaders) {
            yvprintf(sink, "// [][%d]...[][%d]\n", b, e - 1);
        }
        int first = layout.lowerTriangle ? b : 0;
        for (int i = first; i < rows; ++i) {
            // A row-start text without a conversion prints as it is.
            if (layout.rowStartFormat && !std::strchr(layout.rowStartFormat, '%'))
                putText(sink, layout.rowStartFormat);
            else if (layout.rowStartFormat)
                yvprintFmtInt(sink, layout.rowStartFormat, i + 1);
            if (rowLabelCount > 0)
                yvprintf(sink, "%-*s", labelWidth, labelText(layout.rowLabels, rowLabelCount, i));
            if (layout.rowSeparator && i > first)
                putText(sink, layout.rowSeparator);
            int last = layout.lowerTriangle ? std::min(e, i + 1) : e;
            for (int j = b; j < last; ++j) {
                if (layout.colSeparator && j > b)
                    putText(sink, layout.colSeparator);
                printElement(sink, columns[static_cast<size_t>(j)], layout.dotMissing, m[i][j]);
            }
            putText(sink, layout.rowEnd);
        }
    }
    putText(sink, layout.suffix);
}

int fPrintMat(PrintSink *sink, double **m, int rows, int cols, int noHeader, const char *format)
{
    if (!sink->stream && !sink->start)
        return 0;
    int width = 0, given = 0;
    if (!format || iFmtPrint(format, &width, &given) != FMT_DOUBLE) {
        format = YvPrintMatrixFormat();
        iFmtPrint(format, &width, &given);
    }
    int columnWidth = width < INT_MAX ? width + 1 : INT_MAX;
    int perLine = std::max(1, YvPrintLineLength() / std::max(1, columnWidth));
    if (!noHeader)
        yvprintf(sink, "%d %d\n", rows, cols);
    // Rows without columns have no block; each prints as an empty line.
    for (int i = 0; i < rows && (m || cols < 1); ++i) {
        for (int j = 0, count = 0; j < cols; ++j) {
            if (count == perLine) {
                yvputc(sink, '\n');
                count = 0;
            }
            ++count;
            yvputc(sink, ' ');
            yvprintDouble(sink, columnWidth - 1, format, 1, m[i][j]);
        }
        yvputc(sink, '\n');
    }
    return 1;
}
