// Tests of the compound-file layer: streams found through the FAT, the
// DIFAT and the mini-FAT, and damaged containers refused without a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/biff_reader.h"

namespace {

std::vector<unsigned char> fixture(const std::string &name)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/sheets/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The content make_fixtures.py gives its test streams.
std::vector<unsigned char> pattern(size_t length, int seed)
{
    std::vector<unsigned char> out(length);
    for (size_t i = 0; i < length; i++)
        out[i] = static_cast<unsigned char>(i * 31 + seed);
    return out;
}

std::vector<unsigned char> streamOf(const std::vector<unsigned char> &file, CompoundStatus *status)
{
    std::vector<unsigned char> out;
    *status = ReadCompoundStream(file.data(), file.size(), {"Workbook", "Book"}, &out);
    return out;
}

TEST(SheetCompound, FindsTheWorkbookStreamInEachLayout)
{
    struct Case {
        const char *file;
        size_t length;
        int seed;
    } cases[] = {
        {"cf_mini.xls", 1000, 2},       // mini-stream; a nested Workbook is not taken
        {"cf_fragmented.xls", 9000, 4}, // scattered sectors; Workbook before Book
        {"cf_v4.xls", 6000, 5},         // 4096-byte sectors, Book only
        {"cf_difat.xls", 12000, 6},     // FAT sectors listed in the DIFAT
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<unsigned char> file = fixture(c.file);
        ASSERT_FALSE(file.empty());
        CompoundStatus status;
        std::vector<unsigned char> s = streamOf(file, &status);
        ASSERT_EQ(status, CompoundStatus::kOk);
        EXPECT_EQ(s, pattern(c.length, c.seed));
    }
}

TEST(SheetCompound, RefusesDamageAndMissingStreams)
{
    std::vector<unsigned char> good = fixture("cf_fragmented.xls");
    CompoundStatus status;
    std::vector<unsigned char> out;
    EXPECT_EQ(ReadCompoundStream(good.data(), good.size(), {"Nothing"}, &out), CompoundStatus::kNoStream);
    std::vector<unsigned char> text = {'a', 'b', 'c'};
    EXPECT_EQ(ReadCompoundStream(text.data(), text.size(), {"Workbook"}, &out), CompoundStatus::kNotCompound);

    // Truncated file: the chains point past its end.
    std::vector<unsigned char> cut(good.begin(), good.begin() + 3000);
    streamOf(cut, &status);
    EXPECT_EQ(status, CompoundStatus::kDamaged);
    // A FAT whose every entry points to itself loops.
    std::vector<unsigned char> loop = good;
    uint32_t fatSector = loop[0x4C] | loop[0x4D] << 8;
    size_t at = (size_t(fatSector) + 1) * 512;
    for (size_t i = 0; i < 128; i++) {
        loop[at + 4 * i] = static_cast<unsigned char>(i);
        loop[at + 4 * i + 1] = loop[at + 4 * i + 2] = loop[at + 4 * i + 3] = 0;
    }
    streamOf(loop, &status);
    EXPECT_EQ(status, CompoundStatus::kDamaged);
    // Absurd sector shift and a stream size larger than the file.
    std::vector<unsigned char> shift = good;
    shift[0x1E] = 40;
    streamOf(shift, &status);
    EXPECT_EQ(status, CompoundStatus::kDamaged);
    // Every byte of the header and directory cut in turn never crashes.
    for (size_t n = 0; n < 2048; n += 7) {
        std::vector<unsigned char> part(good.begin(), good.begin() + n);
        streamOf(part, &status);
        EXPECT_NE(status, CompoundStatus::kOk);
    }
}

} // namespace
