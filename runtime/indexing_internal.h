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

// Materialises a view, storing value into the selected elements first when
// given. Other values are left alone.
void YvRunDoIndexVector(YvValue *view, YvValue *value);

// Resolves first..last (last -256: to the end) against size; returns the
// length. An invalid range reports against value.
int cGetRange(const YvValue *value, int first, int last, int *outFirst, int *outLast, int size, IndexForm form);

void doCheckIndexGauss(YvValue *index);
void doCheckIndexTypeGauss(YvValue *target, YvValue *index, int n);

#endif
