@ the GAUSS names of the inverses and the determinant, given a missing value
or an infinity: the warning of the shared built-in and the result 0, or a
missing determinant; the finite matrix for comparison @
a = { 4 1, 1 3 };
b = { 4 ., . 3 };
c = a;
c[2, 2] = exp(1000);
inv(a);
inv(b);
invpd(b);
invpd(c);
det(a) ~ det(b) ~ det(c);
