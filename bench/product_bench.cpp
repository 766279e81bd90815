// The matrix product and the L U decomposition at n = 500, 1000 and 2000
// beside OpenBLAS's one-thread dgemm and dgetrf, with the machine's peak of
// multiplies and adds (bench/peak_kernel.h) measured in the same run: each
// round runs the peak kernel, then for each n our product, OpenBLAS's, our
// decomposition and OpenBLAS's one after the other on the same values, so
// that a change of load or clock falls on both sides alike; the figures are
// the medians over the rounds. OpenBLAS is the libopenblas.so.0 the dynamic
// loader finds (bench/run puts the machine's, or Debian's unpacked into the
// build tree, on LD_LIBRARY_PATH, and runs without OPENBLAS_CORETYPE); its
// threads are kept to one. Without it only our figures are printed.
//
// Prints "<operation> <n> <seconds>" lines: "peak <millions of flops> <s>",
// "product" (MatAB) and "lu" (ILUPdec with the transposed factor kept, as
// "declu" runs it, after a copy of the matrix) for ours, "product_peer"
// (cblas_dgemm, row major) and "lu_peer" (dgetrf_ after a copy) for
// OpenBLAS's. Rounds: ROUNDS (default 7); bench/run's CPU=N pins it to one
// processor.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/peak_kernel.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace {

typedef void (*Dgemm)(int order, int transA, int transB, int m, int n, int k, double alpha, const double *a, int lda,
                      const double *b, int ldb, double beta, double *c, int ldc);
typedef void (*Dgetrf)(const int *m, const int *n, double *a, const int *lda, int *ipiv, int *info);
typedef void (*SetThreads)(int);

struct Peer {
    Dgemm dgemm = nullptr;
    Dgetrf dgetrf = nullptr;
    bool load()
    {
        void *lib = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        if (auto set = reinterpret_cast<SetThreads>(dlsym(lib, "openblas_set_num_threads")))
            set(1);
        dgemm = reinterpret_cast<Dgemm>(dlsym(lib, "cblas_dgemm"));
        dgetrf = reinterpret_cast<Dgetrf>(dlsym(lib, "dgetrf_"));
        return dgemm && dgetrf;
    }
};

} // namespace

int main()
{
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    const char *roundsText = std::getenv("ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 7;
    Peer peer;
    const bool havePeer = peer.load();
    if (!havePeer)
        std::fprintf(stderr, "bench_product_bench: no libopenblas.so.0 (%s): our figures only\n", dlerror());
    const int sizes[] = {500, 1000, 2000};
    struct Operands {
        int n;
        double **a, **b, **r, **u;
        std::vector<double> fa, fb, fr;
        std::vector<int> piv;
    };
    std::vector<Operands> ops;
    for (const int n : sizes) {
        Operands o{n, MatAllocBlock(n, n), MatAllocBlock(n, n), MatAllocBlock(n, n), MatAllocBlock(n, n), {}, {}, {},
                   {}};
        fill(o.a, n, 1);
        fill(o.b, n, 2);
        o.fa.resize(size_t(n) * n);
        o.fb.resize(size_t(n) * n);
        o.fr.resize(size_t(n) * n);
        o.piv.resize(n);
        for (int i = 0; i < n; ++i) {
            std::memcpy(&o.fa[size_t(i) * n], o.a[i], sizeof(double) * n);
            std::memcpy(&o.fb[size_t(i) * n], o.b[i], sizeof(double) * n);
        }
        ops.push_back(std::move(o));
    }
    const peak_kernel::Peak peak;
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        times["peak"].push_back(cpuTime(peak));
        for (Operands &o : ops) {
            const int n = o.n;
            const std::string sn = " " + std::to_string(n);
            times["product" + sn].push_back(cpuTime([&] { MatAB(o.a, n, n, o.b, n, o.r); }));
            if (havePeer)
                times["product_peer" + sn].push_back(cpuTime([&] {
                    peer.dgemm(101, 111, 111, n, n, n, 1.0, o.fa.data(), n, o.fb.data(), n, 0.0, o.fr.data(), n);
                }));
            double logDet;
            int sign;
            times["lu" + sn].push_back(cpuTime([&] {
                MatCopy(o.r, o.a, n, n);
                ILUPdec(o.r, n, o.piv.data(), &logDet, &sign, o.u);
            }));
            if (havePeer)
                times["lu_peer" + sn].push_back(cpuTime([&] {
                    o.fr = o.fa;
                    int info = 0;
                    peer.dgetrf(&n, &n, o.fr.data(), &n, o.piv.data(), &info);
                }));
        }
    }
    std::printf("peak %ld %.6g\n", peak.megaflops(), median(times["peak"]));
    for (const Operands &o : ops)
        for (const char *op : {"product", "product_peer", "lu", "lu_peer"}) {
            const std::string key = std::string(op) + " " + std::to_string(o.n);
            if (times.count(key))
                std::printf("%s %.6g\n", key.c_str(), median(times[key]));
        }
    for (Operands &o : ops) {
        MatFreeBlock(o.a);
        MatFreeBlock(o.b);
        MatFreeBlock(o.r);
        MatFreeBlock(o.u);
    }
    return 0;
}
