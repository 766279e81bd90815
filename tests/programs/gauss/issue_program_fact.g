proc (1) = fact(n);
    local r, k;
    r = 1; k = 2;
    do while k <= n; r = r * k; k = k + 1; endo;
    retp(r);
endp;
for i (1, 5, 1); print i fact(i); endfor;
if fact(5) == 5!; "fact agrees with !"; else; "mismatch"; endif;
