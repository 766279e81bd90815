// Times numerical built-ins as a program calls them: runs yv on
// bench/builtins/numerics.yv, which prints "<operation> <n> <seconds>" lines
// for the decompositions, inverses and eigenproblems at n = 500 and 1000 and
// fft of 2^20 points.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main()
{
    char self[PATH_MAX];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';
    // This program sits in <build>/bench, yv in <build>/bin.
    std::string build(self);
    build = build.substr(0, build.rfind('/'));
    build = build.substr(0, build.rfind('/'));
    std::string source(__FILE__);
    source = source.substr(0, source.rfind('/')) + "/builtins/numerics.yv";
    const std::string command = "'" + build + "/bin/yv' -b '" + source + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
