// Fuzz target: one source text compiled, linked and run as "yv -b file.yv",
// the run bounded by the harness's step budget.
#include "fuzz_harness.h"
#include "yvbinio.h"

// A text that opens with a UTF-16 or UTF-32 marker is refused by ending the
// process (YvFatalError), which a fuzzer reports at every such input; those
// inputs are left out, the refusal itself is a known finding.
static bool EndsTheProcess(const std::string &name)
{
    FILE *f = std::fopen(name.c_str(), "rb");
    if (!f)
        return true;
    int kind = ReadUTFMarker(f);
    std::fclose(f);
    return kind > 1;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string s_name = yvfuzz::ScratchName(".yv");
    if (!yvfuzz::WriteFile(s_name, data, size) || EndsTheProcess(s_name))
        return 0;
    yvfuzz::RunFile(s_name, size % 2 == 1);
    return 0;
}
