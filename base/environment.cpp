// Current directory, shell commands, environment and the program's own place.

#include "yvfile.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCwdSize = 256;

char s_sExeDir[4096];

// Turns chdir's 0 for success into 1; a null path or a failed change gives 0.
int changeDir(const char *path)
{
    if (path == nullptr)
        return 0;
    return chdir(checkPath(path)) == 0 ? 1 : 0;
}

// The caller owns the result and releases it with free; a path over 255 characters gives null.
char *currentDir()
{
    char *buf = static_cast<char *>(std::malloc(kCwdSize));
    if (buf == nullptr)
        return nullptr;
    if (getcwd(buf, kCwdSize) == nullptr) {
        std::free(buf);
        return nullptr;
    }
    return buf;
}

} // namespace

extern "C" {

int IChDir(const char *path) { return changeDir(path); }

int IChDirA(const char *path) { return changeDir(path); }

char *SGetCwd(void) { return currentDir(); }

char *SGetCwdA(void) { return currentDir(); }

// Returns the raw wait status, so on Linux a command exiting with 3 gives 768.
int ISystemCall(const char *cmd) { return std::system(cmd); }

int ISystemCallA(const char *cmd) { return std::system(cmd); }

char *SGetEnv(const char *name) { return name ? std::getenv(name) : nullptr; }

char *SGetEnvA(const char *name) { return name ? std::getenv(name) : nullptr; }

// The result lives in the static buffer: never free it, and the next call overwrites it.
char *SGetExePath(void)
{
    const ssize_t n = readlink("/proc/self/exe", s_sExeDir, sizeof s_sExeDir - 1);
    // A completely filled buffer may hold a cut path, so it counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof s_sExeDir - 1)
        return nullptr;
    s_sExeDir[n] = '\0';
    // "/opt/app/prog" becomes "/opt/app", and "/prog" becomes "/".
    char *slash = std::strrchr(s_sExeDir, '/');
    if (slash == nullptr)
        return nullptr;
    // The root directory keeps its slash.
    slash[slash == s_sExeDir ? 1 : 0] = '\0';
    return s_sExeDir;
}

void InitFPU(void) { }

} // extern "C"
