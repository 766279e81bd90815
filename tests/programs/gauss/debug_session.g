@ yv -g -d: lines typed at the "(debug)" prompt are GAUSS, run in the scope
  of the stopped procedure: its arguments and locals, and the program's
  globals by their own names. @
x = { 1 2, 3 4 };
total = 0;

proc (1) = scale(m, k);
    local r;
    r = m * k;
    total = total + k;
    retp(r);
endp;

y = scale(x, 2);
print y;
z = scale(x, 3);
print total;
