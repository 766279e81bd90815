@ A file of procedures only, as a GAUSS user keeps a library of them: @
@ the session starts at the prompt with them to call. @
proc (1) = twice(x);
    retp(2 * x);
endp;

proc (2) = ends(x);
    retp(x[1], x[rows(x)]);
endp;
