// Process-wide settings of the standard package.
#ifndef YV_STDLIB_STD_BUILTINS_INTERNAL_H
#define YV_STDLIB_STD_BUILTINS_INTERNAL_H

// Puts the fuzziness back to its start value (tests).
void YvStdResetSettings();

#endif
