// Indexed loads and stores of matrices (through lazy views), strings and
// arrays, with the index and range error reports.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/intmath.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvruntime.h"

// None of these reports returns, so the code after a failed check can rely on the index being
// valid.
[[noreturn]] static void badIndex(const YvValue *value, int i, IndexForm form);
[[noreturn]] static void badRange(const YvValue *value, int first, int last, IndexForm form);
[[noreturn]] static void badIndexType(const YvValue *value);
// A scalar (or 1 x 1 matrix) becomes an int in place; else YVERR_SCALAR_EXPECTED.
static void convertToInt(YvValue *value);
static void doIndexArray(YvValue *array, YvValue *index, YvValue *value);
static void doIndexArrayElement(YvValue *out, YvValue *array, int i, YvValue *value, int valueIndex, bool move);
// The string in the slot below index, indexed (and stored into with value).
static void doIndexString(YvValue *index, YvValue *value);
// First index (at index) on the matrix in the slot below it, which becomes a view.
static void doIndexMatrixLeft(YvValue *index);
// Second index (at index) on the view below it; value null for a load.
static void doIndexMatrixRight(YvValue *index, YvValue *value);
// Writes value into columns first..last of the rowCount rows given by their
// pointers; block is the target's block (a value sharing it is copied first).
static void doSetCols(double **rows, int rowCount, int first, int last, YvValue *value, double **block, bool flat);

namespace {

// These bits tell how w3, last and list are to be read. They are cleared together with the type
// whenever a view is made or undone; a stale bit would choose the wrong branch later.
constexpr uint32_t kViewFlags = YVF_VEC_LIST | YVF_VEC_RANGE | YVF_VEC_SCALAR;

int Type(const YvValue *v) { return YvValType(v); }
bool IsScalarValue(const YvValue *v) { return Type(v) == YVT_INT || Type(v) == YVT_DOUBLE; }
bool IsArray(const YvValue *v) { return Type(v) == YVT_ARRAY && !YvValIsAddress(v); }

int TruncatedIndex(double x) { return IDoubleToInt(x); }
// The caller must have checked for a scalar, since everything that is not an int is read as a
// double.
int ScalarIndex(const YvValue *v) { return Type(v) == YVT_INT ? v->w1 : TruncatedIndex(v->d); }

size_t Elements(const YvValue *m)
{
    return m->w1 > 0 && m->w2 > 0 ? static_cast<size_t>(m->w1) * static_cast<size_t>(m->w2) : 0;
}

// An index or a value on the stack may itself be an unfinished m[i]. It has to be resolved before
// its type is examined, because the resolved form can be a scalar or a matrix.
void MaterialiseIfView(YvValue *v)
{
    if (Type(v) == YVT_VECTOR)
        YvRunDoIndexVector(v, nullptr);
}

// The elements of an index matrix, row-major and truncated.
std::vector<int> IndexList(const YvValue *m)
{
    size_t n = Elements(m);
    std::vector<int> list(n);
    const double *a = n ? m->mat[0] : nullptr;
    for (size_t k = 0; k < n; ++k)
        list[k] = TruncatedIndex(a[k]);
    return list;
}

std::string Describe(const YvValue *value)
{
    char buffer[YV_TYPESIZE_BUFFER];
    if (Type(value) == YVT_VECTOR) {
        // A view is shown as the matrix it views.
        YvValue shown = *value;
        // Only the local copy is altered, so the reported record keeps its state.
        shown.type = (shown.type & ~(YVT_MASK | kViewFlags)) | YVT_MATRIX;
        return SYvGetTypeSize(buffer, &shown);
    }
    return SYvGetTypeSize(buffer, value);
}

[[noreturn]] void RaiseIndexText(int code, const char *shown, const YvValue *value)
{
    std::string text = shown;
    text += " in ";
    text += Describe(value);
    // The shown text already contains the base. Resetting it here, before the error leaves this
    // function, keeps a one-based setting from leaking into later reports.
    s_iIndexBase = 0;
    YvRunError(code, text.c_str());
}

// A new owned string of n bytes (raises 4 "[]" when memory runs out).
char *NewChars(size_t n)
{
    auto *s = static_cast<char *>(std::malloc(n + 1));
    if (!s)
        YvRunError(YVERR_OUT_OF_MEMORY, "[]");
    s[n] = '\0';
    return s;
}

// Takes over chars. The slot's old content is freed first, so all bytes needed from it must have
// been copied out before the call.
void SetString(YvValue *slot, char *chars, size_t n)
{
    YvRunFreeByValue(slot);
    YvValue v{};
    v.type = YVT_STRING | YVF_OWNED;
    v.w1 = static_cast<int32_t>(n);
    v.str = chars;
    *slot = v;
}

// The view's record as the matrix it views (keeping its owned flag).
void BackToMatrix(YvValue *view) { view->type = (view->type & ~(YVT_MASK | kViewFlags)) | YVT_MATRIX; }

// Rows selected by a view: an index list, a range or one position.
struct RowSelection {
    std::vector<int> rows;
    // Distinguishes one position from a range that happens to cover one row: with a scalar column
    // the former gives a double, the latter a 1 x 1 matrix.
    bool single = false;
};

// The view becomes the matrix it views again before any report, so that an
// error leaves a record that frees its content.
RowSelection SelectRows(YvValue *view)
{
    RowSelection sel;
    int count = view->w1;
    if (view->type & YVF_VEC_LIST) {
        int n = view->w3;
        int32_t *list = view->list;
        // The list is copied and its block released before the checks, since a failing check does
        // not return and the record, by then a matrix, no longer refers to the list.
        sel.rows.assign(list, list + n);
        std::free(list);
        view->list = nullptr;
        BackToMatrix(view);
        for (int r : sel.rows)
            if (r < 0 || r >= count)
                badIndex(view, r, kIndexRow);
    } else if (view->type & YVF_VEC_RANGE) {
        int first = view->w3, last = view->last;
        BackToMatrix(view);
        // Passing first and last both by value and by address is fine: the values are taken at the
        // call, before the outputs are written.
        int n = cGetRange(view, first, last, &first, &last, count, kIndexRow);
        for (int k = 0; k < n; ++k)
            sel.rows.push_back(first + k);
    } else {
        int r = view->w3;
        BackToMatrix(view);
        if (r < 0 || r >= count)
            badIndex(view, r, kIndexRow);
        sel.rows.push_back(r);
        sel.single = true;
    }
    return sel;
}

// Gathers the elements at the given rows and columns into a new block.
double **Gather(double **mat, const std::vector<int> &rows, const std::vector<int> &cols)
{
    int r = static_cast<int>(rows.size()), c = static_cast<int>(cols.size());
    double **block = NewBlock(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            block[i][j] = mat[rows[i]][cols[j]];
    return block;
}

// Lets doSetCols treat scattered rows as if they were adjacent: entry i points to the i-th
// selected row.
std::vector<double *> RowPointers(double **mat, const std::vector<int> &rows)
{
    std::vector<double *> p(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        p[i] = mat[rows[i]];
    return p;
}

// Writes a matrix value into the listed columns of the selected rows: row i
// of the value into selected row i.
void SetListedColumns(YvValue *view, const RowSelection &sel, const std::vector<int> &cols, YvValue *value)
{
    MaterialiseIfView(value);
    int t = Type(value);
    if (t == YVT_INT || t == YVT_DOUBLE) {
        double x = t == YVT_INT ? value->w1 : value->d;
        for (int r : sel.rows)
            for (int c : cols)
                view->mat[r][c] = x;
        return;
    }
    if (t != YVT_MATRIX)
        YvRunError(YVERR_SCALAR_EXPECTED, nullptr);
    // The value needs at least as many columns as are listed, and surplus ones are ignored. With
    // three columns listed and a value of two, the report names column 2 of the value, plus the
    // index base.
    if (static_cast<size_t>(value->w2 > 0 ? value->w2 : 0) < cols.size())
        badIndex(value, static_cast<int>(cols.size()) - 1, kIndexColumn);
    double **src = value->mat;
    // A value that shares the target's block would be read after parts of it were overwritten.
    // Storing m into its own columns {1, 0} writes m[0][1] first and then needs the old m[0][1],
    // hence the copy.
    bool shared = src && src == view->mat;
    if (shared) {
        src = CMatDup(value->mat, value->w1, value->w2);
        if (!src)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    // The shorter side sets the number of rows written; selected rows beyond the value's rows keep
    // their content.
    size_t n = sel.rows.size() < static_cast<size_t>(value->w1) ? sel.rows.size() : static_cast<size_t>(value->w1);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < cols.size(); ++j)
            view->mat[sel.rows[i]][cols[j]] = src[i][j];
    if (shared)
        CMatFree(src, value->w1, value->w2);
}

// The positions a string or array index selects (a scalar gives one).
std::vector<int> PositionsOf(const YvValue *target, YvValue *index, int size, bool *single)
{
    *single = false;
    std::vector<int> pos;
    switch (Type(index)) {
    case YVT_INT:
    case YVT_DOUBLE:
        *single = true;
        pos.push_back(ScalarIndex(index));
        return pos;
    case YVT_MATRIX:
        pos = IndexList(index);
        for (int p : pos)
            if (p < 0 || p >= size)
                badIndex(target, p, kIndexFlat);
        return pos;
    case YVT_RANGE: {
        int first = 0, last = 0;
        int n = cGetRange(target, index->w1, index->w2, &first, &last, size, kIndexFlat);
        for (int k = 0; k < n; ++k)
            pos.push_back(first + k);
        return pos;
    }
    default:
        YvRunError(YVERR_SCALAR_OR_MATRIX, nullptr);
    }
}

} // namespace

// ---- Reports -------------------------------------------------------------

// Indices are shown in the program's index base, computed wide so that an
// index near INT_MAX shows as given.
static void badIndex(const YvValue *value, int i, IndexForm form)
{
    char shown[48];
    long long k = static_cast<long long>(i) + s_iIndexBase;
    if (form == kIndexRow)
        std::snprintf(shown, sizeof shown, "[%lld][]", k);
    else if (form == kIndexColumn)
        std::snprintf(shown, sizeof shown, "[][%lld]", k);
    else
        std::snprintf(shown, sizeof shown, "[%lld]", k);
    RaiseIndexText(YVERR_INDEX_RANGE, shown, value);
}

static void badRange(const YvValue *value, int first, int last, IndexForm form)
{
    char shown[64];
    long long a = static_cast<long long>(first) + s_iIndexBase, b = static_cast<long long>(last) + s_iIndexBase;
    if (form == kIndexRow)
        std::snprintf(shown, sizeof shown, "[%lld : %lld][]", a, b);
    else if (form == kIndexColumn)
        std::snprintf(shown, sizeof shown, "[][%lld : %lld]", a, b);
    else
        std::snprintf(shown, sizeof shown, "[%lld : %lld]", a, b);
    RaiseIndexText(YVERR_INVALID_RANGE, shown, value);
}

static void badIndexType(const YvValue *value) { YvRunError(YVERR_CANNOT_INDEX, Describe(value).c_str()); }

// Turns a range into inclusive bounds and returns its length. For size 5, a range from 2 to the
// end gives 2 and 4 and returns 3. An invalid range is reported and does not return.
int cGetRange(const YvValue *value, int first, int last, int *outFirst, int *outLast, int size, IndexForm form)
{
    int end = last;
    if (last == YV_RANGE_TO_END) {
        // From 0 to the end of an empty value is a valid, empty selection. The bounds 0 and -1
        // make a loop over them run zero times. Any other range on an empty value is reported.
        if (size == 0 && first == 0) {
            *outFirst = 0;
            *outLast = -1;
            return 0;
        }
        end = size - 1;
    }
    // An open range shows the last index it reaches, never the end marker.
    if (end >= size || first < 0 || first > size - 1 || end < first)
        badRange(value, first, end, form);
    *outFirst = first;
    *outLast = end;
    return end - first + 1;
}

static void convertToInt(YvValue *value)
{
    MaterialiseIfView(value);
    switch (Type(value)) {
    case YVT_INT:
        return;
    case YVT_DOUBLE:
        ReplaceWithInt(value, TruncatedIndex(value->d));
        return;
    case YVT_MATRIX:
        // A 1 x 1 matrix counts as a scalar; a larger one falls through to the error.
        if (value->w1 == 1 && value->w2 == 1) {
            ReplaceWithInt(value, TruncatedIndex(value->mat[0][0]));
            return;
        }
        [[fallthrough]];
    default:
        YvRunError(YVERR_SCALAR_EXPECTED, Describe(value).c_str());
    }
}

// ---- Matrices --------------------------------------------------------------

static void doIndexMatrixLeft(YvValue *index)
{
    YvValue *m = index - 1;
    MaterialiseIfView(index);
    uint32_t flags = 0;
    int32_t w3 = 0;
    int32_t last = 0;
    int32_t *list = nullptr;
    switch (Type(index)) {
    case YVT_INT:
    case YVT_DOUBLE:
        w3 = ScalarIndex(index);
        break;
    case YVT_MATRIX:
        // A one-element matrix becomes a plain position instead of a list, so it gives a scalar
        // result just as an ordinary number does.
        if (Elements(index) == 1) {
            w3 = TruncatedIndex(index->mat[0][0]);
        } else {
            // An empty list has no block, so that copies of the view never share one.
            std::vector<int> positions = IndexList(index);
            if (!positions.empty()) {
                list = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * positions.size()));
                if (!list)
                    YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
                std::memcpy(list, positions.data(), sizeof(int32_t) * positions.size());
            }
            // w3 has three uses, told apart by the flags: the position, the length of the list, or
            // the start of the range.
            w3 = static_cast<int32_t>(positions.size());
            flags = YVF_VEC_LIST;
        }
        // The positions have been copied into the list, so the index matrix can go now. The load
        // and store code does not free the index after this call.
        YvRunFreeByValue(index);
        break;
    case YVT_RANGE:
        w3 = index->w1;
        last = index->w2;
        flags = YVF_VEC_RANGE;
        break;
    default:
        YvRunError(YVERR_SCALAR_OR_MATRIX, nullptr);
    }
    // Bits outside the type and the view flags survive, among them the owned flag, so the view
    // still answers for the matrix block.
    m->type = (m->type & ~(YVT_MASK | kViewFlags)) | YVT_VECTOR | flags;
    m->w3 = w3;
    if (flags & YVF_VEC_LIST)
        m->list = list;
    else
        m->last = last;
}

static void doSetCols(double **rows, int rowCount, int first, int last, YvValue *value, double **block, bool flat)
{
    MaterialiseIfView(value);
    if (Type(value) == YVT_INT) {
        // Ints are converted in the slot, so that a single branch serves both kinds of scalar. The
        // scalar fills every target element.
        OverwriteWithDouble(value, value->w1);
    }
    if (Type(value) == YVT_DOUBLE) {
        for (int i = 0; i < rowCount; ++i)
            for (int j = first; j <= last; ++j)
                rows[i][j] = value->d;
        return;
    }
    if (Type(value) != YVT_MATRIX)
        YvRunError(YVERR_SCALAR_EXPECTED, nullptr);
    int vr = value->w1, vc = value->w2;
    double **src = value->mat;
    // Same block as the target: copy it first, or elements already overwritten would be read back
    // as source values.
    bool shared = src && block && src == block;
    if (shared) {
        src = CMatDup(value->mat, vr, vc);
        if (!src)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    }
    if (flat) {
        // Flat mode ignores the value's shape and takes its elements in row order until either
        // side runs out. Storing two elements into three positions leaves the third as it was.
        size_t n = Elements(value), k = 0;
        const double *a = n ? src[0] : nullptr;
        for (int i = 0; i < rowCount && k < n; ++i)
            for (int j = first; j <= last && k < n; ++j)
                rows[i][j] = a[k++];
    } else {
        // Otherwise row i and column j of the value go to selected row i and column first + j.
        // Surplus value elements are dropped, and uncovered targets keep their content.
        for (int i = 0; i < rowCount && i < vr; ++i)
            for (int j = 0; j < vc && first + j <= last; ++j)
                rows[i][first + j] = src[i][j];
    }
    if (shared)
        CMatFree(src, vr, vc);
}

// Resolves a view that got only one index, treating the matrix as one row-major sequence: in a 3 x
// 3 matrix, position 4 is row 1, column 1. With a value it stores first and then loads, so the
// record ends up holding what was stored. Records that are not views are left alone.
void YvRunDoIndexVector(YvValue *view, YvValue *value)
{
    if (Type(view) != YVT_VECTOR)
        return;
    uint32_t flags = view->type & kViewFlags;
    int rows = view->w1, cols = view->w2;
    bool wholeRange = (flags & YVF_VEC_RANGE) && view->w3 == 0 && view->last == YV_RANGE_TO_END;
    if (rows >= 2 && cols >= 2 && !wholeRange)
        YvRunWarning(nullptr, YV_WARN_MATRIX_AS_VECTOR);
    // Flat indices are ints: of a matrix of more elements than INT_MAX only
    // the first INT_MAX are reachable, and a range to its end is refused.
    int64_t elements = rows > 0 && cols > 0 ? static_cast<int64_t>(rows) * cols : 0;
    int size = static_cast<int>(std::min<int64_t>(elements, INT_MAX));
    double *data = size ? view->mat[0] : nullptr;
    std::vector<int> positions;
    if (flags & YVF_VEC_LIST) {
        positions.assign(view->list, view->list + view->w3);
        // As in SelectRows, the list is released and the record made a matrix again before any
        // check can fail.
        std::free(view->list);
        view->list = nullptr;
        BackToMatrix(view);
        for (int p : positions)
            if (p < 0 || p >= size)
                badIndex(view, p, kIndexFlat);
    } else if (flags & YVF_VEC_RANGE) {
        int first = view->w3, last = view->last;
        BackToMatrix(view);
        // The clamped size would otherwise silently cut the range short.
        if (last == YV_RANGE_TO_END && elements > INT_MAX)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        int n = cGetRange(view, first, last, &first, &last, size, kIndexFlat);
        for (int k = 0; k < n; ++k)
            positions.push_back(first + k);
    } else {
        int p = view->w3;
        BackToMatrix(view);
        if (p < 0 || p >= size)
            badIndex(view, p, kIndexFlat);
        // The range check comes before the conversion and the write, so a bad index changes
        // nothing.
        if (value) {
            YvRunCastToDouble(value);
            data[p] = value->d;
        }
        ReplaceWithDouble(view, data[p]);
        return;
    }
    int n = static_cast<int>(positions.size());
    if (value && n) {
        std::vector<double *> at(positions.size());
        // Each position becomes a row of its own, one column wide. doSetCols in flat mode then
        // spreads the value over them in order.
        for (int k = 0; k < n; ++k)
            at[k] = data + positions[k];
        doSetCols(at.data(), n, 0, 0, value, view->mat, true);
    }
    // A one-row matrix gives a row and all others give a column: three positions of a 1 x 5 matrix
    // make 1 x 3, but of a 3 x 3 matrix 3 x 1.
    bool row = rows == 1;
    double **block = row ? NewBlock(1, n) : NewBlock(n, 1);
    double *out = n ? block[0] : nullptr;
    for (int k = 0; k < n; ++k)
        out[k] = data[positions[k]];
    matReassign(view, block, row ? 1 : n, row ? n : 1);
}

// m[i][j] with scalar indices, without building row and column lists.
static bool IndexElement(YvValue *view, YvValue *index, YvValue *value)
{
    if ((view->type & (YVF_VEC_LIST | YVF_VEC_RANGE)) || !IsScalarValue(index))
        return false;
    int r = view->w3, c = ScalarIndex(index);
    // The row position is already saved in r. Undoing the view first leaves an ordinary matrix
    // record should either check below fail.
    BackToMatrix(view);
    if (r < 0 || r >= view->w1)
        badIndex(view, r, kIndexRow);
    if (c < 0 || c >= view->w2)
        badIndex(view, c, kIndexColumn);
    double &x = view->mat[r][c];
    if (value) {
        if (Type(value) != YVT_DOUBLE)
            YvRunCastToDouble(value);
        x = value->d;
    }
    ReplaceWithDouble(view, x);
    return true;
}

static void doIndexMatrixRight(YvValue *index, YvValue *value)
{
    YvValue *view = index - 1;
    if (IndexElement(view, index, value))
        return;
    // Rows are resolved before the column index is examined, so a bad row is reported ahead of a
    // bad column.
    RowSelection sel = SelectRows(view);
    MaterialiseIfView(index);
    int cols = view->w2;
    int selected = static_cast<int>(sel.rows.size());
    switch (Type(index)) {
    case YVT_INT:
    case YVT_DOUBLE: {
        int c = ScalarIndex(index);
        if (c < 0 || c >= cols)
            badIndex(view, c, kIndexColumn);
        // Reached when the column index was itself a view that has just turned into a scalar,
        // since IndexElement has already taken the plain scalar case.
        if (sel.single) {
            double &x = view->mat[sel.rows[0]][c];
            if (value) {
                YvRunCastToDouble(value);
                x = value->d;
            }
            ReplaceWithDouble(view, x);
            return;
        }
        if (value) {
            std::vector<double *> at = RowPointers(view->mat, sel.rows);
            // Column c serves as both first and last, so a matrix value supplies its first column:
            // its row 0 goes to the first selected row, row 1 to the second.
            doSetCols(at.data(), selected, c, c, value, view->mat, false);
        }
        matReassign(view, Gather(view->mat, sel.rows, {c}), selected, 1);
        return;
    }
    case YVT_MATRIX: {
        std::vector<int> list = IndexList(index);
        // All columns are checked before anything is stored, so a bad one leaves the matrix
        // unchanged.
        for (int c : list)
            if (c < 0 || c >= cols)
                badIndex(view, c, kIndexColumn);
        if (value)
            SetListedColumns(view, sel, list, value);
        YvRunFreeByValue(index);
        // The elements are gathered after the store, so the result reflects it. Its size is the
        // number of selected rows by the number of listed columns, even if that is 1 x 1.
        matReassign(view, Gather(view->mat, sel.rows, list), selected, static_cast<int>(list.size()));
        return;
    }
    case YVT_RANGE: {
        int first = 0, last = 0;
        int n = cGetRange(view, index->w1, index->w2, &first, &last, cols, kIndexColumn);
        // An empty range stores nothing and skips converting the value, but still gives a result
        // with zero columns.
        if (value && n) {
            std::vector<double *> at = RowPointers(view->mat, sel.rows);
            doSetCols(at.data(), selected, first, last, value, view->mat, false);
        }
        std::vector<int> list(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            list[k] = first + k;
        matReassign(view, Gather(view->mat, sel.rows, list), selected, n);
        return;
    }
    default:
        YvRunError(YVERR_SCALAR_OR_MATRIX, nullptr);
    }
}

// ---- Strings ---------------------------------------------------------------

static void doIndexString(YvValue *index, YvValue *value)
{
    YvValue *str = index - 1;
    MaterialiseIfView(index);
    if (value)
        MaterialiseIfView(value);
    // A string without a buffer counts as empty whatever its recorded length, so no index can
    // reach through a null pointer.
    int length = str->w1 > 0 && str->str ? str->w1 : 0;
    auto *chars = reinterpret_cast<unsigned char *>(str->str);
    if (IsScalarValue(index)) {
        int i = ScalarIndex(index);
        // Reading one past the last character gives 0, like a C terminator. In a string of length
        // 3, loading index 3 gives 0, while storing there is an error.
        if (i == length && !value) {
            ReplaceWithInt(str, 0);
            return;
        }
        if (i < 0 || i >= length)
            badIndex(str, i, kIndexFlat);
        if (value) {
            if (!IsScalarValue(value))
                YvRunError(YVERR_SCALAR_EXPECTED, nullptr);
            // Only the low eight bits are kept: 321 is stored as 65. Reading through unsigned char
            // below keeps the result within 0 to 255.
            chars[i] = static_cast<unsigned char>(ScalarIndex(value) & 0xFF);
        }
        ReplaceWithInt(str, chars[i]);
        return;
    }
    if (Type(index) != YVT_MATRIX && Type(index) != YVT_RANGE)
        YvRunError(YVERR_SCALAR_OR_MATRIX, nullptr);
    bool single = false;
    // A matrix index always goes this way, so even a 1 x 1 matrix gives a string of length one,
    // where a scalar gives a character code.
    std::vector<int> pos = PositionsOf(str, index, length, &single);
    if (value) {
        if (Type(value) == YVT_STRING) {
            size_t n = value->w1 > 0 && value->str ? static_cast<size_t>(value->w1) : 0;
            // Character k of the value goes to the k-th position. A shorter value leaves the
            // remaining positions unchanged, and a longer one is cut off.
            for (size_t k = 0; k < pos.size() && k < n; ++k)
                chars[pos[k]] = static_cast<unsigned char>(value->str[k]);
        } else if (IsScalarValue(value)) {
            auto code = static_cast<unsigned char>(ScalarIndex(value) & 0xFF);
            for (int p : pos)
                chars[p] = code;
        } else {
            YvRunError(YVERR_SCALAR_OR_STRING, nullptr);
        }
    }
    // The result is built in a separate buffer because SetString frees the string that chars
    // points into.
    char *out = NewChars(pos.size());
    for (size_t k = 0; k < pos.size(); ++k)
        out[k] = static_cast<char>(chars[pos[k]]);
    SetString(str, out, pos.size());
}

// ---- Arrays ----------------------------------------------------------------

static void doIndexArrayElement(YvValue *out, YvValue *array, int i, YvValue *value, int valueIndex, bool move)
{
    if (i < 0 || i >= array->w1)
        badIndex(array, i, kIndexFlat);
    YvValue *e = &array->arr[i];
    if (value) {
        // With a valueIndex of 0 or more, an array value is spread: its element k goes to the k-th
        // selected position, and positions beyond its length stay unchanged. With -1, or a value
        // that is not an array, the whole value is assigned.
        if (valueIndex >= 0 && IsArray(value)) {
            if (valueIndex < value->w1) {
                YvValue source = value->arr[valueIndex];
                // The element still belongs to the value's array, so the local copy must not claim
                // to own it.
                source.type &= ~YVF_OWNED;
                YvRunDoAssignment(e, &source);
            }
        } else {
            YvRunDoAssignment(e, value);
        }
    }
    *out = *e;
    // When moving, out keeps the element's flags and the slot is left as int 0, so freeing the
    // array afterwards does not free what was handed out. Otherwise out is a borrower.
    if (move) {
        *e = YvValue{};
        e->type = YVT_INT;
    } else {
        out->type &= ~YVF_OWNED;
    }
}

static void doIndexArray(YvValue *array, YvValue *index, YvValue *value)
{
    MaterialiseIfView(index);
    if (YvValIsAddress(array)) {
        convertToInt(index);
        int i = index->w1;
        // An address behaves like an array of one element, so only index 0 on a non-null reference
        // is accepted.
        if (i != 0 || array->w1 != 1 || !array->ref)
            badIndex(array, i, kIndexFlat);
        YvValue *target = array->ref;
        if (value) {
            MaterialiseIfView(value);
            // The assignment may replace the target's type word, so its member flags are saved and
            // put back afterwards.
            uint32_t keep = target->type & kMemberFlags;
            YvRunDoAssignment(target, value);
            target->type |= keep;
        }
        // The slot gets the referenced value without ownership, since the variable behind the
        // address keeps its content.
        YvValue copy = *target;
        copy.type &= ~YVF_OWNED;
        *array = copy;
        return;
    }
    if (array->type & YVF_INDEX) {
        // Every item is checked before the first one is indexed, so a store cannot stop halfway
        // because a later item is not an array.
        for (int k = 0; k < array->w1; ++k)
            if (!IsArray(&array->arr[k]))
                YvRunError(YVERR_ONE_ARRAY_ITEM, nullptr);
        // Owned items (an owned array wrapped whole) make an ordinary array
        // at once, so that an error in the selection still frees them.
        if (array->type & YVF_OWNED) {
            bool itemsOwn = true;
            for (int k = 0; k < array->w1; ++k)
                itemsOwn = itemsOwn && (array->arr[k].type & YVF_OWNED);
            if (itemsOwn)
                array->type &= ~YVF_INDEX;
        }
        bool allOwn = true;
        for (int k = 0; k < array->w1; ++k) {
            // The same index and the same value apply to each item, so a store repeats the value
            // in every selected array.
            doIndexArray(&array->arr[k], index, value);
            allOwn = allOwn && (array->arr[k].type & YVF_OWNED);
        }
        // Selections that all own their content make an ordinary array.
        if (allOwn && (array->type & YVF_OWNED))
            array->type &= ~YVF_INDEX;
        return;
    }
    bool owns = (array->type & YVF_OWNED) != 0;
    // Unlike for strings, a one-element matrix counts as a scalar here and gives the element
    // itself, not an array of one.
    bool single = IsScalarValue(index) || (Type(index) == YVT_MATRIX && Elements(index) == 1);
    if (single) {
        int i = IsScalarValue(index) ? ScalarIndex(index) : TruncatedIndex(index->mat[0][0]);
        YvValue element;
        doIndexArrayElement(&element, array, i, value, -1, owns);
        if (owns) {
            // The element was moved out of an array about to be freed, so it becomes the owner if
            // its type carries content. The container is freed only after that.
            int t = Type(&element);
            if (t == YVT_MATRIX || t == YVT_STRING || t == YVT_ARRAY)
                element.type |= YVF_OWNED;
            FreeByValue(array);
        }
        *array = element;
        return;
    }
    if (Type(index) != YVT_MATRIX && Type(index) != YVT_RANGE)
        YvRunError(YVERR_SCALAR_OR_MATRIX, nullptr);
    bool unused = false;
    std::vector<int> pos = PositionsOf(array, index, array->w1, &unused);
    size_t n = pos.size();
    // Asking for at least one record gives an empty selection a real block, so a null result can
    // only mean that memory ran out.
    auto *block = static_cast<YvValue *>(std::calloc(n ? n : 1, sizeof(YvValue)));
    if (!block)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    for (size_t k = 0; k < n; ++k)
        doIndexArrayElement(&block[k], array, pos[k], value, static_cast<int>(k), owns);
    YvValue result{};
    result.type = YVT_ARRAY | YVF_OWNED;
    if (!owns) {
        // Borrowed elements give an index array, so the next index applies to each item: a[0:1][2]
        // loads element 2 of both a[0] and a[1]. The constant flag is passed on so that doXst
        // still refuses to store into parts of a constant.
        result.type |= YVF_INDEX | (array->type & YVF_CONST);
    } else {
        FreeByValue(array);
    }
    result.w1 = static_cast<int32_t>(n);
    result.arr = block;
    *array = result;
}

// ---- Loads and stores --------------------------------------------------------

void doXld()
{
    YvValue *target = pvSP - 1;
    YvValue *index = pvSP;
    switch (Type(target)) {
    case YVT_INT:
    case YVT_DOUBLE:
        castToMatrix(target, 1);
        doIndexMatrixLeft(index);
        // Set after doIndexMatrixLeft, which clears all view flags. It records that the matrix was
        // made from a scalar, which doXst needs to refuse a store.
        target->type |= YVF_VEC_SCALAR;
        break;
    case YVT_MATRIX:
        doIndexMatrixLeft(index);
        break;
    case YVT_STRING:
        doIndexString(index, nullptr);
        YvRunFreeByValue(index);
        break;
    case YVT_ARRAY:
        doIndexArray(target, index, nullptr);
        YvRunFreeByValue(index);
        break;
    case YVT_VECTOR:
        // The flag matters only to stores, so a load drops it and treats the view like one on a
        // real matrix.
        target->type &= ~YVF_VEC_SCALAR;
        doIndexMatrixRight(index, nullptr);
        YvRunFreeByValue(index);
        break;
    default:
        badIndexType(target);
    }
    pvSP = target;
}

// Expects target, index and value on the stack, pops two of them and leaves the stored selection
// as the result of the expression.
void doXst()
{
    YvValue *target = pvSP - 2;
    YvValue *index = pvSP - 1;
    YvValue *value = pvSP;
    // An address is exempt because the store goes to the variable it refers to, not to the record
    // on the stack.
    if ((target->type & YVF_CONST) && !YvValIsAddress(target))
        YvRunError(YVERR_ASSIGN_CONSTANT, nullptr);
    switch (Type(target)) {
    case YVT_MATRIX:
        // A store with one index has no later step to wait for, so the view is made and resolved
        // at once.
        doIndexMatrixLeft(index);
        YvRunDoIndexVector(target, value);
        break;
    case YVT_STRING:
        doIndexString(index, value);
        YvRunFreeByValue(index);
        break;
    case YVT_ARRAY:
        doIndexArray(target, index, value);
        YvRunFreeByValue(index);
        break;
    case YVT_VECTOR: {
        // Read before it is cleared. The store then runs on the temporary matrix, which also
        // reports bad indices, and only afterwards is the scalar target refused.
        bool fromScalar = (target->type & YVF_VEC_SCALAR) != 0;
        target->type &= ~YVF_VEC_SCALAR;
        doIndexMatrixRight(index, value);
        YvRunFreeByValue(index);
        if (fromScalar)
            badIndexType(target);
        break;
    }
    default:
        badIndexType(target);
    }
    // Freed last, because the branches above read the value while storing it.
    YvRunFreeByValue(value);
    pvSP = target;
}
