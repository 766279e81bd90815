// Text matrix files: a line of rows and columns, then the elements row by
// row.
#include "data/datafile_internal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data_internal.h"
#include "yvbinio.h"
#include "yvdata.h"
#include "yvfile.h"
#include "yvmatrix.h"
#include "yvnan.h"

namespace {

// A dimension: optional blanks, then decimal digits (no sign); false for
// anything else or a value above INT_MAX.
bool readDimension(FILE *f, long long *value)
{
    int c;
    while ((c = std::fgetc(f)) != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) { }
    if (c < '0' || c > '9') {
        if (c == '-' || c == '+')
            *value = -1;
        return false;
    }
    long long v = 0;
    while (c >= '0' && c <= '9') {
        // The limit is tested after every digit, so v never grows past about ten times INT_MAX and
        // cannot overflow long long, however many digits follow.
        v = v * 10 + (c - '0');
        if (v > INT_MAX) {
            *value = -1;
            return false;
        }
        c = std::fgetc(f);
    }
    // The character that ended the number goes back to the stream; in "12 3" the blank after 12 is
    // read again by the next call.
    if (c != EOF)
        std::ungetc(c, f);
    *value = v;
    return true;
}

} // namespace

extern "C" {

// A null result leaves both sizes at 0. A negative maxRows or maxColumns means no limit, while a
// limit of 0 gives null without a message. The lock is taken before AtomicRecover and held until
// the function returns.
double **FScanMatFile(const char *name, int *rows, int *columns, int maxRows, int maxColumns)
{
    *rows = *columns = 0;
    const AtomicLock lock(name);
    AtomicRecover(name);
    FILE *f = FileOpen(name, "rb");
    if (f == nullptr)
        return nullptr;
    const long size = StreamSize(f);
    long long r = 0, c = 0;
    if (!readDimension(f, &r) || !readDimension(f, &c)) {
        std::fclose(f);
        DbError("load matrix: no matrix elements");
        return nullptr;
    }
    if (r == 0 || c == 0) {
        std::fclose(f);
        return nullptr;
    }
    const long long keepRows = maxRows >= 0 && r > maxRows ? maxRows : r;
    const long long keepColumns = maxColumns >= 0 && c > maxColumns ? maxColumns : c;
    if (keepRows == 0 || keepColumns == 0) {
        std::fclose(f);
        return nullptr;
    }
    // Every element takes at least one character of the file.
    if (keepRows * keepColumns > size) {
        std::fclose(f);
        DbError("load matrix: not enough matrix elements");
        return nullptr;
    }
    double **m = MatAllocBlock(static_cast<int>(keepRows), static_cast<int>(keepColumns));
    if (m == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    // A file that ends early still yields a matrix, after an error message, so elements that were
    // not read must already be zero.
    MatZero(m, static_cast<int>(keepRows), static_cast<int>(keepColumns));
    // Both factors are at most INT_MAX, so the product fits in long long. The count uses the
    // file's own width, because columns cut off on the right must still be read past.
    const long long total = r * c;
    long long k = 0;
    while (k < total) {
        double x;
        const int got = IFScanDouble(f, &x);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        // With c = 3, element k = 7 belongs to row 2, column 1.
        const long long i = k / c, j = k % c;
        if (i < keepRows && j < keepColumns)
            m[i][j] = x;
        ++k;
        if (i >= keepRows)
            k = total; // the rest lies outside the cut
    }
    std::fclose(f);
    if (k < total)
        DbError("load matrix: not enough matrix elements");
    *rows = static_cast<int>(keepRows);
    *columns = static_cast<int>(keepColumns);
    return m;
}

int FPrintMatFile(const char *name, double **m, int rows, int columns)
{
    AtomicFile file;
    FILE *f = fileCreateMsg(&file, name, false);
    if (f == nullptr)
        return 0;
    std::fprintf(f, "%d %d\n", rows, columns);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const double x = m[i][j];
            // NaN and infinities get their own texts, since %e would print them as nan or inf.
            // Finite values carry 17 significant digits, enough to read the same double back.
            if (FIsNaN(x))
                std::fprintf(f, " %25s", ".");
            else if (FIsInf(x))
                std::fprintf(f, " %25s", x > 0 ? "+.Inf" : "-.Inf");
            else
                std::fprintf(f, " %25.16e", x);
        }
        std::fputc('\n', f);
    }
    AtomicFile *files[] = {&file};
    return commitWritten(files, 1, false);
}

} // extern "C"
