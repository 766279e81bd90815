@ yv -g -i: a typed line that fails part-way leaves the session as the
  lines that worked made it: multiple returns from a procedure that fails,
  a for body that fails after appends, a print under a format whose item
  fails, a string chain with a call that fails, several statements on one
  line of which one fails; the lines after it read, change and print the
  same variables. The sanitizer build runs it too. @
proc (2) = two(a);
    retp(a + 1, a[1, 5]);
endp;
proc (1) = piece(a);
    retp(a[1, 3]);
endp;
print "program";
