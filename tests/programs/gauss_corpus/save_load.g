@ data handling: a matrix saved to a file and loaded back @
x = {1.5 2.5, 3.5 4.5, 5.5 6.5};
save x;
load y = x;
print y;
print y == x;
z = y[., 2] - y[., 1];
save zdiff = z;
load w = zdiff;
print w';
