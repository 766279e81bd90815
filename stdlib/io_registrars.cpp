// Registrars of the input and output packages: the standard package's
// printing built-ins, and the GAUSS-dialect input and output names.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

extern "C" {

void YvAddLibStdIO(void)
{
    YvRegisterBuiltins(kPrintBuiltins);
    YvRegisterBuiltins(kPrintBufferBuiltins);
}

void YvAddLibGaussStdIO(void)
{
    YvRegisterBuiltins(kGaussFilesaBuiltins);
    YvRegisterBuiltins(kGaussPrintBuiltins);
}

} // extern "C"
