// exp, log and the normal distribution function over runs give the bits of
// the scalar functions (the machine's own C library for exp and log,
// DProbNormal) for every element, on every vector unit the machine has, in
// place and not, whatever the length; and every way a program reaches them
// (the inline codes on owned and shared matrices, the registered built-ins
// and their GAUSS names) goes through them with the same bits.
//
// YV_ELEMENTARY_SAMPLES=n sets the number of random arguments of each
// distribution (default 2^18): a long run compares billions of elements.
// tests/data/elementary_vectors/near_midpoints.txt adds the arguments that
// decide whether the kernels hand enough elements back to the library: those
// the library itself does not round to the nearest double.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "image/code_internal.h"
#include "numerics/elementary_vectors.h"
#include "numerics/simd_rows.h"
#include "operand_values.h"
#include "runtime/inline_intrinsics.h"
#include "runtime/interpreter_internal.h"
#include "runtime/registry_internal.h"
#include "simd_levels.h"
#include "yvext.h"
#include "yvprob.h"
#include "yvruntime.h"
#include "yvstdsvc.h"

using namespace yvtest;

namespace {

typedef void (*Run)(const double *, double *, int64_t);

double libExp(double x) { return std::exp(x); }
double libLog(double x) { return std::log(x); }

struct Function {
    const char *name;
    Run run;
    double (*scalar)(double);
};

const Function kFunctions[] = {
    {"exp", expElements, libExp},
    {"log", logElements, libLog},
    {"probn", probNormalElements, DProbNormal},
};

uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double fromBits(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

std::string hex(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", x);
    return buffer;
}

// The first element of y that is not f's own value of x, described; "" when
// every element is.
std::string firstDifference(const Function &f, const double *x, const double *y, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const double want = f.scalar(x[i]);
        if (bitsOf(y[i]) != bitsOf(want))
            return std::string(f.name) + "(" + hex(x[i]) + ") gave " + hex(y[i]) + ", not " + hex(want);
    }
    return "";
}

// f over x into another array and in place, compared element by element.
std::string checkRun(const Function &f, const std::vector<double> &x)
{
    std::vector<double> y(x.size());
    f.run(x.data(), y.data(), static_cast<int64_t>(x.size()));
    std::string d = firstDifference(f, x.data(), y.data(), x.size());
    if (!d.empty())
        return d;
    std::vector<double> z = x;
    f.run(z.data(), z.data(), static_cast<int64_t>(z.size()));
    d = firstDifference(f, x.data(), z.data(), x.size());
    return d.empty() ? "" : "in place: " + d;
}

// The values where the functions change their ways: special values,
// overflow, underflow and subnormal results of exp, the edges of the range
// the vector kernels take, powers of 2 (the binades of log, and exp of
// multiples of ln 2 / 16, its table points), 1 and its neighbours, the
// branch and segment edges of the normal distribution function; each with
// its neighbours up to 3 ulps away and its negative.
std::vector<double> edgeValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> base = {0.0,
                                inf,
                                std::nan(""),
                                fromBits(0x7FF0000000000001), // a signalling NaN's bits
                                fromBits(0x7FF8DEADBEEF0000), // a NaN with a payload
                                DBL_MIN,
                                DBL_MAX,
                                std::numeric_limits<double>::denorm_min(),
                                1.0,
                                709.782712893384,  // exp overflows above
                                708.3964185322641, // exp(-x) is subnormal below
                                745.1332191019411, // exp(-x) rounds to 0 below
                                707.0,
                                709.0,
                                1.0 / 1024,
                                0x1p-54,
                                25.7 * M_SQRT2,
                                std::ldexp(1.40625, 1023)}; // log's kernel takes the doubles below
    for (double z : {0.3, 2.2, 6.9, 1.0, std::sqrt(2.0), std::sqrt(3.0), 2.0, 3.0, 4.0, 5.0, 6.0})
        base.push_back(z * M_SQRT2);
    for (int k = -1074; k <= 1023; ++k)
        base.push_back(std::ldexp(1.0, k));
    for (int j = -16 * 1100; j <= 16 * 1100; ++j)
        base.push_back(j * (M_LN2 / 16));
    for (int j = 1; j <= 1000; ++j)
        base.push_back(1.0 + j * DBL_EPSILON);
    std::vector<double> values;
    for (double v : base)
        for (double s : {v, -v}) {
            values.push_back(s);
            double up = s, down = s;
            for (int k = 0; k < 3; ++k) {
                up = std::nextafter(up, inf);
                down = std::nextafter(down, -inf);
                values.push_back(up);
                values.push_back(down);
            }
        }
    return values;
}

struct Distribution {
    const char *what;
    std::function<double(std::mt19937_64 &)> draw;
};

std::vector<Distribution> distributions()
{
    auto uniform = [](double lo, double hi) {
        return [lo, hi](std::mt19937_64 &rng) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    };
    return {
        {"any bits", [](std::mt19937_64 &rng) { return fromBits(rng()); }},
        {"exp's whole range", uniform(-750, 750)},
        {"[-5, 5]", uniform(-5, 5)},
        {"near 0", uniform(-1e-3, 1e-3)},
        {"positives of every size",
         [](std::mt19937_64 &rng) { return std::exp(std::uniform_real_distribution<double>(-745, 710)(rng)); }},
        {"(0, 2]", uniform(0x1p-60, 2)},
        {"near 1",
         [](std::mt19937_64 &rng) { return 1 + std::uniform_real_distribution<double>(-0x1p-8, 0x1p-8)(rng); }},
        {"[-40, 40]", uniform(-40, 40)},
    };
}

size_t samples()
{
    const char *text = std::getenv("YV_ELEMENTARY_SAMPLES");
    const double n = text ? std::atof(text) : 0.0;
    return n >= 1 ? static_cast<size_t>(n) : size_t{1} << 18;
}

} // namespace

TEST(ElementaryVectors, EveryElementIsTheScalarFunctionsOnEveryUnit)
{
    const std::vector<double> edges = edgeValues();
    const std::vector<Distribution> random = distributions();
    const size_t n = samples();
    constexpr size_t kChunk = size_t{1} << 20;
    for (const int level : simdLevels()) {
        setSimdLevel(level);
        for (const Function &f : kFunctions) {
            EXPECT_EQ(checkRun(f, edges), "") << "unit " << level << ", edges";
            std::mt19937_64 rng(12345);
            for (const Distribution &d : random)
                for (size_t done = 0; done < n; done += kChunk) {
                    std::vector<double> x(std::min(kChunk, n - done));
                    for (double &v : x)
                        v = d.draw(rng);
                    const std::string diff = checkRun(f, x);
                    ASSERT_EQ(diff, "") << "unit " << level << ", " << d.what;
                }
        }
    }
    setSimdLevel(-1);
}

TEST(ElementaryVectors, ArgumentsTheLibraryRoundsAwayFromTheNearestKeepItsBits)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/elementary_vectors/near_midpoints.txt");
    ASSERT_TRUE(in) << "near_midpoints.txt";
    std::vector<double> expArgs, logArgs;
    std::string name, text;
    while (in >> name >> text)
        (name == "exp" ? expArgs : logArgs).push_back(std::strtod(text.c_str(), nullptr));
    ASSERT_EQ(expArgs.size(), 400u);
    ASSERT_EQ(logArgs.size(), 300u);
    for (const int level : simdLevels()) {
        setSimdLevel(level);
        EXPECT_EQ(checkRun(kFunctions[0], expArgs), "") << "unit " << level;
        EXPECT_EQ(checkRun(kFunctions[1], logArgs), "") << "unit " << level;
    }
    setSimdLevel(-1);
}

TEST(ElementaryVectors, EveryLengthAndStart)
{
    // Runs of 0 to 40 elements from every start within a vector, each
    // element a value some lane of the kernels leaves to the scalar function
    // (NaN, negative) or takes itself.
    std::vector<double> x(64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = i % 7 == 3 ? std::nan("") : i % 5 == 4 ? -0.75 : 0.1 * static_cast<double>(i) + 0.05;
    for (const int level : simdLevels()) {
        setSimdLevel(level);
        for (const Function &f : kFunctions)
            for (int start = 0; start < 8; ++start)
                for (int len = 0; len + start <= 48; ++len) {
                    std::vector<double> y(64, 7.0);
                    f.run(x.data() + start, y.data() + start, len);
                    ASSERT_EQ(firstDifference(f, x.data() + start, y.data() + start, static_cast<size_t>(len)), "")
                        << "unit " << level << ", start " << start << ", length " << len;
                    for (int i = 0; i < 64; ++i) {
                        const bool outside = i < start || i >= start + len;
                        ASSERT_TRUE(!outside || y[static_cast<size_t>(i)] == 7.0) << f.name << " wrote outside its run";
                    }
                }
    }
    setSimdLevel(-1);
}

TEST(ElementaryVectors, RunsOverSeveralBlocksWithAnyShareHandedBack)
{
    // 1,100 elements (past two blocks of 512 and a partial vector) of which
    // all, every other one, one in 7 or none are NaN, which every kernel
    // hands to the scalar function: the list of such elements fills a block.
    const struct {
        const char *what;
        int every; // NaN where i % every == 0; 0 for none
    } patterns[] = {{"all", 1}, {"every other", 2}, {"one in 7", 7}, {"none", 0}};
    for (const int level : simdLevels()) {
        setSimdLevel(level);
        for (const auto &p : patterns) {
            std::vector<double> x(1100);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = p.every != 0 && i % static_cast<size_t>(p.every) == 0 ? std::nan("")
                                                                             : 0.25 + 0.001 * static_cast<double>(i);
            for (const Function &f : kFunctions)
                EXPECT_EQ(checkRun(f, x), "") << "unit " << level << ", " << p.what;
        }
    }
    setSimdLevel(-1);
}

TEST(ElementaryVectors, ProgramsReachTheRunsThroughEveryPath)
{
    // A 3 x 37 matrix of arguments in each function's domain and beyond.
    const int rows = 3, cols = 37;
    std::vector<double> values;
    for (int k = 0; k < rows * cols; ++k)
        values.push_back(k % 11 == 0 ? -1.5 : 0.37 * k - 9);

    auto expectScalarBits = [&](const YvValue &v, double (*f)(double), const std::string &what) {
        ASSERT_EQ(YvValType(&v), YVT_MATRIX) << what;
        ASSERT_EQ(v.w1, rows) << what;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const double x = values[static_cast<size_t>(i * cols + j)];
                ASSERT_EQ(bitsOf(v.mat[i][j]), bitsOf(f(x))) << what << " at " << hex(x);
            }
    };

    // The inline codes: in place on an owned matrix, into a new one from a
    // shared matrix and from one whose rows are not one block.
    const struct {
        int code;
        double (*f)(double);
    } codes[] = {{YVFN_EXP, libExp}, {YVFN_LOG, libLog}, {YVFN_PROBN, DProbNormal}};
    for (const auto &c : codes) {
        YvValue owned = Mat(rows, cols, values);
        std::vector<YvValue> slots{owned};
        Evaluate(slots, [&]() {
            DoFni(&slots[0], c.code);
            expectScalarBits(slots[0], c.f, "inline, owned");
        });

        YvValue variable = Mat(rows, cols, values);
        slots = {Shared(variable)};
        Evaluate(slots, [&]() {
            DoFni(&slots[0], c.code);
            expectScalarBits(slots[0], c.f, "inline, shared");
        });
        YvRunFreeByValue(&variable);

        std::vector<std::vector<double>> apart(rows);
        std::vector<double *> rowTable(rows);
        for (int i = 0; i < rows; ++i) {
            apart[static_cast<size_t>(i)].assign(values.begin() + i * cols, values.begin() + (i + 1) * cols);
            rowTable[static_cast<size_t>(i)] = apart[static_cast<size_t>(i)].data();
        }
        YvValue rowsApart{};
        rowsApart.type = YVT_MATRIX;
        rowsApart.w1 = rows;
        rowsApart.w2 = cols;
        rowsApart.mat = rowTable.data();
        slots = {rowsApart};
        Evaluate(slots, [&]() {
            DoFni(&slots[0], c.code);
            expectScalarBits(slots[0], c.f, "inline, rows apart");
        });
    }

    // The registered built-ins under both names.
    YvLibFreeFunctions();
    YvAddLibStd();
    YvAddLibGaussStd();
    const struct {
        const char *name;
        double (*f)(double);
    } builtins[] = {{"exp", libExp},        {"log", libLog},       {"probn", DProbNormal},
                    {"gauss::exp", libExp}, {"gauss::ln", libLog}, {"gauss::cdfn", DProbNormal}};
    for (const auto &b : builtins) {
        YvLibFunction fn = nullptr;
        ASSERT_TRUE(YvLibFindFunction(b.name, &fn, nullptr, nullptr)) << b.name;
        YvValue arg = Mat(rows, cols, values);
        YvValue result{};
        result.type = YVT_INT;
        fn(&result, &arg, 1);
        expectScalarBits(result, b.f, b.name);
        YvFreeByValue(&result);
        YvFreeByValue(&arg);
    }
    YvLibFreeFunctions();
}
