// Fuzz target: one graphics file read into a drawing, which is then written
// back and rendered, so that whatever the reader accepts is safe to use.
#include "fuzz_harness.h"
#include "yvdraw.h"
#include "yvtextwin.h"

static void Quiet(const char *, const char *) { }

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    yvfuzz::Start();
    SetPopMessage(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string s_name = yvfuzz::ScratchName(".vpl");
    static const std::string s_copy = yvfuzz::ScratchName(".copy.vpl");
    if (!yvfuzz::WriteFile(s_name, data, size))
        return 0;
    if (Drawing *d = DrawingRead(nullptr, s_name.c_str())) {
        DrawingWrite(s_copy.c_str(), d);
        DrawDrawing(d);
        DrawingClose(d);
    }
    return 0;
}
