// The registrar of the standard package: the tables of its files.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

void YvAddLibStd(void)
{
    YvRegisterBuiltins(kConstructionBuiltins);
    YvRegisterBuiltins(kTextHelperBuiltins);
    YvRegisterBuiltins(kControlBuiltins);
    YvRegisterBuiltins(kCumulationBuiltins);
    YvRegisterBuiltins(kDateBuiltins);
    YvRegisterBuiltins(kElementwiseMathsBuiltins);
    YvRegisterBuiltins(kFindBuiltins);
    YvRegisterBuiltins(kLagBuiltins);
    YvRegisterBuiltins(kQueryBuiltins);
    YvRegisterBuiltins(kRandomStdBuiltins);
    YvRegisterBuiltins(kSelectBuiltins);
    YvRegisterBuiltins(kSortingBuiltins);
    YvRegisterBuiltins(kSpecialFunctionBuiltins);
    YvRegisterBuiltins(kStatisticsBuiltins);
}
