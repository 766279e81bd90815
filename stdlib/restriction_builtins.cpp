// Parameter restrictions at work: mappings between the free and the full
// parameter vector, Jacobians by forward-mode differentiation, the
// restriction built-ins with their package state, and their registrar.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/memory_limit.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/restriction_internal.h"
#include "yvkernels.h"

namespace {

using namespace restriction;

bool Restricted(RestrictionCode *codes, int k) { return codes && codes[k]; }

// The count of a by b doubles. The counts come from the program: past the
// memory bound they fail as exhausted memory does.
size_t Elements(int a, int b)
{
    size_t bytes = 0;
    if (a < 0 || b < 0 || !YvMemoryFor(static_cast<int64_t>(a) * b, sizeof(double), &bytes))
        throw std::bad_alloc();
    return bytes / sizeof(double);
}

// An n x n matrix of row pointers that starts as the identity: the chain of
// gradients that later restrictions differentiate through.
struct Chain {
    std::vector<double> data;
    std::vector<double *> rows;
    explicit Chain(int n) : data(Elements(n, n), 0.0), rows(n)
    {
        for (int i = 0; i < n; ++i) {
            rows[i] = data.data() + static_cast<size_t>(i) * n;
            rows[i][i] = 1;
        }
    }
};

} // namespace

extern "C" {

int IMapToUnConstrained(double *vFull, int cPar, const double *vFree, int cFree, RestrictionCode *codes)
{
    int j = 0;
    for (int k = 0; k < cPar; ++k)
        if (!Restricted(codes, k) && j < cFree)
            vFull[k] = vFree[j++];
    // Restrictions use restricted parameters of lower number only: in this
    // order every value a code needs is in place.
    for (int k = 0; k < cPar; ++k)
        if (Restricted(codes, k))
            vFull[k] = Value(codes[k], vFull, cPar);
    return j;
}

int IMapToConstrained(const double *vFull, int cPar, double *vFree, int cFree, RestrictionCode *codes)
{
    if (cPar < 1 || cFree < 1)
        return 0;
    int j = 0;
    for (int k = 0; k < cPar && j < cFree; ++k)
        if (!Restricted(codes, k))
            vFree[j++] = vFull[k];
    return j;
}

int IMapRestrictions(double *vOut, int cOut, const double *vPar, int cPar, RestrictionCode *codes)
{
    if (cPar < 1 || !codes)
        return 0;
    int done = 0;
    for (int k = 0; k < cPar && k < cOut; ++k)
        if (codes[k]) {
            vOut[k] = Value(codes[k], vPar, cPar);
            ++done;
        }
    return done;
}

void MapMatToUnConstrained(double **mFull, int cPar, double **mFree, int cFree, RestrictionCode *codes)
{
    if (cPar < 1)
        return;
    // Free index of each full position, -1 for a restricted one.
    std::vector<int> index(cPar, -1);
    for (int k = 0, j = 0; k < cPar; ++k)
        if (!Restricted(codes, k) && j < cFree)
            index[k] = j++;
    // From the last entry back, so that mFull may share mFree's storage:
    // an entry is read before any entry at or after it is written.
    for (int i = cPar - 1; i >= 0; --i)
        for (int j = cPar - 1; j >= 0; --j)
            mFull[i][j] = index[i] >= 0 && index[j] >= 0 ? mFree[index[i]][index[j]] : 0.0;
}

int FAnalyticalJacobian(int cFree, const double *vFree, double **mJacobian, int cPar, double *vFull,
                        RestrictionCode *codes)
{
    if (!mJacobian)
        return 0;
    try {
        Chain chain(cPar);
        std::vector<double> work(cPar, 0.0), grad(cPar);
        std::vector<int> freeAt; // full position of each free parameter
        for (int j = 0; j < cFree; ++j)
            for (int k = 0; k < cPar; ++k)
                mJacobian[j][k] = 0;
        for (int k = 0; k < cPar; ++k)
            if (!Restricted(codes, k) && static_cast<int>(freeAt.size()) < cFree) {
                int j = static_cast<int>(freeAt.size());
                work[k] = vFree[j];
                mJacobian[j][k] = 1;
                freeAt.push_back(k);
            }
        for (int k = 0; k < cPar; ++k)
            if (Restricted(codes, k)) {
                work[k] = ValueAndGradient(codes[k], work.data(), cPar, chain.rows.data(), grad.data());
                std::memcpy(chain.rows[k], grad.data(), sizeof(double) * cPar);
                for (size_t j = 0; j < freeAt.size(); ++j)
                    mJacobian[j][k] = grad[freeAt[j]];
            }
        if (vFull)
            for (int k = 0; k < cPar; ++k)
                vFull[k] = work[k];
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int FTestAnalyticalJacobian(int cTests, double *vValues, double **mJacobian, int cPar, const double *vPar,
                            RestrictionCode *codes)
{
    if (!vPar || !mJacobian)
        return 0;
    try {
        for (int r = 0; r < cTests; ++r)
            for (int k = 0; k < cPar; ++k)
                mJacobian[r][k] = 0;
        if (!codes)
            return 1;
        Chain chain(cPar);
        // The slots of the tests are as many as the parameters.
        for (int s = 0, r = 0; s < cPar && r < cTests; ++s)
            if (codes[s]) {
                double v = ValueAndGradient(codes[s], vPar, cPar, chain.rows.data(), mJacobian[r]);
                if (vValues)
                    vValues[r] = v;
                ++r;
            }
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

int FAnalyticalDerivatives(int cFree, const double *vFree, double *vScoreFree, double **mHessFree, int cPar,
                           double *vFull, const double *vScoreFull, double **mHessFull, RestrictionCode *codes)
{
    if (cFree == 0)
        return 1;
    try {
        std::vector<double> data(Elements(cFree, cPar));
        std::vector<double *> J(cFree);
        for (int j = 0; j < cFree; ++j)
            J[j] = data.data() + static_cast<size_t>(j) * cPar;
        if (!FAnalyticalJacobian(cFree, vFree, J.data(), cPar, vFull, codes))
            return 0;
        if (vScoreFree && vScoreFull)
            for (int j = 0; j < cFree; ++j) {
                double s = 0;
                for (int k = 0; k < cPar; ++k)
                    s += vScoreFull[k] * J[j][k];
                vScoreFree[j] = s;
            }
        if (mHessFree && mHessFull)
            MatBSBt(J.data(), cFree, mHessFull, cPar, mHessFree);
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

} // extern "C"

// ---- Built-ins --------------------------------------------------------------

namespace {

using namespace builtin;

// The restrictions and tests compiled last, kept from one compile built-in to
// the next.
RestrictionCode *s_asResCode = nullptr;
int s_cResCodeTot = 0;  // parameters
int s_cResCodeFree = 0; // free parameters
RestrictionCode *s_asResTest = nullptr;
int s_cResTestTot = 0; // parameters, which is also the number of slots
int s_cResTest = 0;    // tests

void ClearParamState()
{
    FreeRestrictionsCode(s_asResCode, s_cResCodeTot);
    s_asResCode = nullptr;
    s_cResCodeTot = s_cResCodeFree = 0;
}

void ClearTestState()
{
    FreeRestrictionsCode(s_asResTest, s_cResTestTot);
    s_asResTest = nullptr;
    s_cResTestTot = s_cResTest = 0;
}

// The elements of a matrix argument, row after row, when they are exactly
// `expected` many; otherwise false (the built-in then returns the int 0).
bool ElementsOf(YvValue *args, int i, int expected, std::vector<double> &out)
{
    MatrixArg(args, i);
    const YvValue *m = &args[i];
    if (ElementCount(m) != expected)
        return false;
    out.clear();
    for (int r = 0; r < m->w1; ++r)
        for (int c = 0; c < m->w2; ++c)
            out.push_back(m->mat[r][c]);
    return true;
}

// A zero-filled rows x columns result.
Mat Zeros(int rows, int columns)
{
    Mat m(rows, columns);
    m.Fill(0);
    return m;
}

} // namespace

// ResCompileParam(text, count, &error [, &start]): the free count, or -1.
static void fnResCompileParam(YvValue *rtn, YvValue *args, int count)
{
    ClearParamState();
    const char *text = StringArg(args, 0);
    int cPar = IntArg(args, 1);
    for (int i = 2; i < count; ++i)
        AddressArg(args, i);
    YvValue *error = AddressArg(args, 2);

    double *start = nullptr;
    int cStart = 0, cFree = 0;
    s_cResCodeTot = cPar;
    s_asResCode = CompileParamRestrictions(&cFree, cPar, &start, &cStart, text);
    if (!s_asResCode) {
        s_cResCodeTot = 0;
        YvValSetInt(rtn, -1);
        YvValSetString(error, GetRestrError());
        return;
    }
    s_cResCodeFree = cFree;
    YvValSetInt(rtn, cFree);
    YvValSetString(error, "");
    if (count > 3) {
        YvValue *target = AddressArg(args, 3);
        if (start)
            YvLibValMatDup(target, &start, 1, cStart);
        else
            YvValSetInt(target, 0);
    }
    std::free(start);
}

// ResCompileTest(text, count, &error): the number of tests, or 0.
static void fnResCompileTest(YvValue *rtn, YvValue *args, int)
{
    ClearTestState();
    const char *text = StringArg(args, 0);
    int cPar = IntArg(args, 1);
    YvValue *error = AddressArg(args, 2);

    int unused = 0;
    s_cResTestTot = cPar > 0 ? cPar : 0;
    s_asResTest = CompileTestRestrictions(&unused, s_cResTestTot, text);
    if (!s_asResTest) {
        s_cResTestTot = 0;
        YvValSetString(error, GetRestrError());
        return;
    }
    s_cResTest = s_cResTestTot - unused;
    YvValSetInt(rtn, s_cResTest);
    YvValSetString(error, "");
}

static void fnResMapToUnConstrained(YvValue *rtn, YvValue *args, int)
{
    std::vector<double> vFree;
    if (!ElementsOf(args, 0, s_cResCodeFree, vFree))
        return;
    std::vector<double> vFull(s_cResCodeTot, 0.0);
    IMapToUnConstrained(vFull.data(), s_cResCodeTot, vFree.data(), s_cResCodeFree, s_asResCode);
    Mat out(1, s_cResCodeTot);
    for (int k = 0; k < s_cResCodeTot; ++k)
        out(0, k) = vFull[k];
    out.Give(rtn);
}

static void fnResMapToConstrained(YvValue *rtn, YvValue *args, int)
{
    std::vector<double> vFull;
    if (!ElementsOf(args, 0, s_cResCodeTot, vFull))
        return;
    std::vector<double> vFree(s_cResCodeFree, 0.0);
    IMapToConstrained(vFull.data(), s_cResCodeTot, vFree.data(), s_cResCodeFree, s_asResCode);
    Mat out(1, s_cResCodeFree);
    for (int j = 0; j < s_cResCodeFree; ++j)
        out(0, j) = vFree[j];
    out.Give(rtn);
}

static void fnResAnalyticalJacobian(YvValue *rtn, YvValue *args, int)
{
    std::vector<double> vFree;
    if (!ElementsOf(args, 0, s_cResCodeFree, vFree))
        return;
    Mat out = Zeros(s_cResCodeFree, s_cResCodeTot);
    if (s_cResCodeFree > 0 &&
        !FAnalyticalJacobian(s_cResCodeFree, vFree.data(), out.v.mat, s_cResCodeTot, nullptr, s_asResCode))
        return;
    out.Give(rtn);
}

static void fnResIsRestricted(YvValue *rtn, YvValue *, int)
{
    Mat out(1, s_cResCodeTot);
    for (int k = 0; k < s_cResCodeTot; ++k)
        out(0, k) = Restricted(s_asResCode, k) ? 1 : 0;
    out.Give(rtn);
}

static void fnResMapTestRestrictions(YvValue *rtn, YvValue *args, int)
{
    std::vector<double> vPar;
    if (!ElementsOf(args, 0, s_cResTestTot, vPar))
        return;
    std::vector<double> values(s_cResTest, 0.0);
    IMapRestrictions(values.data(), s_cResTest, vPar.data(), s_cResTestTot, s_asResTest);
    Mat out(1, s_cResTest);
    for (int r = 0; r < s_cResTest; ++r)
        out(0, r) = values[r];
    out.Give(rtn);
}

static void fnResTestAnalyticalJacobian(YvValue *rtn, YvValue *args, int)
{
    std::vector<double> vPar;
    if (!ElementsOf(args, 0, s_cResTestTot, vPar))
        return;
    Mat out = Zeros(s_cResTest, s_cResTestTot);
    if (s_cResTest > 0 &&
        !FTestAnalyticalJacobian(s_cResTest, nullptr, out.v.mat, s_cResTestTot, vPar.data(), s_asResTest))
        return;
    out.Give(rtn);
}

const BuiltinEntry kRestrictionEntries[] = {
    {"ccc$ResCompileParam", fnResCompileParam, 1},
    {"c$ResMapToUnConstrained", fnResMapToUnConstrained, 0},
    {"c$ResMapToConstrained", fnResMapToConstrained, 0},
    {"c$ResAnalyticalJacobian", fnResAnalyticalJacobian, 0},
    {"$ResIsRestricted", fnResIsRestricted, 0},
    {"ccc$ResCompileTest", fnResCompileTest, 0},
    {"c$ResMapTestRestrictions", fnResMapTestRestrictions, 0},
    {"c$ResTestAnalyticalJacobian", fnResTestAnalyticalJacobian, 0},
};

const BuiltinTable kRestrictionBuiltins = kRestrictionEntries;

extern "C" void YvAddLibRestr(void) { YvRegisterBuiltins(kRestrictionBuiltins); }
