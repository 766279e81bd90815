// Leases, slot reuse and copy on write of the data store.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "yvmatrix.h"
#include "yvstore.h"

namespace {

// Exercises the data store through its handles: creating vectors, byte blocks and matrices,
// counting leases, copying on write and finding a handle by data address. The store is shared by
// the whole process, so it is closed before and after each test. That gives a test slots numbered
// from 0, which the slot checks rely on, and lets it end with handles still leased.
struct DataStore : ::testing::Test {
    void SetUp() override { CloseDataStore(); }
    void TearDown() override { CloseDataStore(); }
};

TEST_F(DataStore, MissingVectorLeaseAndSlotReuse)
{
    // A null source still gives a vector of the asked size, filled with NaN.
    DsValue *h = StoreDsVector(nullptr, 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->cLeases, 1);
    EXPECT_EQ(GetDsVectorSize(h), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isnan(GetDsVectorData(h)[i]));
    const int slot = h->iSlot;

    // Leases go from 1 to 2 and back to 1, so the first stop returns 0 and keeps the data. The
    // second stop takes the count to 0 and frees the slot.
    StartDataLease(h);
    EXPECT_EQ(StopDataLease(h), 0);
    EXPECT_EQ(GetDsVectorSize(h), 3); // still leased once
    StopDataLease(h);
    // The record itself stays readable after the release; its kind turns to DS_FREE and the
    // accessors answer null and 0.
    EXPECT_EQ(h->iKind, DS_FREE);
    EXPECT_EQ(GetDsVectorData(h), nullptr);
    EXPECT_EQ(GetDsVectorSize(h), 0);

    DsValue *again = CreateDbValue(DS_VECTOR);
    EXPECT_EQ(again, h);
    EXPECT_EQ(again->iSlot, slot);
}

TEST_F(DataStore, StoredCopiesAreTheStoresOwn)
{
    std::vector<double> src = {1, 2, 3};
    DsValue *v = StoreDsVector(src.data(), 3);
    src[0] = 99;
    EXPECT_EQ(GetDsVectorData(v)[0], 1.0);
    EXPECT_NE(GetDsVectorData(v), src.data());

    const unsigned char bytes[2] = {7, 8};
    DsValue *b = StoreDsBytes(bytes, 2);
    EXPECT_EQ(GetDsBytesSize(b), 2);
    EXPECT_EQ(static_cast<unsigned char *>(GetDsBytesData(b))[1], 8);
    DsValue *zeros = AllocDsBytes(3);
    EXPECT_EQ(static_cast<unsigned char *>(GetDsBytesData(zeros))[2], 0);
    EXPECT_TRUE(std::isnan(GetDsVectorData(AllocDsVector(1))[0]));
    EXPECT_EQ(GetDsBytesData(nullptr), nullptr);
    EXPECT_EQ(GetDsBytesSize(nullptr), 0);
}

TEST_F(DataStore, CopyOnWrite)
{
    const double src[2] = {4, 5};
    DsValue *h = StoreDsVector(src, 2);
    EXPECT_EQ(UniqueDsVector(h), h); // sole owner: no copy

    StartDataLease(h);
    // The caller's lease moves to the copy: h goes from 2 leases to 1 and the new handle starts
    // with 1.
    DsValue *mine = UniqueDsVector(h);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, h);
    EXPECT_EQ(h->cLeases, 1);
    EXPECT_EQ(mine->cLeases, 1);
    EXPECT_NE(GetDsVectorData(mine), GetDsVectorData(h));
    EXPECT_EQ(GetDsVectorData(mine)[1], 5.0);
    GetDsVectorData(mine)[1] = 6;
    EXPECT_EQ(GetDsVectorData(h)[1], 5.0);

    EXPECT_EQ(UniqueDsVector(nullptr), nullptr);
    // A live handle that is not a vector gives null, as a null handle does.
    EXPECT_EQ(UniqueDsVector(StoreDsBytes(nullptr, 1)), nullptr);
}

TEST_F(DataStore, BlocksFillInOrderAndFreedSlotsAreReusedLowestFirst)
{
    std::vector<DsValue *> handles;
    for (int i = 0; i < 257; ++i)
        handles.push_back(AllocDsVector(1));
    EXPECT_EQ(handles[0]->iSlot, 0);
    EXPECT_EQ(handles[255]->iSlot, 255);
    EXPECT_EQ(handles[256]->iSlot, 256);

    // Slot 9 is freed before slot 5, yet 5 is handed out first, so reuse goes by slot number and
    // not by order of release. With both filled again the next new slot is 257.
    StopDataLease(handles[9]);
    StopDataLease(handles[5]);
    EXPECT_EQ(AllocDsVector(1), handles[5]);
    EXPECT_EQ(AllocDsVector(1), handles[9]);
    EXPECT_EQ(AllocDsVector(1)->iSlot, 257);
    EXPECT_EQ(CreateDbValue(DS_FREE), nullptr);
}

TEST_F(DataStore, EqualityOfHandles)
{
    DsValue *a = AllocDsVector(1);
    DsValue *b = AllocDsVector(1);
    DsValue *freed = AllocDsVector(1);
    // The freed handle is still compared below: it counts as empty and so equals null.
    StopDataLease(freed);
    struct Case {
        DsValue *x, *y;
        int equal;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1}, {nullptr, freed, 1}, {freed, nullptr, 1}, {nullptr, a, 0},
        {a, nullptr, 0},       {a, a, 1},           {a, b, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HDsEqualValue(c.x, c.y), c.equal);
    EXPECT_EQ(HDsEmptyValue(), nullptr);
}

TEST_F(DataStore, FindByAddress)
{
    DsValue *other = AllocDsVector(2);
    DsValue *h = AllocDsVector(10);
    double *d = GetDsVectorData(h);
    // Starts at 5 so that the 0 expected below can only come from the call.
    int off = 5;
    EXPECT_EQ(FindDsVector(d, 10, &off), h);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(FindDsVector(d, 11, nullptr), nullptr);
    // The offset is the vector's start minus the given address, here -3. Elements 3 to 9 are 7
    // values, so a length of 7 fits and 8 does not.
    EXPECT_EQ(FindDsVector(d + 3, 7, &off), h);
    EXPECT_EQ(off, -3);
    EXPECT_EQ(FindDsVector(d + 3, 8, &off), nullptr);
    EXPECT_EQ(FindDsVector(d + 3, 2, nullptr), nullptr); // inside only with an offset
    EXPECT_EQ(FindDsVector(GetDsVectorData(other), 2, nullptr), other);
    EXPECT_EQ(FindDsVector(nullptr, 2, &off), nullptr);
    EXPECT_EQ(FindDsVector(d, 0, &off), nullptr);
}

TEST_F(DataStore, ReleasingFreesWhatTheSlotOwns)
{
    DsValue *m = CreateDbValue(DS_MATRIX);
    ASSERT_NE(m, nullptr);
    m->mData = MatAllocBlock(2, 3);
    m->pOwned1 = std::malloc(16);
    // The lease is set by hand, so that the single stop below reaches 0 and releases both the
    // matrix and the malloc block.
    m->cLeases = 1;
    StopDataLease(m); // the leak checker of the sanitizer build sees the rest
    EXPECT_EQ(m->mData, nullptr);
    EXPECT_EQ(m->pOwned1, nullptr);

    AllocDsVector(4);
    CloseDataStore();
    // The vector of 4 had taken slot 0 again, so getting slot 0 here shows that closing emptied
    // the store.
    EXPECT_EQ(CreateDbValue(DS_BYTES)->iSlot, 0);
}

} // namespace
