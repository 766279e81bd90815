@ A GAUSS program: least squares in a procedure that returns several
  values, the format statement, printing with labels, and a loop.
      yv -g ols.g @

proc (3) = ols(y, x);
    local b, e, s2, v, se, j;
    b = inv(x'x) * x'y;
    e = y - x * b;
    s2 = e'e / (rows(x) - cols(x));
    v = s2 * inv(x'x);
    se = zeros(cols(x), 1);
    for j (1, cols(x), 1);
        se[j] = sqrt(v[j, j]);
    endfor;
    retp(b, se, s2);
endp;

x = ones(8, 1) ~ { 1, 2, 3, 4, 5, 6, 7, 8 };
y = { 1.2, 1.9, 3.1, 4.2, 4.8, 6.1, 7.2, 7.9 };
{ b, se, s2 } = ols(y, x);

format /rd 10,4;
print "coefficients, standard errors and t-values:";
print b ~ se ~ b ./ se;
print "s2 = " s2;

i = 1;
do while i <= 3;
    p = 2 ^ i;
    print "2 to the power " i " is " p;
    i = i + 1;
endo;
