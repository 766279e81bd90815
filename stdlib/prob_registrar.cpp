// The registrar of the probability package: the tables of its files.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

void YvAddLibProb(void)
{
    YvRegisterBuiltins(kProbabilityBuiltins);
    YvRegisterBuiltins(kRandomBuiltins);
}
