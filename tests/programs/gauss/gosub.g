@ subroutines: one label reached from several gosubs, gosubs inside a
  subroutine, and gosub inside a procedure; each returns to its own place @
proc triple(x);
    local y, a, b;
    gosub add(x, x);
    pop y;
    retp(y + x);
add:
    pop a;
    pop b;
    return(a + b);
endp;
gosub twice(1);
pop t;
t;
gosub twice(5);
pop t;
t;
gosub four(3);
pop t;
t;
triple(7);
goto done;
twice:
    pop v;
    return(v * 2);
four:
    pop w;
    gosub double(w);
    pop w;
    gosub double(w);
    pop w;
    return(w);
double:
    pop u;
    return(u + u);
done:
