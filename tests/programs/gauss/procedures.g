@ several returns, fn, gosub and return, goto, string comparisons @
proc (2) = divmod(a, b);
    local q;
    q = trunc(a / b);
    retp(q, a - q * b);
endp;
fn sq(x) = x .* x;
{q, r} = divmod(17, 5);
q ~ r;
sq(3);
gosub twice(4);
pop t;
t;
goto done;
"skipped";
twice:
    pop v;
    return(v * 2);
done:
"abc" $== "abc";
"abc" $== "abd";
