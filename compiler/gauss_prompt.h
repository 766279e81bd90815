// What the GAUSS front end gives the interactive prompt, which owns no
// compiler state: a file included there runs its statements as typed ones.
#ifndef YV_COMPILER_GAUSS_PROMPT_H
#define YV_COMPILER_GAUSS_PROMPT_H

// Compiles the GAUSS file name (found as the prompt's #include finds it):
// its procedures join the program, its statements outside them make a piece
// that begins at *entry and ends in EXT (-1 when there are none). Returns as
// IYvParseInsertFile does: 0, -1 when the file is not found, else errors.
int IYvParseInsertGaussPiece(const char *name, int *entry);

#endif
