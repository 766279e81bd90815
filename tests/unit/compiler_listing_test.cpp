// Golden p-code of small functions: each row is a function body and the
// code it compiles to, from the instruction after INT to the end of the
// code (line numbering off).  Globals a, b, c, x, y, z have the symbol
// indices 0 to 5; g (two arguments) is 6, h (at least one) 7, sqrt 8.
#include <gtest/gtest.h>

#include <string>

#include "compiler_harness.h"

namespace {

const char *const kPrelude = "decl a, b, c, x, y, z;\n"
                             "extern g(a, b);\n"
                             "extern h(a, ...);\n"
                             "extern sqrt(a);\n";

struct ListingCase {
    const char *source;
    const char *listing;
};

// Instructions separated by ", "; the first one listed has index 4 (EXT,
// EXT, ELF and INT come before it), which jump operands count from.
const ListingCase kListings[] = {
    {"f(p) { z = a * (c ? y : x'); }",
     "PSH 0, LOD 0, PSH 0, LOD 2, JMF 11, LOD 4, JMP 13, LOD 3, OPR 115, OPR 91, STO 5, RET 0"},
    {"f(p) { do p = p + 1; while (p < 3); }",
     "PSH 0, LAP 0, PSH 1, OPR 99, SAP 0, LAP 0, PSH 0, LTI 3, OPR 127, JMT 5, RET 0"},
    {"f(p) { :top p = 1; goto top; }", "PSH 0, LTI 1, SAP 0, JMP 5, RET 0"},
    {"f(p) { switch (p) { case 1: p = 2; default: p = 3; } }",
     "PSH 0, LAP 0, PSH 0, JMP 9, JMP 21, POP 0, DUP 1, PSH 1, OPR 123, JMF 17, LTI 2, SAP 0, JMP 19, POP 0, PSH 0, "
     "LTI 3, SAP 0, POP 0, RET 0"},
    {"f(p) { switch_single (p) { case 1: p = 2; case 2: p = 3; } }",
     "PSH 0, LAP 0, PSH 0, JMP 9, JMP 24, POP 0, DUP 1, PSH 1, OPR 123, JMF 17, LTI 2, SAP 0, JMP 24, POP 0, DUP 1, "
     "PSH 2, OPR 123, JMF 24, LTI 3, SAP 0, POP 0, RET 0"},
    {"f(p) { while (p) { switch (p) { case 1: continue; } } }",
     "PSH 0, LAP 0, JMF 20, LAP 0, PSH 0, JMP 11, JMP 18, POP 0, DUP 1, PSH 1, OPR 123, JMF 18, POP 0, JMP 5, POP 0, "
     "JMP 5, RET 0"},
    {"f(p) { :again switch (p) { case 1: goto again; } }",
     "PSH 0, LAP 0, PSH 0, JMP 9, JMP 15, POP 0, DUP 1, PSH 1, OPR 123, JMF 15, JMP 17, POP 0, RET 0, POP 0, JMP 5"},
    {"f(p) { decl u = 1, v; for (u = 0; u < 3; ++u) { if (u == 1) continue; v = u; } }",
     "PSH 1, SBP 0, LTI 0, SBP 0, LBP 0, PSH 0, LTI 3, OPR 127, JMT 18, JMP 27, LBP 0, OPR 74, SBP 0, JMP 8, LBP 0, "
     "PSH 0, LTI 1, OPR 123, JMF 24, JMP 14, LBP 0, SBP 1, JMP 14, RET 0"},
    {"f(p) { while (p) { if (p) break; p = 0; } do { continue; } while (p); }",
     "PSH 0, LAP 0, JMF 13, LAP 0, JMF 10, JMP 13, LTI 0, SAP 0, JMP 5, JMP 13, LAP 0, JMT 13, RET 0"},
    {"f(p) { if (a && b || c) x = 1; else x = 2; }",
     "PSH 0, LOD 0, JMF 8, LOD 1, JMT 10, LOD 2, JMF 14, LTI 1, STO 3, JMP 16, LTI 2, STO 3, RET 0"},
    {"f(p) { x = -2^2; y = 2^3^2; z = -p; }",
     "PSH 2, PSH 2, OPR 101, OPR 116, STO 3, LTI 2, PSH 3, PSH 2, OPR 101, OPR 101, STO 4, LAP 0, OPR 116, STO 5, RET "
     "0"},
    {"f(p) { x = 1.0; y = 1.5; z = 3000000000; }", "PSH 0, LTD 1, STO 3, LIT 1, STO 4, LIT 2, STO 5, RET 0"},
    {"f(p) { x[1] = 2; y = x[2:]; z = x[:3]; p[0][1] += 1; }",
     "PSH 0, LOD 3, XRS 1, PSH 1, PSH 2, XST 0, LOD 3, XRS 0, PSH 2, PSH -256, OPR 40, XLD 0, STO 4, LOD 3, XRS 0, PSH "
     "0, PSH 3, OPR 40, XLD 0, STO 5, LAP 0, XRS 1, PSH 0, XLD 0, PSH 1, DUP 2, XLD 0, PSH 1, OPR 99, XST 0, RET 0"},
    {"f(p) { [x, y] = g(1, 2); }",
     "PSH 0, JMP 13, LBP 0, XMV -2, STO 3, LBP 0, XMV 1, STO 4, JMP 19, LOD 6, PSH 1, PSH 2, CAL 2, SBP 0, JMP 6, LTI "
     "0, SBP 0, RET 0"},
    // x is stored before the indexed target is read, through the undo log
    // (UND 1), dropped once every target is stored (UND -1); y, after it,
    // needs none. The branch's jumps moved with the index code.
    {"f(p) { [x, a[p ? 1 : 2], y] = g(1, 2); }",
     "PSH 0, JMP 25, LBP 0, XMV -3, UND 1, STO 3, LOD 0, XRS 1, PAP 0, JMF 16, LTI 1, JMP 17, LTI 2, PBP 0, XMV 1, "
     "XST 0, LBP 0, XMV 2, STO 4, UND -1, JMP 31, LOD 6, PSH 1, PSH 2, CAL 2, SBP 0, JMP 6, LTI 0, SBP 0, RET 0"},
    // The dropped value of either branch is settled where they meet.
    {"f(p) { p ? a[5] : 1; }", "PAP 0, JMF 11, LOD 0, XRS 0, PSH 5, XLD 0, JMP 12, LTI 1, FNI 217, RET 0"},
    {"f(p) { x = <1, 2; 3>; y = {1, p}; z = \"abc\"; }",
     "PSH 0, LIT 1, STO 3, PSH 0, NTP 5, PSH 1, OPR 103, OPR 117, PAP 0, OPR 103, OPR 117, STO 4, LIT 2, STO 5, RET 0"},
    {"f(p) { x = sqrt(p); y = g(1, 2); z = h(3, 4, 5); }",
     "PAP 0, FNI 156, STO 3, LOD 6, PSH 1, PSH 2, CAL 2, STO 4, LOD 7, PSH 3, PSH 4, PSH 5, CAL 3, STO 5, RET 0"},
    {"f(p) { x = p.m; p.m = 1; p.n(2); y = p->m++; }",
     "PAP 0, PSH 0, LIT 1, PSH 0, LMR 0, STO 3, LAP 0, PSH 0, LIT 1, PSH 0, NOP 0, LTI 1, SMN 0, LAP 0, PSH 0, LIT 2, "
     "PSH 0, PSH 2, CAM 1, LAP 0, PSH 0, LIT 1, PSH 0, NOP 0, DUP 3, LMR 0, EXC 0, POP 0, OPR 74, SMN 0, OPR 44, STO "
     "4, RET 0"},
    {"f(p) { x = new matrix[2][3]; y = new array[2]; delete x; }",
     "PSH 0, PSH 2, PSH 3, NTP 3, STO 3, PSH 2, NTP 5, STO 4, OPR 32, LOD 3, PSH 0, PSH 0, PSH 0, PSH 0, OPR 132, CAM "
     "0, OPR 47, RET 0"},
    {"f(p) { x = &y; h(&p, &z[1]); }",
     "PSH 0, OPR 32, LOD 4, STO 3, LOD 7, PSH 0, OPR 32, LAP 0, PSH 0, LOD 5, XRS 0, PSH 1, OPR 32, XLD 0, CAL 2, RET "
     "0"},
    {"f(p) { x = y .? a .: b; x *= 2; y ~= p; z |= p; }",
     "PSH 0, LOD 4, PSH 0, LOD 0, PSH 0, LOD 1, OPR 56, STO 3, LOD 3, PSH 2, OPR 91, STO 3, LOD 4, PAP 0, OPR 70, STO "
     "4, LOD 5, PAP 0, OPR 117, STO 5, RET 0"},
    {"f(p) { x = p++; y = --p; z = !p'; }",
     "PAP 0, OPR 74, SAP 0, OPR 44, STO 3, LAP 0, OPR 44, SAP 0, STO 4, LAP 0, OPR 115, OPR 94, STO 5, RET 0"},
    {"f(p) { x = (a, b); y = matrix(p); z = x' * x; }",
     "PSH 0, LOD 0, LOD 1, STO 3, LAP 0, OPR 87, STO 4, LOD 3, OPR 122, STO 5, RET 0"},
    {"f(p) { x = 'a'; y = \"q\\0r\"; }", "PSH 97, STO 3, LIT 1, STO 4, RET 0"},
    {"f(p) { return p; }", "PAP 0, RET 1, RET 0"},
};

TEST(CompilerListing, FunctionsCompileToTheirGoldenCode)
{
    for (const ListingCase &c : kListings) {
        yvtest::CompiledUnit unit(std::string(kPrelude) + c.source + "\n");
        EXPECT_EQ(unit.errors, 0) << c.source;
        EXPECT_TRUE(unit.capture.messages.empty()) << c.source;
        std::string listing = unit.Body("f");
        for (size_t i = 0; (i = listing.find('\n', i)) != std::string::npos;)
            listing.replace(i, 1, i + 1 < listing.size() ? ", " : "");
        EXPECT_EQ(listing, c.listing) << c.source;
    }
}

// A whole unit: constructor, members (by position, static through the
// class, virtual by name, static function bound by index), the array base,
// a library function's signature, new with a constructor and a namespace.
TEST(CompilerListing, ClassesPragmasAndNamespacesCompileToTheirGoldenCode)
{
    yvtest::CompiledUnit unit(
        "class A { decl x; static decl n; const decl k; A(v); get(); virtual v(); static s(); };\n"
        "A::A(v) { x = v; n = 1; k = 2; }\n"
        "A::get() { return x + n + v() + s() + this.x + A::s(); }\n"
        "A::v() { return 1; }\n"
        "A::s() { return n; }\n"
        "#pragma array_base(1)\n"
        "extern \"mylib,myfunc\" ext(a, const b);\n"
        "f(a) { a[1] = a[2:3]; return new A(1); }\n"
        "namespace ns { decl q; g() { return q; } }\n");
    EXPECT_EQ(unit.errors, 0);
    int count = 0;
    PYvGetPcode(&count);
    std::string listing = SPcodeListing(2, count);
    for (size_t i = 0; (i = listing.find('\n', i)) != std::string::npos;)
        listing.replace(i, 1, i + 1 < listing.size() ? ", " : "");
    EXPECT_EQ(listing,
              "ELF 0, INT 0, PAP 0, PAP 2, SMP 0, LOD 0, PSH 1, SMP 1, LAP 0, PSH 2, SMP 2, LAP 0, "
              "RET 1, ELF 0, INT 0, PAP 0, LMP 0, PSH 0, LOD 0, LMP 1, OPR 99, PAP 0, PSH 0, "
              "LIT 1, PSH 0, CAM 0, OPR 99, PAP 0, PSH 3, PSH 0, LOD 0, CAM 0, OPR 99, PAP 0, "
              "LMP 0, OPR 99, PAP 0, PSH 3, PSH 0, LOD 0, CAM 0, OPR 99, RET 1, RET 0, ELF 0, "
              "INT 0, PSH 1, RET 1, RET 0, ELF 0, INT 0, PSH 0, LOD 0, LMP 1, RET 1, RET 0, ELF 0, "
              "INT 0, PAP 0, XRS 1, PSH 1, PSH 1, OPR 89, PAP 0, XRS 0, PSH 2, PSH 1, OPR 89, "
              "PSH 3, PSH 1, OPR 89, OPR 40, XLD 0, XST 0, NEW 0, PSH 0, PSH 0, LOD 0, PSH 1, "
              "CAM 1, OPR 93, RET 1, RET 0, ELF 0, INT 0, PSH 0, LOD 3, RET 1, RET 0");

    const YvSymbol *a = unit.Symbol("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->val.type, YVT_CLASS | YVF_GLOBAL);
    EXPECT_EQ(a->val.w1, 3);
    EXPECT_EQ(a->val.w2, -1);
    const char *members[] = {"x", "n", "k"};
    const uint32_t words[] = {0x1100, 0x1141, 0x1180};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(a->val.members[i].name, members[i]);
        EXPECT_EQ(a->val.members[i].val.type, words[i]);
    }
    const char *functions[] = {"A", "get", "v", "s"};
    const char *signatures[] = {"cc $A", "cc$get", "cc$v", "cc$s"};
    const uint32_t fwords[] = {0x1106, 0x1106, 0x9106, 0x1146};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(a->val.functions[i].name, functions[i]);
        EXPECT_STREQ(a->val.functions[i].val.sig, signatures[i]);
        EXPECT_EQ(a->val.functions[i].val.type, fwords[i]);
    }
    EXPECT_EQ(a->val.functions[4].name, nullptr);
    const YvSymbol *ext = unit.Symbol("ext");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->val.type, YVT_FUNCTION | YVF_GLOBAL | YVF_EXTERN);
    EXPECT_STREQ(ext->val.sig, " c$ext@mylib,myfunc");
    EXPECT_NE(unit.Symbol("ns::g"), nullptr);
}

// In debug mode the names of arguments and locals are marked as they come
// into scope (ELT with their name literal) and dropped when it closes.
TEST(CompilerListing, DebugModeMarksLocalNames)
{
    YvParseInterDebug(0, 1);
    yvtest::CompiledUnit unit("f(p) { decl a; { decl b; b = a; } }\n");
    YvParseInterDebug(0, 0);
    EXPECT_EQ(unit.errors, 0);
    int count = 0;
    PYvGetPcode(&count);
    EXPECT_EQ(SPcodeListing(2, count),
              "ELF 0\nELT 1\nINT 2\nPSH 0\nELT 2\nELT 3\nLBP 0\nSBP 1\nELT -1\nELT -1\nRET 0\n");
    const char *names[] = {"p", "a", "b"};
    for (int i = 1; i <= 3; ++i)
        EXPECT_STREQ(YvGetLitStack()[i].str, names[i - 1]);
}

// The main function of interactive mode keeps room for 200 locals and ends
// with EXT before its return, so that its locals stay visible; the name
// marker that would drop them is left out.
TEST(CompilerListing, InteractiveMainKeepsItsLocals)
{
    YvParseInterDebug(1, 0);
    yvtest::CompiledUnit unit("main() { decl a; a = 1; }\n");
    YvParseInterDebug(0, 0);
    EXPECT_EQ(unit.errors, 0);
    int count = 0;
    PYvGetPcode(&count);
    EXPECT_EQ(SPcodeListing(2, count), "ELF 0\nINT 200\nPSH 0\nELT 1\nLTI 1\nSBP 0\nEXT 0\nRET 0\n");
}

} // namespace
