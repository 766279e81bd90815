// Saving the main source around a file compiled in the middle of another.
#ifndef YV_COMPILER_SOURCE_INPUT_INTERNAL_H
#define YV_COMPILER_SOURCE_INPUT_INTERNAL_H

#include <cstdio>
#include <string>

// Everything that makes up the main source; the stream stays open while it is
// held here.
struct YvSourceState {
    FILE *stream = nullptr;
    bool keyboard = false;
    const char *text = nullptr;
    const char *textStart = nullptr;
    int pushed = 0;
    int marker = 0;
    std::string fileName;
};

// Moves the current main source into saved and leaves none open.
void YvSourceSave(YvSourceState &saved);
// Closes the current main source and makes saved the current one again.
void YvSourceRestore(YvSourceState &saved);

// Reports the byte-order mark kind that a source file starts with, as
// YvReadUTFMarker does (only ASCII and UTF-8 are read), and returns kind.
int reportUTFMarker(int kind);

#endif
