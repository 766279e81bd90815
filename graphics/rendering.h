// The steps of rendering that other graphics files use.
#ifndef YV_GRAPHICS_RENDERING_H
#define YV_GRAPHICS_RENDERING_H

#include "yvdraw.h"

// Widens a range that is empty, reversed or too narrow to draw.
void checkAxisInfo(double *min, double *max);
// Draws one line or symbol object, writing its pixel points.
void drawLine(DrawObject *o);
// Draws one axis object at its anchor, writing its pixel end points.
void DrawAreaAxis(DrawObject *o, int f3D);

#endif
