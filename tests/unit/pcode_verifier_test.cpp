// The p-code verifier: everything the compiler makes passes it, and object
// files with one field changed are refused with a link error and leave the
// code unit as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/matrix_cache_internal.h"
#include "compiler/compiler_internal.h"
#include "compiler/object_internal.h"
#include "compiler/scanner_internal.h"
#include "driver/driver_internal.h"
#include "host_capture.h"
#include "numerics/kernel_slots.h"
#include "object_unit_test.h"
#include "yvcompile.h"
#include "yvmain.h"
#include "yvobject.h"
#include "yvscan.h"
#include "yvsource.h"
#include "yvtokens.h"

namespace {

namespace fs = std::filesystem;
using yvtest::Bytes;
using yvtest::ReadFile;
using yvtest::WriteFile;

class Verifier : public yvtest::ObjectUnitTest {
protected:
    Verifier() : ObjectUnitTest("yv_verifier_") { }
};

// The include and link switches of a program test's argument file, with
// include folders made absolute.
std::vector<std::string> LinkSwitches(const fs::path &program)
{
    std::vector<std::string> out;
    fs::path args = program;
    args.replace_extension(".args");
    std::ifstream in(args);
    std::string word;
    while (in >> word) {
        if (word.rfind("-i", 0) == 0 && word.find('@') == std::string::npos)
            out.push_back("-i" + fs::absolute(program.parent_path() / word.substr(2)).lexically_normal().string());
        else if (word.rfind("-l", 0) == 0)
            out.push_back(word);
    }
    return out;
}

} // namespace

// Every program test and example, compiled with its imports into an object
// file and read back, passes the verifier: those of the GAUSS dialect too.
// The programs are dealt to four shards so that each stays well inside the
// test time limit of the sanitizer build.
class VerifierShard : public Verifier, public ::testing::WithParamInterface<int> { };

constexpr int kVerifierShards = 4;

TEST_P(VerifierShard, EveryCompiledProgramPasses)
{
    const fs::path source = fs::path(YV_TEST_DATA_DIR).parent_path().parent_path();
    std::vector<fs::path> all;
    for (const char *folder : {"tests/programs", "examples"})
        for (const auto &e : fs::recursive_directory_iterator(source / folder))
            if (e.path().extension() == ".yv" || e.path().extension() == ".g")
                all.push_back(e.path());
    ASSERT_GT(all.size(), 50u);
    std::sort(all.begin(), all.end());
    std::vector<fs::path> programs;
    for (size_t i = static_cast<size_t>(GetParam()); i < all.size(); i += kVerifierShards)
        programs.push_back(all[i]);

    const std::string yv = std::string(YV_TEST_BINARY_DIR) + "/bin/yv";
    int verified = 0;
    // Plain, and in debugging mode with the names of locals.
    for (const char *mode : {"-b", "-d"})
        for (const fs::path &program : programs) {
            const std::string object = Path("unit.yvo");
            fs::remove(object);
            // The console program writes the object file into its folder.
            std::string command = "cd '" + dir_ + "' && '" + yv + "' -b " + mode +
                (program.extension() == ".g" ? " -g" : "") + " -cl '-i" + program.parent_path().string() + "'";
            for (const std::string &w : LinkSwitches(program))
                command += " '" + w + "'";
            command += " '" + program.string() + "' >/dev/null 2>&1; mv -f '" + program.stem().string() + ".yvo' '" +
                object + "' 2>/dev/null";
            ASSERT_NE(std::system(command.c_str()), -1);
            if (!fs::exists(object))
                continue; // a program that stops at a compile error on purpose
            yvtest::Reopen();
            capture_.messages.clear();
            EXPECT_EQ(Load(object), 0) << program << ": " << LastMessage();
            int count = 0;
            PYvGetPcode(&count);
            EXPECT_EQ(IObjVerifyPcode(0, count), -1) << program;
            ++verified;
        }
    // Every program that is to run without an error compiles (a program with
    // a .status file may stop at a compile error on purpose), but for the few
    // that need a test library (none today; two a shard are allowed).
    int meantToRun = 0;
    for (const fs::path &program : programs)
        meantToRun += !fs::exists(fs::path(program).replace_extension(".status"));
    EXPECT_GE(verified, 2 * (meantToRun - 2));
}

INSTANTIATE_TEST_SUITE_P(Programs, VerifierShard, ::testing::Range(0, kVerifierShards));

namespace {

// A unit with a class, member calls by index and by name, a function with
// an argument and a local, a loop, a global matrix and a delete.
const char *const kUnit = "class Shape {\n"
                          "    decl m_side;\n"
                          "    Shape(const side);\n"
                          "    Area();\n"
                          "};\n"
                          "Shape::Shape(const side) { m_side = side; }\n"
                          "Shape::Area() { return m_side * m_side; }\n"
                          "twice(x) { decl y = 2 * x; return y; }\n"
                          "decl g_matrix = <1, 2; 3, 4>;\n"
                          "main() {\n"
                          "    decl s = new Shape(3), i, total = 0;\n"
                          "    for (i = 0; i < 3; ++i)\n"
                          "        total += twice(i) + s.Area() + g_matrix[0][1];\n"
                          "    delete s;\n"
                          "    return total;\n"
                          "}\n";

size_t Find(const Bytes &bytes, const Bytes &part)
{
    auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

// A text as the file holds it: its length, its bytes and a zero.
Bytes Encoded(const char *text)
{
    Bytes b;
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(n >> (8 * i)));
    b.insert(b.end(), text, text + n + 1);
    return b;
}

int32_t GetInt(const Bytes &b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}

void PutInt(Bytes *b, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + static_cast<size_t>(i)] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}

// Where instruction k of the file starts: its opcode byte, then its operand.
size_t InstructionAt(const Bytes &b, int k)
{
    size_t tag = Find(b, Encoded("$yv$pcode"));
    return tag + Encoded("$yv$pcode").size() + 4 + 5 * static_cast<size_t>(k);
}

// Where the type word of the symbol or member named name lies.
size_t TypeWordOf(const Bytes &b, const char *name)
{
    size_t symbols = Find(b, Encoded("$yv$symbols"));
    Bytes bytes(b.begin() + static_cast<long>(symbols), b.end());
    return symbols + Find(bytes, Encoded(name)) + Encoded(name).size();
}

} // namespace

class DamagedObject : public Verifier {
protected:
    Bytes Compile()
    {
        // Without line markers, so that the instructions stand where the
        // cases expect them.
        YvScanResetForTests();
        YvParseOptimization(1);
        YvParseSetLineno(0);
        yvtest::Reopen();
        YvOpenSourceText(kUnit);
        EXPECT_EQ(IYvParse(), 0) << LastMessage();
        YvOpenSourceFile(nullptr);
        IYvScanExit();
        YvParseSetLineno(1);
        EXPECT_EQ(IYvWriteObjectFile(Path("unit.yvo").c_str()), YV_OBJECT_WRITTEN);
        Bytes b = ReadFile(Path("unit.yvo"));
        yvtest::Reopen();
        return b;
    }

    // Loads the bytes into a unit holding one symbol; the message when it
    // is refused, checking that nothing of it stayed.
    std::string Refused(const Bytes &bytes)
    {
        yvtest::Reopen();
        symAdd(0, "pre", YVT_INT | YVF_GLOBAL);
        const int symbols = YvGetSymTabCount(), code = iPcodeCount(), literals = YvGetLitStackCount();
        WriteFile(Path("in.yvo"), bytes);
        capture_.messages.clear();
        if (Load(Path("in.yvo")) == 0)
            return "loaded";
        EXPECT_EQ(YvGetSymTabCount(), symbols);
        EXPECT_EQ(iPcodeCount(), code);
        EXPECT_EQ(YvGetLitStackCount(), literals);
        return LastMessage();
    }
};

TEST_F(DamagedObject, TheUnitItselfLoads)
{
    Bytes good = Compile();
    EXPECT_EQ(Refused(good), "loaded");
    // Where the cases below expect them.
    EXPECT_EQ(good[InstructionAt(good, 27)], YVOP_ELF); // main
    EXPECT_EQ(good[InstructionAt(good, 35)], YVOP_CAM); // new Shape(3)
    EXPECT_EQ(good[InstructionAt(good, 61)], YVOP_CAM); // s.Area()
    EXPECT_EQ(good[InstructionAt(good, 80)], YVOP_OPR); // delete s
    EXPECT_EQ(GetInt(good, TypeWordOf(good, "twice")), 0x106);
}

// One changed instruction: each would read or write outside the frame, the
// stack, the tables or the code, or call through what is not a class.
TEST_F(DamagedObject, ChangedInstructionsAreRefused)
{
    const Bytes good = Compile();
    ASSERT_EQ(good[InstructionAt(good, 2)], YVOP_ELF);
    const std::string invalid = "Link error: '" + Path("in.yvo") + "' invalid p-code";
    struct Case {
        int at;
        int op; // -1: unchanged
        int32_t arg;
        const char *what;
    } cases[] = {
        {4, -1, 3, "argument beyond the constructor's three"},
        {21, -1, -1, "negative argument"},
        {24, -1, 1, "local beyond the function's one"},
        {23, -1, 7, "store into a local beyond the frame"},
        {56, -1, 9, "call with more arguments than the stack holds"},
        {56, -1, -1, "call with a negative count"},
        {35, -1, 4, "member call with more arguments than the stack holds"},
        {31, -1, 2, "member index beyond the class's functions"},
        {33, -1, 2, "member call through a matrix as its class"},
        {59, YVOP_LTI, 1, "member index with no class loaded"},
        {30, -1, 2, "new of what is not a class"},
        {37, YVOP_STO, 1, "store into a function"},
        {46, -1, 9, "jump into another function"},
        {47, -1, 0, "jump outside every function"},
        {73, -1, 44, "jump to a point of another stack depth"},
        {8, YVOP_NOP, 0, "falling into the next function"},
        {29, YVOP_POP, 0, "pop below the temporaries"},
        {20, YVOP_INT, 2, "locals pushed within a body"},
        {66, YVOP_DUP, 9, "copies of more slots than there are"},
        {76, YVOP_OPR, YVTK_DESTRUCT, "destructor look-up on too few slots"},
        {63, YVOP_LIP, 0, "return address"},
        {84, -1, INT32_MIN, "return of neither a value, 0 nor null"},
        {35, YVOP_LIT, 1, "a literal made to own its storage as a new object"},
        {60, YVOP_XMV, 0, "element moved out of a literal"},
        {29, YVOP_UND, 1, "undo log given what no store of a variable follows"},
        {29, YVOP_UND, 0, "undo log of nothing"},
        {38, YVOP_FNI, 999, "unknown inline function"},
        {12, YVOP_NTP, 9, "unknown kind of new value"},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        size_t at = InstructionAt(bad, c.at);
        if (c.op >= 0)
            bad[at] = static_cast<unsigned char>(c.op);
        PutInt(&bad, at + 1, c.arg);
        EXPECT_EQ(Refused(bad), invalid) << c.what;
    }
    Bytes unknown = good;
    unknown[InstructionAt(unknown, 40)] = 200;
    EXPECT_EQ(Refused(unknown), "Link error: file error");
}

// A GAUSS subroutine returns only to where a LIP of its own function
// points, through the slot that LIP wrote, and sees nothing below it.
TEST_F(DamagedObject, ChangedSubroutineJumpsAreRefused)
{
    const fs::path program = fs::path(YV_TEST_DATA_DIR).parent_path().parent_path() / "tests/programs/gauss/gosub.g";
    const std::string yv = std::string(YV_TEST_BINARY_DIR) + "/bin/yv";
    const std::string command = "cd '" + dir_ + "' && '" + yv + "' -b -g -c '" + program.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes good = ReadFile(Path("gosub.yvo"));
    ASSERT_EQ(Refused(good), "loaded");
    // The first LIP and JST of the code, both with the operand -1.
    const auto first = [&good](int op) {
        for (int k = 0; InstructionAt(good, k) + 5 <= good.size(); ++k)
            if (good[InstructionAt(good, k)] == op && GetInt(good, InstructionAt(good, k) + 1) == -1)
                return k;
        return -1;
    };
    const int lip = first(YVOP_LIP), jst = first(YVOP_JST);
    ASSERT_GT(lip, 1);
    ASSERT_GT(jst, 0);
    const std::string invalid = "Link error: '" + Path("in.yvo") + "' invalid p-code";
    struct Case {
        int at;
        int32_t arg;
        const char *what;
    } cases[] = {
        {lip, 1000000, "return address outside the code"},
        {lip, 1 - lip, "return address in another function"},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        PutInt(&bad, InstructionAt(bad, c.at) + 1, c.arg);
        EXPECT_EQ(Refused(bad), invalid) << c.what;
    }
    // A pop statement's operand places its function's work slot (1 + the
    // locals): the procedure's first and main's last must say so exactly.
    int procedurePop = -1, mainPop = -1;
    for (int k = 0; InstructionAt(good, k) + 5 <= good.size(); ++k) {
        if (good[InstructionAt(good, k)] != YVOP_POP || GetInt(good, InstructionAt(good, k) + 1) == 0)
            continue;
        if (GetInt(good, InstructionAt(good, k) + 1) > 1 && procedurePop < 0)
            procedurePop = k;
        if (GetInt(good, InstructionAt(good, k) + 1) == 1)
            mainPop = k;
    }
    ASSERT_GT(procedurePop, 0);
    ASSERT_GT(mainPop, 0);
    const int32_t work = GetInt(good, InstructionAt(good, procedurePop) + 1);
    for (const auto &[at, arg] : {std::pair<int, int32_t>{procedurePop, work - 1},
                                  {procedurePop, work + 1},
                                  {procedurePop, -work},
                                  {mainPop, 2},
                                  {mainPop, -1},
                                  {mainPop, INT32_MAX}}) {
        Bytes bad = good;
        PutInt(&bad, InstructionAt(bad, at) + 1, arg);
        EXPECT_EQ(Refused(bad), invalid) << "pop statement with the operand " << arg;
    }
}

// A subroutine return or pop statement that no subroutine call leads to on
// some path (a GAUSS program that falls into its subroutine, or pops its
// address) compiles from source, which reports "invalid address for jump"
// when the run gets there: its object file loads, and its run fails there
// in the same way, reading nothing outside the stack.
TEST_F(DamagedObject, StrayReturnsLoadAndFailWhenRun)
{
    const std::string yv = std::string(YV_TEST_BINARY_DIR) + "/bin/yv";
    const auto run = [&](const Bytes &bytes, const char *dialect) {
        WriteFile(Path("in.yvo"), bytes);
        const std::string command = "cd '" + dir_ + "' && '" + yv + "' -b " + dialect + " in.yvo 2>&1";
        std::string out;
        if (FILE *p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p))
                out += buffer;
            pclose(p);
        }
        return out;
    };
    const std::string failed = "Runtime error: invalid address for jump";

    // In a function of the language's own dialect: a return through the
    // stack where the function's last value lies.
    Bytes unit = Compile();
    unit[InstructionAt(unit, 84)] = YVOP_JST;
    PutInt(&unit, InstructionAt(unit, 84) + 1, 0);
    EXPECT_EQ(Refused(unit), "loaded");
    EXPECT_NE(run(unit, "").find(failed), std::string::npos) << "jump through the stack";

    const fs::path program = fs::path(YV_TEST_DATA_DIR).parent_path().parent_path() / "tests/programs/gauss/gosub.g";
    const std::string compile = "cd '" + dir_ + "' && '" + yv + "' -b -g -c '" + program.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    const Bytes good = ReadFile(Path("gosub.yvo"));
    int jst = -1;
    for (int k = 0; jst < 0 && InstructionAt(good, k) + 5 <= good.size(); ++k)
        if (good[InstructionAt(good, k)] == YVOP_JST && GetInt(good, InstructionAt(good, k) + 1) == -1)
            jst = k;
    ASSERT_GT(jst, 0);
    for (const auto &[arg, what] : {std::pair<int32_t, const char *>{0, "return through a slot no LIP wrote"},
                                    {-2, "return through a slot below the subroutine's address"},
                                    {INT32_MIN + 1, "return through a slot far below the stack"}}) {
        Bytes bad = good;
        PutInt(&bad, InstructionAt(bad, jst) + 1, arg);
        EXPECT_EQ(Refused(bad), "loaded") << what;
        EXPECT_NE(run(bad, "-g").find(failed), std::string::npos) << what;
    }
}

// Symbol records whose type word disagrees with what follows it, or that
// carry flags or counts no writer makes.
TEST_F(DamagedObject, ChangedSymbolRecordsAreRefused)
{
    const Bytes good = Compile();
    struct Case {
        const char *name;
        int offset; // from the type word
        std::function<int32_t(int32_t)> change;
        const char *what;
    } cases[] = {
        {"twice", 0, [](int32_t) { return YVT_CLASS | YVF_GLOBAL; }, "function read as a class"},
        {"Area", 0, [](int32_t) { return YVT_CLASS | YVF_GLOBAL | YVF_MEMBER; }, "member function read as a class"},
        {"Area", 0, [](int32_t) { return YVT_INT | YVF_NULL; }, "member function read as a null int"},
        {"twice", 8, [](int32_t) { return INT32_MAX; }, "entry that overflows when moved"},
        {"twice", 4, [](int32_t) { return INT32_MIN; }, "argument count without a size"},
        {"twice", 4, [](int32_t) { return 100; }, "more arguments than the signature has characters"},
        {"twice", 0, [](int32_t w) { return w | static_cast<int32_t>(YVF_OWNED); }, "function that owns"},
        {"g_matrix", 0, [](int32_t w) { return w | static_cast<int32_t>(YVF_VEC_LIST); }, "index-list flag"},
        {"g_matrix", 0, [](int32_t w) { return (w & ~0xF) | YVT_VECTOR; }, "vector"},
        {"g_matrix", 0, [](int32_t w) { return (w & ~0xF) | YVT_IMPORT; }, "import as a variable"},
        {"g_matrix", 0, [](int32_t w) { return w | static_cast<int32_t>(0x1000000u); }, "unknown flag"},
        {"Shape", 0, [](int32_t w) { return w | static_cast<int32_t>(YVF_OWNED); }, "class that owns"},
    };
    for (const Case &c : cases) {
        Bytes bad = good;
        size_t at = TypeWordOf(bad, c.name) + static_cast<size_t>(c.offset);
        PutInt(&bad, at, c.change(GetInt(bad, at)));
        std::string message = Refused(bad);
        EXPECT_TRUE(message == "Link error: file error" || message == "Link error: unexpected end of file" ||
                    message.find("Link error: '") == 0)
            << c.what << ": " << message;
    }
}

// A value owns what the reader allocated for it, whatever its flag said.
TEST_F(DamagedObject, OwnershipIsTheReaders)
{
    Bytes bad = Compile();
    size_t at = TypeWordOf(bad, "g_matrix");
    PutInt(&bad, at, GetInt(bad, at) & ~static_cast<int32_t>(YVF_OWNED));
    ASSERT_EQ(Refused(bad), "loaded");
    YvSymbol *m = YvSymFindGlobal("g_matrix", nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->val.type & YVF_OWNED);
}

// A deep stack reached at many points costs the verifier a slot per
// instruction, not a copy of the stack at each; a join reached with two
// depths is refused.
TEST_F(Verifier, DeepStacksAtManyJoins)
{
    constexpr int kDepth = 100000;
    for (bool mismatch : {false, true}) {
        yvtest::Reopen();
        YvSymbol *f = symAdd(0, "f", YVT_FUNCTION | YVF_GLOBAL);
        f->val.sig = strdup("$f");
        const int from = iPcodeCount();
        f->val.w2 = iEmitPcode(YVOP_INT, 0);
        for (int i = 0; i < kDepth; ++i)
            iEmitPcode(YVOP_PSH, i);
        // Each jump lands on the next instruction: every one is a join.
        for (int i = 0; i < kDepth; ++i)
            iEmitPcode(YVOP_JMP, iPcodeCount() + 1);
        const int join = iPcodeCount();
        iEmitPcode(YVOP_JMT, join + 3);
        iEmitPcode(mismatch ? YVOP_PSH : YVOP_NOP, 0);
        iEmitPcode(YVOP_NOP, 0);
        iEmitPcode(YVOP_RET, 0);
        int count = 0;
        PYvGetPcode(&count);
        EXPECT_EQ(IObjVerifyPcode(from, count), mismatch ? join + 2 : -1);
    }
}
