// The generated yvstd.h declares exactly what the package registrars register
// and the functions the compiler evaluates inline; the compiler, which takes
// its declaration lines whole, declares what reading them token by token does.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/compiler_internal.h"
#include "compiler/scanner_internal.h"
#include "host_capture.h"
#include "runtime/registry_internal.h"
#include "temp_dir.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvext.h"
#include "yvmain.h"
#include "yvruntime.h"
#include "yvsource.h"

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
    int registered = 0, inNamespaces = 0;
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
    // Names in a namespace ("gauss::") are the GAUSS dialect's, which its
    // front end declares.
    const char *registration = nullptr;
    int count = 0;
    for (int i = 0; YvLibFunctionAt(i, &registration, &count); ++i)
        inNamespaces += std::strstr(registration, "::") != nullptr;
    EXPECT_EQ(IYvLibFunctionCount(), registered + inNamespaces);
    for (const std::string &name : inlineNames) {
        bool found = false;
        for (const Declaration &d : declared)
            found = found || d.name == name;
        EXPECT_TRUE(found) << name << " is inline but not declared";
    }
    YvLibFreeFunctions();
}

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same text for the scanner read token by token: a comment after each
// "extern" keeps a line from being taken whole.
std::string TokenByToken(std::string text)
{
    for (size_t at = 0; (at = text.find("extern", at)) != std::string::npos; at += 6)
        text.insert(at + 6, "/**/");
    return text;
}

// Compiles the file main of dir and describes every symbol record (name,
// type word, count, signature), the p-code, then the messages and the error
// count. With trim, the declarations that the code does not use are trimmed
// first, as before a run, and a record without a name shows no signature.
std::string CompileAndDescribe(const std::string &main, bool trim = false)
{
    yvtest::HostCapture capture{yvtest::HostCapture::kNoPipes};
    YvScanResetForTests();
    YvOpenCode();
    std::string out;
    if (!YvOpenSourceFile(main.c_str()))
        return "cannot open " + main;
    const int errors = IYvParse();
    const int scanErrors = IYvScanExit();
    if (trim)
        YvParseDelUnusedExternals();
    for (int i = 0; i < YvGetSymTabCount(); ++i) {
        const YvSymbol &s = YvGetSymGloBase()[i];
        out += std::string(s.name ? s.name : "(none)") + " " + std::to_string(s.val.type);
        if ((s.val.type & YVT_MASK) == YVT_FUNCTION)
            out += " " + std::to_string(s.val.w1) + " [" + (s.val.sig && (s.name || !trim) ? s.val.sig : "") + "]";
        out += "\n";
    }
    int count = 0;
    const PcodeInstr *code = PYvGetPcode(&count);
    for (int i = 0; i < count; ++i)
        out += std::to_string(code[i].op) + " " + std::to_string(code[i].arg) + "\n";
    for (const std::string &m : capture.messages)
        out += m + "\n";
    out += "errors " + std::to_string(errors) + " " + std::to_string(scanErrors) + "\n";
    YvOpenSourceFile(nullptr);
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
    YvCloseCode();
    return out;
}

} // namespace

TEST(StdHeader, LinesTakenWholeDeclareWhatTokensDeclare)
{
    const std::string header = ReadFile(YV_TEST_BINARY_DIR "/include/yvstd.h");
    ASSERT_GT(header.size(), 1000u);
    struct Case {
        const char *before; // the main file's lines before the include
        std::string included;
        const char *after = ""; // and after it
        const char *body = "";  // main's statements
    };
    const Case cases[] = {
        // Earlier declarations that clash: a count, a qualifier, a variable
        // and a class of a built-in's name.
        {"extern meanc(a1, a2);\nextern sumc(a1);\ndecl ones;\nclass zeros { };\n", header},
        {"", header + header},
        {"namespace ns {\n", header + "}\n"},
        {"",
         "extern f(const a1, a2, ...);\nextern g();\n  extern\th(a1);\r\nextern k(const a1); extern k(const a1);\n"},
        {"", "extern f(const a2);\nextern g(const a01);\nextern h(const a1,const a2);\nextern k(const a1)\n;\n"},
        {"", "extern if(const a1);\nextern f(...);\nextern g(const a1, ...)\nextern \"lib\" h(const a1);\n"},
        {"", "extern f(const a1);\nextern f(const a1, const a2);\nextern f(a1);\nextern main(const a1);\n"},
        {"",
         "extern " + std::string(70, 'n') +
             "(const a1);\nextern _x1(const a1, const a2, const a3, const a4, "
             "const a5, const a6, const a7, const a8, const a9, const a10, ...);\n"},
        {"#define SKIP\n", "#ifdef SKIP\nextern f(const a1);\n#else\nextern g(const a1);\n#endif\n"},
        {"decl x = <1, 2>'\n", "extern f(const a1);\n"},
        {"", "extern f(const a1);"},
        // A program that calls some of the header's functions, defines one,
        // declares one again, and names one as a value and in a class.
        {"", header,
         "extern meanc(const a1);\nextern sumr(a1);\nsumc(const a1) { return 1; }\n"
         "class C { f(); };\nC::f() { return rows; }\n",
         "decl x = sumc(<1, 2>), f = columns;\nprintln(meanc(x), rows(x), f(x), sizeof(x));\n"},
        {"decl print;\n", header, "rows;\n", "decl cols = columns(1); println(cols);\n"},
        {"", "extern f(const a1);\nextern g(const a1);\n", "decl g;\n", "f(1); g = 2;\n"},
    };
    yvtest::TempDir dir;
    for (const Case &c : cases) {
        const std::string header = dir.path + "/h.h";
        const std::string main = dir.file(
            "main.yv",
            (std::string(c.before) + "#include \"" + header + "\"\n" + c.after + "main()\n{\n" + c.body + "}\n")
                .c_str());
        for (bool trim : {false, true}) {
            dir.file("h.h", c.included.c_str());
            const std::string whole = CompileAndDescribe(main, trim);
            dir.file("h.h", TokenByToken(c.included).c_str());
            const std::string tokens = CompileAndDescribe(main, trim);
            EXPECT_EQ(whole, tokens) << trim << c.before << c.included.substr(0, 200) << c.after << c.body;
        }
    }
}
