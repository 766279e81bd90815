// Binary data files: the fmt96 header (exact bytes, offsets, byte orders),
// fmt96 data sets, ".dht" layouts, Stata ".dta" files of releases 105 and
// 108, text matrix files, and hostile counts refused before allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "data_file_test_util.h"
#include "yvmatrix.h"
#include "yvnan.h"

using yvtest::DataFileTest;

namespace {

using Names = std::vector<std::string>;

// The values are multiples of a quarter, which a double holds exactly, so the tests can compare
// without a tolerance: mixed(1, 3) is 3 - 0.75 = 2.25.
double mixed(int i, int t) { return (i + 1) * 1.5 - t * 0.25; }

// NAN in an expected table stands for a missing value. It needs its own branch because a NaN
// compares unequal even to itself.
void expectSame(double got, double expected)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(IsDbMissing(got));
    } else {
        EXPECT_EQ(got, expected);
    }
}

} // namespace

// The two helpers cover the two directions: header() returns the bytes the writer produces, and
// readHeader() hands the reader bytes that a test has altered or built by hand.
class DataFileBinary : public DataFileTest {
protected:
    std::string header(int rows, int columns, int dataSet)
    {
        FILE *f = std::fopen(path("h.bin").c_str(), "wb");
        // Starting at 0 shows that the call itself sets the flag. The expected 1 means these tests
        // assume a little-endian machine.
        int little = 0;
        EXPECT_EQ(WriteFmtHeader_96(f, rows, columns, dataSet, &little), 1);
        EXPECT_EQ(little, 1);
        std::fclose(f);
        return read("h.bin");
    }
    // Fills out with rows, columns, the data set flag, the byte order flag (1 little-endian, 0
    // big-endian) and a fifth number that is 0 in these tests. The result is 8 for an accepted
    // header and 0 for a refused one.
    int readHeader(const std::string &bytes, int out[5])
    {
        write("r.bin", bytes);
        FILE *f = std::fopen(path("r.bin").c_str(), "rb");
        const int r = ReadFmtHeader_96(f, &out[0], &out[1], &out[2], &out[3], &out[4]);
        std::fclose(f);
        return r;
    }
};

TEST_F(DataFileBinary, Fmt96HeadersAreExact)
{
    std::string expected;
    // These 24 words fill bytes 0 to 95. With 32 zero bytes and the two sizes the matrix header
    // comes to 136 bytes, which is also the number stored at byte 72.
    for (unsigned w : {0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu, 0u, 0u,   0xABCDEF01u, 1u, 0u, 1u, 1008u,
                       8u,          0u, 1u,          2u, 1u,          0u, 136u, 0u,          0u, 0u, 0u, 0u})
        expected += le32(w);
    expected += std::string(32, '\0') + le32(2) + le32(3);
    EXPECT_EQ(header(2, 3, 0), expected);

    // A data set header keeps its sizes at bytes 80 and 84 and ends at 128. The word at byte 72
    // tells where the values start and grows by 32 for each column: 136 + 3 * 32 = 232 and 136 + 8
    // * 32 = 392.
    const std::string set3 = header(10, 3, 1), set8 = header(10, 8, 1);
    EXPECT_EQ(set3.size(), 128u);
    EXPECT_EQ(set3.substr(28, 4), le32(0xABCDEF02u));
    EXPECT_EQ(set3.substr(64, 24), le32(1) + le32(0) + le32(232) + le32(0) + le32(10) + le32(3));
    EXPECT_EQ(set8.substr(72, 4), le32(392));

    int out[5];
    EXPECT_EQ(readHeader(set3, out), 8);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{10, 3, 1, 1, 0}));
    // Dimension count 1: one row of the first int's columns.
    std::string one = expected;
    one.replace(60, 4, le32(1));
    // With one dimension the first number, 5, is the column count and the 99 after it is ignored,
    // so the result is one row of five.
    one.replace(128, 8, le32(5) + le32(99));
    EXPECT_EQ(readHeader(one, out), 8);
    EXPECT_EQ(std::vector<int>(out, out + 2), (std::vector<int>{1, 5}));
    // Byte-swapped: the order word set, the magic and blocks 2-4 swapped.
    std::string swapped = le32(0xFFFFFFFFu) + le32(0) + le32(0xFFFFFFFFu) + le32(0) + le32(0xFFFFFFFFu) + le32(1) +
        le32(0) + le32(0x02EFCDABu);
    for (unsigned w : {1u, 0u, 1u, 1008u, 8u, 0u, 1u, 2u, 1u, 0u, 232u, 0u, 4u, 3u, 0u, 0u})
        swapped += be32(w);
    swapped += std::string(32, '\0');
    EXPECT_EQ(readHeader(swapped, out), 8);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{4, 3, 1, 0, 0}));

    // Each entry changes a single word of a header that was accepted above, so the refusal can
    // only come from that word. The last one sets the row count to -1.
    struct Bad {
        size_t at;
        std::string bytes;
    } refusals[] = {{0, le32(0)}, {4, le32(1)}, {28, le32(0xABCDEF03u)}, {80, le32(0xFFFFFFFFu)}};
    for (const Bad &b : refusals) {
        std::string bad = set3;
        bad.replace(b.at, 4, b.bytes);
        EXPECT_EQ(readHeader(bad, out), 0) << b.at;
        // out still holds the sizes of the last accepted header when the loop starts, so a zero
        // sum shows that a refusal clears the outputs.
        EXPECT_EQ(out[0] + out[1] + out[2] + out[3] + out[4], 0);
    }
    std::string dims = expected;
    // Three dimensions are refused; one and two are the accepted counts shown here.
    dims.replace(60, 4, le32(3));
    EXPECT_EQ(readHeader(dims, out), 0);
}

TEST_F(DataFileBinary, Fmt96DataSetsRoundTripInBothByteOrders)
{
    Database *db = makeDb(SampleRecord{1, 1, 5, 1, 1}, {"first", "second", "third"}, mixed);
    db->mData[2][4] = DMisNaN();
    ASSERT_EQ(SaveData(db, path("set.dat").c_str(), DATA_FMT96, nullptr, 0, nullptr, 0, 0), 1);
    const std::string bytes = read("set.dat");
    // 232 bytes come before the values, then three variables of five observations at 8 bytes each,
    // 352 in all.
    ASSERT_EQ(bytes.size(), 232u + 15 * 8);
    // Names take 32 bytes each from byte 128, so the third one starts at 128 + 2 * 32 = 192 and is
    // padded with zeros.
    EXPECT_EQ(bytes.substr(192, 6), std::string("third\0", 6));
    int type = 4; // the frequency the file does not store
    Database *back = DbQuickLoadData(path("set.dat").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(type, DATA_FMT96);
    EXPECT_EQ(back->sample.frequency, 4);
    EXPECT_EQ(back->cT, 5);
    EXPECT_STREQ(back->asVarNames[2], "third");
    EXPECT_EQ(back->mData[1][3], mixed(1, 3));
    EXPECT_TRUE(IsDbMissing(back->mData[2][4]));

    // The same data set written big-endian by hand.
    std::string big = bytes.substr(0, 20) + le32(1) + le32(0) + le32(0x02EFCDABu);
    for (unsigned w : {1u, 0u, 1u, 1008u, 8u, 0u, 1u, 2u, 1u, 0u, 232u, 0u, 5u, 3u, 0u, 0u})
        big += be32(w);
    // The names are text and have no byte order, so this stretch is copied unchanged; only numbers
    // are swapped.
    big += bytes.substr(96, 232 - 96);
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < 3; ++i) {
            // Values are stored observation by observation, which puts variable i at time t at
            // position 3 * t + i. Reversing its eight bytes changes the byte order of that one
            // double.
            std::string value = bytes.substr(232 + 8 * (3 * t + i), 8);
            big += std::string(value.rbegin(), value.rend());
        }
    write("big.dat", big);
    DbClose(back);
    // The previous load replaced the frequency in type with the file type, so it has to be set
    // again before the next call.
    type = 1;
    back = DbQuickLoadData(path("big.dat").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mData[1][3], mixed(1, 3));
    EXPECT_TRUE(IsDbMissing(back->mData[2][4]));

    // A matrix header is no data set.
    write("matrix.dat", header(2, 2, 0) + std::string(32, '\0'));
    messages().clear();
    EXPECT_EQ(DbQuickLoadData(path("matrix.dat").c_str(), nullptr, nullptr, &type, 1), nullptr);
    EXPECT_EQ(messages(), (Names{"Error: Invalid binary .dat file"}));
}

TEST_F(DataFileBinary, DhtLayoutsNewAndOld)
{
    Database *db = makeDb(SampleRecord{2000, 1, 2000, 4, 4}, {"alpha", "beta_long_name"}, mixed);
    ASSERT_EQ(SaveData(db, path("pair.dht").c_str(), DATA_DHT, nullptr, 0, nullptr, 0, 0), 1);
    const std::string head = read("pair.dht");
    ASSERT_EQ(head.size(), 128u + 16);
    // The count of variables, 2, is the word at byte 8, which the cases further down overwrite.
    // The last word, 128, is where the names begin.
    EXPECT_EQ(head.substr(0, 20), std::string("\xDA\xEE\x08\x00", 4) + le32(0) + le32(2) + le32(32) + le32(128));
    EXPECT_EQ(head.substr(20, 108), std::string(108, '\0'));
    // A name has eight bytes here. A shorter one is padded with zeros, and a longer one is cut
    // with no terminator, so a reader must not expect one.
    EXPECT_EQ(head.substr(128), std::string("alpha\0\0\0beta_lon", 16));
    EXPECT_EQ(read("pair.dat").size(), 64u); // the values beside the header, never in it
    // The quick save takes the type from the extension and returns it.
    EXPECT_EQ(IQuickSaveData(db, path("quick.dht").c_str(), 0), DATA_DHT);
    EXPECT_EQ(read("quick.dat"), read("pair.dat"));
    // Even when the caller names the ".dat" file, the header goes to the ".dht" beside it and the
    // values to the ".dat".
    ASSERT_EQ(SaveData(db, path("named.dat").c_str(), DATA_DHT, nullptr, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(read("named.dht"), head);
    EXPECT_EQ(read("named.dat"), read("pair.dat"));

    int type = 4;
    Database *back = DbQuickLoadData(path("pair.dht").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    // The header does not give the number of observations directly: 64 bytes of data over two
    // variables of 8 bytes make four.
    EXPECT_EQ(back->cT, 4);
    EXPECT_STREQ(back->asVarNames[1], "beta_lon");
    EXPECT_EQ(back->mData[1][3], mixed(1, 3));
    DbClose(back);

    // The old layout with 4-byte floats: 3 variables, 2 observations.
    std::string old(128, '\0');
    // The second byte tells the layouts apart, 0xDA here against 0xEE in the new one. The count of
    // variables then sits at byte 6 and the size of a value at byte 12.
    old[0] = old[1] = '\xDA';
    old[6] = 3;
    old[12] = 4;
    write("old.dht", old);
    std::string floats;
    for (float x : {1.5f, -2.0f, 0.25f, 4.0f, 5.0f, 6.5f}) {
        unsigned w;
        std::memcpy(&w, &x, 4);
        floats += le32(w);
    }
    write("old.dat", floats);
    back = DbQuickLoadData(path("old.dht").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(back, nullptr);
    // This layout has no names, so the variables are numbered from 1 and index 2 becomes "Var3".
    EXPECT_STREQ(back->asVarNames[2], "Var3");
    EXPECT_EQ(back->mData[2][1], 6.5);
    EXPECT_EQ(back->mData[0][1], 4.0);
    DbClose(back);

    // Three variables take 24 bytes an observation. 100 bytes are no whole number of doubles and
    // are refused; 80 bytes are ten doubles, which load as three observations with one left over
    // and a warning. Twenty variables would need 160 bytes for a single observation. A count of
    // zero fails without a message.
    struct Case {
        int variables;
        size_t dataBytes;
        bool loads;
        Names said;
    } cases[] = {{3, 100, false, {"Error: Unable to determine number of data points"}},
                 {3, 80, true, {"Warning: Inconsistent number of data points"}},
                 {0, 80, false, {}},
                 {20, 80, false, {"Error: Unable to determine number of data points"}}};
    for (const Case &c : cases) {
        std::string h = head.substr(0, 128);
        h.replace(8, 4, le32(c.variables));
        write("case.dht", h);
        write("case.dat", std::string(c.dataBytes, '\0'));
        messages().clear();
        back = DbQuickLoadData(path("case.dht").c_str(), nullptr, nullptr, &type, 1);
        EXPECT_EQ(back != nullptr, c.loads) << c.variables;
        if (back != nullptr) {
            EXPECT_EQ(back->cT, 3);
            DbClose(back);
        }
        EXPECT_EQ(messages(), c.said) << c.variables;
    }
}

TEST_F(DataFileBinary, StataFilesOfBothReleasesAndByteOrdersLoadTheSame)
{
    for (const char *name :
         {"stata105_little.dta", "stata105_big.dta", "stata108_little.dta", "stata108_big.dta", "r_v6.dta"}) {
        int type = 1;
        Database *db = DbQuickLoadData(fixture(name).c_str(), nullptr, nullptr, &type, 1);
        ASSERT_NE(db, nullptr) << name;
        EXPECT_EQ(type, DATA_DTA);
        EXPECT_EQ(db->cT, 4) << name;
        // The file written by R has its own variables, so it is checked here and skips the common
        // expectations below.
        if (name[0] == 'r') {
            // Written by R's foreign::write.dta, version 6.
            ASSERT_EQ(db->cVar, 4);
            EXPECT_STREQ(db->asVarNames[0], "x");
            EXPECT_STREQ(db->asVarComments[1], "an integer");
            const double x[] = {1.5, NAN, -2.25, 1e10}, n[] = {1, NAN, -3, 40000}, small[] = {1, 2, NAN, -4};
            for (int t = 0; t < 4; ++t) {
                expectSame(db->mData[0][t], x[t]);
                expectSame(db->mData[1][t], n[t]);
                expectSame(db->mData[2][t], small[t]);
            }
            EXPECT_TRUE(IsDbMissing(db->mData[3][3]));
            DbClose(db);
            continue;
        }
        ASSERT_EQ(db->cVar, 6) << name;
        EXPECT_STREQ(db->sComment, "Made by make_dta.py");
        EXPECT_STREQ(db->asVarNames[4], "double");
        EXPECT_STREQ(db->asVarComments[0], "signed bytes");
        // One row for each numeric variable, with the missing value in the third observation. The
        // large numbers, such as 32766 and -2147483647, must not be mistaken for missing ones.
        const double expected[5][4] = {{1, -5, NAN, 100},
                                       {-300, 32766, NAN, 0},
                                       {70000, -2147483647, NAN, 5},
                                       {0.5, -1.25, NAN, 3},
                                       {1.0 / 3.0, -2.5e300, NAN, 7}};
        for (int i = 0; i < 5; ++i)
            for (int t = 0; t < 4; ++t)
                expectSame(db->mData[i][t], expected[i][t]);
        // The sixth variable is still present in the database, but with no usable numbers.
        for (int t = 0; t < 4; ++t)
            EXPECT_TRUE(IsDbMissing(db->mData[5][t]));
        DbClose(db);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataFileBinary, StataRefusalsAndHostileCounts)
{
    std::string file;
    {
        FILE *f = std::fopen(fixture("stata108_little.dta").c_str(), "rb");
        // An int is needed here: in a char the byte 0xFF could not be told from the end of the
        // file.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            file.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    // The patches hit the release at byte 0, the file type at 2, the number of variables at 4 (two
    // bytes) and of observations at 6 (four bytes). Strings that contain zero bytes are given a
    // length, or they would end at the first zero. 0x80000000 reads as negative and counts as no
    // observations, while 0x7FFFFFFF is refused as far too many for the file.
    struct Case {
        size_t at;
        std::string bytes;
        const char *message;
    } cases[] = {{0, "\x70", "Error: Unknown Stata file format: release 112 (only releases 105 and 108 are read)"},
                 {0, "\x76", "Error: Unknown Stata file format: release 118 (only releases 105 and 108 are read)"},
                 {0, "\x6a", "Error: Unknown Stata file format"},
                 {2, "\x02", "Error: Not a data file"},
                 {4, std::string("\0\0", 2), "Error: No observations in file"},
                 {6, std::string("\0\0\0\x80", 4), "Error: No observations in file"},
                 {4, "\xff\x7f", "Error: Unknown Stata file format"},
                 {6, std::string("\xff\xff\xff\x7f", 4), "Error: Unknown Stata file format"}};
    for (const Case &c : cases) {
        std::string bad = file;
        bad.replace(c.at, c.bytes.size(), c.bytes);
        write("bad.dta", bad);
        messages().clear();
        int type = 1;
        EXPECT_EQ(DbQuickLoadData(path("bad.dta").c_str(), nullptr, nullptr, &type, 1), nullptr) << c.at;
        EXPECT_EQ(messages(), (Names{c.message})) << c.at;
    }
    write("i.bin", "\xff\xfe\x01\x02");
    FILE *f = std::fopen(path("i.bin").c_str(), "rb");
    // The second argument is the byte order: 0 reads FF FE as 0xFEFF, or -257, and 1 reads 01 02
    // as 0x0102. The calls share one stream, so their order matters. An unknown type letter gives
    // 0.
    EXPECT_EQ(readDtaInt('i', 0, f), -257);
    EXPECT_EQ(readDtaInt('i', 1, f), 0x0102);
    EXPECT_EQ(readDtaInt('x', 1, f), 0);
    std::fclose(f);
}

TEST_F(DataFileBinary, TextMatrixFiles)
{
    double **m = MatAllocBlock(2, 3);
    const double values[2][3] = {{1, -2.5, NAN}, {INFINITY, -INFINITY, 1e-300}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = values[i][j];
    // Sixteen decimals after the leading digit restore the same double on reading. Missing and
    // infinite values have spellings of their own, which the scanner must also accept.
    ASSERT_EQ(FPrintMatFile(path("m.mat").c_str(), m, 2, 3), 1);
    EXPECT_EQ(read("m.mat"),
              "2 3\n"
              "    1.0000000000000000e+00   -2.5000000000000000e+00                         .\n"
              "                     +.Inf                     -.Inf   1.0000000000000000e-300\n");
    int r, c;
    // With -1 for both sizes they are taken from the first line of the file and returned through r
    // and c.
    double **back = FScanMatFile(path("m.mat").c_str(), &r, &c, -1, -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(back[0][1], -2.5);
    EXPECT_TRUE(std::isnan(back[0][2]));
    EXPECT_EQ(back[1][0], INFINITY);
    EXPECT_EQ(back[1][2], 1e-300);
    MatFreeBlock(back);
    // Here the caller fixes the sizes. The first line must still be passed over, or 3 instead of
    // -2.5 would be read into the second cell.
    back = FScanMatFile(path("m.mat").c_str(), &r, &c, 1, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(r * 10 + c, 12);
    EXPECT_EQ(back[0][1], -2.5);
    MatFreeBlock(back);
    MatFreeBlock(m);

    back = FScanMatFile(fixture("numpy_matrix.txt").c_str(), &r, &c, -1, -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0][3], 4e20);
    EXPECT_EQ(back[1][1], 1.0 / 3.0);
    EXPECT_EQ(back[2][0], 1e-300);
    MatFreeBlock(back);

    // A matrix that is short of one number is still returned, with an error and a zero in the
    // empty cell. Sizes that are words, negative or too large for an int give no matrix, and so do
    // 100000 by 100000 elements backed by a single number. A matrix without rows is null but not
    // an error.
    struct Case {
        const char *text;
        bool matrix;
        Names said;
    } cases[] = {{"2 2\n1 2 3\n", true, {"Error: load matrix: not enough matrix elements"}},
                 {"x 2\n", false, {"Error: load matrix: no matrix elements"}},
                 {"-1 2\n1 2\n", false, {"Error: load matrix: no matrix elements"}},
                 {"99999999999 2\n", false, {"Error: load matrix: no matrix elements"}},
                 {"100000 100000\n1\n", false, {"Error: load matrix: not enough matrix elements"}},
                 {"0 5\n", false, {}}};
    for (const Case &k : cases) {
        write("case.mat", k.text);
        messages().clear();
        back = FScanMatFile(path("case.mat").c_str(), &r, &c, -1, -1);
        EXPECT_EQ(back != nullptr, k.matrix) << k.text;
        if (back != nullptr) {
            // The index is valid because only the 2 by 2 case returns a matrix.
            EXPECT_EQ(back[1][1], 0);
            MatFreeBlock(back);
        }
        EXPECT_EQ(messages(), k.said) << k.text;
    }
}

TEST_F(DataFileBinary, HostileFmt96CountsAreRefusedBeforeAllocation)
{
    // The larger count would overflow an int once multiplied by two columns. The smaller needs
    // just 16,000,000 bytes, which could well be allocated, so it must be refused because the file
    // is too short for it.
    for (unsigned rows : {0x7FFFFFFFu, 1000000u}) {
        std::string h = header(static_cast<int>(rows), 2, 1);
        write("huge.dat", h + std::string(80, 'x'));
        messages().clear();
        int type = 1;
        EXPECT_EQ(DbQuickLoadData(path("huge.dat").c_str(), nullptr, nullptr, &type, 1), nullptr);
        EXPECT_EQ(messages(), (Names{"Error: Invalid binary .dat file"}));
    }
}
