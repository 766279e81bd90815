// The generated yvstd.h declares exactly what the package registrars register
// and the functions the compiler evaluates inline.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "runtime/registry_internal.h"
#include "yvext.h"
#include "yvmain.h"
#include "yvruntime.h"

namespace {

struct Declaration {
    std::string name;
    int cArgs; // k, or -k when more are allowed
};

// The declarations of the header, one per line; fails the test on a line
// that is neither a declaration nor part of the frame.
std::vector<Declaration> ReadHeader()
{
    std::ifstream in(YV_TEST_BINARY_DIR "/include/yvstd.h");
    EXPECT_TRUE(in.good());
    const std::regex decl(R"(extern ([A-Za-z_][A-Za-z0-9_:]*)\((.*)\);)");
    std::vector<Declaration> out;
    std::string line;
    bool inComment = false;
    while (std::getline(in, line)) {
        if (inComment || line.rfind("/*", 0) == 0) {
            inComment = line.find("*/") == std::string::npos;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::smatch m;
        if (!std::regex_match(line, m, decl)) {
            ADD_FAILURE() << "not a declaration: " << line;
            continue;
        }
        // Parameters "const a1, const a2, ..." in order.
        std::string params = m[2], expected;
        int k = 0;
        bool more = false;
        while (expected.size() < params.size()) {
            std::string next = (k ? ", " : "") + std::string("const a") + std::to_string(k + 1);
            if (params.compare(expected.size(), next.size(), next) == 0) {
                expected += next;
                ++k;
                continue;
            }
            expected += k ? ", ..." : "...";
            more = true;
            break;
        }
        EXPECT_EQ(params, expected) << line;
        out.push_back({m[1], more ? -k : k});
    }
    return out;
}

} // namespace

TEST(StdHeader, DeclaresExactlyTheRegistryAndTheInlineFunctions)
{
    std::vector<Declaration> declared = ReadHeader();
    ASSERT_FALSE(declared.empty());
    for (size_t i = 1; i < declared.size(); ++i)
        EXPECT_LT(declared[i - 1].name, declared[i].name) << "sorted, each name once";

    std::set<std::string> inlineNames;
    for (int i = 0; const char *name = SInlineName(i); ++i)
        inlineNames.insert(name);
    EXPECT_EQ(inlineNames.size(), 22u);

    // Start-up registers the packages, as for the program that wrote the header.
    YvLibFreeFunctions();
    YvMainInit();
    int registered = 0;
    for (const Declaration &d : declared) {
        int cArgs = 0;
        const char *registration = nullptr;
        if (!YvLibFindFunction(d.name.c_str(), nullptr, &cArgs, &registration)) {
            if (inlineNames.count(d.name))
                EXPECT_EQ(d.cArgs, 1) << d.name << " takes one argument";
            else
                ADD_FAILURE() << d.name << " is declared but neither registered nor inline";
            continue;
        }
        ++registered;
        EXPECT_EQ(cArgs, d.cArgs) << d.name;
        int k = cArgs < 0 ? -cArgs : cArgs;
        EXPECT_EQ(std::string(registration), std::string(k, 'c') + "$" + d.name);
    }
    // GAUSS-dialect names ("gauss::...") are left to that dialect.
    int dialect = 0;
    const char *reg = nullptr;
    int count = 0;
    for (int i = 0; YvLibFunctionAt(i, &reg, &count); ++i)
        dialect += std::string(reg).find("::") != std::string::npos ? 1 : 0;
    EXPECT_EQ(IYvLibFunctionCount() - dialect, registered);
    for (const std::string &name : inlineNames) {
        bool found = false;
        for (const Declaration &d : declared)
            found = found || d.name == name;
        EXPECT_TRUE(found) << name << " is inline but not declared";
    }
    YvLibFreeFunctions();
}
