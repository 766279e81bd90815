// Pop-up messages: one replaceable slot, by default a line on standard output.
#include "base/text_window_internal.h"
#include "yvtextwin.h"

#include <cstdio>

namespace {

void outputmsg(const char *title, const char *text) { std::printf("\n%s: %s\n", title ? title : "", text ? text : ""); }

YvPopMessageFn s_pfPopMessage = outputmsg;

} // namespace

void ResetPopMessageState() { s_pfPopMessage = outputmsg; }

extern "C" {

YvPopMessageFn SetPopMessage(YvPopMessageFn pop_fn)
{
    s_pfPopMessage = pop_fn ? pop_fn : outputmsg;
    return s_pfPopMessage;
}

void PopErrorMessage(const char *text) { s_pfPopMessage("Error", text); }
void PopWarningMessage(const char *text) { s_pfPopMessage("Warning", text); }

} // extern "C"
