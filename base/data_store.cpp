// The data store: slots of shared vectors and byte blocks in chained blocks
// of 256, each value with a lease count.

#include "yvstore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "yvmatrix.h"
#include "yvnan.h"
#include "yvtextwin.h"

namespace {

// The first block is static and later ones are chained through pNext. Handles are the slots'
// addresses, so blocks never move and are freed only by CloseDataStore. Zeroed memory has to mean
// a free slot, so DS_FREE must be 0.
DataStoreBlock s_DataStore;

bool isEmpty(const DsValue *h) { return h == nullptr || h->iKind == DS_FREE; }

// Compares integers because ordering pointers into unrelated arrays has no defined result. The end
// address is excluded.
bool inBlock(const DataStoreBlock *b, const DsValue *h)
{
    const auto p = reinterpret_cast<uintptr_t>(h);
    return p >= reinterpret_cast<uintptr_t>(&b->aSlots[0]) &&
        p < reinterpret_cast<uintptr_t>(&b->aSlots[DS_BLOCK_SLOTS]);
}

DsValue *takeFreeSlot(DataStoreBlock *b, int blockIndex, int kind)
{
    for (int i = 0; i < DS_BLOCK_SLOTS; ++i) {
        DsValue *slot = &b->aSlots[i];
        if (slot->iKind == DS_FREE) {
            ++b->cUsed;
            slot->iKind = kind;
            // The slot's number along the whole chain: slot 5 of the second block gets 1 * 256 + 5
            // = 261.
            slot->iSlot = blockIndex * DS_BLOCK_SLOTS + i;
            return slot;
        }
    }
    return nullptr;
}

// A new slot of the kind with one lease owning a block of n items of the
// given size; the empty handle when no slot or no memory can be had.
DsValue *storeNew(int kind, int n, size_t itemSize)
{
    if (n < 0)
        return nullptr;
    DsValue *h = CreateDbValue(kind);
    if (h == nullptr)
        return nullptr;
    void *data = nullptr;
    if (n > 0) {
        data = std::malloc(static_cast<size_t>(n) * itemSize);
        if (data == nullptr) {
            PopErrorMessage("Out of memory");
            // pData is still null here, so closing only gives the slot back.
            CloseDbValue(h);
            return nullptr;
        }
    }
    h->pData = data;
    h->cCount = n;
    h->cLeases = 1;
    return h;
}

// Addresses compared as integers: the slots' data are unrelated allocations.
intptr_t addressOf(const double *p) { return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(p)); }

} // namespace

extern "C" {

// A null src fills the vector with NaN, which is how AllocDsVector gets its missing values. For n
// = 0 the handle is valid but its data pointer is null.
DsValue *StoreDsVector(const double *src, int n)
{
    DsValue *h = storeNew(DS_VECTOR, n, sizeof(double));
    if (h == nullptr)
        return nullptr;
    auto *v = static_cast<double *>(h->pData);
    if (src != nullptr) {
        if (n > 0)
            std::memcpy(v, src, static_cast<size_t>(n) * sizeof(double));
    } else {
        for (int i = 0; i < n; ++i)
            SetNaN(&v[i]);
    }
    return h;
}

DsValue *AllocDsVector(int n) { return StoreDsVector(nullptr, n); }

DsValue *StoreDsBytes(const void *src, int n)
{
    DsValue *h = storeNew(DS_BYTES, n, 1);
    if (h == nullptr || n == 0)
        return h;
    if (src != nullptr)
        std::memcpy(h->pData, src, static_cast<size_t>(n));
    else
        std::memset(h->pData, 0, static_cast<size_t>(n));
    return h;
}

DsValue *AllocDsBytes(int n) { return StoreDsBytes(nullptr, n); }

double *GetDsVectorData(const DsValue *h) { return isEmpty(h) ? nullptr : static_cast<double *>(h->pData); }

void *GetDsBytesData(const DsValue *h) { return isEmpty(h) ? nullptr : h->pData; }

int GetDsVectorSize(const DsValue *h) { return isEmpty(h) ? 0 : h->cCount; }

int GetDsBytesSize(const DsValue *h) { return isEmpty(h) ? 0 : h->cCount; }

void StartDataLease(DsValue *h)
{
    if (!isEmpty(h))
        ++h->cLeases;
}

// The last lease closes the slot and frees its data. The slot may then be handed out again, so the
// handle must not be used afterwards.
int StopDataLease(DsValue *h)
{
    if (!isEmpty(h) && --h->cLeases == 0)
        CloseDbValue(h);
    return 0;
}

// Gives the caller a vector it may change without others seeing it. With 3 leases the copy starts
// with 1 and h drops to 2; with one lease h itself comes back.
DsValue *UniqueDsVector(DsValue *h)
{
    if (isEmpty(h) || h->iKind != DS_VECTOR)
        return nullptr;
    if (h->cLeases <= 1)
        return h;
    // Copy first: when the copy fails the caller still holds its lease on h.
    DsValue *copy = StoreDsVector(static_cast<const double *>(h->pData), h->cCount);
    if (copy == nullptr)
        return nullptr;
    StopDataLease(h);
    return copy;
}

// Finds the vector that owns the memory at p. Without off only a match at the vector's start
// counts; with it, a range of n values inside a vector is accepted too.
DsValue *FindDsVector(const double *p, int n, int *off)
{
    if (off != nullptr)
        *off = 0;
    if (p == nullptr || n <= 0)
        return nullptr;
    const intptr_t want = addressOf(p);
    const intptr_t wantEnd = want + static_cast<intptr_t>(n) * static_cast<intptr_t>(sizeof(double));
    for (DataStoreBlock *b = &s_DataStore; b != nullptr; b = b->pNext) {
        for (DsValue &slot : b->aSlots) {
            if (slot.iKind != DS_VECTOR || slot.pData == nullptr)
                continue;
            const intptr_t start = addressOf(static_cast<const double *>(slot.pData));
            const intptr_t end = start + static_cast<intptr_t>(slot.cCount) * static_cast<intptr_t>(sizeof(double));
            if (start == want && slot.cCount >= n)
                return &slot;
            // The offset is counted from p back to the start, so it is negative: a p two doubles
            // into the vector gives (start - want) / 8 = -2.
            if (off != nullptr && start < want && end >= wantEnd) {
                *off = static_cast<int>((start - want) / static_cast<intptr_t>(sizeof(double)));
                return &slot;
            }
        }
    }
    return nullptr;
}

DsValue *HDsEmptyValue(void) { return nullptr; }

// Compares identity, not contents: two handles are equal when both are empty or both name the same
// slot.
int HDsEqualValue(const DsValue *a, const DsValue *b)
{
    if (isEmpty(a) && isEmpty(b))
        return 1;
    return a == b ? 1 : 0;
}

DsValue *CreateDbValue(int kind)
{
    if (kind == DS_FREE)
        return nullptr; // a free slot cannot be told from an unused one
    int index = 0;
    DataStoreBlock *b = &s_DataStore;
    for (;; b = b->pNext, ++index) {
        // The count lets full blocks be passed without scanning their slots.
        if (b->cUsed < DS_BLOCK_SLOTS)
            if (DsValue *slot = takeFreeSlot(b, index, kind))
                return slot;
        if (b->pNext == nullptr)
            break;
    }
    auto *fresh = static_cast<DataStoreBlock *>(std::calloc(1, sizeof(DataStoreBlock)));
    if (fresh == nullptr)
        return nullptr;
    b->pNext = fresh;
    // The loop stopped at the last block with its index, so the new one is index + 1.
    return takeFreeSlot(fresh, index + 1, kind);
}

// Closes the slot whatever its lease count. The search finds the block whose cUsed must go down; a
// handle outside all blocks is ignored.
void CloseDbValue(DsValue *h)
{
    if (isEmpty(h))
        return;
    for (DataStoreBlock *b = &s_DataStore; b != nullptr; b = b->pNext) {
        if (inBlock(b, h)) {
            --b->cUsed;
            FreeDbValue(h);
            return;
        }
    }
}

// Releases what the slot owns but leaves the block's cUsed alone, so single slots should go
// through CloseDbValue. The final memset is what marks the slot free and drops the stale pointers.
void FreeDbValue(DsValue *h)
{
    if (h == nullptr)
        return;
    if (h->iKind == DS_VECTOR || h->iKind == DS_BYTES)
        std::free(h->pData);
    else if (h->iKind == DS_MATRIX)
        MatFreeBlock(h->mData);
    std::free(h->pOwned1);
    std::free(h->pOwned2);
    std::memset(h, 0, sizeof *h);
}

void CloseDataStore(void)
{
    DataStoreBlock *b = &s_DataStore;
    while (b != nullptr) {
        for (DsValue &slot : b->aSlots)
            if (slot.iKind != DS_FREE)
                FreeDbValue(&slot);
        // Read before the block is freed, as the link lies inside it.
        DataStoreBlock *next = b->pNext;
        if (b != &s_DataStore)
            std::free(b);
        b = next;
    }
    // Resets cUsed and pNext of the static block, so the store can be used again from empty.
    // Handles given out earlier are no longer valid.
    std::memset(&s_DataStore, 0, sizeof s_DataStore);
}

} // extern "C"
