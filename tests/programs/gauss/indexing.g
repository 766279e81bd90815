@ 1-based indices, 0 and "." for all, ranges, lists and stores @
x = {1 2 3 4};
x[2];
x[3:1];
x[0];
x[2] = 9;
x;
m = {1 2 3, 4 5 6};
m[2, .];
m[., 2 3];
m[1, 2] = 0;
m;
y = m[2, 1] + m[1, 1];
y;
v = x[5];
