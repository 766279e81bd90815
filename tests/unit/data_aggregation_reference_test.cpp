// Aggregation over time against references computed with an independent
// calendar (tests/data/data_layer/make_reference.py): weekly data to months
// with day weights and to 28-day periods, working days to weeks, 28-day
// periods, months and quarters, by every method.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data_test_util.h"
#include "yvsort.h"

using yvtest::DataLayerTest;

namespace {

// Splits at every comma, with no treatment of quotes. An empty field after a final comma is not
// returned, so "a," gives one field; callers check the count.
std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        out.push_back(field);
    return out;
}

// A file that cannot be opened gives an empty list and no error, which the callers have to notice
// themselves.
std::vector<std::string> lines(const char *file)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/data_layer/" + file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(line);
    return out;
}

// A dated database of the dates and values in the file, read through the
// data layer's own scanner.
Database *load(const char *name)
{
    const std::vector<std::string> rows = lines((std::string(name) + ".csv").c_str());
    Database *db = DbOpen(name, 0);
    if (db == nullptr || rows.empty())
        return nullptr;
    // One observation per row. The loop below indexes rows by t up to cT, so the sample must not
    // be longer than the file.
    const SampleRecord s{1, 1, static_cast<int>(rows.size()), 1, 1};
    DbSetSample(db, &s);
    IDbPutVar(db, "Date");
    IDbPutVar(db, "X");
    DbSetVarType(db, 0, DB_VAR_DATE, nullptr, 0);
    for (int t = 0; t < db->cT; ++t) {
        const std::vector<std::string> f = fields(rows[t]);
        double x;
        if (f.size() != 2 || !Str2Dbl(&x, f[0].c_str()))
            return nullptr;
        db->mData[0][t] = x;
        Str2Dbl(&x, f[1].c_str());
        db->mData[1][t] = x;
    }
    return db;
}

} // namespace

class DataAggregationReference : public DataLayerTest { };

// Reads all references first, grouped by source, steps and method, then runs each aggregation once
// and compares it value by value.
TEST_F(DataAggregationReference, EveryLevelAndMethod)
{
    // (source, steps, method) -> index -> value
    std::map<std::tuple<std::string, int, int>, std::map<int, std::string>> expected;
    for (const std::string &line : lines("reference.csv")) {
        const std::vector<std::string> f = fields(line);
        ASSERT_EQ(f.size(), 5u) << line;
        // Kept as text because "nan" stands for an expected missing value.
        expected[{f[0], std::stoi(f[1]), std::stoi(f[2])}][std::stoi(f[3])] = f[4];
    }
    // Guards against a missing or shortened reference file, with which the loop below would pass
    // while checking little or nothing.
    ASSERT_EQ(expected.size(), 36u);
    for (const auto &[what, values] : expected) {
        const auto &[source, steps, method] = what;
        Database *src = load(source.c_str());
        ASSERT_NE(src, nullptr) << source;
        ASSERT_TRUE(FDbIsDated(src));
        Database *dst = DbOpen("dst", 0);
        ASSERT_EQ(FDbAggregateTime(src, dst, steps, method), 1) << source << " " << steps << " " << method;
        // The aggregated X is the last variable of the result, as it is in the source.
        const int x = dst->cVar - 1;
        EXPECT_EQ(dst->cT, static_cast<int>(values.size())) << source << " " << steps;
        for (const auto &[index, text] : values) {
            // Stops before reading past the end of a result that came out too short.
            ASSERT_LT(index, dst->cT);
            const double got = dst->mData[x][index];
            const std::string where = source + " steps " + std::to_string(steps) + " method " + std::to_string(method) +
                " at " + std::to_string(index);
            if (text == "nan") {
                EXPECT_TRUE(IsDbMissing(got)) << where;
            } else {
                const double want = std::stod(text);
                // Relative for values above 1 and absolute below: 250 may be off by 2.5e-11, 0.5
                // by 1e-13.
                EXPECT_NEAR(got, want, 1e-13 * std::max(1.0, std::fabs(want))) << where;
            }
        }
        // Both must go before the next round, since DbOpen refuses a name that is still open.
        DbClose(dst);
        DbClose(src);
    }
}
