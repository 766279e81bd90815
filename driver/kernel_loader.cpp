// Replacement of numerical kernels from a dynamic library named
// "yvkernel_64" followed by a suffix.
#include <cstdio>
#include <string>

#include "host/messages.h"
#include "yvfile.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvmain.h"
#include "yvruntime.h"

namespace {

// What the library's "YvKnlInfo" receives: 0, then 1 (quiet) or 2 (verbose).
using KernelInfoFn = int (*)(int, int);

struct KernelLookup {
    const std::string &library;
    bool verbose;

    // The function's address, or null; code receives the lookup code.
    void *Find(const char *function, int &code) const
    {
        void *address = GetDynamicLink(library.c_str(), function, &code);
        if (address && verbose)
            std::printf("Yv kernel replacement from library %s: %s\n", library.c_str(), function);
        return address;
    }

    // Installs the kernel through setter when the library has it.
    template <typename Fn>
    void Install(const char *function, Fn (*setter)(Fn)) const
    {
        int code = 0;
        if (void *address = Find(function, code))
            setter(reinterpret_cast<Fn>(address));
    }
};

} // namespace

extern "C" int YvLoadKernel(const char *suffix, int verbose)
{
    const std::string library = std::string("yvkernel_64") + (suffix ? suffix : "");
    const KernelLookup lookup{library, verbose != 0};

    int code = 0;
    void *info = lookup.Find("YvKnlInfo", code);
    if (code == YV_DLL_CANNOT_LOAD) {
        if (verbose)
            YvLinkError(kLinkCannotLoadDll, library.c_str());
        return YV_DLL_CANNOT_LOAD;
    }
    if (info)
        reinterpret_cast<KernelInfoFn>(info)(0, verbose ? 2 : 1);

    lookup.Install("YvKnlCholeski", SetKnlCholeski);
    lookup.Install("YvKnlInvertsym", SetKnlInvertsym);
    lookup.Install("YvKnlInvert", SetKnlInvert);
    lookup.Install("YvKnlEigensym", SetKnlEigensym);
    lookup.Install("YvKnlEigen", SetKnlEigen);
    lookup.Install("YvKnlDecqr", SetKnlDecqr);
    lookup.Install("YvKnlDecsvd", SetKnlDecsvd);
    lookup.Install("YvKnlFFT1d", SetKnlFFT1d);

    void *matmul = lookup.Find("YvKnlMatmul", code);
    if (!matmul)
        return code;
    SetKnlMatMul(reinterpret_cast<YvKnlMatMulFn>(matmul));
    return YV_DLL_OK;
}
