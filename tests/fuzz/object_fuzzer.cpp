// Fuzz target: one object file read, checked and linked as "yv -b file.yvo",
// then run under the harness's step budget: whatever the reader accepts must
// be safe to execute.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string s_name = yvfuzz::ScratchName(".yvo");
    if (!yvfuzz::WriteFile(s_name, data, size))
        return 0;
    yvfuzz::RunFile(s_name, size % 2 == 1);
    return 0;
}
