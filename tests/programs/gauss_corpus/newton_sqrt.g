@ Newton iterations in a do while loop: square roots to a tolerance @
proc newton(a);
    local x, step;
    x = a;
    step = 1;
    do while abs(step) > 1e-12;
        step = (x * x - a) / (2 * x);
        x = x - step;
    endo;
    retp(x);
endp;
let v = 2 10 144 0.25;
r = zeros(rows(v), 1);
for i (1, rows(v), 1);
    r[i] = newton(v[i]);
endfor;
format /rd 14,10;
print r';
print (r .* r - v)' .< 1e-9;
