// Internal access to the kernel slots and the numerical settings.
#ifndef YV_NUMERICS_KERNEL_SLOTS_H
#define YV_NUMERICS_KERNEL_SLOTS_H

#include "yvkernels.h"

// The installed kernels.
struct KernelTable {
    YvKnlCholeskiFn choleski;
    YvKnlInvertsymFn invertsym;
    YvKnlInvertFn invert;
    YvKnlEigensymFn eigensym;
    YvKnlEigenFn eigen;
    YvKnlDecqrFn decqr;
    YvKnlDecsvdFn decsvd;
    YvKnlFFT1dFn fft1d;
    YvKnlMatMulFn matmul;
};

const KernelTable &YvKernelSlots();

// Puts every slot back to its default (for tests).
void ResetKernelSlots();

// Puts the invert epsilon and the fast-maths flag back to their load-time
// values (for tests).
void ResetNumericSettings();

#endif
