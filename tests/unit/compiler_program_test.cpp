// Programs compiled from source and run: the code the compilers produce
// computes what the source says, around jump targets and switches too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compiler_harness.h"
#include "yvruntime.h"

namespace {

// Compiles the source, runs main and reads the global "r".
class ProgramRun {
public:
    // The member initializer compiles the source before this body starts. After compile errors the
    // body returns early, main is not run and ran stays false.
    explicit ProgramRun(const std::string &source) : unit(source)
    {
        // Link errors are kept outside the unit, so they are cleared before the run and again in
        // the destructor.
        YvResetLinkErrors();
        if (unit.errors != 0)
            return;
        int iMain = IYvRunStart();
        // A start index of zero or less short-circuits, so FYvRunMainFunc is called only with a
        // positive index.
        ran = iMain > 0 && FYvRunMainFunc(iMain, nullptr) != 0;
    }
    // This body runs before the unit member is destroyed, so the run is finished while the code
    // unit is still open; the unit then frees the symbol values and closes the code. It also runs
    // when compilation failed.
    ~ProgramRun()
    {
        YvRunFinish();
        YvResetLinkErrors();
    }

    // Returns -1 when there is no global r and -2 when its value is not a number or a 1 by 1
    // matrix. The expected results in the table are all positive, so neither code can pass for a
    // right answer.
    double Result() const
    {
        const YvSymbol *r = unit.Symbol("r");
        if (!r)
            return -1;
        if (YvValType(&r->val) == YVT_INT)
            return r->val.w1;
        if (YvValType(&r->val) == YVT_DOUBLE)
            return r->val.d;
        // A row times a column has one element, as in the first two programs: 1*3 + 2*4 = 11 and
        // 1*5 + 2*6 = 17.
        if (YvValType(&r->val) == YVT_MATRIX && r->val.w1 == 1 && r->val.w2 == 1)
            return r->val.mat[0][0];
        return -2;
    }

    yvtest::CompiledUnit unit;
    bool ran = false;
};

struct ProgramCase {
    const char *source;
    double result;
};

// Results are composed so that each part shows in its own digits. In the first switch program f(1)
// falls through to default and returns 11 while f(2) returns 10, giving 1110; switch_single does
// not fall through, giving 57. The loop with continue and break adds 0, 1, 2, 4 and 5, which makes
// 12. In the class B program w() reaches the override in D, so 5 * 100 + 2 is 502.
const ProgramCase kPrograms[] = {
    // The conditional's end is a jump target: the product is not fused
    // with the transpose of one branch.
    {"decl r; main() { decl a = <1, 2>, y = <3; 4>, x = <5, 6>; r = a * (1 ? y : x'); }", 11},
    {"decl r; main() { decl a = <1, 2>, y = <3; 4>, x = <5, 6>; r = a * (0 ? y : x'); }", 17},
    // Bodies that start at a jump target.
    {"decl r; f(p) { do p = p + 1; while (p < 5); return p; } main() { r = f(0); }", 5},
    {"decl r; f(p) { :top p = p + 1; if (p < 3) goto top; return p; } main() { r = f(0); }", 3},
    {"decl r; f(p) { decl s = 0; switch (p) { case 1: s = 1; default: s = 10 + s; } return s; }"
     " main() { r = f(1) * 100 + f(2); }",
     1110},
    {"decl r; f(p) { switch_single (p) { case 1: p = 5; case 5: p = 7; } return p; }"
     " main() { r = f(1) * 10 + f(5); }",
     57},
    // Leaving a switch by continue or goto keeps the loop's stack level.
    {"decl r; main() { decl i = 0, s = 0; while (i < 3000) { i++; switch (i) { case 2: s++; continue;"
     " default: continue; } } r = i + s; }",
     3001},
    {"decl r; main() { decl i = 0; :again i++; switch (i) { default: if (i < 3000) goto again; } r = i; }", 3000},
    {"decl r; main() { decl i; r = 0; for (i = 0; i < 10; ++i) { if (i == 3) continue; if (i == 6) break;"
     " r += i; } }",
     12},
    // Constant folding: 2^3^2 at compile time is (2^3)^2, in code 2^(3^2).
    {"const decl K = 2^3^2; decl r; main() { r = K * 1000 + 2^3^2; }", 64512},
    {"enum { A, B = 5, C }; decl r; main() { r = A * 100 + B * 10 + C; }", 56},
    {"decl m[2][3] = 1.5; decl r; main() { m[0][1] = 4; r = m[1][2] + m[0][1]; }", 5.5},
    // A placed element moves the column on but not the row: the range
    // fills row 0 from column 1.
    {"decl r; main() { decl m = <[2][0] = 5, 1:[2]7>; r = m[2][0] * 100 + m[0][3]; }", 505},
    {"decl r; main() { decl a, b; [a, b] = {3, 4}; r = a * 10 + b; }", 34},
    {"class P { decl x; static decl n; P(v); get(); };"
     " P::P(v) { x = v; n = n + 1; } P::get() { return x * 10 + n; }"
     " decl r; main() { decl p = new P(4); r = p.get(); delete p; }",
     41},
    {"class B { decl a; B(); virtual v(); w(); }; class D : B { D(); v(); };"
     " B::B() { a = 1; } B::v() { return 1; } B::w() { return v() * 100 + a; }"
     " D::D() { a = 2; } D::v() { return 5; }"
     " decl r; main() { decl d = new D(); r = d.w(); delete d; }",
     502},
    {"namespace ns { decl v = 7; f() { return v; } } decl r; main() { r = ns::f() + ns::v * 10; }", 77},
};

TEST(CompilerProgram, ProgramsComputeWhatTheSourceSays)
{
    for (const ProgramCase &c : kPrograms) {
        ProgramRun run(std::string(c.source) + "\n");
        EXPECT_EQ(run.unit.errors, 0) << c.source;
        EXPECT_TRUE(run.ran) << c.source;
        // A run may return and still have reported something, so the captured run messages are
        // checked apart from ran.
        EXPECT_TRUE(run.unit.capture.runMessages.empty())
            << c.source << ": " << (run.unit.capture.runMessages.empty() ? "" : run.unit.capture.runMessages[0]);
        // Exact comparison works because the expected values are whole numbers or 5.5, which a
        // double holds exactly.
        EXPECT_EQ(run.Result(), c.result) << c.source;
    }
}

// Matrix constants and dimensioned declarations fold into the symbols'
// values at compile time.
struct MatrixCase {
    const char *source;
    // Expected dimensions after short rows are padded and placed elements have enlarged the
    // matrix.
    int rows;
    int cols;
    std::vector<double> elements; // row by row; NaN compares by isnan
};

TEST(CompilerProgram, MatrixConstantsFoldIntoValues)
{
    const double nan = std::nan("");
    // In <1:[2]7> the bracket is the step, giving 1, 3, 5, 7. In <[3] * 2, 1; 4,> the value 2 is
    // repeated three times, so the first row has four columns and the second is filled with zeros.
    // An element placed at [2][0] makes three rows, and one placed at [0][0] overwrites the 1
    // already there.
    const MatrixCase cases[] = {
        {"decl m = <1, 2; 3>;", 2, 2, {1, 2, 3, 0}},
        {"decl m = <[2][0] = 5>;", 3, 1, {0, 0, 5}},
        {"decl m = <1:[2]7>;", 1, 4, {1, 3, 5, 7}},
        {"decl m = <3:1>;", 1, 3, {3, 2, 1}},
        {"decl m = <[3] * 2, 1; 4,>;", 2, 4, {2, 2, 2, 1, 4, 0, 0, 0}},
        {"decl m = <1, [0][0] = 9>;", 1, 1, {9}},
        {"decl m = <., 2, .>;", 1, 3, {nan, 2, nan}},
        {"decl m = <.NaN, .Inf, 7/2, 2^3^2>;", 1, 4, {nan, HUGE_VAL, 3.5, 64}},
        {"decl m = <>;", 0, 0, {}},
        {"decl m[2][3] = 1.5;", 2, 3, {1.5, 1.5, 1.5, 1.5, 1.5, 1.5}},
        {"decl m[1][2];", 1, 2, {0, 0}},
    };
    for (const MatrixCase &c : cases) {
        yvtest::CompiledUnit unit(std::string(c.source) + "\n");
        EXPECT_EQ(unit.errors, 0) << c.source;
        const YvSymbol *m = unit.Symbol("m");
        // These checks end the test at once on failure, because the loop below relies on the type
        // and both dimensions when it indexes the matrix.
        ASSERT_NE(m, nullptr) << c.source;
        ASSERT_EQ(YvValType(&m->val), YVT_MATRIX) << c.source;
        ASSERT_EQ(m->val.w1, c.rows) << c.source;
        ASSERT_EQ(m->val.w2, c.cols) << c.source;
        // For the empty matrix the loop does not run, so the division by c.cols never meets zero.
        // With 4 columns, element 5 is row 1, column 1.
        for (int i = 0; i < c.rows * c.cols; ++i) {
            double got = m->val.mat[i / c.cols][i % c.cols];
            double want = c.elements[static_cast<size_t>(i)];
            // NaN is unequal even to itself, so EXPECT_EQ would fail on a correct element.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << c.source << " element " << i;
            else
                EXPECT_EQ(got, want) << c.source << " element " << i;
        }
    }
}

TEST(CompilerProgram, ConstantsAndEnumerationsKeepTheirValues)
{
    // N is declared twice with the same value, which is accepted; only a differing value is a
    // redefinition.
    yvtest::CompiledUnit unit("const decl N = 5;\nconst decl N = 5;\nconst decl D = 7 / 2;\n"
                              "enum { A, B = 5, C };\ndecl x;\n");
    EXPECT_EQ(unit.errors, 0);
    const YvSymbol *n = unit.Symbol("N");
    const YvSymbol *d = unit.Symbol("D");
    const YvSymbol *c = unit.Symbol("C");
    const YvSymbol *x = unit.Symbol("x");
    // Stops before the pointers are dereferenced if a symbol was not found.
    ASSERT_TRUE(n && d && c && x);
    // The whole type word is compared, so a missing or additional flag fails as well as a wrong
    // type.
    EXPECT_EQ(n->val.type, YVT_INT | YVF_CONST | YVF_GLOBAL);
    EXPECT_EQ(n->val.w1, 5);
    // Dividing two integer constants gives a double, so 7 / 2 is 3.5 and not 3.
    EXPECT_EQ(d->val.type, YVT_DOUBLE | YVF_CONST | YVF_GLOBAL);
    EXPECT_EQ(d->val.d, 3.5);
    // Enumerators carry YVF_UNIT_STATIC, which the const decl symbols above do not. C follows B =
    // 5 and so is 6.
    EXPECT_EQ(c->val.type, YVT_INT | YVF_CONST | YVF_GLOBAL | YVF_UNIT_STATIC);
    EXPECT_EQ(c->val.w1, 6);
    // A global declared without a value starts as the integer 0 and has no constant flag.
    EXPECT_EQ(x->val.type, YVT_INT | YVF_GLOBAL);
    EXPECT_EQ(x->val.w1, 0);
}

} // namespace
