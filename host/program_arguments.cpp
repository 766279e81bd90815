// The program's own argument list and the main argument list.
#include "yvsource.h"

#include "yvstring.h"

namespace {

char **g_args = nullptr;
int g_argCount = 0;

int g_mainArgc = 0;
char **g_mainArgv = nullptr;

} // namespace

void YvSetYvArgs(int count, char **strings)
{
    StrTabFree(g_args, g_argCount);
    g_args = nullptr;
    g_argCount = 0;
    if (!strings || count <= 0)
        return;
    g_args = StrTabDup(strings, count);
    // A failed copy leaves no list, not a count over a missing table.
    if (g_args)
        g_argCount = count;
}

void YvGetYvArgs(int *count, char ***strings)
{
    if (count)
        *count = g_argCount;
    if (strings)
        *strings = g_args;
}

void YvSetMainArgs(int argc, char **argv)
{
    g_mainArgc = argc;
    g_mainArgv = argv;
}

void YvGetMainArgs(int *argc, char ***argv)
{
    if (argc)
        *argc = g_mainArgc;
    if (argv)
        *argv = g_mainArgv;
}
