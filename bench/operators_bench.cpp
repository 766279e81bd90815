// Times the operator evaluator and indexing on the value stack, the way the
// interpreter drives them: element loops m[i][j] read and write on an
// n x n matrix, x = x + 1 on a small matrix, and the matrix product through
// the "*" operator. Prints one line per case:
//   <operation> <n> <seconds>
#include <cstdio>

#include "bench/bench_timing.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/values_internal.h"
#include "yvmatrix.h"
#include "yvtokens.h"

namespace {

YvValue Shallow(const YvValue &v)
{
    YvValue c = v;
    c.type &= ~YVF_OWNED;
    return c;
}

YvValue Int(int i)
{
    YvValue v{};
    v.type = YVT_INT;
    v.w1 = i;
    return v;
}

YvValue Double(double d)
{
    YvValue v{};
    v.type = YVT_DOUBLE;
    v.d = d;
    return v;
}

YvValue Filled(int rows, int cols)
{
    YvValue m{};
    YvRunValMatAlloc(&m, rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m.mat[i][j] = 0.001 * (i * cols + j) - 0.5;
    return m;
}

YvValue s_stack[8];

// Leaves m[i] in s_stack[0] and the index j in s_stack[1], as m[i][j] has
// them before its last index.
void IndexRow(const YvValue &m, int i, int j)
{
    s_stack[0] = Shallow(m);
    s_stack[1] = Int(i);
    pvSP = &s_stack[1];
    doXld();
    s_stack[1] = Int(j);
}

// sum += m[i][j] over all elements.
double ReadLoop(const YvValue &m)
{
    double sum = 0;
    for (int i = 0; i < m.w1; ++i)
        for (int j = 0; j < m.w2; ++j) {
            IndexRow(m, i, j);
            pvSP = &s_stack[1];
            doXld();
            sum += s_stack[0].d;
        }
    return sum;
}

// m[i][j] = i + j over all elements.
void WriteLoop(const YvValue &m)
{
    for (int i = 0; i < m.w1; ++i)
        for (int j = 0; j < m.w2; ++j) {
            IndexRow(m, i, j);
            s_stack[2] = Double(i + j);
            pvSP = &s_stack[2];
            doXst();
        }
}

// count times x = x + 1.
void AddLoop(YvValue &x, int count)
{
    for (int k = 0; k < count; ++k) {
        s_stack[0] = Shallow(x);
        s_stack[1] = Int(1);
        DoOpr(&s_stack[1], YVTK_PLUS);
        YvRunDoAssignment(&x, &s_stack[0]);
    }
}

void Product(const YvValue &a, const YvValue &b)
{
    s_stack[0] = Shallow(a);
    s_stack[1] = Shallow(b);
    DoOpr(&s_stack[1], YVTK_MUL);
    YvRunFreeByValue(&s_stack[0]);
}

} // namespace

int main()
{
    SetMatCacheSize(16, 1000);
    MatCacheInit();
    volatile double sink = 0;
    for (int n : {10, 100}) {
        YvValue m = Filled(n, n);
        std::printf("index_read %d %.6g\n", n, bestOf(5, [&] { sink = sink + ReadLoop(m); }));
        std::printf("index_write %d %.6g\n", n, bestOf(5, [&] { WriteLoop(m); }));
        YvRunFreeByValue(&m);
    }
    for (int n : {2, 4, 10}) {
        YvValue x = Filled(n, n);
        std::printf("add_one_x10000 %d %.6g\n", n, bestOf(5, [&] { AddLoop(x, 10000); }));
        YvRunFreeByValue(&x);
    }
    for (int n : {4, 10, 100}) {
        YvValue a = Filled(n, n), b = Filled(n, n);
        int reps = n <= 10 ? 1000 : 20;
        std::printf("opr_product %d %.6g\n", n,
                    bestOf(5, [&] {
                        for (int r = 0; r < reps; ++r)
                            Product(a, b);
                    }) / reps);
        YvRunFreeByValue(&a);
        YvRunFreeByValue(&b);
    }
    MatCacheExit();
    return 0;
}
