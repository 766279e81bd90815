// What the GAUSS front end's automatic loading asks of the registry of
// built-ins, which the run time owns: the driver installs the test.
#ifndef YV_COMPILER_GAUSS_AUTOLOAD_H
#define YV_COMPILER_GAUSS_AUTOLOAD_H

// Whether a built-in of that name is registered; without a test, none is.
using YvBuiltinTestFn = int (*)(const char *name);
void YvParseSetBuiltinTest(YvBuiltinTestFn test);

// Loads the pending imports and then, while GAUSS code is in the unit (a
// GAUSS program's, or a GAUSS import of a program of the language), the
// files named like the GAUSS procedures that are called but defined
// nowhere, with their own imports, until none is missing. Returns 0, or 1
// after a failure (reported) or when the scanner counted errors.
int IYvParseLinkWithAutoload(void);

#endif
