// Bessel functions: I, J, K, Y of orders 0 and 1 and of real order, and the
// exponentially scaled I and K.
//
// Orders 0 and 1 follow the SLATEC routines DBESJ0, DBESJ1, DBESY0, DBESY1,
// DBESI0(E), DBESI1(E), DBESK0(E), DBESK1(E) (W. Fullerton, Los Alamos, 1977
// to 1990; Fullerton, "Portable special function routines", 1977): each
// function, less a leading part, is a Chebyshev series on one interval of
// the argument, summed by Clenshaw's recurrence (DCSEVL); J and Y above 4 go
// through their modulus and phase.  The coefficient tables carry the SLATEC
// names and as many terms as the routines use; they are the coefficients of
// the expansions those routines define, recomputed in 40-digit arithmetic
// by tests/data/bessel/make_tables.py.
//
// Real order:
// - I: the power series below x = 200, the uniform asymptotic expansion of
//   Debye (Abramowitz and Stegun 9.7.7, with the polynomials u1..u4 of 9.3.9
//   and 9.3.10) from 200 on;
// - K: N. M. Temme (1975), "On the numerical evaluation of the modified
//   Bessel function of the third kind", J. Comput. Phys. 19: his series for
//   x < 2 and, from 2 on, the continued fraction of Steed's method in
//   Temme's form, at an order mu with |mu| <= 1/2, then the forward
//   recurrence up to the order asked for (the method of W. J. Cody's RKBESL);
// - J and Y: Steed's method (A. R. Barnett et al. (1974), Comput. Phys.
//   Commun. 8) with Temme's (1976) series for Y below x = 2: the continued
//   fraction of J'/J at the order asked for, downward recurrence of J to
//   |mu| <= 1/2, the Wronskian for the scale, and forward recurrence of Y.
//   Above x = 1000 with 4 nu^2 < x, Hankel's asymptotic expansion instead.
//   J is computed for 0 <= x <= 1e4 and Y for 4.46e-308 <= x < 1e8, the
//   ranges of Cody's RJBESL and RYBESL.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>

#include "base/math_constants.h"
#include "numerics/bessel_internal.h"
#include "numerics/continued_fraction.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

// clang-format off
const double bj0cs[13] = {
    1.0025416196893914e-1,
    -6.6522300776440513e-1,
    2.4898370349828131e-1,
    -3.325272317003577e-2,
    2.3114179304694015e-3,
    -9.9112774199508092e-5,
    2.8916708643998809e-6,
    -6.1210858663032635e-8,
    9.8386507938567841e-10,
    -1.2423551597301765e-11,
    1.2654336302559046e-13,
    -1.0619456495287245e-15,
    7.4706210758024567e-18,
};
const double by0cs[13] = {
    -1.1277839392865573e-2,
    -1.2834523756042035e-1,
    -1.0437884799794249e-1,
    2.3662749183969695e-2,
    -2.0903916477004862e-3,
    1.0397545393905725e-4,
    -3.3697471624239721e-6,
    7.7293842676706672e-8,
    -1.3249767726642596e-9,
    1.7648232615404528e-11,
    -1.8810550715801962e-13,
    1.6418654853661495e-15,
    -1.1956594386046061e-17,
};
const double bj1cs[12] = {
    -1.1726141513332787e-1,
    -2.536152183079064e-1,
    5.0127080984469569e-2,
    -4.6315148096250819e-3,
    2.4799622941591402e-4,
    -8.6789486862788258e-6,
    2.1429391714379369e-7,
    -3.9360930791831798e-9,
    5.59118231794688e-11,
    -6.327616404661393e-13,
    5.840991610857247e-15,
    -4.4825338187012582e-17,
};
const double by1cs[14] = {
    3.2080471006119086e-2,
    1.2627078974335004,
    6.499961899923175e-3,
    -8.9361645288605041e-2,
    1.3250881221757095e-2,
    -8.9790591196483524e-4,
    3.6473614879583068e-5,
    -1.0013743816660006e-6,
    1.994539657390174e-8,
    -3.0230656018033817e-10,
    3.609878156947812e-12,
    -3.4874882972875824e-14,
    2.7838789715591767e-16,
    -1.8678709686194877e-18,
};
const double bm0cs[21] = {
    9.2849616373816437e-2,
    -1.4298770740348494e-3,
    2.8305792712574094e-5,
    -1.4330061142423109e-6,
    1.2028628046865114e-7,
    -1.3971130134271142e-8,
    2.0407618829287188e-9,
    -3.5399669194318837e-10,
    7.0247592342792324e-11,
    -1.5541070274739742e-11,
    3.7622644193026809e-12,
    -9.8282388195500714e-13,
    2.7408987970524212e-13,
    -8.091367652317547e-14,
    2.5113321353354729e-14,
    -8.1493074949551185e-15,
    2.7521044099537835e-15,
    -9.6349851190011826e-16,
    3.4853579105229374e-16,
    -1.2990503253721811e-16,
    4.9765061961785977e-17,
};
const double bth0cs[24] = {
    -2.4639163774300119e-1,
    1.737098307508963e-3,
    -6.2183633402968387e-5,
    4.3680501657427364e-6,
    -4.5609301986914757e-7,
    6.2197400101882725e-8,
    -1.0300442889011436e-8,
    1.9795267760071023e-9,
    -4.2819839663521448e-10,
    1.0203584030227322e-10,
    -2.6363898778610077e-11,
    7.2979359020195299e-12,
    -2.1441886404496562e-12,
    6.6369321043787582e-13,
    -2.1512699277518464e-13,
    7.2659159774634549e-14,
    -2.5465694043676328e-14,
    9.2293701086063121e-15,
    -3.4486147589615386e-15,
    1.325128562161932e-15,
    -5.2244876466681662e-16,
    2.1093798684123088e-16,
    -8.7065387978207983e-17,
    3.6682195719771137e-17,
};
const double bm1cs[21] = {
    1.0473625109312848e-1,
    4.4244389370234588e-3,
    -5.6616395040357635e-5,
    2.3134941733965652e-6,
    -1.7377182007032689e-7,
    1.8932099302863853e-8,
    -2.6541602346537731e-9,
    4.4740209720792216e-10,
    -8.6917958688006703e-11,
    1.8914924289841078e-11,
    -4.5188459998291132e-12,
    1.1676564615361665e-12,
    -3.2265630265830381e-13,
    9.450346379837421e-14,
    -2.9131053454009635e-14,
    9.3963111131082168e-15,
    -3.1563006005927099e-15,
    1.0997222633036424e-15,
    -3.9609610859011199e-16,
    1.4705247019291146e-16,
    -5.6132108388154681e-17,
};
const double bth1cs[24] = {
    7.406014102631385e-1,
    -4.5717556596376907e-3,
    1.1981851096432699e-4,
    -6.9645618916481321e-6,
    6.5549562144782832e-7,
    -8.4066228945539222e-8,
    1.337688656419877e-8,
    -2.4995656549695517e-9,
    5.2949510052234672e-10,
    -1.241359440538167e-10,
    3.1656485191698509e-11,
    -8.6686409932226492e-12,
    2.5237584085217396e-12,
    -7.7508575855850903e-13,
    2.4952703571332153e-13,
    -8.3773822876717851e-14,
    2.9205076828799364e-14,
    -1.0534153958667628e-14,
    3.9192083752239027e-15,
    -1.5000599789443381e-15,
    5.8930175526618132e-16,
    -2.3714771156396854e-16,
    9.7586612783571259e-17,
    -4.0999405915576412e-17,
};
const double bi0cs[12] = {
    -7.660547252839145e-2,
    1.9273379539938083,
    2.2826445869203013e-1,
    1.3048914667072904e-2,
    4.3442709008164875e-4,
    9.4226576860019347e-6,
    1.4340062895106911e-7,
    1.6138490696617491e-9,
    1.3966500445356697e-11,
    9.5794517255054453e-14,
    5.3339818598625021e-16,
    2.4587160884374708e-18,
};
const double bi1cs[11] = {
    -1.9717132610998597e-3,
    4.0734887667546481e-1,
    3.4838994299959456e-2,
    1.5453945563001236e-3,
    4.1888521098377784e-5,
    7.6490267648362115e-7,
    1.0042493924741179e-8,
    9.9322077919238106e-11,
    7.6638017918447637e-13,
    4.7414189238167395e-15,
    2.4041144040745182e-17,
};
const double ai0cs[21] = {
    7.5759944940237959e-2,
    7.5913808108233455e-3,
    4.1531313389237505e-4,
    1.0700764634390731e-5,
    -7.9011799792128947e-6,
    -7.8261435014387523e-7,
    2.7838499429488708e-7,
    8.2524726006120272e-9,
    -1.2044639455201992e-8,
    1.5596485985060764e-9,
    2.2925563671033165e-10,
    -1.1916228842790646e-10,
    1.7578549160324098e-11,
    1.1282244632189005e-12,
    -1.1468486259272989e-12,
    2.7155920548036629e-13,
    -2.4158746665626878e-14,
    -6.0844698882551251e-15,
    3.1457050771754773e-15,
    -7.1722129248711877e-16,
    7.8744934034541034e-17,
};
const double ai02cs[22] = {
    5.4490411014108832e-2,
    3.3691164782556941e-3,
    6.889758346916824e-5,
    2.8913705208347565e-6,
    2.0489185894690637e-7,
    2.2666689904981781e-8,
    3.3962320257083863e-9,
    4.9406023882249696e-10,
    1.1889147107846438e-11,
    -3.1499165279632414e-11,
    -1.3215811840447713e-11,
    -1.7941785315068061e-12,
    7.1801244513836662e-13,
    3.8527783827421427e-13,
    1.5400862175214098e-14,
    -4.1505693472872221e-14,
    -9.5548466988283076e-15,
    3.8116806693526224e-15,
    1.7725601330565264e-15,
    -3.4254856196772191e-16,
    -2.8276239805165835e-16,
    3.4612228676974611e-17,
};
const double ai1cs[21] = {
    -2.8467441818814787e-2,
    -1.9229532314432207e-2,
    -6.115185857943789e-4,
    -2.0699712533502277e-5,
    8.5856191458107256e-6,
    1.0494982467115909e-6,
    -2.9183389184479022e-7,
    -1.559378146631739e-8,
    1.3180123671449447e-8,
    -1.4484234181830783e-9,
    -2.9085122439931421e-10,
    1.2663889178753824e-10,
    -1.6649477729192207e-11,
    -1.666653644609433e-12,
    1.2426024142907683e-12,
    -2.7315493796724324e-13,
    2.0239478816458038e-14,
    7.3079500181168836e-15,
    -3.3329056344046749e-15,
    7.1753465585129537e-16,
    -6.9825303247962564e-17,
};
const double ai12cs[22] = {
    2.857623501828012e-2,
    -9.7610974913614684e-3,
    -1.1058893876262372e-4,
    -3.8825648088776904e-6,
    -2.5122362378702089e-7,
    -2.6314688468895195e-8,
    -3.835380385964237e-9,
    -5.5897434621965838e-10,
    -1.8974958123505412e-11,
    3.2526035830154882e-11,
    1.4125807436613781e-11,
    2.0356285441470895e-12,
    -7.1985517762459085e-13,
    -4.0835511110921973e-13,
    -2.1015418427726643e-14,
    4.2724400167119514e-14,
    1.0420276984128803e-14,
    -3.8144030724370078e-15,
    -1.8803547755107824e-15,
    3.3082023109209283e-16,
    2.9626289976459501e-16,
    -3.209525921993424e-17,
};
const double bk0cs[11] = {
    -3.5327393233902769e-2,
    3.4428989992462849e-1,
    3.5979936515361502e-2,
    1.2646154114469259e-3,
    2.2862121031194518e-5,
    2.5347910790261495e-7,
    1.9045163772202089e-9,
    1.0349695257633625e-11,
    4.2598161427910826e-14,
    1.3744654358807509e-16,
    3.5708965285083736e-19,
};
const double bk1cs[11] = {
    2.5300227338947771e-2,
    -3.5315596077654488e-1,
    -1.2261118082265715e-1,
    -6.9757238596398644e-3,
    -1.7302889575130521e-4,
    -2.4334061415659682e-6,
    -2.2133876307347259e-8,
    -1.4114883926335278e-10,
    -6.666901694199329e-13,
    -2.4274498505193659e-15,
    -7.0238634793862876e-18,
};
const double ak0cs[17] = {
    -7.6439479033279414e-2,
    -2.2356526056998191e-2,
    7.7341811546938582e-4,
    -4.2810066888860995e-5,
    3.0817001738629747e-6,
    -2.639367222009665e-7,
    2.5637130364034692e-8,
    -2.7427055499002013e-9,
    3.1694296580974996e-10,
    -3.9023532869621841e-11,
    5.0680406981885754e-12,
    -6.8895747410078707e-13,
    9.7449784978259177e-14,
    -1.4273328418845485e-14,
    2.156412571021463e-15,
    -3.3496542551495628e-16,
    5.3352602169529117e-17,
};
const double ak02cs[14] = {
    -1.2018698263075922e-2,
    -9.1748526910256953e-3,
    1.4445509317750058e-4,
    -4.0136141754357097e-6,
    1.5678318108523107e-7,
    -7.7701104385217377e-9,
    4.6111825761797179e-10,
    -3.1585929978605658e-11,
    2.4350180393650411e-12,
    -2.0743313873983479e-13,
    1.9257872805899171e-14,
    -1.9275548058389561e-15,
    2.0621980291978183e-16,
    -2.3416851175792424e-17,
};
const double ak1cs[17] = {
    2.744313406973883e-1,
    7.5719899531993678e-2,
    -1.4410515564754061e-3,
    6.6501169551257479e-5,
    -4.3699847095201408e-6,
    3.5402774997630527e-7,
    -3.311163779293292e-8,
    3.4459775819010535e-9,
    -3.8989323474754271e-10,
    4.7208197504658356e-11,
    -6.0478356628753562e-12,
    8.1284948748658748e-13,
    -1.1386945747147891e-13,
    1.6540358408462282e-14,
    -2.4809025677068848e-15,
    3.8292378907024097e-16,
    -6.0647341040012418e-17,
};
const double ak12cs[14] = {
    6.379308343739001e-2,
    2.8328878130497209e-2,
    -2.4753706739052503e-4,
    5.7719724516072488e-6,
    -2.0689392195365483e-7,
    9.7399834413818042e-9,
    -5.585336140380625e-10,
    3.7329966340461852e-11,
    -2.8250519610232254e-12,
    2.3720190024841442e-13,
    -2.176677387991754e-14,
    2.1579141616160325e-15,
    -2.2901969307182693e-16,
    2.582885729823275e-17,
};
// clang-format on

namespace {

constexpr double kXsml = 2.1073424255447017e-8;  // J0, Y, I0, K
constexpr double kXsml1 = 2.9802322387695312e-8; // J1, I1
constexpr double kXmin = 4.450147717014403e-308;
constexpr double kXmaxJY = 4503599627370496.0; // 2^52

// log of the largest double, where I0 and I1 overflow.
const double kLogHuge = std::log(DBL_MAX);
// Beyond this K0 and K1 underflow (SLATEC's correction of -log of the
// smallest normal double).
double KOverflowLimit()
{
    const double xt = -std::log(DBL_MIN);
    return xt - 0.5 * xt * std::log(xt) / (xt + 0.5) - 0.01;
}
const double kKMax = KOverflowLimit();
// Below this K1 overflows; Y1 has it times 1.571.
const double kK1Min = std::exp(std::fmax(std::log(DBL_MIN), -std::log(DBL_MAX)) + 0.01);

double Csevl(double t, const double *cs, int n) { return dcsevl(t, cs, n); }

// The modulus M and phase theta of order 0 or 1 for x > 4, where
// J = M cos theta and Y = M sin theta.
void ModulusPhase(double x, int order, double *pM, double *pTheta)
{
    const double z = 32.0 / (x * x) - 1.0;
    *pM = (0.75 + Csevl(z, order == 0 ? bm0cs : bm1cs, 21)) / std::sqrt(x);
    *pTheta = x - (order == 0 ? kQuarterPi : 3.0 * kQuarterPi) + Csevl(z, order == 0 ? bth0cs : bth1cs, 24) / x;
}

// J0(x) (order 0) or J1(x) (order 1).
double BesJ(double x, int order)
{
    const double y = std::fabs(x);
    if (y <= 4.0) {
        if (order == 0)
            return y <= kXsml ? 1.0 : Csevl(0.125 * y * y - 1.0, bj0cs, 13);
        if (y <= kXsml1)
            return y > kXmin ? 0.5 * x : 0.0;
        return x * (0.25 + Csevl(0.125 * y * y - 1.0, bj1cs, 12));
    }
    if (y > kXmaxJY)
        return DBL_MAX;
    double ampl, theta;
    ModulusPhase(y, order, &ampl, &theta);
    return (order == 0 ? ampl : std::copysign(ampl, x)) * std::cos(theta);
}

// Y0(x) (order 0) or Y1(x) (order 1) for x > 0; 0 for x <= 0.
double BesY(double x, int order)
{
    if (x <= 0.0)
        return 0.0;
    if (x <= 4.0) {
        if (order == 1 && x < 1.571 * kK1Min)
            return 0.0;
        const double y = x > kXsml ? x * x : 0.0;
        const double front = kTwoOverPi * std::log(0.5 * x) * BesJ(x, order);
        return order == 0 ? front + 0.375 + Csevl(0.125 * y - 1.0, by0cs, 13)
                          : front + (0.5 + Csevl(0.125 * y - 1.0, by1cs, 14)) / x;
    }
    if (x > kXmaxJY)
        return DBL_MAX;
    double ampl, theta;
    ModulusPhase(x, order, &ampl, &theta);
    return ampl * std::sin(theta);
}

// e^-|x| I0(x).
double BesI0e(double x)
{
    const double y = std::fabs(x);
    if (y <= 3.0) {
        const double t = y > kXsml ? y * y / 4.5 - 1.0 : -1.0;
        return std::exp(-y) * (2.75 + Csevl(t, bi0cs, 12));
    }
    if (y <= 8.0)
        return (0.375 + Csevl((48.0 / y - 11.0) / 5.0, ai0cs, 21)) / std::sqrt(y);
    return (0.375 + Csevl(16.0 / y - 1.0, ai02cs, 22)) / std::sqrt(y);
}

double BesI0(double x)
{
    const double y = std::fabs(x);
    if (y <= 3.0) {
        if (y <= kXsml)
            return 1.0;
        return 2.75 + Csevl(y * y / 4.5 - 1.0, bi0cs, 12);
    }
    if (y > kLogHuge)
        return DBL_MAX;
    return std::exp(y) * BesI0e(x);
}

// e^-|x| I1(x).
double BesI1e(double x)
{
    const double y = std::fabs(x);
    if (y <= 3.0) {
        if (y <= kXsml1)
            return y > kXmin ? std::exp(-y) * 0.5 * x : 0.0;
        return std::exp(-y) * x * (0.875 + Csevl(y * y / 4.5 - 1.0, bi1cs, 11));
    }
    double r;
    if (y <= 8.0)
        r = (0.375 + Csevl((48.0 / y - 11.0) / 5.0, ai1cs, 21)) / std::sqrt(y);
    else
        r = (0.375 + Csevl(16.0 / y - 1.0, ai12cs, 22)) / std::sqrt(y);
    return std::copysign(r, x);
}

double BesI1(double x)
{
    const double y = std::fabs(x);
    if (y <= 3.0) {
        if (y <= kXsml1)
            return y > kXmin ? 0.5 * x : 0.0;
        return x * (0.875 + Csevl(y * y / 4.5 - 1.0, bi1cs, 11));
    }
    if (y > kLogHuge)
        return DBL_MAX;
    return std::exp(y) * BesI1e(x);
}

// K0(x) (order 0) or K1(x) (order 1) for x > 0, times e^x when fScaled;
// 0 for x <= 0.
double BesK(double x, int order, bool fScaled)
{
    if (x <= 0.0)
        return 0.0;
    if (x <= 2.0) {
        if (order == 1 && x < kK1Min)
            return DBL_MAX;
        const double y = x > kXsml ? x * x : 0.0;
        const double k = order == 0 ? -std::log(0.5 * x) * BesI0(x) - 0.25 + Csevl(0.5 * y - 1.0, bk0cs, 11)
                                    : std::log(0.5 * x) * BesI1(x) + (0.75 + Csevl(0.5 * y - 1.0, bk1cs, 11)) / x;
        return fScaled ? std::exp(x) * k : k;
    }
    if (!fScaled)
        return x > kKMax ? 0.0 : std::exp(-x) * BesK(x, order, true);
    if (x <= 8.0)
        return (1.25 + Csevl((16.0 / x - 5.0) / 3.0, order == 0 ? ak0cs : ak1cs, 17)) / std::sqrt(x);
    return (1.25 + Csevl(16.0 / x - 1.0, order == 0 ? ak02cs : ak12cs, 14)) / std::sqrt(x);
}

// ---- Real order ----

// Power series of I_nu(x) e^-shift for x < 200.
double BesselISeries(double x, double nu, double shift)
{
    const double q = x * x / 4;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 999; ++k) {
        term *= q / (k * (nu + k));
        sum += term;
        if (std::fabs(term) < 2.220446049250313e-16 * std::fabs(sum))
            break;
    }
    const double logFront = nu * std::log(x / 2) - shift;
    if (nu + 1.0 < 0.0) {
        // 1/Gamma(nu+1) by reflection.
        const double m = -(nu + 1.0);
        const double recip = (nu + 1.0) * std::sin(kPi * m) / kPi * std::exp(DLogGamma(m));
        return sum * recip * std::exp(logFront);
    }
    return sum * std::exp(logFront - DLogGamma(nu + 1.0));
}

// Debye's uniform expansion of I_nu(x) e^-shift for x >= 200; the order's
// sign matters only through a term of relative size e^(-2x).
double BesselIDebye(double x, double nu, double shift)
{
    nu = std::fabs(nu);
    if (nu < 1e-30)
        nu = 1e-30;
    const double z = x / nu;
    const double s = std::sqrt(1.0 + z * z);
    const double t = 1.0 / s, t2 = t * t;
    const double u1 = t * (3.0 - 5.0 * t2) / 24.0;
    const double u2 = t2 * (81.0 - 462.0 * t2 + 385.0 * t2 * t2) / 1152.0;
    const double u3 = t2 * t * (30375.0 + t2 * (-369603.0 + t2 * (765765.0 - 425425.0 * t2))) / 414720.0;
    const double u4 = t2 * t2 *
        (4465125.0 + t2 * (-94121676.0 + t2 * (349922430.0 + t2 * (-446185740.0 + 185910725.0 * t2)))) / 39813120.0;
    const double series = 1.0 + (u1 + (u2 + (u3 + u4 / nu) / nu) / nu) / nu;
    // nu eta - shift without the cancellation of two large terms when the
    // order is small: nu s = sqrt(nu^2 + x^2).
    const double nus = std::hypot(nu, x);
    const double expo = (nus - shift) + nu * std::log(z / (1.0 + s));
    return std::exp(expo) / std::sqrt(2.0 * kPi * nus) * series;
}

double dBessel_ie(double x, double nu, double shift)
{
    if (x < 0.0)
        return DomainNaN();
    if (x == 0.0)
        return nu == 0.0 ? 1.0 : 0.0;
    if (nu < 0.0 && nu == std::trunc(nu))
        nu = -nu;
    if (x < 200.0)
        return BesselISeries(x, nu, shift);
    return BesselIDebye(x, nu, shift);
}

// What Temme's series for K_mu and Y_mu (|mu| <= 1/2, x < 2) start from:
// g1 and g2 of TemmeGammas, fact = pi mu / sin(pi mu), core = g1 cosh(e) +
// g2 d sinh(e)/e and ex = e^e, with d = -log(x/2) and e = mu d.
struct TemmeStart {
    double g1, g2, fact, core, ex;
};

TemmeStart TemmeSeriesStart(double x, double mu)
{
    TemmeStart t;
    TemmeGammas(mu, &t.g1, &t.g2);
    const double pimu = kPi * mu;
    t.fact = std::fabs(pimu) < 1e-15 ? 1.0 : pimu / std::sin(pimu);
    const double d = -std::log(0.5 * x);
    const double e = mu * d;
    const double fact2 = std::fabs(e) < 1e-15 ? 1.0 : std::sinh(e) / e;
    t.core = t.g1 * std::cosh(e) + t.g2 * fact2 * d;
    t.ex = std::exp(e);
    return t;
}

// K_mu(x) and K_(mu+1)(x), |mu| <= 1/2, times e^x when fScaled.
void TemmeK(double x, double mu, bool fScaled, double *pK0, double *pK1)
{
    if (x < 2.0) {
        const TemmeStart t = TemmeSeriesStart(x, mu);
        const double x2 = 0.5 * x;
        double ff = t.fact * t.core;
        double p = 0.5 * t.ex / (t.g2 - mu * t.g1);   // (x/2)^-mu Gamma(1+mu) / 2
        double q = 0.5 / (t.ex * (t.g2 + mu * t.g1)); // (x/2)^mu Gamma(1-mu) / 2
        double c = 1.0;
        const double x2sq = x2 * x2;
        double sum = ff, sum1 = p;
        for (int k = 1; k < 500; ++k) {
            ff = (k * ff + p + q) / (k * k - mu * mu);
            c *= x2sq / k;
            p /= k - mu;
            q /= k + mu;
            const double del = c * ff;
            sum += del;
            sum1 += c * (p - k * ff);
            if (std::fabs(del) < 1e-17 * std::fabs(sum))
                break;
        }
        const double scale = fScaled ? std::exp(x) : 1.0;
        *pK0 = sum * scale;
        *pK1 = sum1 * 2.0 / x * scale;
        return;
    }
    // Steed's continued fraction in Temme's form.
    double b = 2.0 * (1.0 + x);
    double d = 1.0 / b;
    double h = d, delh = d;
    double q1 = 0.0, q2 = 1.0;
    const double a1 = 0.25 - mu * mu;
    double q = a1, c = a1, a = -a1;
    double s = 1.0 + q * delh;
    for (int i = 2; i < 100000; ++i) {
        a -= 2.0 * (i - 1);
        c = -a * c / i;
        const double qnew = (q1 - b * q2) / a;
        q1 = q2;
        q2 = qnew;
        q += c * qnew;
        b += 2.0;
        d = 1.0 / (b + a * d);
        delh = (b * d - 1.0) * delh;
        h += delh;
        const double dels = q * delh;
        s += dels;
        if (std::fabs(dels / s) < 1e-17)
            break;
    }
    h *= a1;
    const double k0e = std::sqrt(kPi / (2.0 * x)) / s;
    const double k1e = k0e * (mu + x + 0.5 - h) / x;
    const double scale = fScaled ? 1.0 : std::exp(-x);
    *pK0 = k0e * scale;
    *pK1 = k1e * scale;
}

// Orders whose recurrences would take longer than a million steps are
// outside the routines' range.
constexpr double kMaxOrder = 1e6;

double BesselKNu(double x, double nu, bool fScaled)
{
    nu = std::fabs(nu);
    if (!(x > 0.0))
        return DomainNaN();
    // Past the recurrences' reach, where 1/x overflows and where the
    // continued fraction's 2 (1 + x) would, from the logarithm, which holds
    // at every order and argument.
    if (nu > kMaxOrder || x < DBL_MIN || x > 1e300)
        return std::exp(LogBesselKScaledProduct(nu, x, 1.0) - (fScaled ? 0.0 : x));
    const int nl = IDoubleToInt(nu + 0.5);
    if (nl == INT32_MIN)
        return DomainNaN();
    const double mu = nu - nl;
    double k0, k1;
    TemmeK(x, mu, fScaled, &k0, &k1);
    for (int i = 1; i <= nl; ++i) {
        const double k2 = 2.0 * (mu + i) / x * k1 + k0;
        k0 = k1;
        k1 = k2;
    }
    return k0;
}

// ---- log K at every order and argument ----

// log K_nu(z) for z below 1e-10 where z^2 is negligible beside 1 and
// L = log(2/z): (Gamma(nu) (2/z)^nu + Gamma(-nu) (z/2)^nu) / 2, the second
// term kept only where nu L is small (nu < 0.05 where it matters), through
// Temme's g1 and g2 so that the two terms' cancellation near nu = 0 (where
// K_0 = L - Euler's gamma) costs nothing.
double LogBesselKSmall(double nu, double L)
{
    const double y = nu * L;
    if (y > 20.0 || nu > 0.5)
        return DLogGamma(nu) - std::numbers::ln2 + y;
    double g1, g2;
    TemmeGammas(nu, &g1, &g2);
    const double sh = y < 1e-8 ? L : std::sinh(y) / nu;
    return std::log((g2 * sh + g1 * std::cosh(y)) / (g2 * g2 - nu * nu * g1 * g1));
}

// log(e^x K_nu(x)) by Debye's uniform expansion (to the fourth term), for
// x = xs 2^s with s >= 0, so that x may lie beyond the doubles; in it
// u_k(t) / nu^k = w^k p_k(t^2) with w = 1 / sqrt(nu^2 + x^2), which holds
// down to nu = 0, where it is Hankel's expansion for a large argument.
// Its error is about w^5: used where sqrt(nu^2 + x^2) >= 1e4.
double LogBesselKeDebye(double nu, double xs, int s)
{
    const double nus = std::ldexp(nu, -s);
    const double hs = std::hypot(nus, xs);
    const double logHyp = std::log(hs) + s * std::numbers::ln2;
    const double w = std::exp(-logHyp);
    const double t = nus / hs, t2 = t * t;
    const double p1 = (3.0 - 5.0 * t2) / 24.0;
    const double p2 = (81.0 - 462.0 * t2 + 385.0 * t2 * t2) / 1152.0;
    const double p3 = (30375.0 + t2 * (-369603.0 + t2 * (765765.0 - 425425.0 * t2))) / 414720.0;
    const double p4 =
        (4465125.0 + t2 * (-94121676.0 + t2 * (349922430.0 + t2 * (-446185740.0 + 185910725.0 * t2)))) / 39813120.0;
    const double series = 1.0 - w * (p1 - w * (p2 - w * (p3 - w * p4)));
    // nu eta - x = sqrt(nu^2 + x^2) - x + nu log((nu + sqrt(nu^2 + x^2)) / x),
    // the first part as nu^2 / (sqrt(nu^2 + x^2) + x) and the logarithm by
    // log1p where nu is below x.
    const double gap = nu * (nus / (hs + xs));
    double logRatio;
    if (nus <= xs) {
        const double r = nus / xs;
        logRatio = std::log1p(r + r * (nus / (hs + xs)));
    } else {
        logRatio = std::log(nus) + std::log1p(hs / nus) - std::log(xs);
    }
    return 0.5 * std::log(kHalfPi) - 0.5 * logHyp - gap + nu * logRatio + std::log(series);
}

// log(e^x K_nu(x)) for 2 <= x, nu <= 1e6 by Temme's start and the forward
// recurrence, its values rescaled by 2^-900 whenever they pass 2^900.
double LogBesselKeRecurrence(double x, double nu)
{
    const int nl = IDoubleToInt(nu + 0.5);
    const double mu = nu - nl;
    double k0, k1;
    TemmeK(x, mu, true, &k0, &k1);
    int rescaled = 0;
    for (int i = 1; i <= nl; ++i) {
        const double k2 = 2.0 * (mu + i) / x * k1 + k0;
        k0 = k1;
        k1 = k2;
        if (k1 > 0x1p900) {
            k0 = std::ldexp(k0, -900);
            k1 = std::ldexp(k1, -900);
            ++rescaled;
        }
    }
    return std::log(k0) + 900.0 * rescaled * std::numbers::ln2;
}

// J_nu(x) and Y_nu(x) for nu >= 0 and x > 0.
// fDownToHalf takes the recurrences down to |mu| <= 1/2 also for x >= 2,
// where otherwise they stop at nu - x: the continued fraction for Y at
// an order mu of thousands loses itself (NaN from about mu = 1.3e4), at
// |mu| <= 1/2 it converges in a few terms.
void BesselJY(double x, double nu, double *pJ, double *pY, bool fDownToHalf = false)
{
    const int nl = x < 2.0 || fDownToHalf ? IDoubleToInt(nu + 0.5) : std::max(0, IDoubleToInt(nu - x + 1.5));
    const double mu = nu - nl;
    const double xi = 1.0 / x, xi2 = 2.0 * xi;
    const double w = xi2 / kPi; // the Wronskian J Y' - J' Y
    const double tiny = 1e-300;

    // f = J'_nu / J_nu = nu/x - J_(nu+1)/J_nu as a continued fraction, by the
    // modified Lentz method; every negative denominator flips the sign of J_nu.
    int isign = 1;
    double h = nu * xi;
    if (h < tiny)
        h = tiny;
    double b = xi2 * nu, d = 0.0, c = h;
    for (int i = 1; i < 10000000; ++i) {
        b += xi2;
        d = b - d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b - 1.0 / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double del = c * d;
        h *= del;
        if (d < 0.0)
            isign = -isign;
        if (std::fabs(del - 1.0) < 1e-16)
            break;
    }

    // Downward recurrence of J and J' from nu to mu, from J_nu = isign; the
    // values are rescaled by 1e-250 whenever they grow past 1e250.
    double jl = isign, jpl = h * jl;
    int rescaled = 0;
    double fact = nu * xi;
    for (int l = nl; l >= 1; --l) {
        const double jtemp = fact * jl + jpl;
        fact -= xi;
        jpl = fact * jtemp - jl;
        jl = jtemp;
        if (std::fabs(jl) > 1e250) {
            jl *= 1e-250;
            jpl *= 1e-250;
            ++rescaled;
        }
    }
    if (jl == 0.0)
        jl = tiny;
    const double f = jpl / jl;

    double jmu, ymu, ymu1;
    if (x < 2.0) {
        // Temme's series for Y_mu and Y_(mu+1); J_mu from the Wronskian.
        const TemmeStart t = TemmeSeriesStart(x, mu);
        const double x2 = 0.5 * x;
        const double pimu = kPi * mu;
        double ff = 2.0 / kPi * t.fact * t.core;
        double p = t.ex / ((t.g2 - mu * t.g1) * kPi);       // (x/2)^-mu Gamma(1+mu) / pi
        double q = 1.0 / (t.ex * (t.g2 + mu * t.g1) * kPi); // (x/2)^mu Gamma(1-mu) / pi
        // (2/mu) sin^2(pi mu / 2), without the division at mu = 0.
        const double half = 0.5 * pimu;
        const double sinc = std::fabs(half) < 1e-15 ? 1.0 : std::sin(half) / half;
        const double r = kPi * half * sinc * sinc;
        double cc = 1.0;
        const double dsq = -x2 * x2;
        double sum = ff + r * q, sum1 = p;
        for (int k = 1; k < 500; ++k) {
            ff = (k * ff + p + q) / (k * k - mu * mu);
            cc *= dsq / k;
            p /= k - mu;
            q /= k + mu;
            const double del = cc * (ff + r * q);
            sum += del;
            sum1 += cc * p - k * del;
            if (std::fabs(del) < (1.0 + std::fabs(sum)) * 1e-17)
                break;
        }
        ymu = -sum;
        ymu1 = -sum1 * xi2;
        const double ymup = mu * xi * ymu - ymu1;
        jmu = w / (ymup - f * ymu);
    } else {
        // Steed's continued fraction for p + iq = (J' + iY') / (J + iY) at mu:
        // -1/(2x) + i + (i/x) a1/(b1 + a2/(b2 + ...)), a_k = (k - 1/2)^2 - mu^2,
        // b_k = 2(x + ik), by the modified Lentz method.
        using C = std::complex<double>;
        const C fr = LentzFraction(
            C(tiny, 0.0), [mu](int k) { return (k - 0.5) * (k - 0.5) - mu * mu; },
            [x](int k) { return C(2.0 * x, 2.0 * k); }, 10000000);
        const C pq = C(-0.5 * xi, 1.0) + C(0.0, xi) * fr;
        const double p = pq.real(), q = pq.imag();
        const double gam = (p - f) / q;
        jmu = std::copysign(std::sqrt(w / ((p - f) * gam + q)), jl);
        ymu = jmu * gam;
        const double ymup = ymu * (p + q / gam);
        ymu1 = mu * xi * ymu - ymup;
    }

    // J_nu from the ratio of the recurrence, Y_nu by forward recurrence.
    double jnu = jmu / jl * isign;
    for (int i = 0; i < rescaled; ++i)
        jnu *= 1e-250;
    *pJ = jnu;
    // Y grows (in magnitude, negative) while the order passes x: once it
    // has left the doubles, so has every later order.
    for (int i = 1; i <= nl; ++i) {
        const double y2 = (mu + i) * xi2 * ymu1 - ymu;
        if (std::isinf(y2)) {
            *pY = i == nl ? ymu1 : y2;
            return;
        }
        ymu = ymu1;
        ymu1 = y2;
    }
    *pY = ymu;
}

// Hankel's asymptotic expansion (Abramowitz and Stegun 9.2.5 to 9.2.10)
// for x > 1000 with 4 nu^2 < x, where its terms fall fast to below 1e-17:
// J = sqrt(2/(pi x)) (P cos chi - Q sin chi), Y = sqrt(2/(pi x)) (P sin chi
// + Q cos chi), chi = x - (nu/2 + 1/4) pi.  sin and cos of x itself are
// taken from the library, which reduces the exact argument, so the phase
// keeps its accuracy for large x.
bool HankelJY(double x, double nu, double *pJ, double *pY)
{
    const double mu = 4.0 * nu * nu;
    if (!(x > 1000.0 && mu < x))
        return false;
    double P = 1.0, Q = 0.0, term = 1.0;
    for (int k = 1; k < 200; ++k) {
        const double next = term * (mu - (2.0 * k - 1) * (2.0 * k - 1)) / (k * 8.0 * x);
        if (std::fabs(next) > std::fabs(term) && k > 2)
            break;
        term = next;
        // a_k / x^k enters Q for odd k and P for even k, with alternating signs.
        switch (k % 4) {
        case 1:
            Q += term;
            break;
        case 2:
            P -= term;
            break;
        case 3:
            Q -= term;
            break;
        default:
            P += term;
            break;
        }
        if (std::fabs(term) < 1e-17)
            break;
    }
    const double phi = (0.5 * nu + 0.25) * kPi;
    // nu/2 + 1/4 may be large: reduce it by whole turns first.
    const double phiReduced = std::fmod(phi, 2.0 * kPi);
    const double sx = std::sin(x), cx = std::cos(x);
    const double sp = std::sin(phiReduced), cp = std::cos(phiReduced);
    const double sinChi = sx * cp - cx * sp, cosChi = cx * cp + sx * sp;
    const double ampl = std::sqrt(2.0 / (kPi * x));
    *pJ = ampl * (P * cosChi - Q * sinChi);
    *pY = ampl * (P * sinChi + Q * cosChi);
    return true;
}

// J_nu(x) = (x/2)^nu / Gamma(nu + 1) sum_k (-x^2/4)^k / (k! (nu + 1)_k)
// for x below 1e-5, where two terms of the sum reach the last digit (and
// 1/x, which Steed's method needs, may overflow), and 0 wherever the
// bound |J_nu(x)| <= (x/2)^nu / Gamma(nu + 1) (nu >= -1/2) is below half
// the smallest double: every order past the recurrences' reach, as x is
// at most 1e4 here.
double BesselJSmall(double x, double nu)
{
    const double logBound = nu * (std::log(x) - std::numbers::ln2) - DLogGamma(nu + 1.0);
    if (logBound < -746.0)
        return 0.0;
    const double q = 0.25 * x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 50 && std::fabs(term) > 1e-17 * sum; ++k) {
        term *= -q / (k * (nu + k));
        sum += term;
    }
    // (x/2 itself may underflow: x^nu and 2^-nu apart.)
    const double lead = nu < 170.0 ? std::pow(x, nu) * std::exp2(-nu) / DGamma(nu + 1.0) : std::exp(logBound);
    return lead * sum;
}

double BesselJNu(double x, double nu)
{
    if (!(x >= 0.0 && x <= 1e4 && nu >= 0.0))
        return DomainNaN();
    if (x == 0.0)
        return nu == 0.0 ? 1.0 : 0.0;
    if (x < 1e-5 || nu > kMaxOrder)
        return BesselJSmall(x, nu);
    double j, y;
    if (!HankelJY(x, nu, &j, &y)) {
        BesselJY(x, nu, &j, &y);
        if (std::isnan(j))
            BesselJY(x, nu, &j, &y, true);
    }
    return j;
}

double BesselYNu(double x, double nu)
{
    if (!(x >= 4.46e-308 && x < 1e8 && nu >= 0.0))
        return DomainNaN();
    // Below the turning point x = nu, Y_nu(nu sech a) is about
    // -e^(nu (a - tanh a)) / sqrt(pi nu tanh(a) / 2) (Debye): where that is
    // past the largest double by more than the expansion's error, so is Y.
    if (x < nu) {
        const double a = std::acosh(nu / x), th = std::tanh(a);
        if (nu * (a - th) - 0.5 * std::log(0.5 * kPi * nu * th) > 710.0)
            return -INFINITY;
    }
    if (nu > kMaxOrder)
        return DomainNaN();
    double j, y;
    if (!HankelJY(x, nu, &j, &y)) {
        BesselJY(x, nu, &j, &y);
        if (std::isnan(y))
            BesselJY(x, nu, &j, &y, true);
    }
    return y;
}

} // namespace

double dcsevl(double t, const double *cs, int n)
{
    if (n <= 0 || !(t > -1.1 && t < 1.1))
        return 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    const double twot = 2.0 * t;
    for (int i = n - 1; i >= 0; --i) {
        b2 = b1;
        b1 = b0;
        b0 = twot * b1 - b2 + cs[i];
    }
    return 0.5 * (b0 - b2);
}

double DBessel01(double x, int type, int order)
{
    if (std::isnan(x))
        return x;
    const bool one = order != 0;
    switch (type) {
    case 'I':
    case 'i':
        return one ? BesI1(x) : BesI0(x);
    case 'J':
    case 'j':
        return BesJ(x, one ? 1 : 0);
    case 'K':
    case 'k':
        return BesK(x, one ? 1 : 0, false);
    case 'Y':
    case 'y':
        return BesY(x, one ? 1 : 0);
    case 'I' + 100:
    case 'i' + 100:
        return one ? BesI1e(x) : BesI0e(x);
    case 'K' + 100:
    case 'k' + 100:
        return BesK(x, one ? 1 : 0, true);
    default:
        return 0.0;
    }
}

double DBesselNu(double x, int type, double nu)
{
    double nan;
    if (FAnyNaN(&nan, x, nu))
        return nan;
    switch (type) {
    case 'I':
    case 'i':
        return dBessel_ie(x, nu, 0.0);
    case 'I' + 100:
    case 'i' + 100:
        return dBessel_ie(x, nu, x);
    case 'K':
    case 'k':
        return BesselKNu(x, nu, false);
    case 'K' + 100:
    case 'k' + 100:
        return BesselKNu(x, nu, true);
    case 'J':
    case 'j':
        return BesselJNu(x, nu);
    case 'Y':
    case 'y':
        return BesselYNu(x, nu);
    default:
        return DomainNaN();
    }
}

double LogBesselKScaledProduct(double nu, double a, double b)
{
    nu = std::fabs(nu);
    const double x = a * b;
    if (std::isinf(x)) {
        int ea = std::ilogb(a), eb = std::ilogb(b);
        return LogBesselKeDebye(nu, std::ldexp(a, -ea) * std::ldexp(b, -eb), ea + eb);
    }
    if (x < DBL_MIN) // the product's digits are lost: its logarithm kept
        return LogBesselKSmall(nu, std::numbers::ln2 - std::log(a) - std::log(b)) + x;
    if (nu <= kMaxOrder && x <= 1e300) {
        const double ke = BesselKNu(x, nu, true);
        if (ke > 0.0 && ke < INFINITY)
            return std::log(ke);
    }
    if (std::hypot(nu, x) >= 1e4)
        return LogBesselKeDebye(nu, x, 0);
    if (x < 1e-10)
        return LogBesselKSmall(nu, std::numbers::ln2 - std::log(x)) + x;
    return LogBesselKeRecurrence(x, nu);
}
