// The printing that the debugger, interactive mode and the GAUSS print
// statement borrow from the library of built-ins, which stands above the run
// time: the driver installs it when it registers the packages.
#ifndef YV_RUNTIME_PRINT_SERVICES_H
#define YV_RUNTIME_PRINT_SERVICES_H

#include "yvvalue.h"

using YvPrintValueFn = int (*)(YvValue *value, int flag);
using YvGaussPrintFn = void (*)(YvValue *value, int flag);

// Installs both; a null one prints nothing.
void YvRunSetPrintServices(YvPrintValueFn printValue, YvGaussPrintFn gaussPrint);

// The value printer's text of value with its flag: whether the line was
// ended (0 without a printer).
int YvRunPrintValue(YvValue *value, int flag);
// The GAUSS print statement's text of value; flag 1 ends the line.
void YvRunGaussPrint(YvValue *value, int flag);

#endif
