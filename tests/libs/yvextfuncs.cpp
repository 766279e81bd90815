// An extension library that the linker tests bind declared functions to.
#include "yvvalue.h"

// Doubles its int argument.
extern "C" __attribute__((visibility("default"))) void ExtTwice(YvValue *result, YvValue *args, int count)
{
    if (count >= 1 && YvValType(&args[0]) == YVT_INT) {
        result->type = YVT_INT;
        result->w1 = 2 * args[0].w1;
    }
}
