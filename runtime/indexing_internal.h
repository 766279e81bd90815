// Indexing of matrices, strings and arrays: the indexed load and store of
// the interpreter (XLD, XST, and the GAUSS-dialect XGL, XGS) and their parts.
//
// Indices are 0-based; doubles are truncated toward zero. A matrix indexed
// once becomes a lazy view (a vector record) that a second index narrows to
// rows and columns, or that is materialised when it is used. Every routine
// raises a run-time error (and unwinds) on a bad index.
#ifndef YV_RUNTIME_INDEXING_INTERNAL_H
#define YV_RUNTIME_INDEXING_INTERNAL_H

#include "yvvalue.h"

// How an index shows in an index or range error: "[%d]", "[%d][]", "[][%d]".
enum IndexForm { kIndexFlat, kIndexRow, kIndexColumn };

// XLD: stack target, index; the target slot receives the selection.
void doXld();
// XST: stack target, index, value; the target slot receives the selected
// part after the store, and the stack drops two slots.
void doXst();

// First index (at index) on the matrix in the slot below it, which becomes a view.
void doIndexMatrixLeft(YvValue *index);
// Second index (at index) on the view below it; value null for a load.
void doIndexMatrixRight(YvValue *index, YvValue *value);
// Materialises a view, storing value into the selected elements first when
// given. Other values are left alone.
void YvRunDoIndexVector(YvValue *view, YvValue *value);
// Writes value into columns first..last of the rowCount rows given by their
// pointers; block is the target's block (a value sharing it is copied first).
void doSetCols(double **rows, int rowCount, int first, int last, YvValue *value, double **block, bool flat);
// The string in the slot below index, indexed (and stored into with value).
void doIndexString(YvValue *index, YvValue *value);
void doIndexArray(YvValue *array, YvValue *index, YvValue *value);
void doIndexArrayElement(YvValue *out, YvValue *array, int i, YvValue *value, int valueIndex, bool move);

// Resolves first..last (last -256: to the end) against size; returns the
// length. An invalid range reports against value.
int cGetRange(const YvValue *value, int first, int last, int *outFirst, int *outLast, int size, IndexForm form);
// A scalar (or 1 x 1 matrix) becomes an int in place; else YVERR_SCALAR_EXPECTED.
void convertToInt(YvValue *value);

void doCheckIndexGauss(YvValue *index);
void doCheckIndexTypeGauss(YvValue *target, YvValue *index, int n);

[[noreturn]] void badIndex(const YvValue *value, int i, IndexForm form);
[[noreturn]] void badRange(const YvValue *value, int first, int last, IndexForm form);
[[noreturn]] void badIndexType(const YvValue *value);

#endif
