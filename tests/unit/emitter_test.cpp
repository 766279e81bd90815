// The p-code emitter: peephole folding, jump targets, jump chains, line
// instructions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler_internal.h"
#include "host_capture.h"

namespace {

using Code = std::vector<std::pair<int, int>>;

// Emit turns this into a call of iMarkJumpTarget and ignores its argument, so it takes no slot in
// the listing.
constexpr int MARK = -1000; // pseudo opcode: mark a jump target here

// Gives each test a reset parse state and an open code unit, so slots 0 and 1 are taken and the
// first instruction a test emits lands in slot 2.
class Emitter : public ::testing::Test {
protected:
    void SetUp() override
    {
        YvParseStateReset();
        YvOpenCode();
    }
    void TearDown() override
    {
        YvCloseCode();
        YvParseStateReset();
    }

    // Emits the instructions and lists what the unit holds after its two
    // leading EXT 0.
    static std::string Emit(const Code &code)
    {
        for (auto [op, arg] : code) {
            if (op == MARK)
                iMarkJumpTarget();
            else
                iEmitPcode(op, arg);
        }
        return SPcodeListing(2, iPcodeCount());
    }

    yvtest::HostCapture capture_{yvtest::HostCapture::kNoPipes};
};

constexpr int PSH = YVOP_PSH, LAP = YVOP_LAP, LBP = YVOP_LBP, LTI = YVOP_LTI, LOD = YVOP_LOD, OPR = YVOP_OPR,
              PAP = YVOP_PAP, LMP = YVOP_LMP;
// Arguments of OPR, which the listings show as numbers: MUL is 91, TR 115 and NEG 116. Two more
// come only from fusing: 122 for x'x and 163 for xy'.
constexpr int MUL = YVTK_MUL, TR = YVTK_TRANSPOSE, DTR = YVTK_DOTTRANSPOSE, NEG = YVTK_UMINUS;

} // namespace

TEST_F(Emitter, NewUnitStartsWithTwoExits)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(code[0].op, 0u);
    EXPECT_EQ(code[1].arg, 0);
    // The return value is the slot of the new instruction, which the jump tests rely on.
    EXPECT_EQ(iEmitPcode(YVOP_NOP, 0), 2);
}

TEST_F(Emitter, Peephole)
{
    // The constant folds (a push with an int load or a minus) work with optimize 0, while the
    // product folds need it. In "x'x" the second operand repeats the load before the transpose, so
    // six instructions become three; "x.'x" shows that PAP 1 counts as the same operand as LAP 1.
    // In "b a b'" the first product moves to the end, giving b (a b'). Negating INT32_MIN leaves
    // it as it is.
    struct {
        const char *what;
        int optimize, test;
        Code in;
        const char *out;
    } cases[] = {
        {"push then load", 1, 0, {{PSH, 0}, {LAP, 3}}, "PAP 3\n"},
        {"push then load b", 1, 0, {{PSH, 9}, {LBP, 2}}, "PBP 2\n"},
        {"push then int", 0, 0, {{PSH, 7}, {LTI, 4}}, "PSH 4\n"},
        {"test expression", 1, 1, {{PSH, 0}, {LAP, 3}}, "PSH 0\nLAP 3\n"},
        {"unary minus", 0, 1, {{PSH, 5}, {OPR, NEG}}, "PSH -5\n"},
        {"minus of min", 1, 0, {{PSH, INT32_MIN}, {OPR, NEG}}, "PSH -2147483648\n"},
        {"x'x", 1, 0, {{PSH, 0}, {LOD, 7}, {OPR, TR}, {PSH, 0}, {LOD, 7}, {OPR, MUL}}, "PSH 0\nLOD 7\nOPR 122\n"},
        {"x.'x", 1, 0, {{LAP, 1}, {OPR, DTR}, {PAP, 1}, {OPR, MUL}}, "LAP 1\nOPR 122\n"},
        {"x'y",
         1,
         0,
         {{PSH, 0}, {LOD, 7}, {OPR, TR}, {PSH, 0}, {LOD, 8}, {OPR, MUL}},
         "PSH 0\nLOD 7\nOPR 115\nPSH 0\nLOD 8\nOPR 91\n"},
        {"xy'",
         1,
         0,
         {{PSH, 0}, {LOD, 7}, {PSH, 0}, {LOD, 8}, {OPR, TR}, {OPR, MUL}},
         "PSH 0\nLOD 7\nPSH 0\nLOD 8\nOPR 163\n"},
        {"x'x -od",
         0,
         0,
         {{PSH, 0}, {LOD, 7}, {OPR, TR}, {PSH, 0}, {LOD, 7}, {OPR, MUL}},
         "PSH 0\nLOD 7\nOPR 115\nPSH 0\nLOD 7\nOPR 91\n"},
        {"xy' -od",
         0,
         0,
         {{PSH, 0}, {LOD, 7}, {PSH, 0}, {LOD, 8}, {OPR, TR}, {OPR, MUL}},
         "PSH 0\nLOD 7\nPSH 0\nLOD 8\nOPR 115\nOPR 91\n"},
        {"b a b'",
         1,
         0,
         {{LOD, 7}, {PSH, 0}, {LOD, 8}, {OPR, MUL}, {PSH, 0}, {LOD, 7}, {OPR, TR}, {OPR, MUL}},
         "LOD 7\nPSH 0\nLOD 8\nPSH 0\nLOD 7\nOPR 163\nOPR 91\n"},
        {"w' z w",
         1,
         0,
         {{LOD, 7}, {OPR, TR}, {PSH, 0}, {LOD, 8}, {OPR, MUL}, {PSH, 0}, {LOD, 7}, {OPR, MUL}},
         "LOD 7\nOPR 115\nPSH 0\nLOD 8\nPSH 0\nLOD 7\nOPR 91\nOPR 91\n"},
        {"members equal",
         1,
         0,
         {{LAP, 1}, {LMP, 3}, {OPR, TR}, {PAP, 1}, {LMP, 3}, {OPR, MUL}},
         "LAP 1\nLMP 3\nOPR 122\n"},
        {"members differ",
         1,
         0,
         {{LAP, 1}, {LMP, 3}, {OPR, TR}, {PAP, 1}, {LMP, 4}, {OPR, MUL}},
         "LAP 1\nLMP 3\nOPR 115\nPAP 1\nLMP 4\nOPR 91\n"},
    };
    for (const auto &c : cases) {
        // A new unit for each case keeps the earlier case's code out of the listing and out of
        // reach of the folding.
        YvOpenCode();
        YvParseState().fOptimize = c.optimize;
        YvParseState().fTestExpression = c.test;
        EXPECT_EQ(Emit(c.in), c.out) << c.what;
    }
}

// A jump that lands between two instructions keeps them apart: the path
// through the jump must not see the earlier instruction's effect.
TEST_F(Emitter, NothingFusesAcrossAJumpTarget)
{
    // A mark blocks only the fold that would cross it: in "b a | b'" the last transpose and
    // product still become 163, but the first product stays in its place before the mark.
    struct {
        const char *what;
        Code in;
        const char *out;
    } cases[] = {
        {"push | load", {{PSH, 0}, {MARK, 0}, {LAP, 3}}, "PSH 0\nLAP 3\n"},
        {"push | minus", {{PSH, 5}, {MARK, 0}, {OPR, NEG}}, "PSH 5\nOPR 116\n"},
        {"transpose | product",
         {{PSH, 0}, {LOD, 7}, {PSH, 0}, {LOD, 8}, {OPR, TR}, {MARK, 0}, {OPR, MUL}},
         "PSH 0\nLOD 7\nPSH 0\nLOD 8\nOPR 115\nOPR 91\n"},
        {"x' | x",
         {{PSH, 0}, {LOD, 7}, {OPR, TR}, {MARK, 0}, {PSH, 0}, {LOD, 7}, {OPR, MUL}},
         "PSH 0\nLOD 7\nOPR 115\nPSH 0\nLOD 7\nOPR 91\n"},
        {"b a | b'",
         {{LOD, 7}, {PSH, 0}, {LOD, 8}, {OPR, MUL}, {MARK, 0}, {PSH, 0}, {LOD, 7}, {OPR, TR}, {OPR, MUL}},
         "LOD 7\nPSH 0\nLOD 8\nOPR 91\nPSH 0\nLOD 7\nOPR 163\n"},
        // A jump to the first instruction of the pattern sees the folded code.
        {"| push load", {{MARK, 0}, {PSH, 0}, {LAP, 3}}, "PAP 3\n"},
        {"| transpose",
         {{PSH, 0}, {LOD, 7}, {PSH, 0}, {LOD, 8}, {MARK, 0}, {OPR, TR}, {OPR, MUL}},
         "PSH 0\nLOD 7\nPSH 0\nLOD 8\nOPR 163\n"},
    };
    for (const auto &c : cases) {
        // The flags are left as the reset set them; the folds expected in the last two cases need
        // optimizing on and the test expression flag off.
        YvOpenCode();
        EXPECT_EQ(Emit(c.in), c.out) << c.what;
    }
}

TEST_F(Emitter, JumpChainIsPatchedAndMarksItsTarget)
{
    int first = iEmitPcode(YVOP_JMF, 0);
    iEmitPcode(YVOP_PSH, 0);
    // An unpatched jump holds the slot of the jump before it in the chain, here 2, and 0 ends the
    // chain.
    int second = iEmitPcode(YVOP_JMP, first);
    iEmitPcode(YVOP_PSH, 1);
    // The next free slot is 6, so the walk from slot 4 back to slot 2 writes 6 into both jumps.
    fixPcode(second);
    iEmitPcode(YVOP_OPR, YVTK_UMINUS); // lands on the jump target: not folded
    EXPECT_EQ(SPcodeListing(2, iPcodeCount()), "JMF 6\nPSH 0\nJMP 6\nPSH 1\nOPR 116\n");
}

TEST_F(Emitter, LineNumbers)
{
    doLineNumber();
    doLineNumber(); // after a NUM: nothing
    iEmitPcode(YVOP_PSH, 0);
    doLineNumber(); // after PSH 0: nothing
    iEmitPcode(YVOP_POP, 0);
    doLineNumberNoFold();
    doLineNumberNoFold();
    // With the line set to 0, neither call below adds a NUM after the last POP.
    YvParseSetLineno(0);
    iEmitPcode(YVOP_POP, 0);
    doLineNumber();
    doLineNumberNoFold();
    EXPECT_EQ(SPcodeListing(2, iPcodeCount()), "NUM 0\nPSH 0\nPOP 0\nNUM 0\nPOP 0\n");
}

TEST_F(Emitter, MainCallAndListing)
{
    // The four instructions fill slots 2 to 5, and the 3 returned is the slot of LOD -1.
    EXPECT_EQ(IYvParseAddMainCall(), 3);
    EXPECT_EQ(SPcodeListing(2, iPcodeCount()), "PSH 0\nLOD -1\nCAL 0\nEXT 0\n");
    EXPECT_STREQ(SYvPcodeMnemonic(122), "JST");
    EXPECT_STREQ(SYvPcodeMnemonic(1), "???");
    EXPECT_STREQ(SYvPcodeMnemonic(163), "???");
}

TEST_F(Emitter, CodeBufferGrowsWithoutMoving)
{
    PcodeInstr *base = PYvGetPcode(nullptr);
    int capacity = iPcodeCapacity();
    EXPECT_EQ(capacity, 1250);
    // With the two leading exits this makes 1302 instructions, past the first capacity of 1250, so
    // the buffer has to grow once.
    for (int i = 0; i < 1300; ++i)
        iEmitPcode(YVOP_POP, i);
    EXPECT_EQ(iPcodeCapacity(), 6250);
    EXPECT_EQ(PYvGetPcode(nullptr), base);
    // Argument i sits in slot i + 2, so the last, 1299, is in slot 1301; it is read through the
    // pointer taken before the growth.
    EXPECT_EQ(base[1301].arg, 1299);
}
