// Random programs over element loads and stores, calls with references,
// array literals and appends (chains of them too) give the same values,
// errors and warnings with the scalar runs as instruction by instruction,
// and appends in place the same as appends through a temporary. Random
// programs of calls whose results, arguments, locals and globals change
// type from one call to the next agree the same way.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/scalar_runs_internal.h"
#include "scalar_runs_kinds.h"
#include "source_run.h"

using namespace yvtest;

namespace {

// The random choices of a program maker, from a seed.
class Picks {
protected:
    explicit Picks(unsigned state) : state_(state) { }
    unsigned Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return state_ >> 8;
    }
    int Pick(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }

private:
    unsigned state_;
};

// A program from a seed; with inPlace false every append goes through a
// temporary ("t = a ~ x; a = t;"), which never grows a value in place.
class ElementProgramMaker : Picks {
public:
    ElementProgramMaker(unsigned seed, bool inPlace) : Picks(seed * 2246822519u + 7), inPlace_(inPlace) { }

    std::string Program()
    {
        std::string body;
        int statements = 3 + Pick(6);
        for (int k = 0; k < statements; ++k)
            body += Statement(2);
        // grow appends to the global whose old value its const argument
        // holds, app to its own argument; both reads a value whose variable
        // an append changed while a copy of it waited on the stack.
        const std::string grow = inPlace_ ? "g = g ~ k ~ 1;" : "decl t = g ~ k ~ 1; g = t;";
        const std::string app = inPlace_ ? "a = a ~ k ~ 1; a ~= k;" : "decl t = a ~ k ~ 1; a = t; t = a ~ k; a = t;";
        return "decl r, g = <4, 3, 2, 1>;\n"
               "swap(const a, i, j) { decl t = a[0][i]; a[0][i] = a[0][j]; a[0][j] = t; }\n"
               "get(const a, i) { return a[0][i]; }\n"
               "get2(const a, i, j) { return a[0][i][j] * 2 + a[0][j][i]; }\n"
               "put(m, i, v) { m[i] = v; m[0][i] = m[i] + 1; return m; }\n"
               "grow(const a, k) { " +
            grow +
            " return a[3] + g[0] - k; }\n"
            "app(a, k) { " +
            app +
            " return a; }\n"
            "both(const a, k, const c) { decl e = a[0], f = c[0]; return k + 1; }\n"
            "main()\n{\n"
            "    decl x = <1, 2, 3, 4, 5>, m = <1, 2, 3; 4, 5, 6>, c = <7; 8; 9>, s = \"ab\", arr = {1},\n"
            "        v = <>, w = <>, i = 0, j = 0, k = 1, y = 0.5, t;\n" +
            body + "    r = {x, m, c, g, s, arr, v, w, k, y};\n}\n";
    }

private:
    // Indices mostly in range: x and g have 4 or 5 elements, m has two rows
    // and three columns, c three rows.
    std::string Index()
    {
        static const char *const kIndices[] = {"0", "1", "2", "i", "i + 1", "k", "y", "y * 3", "i * 0.5", "j"};
        return kIndices[Pick(10)];
    }
    std::string Row()
    {
        static const char *const kRows[] = {"0", "1", "k", "i / 2", "y"};
        return kRows[Pick(5)];
    }
    std::string Element()
    {
        switch (Pick(6)) {
        case 0:
            return "x[" + Index() + "]";
        case 1:
            return "x[0][" + Index() + "]";
        case 2:
            return "m[" + Row() + "][" + Index() + "]";
        case 3:
            return "c[" + Row() + "]";
        case 4:
            return "g[" + Index() + "]";
        default:
            return "m[" + Index() + "]"; // a matrix read as a vector: a warning
        }
    }
    std::string Expression(int depth)
    {
        static const char *const kLeaves[] = {"i", "k", "y", "1", "2.5", "-1"};
        if (depth <= 0 || Pick(3) == 0)
            return Pick(2) ? Element() : kLeaves[Pick(6)];
        switch (Pick(5)) {
        case 0:
            return "get(&x, " + Index() + ")";
        case 1:
            return "get2(&m, " + Row() + ", " + Row() + ")";
        default: {
            static const char *const kBinary[] = {" + ", " - ", " * ", " < "};
            return "(" + Expression(depth - 1) + kBinary[Pick(4)] + Expression(depth - 1) + ")";
        }
        }
    }
    std::string Target()
    {
        switch (Pick(5)) {
        case 0:
            return "x[" + Index() + "]";
        case 1:
            return "m[" + Row() + "][" + Index() + "]";
        case 2:
            return "c[" + Row() + "]";
        case 3:
            return "g[" + Index() + "]";
        default:
            return "x[0][" + Index() + "]";
        }
    }
    // One append ("v ~= a" or "v = v ~ a"), or a chain of them in one
    // statement ("v = v ~ a ~ b").
    std::string Append(const std::string &var, const std::string &op, const std::vector<std::string> &what)
    {
        std::string chain;
        for (const std::string &w : what)
            chain += " " + op + " " + w;
        if (inPlace_)
            return Pick(2) && what.size() == 1 ? "    " + var + " " + op + "= " + what[0] + ";\n"
                                               : "    " + var + " = " + var + chain + ";\n";
        Pick(2); // the same choices as the other form
        return "    {\n    t = " + var + chain + ";\n    " + var + " = t;\n    }\n";
    }
    // One to three operands of an append; now and then the variable itself,
    // which the chain then reads while it appends.
    std::vector<std::string> Operands(const std::string &var, const std::function<std::string()> &make)
    {
        std::vector<std::string> what{make()};
        for (int n = Pick(3); n > 0; --n)
            what.push_back(Pick(8) == 0 ? var : make());
        return what;
    }
    std::string Statement(int depth)
    {
        // Loops only at the outermost level: nested ones would share i.
        int choice = Pick(depth > 0 ? 12 : 9);
        if ((choice == 9 || choice == 10) && depth < 2)
            choice = 11;
        switch (choice) {
        case 0:
        case 1:
            return "    " + Target() + " = " + Expression(2) + ";\n";
        case 2: // k and y stay small: indices made of them mostly fit
            return "    k = " + Expression(2) + " < 2;\n";
        case 3:
            return "    y = y + " + Expression(1) + " > 1 ? 0.5 : 1.5;\n";
        case 4:
            return "    swap(&" + std::string(Pick(2) ? "x" : "g") + ", " + Index() + ", " + Index() + ");\n";
        case 5:
            return "    x = put(x, " + Index() + ", " + Expression(1) + ");\n";
        case 6:
            switch (Pick(9)) {
            case 8: {
                // An append while a copy of the old value waits as an argument.
                struct Grown {
                    const char *var, *chain;
                };
                static const Grown kGrown[] = {{"x", "x = x ~ "}, {"s", "s = s ~ \"z\" ~ "}, {"arr", "arr = arr ~ "}};
                const int which = Pick(3);
                const std::string what = which == 1 ? "'q'" : which == 2 ? "{" + Expression(1) + "}" : Expression(1);
                return "    y = both(" + std::string(kGrown[which].var) + ", get(&x, 0), " + kGrown[which].chain +
                    what + ") > 2 ? 0.5 : 1.5;\n";
            }
            case 5:
                return "    y = grow(g, " + Expression(1) + ") > 4 ? 0.5 : 1.5;\n";
            case 6:
                return "    v = app(v, " + Expression(1) + ");\n";
            case 7:
                return Append("g", "~", Operands("g", [&] { return Expression(1); }));
            case 0:
                return Append("v", "~", Operands("v", [&] { return Expression(1); }));
            case 1:
                return Append("w", "|",
                              Operands("w", [&] { return "(" + Expression(1) + " ~ " + Expression(1) + ")"; }));
            case 2:
                return Append("s", "~", Operands("s", [&] { return Pick(2) ? "\"z\"" : "'q'"; }));
            case 3:
                return Append("arr", "~", Operands("arr", [&] {
                                  return Pick(3) ? "{" + Expression(1) + "}" : "{" + Expression(1) + ", {k, \"e\"}}";
                              }));
            default:
                return Append("c", "|", Operands("c", [&] { return Expression(1); }));
            }
        case 7:
            if (Pick(4) == 0)
                return "    c = " + Expression(1) + ";\n"; // c holds a number from here on
            return "    " + Target() + " = " + Target() + " = " + Expression(1) + ";\n";
        case 8:
            return "    j = " + Index() + ";\n";
        case 9:
        case 10:
            return "    for (i = 0; i < " + std::to_string(1 + Pick(4)) + "; ++i) {\n" + Statement(depth - 1) +
                Statement(depth - 1) + "    }\n";
        default:
            return "    if (" + Expression(1) + ")\n" + Statement(depth - 1) + "    else\n" + Statement(depth - 1);
        }
    }

    bool inPlace_;
};

// A program of calls from a seed: the functions return ints, doubles or
// matrices by their arguments and change a global, or a local through a
// reference, between an int and a double, or their own arguments, or call
// themselves; the caller goes on after each call with values of any of these
// types. A global matrix is also assigned a new matrix or a number by a call
// while the caller holds its old value on the stack, as a left operand or as
// an argument the callee reads after that call.
class CallProgramMaker : Picks {
public:
    explicit CallProgramMaker(unsigned seed) : Picks(seed * 2654435761u + 11) { }

    std::string Program()
    {
        std::string body, refBody;
        for (int k = 3 + Pick(6); k > 0; --k)
            body += Statement(2);
        // The second function changes u through a reference between calls.
        refs_ = true;
        for (int k = 3 + Pick(6); k > 0; --k)
            refBody += Statement(2);
        return "decl r, g = 1, gp, gm = <1, 2>;\n"
               "mul(const a, const b) { g = g + 1; return a * b; }\n"
               "half(const a) { if (a > 2) return a / 2; return a; }\n"
               "pick(const k) { return k < 1 ? 1 : k < 2 ? 2.5 : <1, 2>; }\n"
               "setg(const v) { if (v < 2) g = 1; else g = 0.5; return 0; }\n"
               "poke(const v) { if (v < 2) gp[0] = 1; else gp[0] = 0.5; return 1; }\n"
               "keep(a) { decl c = half(a); return c + 1; }\n"
               "change(a, const k) { if (k < 2) a = <1, 2>; else a[0] = k; return k * 2; }\n"
               "rec(const k, x) { return k < 1 || k > 5 ? x : rec(k - 1, x * 0.5) + rec(k - 2, x) * k; }\n"
               "regm(const v) { if (v < 2) gm = <3, 4> * v; else gm = v; return 1; }\n"
               "first(const m) { return m[0]; }\n"
               "held(const m, const v) { decl c = regm(v); return m[0] + c; }\n"
               "work(n)\n{\n    decl i = 0, s = 0, t = 1.5, u = 2;\n" +
            body + "    return {s, t, u, i};\n}\n" +
            "refs(n)\n{\n    decl i = 0, s = 0, t = 1.5, u = 2;\n    gp = &u;\n" + refBody +
            "    return {s, t, u, i};\n}\n"
            "main()\n{\n    r = {work(1), work(2.5), g, refs(1), g, gm};\n}\n";
    }

private:
    std::string Leaf()
    {
        static const char *const kLeaves[] = {"i", "s", "t", "g", "n", "1", "2.5", "-1"};
        return kLeaves[Pick(8)];
    }
    std::string Expression(int depth)
    {
        if (depth <= 0 || Pick(3) == 0)
            return Leaf();
        switch (Pick(10)) {
        case 0:
            return "mul(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 8:
            // Calls from one place into themselves, with a const argument
            // and one passed by value: their returns go on with the caller's
            // runs after either call.
            return "rec(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 1:
            return "half(" + Expression(depth - 1) + ")";
        case 2:
            return "pick(" + Expression(depth - 1) + ")";
        case 6:
            // Arguments the function leaves as they are, or that it
            // assigns or makes a matrix, which its return must free.
            return "keep(" + Expression(depth - 1) + ")";
        case 7:
            return "change(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 9:
            // gm assigned while a copy of its value waits on the stack.
            return Pick(2) ? "first(gm + regm(" + Expression(depth - 1) + "))"
                           : "held(gm, " + Expression(depth - 1) + ")";
        default: {
            static const char *const kBinary[] = {" + ", " - ", " * ", " < "};
            return "(" + Expression(depth - 1) + kBinary[Pick(4)] + Expression(depth - 1) + ")";
        }
        }
    }
    std::string Statement(int depth)
    {
        int choice = Pick(depth > 0 ? 9 : 7);
        switch (choice) {
        case 0:
            return "    s = " + Expression(2) + ";\n";
        case 1:
            // A result left unused, which the code after it loads over.
            return "    {\n    half(" + Expression(1) + ");\n    s = " + Expression(2) + ";\n    }\n";
        case 2:
            return "    t = t + " + Expression(2) + " > 3 ? 0.5 : mul(t, 2);\n";
        case 3:
            if (refs_)
                return "    s = u * 2 + poke(" + Expression(1) + ") * u - poke(" + Leaf() + ") * u;\n";
            return "    u = pick(" + Expression(1) + ") + mul(i, " + Expression(1) + ");\n";
        case 4:
            return "    s = setg(" + Expression(1) + ") + g;\n";
        case 5:
            return "    i = half(" + Expression(1) + ") < 2;\n";
        case 6:
            return "    s = mul(s < 3, " + Expression(1) + ") + half(t) + s;\n";
        case 7:
            return "    for (i = 0; i < " + std::to_string(1 + Pick(4)) + "; ++i) {\n" + Statement(depth - 1) +
                Statement(depth - 1) + "    }\n";
        default:
            return "    if (" + Expression(1) + " < 2)\n" + Statement(depth - 1) + "    else\n" + Statement(depth - 1);
        }
    }

    bool refs_ = false;
};

} // namespace

TEST(ScalarRunsDifferential, RandomCallsAgree)
{
    constexpr int64_t kSteps = 100000;
    int errors = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::string source = CallProgramMaker(seed).Program();
        YvRunUseScalarRuns(false);
        SourceRun off = RunSource(source, kSteps);
        YvRunUseScalarRuns(true);
        SourceRun on = RunSource(source, kSteps);
        ASSERT_EQ(on.result, off.result) << "seed " << seed << "\n" << source;
        ASSERT_EQ(on.warnings, off.warnings) << "seed " << seed << "\n" << source;
        ASSERT_EQ(on.result.find("compile error"), std::string::npos) << source << on.result;
        errors += on.result.rfind("error", 0) == 0;
    }
    // Most programs run to their end; some stop at a matrix where a number
    // is needed.
    EXPECT_LT(errors, 200);
}

TEST(ScalarRunsDifferential, RandomIndexingCallsAndAppendsAgree)
{
    constexpr int64_t kSteps = 100000; // a bound that no program here reaches
    int errors = 0;
    const std::string missed = KindsNotDecoded(
        [&] {
            for (unsigned seed = 1; seed <= 400; ++seed) {
                const std::string source = ElementProgramMaker(seed, true).Program();
                const std::string general = ElementProgramMaker(seed, false).Program();
                YvRunUseScalarRuns(false);
                SourceRun off = RunSource(source, kSteps);
                YvRunUseScalarRuns(true);
                SourceRun on = RunSource(source, kSteps);
                SourceRun copied = RunSource(general, kSteps);
                ASSERT_EQ(on.result, off.result) << "seed " << seed << "\n" << source;
                ASSERT_EQ(on.warnings, off.warnings) << "seed " << seed << "\n" << source;
                ASSERT_EQ(copied.result, on.result) << "seed " << seed << "\n" << general;
                ASSERT_EQ(on.result.find("compile error"), std::string::npos) << source << on.result;
                errors += on.result.rfind("error", 0) == 0;
            }
        },
        kElementKinds);
    EXPECT_EQ(missed, "") << "kinds of element operation that no program reached";
    // Most programs run to their end; some stop at an index out of range.
    EXPECT_LT(errors, 150);
}

namespace {

// The operands of the operator tables: ints (which scalars keep and
// matrices hold as doubles) and doubles, with signed zeros, NaN and
// infinities.
const char *const kOperands[] = {"3", "-2", "0", "2147483647", "1.5", "-0.0", "0.0", "-7.25", ".NaN", ".Inf", "-.Inf"};
constexpr int kOperandCount = sizeof kOperands / sizeof kOperands[0];
bool IsIntOperand(int k) { return k < 4; }

// The elements of a shown array or matrix ("{d:1,i:2}", "[1,2;3,4]",
// "{[1,2],i:3}"), with their type when the array shows it.
std::vector<std::string> Elements(const std::string &shown)
{
    std::vector<std::string> elements;
    std::string e;
    int depth = 0;
    for (char c : shown.substr(1, shown.size() - 2)) {
        if (depth == 0 && (c == ',' || c == ';')) {
            elements.push_back(e);
            e.clear();
            continue;
        }
        depth += (c == '{' || c == '[') - (c == '}' || c == ']');
        e += c;
    }
    elements.push_back(e);
    return elements;
}

// A program that applies op to every pair of operands, each pair in a
// statement of its own (so a run is decoded for its types), into the array
// s; with pairs, also to them as 1 x 2 matrices into the array w; with
// table, at once into m as the column of all operands op the row of them.
std::string OperatorTable(const std::string &op, bool pairs, bool table)
{
    std::string decls = "decl r;\nmain()\n{\n    decl s = {}, w = {}, m = 0, x = <";
    std::string body;
    for (int a = 0; a < kOperandCount; ++a) {
        decls += std::string(a ? ", " : "") + kOperands[a];
        for (int b = 0; b < kOperandCount; ++b) {
            const std::string va = "v" + std::to_string(a), vb = "v" + std::to_string(b);
            body += "    s ~= {" + va + " " + op + " " + vb + "};\n";
            if (pairs)
                body += "    w ~= {(" + va + " ~ " + va + ") " + op + " (" + vb + " ~ " + vb + ")};\n";
        }
    }
    decls += ">";
    for (int a = 0; a < kOperandCount; ++a)
        decls += ", v" + std::to_string(a) + " = " + kOperands[a];
    if (table)
        body += "    m = x' " + op + " x;\n";
    return decls + ";\n" + body + "    r = {s, w, m};\n}\n";
}

} // namespace

// Every arithmetic, relational and logical operator gives the same value
// and type on two scalars in the scalar runs and instruction by
// instruction, and, where an operand is a double, the same value as the
// matrix operators give element by element (a whole-matrix relation of
// two 1 x 2 matrices: the same int).
TEST(ScalarRunsDifferential, ScalarAndMatrixOperatorsAgree)
{
    // What the scalar results are compared with besides the other way:
    // the matrices' elements (a column ** a row: every product), the
    // whole-matrix relations, or nothing ("*" and "/" of matrices are the
    // matrix product and quotient).
    enum Peer { kElements, kWhole, kNone };
    const std::pair<const char *, Peer> ops[] = {
        {"+", kElements},   {"-", kElements},   {".*", kElements},  {"./", kElements},  {".<", kElements},
        {".<=", kElements}, {".>", kElements},  {".>=", kElements}, {".==", kElements}, {".!=", kElements},
        {".&&", kElements}, {".||", kElements}, {"**", kElements},  {"*", kNone},       {"/", kNone},
        {"<", kWhole},      {"<=", kWhole},     {">", kWhole},      {">=", kWhole},     {"==", kWhole},
        {"!=", kWhole},
    };
    // Operands in locals: the forms that read both from the call's slots, or
    // an int operand as a double.
    std::set<std::string> kinds{"DotRelI", "DotRelD", "int with double"};
    for (const char *name : {"Add", "Sub", "Mul", "Lt", "Le", "Gt", "Ge", "Eq", "Ne"})
        kinds.insert({std::string(name) + "I_SS", std::string(name) + "D_SS", std::string(name) + "D"});
    kinds.insert({"DivD_SS", "DivD"});
    const std::string missed = KindsNotDecoded(
        [&] {
            for (const auto &[op, peer] : ops) {
                const std::string source = OperatorTable(op, peer == kWhole, peer == kElements);
                YvRunUseScalarRuns(false);
                const SourceRun off = RunSource(source);
                YvRunUseScalarRuns(true);
                const SourceRun on = RunSource(source);
                ASSERT_EQ(on.result, off.result) << source;
                ASSERT_EQ(on.result.rfind("{{", 0), 0u) << source << on.result;
                const std::vector<std::string> parts = Elements(on.result); // {s, w, m}
                ASSERT_EQ(parts.size(), 3u) << on.result;
                const std::vector<std::string> s = Elements(parts[0]), w = Elements(parts[1]), m = Elements(parts[2]);
                ASSERT_EQ(s.size(), static_cast<size_t>(kOperandCount * kOperandCount)) << on.result;
                for (int a = 0; a < kOperandCount; ++a) {
                    for (int b = 0; b < kOperandCount; ++b) {
                        const size_t k = static_cast<size_t>(a * kOperandCount + b);
                        const std::string pair = std::string(kOperands[a]) + " " + op + " " + kOperands[b];
                        if (peer == kWhole) {
                            EXPECT_EQ(s[k], w[k]) << pair;
                            EXPECT_EQ(s[k].rfind("i:", 0), 0u) << pair;
                        } else if (peer == kElements && (!IsIntOperand(a) || !IsIntOperand(b))) {
                            EXPECT_EQ(s[k], "d:" + m[k]) << pair;
                        }
                    }
                }
            }
        },
        kinds);
    EXPECT_EQ(missed, "") << "kinds of operation that the tables did not reach";
}

// Unary minus and "!" give the same value and type on a scalar in the runs
// and instruction by instruction, and on a double the same as on the
// elements of a matrix; "++" and "--" the same in the runs as without.
TEST(ScalarRunsDifferential, UnaryOperatorsAgree)
{
    const std::string missed = KindsNotDecoded(
        [] {
            for (const char *op : {"-", "!", "++", "--"}) {
                const bool steps = op[0] == op[1];
                std::string source = "decl r;\nmain()\n{\n    decl s = {}, m = 0, x = <";
                for (int a = 0; a < kOperandCount; ++a)
                    source += std::string(a ? ", " : "") + kOperands[a];
                source += ">";
                for (int a = 0; a < kOperandCount; ++a)
                    source += ", v" + std::to_string(a) + " = " + kOperands[a];
                source += ";\n";
                for (int a = 0; a < kOperandCount; ++a)
                    source += "    s ~= {" + std::string(op) + "v" + std::to_string(a) + "};\n";
                if (!steps)
                    source += "    m = " + std::string(op) + "x;\n";
                source += "    r = {s, m};\n}\n";
                YvRunUseScalarRuns(false);
                const SourceRun off = RunSource(source);
                YvRunUseScalarRuns(true);
                const SourceRun on = RunSource(source);
                ASSERT_EQ(on.result, off.result) << source;
                const std::vector<std::string> parts = Elements(on.result); // {s, m}
                ASSERT_EQ(parts.size(), 2u) << on.result;
                const std::vector<std::string> s = Elements(parts[0]), m = Elements(parts[1]);
                ASSERT_EQ(s.size(), static_cast<size_t>(kOperandCount)) << on.result;
                for (int a = 0; a < kOperandCount && !steps; ++a) {
                    if (!IsIntOperand(a)) {
                        EXPECT_EQ(s[static_cast<size_t>(a)], "d:" + m[static_cast<size_t>(a)]) << op << kOperands[a];
                    }
                }
            }
        },
        {"NegI_S", "NegD_S", "NotI_S", "NotD_S", "IncI_S", "IncD_S", "DecI_S", "DecD_S"});
    EXPECT_EQ(missed, "") << "kinds of operation that the operands did not reach";
}
