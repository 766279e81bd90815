// ObjectUnitTest: a fresh code unit and a temporary directory for the
// object files a test writes and loads; both are let go afterwards. With
// the byte helpers of such tests.
#ifndef YV_TESTS_OBJECT_UNIT_TEST_H
#define YV_TESTS_OBJECT_UNIT_TEST_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "host_capture.h"
#include "yvcode.h"
#include "yvobject.h"
#include "yvvalue.h"

namespace yvtest {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string &path, const Bytes &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The unit frees symbol names but leaves their values to their owners.
inline void FreeSymbolValues()
{
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
}

// Lets go of the open unit's values and opens a fresh unit.
inline void Reopen()
{
    FreeSymbolValues();
    YvOpenCode();
}

class ObjectUnitTest : public ::testing::Test {
protected:
    // dirPrefix: the start of the temporary directory's name under /tmp.
    explicit ObjectUnitTest(const char *dirPrefix) : dirPrefix_(dirPrefix) { }

    void SetUp() override
    {
        YvParseStateReset();
        YvSetSymbolSize(YV_SYMBOL_SIZE_DEFAULT);
        YvOpenCode();
        std::string pattern = "/tmp/" + dirPrefix_ + "XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        FreeSymbolValues();
        YvCloseCode();
        YvParseStateReset();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    std::string Path(const char *name) const { return dir_ + "/" + name; }

    int Load(const std::string &path)
    {
        FILE *f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        return f ? IYvLoadObjectFile(f, path.c_str()) : -1;
    }

    std::string LastMessage() const { return capture_.messages.empty() ? "" : capture_.messages.back(); }

    HostCapture capture_{HostCapture::kNoPipes};
    std::string dir_;

private:
    std::string dirPrefix_;
};

} // namespace yvtest

#endif
