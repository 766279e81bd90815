// Fuzz target: one source text compiled, linked and run as "yv -b file.yv",
// the run bounded by the harness's step budget.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string s_name = yvfuzz::ScratchName(".yv");
    if (!yvfuzz::WriteFile(s_name, data, size))
        return 0;
    yvfuzz::RunFile(s_name);
    return 0;
}
