// Process-wide settings of the standard package that other files of
// built-ins read.
#ifndef YV_STDLIB_STD_BUILTINS_INTERNAL_H
#define YV_STDLIB_STD_BUILTINS_INTERNAL_H

// The fuzziness of the fuzzy comparisons (always positive; 1e-13 at load).
double DGetFuzziness();
// Puts the fuzziness back to its start value (tests).
void YvStdResetSettings();

#endif
