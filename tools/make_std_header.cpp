// Writes the standard header yvstd.h from the registry: one declaration per
// built-in that start-up registers, and one per inline function of the
// compiler, which a program must declare for its calls to compile inline.
// Usage: make_std_header OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "compiler/compiler_internal.h"
#include "runtime/registry_internal.h"
#include "yvmain.h"
#include "yvruntime.h"

namespace {

const char kOpening[] = "/* Declarations of the built-in functions that the library registers\n"
                        " * and of the functions that the compiler evaluates inline.\n"
                        " * One declaration per line, sorted by name, each parameter const.\n"
                        " * Generated from the registry when the library is built: do not edit. */\n"
                        "#ifndef YVSTD_H\n"
                        "#define YVSTD_H\n";

// "extern name(const a1, ..., const ak[, ...]);" for a registration text
// and its signed argument count (-k when more arguments are allowed).
std::string Declaration(const char *registration, int cArgs)
{
    int k = std::abs(cArgs);
    std::string line = "extern " + std::string(registration + k + 1) + "(";
    for (int i = 1; i <= k; ++i)
        line += (i > 1 ? ", const a" : "const a") + std::to_string(i);
    if (cArgs < 0)
        line += k ? ", ..." : "...";
    return line + ");\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_std_header OUTPUT\n");
        return 2;
    }
    YvMainInit();
    // Sorted by name; a registered built-in of an inline name keeps its own
    // registration.
    std::map<std::string, std::string> lines;
    const char *registration = nullptr;
    int cArgs = 0;
    for (int i = 0; YvLibFunctionAt(i, &registration, &cArgs); ++i) {
        // GAUSS-dialect names ("gauss::...") are declared by that dialect.
        if (std::strstr(registration, "::"))
            continue;
        lines[registration + std::abs(cArgs) + 1] = Declaration(registration, cArgs);
    }
    for (int i = 0; const char *name = SInlineName(i); ++i)
        lines.emplace(name, Declaration(("c$" + std::string(name)).c_str(), 1));
    std::string text = kOpening;
    for (const auto &[name, line] : lines)
        text += line;
    text += "#endif\n";
    YvLibFreeFunctions();

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_std_header: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
