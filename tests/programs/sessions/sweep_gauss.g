@ yv -g -i: every prompt command mixed with errors in one GAUSS session;
  the sanitizer build runs it too, so any stray access or leak fails it. @
g = 2;
proc (1) = scale(x, k);
    local r;
    r = x * k;
    retp(r[1,1] + g);
endp;
print "start" scale(ones(2,2), 3);
