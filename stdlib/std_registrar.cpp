// The registrar of the standard package: the tables of its files.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

void YvAddLibStd(void)
{
    YvRegisterBuiltins(kConstructionBuiltins);
    YvRegisterBuiltins(kControlBuiltins);
    YvRegisterBuiltins(kQueryBuiltins);
    YvRegisterBuiltins(kSpecialFunctionBuiltins);
}
