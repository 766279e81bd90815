// Reference values of the numerical tests, read from files under
// YV_TEST_DATA_DIR that scripts beside them compute.
//
// Block files hold blocks of "name rows cols" followed by rows * cols
// numbers, row by row:
//
//   const std::vector<double> &Ref(const std::string &name)
//   {
//       static const auto blocks = yvtest::ReadRefBlocks("smoothers/reference.txt");
//       return yvtest::RefValues(blocks, name);
//   }
//
// Line files hold one case a line, fields apart by blanks or commas.
#ifndef YV_TESTS_REFERENCE_DATA_H
#define YV_TESTS_REFERENCE_DATA_H

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace yvtest {

// One block of a block file: rows by cols numbers, row by row.
struct RefBlock {
    int rows = 0;
    int cols = 0;
    std::vector<double> values;
};

// The blocks of YV_TEST_DATA_DIR/path by name.
inline std::map<std::string, RefBlock> ReadRefBlocks(const std::string &path)
{
    std::map<std::string, RefBlock> blocks;
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/" + path);
    std::string key;
    int r, c;
    while (in >> key >> r >> c) {
        RefBlock &b = blocks[key];
        b.rows = r;
        b.cols = c;
        b.values.resize(static_cast<size_t>(r) * c);
        for (double &x : b.values)
            in >> x;
    }
    return blocks;
}

// The block called name; a test failure and fallback when there is none.
template <class Block>
const Block &FindRefBlock(const std::map<std::string, Block> &blocks, const std::string &name, const Block &fallback)
{
    auto it = blocks.find(name);
    if (it == blocks.end()) {
        ADD_FAILURE() << "no reference block " << name;
        return fallback;
    }
    return it->second;
}

// The numbers of the block called name; 64 zeros when there is none, so
// that a test indexing them fails without reading past the end.
inline const std::vector<double> &RefValues(const std::map<std::string, RefBlock> &blocks, const std::string &name)
{
    static const RefBlock empty{8, 8, std::vector<double>(64, 0.0)};
    return FindRefBlock(blocks, name, empty).values;
}

// The lines of YV_TEST_DATA_DIR/path with every comma made a blank, ready
// to be read field by field; a test failure when the file is missing.
inline std::vector<std::string> ReferenceLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/" + path);
    EXPECT_TRUE(in) << path << " missing";
    std::string line;
    while (std::getline(in, line)) {
        for (char &ch : line)
            if (ch == ',')
                ch = ' ';
        lines.push_back(line);
    }
    return lines;
}

} // namespace yvtest

#endif
