// What the GAUSS front end's automatic loading asks of the registry of
// built-ins, which the run time owns: the driver installs the test.
#ifndef YV_COMPILER_GAUSS_AUTOLOAD_H
#define YV_COMPILER_GAUSS_AUTOLOAD_H

// Whether a built-in of that name is registered; without a test, none is.
using YvBuiltinTestFn = int (*)(const char *name);
void YvParseSetBuiltinTest(YvBuiltinTestFn test);

#endif
