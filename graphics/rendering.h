// The steps of rendering that other graphics files use.
#ifndef YV_GRAPHICS_RENDERING_H
#define YV_GRAPHICS_RENDERING_H

#include "yvdraw.h"

// Widens a range that is empty, reversed or too narrow to draw.
void checkAxisInfo(double *min, double *max);
// Draws one line or symbol object, writing its pixel points.
void drawLine(DrawObject *o);
// Draws one axis object at its anchor, writing its pixel end points. The
// axis of x draws the zero line across a flat area, unless the area's y axis
// is logarithmic (fLogY), where world 0 is the value 1.
void DrawAreaAxis(DrawObject *o, int f3D, bool fLogY = false);

#endif
