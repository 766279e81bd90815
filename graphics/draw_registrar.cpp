// Registration of the drawing package: start-up calls it in its place among
// the packages (after the probability built-ins, before the restricted ones).
// It installs the default drawing back end in the drawing and draw-window
// call-backs, then registers the drawing built-ins.
#include "graphics/draw_backend.h"
#include "stdlib/builtin_table.h"
#include "yvhost.h"

extern "C" void YvAddLibDraw(void)
{
    SetYvDrawWindow(doYvDrawWindow);
    SetYvDraw(doYvDraw);
    YvRegisterBuiltins(kDrawBuiltins);
}
