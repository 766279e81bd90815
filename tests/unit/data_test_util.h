// DataLayerTest: a fixture for the data layer's tests. It starts and ends
// each test with an empty table of databases (no default name, no change
// call-back, the host's prompts) and records every pop-up message as
// "Error: text" or "Warning: text".
#ifndef YV_TESTS_DATA_TEST_UTIL_H
#define YV_TESTS_DATA_TEST_UTIL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_internal.h"
#include "yvtextwin.h"

namespace yvtest {

class DataLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataLayerState();
        messages().clear();
        SetPopMessage(&DataLayerTest::onPop);
    }
    void TearDown() override
    {
        ResetDataLayerState();
        SetPopMessage(nullptr);
    }

    static std::vector<std::string> &messages()
    {
        static std::vector<std::string> list;
        return list;
    }

    // A database in the table with variables named by names (values all
    // missing), or null when it cannot be opened.
    static Database *openWith(const char *name, std::initializer_list<const char *> names)
    {
        Database *db = DbOpen(name, 0);
        if (db == nullptr)
            return nullptr;
        for (const char *n : names)
            IDbPutVar(db, n);
        return db;
    }

private:
    static void onPop(const char *title, const char *text)
    {
        messages().push_back(std::string(title ? title : "") + ": " + (text ? text : ""));
    }
};

} // namespace yvtest

#endif
