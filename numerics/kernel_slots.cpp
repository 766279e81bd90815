// The nine process-wide kernel slots, their setters and the front functions
// that call through them.
#include "numerics/kernel_slots.h"

#include "yvdecomp.h"
#include "yveigen.h"
#include "yvfft.h"
#include "yvlinalg.h"

// Every default is referenced strongly, so that a program linked against
// the static library gets it even when it reaches it only through its slot.
namespace {

KernelTable defaultTable()
{
    return KernelTable{iDefaultCholeski, iDefaultInvertsym, iDefaultInvert, iDefaultEigensym, iDefaultEigen,
                       iDefaultDecQRtEx, iDefaultDecSVD,    iDefaultFFT1d,  defaultMatMul};
}

KernelTable s_slots = defaultTable();

template <typename Fn>
Fn install(Fn &slot, Fn pf, Fn def)
{
    slot = pf ? pf : def;
    return slot;
}

} // namespace

const KernelTable &YvKernelSlots() { return s_slots; }

void ResetKernelSlots() { s_slots = defaultTable(); }

YvKnlCholeskiFn SetKnlCholeski(YvKnlCholeskiFn pf) { return install(s_slots.choleski, pf, defaultTable().choleski); }

YvKnlInvertsymFn SetKnlInvertsym(YvKnlInvertsymFn pf)
{
    return install(s_slots.invertsym, pf, defaultTable().invertsym);
}

YvKnlInvertFn SetKnlInvert(YvKnlInvertFn pf) { return install(s_slots.invert, pf, defaultTable().invert); }

YvKnlEigensymFn SetKnlEigensym(YvKnlEigensymFn pf) { return install(s_slots.eigensym, pf, defaultTable().eigensym); }

YvKnlEigenFn SetKnlEigen(YvKnlEigenFn pf) { return install(s_slots.eigen, pf, defaultTable().eigen); }

YvKnlDecqrFn SetKnlDecqr(YvKnlDecqrFn pf) { return install(s_slots.decqr, pf, defaultTable().decqr); }

YvKnlDecsvdFn SetKnlDecsvd(YvKnlDecsvdFn pf) { return install(s_slots.decsvd, pf, defaultTable().decsvd); }

YvKnlFFT1dFn SetKnlFFT1d(YvKnlFFT1dFn pf) { return install(s_slots.fft1d, pf, defaultTable().fft1d); }

YvKnlMatMulFn SetKnlMatMul(YvKnlMatMulFn pf) { return install(s_slots.matmul, pf, defaultTable().matmul); }

// Front functions. Every slot always holds a kernel: a setter given NULL
// puts the default back.
int FPPtDec(double **m, int n) { return s_slots.choleski(m, n) == 0; }

int ISymInvDet(double **m, int n, double *pLogDet) { return s_slots.invertsym(m, n, pLogDet); }

int ISymInv(double **m, int n) { return s_slots.invertsym(m, n, nullptr); }

int IInvDet(double **m, int n, double *pLogDet, int *pSign) { return s_slots.invert(m, n, pLogDet, pSign); }

int IInvert(double **m, int n) { return s_slots.invert(m, n, nullptr, nullptr); }

int IEigenSym(double **m, int n, double *vEval, int fVectors) { return s_slots.eigensym(m, n, vEval, fVectors); }

int IEigen(double **m, int n, double *vRe, double *vIm, double **mEvec) { return s_slots.eigen(m, n, vRe, vIm, mEvec); }

int IDecQRtEx(double **mXt, int k, int T, int *piPiv, double *vTau) { return s_slots.decqr(mXt, k, T, piPiv, vTau); }

int IDecSVD(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV, int fSort)
{
    return s_slots.decsvd(mA, m, n, vW, fU, mU, fV, mV, fSort);
}
