// The registry of built-in functions and the linker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pcode_program.h"

using yvtest::EmitCall;
using yvtest::PcodeProgram;

namespace {

// FnA and FnB do nothing. Their addresses alone let a test tell which registration a name is bound
// to.
void FnA(YvValue *, YvValue *, int) { }
void FnB(YvValue *, YvValue *, int) { }

// The registry and the link error count outlive a test. Clearing them on both sides lets the tests
// expect exact counts, and keeps other tests in the same process from meeting entries or errors
// left here.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YvLibFreeFunctions();
        YvResetLinkErrors();
    }
    void TearDown() override
    {
        YvLibFreeFunctions();
        YvResetLinkErrors();
    }

    // The built-in bound to a fresh symbol of that name.
    static YvValue Bound(const char *name)
    {
        // The linker rewrites the symbol's value in place, so a zeroed local symbol is enough and
        // only its value goes back to the caller. The cast is needed because the name field is not
        // const, and the symbol is gone before the name could be.
        YvSymbol sym{};
        sym.name = const_cast<char *>(name);
        sym.val.type = YVT_FUNCTION | YVF_EXTERN | YVF_GLOBAL;
        EXPECT_TRUE(FYvLinkIntFunction(&sym)) << name;
        return sym.val;
    }

    yvtest::HostCapture capture;
};

TEST_F(RegistryTest, KeepsNamesSortedSoEveryLookupSucceeds)
{
    // The order is unsorted on purpose, with shared prefixes, capitals and an underscore, so that
    // entries go in at the front, in the middle and at the end. In a registration the name follows
    // the $, as in "c$mid".
    const char *names[] = {"mid", "zeta", "alpha", "Beta", "a", "alphabet", "AAA", "z_"};
    for (const char *name : names)
        ASSERT_TRUE(FYvLibAddFunction((std::string("c$") + name).c_str(), FnA, 0));
    EXPECT_EQ(IYvLibFunctionCount(), 8);
    for (const char *name : names)
        EXPECT_TRUE(FYvLibIsIntFunction(name)) << name;
    // "alph" is a prefix of two entries but equal to none, and "zz" sorts after every entry, so
    // both a miss in the middle and one past the end are tried.
    EXPECT_FALSE(FYvLibIsIntFunction("alph"));
    EXPECT_FALSE(FYvLibIsIntFunction("zz"));
    EXPECT_TRUE(capture.messages.empty());
}

TEST_F(RegistryTest, KeepsItsOwnCopyOfATextThatItsCallerChangesLater)
{
    std::string text = "cc$scratch";
    ASSERT_TRUE(FYvLibAddFunction(text.c_str(), FnA, 1));
    // Overwriting the string would also change the entry if the registry had kept the caller's
    // pointer.
    text = "c$other";
    EXPECT_FALSE(FYvLibIsIntFunction("other"));
    YvValue f = Bound("scratch");
    EXPECT_STREQ(f.sig, "cc$scratch");
    // Two letters stand before the $, and the varargs flag turns the count negative: "cc$scratch"
    // with 1 gives -2, while "cc$f" with 0 would give 2.
    EXPECT_EQ(f.w1, -2);
}

TEST_F(RegistryTest, SameNameReplacesTheEntry)
{
    // Both registrations of f take two arguments, as the blank in " c$f" counts like a letter. The
    // signature and the function are therefore what show that the second one won.
    ASSERT_TRUE(FYvLibAddFunction("cc$f", FnA, 0));
    ASSERT_TRUE(FYvLibAddFunction(" c$f", FnB, 0));
    ASSERT_TRUE(FYvLibAddFunction("c$g", FnA, 1));
    EXPECT_EQ(IYvLibFunctionCount(), 2);

    YvValue f = Bound("f");
    // The whole type word is compared, so this also proves that binding dropped the extern flag
    // and kept the global one.
    EXPECT_EQ(f.type, static_cast<uint32_t>(YVT_LIBFUNCTION | YVF_GLOBAL));
    EXPECT_EQ(f.w1, 2);
    EXPECT_STREQ(f.sig, " c$f");
    EXPECT_EQ(f.fn, FnB);
    YvValue g = Bound("g");
    EXPECT_EQ(g.w1, -1);
}

TEST_F(RegistryTest, MalformedRegistrationsAreLinkErrors)
{
    struct Case {
        const char *registration;
        int varargs;
        const char *message;
    };
    // In turn: varargs without a fixed argument before them, a letter that is not accepted ahead
    // of the $, and no $ at all. Each message quotes the full registration text.
    const Case cases[] = {
        {"$f", 1, "Link error: '$f' at least one argument required before ..."},
        {"cx$f", 0, "Link error: 'cx$f' $ expected"},
        {"f", 0, "Link error: 'f' $ expected"},
    };
    // The messages are cleared for each case but the linker's error count is not, so it must read
    // 1, 2 and 3 over the loop.
    int errors = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.registration);
        capture.messages.clear();
        EXPECT_EQ(FYvLibAddFunction(c.registration, FnA, c.varargs), 0);
        EXPECT_EQ(capture.messages, (std::vector<std::string>{c.message}));
        EXPECT_EQ(IYvGetLinkErrors(), ++errors);
    }
    EXPECT_EQ(IYvLibFunctionCount(), 0);
    EXPECT_TRUE(FYvLibAddFunction("$f", FnA, 0)); // no arguments is fine without varargs
}

TEST_F(RegistryTest, HoldsAtMost512Entries)
{
    for (int i = 0; i < YV_LIB_FUNCTION_MAX; ++i)
        ASSERT_TRUE(FYvLibAddFunction(("$f" + std::to_string(i)).c_str(), FnA, 0)) << i;
    EXPECT_EQ(FYvLibAddFunction("$another", FnA, 0), 0);
    EXPECT_EQ(FYvLibAddFunction("c$f7", FnB, 0), 0); // a full registry refuses replacing too
    EXPECT_EQ(capture.messages,
              (std::vector<std::string>{
                  "Link error: '$another' too many internal functions",
                  "Link error: 'c$f7' too many internal functions",
              }));
    EXPECT_EQ(IYvLibFunctionCount(), YV_LIB_FUNCTION_MAX);
    // The refused replacement must leave the old entry as it was, still bound to FnA.
    EXPECT_EQ(Bound("f7").fn, FnA);
}

// ---- Linking -------------------------------------------------------------

const std::string kExtLib = std::string(YV_TEST_BINARY_DIR) + "/testlibs/yvextfuncs.so";

// A declared function whose signature names an extension library.
int DeclareExternal(PcodeProgram &p, const char *name, int argc, const std::string &where)
{
    int index = p.DeclareFunction(name, argc, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    YvValue &v = YvRunGlobal(index)->val;
    // The signature grows a suffix, such as "@" followed by a library path, a comma and the
    // function's name there. The old text is freed and the new one made by strdup, so the value
    // still owns a malloc'd string.
    std::string sig = std::string(v.sig) + "@" + where;
    std::free(v.sig);
    v.sig = strdup(sig.c_str());
    return index;
}

// Builds a main that calls f with 21 and stores what it returns in result. Both indexes must exist
// beforehand, and main becomes the newest symbol, which callers use to find its index.
void EmitMainCalling(PcodeProgram &p, int f, int result)
{
    p.BeginFunction("main", 0);
    EmitCall(p, f, 1, [&] { p.Emit(YVOP_PSH, 21); });
    p.Emit(YVOP_STO, result);
    p.Emit(YVOP_POP);
    p.Emit(YVOP_RET, 0);
}

TEST(LinkerTest, BindsBuiltinsAndExtensionFunctions)
{
    PcodeProgram p;
    ASSERT_TRUE(FYvLibAddFunction("c$seq", FnA, 0));
    int seq = p.DeclareFunction("seq", 1, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    // The library's ExtTwice doubles its argument, so the 21 that main pushes must arrive in
    // result as 42.
    int twice = DeclareExternal(p, "twice", 1, kExtLib + ",ExtTwice");
    int result = p.Global("result");
    int unusedVariable = p.Global("unused", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
    EmitMainCalling(p, twice, result);
    int mainIndex = YvGetSymTabCount() - 1;

    ASSERT_TRUE(p.Run()) << ::testing::PrintToString(p.capture.messages);
    EXPECT_EQ(p.Value(result).w1, 42);
    const YvValue &t = p.Value(twice);
    // Keeping YVF_EXTERN in the mask makes the comparison fail if the flag is still set after
    // binding. The signature checked next has also lost everything from the "@" on.
    EXPECT_EQ(t.type & (YVT_MASK | YVF_EXTERN), static_cast<uint32_t>(YVT_LIBFUNCTION));
    EXPECT_STREQ(t.sig, " $twice");
    EXPECT_EQ(p.Value(seq).type & (YVT_MASK | YVF_EXTERN), static_cast<uint32_t>(YVT_LIBFUNCTION));
    EXPECT_EQ(p.Value(seq).fn, FnA);
    // No instruction refers to this variable, so it may stay extern without an error.
    EXPECT_TRUE(p.Value(unusedVariable).type & YVF_EXTERN);
    EXPECT_TRUE(p.capture.messages.empty());
    // The main call's load names main.
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    EXPECT_EQ(code[count - 3].op, static_cast<uint32_t>(YVOP_LOD));
    EXPECT_EQ(code[count - 3].arg, mainIndex);
}

TEST(LinkerTest, ReportsWhatCannotBeBound)
{
    const std::string longName(49, 'l');
    struct Case {
        std::string where;
        std::string message;
    };
    // The quoted part tells which step failed: the whole text when there is no comma, the
    // function's name when the library loads but lacks it, and the library's name when it cannot
    // be loaded.
    const Case cases[] = {
        {"nolib", "Link error: 'nolib' dll function name not specified"},
        {kExtLib + ",NoSuchFunction", "Link error: 'NoSuchFunction' cannot load function from dll"},
        {longName + ",f", "Link error: '" + longName + "' cannot load dll"},
        {"no/such,f", "Link error: 'no/such' cannot load dll"},
        {"nosuchlibrary,f", "Link error: 'nosuchlibrary' cannot load dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        PcodeProgram p;
        int result = p.Global("result");
        int f = DeclareExternal(p, "f", 1, c.where);
        EmitMainCalling(p, f, result);
        EXPECT_FALSE(p.Run());
        EXPECT_TRUE(p.linkFailed);
        // Stops the test before the first message is read from an empty list. Later messages are
        // not compared.
        ASSERT_FALSE(p.capture.messages.empty());
        EXPECT_EQ(p.capture.messages[0], c.message);
    }
}

TEST(LinkerTest, UsedDeclaredOnlySymbolsAreUndefined)
{
    PcodeProgram p;
    int v = p.Global("v", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
    int h = p.DeclareFunction("h", 0, nullptr, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    // Nothing in main uses "quiet", so it must add no third error to those for v and h.
    p.Global("quiet", YVT_INT | YVF_GLOBAL | YVF_EXTERN);
    YvRunGlobal(p.Global("local", YVT_INT | YVF_UNIT_STATIC))->val.w1 = 3;
    p.BeginFunction("main", 0);
    p.Emit(YVOP_PSH, 1);
    p.Emit(YVOP_STO, v);
    p.Emit(YVOP_LOD, h);
    p.Emit(YVOP_RET, 0);
    EXPECT_FALSE(p.Run());
    EXPECT_TRUE(p.linkFailed);
    EXPECT_EQ(p.capture.messages,
              (std::vector<std::string>{
                  "Link error: 'v' undefined reference",
                  "Link error: 'h' undefined function",
              }));
    EXPECT_EQ(IYvGetLinkErrors(), 2);
    // "local" was declared right before main, so it sits second from the end. Its unit-static flag
    // must be gone even though linking failed.
    EXPECT_FALSE(YvRunGlobal(YvGetSymTabCount() - 2)->val.type & YVF_UNIT_STATIC);
}

} // namespace
