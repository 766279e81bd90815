// Variable names: lag suffixes, prefixes, cleaning and default names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "yvdata.h"

namespace {

// Works on a local copy, and the returned pointer becomes a string before that copy goes away.
std::string setLag(const char *name, int k)
{
    char buf[YV_NAME_BUFFER_SIZE];
    std::snprintf(buf, sizeof buf, "%s", name);
    return SSetNameLag(buf, k);
}

std::string prefixed(const char *name, const char *prefix)
{
    char buf[YV_NAME_BUFFER_SIZE];
    std::snprintf(buf, sizeof buf, "%s", name);
    return SNamePrefix(buf, prefix);
}

std::string defaultName(const char *expr)
{
    char buf[YV_NAME_BUFFER_SIZE];
    // Leaves no terminator in the buffer, so the cases that expect an empty name pass only if the
    // function writes one itself.
    std::memset(buf, 'x', sizeof buf);
    return SGetDefaultNameFromExpr(buf, expr);
}

} // namespace

TEST(DataNames, LagSuffixes)
{
    struct Case {
        const char *name;
        int lag;
    };
    // A lag is a last underscore, an optional minus and digits up to the end of the name. Five
    // digits are not taken as a lag, four are. The part before the underscore may be empty, as in
    // _5.
    const Case cases[] = {{"CONS_1", 1},    {"CONS_-2", -2}, {"CONS_12345", 0}, {"X1", 0}, {"_5", 5},
                          {"A_1234", 1234}, {"A_", 0},       {"A_-", 0},        {"_", 0},  {"", 0},
                          {"A__3", 3},      {"A-_3", 3},     {"A_3x", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(IGetNameLag(c.name), c.lag) << c.name;

    struct Set {
        const char *name;
        int k;
        const char *result;
    };
    // The given lag is added to the one already in the name: 2 - 5 = -3, and 1 - 1 = 0 removes the
    // suffix. As 12345 is no lag, it stays and a suffix follows it.
    const Set sets[] = {{"CONS_1", -1, "CONS"},
                        {"CONS", 2, "CONS_2"},
                        {"CONS", 0, "CONS"},
                        {"CONS_2", -5, "CONS_-3"},
                        {"CONS_12345", 1, "CONS_12345_1"}};
    for (const Set &s : sets)
        EXPECT_EQ(setLag(s.name, s.k), s.result) << s.name;
    // A long name gets its suffix at position 60.
    const std::string longName(64, 'A');
    EXPECT_EQ(setLag(longName.c_str(), 3), std::string(60, 'A') + "_3");
    // Sixty letters and a suffix of 12 characters make 72, so a lagged name can be longer than the
    // 64 characters that names are cut to elsewhere.
    EXPECT_EQ(setLag(longName.c_str(), -2147483647), std::string(60, 'A') + "_-2147483647");
}

TEST(DataNames, PrefixesCleaningAndIdentifiers)
{
    EXPECT_EQ(prefixed("CONS_1", "L"), "LCONS_1");
    EXPECT_EQ(prefixed("CONS", "D4"), "D4CONS");
    EXPECT_EQ(prefixed(std::string(64, 'B').c_str(), "L10"), "L10" + std::string(61, 'B'));
    // The lag survives the cut: prefix and letters together are held to 60 characters, 2 + 58, and
    // the suffix follows.
    EXPECT_EQ(prefixed((std::string(62, 'B') + "_1").c_str(), "DL"), "DL" + std::string(58, 'B') + "_1");

    // Larger than a name needs, so that all 80 letters below reach SNameToken and the cut to 64 is
    // its own.
    char buf[YV_NAME_BUFFER_SIZE + 40];
    std::snprintf(buf, sizeof buf, "  \tmy\"name\t\n");
    // Outer white space goes and the inner quote becomes an underscore; in the next case the two
    // bytes outside printable ASCII are dropped.
    EXPECT_STREQ(SNameToken(buf), "my_name");
    std::snprintf(buf, sizeof buf, "ab\xe9\x01");
    EXPECT_STREQ(SNameToken(buf), "ab");
    std::snprintf(buf, sizeof buf, "%s", std::string(80, 'C').c_str());
    EXPECT_EQ(std::string(SNameToken(buf)), std::string(64, 'C'));
    EXPECT_EQ(SNameToken(nullptr), nullptr);

    struct Case {
        const char *text;
        int result;
    };
    const Case cases[] = {{"x", 1}, {"_a1", 1}, {"A_b_2", 1}, {"", 0}, {"1a", 0}, {"a b", 0}, {"a-b", 0}, {"\xe9", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FIsIdentifier(c.text), c.result) << c.text;
}

TEST(DataNames, DefaultNamesOfExpressions)
{
    struct Case {
        const char *expr;
        const char *name;
    };
    // Some functions have short prefixes (log is L, exp is E); others put their own name in front,
    // as sqrt does. An order of 1 is left out of the D prefix. Lags add up, so lag(CONS_1, 2) is
    // CONS_3, and a lag without a number counts as 1. In a quoted name the prefix goes inside the
    // quotes, and a missing closing quote is supplied.
    const Case cases[] = {
        {"log(CONS)", "LCONS"},
        {"log10(CONS)", "L10CONS"},
        {"exp(X)", "EX"},
        {"dlog(X)", "DLX"},
        {"diff(CONS, 4)", "D4CONS"},
        {"diff(CONS)", "DCONS"},
        {"diff(CONS,1)", "DCONS"},
        {"lag(CONS, 1)", "CONS_1"},
        {"lag(CONS_1, 2)", "CONS_3"},
        {"lag(CONS)", "CONS_1"},
        {"lag(CONS,-1)", "CONS_-1"},
        {"sqrt(CONS)", "sqrtCONS"},
        {" pow ( Y )", "powY"},
        {"(Z)", "Z"},
        {"log(\"my var\")", "\"Lmy var\""},
        {"log(CONS_2)", "LCONS_2"},
        {"log()", ""},
        {"log", ""},
        {"", ""},
        {"log(\"unclosed", "\"Lunclosed\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultName(c.expr), c.name) << c.expr;
    // Long arguments are cut to a name before they are copied, and a quoted
    // name keeps its quotes within the buffer.
    const std::string longArg = "log(" + std::string(200, 'Q') + ")";
    // One character of prefix and 63 of the argument make the full 64.
    EXPECT_EQ(defaultName(longArg.c_str()), "L" + std::string(63, 'Q'));
    const std::string longQuoted = "lag(\"" + std::string(200, 'Q') + "\", 3)";
    const std::string name = defaultName(longQuoted.c_str());
    // Strictly less, because the terminator needs a place too. The exact text is left open; what
    // counts is that the cut keeps both quotes.
    EXPECT_LT(name.size(), static_cast<size_t>(YV_NAME_BUFFER_SIZE));
    EXPECT_EQ(name.front(), '"');
    EXPECT_EQ(name.back(), '"');
}
