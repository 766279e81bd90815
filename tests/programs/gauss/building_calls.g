@ chains of building forms that call a procedure give the values fresh
  copies give: into globals (the callee may read or assign the global being
  built, or run the same chain again) and into a procedure's locals @
proc (1) = twice(x);
    retp(2 * x);
endp;
strs = "p" $| "qq" $| "rrr";
proc (1) = piece(x);
    retp("<" $+ strs[1 + x % 3] $+ ">");
endp;

@ globals: numbers down a column and along a row, text, string arrays @
c = 0;
r = 0;
s = "s";
a = "a";
w = "w";
i = 1;
do while i <= 4;
    c = c | i | twice(i);
    r = r ~ twice(i) ~ i;
    s = s $+ "-" $+ piece(i);
    a = a $| "y" $| piece(i);
    w = w $~ piece(i);
    i = i + 1;
endo;
c';
r;
s;
a;
w;

@ a procedure's locals, in a for loop @
proc (0) = build(n);
    local c, r, s, a, w, i;
    c = 0;
    r = 0;
    s = "s";
    a = "a";
    w = "w";
    for i (1, n, 1);
        c = c | i | twice(i);
        r = r ~ twice(i) ~ i;
        s = s $+ "-" $+ piece(i);
        a = a $| "y" $| piece(i);
        w = w $~ piece(i);
    endfor;
    c';
    r;
    s;
    a;
    w;
endp;
build(3);

@ the callee reads the global being built: it sees the value before the chain @
proc (1) = count_c(x);
    retp(rows(c));
endp;
proc (1) = text_s(x);
    retp("[" $+ s $+ "]");
endp;
proc (1) = first_a(x);
    retp(a[1] $+ piece(x));
endp;
c = 7;
s = "t";
a = "b";
i = 1;
do while i <= 3;
    c = c | count_c(i) | count_c(i);
    s = s $+ "." $+ text_s(i) $+ text_s(i);
    a = a $| "z" $| first_a(i) $| first_a(i);
    i = i + 1;
endo;
c';
s;
a;
@ ... and as the chain's last operand, the global's whole value @
proc (1) = all_c(x);
    retp(c);
endp;
c = 1 | 2;
c = c | 3 | all_c(0);
c';

@ the callee assigns the global: the chain goes on with the value it read,
  and its store replaces what the callee stored @
p = 0;
proc (1) = reset_c(x);
    c = 100;
    retp(x);
endp;
proc (1) = grow_s(x);
    s = s $+ "!";
    retp("?");
endp;
proc (1) = clear_a(x);
    a = "gone";
    retp("q");
endp;
proc (1) = poke_p(x);
    p[1] = 55;
    retp(x);
endp;
c = 1 | 2;
s = "ab";
a = "a1" $| "a2";
i = 1;
do while i <= 2;
    c = c | i | reset_c(i) | 9;
    s = s $+ "c" $+ grow_s(i) $+ grow_s(i);
    a = a $| "n" $| clear_a(i) $| "m";
    i = i + 1;
endo;
c';
s;
a;
@ ... or stores into a part of it (which no chain into it then waits on) @
p = 1 | 2;
p = p | 3 | poke_p(4);
p';

@ recursion: the callee runs the same chain on the same global @
t = 0;
u = "u";
proc (1) = nest(n);
    if n > 0;
        t = t | n | nest(n - 1) | -n;
    endif;
    retp(n);
endp;
nest(3);
t';
proc (1) = nests(n);
    if n > 0;
        u = u $+ "(" $+ nests(n - 1) $+ ")";
    endif;
    retp(u);
endp;
nests(2);
u;

@ another variable holds the value before the chain: it keeps it @
c = 1 | 2;
d = c;
s = "ab";
e = s;
i = 1;
do while i <= 2;
    c = c | i | twice(i);
    s = s $+ "x" $+ piece(i);
    i = i + 1;
endo;
c';
d';
s;
e;

@ many steps: the same values as one append a step @
c = 0;
s = "";
a = "a";
c1 = 0;
s1 = "";
a1 = "a";
i = 1;
do while i <= 3000;
    c = c | i | twice(i);
    s = s $+ "x" $+ piece(i);
    a = a $| "y" $| piece(i);
    c1 = c1 | i;
    c1 = c1 | 2 * i;
    s1 = s1 $+ "x";
    s1 = s1 $+ piece(i);
    a1 = a1 $| "y";
    a1 = a1 $| piece(i);
    i = i + 1;
endo;
print rows(c) c[6001] rows(a);
same = rows(a) == rows(a1);
j = 1;
do while j <= rows(a);
    same = same and (a[j] $== a1[j]);
    j = j + 1;
endo;
print (c == c1) (s $== s1) same;
