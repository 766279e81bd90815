// Failure injection for the tests of the atomic writer: a full disk after a
// number of bytes, a failing n-th call of one kind, or a crash just before it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/atomic_internal.h"

namespace {

long long s_failAfter = -1;
bool s_failRename = false;
int s_failAt[static_cast<int>(AtomicOp::Count)] = {-1, -1, -1, -1, -1};
int s_crashAt[static_cast<int>(AtomicOp::Count)] = {-1, -1, -1, -1, -1};
int s_calls[static_cast<int>(AtomicOp::Count)] = {};

} // namespace

namespace atomic_detail {

bool injected(AtomicOp op)
{
    const int k = static_cast<int>(op);
    if (s_calls[k] == s_crashAt[k])
        _exit(kAtomicCrashStatus);
    const bool fails = s_calls[k]++ == s_failAt[k] || (op == AtomicOp::Rename && s_failRename);
    if (fails)
        errno = EIO;
    return fails;
}

long long byteBudget() { return s_failAfter; }

int renameCall(const std::string &from, const std::string &to)
{
    return injected(AtomicOp::Rename) ? -1 : std::rename(from.c_str(), to.c_str());
}

int unlinkCall(const std::string &name) { return injected(AtomicOp::Unlink) ? -1 : unlink(name.c_str()); }

} // namespace atomic_detail

void AtomicFileFailAfter(long long bytes, bool failRename)
{
    s_failAfter = bytes;
    s_failRename = failRename;
}

void AtomicFileFailCall(AtomicOp op, int n)
{
    s_failAt[static_cast<int>(op)] = n;
    s_calls[static_cast<int>(op)] = 0;
}

void AtomicFileCrashAt(AtomicOp op, int n)
{
    s_crashAt[static_cast<int>(op)] = n;
    s_calls[static_cast<int>(op)] = 0;
}

int AtomicFileCalls(AtomicOp op) { return s_calls[static_cast<int>(op)]; }
