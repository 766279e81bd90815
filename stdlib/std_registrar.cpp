// The registrar of the standard package: the tables of its files.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

// Fills the interpreter's standard package by passing one table after another to
// YvRegisterBuiltins. Tables such as kStringBuiltins and kTimeSeriesBuiltins are defined beside
// their functions, and their entries pair a signature string with a static function, so this list
// is the link between the two. A new table needs its own line here to be registered by this call.
void YvAddLibStd(void)
{
    YvRegisterBuiltins(kComplexBuiltins);
    YvRegisterBuiltins(kConstructionBuiltins);
    YvRegisterBuiltins(kStringBuiltins);
    YvRegisterBuiltins(kControlBuiltins);
    YvRegisterBuiltins(kCumulationBuiltins);
    YvRegisterBuiltins(kDateBuiltins);
    YvRegisterBuiltins(kDecompositionBuiltins);
    YvRegisterBuiltins(kDeterminantBuiltins);
    YvRegisterBuiltins(kEigenBuiltins);
    YvRegisterBuiltins(kElementwiseMathsBuiltins);
    YvRegisterBuiltins(kFindBuiltins);
    YvRegisterBuiltins(kFourierBuiltins);
    YvRegisterBuiltins(kLagBuiltins);
    YvRegisterBuiltins(kLeastSquaresBuiltins);
    YvRegisterBuiltins(kPolynomialBuiltins);
    YvRegisterBuiltins(kPolynomialRootsBuiltins);
    YvRegisterBuiltins(kQueryBuiltins);
    YvRegisterBuiltins(kRandomStdBuiltins);
    YvRegisterBuiltins(kSelectBuiltins);
    YvRegisterBuiltins(kSortingBuiltins);
    YvRegisterBuiltins(kGammaBesselBuiltins);
    YvRegisterBuiltins(kStatisticsBuiltins);
    YvRegisterBuiltins(kStdProbabilityBuiltins);
    YvRegisterBuiltins(kTimeSeriesBuiltins);
}
