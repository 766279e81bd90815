// Registration of the drawing package. Start-up calls it in its place among
// the packages (after the probability built-ins, before the restricted ones);
// the drawing built-ins and the default drawing back end are not built yet,
// so it registers nothing and leaves the drawing call-backs empty (YvDraw
// then answers 1).
#include "yvhost.h"

extern "C" void YvAddLibDraw(void) { }
