// Built-ins that draw random numbers: uniforms, normals and the choice and
// seeding of the generator (standard package), and the variates, samples,
// shuffles and paths (probability package).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/intmath.h"
#include "numerics/random_counts.h"
#include "numerics/random_fill.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrandom.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// A distribution parameter: one scalar for every element, or an r x c
// matrix read element by element. A 1 x 1 matrix counts as a scalar.
struct Param {
    // When m is set it wins and s is ignored. It only points into the arguments, so a Param must
    // not outlive them.
    const YvValue *m = nullptr;
    double s = 0.0;
    // Does no range check; ElementParam has already made sure that a matrix is r x c, so the
    // indices of the result fit.
    double At(int i, int j) const { return m ? m->mat[i][j] : s; }
};

bool IsOneByOne(const YvValue *v) { return Is(v, YVT_MATRIX) && v->w1 == 1 && v->w2 == 1; }

Param ScalarParam(YvValue *args, int i)
{
    // The one element is read directly; anything else is left to DoubleArg to accept or refuse.
    if (IsOneByOne(&args[i]))
        return Param{nullptr, args[i].mat[0][0]};
    return Param{nullptr, DoubleArg(args, i)};
}

// A scalar, or a matrix that must be r x c.
Param ElementParam(YvValue *args, int i, int r, int c)
{
    YvValue *v = &args[i];
    if (!Is(v, YVT_MATRIX) || IsOneByOne(v))
        return ScalarParam(args, i);
    // The size is checked here, before any draw, so a parameter of the wrong shape costs no random
    // numbers. For a 2 x 3 result, a 2 x 3 matrix gives each element its own parameter and a 1 x 1
    // matrix gives all six the same.
    YvLibCheckMatrixSize(args, i, i, r, c);
    return Param{v, 0.0};
}

// The result: one double when r = c = 1, else an r x c matrix, each element
// drawn by draw(i, j).
template <typename Draw>
void FillResult(YvValue *rtn, int r, int c, Draw draw)
{
    // The scalar result is a rule other code leans on: fnRangh reads rtn->d after a 1 x 1 draw.
    if (r == 1 && c == 1) {
        YvValSetDouble(rtn, draw(0, 0));
        return;
    }
    Mat out(r, c);
    // Draws run along the rows, one after another from the shared generator. Swapping the loops
    // would give different matrices for the same seed.
    if (c > 0)
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j)
                out(i, j) = draw(i, j);
    out.Give(rtn);
}

// The kernel takes no parameters, so the draw ignores its indices; only the size comes from the
// arguments.
void fnRanDouble0(YvValue *rtn, YvValue *args, double (*kernel)())
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    FillResult(rtn, r, c, [&](int, int) { return kernel(); });
}

void fnRanDouble1(YvValue *rtn, YvValue *args, double (*kernel)(double))
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param p1 = ElementParam(args, 2, r, c);
    FillResult(rtn, r, c, [&](int i, int j) { return kernel(p1.At(i, j)); });
}

// The counts come as doubles: one draw is an int where it fits the int
// range, else the double itself (never a saturated int).
void fnRanDouble1Int(YvValue *rtn, YvValue *args, double (*kernel)(double))
{
    // Works as fnRanDouble1 except for the single draw; a matrix holds its counts as doubles in
    // any case.
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param p1 = ElementParam(args, 2, r, c);
    if (r == 1 && c == 1) {
        const double x = kernel(p1.At(0, 0));
        // Converting a double outside the int range is undefined in C++, so the range is tested
        // first: 5.0 becomes the int 5, 3e9 stays a double. NaN fails both comparisons and stays a
        // double as well.
        if (x >= -2147483648.0 && x <= 2147483647.0)
            YvValSetInt(rtn, static_cast<int>(x));
        else
            YvValSetDouble(rtn, x);
        return;
    }
    FillResult(rtn, r, c, [&](int i, int j) { return kernel(p1.At(i, j)); });
}

// Each parameter is resolved by itself, so one may be a scalar while the other is an r x c matrix.
void fnRanDouble2(YvValue *rtn, YvValue *args, double (*kernel)(double, double))
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param p1 = ElementParam(args, 2, r, c);
    Param p2 = ElementParam(args, 3, r, c);
    FillResult(rtn, r, c, [&](int i, int j) { return kernel(p1.At(i, j), p2.At(i, j)); });
}

// p1 always a scalar; p2 and p3 both scalars or both r x c matrices.
void fnRanDouble3(YvValue *rtn, YvValue *args, double (*kernel)(double, double, double))
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param p1 = ScalarParam(args, 2);
    // One true matrix among the two is enough to require both to be r x c; a scalar is not spread
    // beside it.
    bool matrices =
        (Is(&args[3], YVT_MATRIX) && !IsOneByOne(&args[3])) || (Is(&args[4], YVT_MATRIX) && !IsOneByOne(&args[4]));
    // Default Params read 0.0 until one of the branches below fills them.
    Param p2, p3;
    if (matrices) {
        YvLibCheckMatrixSize(args, 3, 4, r, c);
        p2.m = &args[3];
        p3.m = &args[4];
    } else {
        p2 = ScalarParam(args, 3);
        p3 = ScalarParam(args, 4);
    }
    FillResult(rtn, r, c, [&](int i, int j) { return kernel(p1.s, p2.At(i, j), p3.At(i, j)); });
}

// The elements of a matrix argument in row order.
std::vector<double> ElementsOf(YvValue *args, int i)
{
    // Must come before the matrix fields are read.
    MatrixArg(args, i);
    const YvValue *m = &args[i];
    // A copy, so the kernels that receive it work on their own data and not on the script's
    // matrix. The elements 1, 2 / 3, 4 come out as 1, 2, 3, 4.
    std::vector<double> v = Block<double>(ElementCount(m));
    size_t k = 0;
    if (m->w2 > 0)
        for (int r = 0; r < m->w1; ++r)
            for (int c = 0; c < m->w2; ++c)
                v[k++] = m->mat[r][c];
    return v;
}

// The kernels take an int length, so a longer vector is refused rather than narrowed to a wrong
// count.
int ElementCountInt(const std::vector<double> &v)
{
    if (v.size() > static_cast<size_t>(INT32_MAX))
        OutOfMemory();
    return static_cast<int>(v.size());
}

} // namespace

// ---- Standard package: uniforms, normals, the generator ---------------------

static void fnRanu(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    if (r == 1 && c == 1) {
        YvValSetDouble(rtn, DRanU());
        return;
    }
    Mat out(r, c);
    // The whole matrix is filled in one call instead of element by element.
    MatRan(out.v.mat, r, c);
    out.Give(rtn);
}

static void fnRann(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    if (r == 1 && c == 1) {
        YvValSetDouble(rtn, DRanNormal());
        return;
    }
    Mat out(r, c);
    // The product is taken in 64 bits so that large sizes cannot overflow, and a matrix without
    // elements is not handed to the kernel.
    if (static_cast<int64_t>(r) * c >= 1)
        MatRann(out.v.mat, r, c);
    out.Give(rtn);
}

// Sets and reports the generator's state, by the type of the argument: a string chooses the
// generator and returns the name then in force, an array gives seed words, a number gives one word
// or a command. The last two return the seeds.
static void fnRanseed(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_STRING)) {
        RanSetRan(StringArg(args, 0));
        YvValSetString(rtn, RanGetRan());
        return;
    }
    // Asked with no buffer, RanGetSeed serves to tell the number of seed words, which sizes the
    // block below.
    const int w = RanGetSeed(nullptr, 0);
    if (w < 1) // a caller's generator without seeds
        return;
    std::vector<int> block = Block<int>(w);
    int *seeds = block.data();
    if (Is(x, YVT_ARRAY)) {
        // The current seeds are loaded first, so words that the array lacks, or whose element is
        // neither int nor double, keep their value. With two words and the array {5}, only the
        // first one changes.
        RanGetSeed(seeds, w);
        // Elements beyond the generator's own number of words are ignored.
        int n = std::min(w, YvValGetArrayLen(x));
        for (int i = 0; i < n; ++i) {
            const YvValue *e = YvValGetArrayVal(x, i);
            if (e && Is(e, YVT_INT))
                seeds[i] = e->w1;
            else if (e && Is(e, YVT_DOUBLE))
                seeds[i] = IDoubleToInt(std::trunc(e->d));
        }
        RanSetSeed(seeds, w);
    } else {
        // -1 calls RanSetSeed without seeds, 0 changes nothing and just reports, and any other
        // number is passed as a single seed word.
        int word = IntArg(args, 0);
        if (word == -1)
            RanSetSeed(nullptr, 0);
        else if (word != 0)
            RanSetSeed(&word, 1);
    }
    // Read back after the change, so that the result shows what the generator holds and not what
    // was asked for.
    RanGetSeed(seeds, w);
    // One word comes back as an int, several as an array of ints.
    if (w == 1) {
        YvValSetInt(rtn, seeds[0]);
        return;
    }
    YvValue out{};
    YvLibValArrayCalloc(&out, w);
    for (int i = 0; i < w; ++i)
        YvValSetInt(&out.arr[i], seeds[i]);
    GiveResult(rtn, out);
}

// ---- Probability package: variates ------------------------------------------

static void fnRanbeta(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanBeta); }
static void fnRancauchy(YvValue *rtn, YvValue *args, int) { fnRanDouble0(rtn, args, DRanCauchy); }
static void fnRanchi(YvValue *rtn, YvValue *args, int) { fnRanDouble1(rtn, args, DRanChi); }
static void fnRanexp(YvValue *rtn, YvValue *args, int) { fnRanDouble1(rtn, args, DRanExp); }
static void fnRanextremevalue(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanExtremeValue); }
static void fnRanf(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanF); }
// With scalar parameters and more than one element, the matrix goes to MatRanGamma in one call; a
// matrix parameter or a single draw takes the element-wise path.
static void fnRangamma(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param a = ElementParam(args, 2, r, c);
    Param b = ElementParam(args, 3, r, c);
    if (a.m || b.m || (r == 1 && c == 1)) {
        FillResult(rtn, r, c, [&](int i, int j) { return DRanGamma(a.At(i, j), b.At(i, j)); });
        return;
    }
    Mat out(r, c);
    MatRanGamma(out.v.mat, r, c, a.s, b.s);
    out.Give(rtn);
}
// The count distributions, here and for the logarithmic and Poisson below, go through
// fnRanDouble1Int, so a single draw is normally an int.
static void fnRangeometric(YvValue *rtn, YvValue *args, int) { fnRanDouble1Int(rtn, args, DRanGeometricCount); }
static void fnRangig(YvValue *rtn, YvValue *args, int) { fnRanDouble3(rtn, args, DRanGIG); }
// Through fnRanDouble3 the first parameter must be a scalar, and the other two are both scalars or
// both matrices.
static void fnRanhypergeometric(YvValue *rtn, YvValue *args, int) { fnRanDouble3(rtn, args, DRanHypergeometric); }
static void fnRaninvgaussian(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanInvGaussian); }
static void fnRanlogarithmic(YvValue *rtn, YvValue *args, int) { fnRanDouble1Int(rtn, args, DRanLogarithmicCount); }
static void fnRanlogistic(YvValue *rtn, YvValue *args, int) { fnRanDouble0(rtn, args, DRanLogistic); }
static void fnRanlogn(YvValue *rtn, YvValue *args, int) { fnRanDouble0(rtn, args, DRanLogNormal); }
static void fnRanmises(YvValue *rtn, YvValue *args, int) { fnRanDouble1(rtn, args, DRanMises); }
static void fnRanpareto(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanPareto); }
static void fnRanweibull(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanWeibull); }
static void fnRanpoisson(YvValue *rtn, YvValue *args, int) { fnRanDouble1Int(rtn, args, DRanPoissonCount); }
static void fnRanstable(YvValue *rtn, YvValue *args, int) { fnRanDouble2(rtn, args, DRanStable); }
static void fnRant(YvValue *rtn, YvValue *args, int) { fnRanDouble1(rtn, args, DRanStudentT); }

// Takes scalar parameters only. The int count is converted, so even a single draw is a double.
static void fnRanbinomial(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1), n = IntArg(args, 2);
    double p = DoubleArg(args, 3);
    FillResult(rtn, r, c, [&](int, int) { return static_cast<double>(IRanBinomial(n, p)); });
}

static void fnRannegbin(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    // The fraction is dropped towards zero before the conversion: 3.7 gives 3.
    int n = IDoubleToInt(std::trunc(DoubleArg(args, 2)));
    double p = DoubleArg(args, 3);
    FillResult(rtn, r, c, [&](int, int) { return DRanNegBinCount(n, p); });
}

// W beta + sqrt(W) z; a mixing variable past the doubles (gamma near 0)
// leaves W beta, which grows faster than sqrt(W) z, rather than Inf - Inf.
static double GhFromMixing(double w, double beta, double z)
{
    if (std::isinf(w) && beta != 0.0)
        return w * beta;
    // For a given w this is a normal draw with mean w beta and variance w: w = 4, beta = 0.5 and z
    // = 1 give 2 + 2 = 4.
    return w * beta + std::sqrt(w) * z;
}

static void fnRangh(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0), c = IntArg(args, 1);
    Param beta = ElementParam(args, 5, r, c); // checked before anything is drawn
    // Fills rtn with the mixing variables, using arguments 2 to 4. All of them are drawn before
    // the first normal, so merging the two passes would change the results for a given seed.
    fnRanDouble3(rtn, args, DRanGIG);
    if (r == 1 && c == 1) {
        // beta.s is enough here: for a 1 x 1 result ElementParam accepts just a scalar or a 1 x 1
        // matrix, and both end up in s.
        double w = rtn->d;
        YvValSetDouble(rtn, GhFromMixing(w, beta.s, DRanNormal()));
        return;
    }
    if (c > 0)
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) {
                double w = rtn->mat[i][j];
                // Overwrites each mixing variable in place, after it has been read.
                rtn->mat[i][j] = GhFromMixing(w, beta.At(i, j), DRanNormal());
            }
}

// ---- Probability package: samples, shuffles, vectors and paths ---------------

static void fnRanuorder(YvValue *rtn, YvValue *args, int)
{
    // Gives a 1 x n row; the kernel is skipped when n is 0, as there is nothing to fill.
    int n = IntArg(args, 0);
    Mat out(1, n);
    if (n > 0)
        RanUorder(out.v.mat[0], n);
    out.Give(rtn);
}

static void fnRanmultinomial(YvValue *rtn, YvValue *args, int)
{
    int n = IntArg(args, 0);
    std::vector<double> p = ElementsOf(args, 1);
    int k = ElementCountInt(p);
    // Without cells or trials nothing is drawn and rtn is left as it came.
    if (k < 1 || n < 1)
        return;
    // Counts n sorted uniforms between cumulative probabilities in one pass, which works only
    // because RanUorder delivers them in ascending order. With p = 0.5, 0.3, 0.2 and uniforms 0.1,
    // 0.4, 0.6, 0.9, the first cell gets 2, the second 1 and the last the remaining 1.
    std::vector<double> u = Block<double>(n);
    RanUorder(u.data(), n);
    Mat out(1, k);
    int used = 0;
    double s = 0.0, assigned = 0.0;
    for (int i = 0; i < k - 1; ++i) {
        s += p[i];
        int count = 0;
        // used is never reset, so each uniform is counted in one cell at most.
        while (used < n && u[used] < s) {
            ++used;
            ++count;
        }
        out(0, i) = count;
        assigned += count;
    }
    // The last cell takes what is left, so the counts add up to n even if the probabilities do not
    // sum exactly to 1; its own probability is never read.
    out(0, k - 1) = std::max(0.0, n - assigned);
    out.Give(rtn);
}

// Asked for more indices than there are, it gives all of them.
static void fnRansubsample(YvValue *rtn, YvValue *args, int)
{
    int n = IntArg(args, 0), m = IntArg(args, 1);
    // A negative n goes to Mat unchanged, while a negative m counts as 0. For n = 10 and m = 4 the
    // row has 4 elements.
    Mat out(1, n < 0 ? n : std::min(n, std::max(m, 0)));
    if (out.c > 0)
        RanSubSample(out.v.mat[0], out.c, m);
    out.Give(rtn);
}

static void fnRanshuffle(YvValue *rtn, YvValue *args, int)
{
    int n = IntArg(args, 0);
    std::vector<double> v = ElementsOf(args, 1);
    int m = ElementCountInt(v);
    // No more elements can be taken than the vector has: asking for 5 out of 3 gives 3.
    Mat out(1, std::min(n, m));
    if (out.c > 0)
        RanSubSampleVec(out.v.mat[0], out.c, v.data(), m);
    out.Give(rtn);
}

static void fnRanpoissonprocess(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0);
    std::vector<double> t = ElementsOf(args, 1);
    double mu = DoubleArg(args, 2);
    int k = ElementCountInt(t);
    Mat out(r, k);
    if (k > 0)
        for (int i = 0; i < r; ++i)
            RanPoissonProcess(out.v.mat[i], k, t.data(), mu);
    out.Give(rtn);
}

static void fnRanbrownianmotion(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0);
    std::vector<double> t = ElementsOf(args, 1);
    int k = ElementCountInt(t);
    Mat out(r, k);
    // Without times the result is r x 0, and no path is drawn.
    if (k > 0)
        for (int i = 0; i < r; ++i)
            RanBrownianMotion(out.v.mat[i], k, t.data());
    out.Give(rtn);
}

static void fnRandirichlet(YvValue *rtn, YvValue *args, int)
{
    int r = IntArg(args, 0);
    std::vector<double> alpha = ElementsOf(args, 1);
    int k = ElementCountInt(alpha);
    // k parameters give k - 1 columns, since the components of a Dirichlet vector sum to 1 and the
    // last follows from the others. Three parameters give two columns; a single one gives none,
    // and the kernel is skipped.
    Mat out(r, std::max(k - 1, 0));
    if (k > 1)
        for (int i = 0; i < r; ++i)
            RanDirichlet(out.v.mat[i], alpha.data(), k);
    out.Give(rtn);
}

static void fnRanwishart(YvValue *rtn, YvValue *args, int)
{
    int n = IntArg(args, 0), p = IntArg(args, 1);
    Mat out(p, p);
    // The script passes n first and p second, but the kernel takes the dimension p before n.
    RanWishart(out.v.mat, p, n);
    out.Give(rtn);
}

// Parallel tables: the registration strings and the functions of the
// standard package's three, then of the probability package's variates.
static const BuiltinEntry kRandomStdEntries[] = {
    {"cc$ranu", fnRanu, 0},
    {"cc$rann", fnRann, 0},
    {"c$ranseed", fnRanseed, 0},
};

// Each c before the dollar sign stands for one argument, and must agree with the indices the
// function reads: rangh has six, for r, c, the three mixing parameters and beta at index 5.
static const BuiltinEntry kRandomEntries[] = {
    {"cccc$ranbeta", fnRanbeta, 0},
    {"cccc$ranbinomial", fnRanbinomial, 0},
    {"cc$ranbrownianmotion", fnRanbrownianmotion, 0},
    {"cc$rancauchy", fnRancauchy, 0},
    {"ccc$ranchi", fnRanchi, 0},
    {"cc$randirichlet", fnRandirichlet, 0},
    {"ccc$ranexp", fnRanexp, 0},
    {"cccc$ranextremevalue", fnRanextremevalue, 0},
    {"cccc$ranf", fnRanf, 0},
    {"cccc$rangamma", fnRangamma, 0},
    {"ccc$rangeometric", fnRangeometric, 0},
    {"cccccc$rangh", fnRangh, 0},
    {"ccccc$rangig", fnRangig, 0},
    {"ccccc$ranhypergeometric", fnRanhypergeometric, 0},
    {"cccc$raninvgaussian", fnRaninvgaussian, 0},
    {"ccc$ranlogarithmic", fnRanlogarithmic, 0},
    {"cc$ranlogistic", fnRanlogistic, 0},
    {"cc$ranlogn", fnRanlogn, 0},
    {"ccc$ranmises", fnRanmises, 0},
    {"cc$ranmultinomial", fnRanmultinomial, 0},
    {"cccc$rannegbin", fnRannegbin, 0},
    {"cccc$ranpareto", fnRanpareto, 0},
    {"ccc$ranpoisson", fnRanpoisson, 0},
    {"ccc$ranpoissonprocess", fnRanpoissonprocess, 0},
    {"cccc$ranstable", fnRanstable, 0},
    {"cc$ransubsample", fnRansubsample, 0},
    {"cc$ranshuffle", fnRanshuffle, 0},
    {"ccc$rant", fnRant, 0},
    {"c$ranuorder", fnRanuorder, 0},
    {"cccc$ranweibull", fnRanweibull, 0},
    {"cc$ranwishart", fnRanwishart, 1},
};

// A const object at namespace scope is local to its source file unless declared extern, and these
// tables are meant to be reached from others, as the package registrar does with kRandomBuiltins.
extern const BuiltinTable kRandomStdBuiltins = kRandomStdEntries;
extern const BuiltinTable kRandomBuiltins = kRandomEntries;
