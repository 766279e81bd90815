// Running a shell command from a test: its standard output and error
// joined, and its exit status.
#ifndef YV_TESTS_RUN_COMMAND_H
#define YV_TESTS_RUN_COMMAND_H

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace yvtest {

// Runs command; output gets its standard output and error joined. The exit
// status, or -1 when it could not run or did not exit.
inline int RunCommand(const std::string &command, std::string *output)
{
    output->clear();
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output->append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether Ghostscript (gs) runs.
inline bool HaveGhostscript()
{
    std::string out;
    return RunCommand("gs --version", &out) == 0;
}

} // namespace yvtest

#endif
