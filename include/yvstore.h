/* Data store of shared vectors with lease counts, and a small singly linked
 * list.
 *
 * A handle is the address of a slot; the empty handle is null, and a handle
 * whose slot is free counts as empty too.  A value lives from its creation
 * (one lease) until its last lease is given up. */
#ifndef YVSTORE_H
#define YVSTORE_H

#include <stddef.h>

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* Kinds of slot. */
#define DS_FREE   0
#define DS_VECTOR 1
#define DS_BYTES  2
#define DS_MATRIX 4

#define DS_BLOCK_SLOTS 256

typedef struct DsValue {
    int iKind;      /* DS_FREE, DS_VECTOR, DS_BYTES or DS_MATRIX */
    int cCount;     /* doubles (vector) or bytes (block) */
    void *pData;    /* the vector or byte block, owned */
    double **mData; /* matrix of kind DS_MATRIX, owned */
    int cLeases;
    int iSlot;     /* block index * 256 + index in the block */
    void *pOwned1; /* further owned pointers, freed on release */
    void *pOwned2;
    int iSpare;
} DsValue;

typedef struct DataStoreBlock {
    DsValue aSlots[DS_BLOCK_SLOTS];
    int cUsed;
    struct DataStoreBlock *pNext;
} DataStoreBlock;

YV_EXPORT DsValue *StoreDsVector(const double *src, int n);
YV_EXPORT DsValue *AllocDsVector(int n);
YV_EXPORT DsValue *StoreDsBytes(const void *src, int n);
YV_EXPORT DsValue *AllocDsBytes(int n);
YV_EXPORT double *GetDsVectorData(const DsValue *h);
YV_EXPORT void *GetDsBytesData(const DsValue *h);
YV_EXPORT int GetDsVectorSize(const DsValue *h);
YV_EXPORT int GetDsBytesSize(const DsValue *h);
YV_EXPORT void StartDataLease(DsValue *h);
YV_EXPORT int StopDataLease(DsValue *h);
/* Copy on write: h itself when it holds the only lease, else a new vector
 * with a copy of the data after one lease on h has been given up.  When the
 * copy cannot be made the result is the empty handle and h keeps its
 * lease. */
YV_EXPORT DsValue *UniqueDsVector(DsValue *h);
YV_EXPORT DsValue *FindDsVector(const double *p, int n, int *off);
YV_EXPORT DsValue *HDsEmptyValue(void);
YV_EXPORT int HDsEqualValue(const DsValue *a, const DsValue *b);
YV_EXPORT DsValue *CreateDbValue(int kind);
YV_EXPORT void CloseDbValue(DsValue *h);
YV_EXPORT void FreeDbValue(DsValue *h);
YV_EXPORT void CloseDataStore(void);

typedef struct ListCell {
    struct ListCell *next;
    void *item;
} ListCell;

typedef int (*ListCompare)(const ListCell *a, const ListCell *b);

/* The sentinel cell that ends every list (its next is itself); the empty list
 * is the sentinel. */
YV_EXPORT ListCell *ListInit(void);
YV_EXPORT ListCell *ListEnd(void);
YV_EXPORT ListCell *ListAdd(ListCell *list, void *item);
YV_EXPORT ListCell *ListAppend(ListCell *list, void *item);
/* Stable merge sort of the cells; returns the new head. */
YV_EXPORT ListCell *ListSort(ListCell *list, ListCompare cmp);

YV_EXTERN_C_END

#endif
