// ".xls" files loaded through the spreadsheet handler table and the load
// driver: names, quarterly dates, date and choice variables, and the
// messages of files that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "data_file_test_util.h"
#include "yvtime.h"

namespace {

using Names = std::vector<std::string>;

class SheetLoad : public yvtest::DataFileTest {
protected:
    static std::string fixture(const std::string &name) { return std::string(YV_TEST_DATA_DIR) + "/sheets/" + name; }
};

TEST_F(SheetLoad, QuarterlyWorkbookWithDateAndTextColumns)
{
    int type = 0;
    Database *db = DbQuickLoadData(fixture("quarterly.xls").c_str(), nullptr, nullptr, &type, 1);
    ASSERT_NE(db, nullptr) << (messages().empty() ? "" : messages().front());
    EXPECT_EQ(type, DATA_XLS);
    EXPECT_EQ(db->sample.year1, 1990);
    EXPECT_EQ(db->sample.period1, 1);
    EXPECT_EQ(db->sample.year2, 1991);
    EXPECT_EQ(db->sample.period2, 4);
    EXPECT_EQ(db->sample.frequency, 4);
    ASSERT_EQ(db->cVar, 4);
    ASSERT_EQ(db->cT, 8);
    const char *names[] = {"A", "B", "Day", "Town"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(db->asVarNames[i], names[i]);
    EXPECT_EQ(db->aVarType[2].iKind, DB_VAR_DATE);
    ASSERT_EQ(db->aVarType[3].iKind, DB_VAR_CHOICE);
    ASSERT_EQ(db->aVarType[3].cChoices, 2);
    EXPECT_STREQ(db->aVarType[3].asChoices[0], "Oslo");
    EXPECT_STREQ(db->aVarType[3].asChoices[1], "Z\xc3\xbcrich");
    for (int t = 0; t < 8; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db->mData[0][t], t + 0.5);
        EXPECT_EQ(db->mData[1][t], -t);
        EXPECT_EQ(db->mData[2][t], GetJulianDay(1990 + t / 4, 3 * (t % 4) + 1, 1));
        EXPECT_EQ(db->mData[3][t], t % 2);
    }
}

TEST_F(SheetLoad, UnreadableFilesGiveTheirMessage)
{
    std::ifstream in(fixture("biff5.xls"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        std::string content;
        const char *message;
    } cases[] = {
        {"a,b\n1,2\n", "Error: Invalid .XLS file"},
        {bytes.substr(0, 1000), "Error: Damaged compound file in the .XLS file"},
        {std::string("\x09\x00\x04\x00\x02\x00\x10\x00\x03\x00\x0f\x00\x01", 13),
         "Error: Error reading .XLS/.WKS file"},
    };
    for (const auto &c : cases) {
        write("bad.xls", c.content);
        messages().clear();
        int type = 0;
        EXPECT_EQ(DbQuickLoadData(path("bad.xls").c_str(), nullptr, nullptr, &type, 1), nullptr);
        EXPECT_EQ(messages(), (Names{c.message}));
    }
}

} // namespace
