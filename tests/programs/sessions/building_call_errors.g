@ yv -g -i: a chain of building forms whose called procedure fails leaves
  the global it builds as it was, and the next chain builds on that @
proc (1) = fails(x);
    retp(x $+ {1 2});
endp;
proc (1) = piece(x);
    retp("<" $+ x $+ ">");
endp;
c = 1 | 2;
s = "ab";
a = "a1" $| "a2";
w = "w1" $| "w2";
