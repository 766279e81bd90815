@ yv -g -i after a program that failed three calls deep: a call typed at
  the prompt that fails lists only its own calls, before and after the
  procedures are compiled again from a file (whose texts replace theirs). @
proc (1) = inner(x);
    retp(x[5,5]);
endp;
proc (1) = middle(x);
    retp(inner(x) + 1);
endp;
proc (1) = outer(x);
    retp(middle(x) * 2);
endp;
print "start";
y = outer(ones(2,2));
