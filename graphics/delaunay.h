// Delaunay triangulation of scattered points in the plane.
#ifndef YV_GRAPHICS_DELAUNAY_H
#define YV_GRAPHICS_DELAUNAY_H

// The Delaunay triangles of n points (x[k], y[k]) as a count x 3 matrix of
// point numbers 0..n-1 (as doubles); null with count 0 when the points are all
// one, no triangle remains or memory runs out. Repeated points (within 1e-6)
// and missing values are left out.
double **Triangulate(const double *x, const double *y, int n, int *count);

// For nx * ny grid points (gridX[m], gridY[k]), or an automatic grid inside
// the data box when a grid vector is null, the triangle holding each: row
// k * nx + m, (-1, -1, -1) outside the data. gridOut (when given) receives the
// first values and steps of the automatic grid: x, dx, y, dy.
double **TriangulateGrid(const double *x, const double *y, int n, int *count, const double *gridX, int nx,
                         const double *gridY, int ny, double *gridOut);

// Frees a result of the two above.
void TriangulateFree(double **m);

#endif
