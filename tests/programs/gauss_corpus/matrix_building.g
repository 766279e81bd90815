@ building matrices: ~ and |, identity, zeros, ones, ranges and reversed ranges @
a = eye(2) ~ zeros(2, 1);
b = a | ones(1, 3);
print b;
print b[3:1, .];
print b[2, 3:1];
c = b';
print c[., 3];
print rows(b) cols(b);
d = {1 2 3} | {4 5 6} | {7 8 9};
print d[1 3, 2 3];
