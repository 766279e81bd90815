// Registrars of the input and output packages: the standard package's
// printing, scanning and file built-ins, and the GAUSS-dialect input and
// output names.
#include "yvstdsvc.h"

#include "stdlib/builtin_table.h"

extern "C" {

void YvAddLibStdIO(void)
{
    YvRegisterBuiltins(kPrintBuiltins);
    YvRegisterBuiltins(kPrintBufferBuiltins);
    YvRegisterBuiltins(kScanBuiltins);
    YvRegisterBuiltins(kFileBuiltins);
    YvRegisterBuiltins(kMatrixFileBuiltins);
}

void YvAddLibGaussStdIO(void)
{
    YvRegisterBuiltins(kGaussFileBuiltins);
    YvRegisterBuiltins(kGaussFilesaBuiltins);
    YvRegisterBuiltins(kGaussPrintBuiltins);
}

} // extern "C"
