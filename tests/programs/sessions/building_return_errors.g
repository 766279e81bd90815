@ yv -g -i: a procedure that fails after chains of building forms built a
  global and a local, or while one waits on them, or while it returns
  several values: the global keeps what the finished chains built, and the
  next calls build on that @
g = "g";
proc (1) = piece(x);
    retp("<" $+ x $+ ">");
endp;
proc (1) = fails(x);
    retp(x $+ {1 2});
endp;
proc (1) = after(x);
    local a;
    a = "a" $| "y";
    a = a $| "z" $| piece(x);
    g = g $| "y" $| piece(x);
    retp(a $+ {1 2});
endp;
proc (1) = during(x);
    local a;
    a = "a" $| "y";
    a = a $| "z" $| fails(x) $| "w";
    retp(a);
endp;
proc (1) = during_rows(x);
    local a;
    a = "a" $| "y";
    a = a $~ "z" $~ piece(x);
    a = a $~ "z" $~ fails(x) $~ "w";
    retp(a);
endp;
proc (2) = returning(x);
    local a;
    a = "a" $| "y" $| piece(x);
    retp(a, fails(x));
endp;
proc (2) = fine(x);
    local a;
    a = "a" $| "y" $| piece(x);
    g = g $| "f" $| piece(x);
    retp(a, rows(g));
endp;
