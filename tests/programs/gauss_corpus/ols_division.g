@ OLS by "/": coefficients, residuals, error variance and R-squared @
let y = 3.1 4.9 7.2 8.8 11.1 13.2 14.8 17.1;
let x1 = 1 2 3 4 5 6 7 8;
let x2 = 2 1 4 3 6 5 8 7;
n = rows(y);
x = ones(n, 1) ~ x1 ~ x2;
b = y / x;
e = y - x * b;
k = cols(x);
s2 = e'e / (n - k);
ybar = meanc(y);
r2 = 1 - e'e / ((y - ybar)'(y - ybar));
format /rd 12,6;
print "coefficients" b;
print "s2 " s2;
print "R2 " r2;
