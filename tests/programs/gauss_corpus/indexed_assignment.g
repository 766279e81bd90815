@ rows, columns and blocks assigned through "." and ranges keep the rest @
x = {1 2, 3 4};
x[1,.] = {0 0};
print x;
y = {1 2, 3 4};
y[.,2] = {8, 9};
print y;
z = zeros(3, 4);
z[2:3, 2:3] = {1 2, 3 4};
z[1, .] = ones(1, 4);
z[., 4] = {7, 8, 9};
print z;
v = {5, 6, 7, 8};
v[2:3] = {0, 0};
v[.] = v + 1;
print v;
i = 2;
w = {1 2 3, 4 5 6};
w[i, 1 3] = {-1 -3};
print w;
@ only integer-constant indices with a braced right side assign the whole variable @
c = {1 2, 3 4};
c[1, 2] = {9};
print c;
