// The logarithm of the Bessel function K at every order and argument, for
// the densities that divide by it.
#ifndef YV_NUMERICS_BESSEL_INTERNAL_H
#define YV_NUMERICS_BESSEL_INTERNAL_H

// log(e^z K_nu(z)) for the argument z = a b (a, b > 0 and finite), which
// may over- or underflow a double as a product: from the Bessel routines
// where K e^z is a double, else from the small-argument limit, the
// recurrence rescaled, or Debye's uniform expansion.  Exact to the bit of
// log(DBesselNu(z, 'K' + 100, nu)) wherever that is finite and positive.
double LogBesselKScaledProduct(double nu, double a, double b);

#endif
