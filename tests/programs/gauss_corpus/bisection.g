@ a root found by bisection, the function given with fn @
fn f(x) = x^3 - 2*x - 5;
lo = 2;
hi = 3;
iter = 0;
do until hi - lo < 1e-10;
    mid = (lo + hi) / 2;
    if f(lo) * f(mid) <= 0;
        hi = mid;
    else;
        lo = mid;
    endif;
    iter = iter + 1;
endo;
format /rd 16,10;
print (lo + hi) / 2;
print iter;
