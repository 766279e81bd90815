@ yv -g -d: chains of building forms stopped inside the procedure they
  call, or just after it: lines typed there see the variable as it was
  before the chain and change it in part or whole; each chain then ends
  with the value it has when the procedure makes the same changes in a run
  without the debugger (the "ref" line): the chain read its operand before
  the call. @
h_c = 1|2;
h_n = 1|2;
h_a = "a0" $| "a1";
h_s = "ab";
proc (1) = text(x);
    retp("<" $+ x $+ ">");
endp;
proc (1) = piece(x);
    retp(text(x));
endp;
proc (1) = number(x);
    retp(2 * x);
endp;

@ the changes the typed lines make, made by the procedure @
proc (1) = part_c(x);
    h_c[1] = 9;
    retp(x);
endp;
proc (1) = part_n(x);
    h_n[2] = 8;
    retp(x);
endp;
proc (1) = part_a(x);
    h_a[1] = "q";
    retp(x);
endp;
proc (1) = whole_s(x);
    h_s = "w";
    retp(x);
endp;
proc (0) = show(label, c, n, a, s);
    local t, i;
    t = "";
    for i (1, rows(a), 1);
        t = t $+ " " $+ a[i];
    endfor;
    print label c' n' s t;
endp;
format /rd 3,0;

h_c = h_c | 3 | part_c(4) | 5;
h_n = h_n | part_n(6);
h_a = h_a $| "p" $| part_a(text("2")) $| "e";
h_s = h_s $+ "p" $+ whole_s(text("1")) $+ "e";
show("ref", h_c, h_n, h_a, h_s);

g_c = 1|2;
g_n = 1|2;
g_a = "a0" $| "a1";
g_s = "ab";
g_c = g_c | 3 | number(2) | 5;
g_n = g_n | number(3);
g_a = g_a $| "p" $| piece("2") $| "e";
g_s = g_s $+ "p" $+ piece("1") $+ "e";
show("glo", g_c, g_n, g_a, g_s);

proc (0) = locals();
    local c, n, a, s;
    c = 1|2;
    n = 1|2;
    a = "a0" $| "a1";
    s = "ab";
    c = c | 3 | number(2) | 5;
    n = n | number(3);
    a = a $| "p" $| piece("2") $| "e";
    s = s $+ "p" $+ piece("1") $+ "e";
    show("loc", c, n, a, s);
endp;
locals();
