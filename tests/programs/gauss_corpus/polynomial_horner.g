@ a polynomial evaluated by Horner's rule at a vector of points @
let c = 2 -3 0 1;
let x = -1 0 0.5 2 3;
y = zeros(rows(x), 1);
for j (1, rows(x), 1);
    v = 0;
    for i (1, rows(c), 1);
        v = v * x[j] + c[i];
    endfor;
    y[j] = v;
endfor;
print x';
print y';
print (2 * x .^ 3 - 3 * x .^ 2 + 1)' - y';
