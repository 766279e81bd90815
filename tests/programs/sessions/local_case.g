@ yv -g -d stopped in a procedure: its locals are found whatever the case
  of the name typed, before main's globals of the same name. @
B = 0;
proc (1) = f(x);
    local b, xtx;
    b = x + 1;
    xtx = x'x;
    retp(b);
endp;
y = f(3);
print y;
