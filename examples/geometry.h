// Declarations of the geometry functions; geometry.yv defines them.
const decl PI = 3.141592653589793;

circle_area(const radius);
rectangle_area(const width, const height);
