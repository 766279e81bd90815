// Operators and indexing in compiled programs. Each case runs statements in
// main after the declarations below; the case's value is what they leave in
// the global r.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registered_builtin.h"
#include "source_run.h"

using namespace yvtest;

namespace {

struct ProgramCase {
    const char *statements;
    const char *expected;
};

std::string Program(const char *statements)
{
    return std::string("decl r;\n"
                       "main()\n"
                       "{\n"
                       "    decl m = <1,2,3;4,5,6;7,8,9>, v = <1,2,3,4>, s = \"abc\", x = 5;\n"
                       "    decl a = {1, \"two\", <3,4>}, nan = 0.0 / 0.0;\n") +
        statements + "\n}\n";
}

void RunCases(const std::vector<ProgramCase> &cases)
{
    for (const ProgramCase &c : cases)
        EXPECT_EQ(RunSource(Program(c.statements)).result, c.expected) << c.statements;
}

} // namespace

TEST(OperatorPrograms, Arithmetic)
{
    RunCases({
        {"r = 2147483647 + 1;", "i:-2147483648"},
        {"r = 7 ./ 2;", "d:3.5"},
        {"r = {2 ^ 15, 2 ^ 16, 2 ^ 30, 200 ^ 2, 200 ^ 3, 0 ^ 0};",
         "{i:32768,i:65536,d:1073741824,i:40000,d:8000000,i:1}"},
        {"r = 0 ^ -1;", "error: negative power of zero"},
        {"r = <1,2,3> + <10;20>;", "[11,12,13;21,22,23]"},
        {"r = m - <1,1,1>;", "[0,1,2;3,4,5;6,7,8]"},
        {"r = <1,2;3,4> * <1;1>;", "[3;7]"},
        {"r = m[0:1][] * <1;1>;", "error: 'matrix[2][3] * matrix[2][1]' bad operand"},
        {"r = x * m[0][0:1];", "[5,10]"},
        {"r = <2> * m;", "[2,4,6;8,10,12;14,16,18]"},
        {"r = <1,1> / <1,1;1,1>;", "[0.5,0.5]"},
        {"r = <2,1;1,1> ^ -1;", "[1,-1;-1,2]"},
        {"r = <1,2> ** <1;1>;", "[1,2;1,2]"},
        {"r = v';", "[1;2;3;4]"},
        {"r = m' * m - m'm;", "[0,0,0;0,0,0;0,0,0]"},
        {"r = -v;", "[-1,-2,-3,-4]"},
        {"x++; r = x;", "i:6"},
        {"r = \"ab\" + \"cd\";", "\"abcd\""},
        {"r = \"ab\" - \"cd\";", "error: 'string[2] - string[2]' bad operand"},
        {"r = a + 1;", "error: 'array[3] + int' bad operand"},
    });
}

TEST(OperatorPrograms, ComparisonsAndConcatenation)
{
    RunCases({
        {"r = {nan .== nan, nan .!= nan, nan .< 1, nan <= nan};", "{d:1,d:0,d:0,i:1}"},
        {"r = {v == v, v == v + 1, <1,2,3> != <1,5,6>};", "{i:1,i:0,i:0}"},
        {"r = <1,2> .== <1;2>;", "[1,0;0,1]"},
        {"r = m[0:1][0:1] == <1,2>;", "i:0"},
        {"r = {\"abc\" < \"abd\", \"\" < \"a\", \"a\" > \"\", \"\" == \"\"};", "{i:1,i:1,i:1,i:1}"},
        {"r = <1,2> ~ <3;4>;", "[1,2,3;0,0,4]"},
        {"r = 1 ~ 2 | 3;", "[1,2;3,3]"},
        {"r = s ~ 65;", "\"abcA\""},
        {"r = a ~ {nan};", "{i:1,\"two\",[3,4],d:.NaN}"},
        {"r = m[2.7 : 5 - 3][0];", "[7]"},
        {"r = <0,1,0> .? 5 .: 7;", "[7,5,7]"},
        {"r = (v .> 2) .? v .: -v;", "[-1,-2,3,4]"},
    });
}

TEST(OperatorPrograms, Indexing)
{
    RunCases({
        {"r = m[4];", "d:5"},
        {"r = m[0:];", "[1;2;3;4;5;6;7;8;9]"},
        {"r = m[1][<0,2>];", "[4,6]"},
        {"r = m[<0,2>][1];", "[2;8]"},
        {"r = v[1:2];", "[2,3]"},
        {"r = v'[1:2];", "[2;3]"},
        {"r = m[5][0];", "error: '[5][] in matrix[3][3]' index out of range"},
        {"r = {s[3], s[0:1]};", "{i:0,\"ab\"}"},
        {"r = s[4];", "error: '[4] in string[3]' index out of range"},
        {"s[1:2] = \"xyz\"; r = s;", "\"axy\""},
        {"m[1][] = <0,0,0>; r = m;", "[1,2,3;0,0,0;7,8,9]"},
        {"m[][2] = 0; r = m;", "[1,2,0;4,5,0;7,8,0]"},
        {"m[0][0] = m[2][2]; m[8] = -1; r = m;", "[9,2,3;4,5,6;7,8,-1]"},
        {"x[0][0] = 3; r = x;", "[3]"},
        {"r = a[1:];", "{\"two\",[3,4]}"},
        {"decl b = a[0:1]; b[0] = 9; r = a[0] ~ b[0];", "[1,9]"},
        {"a[2] = \"three\"; r = a;", "{i:1,\"two\",\"three\"}"},
        {"r = a[3];", "error: '[3] in array[3]' index out of range"},
        {"r = x[0][1];", "error: '[][1] in matrix[1][1]' index out of range"},
    });
}

TEST(OperatorPrograms, MatrixAsVectorWarning)
{
    SourceRun run = RunSource(Program("r = m[4];"));
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_EQ(run.warnings[0], "Warning: indexed a matrix as a vector");
    EXPECT_TRUE(RunSource(Program("r = m[0:];")).warnings.empty());
}

namespace {

// Built-in "c$block": a number for the block of its matrix argument (the
// first block seen is 1, the next new one 2, ...), 0 for anything else.
std::vector<const void *> s_blocks;
void BlockBuiltin(YvValue *result, YvValue *args, int)
{
    int id = 0;
    if (YvValType(&args[0]) == YVT_MATRIX && args[0].mat) {
        auto at = std::find(s_blocks.begin(), s_blocks.end(), static_cast<const void *>(args[0].mat));
        if (at == s_blocks.end())
            at = s_blocks.insert(s_blocks.end(), args[0].mat);
        id = static_cast<int>(at - s_blocks.begin()) + 1;
    }
    result->type = YVT_INT;
    result->w1 = id;
}

} // namespace

// "z = x op y" of two variables' matrices of one shape writes into z's own
// block where z owns a matrix of that shape and no stack slot but the
// operands reads it: each case's r is 1 when the statement left z with the
// block it had (and the values are the operator's), 0 when z got a new one.
TEST(OperatorPrograms, ElementWiseResultIntoTheStoredVariablesBlock)
{
    ASSERT_TRUE(FYvLibAddFunction("c$block", BlockBuiltin, 0));
    Builtin("pow"); // the standard packages registered
    const char *head = "decl r, g, h;\n"
                       "extern block(const m);\n"
                       "extern pow(const a1, const a2);\n"
                       "doubles_g() { decl a = block(g); g = g + g; h = block(g) == a; return 0; }\n"
                       "main()\n"
                       "{\n"
                       "    decl x = <1,2,3;4,5,6>, y = <10,20,30;40,50,60>, z = x .* 0, w, a, t;\n"
                       "    g = z;\n"
                       "    a = block(z);\n";
    const ProgramCase cases[] = {
        {"z = x + y; r = {block(z) == a, z};", "{i:1,[11,22,33;44,55,66]}"},
        {"z = z - y; r = {block(z) == a, z};", "{i:1,[-10,-20,-30;-40,-50,-60]}"},
        {"z = x .* z; r = {block(z) == a, z};", "{i:1,[0,0,0;0,0,0]}"},
        {"z = y; a = block(z); z = z ./ z; r = {block(z) == a, z};", "{i:1,[1,1,1;1,1,1]}"},
        {"z = x; a = block(z); z = z .>= y; r = {block(z) == a, z};", "{i:1,[0,0,0;0,0,0]}"},
        {"w = z; z = y .!= x; r = {block(z) == a, block(w) != a, w, z};", "{i:1,i:1,[0,0,0;0,0,0],[1,1,1;1,1,1]}"},
        {"a = block(g); g = x .< y; r = {block(g) == a, g};", "{i:1,[1,1,1;1,1,1]}"},
        {"g = y; t = doubles_g(); r = {h, g};", "{i:1,[20,40,60;80,100,120]}"},
        // Not in place: the caller's operand reads g (which keeps its old
        // value for the caller), z of another shape, an operand that owns
        // its block, a built-in's result.
        {"g = y; t = g + doubles_g(); r = {h, t, g};", "{i:0,[10,20,30;40,50,60],[20,40,60;80,100,120]}"},
        {"z = x'; a = block(z); z = x + y; r = {block(z) == a, z};", "{i:0,[11,22,33;44,55,66]}"},
        {"z = x - (y .* 1); r = {block(z) == a, z};", "{i:0,[-9,-18,-27;-36,-45,-54]}"},
        {"t = x .* 0 + 2; z = pow(x, t); r = {block(z) == a, z};", "{i:0,[1,4,9;16,25,36]}"},
    };
    for (const ProgramCase &c : cases) {
        s_blocks.clear();
        EXPECT_EQ(RunSource(std::string(head) + "    " + c.statements + "\n}\n").result, c.expected) << c.statements;
    }
}
