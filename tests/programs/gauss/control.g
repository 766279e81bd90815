@ if chains, loop exits and the logical operators @
proc (1) = sign(x);
    if x < 0; retp(-1); elseif x == 0; retp(0); else; retp(1); endif;
endp;
sign(-3) ~ sign(0) ~ sign(5);
s = 0;
for i (1, 10, 1);
    if i % 2 == 0; continue; endif;
    if i > 7; break; endif;
    s = s + i;
endfor;
s;
(1 and 0) ~ (1 or 0) ~ (not 0) ~ (1 xor 1) ~ (0 eqv 0);
({1 0} .and {1 1}) ~ ({1 0} .or {0 0}) ~ (.not {1 0});
({1 0} .xor {1 1}) ~ ({1 0} .eqv {1 1});
if {1 2} and 1; "never"; endif;
