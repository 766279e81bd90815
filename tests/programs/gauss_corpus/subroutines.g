@ subroutines: with and without arguments, entered from main and from
  another subroutine at another depth, one that enters itself, and one
  inside a procedure @
proc twice(x);
    local r;
    gosub dbl(x);
    pop r;
    retp(r);
dbl:
    pop r;
    return(r + r);
endp;
x = 3;
gosub hello;
gosub square(x);
pop y;
print y;
gosub sumsq(2, 5);
pop z;
print z;
print twice(21);
gosub tri(10, 0);
pop t;
print t;
goto done;
hello:
    print "hello";
    return;
square:
    pop n;
    gosub hello;
    return(n * n);
sumsq:
    pop q;
    pop p;
    gosub square(p);
    pop p;
    gosub square(q);
    pop q;
    return(p + q);
tri:
    pop acc;
    pop m;
    if m == 0;
        return(acc);
    endif;
    gosub tri(m - 1, acc + m);
    pop acc;
    return(acc);
done:
print "done";
