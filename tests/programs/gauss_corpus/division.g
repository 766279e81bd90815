@ "/": element by element with a scalar, else the solution b of x*b = y @
a = {3, 5} / {2 1, 1 3};
print a;
print 2 / {1 2, 4 8};
print {2 4, 6 8} / 2;
print 7 / 2;
x = {1 1, 1 2, 1 3, 1 4, 1 5};
y = {2, 4.1, 5.9, 8.2, 9.8};
b = y / x;
print b;
print x * b - y;
s = {4 1, 2 3};
print {1 0, 0 1} / s;
print s * ({5 6, 7 8} / s);
