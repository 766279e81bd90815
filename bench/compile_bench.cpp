// Times the compiler on generated programs of many small functions, one ten
// times the size of the other, so that compile time growing faster than the
// program shows. Prints one line per size:
//   compile <functions> <seconds>
// and, on standard error, the ratio of the two times (10 is linear).
#include <cstdio>
#include <string>

#include "bench/bench_timing.h"
#include "compiler/compiler_internal.h"
#include "yvcode.h"
#include "yvcompile.h"
#include "yvscan.h"
#include "yvsource.h"

namespace {

// n one-line functions, each with an argument, a local, a string and a use
// of a global, and a main that calls the last.
std::string Program(int n)
{
    std::string text = "decl g = 0;\n";
    char line[160];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "f%d(a) { decl s = \"s%d\"; g += %d; return a + s; }\n", i, i, i);
        text += line;
    }
    std::snprintf(line, sizeof line, "main() { f%d(1); }\n", n - 1);
    return text + line;
}

void Compile(const std::string &source)
{
    YvOpenCode();
    YvOpenSourceText(source.c_str());
    if (IYvParse() != 0)
        std::fprintf(stderr, "compile errors\n");
    IYvScanExit();
    YvOpenSourceFile(nullptr);
    for (int i = 0; i < YvGetSymTabCount(); ++i)
        YvFreeValue(&YvGetSymGloBase()[i].val);
    YvCloseCode();
}

} // namespace

int main()
{
    const int small = 10000, large = 100000;
    const std::string smallSource = Program(small), largeSource = Program(large);
    const double tSmall = bestOf(3, [&] { Compile(smallSource); });
    const double tLarge = bestOf(3, [&] { Compile(largeSource); });
    std::printf("compile %d %.6f\n", small, tSmall);
    std::printf("compile %d %.6f\n", large, tLarge);
    std::fflush(stdout);
    std::fprintf(stderr, "compile: %d functions take %.1f times as long as %d (10 is linear)\n", large, tLarge / tSmall,
                 small);
    return 0;
}
