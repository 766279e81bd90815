// Layout of a labelled matrix in the text window: blocks of columns that fit
// a line of 80 characters, with row labels left-aligned and column labels
// and numbers right-aligned in fields of 12.
#include "yvnan.h"
#include "yvtextwin.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Prints a matrix, or a vector as a one-row matrix, by building each line in a string and passing
// it to SWprintf, whose buffering decides when it reaches the window. WPutMatrix settles the
// printed shape and the label width first, derives from them how many columns a block takes, then
// writes the rows of one block before starting the next. One string serves for the lines of a
// call, so each line must begin with assign: PutLine leaves its newline in it.
constexpr int kFieldWidth = 12;
constexpr int kLineRoom = 80;
// The # keeps the point and trailing zeros: 1.5 becomes 1.5000 after six spaces.
const char sMatFmt[] = "%#12.5g";

const char *Label(char **labels, int i)
{
    const char *s = labels[i];
    return s ? s : "";
}

// Text longer than width is appended uncut and shifts what follows it.
void AppendPadded(std::string &line, const char *text, int width, bool left)
{
    int len = static_cast<int>(std::strlen(text));
    if (!left && len < width)
        line.append(static_cast<size_t>(width - len), ' ');
    line += text;
    if (left && len < width)
        line.append(static_cast<size_t>(width - len), ' ');
}

// NaN and the infinities are written as the system's own texts.
void AppendNumber(std::string &line, double x)
{
    if (FIsNaN(x)) {
        AppendPadded(line, ".NaN", kFieldWidth, false);
    } else if (FIsInf(x)) {
        AppendPadded(line, x > 0 ? "+.Inf" : "-.Inf", kFieldWidth, false);
    } else {
        char cell[64];
        std::snprintf(cell, sizeof cell, sMatFmt, x);
        line += cell;
    }
}

// Lines go to the window as text, so a '%' in a label prints as it is.
void PutLine(std::string &line)
{
    line += '\n';
    SWprintf("%s", line.c_str());
}

} // namespace

extern "C" {

int WPutMatrix(double **m, int r, int c, int fTranspose, int fLower, char **rowLabels, char **colLabels,
               const char *title)
{
    if (title != nullptr)
        SWprintf("%s\n", title);

    // Labels and fLower go by the printed shape: with fTranspose, rowLabels needs c entries and
    // colLabels r.
    const int rows = fTranspose ? c : r;
    const int cols = fTranspose ? r : c;
    if (m == nullptr || rows <= 0 || cols <= 0) {
        SWprintf("\n");
        return 0;
    }

    int labelWidth = 0, indent = 1, room = kLineRoom;
    if (rowLabels != nullptr) {
        size_t longest = 0;
        for (int i = 0; i < rows; ++i)
            longest = std::max(longest, std::strlen(Label(rowLabels, i)));
        // The cap keeps labelWidth + 1 within int.
        labelWidth = static_cast<int>(std::min<size_t>(longest, INT32_MAX / 2));
        if (labelWidth > 10) {
            indent = labelWidth + 1;
            room = kLineRoom - labelWidth;
        } else {
            labelWidth = 11;
            indent = 12;
            room = 69;
        }
    }
    // Without row labels 80 / 12 gives 6 columns, with short ones 69 / 12 gives 5. Very long
    // labels leave room below 12, even negative; at least 1 keeps the block loop advancing.
    const int perBlock = std::max(room / kFieldWidth, 1);

    std::string line;
    for (int first = 0; first < cols; first += perBlock) {
        const int end = std::min(first + perBlock, cols);
        if (colLabels != nullptr) {
            line.assign(static_cast<size_t>(indent), ' ');
            for (int j = first; j < end; ++j)
                AppendPadded(line, Label(colLabels, j), kFieldWidth, false);
            PutLine(line);
        }
        for (int i = 0; i < rows; ++i) {
            if (fLower && i < first)
                continue;
            // The diagonal is included: in a block starting at column 6, row 7 prints columns 6
            // and 7, while rows 0 to 5 are skipped.
            const int last = fLower ? std::min(end, i + 1) : end;
            line.assign(1, ' ');
            if (rowLabels != nullptr)
                AppendPadded(line, Label(rowLabels, i), labelWidth, true);
            for (int j = first; j < last; ++j)
                AppendNumber(line, fTranspose ? m[j][i] : m[i][j]);
            PutLine(line);
        }
    }
    SWprintf("\n");
    return 1;
}

int WPutVector(double *v, int c, char **colLabels, const char *title)
{
    double *row[1] = {v};
    return WPutMatrix(v ? row : nullptr, 1, c, 0, 0, nullptr, colLabels, title);
}

} // extern "C"
