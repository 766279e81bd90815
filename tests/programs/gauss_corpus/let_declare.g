@ let and declare: dimensions, one value filling a matrix, ?= and = @
let a[2, 3] = 1 2 3 4 5 6;
let b[2, 2] = 7;
let c = 1 2 3;
let d = { 1 2, 3 4 };
declare matrix e ?= 5;
declare matrix e ?= 6;
declare matrix f = 8;
declare matrix f != 9;
declare matrix g[2, 2];
print a;
print b;
print c';
print d;
print e f;
print g;
