// What the files of the drawing model share.
#ifndef YV_GRAPHICS_DRAWING_INTERNAL_H
#define YV_GRAPHICS_DRAWING_INTERNAL_H

#include "yvdraw.h"

// z modes of data objects that hold a surface.
constexpr int kZModeMesh = 256;
constexpr int kZModeTriangles = 257;

// The symbol kind of a line object drawn as a line, not a symbol shape.
constexpr int kLineSymbol = 5;

// An owned copy of a text; null for a missing or empty text.
char *DrawCopyText(const char *text);

// The index of the object last added.
int DrawObjectIndex(const Drawing *d);

// Widens a series' y range to y +- factor z (around 0 instead of y).
void DrawWidenToBars(DrawDataPart &v, double factor, bool aroundZero);

// The x, y and z ranges of a mesh object from its points that are whole.
void CheckMesh(DrawDataPart &v);

// Closes every open drawing and restarts the handles (tests).
void DrawResetForTests();

#endif
