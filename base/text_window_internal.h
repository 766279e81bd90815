// Test hooks of the text window and the pop-up messages: they put the
// process-global slots and the results buffer back to their start state.
#ifndef YV_BASE_TEXT_WINDOW_INTERNAL_H
#define YV_BASE_TEXT_WINDOW_INTERNAL_H

// Default text-window functions, empty results buffer, buffering off.
void ResetTextWindowState();
// Default pop-up function.
void ResetPopMessageState();

#endif
