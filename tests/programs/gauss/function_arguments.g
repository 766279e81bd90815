@ procedures passed as arguments and held by locals @
fn dbl(x) = 2 * x;
proc (1) = apply(&f, x);
    local g:proc;
    g = f;
    retp(f(x) + g(x + 1));
endp;
apply(&dbl, 3);
