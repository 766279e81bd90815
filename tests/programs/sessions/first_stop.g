x = 1;
proc (1) = f(a);
    retp(a + 1);
endp;
y = f(x);
print y;
@ yv -g -d stops first before line 1 has run, naming it; a step over the
  procedure between two statements goes on at the next statement. @
