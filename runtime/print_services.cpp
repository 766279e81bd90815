// The slots of the printing borrowed from the library of built-ins.
#include "runtime/print_services.h"

namespace {

YvPrintValueFn s_printValue = nullptr;
YvGaussPrintFn s_gaussPrint = nullptr;

} // namespace

void YvRunSetPrintServices(YvPrintValueFn printValue, YvGaussPrintFn gaussPrint)
{
    s_printValue = printValue;
    s_gaussPrint = gaussPrint;
}

int YvRunPrintValue(YvValue *value, int flag) { return s_printValue ? s_printValue(value, flag) : 0; }

void YvRunGaussPrint(YvValue *value, int flag)
{
    if (s_gaussPrint)
        s_gaussPrint(value, flag);
}
