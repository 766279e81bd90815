// DataFileTest: the data layer's test fixture with a scratch directory for
// the files a test writes, and helpers to write, read and name them.
#ifndef YV_TESTS_DATA_FILE_TEST_UTIL_H
#define YV_TESTS_DATA_FILE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/datafile_internal.h"
#include "data_test_util.h"
#include "yvdatafile.h"
#include "yvsort.h"

namespace yvtest {

// The bytes of the file at path into *bytes; false when it cannot be opened.
inline bool readFileBytes(const std::string &path, std::string *bytes)
{
    bytes->clear();
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes->push_back(static_cast<char>(c));
    std::fclose(f);
    return true;
}

// The names (hidden ones too) and bytes of the files of a folder.
inline std::map<std::string, std::string> folderBytes(const std::string &dir)
{
    std::map<std::string, std::string> files;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return files;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string bytes;
        readFileBytes(dir + "/" + name, &bytes);
        files[name] = bytes;
    }
    closedir(d);
    return files;
}

class DataFileTest : public DataLayerTest {
protected:
    void SetUp() override
    {
        DataLayerTest::SetUp();
        char pattern[] = "/tmp/yv-datafile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SetOffendMissing(0);
        SetDbLoadDataCheckMode(0);
        SetXLS();
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        DataLayerTest::TearDown();
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    void write(const std::string &name, const std::string &bytes) const
    {
        FILE *f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string read(const std::string &name) const
    {
        std::string bytes;
        return readFileBytes(path(name), &bytes) ? bytes : "(missing)";
    }

    bool exists(const std::string &name) const { return access(path(name).c_str(), F_OK) == 0; }

    static std::string fixture(const std::string &name) { return std::string(YV_TEST_DATA_DIR) + "/datafiles/" + name; }

    // A database ("db", or a generated name when that is taken) with the
    // given sample and variables filled by value(i, t).
    static Database *makeDb(const SampleRecord &sample, std::vector<const char *> names, double (*value)(int, int))
    {
        Database *db = DbLocate("db", 0) ? DbOpen(nullptr, 0) : DbOpen("db", 0);
        DbSetSample(db, &sample);
        for (const char *n : names)
            IDbPutVar(db, n);
        for (int i = 0; i < db->cVar; ++i)
            for (int t = 0; t < db->cT; ++t)
                db->mData[i][t] = value(i, t);
        DbDiscardEdits(db);
        return db;
    }

    // Little-endian bytes of an int32.
    static std::string le32(unsigned v)
    {
        std::string s;
        for (int b = 0; b < 4; ++b)
            s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
        return s;
    }
    static std::string be32(unsigned v)
    {
        std::string s;
        for (int b = 3; b >= 0; --b)
            s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
        return s;
    }

    // Row 65536 does not fit a 16-bit row field: saving 70000 observations
    // as file (of the given kind, whose extension the warning names in
    // upper case) drops the rows past 65535 with a warning instead of
    // wrapping them onto the names row.
    void ExpectRowsPastTheFieldDropped(const std::string &file, int kind, const std::string &extension)
    {
        Database *db = makeDb(SampleRecord{1, 1, 70000, 1, 1}, {"X"}, [](int, int t) { return double(t); });
        messages().clear();
        ASSERT_EQ(IQuickSaveData(db, path(file).c_str(), 0), kind);
        EXPECT_EQ(
            messages(),
            (std::vector<std::string>{"Warning: Truncated number of observations (maximum is 65536)",
                                      "Warning: Truncated ." + extension + " file: rows and columns end at 65535"}));
        int type = 0;
        Database *back = DbQuickLoadData(path(file).c_str(), nullptr, nullptr, &type, 1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(type, kind);
        EXPECT_STREQ(back->asVarNames[0], "X");
        ASSERT_EQ(back->cT, 65535);
        EXPECT_EQ(back->mData[0][0], 0);
        EXPECT_EQ(back->mData[0][65534], 65534);
    }

    std::string dir_;
};

// DataFileTest for one spreadsheet kind: the files of tests/data/sheets by
// name, and loading that checks the kind a file was read as.
template <int Kind>
class SheetFileTest : public DataFileTest {
protected:
    static std::string sheets(const std::string &name) { return std::string(YV_TEST_DATA_DIR) + "/sheets/" + name; }
    Database *load(const std::string &file)
    {
        int type = 0;
        Database *db = DbQuickLoadData(file.c_str(), nullptr, nullptr, &type, 1);
        if (db != nullptr) {
            EXPECT_EQ(type, Kind);
        }
        return db;
    }
};

// DataFileTest whose scratch folder is a memory file system where one can be
// mounted (as root): it keeps tests that sync many times fast.
class MemoryFolderTest : public DataFileTest {
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        if (geteuid() == 0 && mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=8m,mode=0700") == 0)
            mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            umount2(dir_.c_str(), MNT_DETACH);
        DataFileTest::TearDown();
    }
    bool mounted_ = false;
};

} // namespace yvtest

#endif
