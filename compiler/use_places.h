// Where the program first uses a symbol that is declared only, for the
// linker's messages about what stays undefined.
#ifndef YV_COMPILER_USE_PLACES_H
#define YV_COMPILER_USE_PLACES_H

#include <string>

// The file and line of the first load, store or object made of the symbol,
// as the compiler noted it or (code read from an object file) as the run
// time places it; false when none is known (a line typed at a prompt has
// neither).
bool YvSymbolUsePlace(int symbolIndex, std::string *file, int *line);

#endif
