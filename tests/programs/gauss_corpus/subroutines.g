@ subroutines: with and without arguments, entered from main and from
  another subroutine at another depth, and inside a procedure @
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
done:
print "done";
