// The default drawing back end: one current drawing built from drawing
// requests, saved as EPS, PostScript or a graphics file.
#ifndef YV_GRAPHICS_DRAW_BACKEND_H
#define YV_GRAPHICS_DRAW_BACKEND_H

int doYvDraw(const char *sType, int iArea, const double *pY, int cY, const char *sY, const double *pX, int cX,
             const char *sX, const double *pZ, int cZ, const char *sZ, int iCode, int iIndex, const int *aiArgs,
             int cIntArgs, const double *adArgs, int cDblArgs);
int doYvDrawWindow(const char *command, const char *file);

// Closes the current drawing (tests).
void DrawBackendReset();

#endif
