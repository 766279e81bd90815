// Byte images of the byte-order transfers, byte-order marks and run-length
// coding.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "yvbinio.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A temporary stream that can be filled with bytes and read back whole.
struct TempStream {
    // std::tmpfile opens the stream for binary reading and writing and deletes the file once it is
    // closed, so the destructor leaves nothing behind.
    FILE *f = std::tmpfile();
    ~TempStream() { std::fclose(f); }

    // Leaves the position at the end of the file, so a test that goes on to read the same stream
    // must rewind it first. The flush and rewind are also what C requires between writing a stream
    // and reading it.
    Bytes contents() const
    {
        std::fflush(f);
        std::rewind(f);
        Bytes out;
        // c is an int so that a byte of 0xFF (255) stays distinct from EOF, which is negative.
        for (int c; (c = std::fgetc(f)) != EOF;)
            out.push_back(static_cast<unsigned char>(c));
        return out;
    }

    void fill(const Bytes &bytes) const
    {
        for (unsigned char b : bytes)
            std::fputc(b, f);
        // Puts the stream at its first byte, ready for the reader under test.
        std::rewind(f);
    }
};

TEST(ByteOrderIo, IntImagesInBothOrders)
{
    struct Case {
        int value;
        Bytes little;
        Bytes big;
    };
    // The four bytes of 0x01020304 all differ, so any wrong permutation shows up; -2 covers the
    // sign.
    const Case cases[] = {
        {1, {0x01, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01}},
        {0x01020304, {0x04, 0x03, 0x02, 0x01}, {0x01, 0x02, 0x03, 0x04}},
        {-2, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const Case &c : cases) {
        TempStream le, be;
        EXPECT_EQ(WriteIntLittleEndian(c.value, le.f), 1);
        EXPECT_EQ(WriteIntBigEndian(c.value, be.f), 1);
        EXPECT_EQ(le.contents(), c.little) << c.value;
        EXPECT_EQ(be.contents(), c.big) << c.value;

        int fromLe = 0, fromBe = 0;
        // contents() has left both streams at their end.
        std::rewind(le.f);
        std::rewind(be.f);
        EXPECT_EQ(ReadIntLittleEndian(&fromLe, le.f), 1);
        EXPECT_EQ(ReadIntBigEndian(&fromBe, be.f), 1);
        EXPECT_EQ(fromLe, c.value);
        EXPECT_EQ(fromBe, c.value);
    }
}

TEST(ByteOrderIo, DoubleAndTypeImages)
{
    const double v[2] = {1.0, -2.5};
    // 1.0 has the bits 0x3FF0000000000000. -2.5 is -1.25 * 2, with the bits 0xC004000000000000.
    // Only the bytes within each double are reversed; the order of the two items stays.
    const Bytes little = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0};
    const Bytes big = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04, 0, 0, 0, 0, 0, 0};
    TempStream le, be;
    EXPECT_EQ(WriteVecLittleEndian(v, 2, le.f), 2);
    EXPECT_EQ(WriteVecBigEndian(v, 2, be.f), 2);
    EXPECT_EQ(le.contents(), little);
    EXPECT_EQ(be.contents(), big);

    double back[2] = {0, 0};
    std::rewind(be.f);
    EXPECT_EQ(ReadVecBigEndian(back, 2, be.f), 2);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[1], -2.5);

    const unsigned char item[3] = {1, 2, 3};
    TempStream t;
    EXPECT_EQ(WriteTypeBigEndian(item, 3, t.f), 1);
    EXPECT_EQ(WriteTypeLittleEndian(item, 3, t.f), 1);
    // The whole 3-byte item is reversed for big endian, giving 3 2 1, and then follows unreversed
    // for little endian. Both calls count it as one item.
    EXPECT_EQ(t.contents(), (Bytes{3, 2, 1, 1, 2, 3}));
    unsigned char got[3];
    std::rewind(t.f);
    // After the rewind this takes the first three bytes, 3 2 1, and turns them back into 1 2 3.
    EXPECT_EQ(ReadTypeBigEndian(got, 3, t.f), 1);
    EXPECT_EQ(Bytes(got, got + 3), (Bytes{1, 2, 3}));

    unsigned char wide[17] = {};
    // The big-endian calls refuse an item of 17 bytes with -1, in both directions. The
    // little-endian write below, which needs no reversal, accepts the same size.
    EXPECT_EQ(WriteTypeBigEndian(wide, 17, t.f), -1);
    EXPECT_EQ(ReadTypeBigEndian(wide, 17, t.f), -1);
    TempStream w;
    wide[16] = 0xAB;
    EXPECT_EQ(WriteTypeLittleEndian(wide, 17, w.f), 1);
    EXPECT_EQ(w.contents().back(), 0xAB);
    EXPECT_EQ(WriteVecBigEndian(v, 0, t.f), 0);
}

TEST(ByteOrderIo, ShortReadsReportWhatWasTransferred)
{
    const double three[3] = {1, 2, 3};
    TempStream be, le;
    WriteVecBigEndian(three, 3, be.f);
    WriteVecLittleEndian(three, 3, le.f);
    std::rewind(be.f);
    std::rewind(le.f);

    // The streams hold 3 items and 5 are asked for, so the last element must keep its -7. The
    // big-endian read reports 3 - 1 = 2, the little-endian one the plain count of 3.
    double v[5] = {0, 0, 0, 0, -7};
    EXPECT_EQ(ReadVecBigEndian(v, 5, be.f), 2); // items transferred minus 1
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(v[4], -7.0);
    EXPECT_EQ(ReadVecLittleEndian(v, 5, le.f), 3);

    int i = 99;
    // Both streams are used up by now. The same two conventions give 0 - 1 = -1 and 0, and i must
    // keep its old value.
    EXPECT_EQ(ReadIntBigEndian(&i, be.f), -1);
    EXPECT_EQ(ReadIntLittleEndian(&i, le.f), 0);
    EXPECT_EQ(i, 99);
}

TEST(ByteOrderIo, FourByteFloats)
{
    const double v[2] = {1.5, -0.25};
    TempStream le, be;
    EXPECT_EQ(WriteVec4LittleEndian(v, 2, le.f), 2);
    EXPECT_EQ(WriteVec4BigEndian(v, 2, be.f), 2);
    // As floats, 1.5 is 0x3FC00000 and -0.25 is 0xBE800000. Both are exact in four bytes, so the
    // values read back can be compared for equality.
    EXPECT_EQ(le.contents(), (Bytes{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0xBE}));
    EXPECT_EQ(be.contents(), (Bytes{0x3F, 0xC0, 0x00, 0x00, 0xBE, 0x80, 0x00, 0x00}));

    double back[4] = {9, 9, 9, 9};
    std::rewind(be.f);
    // Unlike ReadVecBigEndian, a short read here reports the plain count: 2 of the 4 items asked
    // for. The elements past them keep their 9.
    EXPECT_EQ(ReadVec4BigEndian(back, 4, be.f), 2);
    EXPECT_EQ(back[0], 1.5);
    EXPECT_EQ(back[1], -0.25);
    EXPECT_EQ(back[2], 9.0);
    EXPECT_EQ(back[3], 9.0);
    std::rewind(le.f);
    EXPECT_EQ(ReadVec4LittleEndian(back, 2, le.f), 2);
    EXPECT_EQ(back[1], -0.25);
}

TEST(ByteOrderMarks, ReadModeAndPosition)
{
    struct Case {
        Bytes file;
        int mode;
        long position;
    };
    // FF FE starts both mark 2 and mark 4, and the next two bytes decide: 'a' 00 means mode 2,
    // with the position back at 2, while 00 00 means mode 4. Where no complete mark is found, as
    // after EF BB, the position returns to 0 so that the text is read whole.
    const Case cases[] = {
        {{'a', 'b', 'c'}, 0, 0},
        {{}, 0, 0},
        {{0xEF, 0xBB, 0xBF, 'x'}, 1, 3},
        {{0xFF, 0xFE, 'a', 0x00}, 2, 2},
        {{0xFE, 0xFF, 0x00, 'a'}, 3, 2},
        {{0xFF, 0xFE, 0x00, 0x00, 'a'}, 4, 4},
        {{0xFF, 0xFE}, 4, 4}, // the missing bytes count as 0
        {{0x00, 0x00, 0xFE, 0xFF}, 5, 4},
        {{0xEF, 0xBB}, 0, 0},
    };
    for (const Case &c : cases) {
        TempStream t;
        t.fill(c.file);
        EXPECT_EQ(ReadUTFMarker(t.f), c.mode) << c.file.size();
        EXPECT_EQ(std::ftell(t.f), c.position) << c.mode;
    }
}

TEST(ByteOrderMarks, WriteMarks)
{
    // Indexed by mode. Mode 0 and the out-of-range mode 6 write nothing.
    const Bytes expected[] = {
        {}, {0xEF, 0xBB, 0xBF}, {0xFF, 0xFE}, {0xFE, 0xFF}, {0xFF, 0xFE, 0x00, 0x00}, {0x00, 0x00, 0xFE, 0xFF}, {},
    };
    for (int mode = 0; mode <= 6; ++mode) {
        TempStream t;
        WriteUTFMarker(t.f, mode);
        EXPECT_EQ(t.contents(), expected[mode]) << mode;
    }
    EXPECT_EQ(GetDefaultUTFMode(), 0);
}

TEST(ByteOrderMarks, CharactersAndText)
{
    TempStream t;
    t.fill({0xFF, 'a'});
    unsigned char ch = 0;
    EXPECT_EQ(ReadCharUTF8(t.f, &ch), 1);
    EXPECT_EQ(ch, 0xFF); // a byte, not the end of the file
    EXPECT_EQ(ReadCharUTF8(t.f, &ch), 1);
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(ReadCharUTF8(t.f, &ch), 0);
    // At the end ch is 255, the same value as the real byte 0xFF read above, so only the return
    // value tells the two apart.
    EXPECT_EQ(ch, 255);

    TempStream w;
    // The result counts bytes, not characters: the last letter takes two. No mark precedes the
    // text.
    EXPECT_EQ(WriteWithUTF8Marker(w.f, "caf\xC3\xA9"), 5);
    EXPECT_EQ(w.contents(), (Bytes{'c', 'a', 'f', 0xC3, 0xA9}));
}

TEST(RunLength, EncodedBytesAndRoundTrip)
{
    struct Case {
        Bytes plain;
        Bytes coded;
    };
    // A byte of 0xC0 + n announces a run of n copies of the byte after it, with n at most 63. 100
    // bytes split into 63 + 37, coded as 0xFF and 0xE5. A single byte below 0xC0 stands for
    // itself, but one from 0xC0 on would read as a run header, so even a lone 0xC5 is written as a
    // run of one.
    const Case cases[] = {
        {Bytes(100, 0x41), {0xFF, 0x41, 0xE5, 0x41}},
        {{0xC5}, {0xC1, 0xC5}},
        {{0x41, 0x42}, {0x41, 0x42}},
        {{0x41, 0x41, 0x42}, {0xC2, 0x41, 0x42}},
        {Bytes(64, 0xC0), {0xFF, 0xC0, 0xC1, 0xC0}},
        {{0xBF, 0x00, 0xFF}, {0xBF, 0x00, 0xC1, 0xFF}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        TempStream t;
        EXPECT_EQ(FputnRle(c.plain.data(), static_cast<int>(c.plain.size()), t.f), 1);
        EXPECT_EQ(t.contents(), c.coded) << c.plain.size();

        std::rewind(t.f);
        // One byte more than the decoder may fill, to catch a write past the end.
        Bytes back(c.plain.size() + 1, 0x5A);
        EXPECT_EQ(IFgetnRle(back.data(), static_cast<int>(c.plain.size()), t.f), 0);
        EXPECT_EQ(Bytes(back.begin(), back.end() - 1), c.plain);
        EXPECT_EQ(back.back(), 0x5A);
    }
}

TEST(RunLength, DecodingStopsAtTheBufferAndAtTheEnd)
{
    TempStream t;
    t.fill({0xC5, 0x41, 0xC0, 0x99, 0x42}); // a run of 5, an empty run, one byte
    unsigned char small[4] = {0, 0, 0, 0x5A};
    // The result is the number of bytes left unfilled, here 0, as the run of 5 is cut to the 3
    // that fit.
    EXPECT_EQ(IFgetnRle(small, 3, t.f), 0);
    EXPECT_EQ(Bytes(small, small + 4), (Bytes{0x41, 0x41, 0x41, 0x5A}));

    std::rewind(t.f);
    unsigned char big[10] = {};
    // The runs give 5 + 0 + 1 = 6 bytes, so 4 of the 10 stay unfilled. The empty run still
    // consumes its value byte 0x99, which must not appear in the output.
    EXPECT_EQ(IFgetnRle(big, 10, t.f), 4);
    EXPECT_EQ(Bytes(big, big + 6), (Bytes{0x41, 0x41, 0x41, 0x41, 0x41, 0x42}));
}

} // namespace
