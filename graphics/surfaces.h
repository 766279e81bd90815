// Surfaces in a 3-D area: the mesh of a regular grid of points and the set of
// triangles over scattered points, drawn as wire frames, as filled surfaces
// painted from back to front with colours graded by height, and with contour
// lines and their labels.
#ifndef YV_GRAPHICS_SURFACES_H
#define YV_GRAPHICS_SURFACES_H

#include "yvdraw.h"

int MeshAlloc(Mesh *mesh, int r, int c);
void MeshFree(Mesh *mesh);
int MeshCopy(Mesh *dst, const Mesh *src);
void TriangleFree(TriangleSet *set);
int TriangleCopy(TriangleSet *dst, const TriangleSet *src);

// Projects every point of a mesh onto the current 3-D area in place; holes
// stay as they are.
void GDIworldToScreen3Mesh(Mesh *mesh);

void GDIplotWireMesh(const Mesh *mesh);
// The filled surface graded from colour c1 at the top of the z range to c2 at
// its bottom, with n contour levels (levels given, or evenly spaced).
void GDIplotMesh(const Mesh *mesh, int c1, int c2, const double *levels, int n);
void GDIplotWireMeshContour(const Mesh *mesh, const double *levels, int n, int onSurface);
// The contour of one cell p0..p3 (x, y, z each) at a level; 1 when a segment
// was drawn.
int GDIplotPatchContourLines(const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                             double first[3], double second[3], int setZ, double level);
// positions and (optional) direction points hold three doubles per level.
void GDIplotContourLabels(const double *positions, const double *directions, const double *levels, int n, double base,
                          double step);
void GDIplotTriangle(TriangleSet *set, const double *x, const double *y, const double *z, int c1, int c2);
void GDIplotWireTriangle(double **indices, int n, const double *x, const double *y, const double *z);
double GDItriangleGetZ(double **indices, int t, const double *x, const double *y, const double *z, double px,
                       double py);

#endif
