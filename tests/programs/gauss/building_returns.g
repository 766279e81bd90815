@ values that leave a procedure right after chains of building forms built
  them, or while a chain waits on them: single and several returns, a
  global returned, a return inside a loop, nested calls @
strs = "p" $| "qq" $| "rrr";
proc (1) = piece(x);
    retp("<" $+ strs[1 + x % 3] $+ ">");
endp;

@ one value, and several: each stays whole, string arrays too @
proc (1) = one(n);
    local a, i;
    a = "a";
    for i (1, n, 1);
        a = a $| "y" $| piece(i);
    endfor;
    retp(a);
endp;
proc (4) = four(n);
    local a, c, s, w, i;
    a = "a";
    c = 0;
    s = "s";
    w = "w";
    for i (1, n, 1);
        a = a $| "y" $| piece(i);
        c = c | i | 2 * i;
        s = s $+ "-" $+ piece(i);
        w = w $~ "v" $~ piece(i);
    endfor;
    retp(a, c, s, w);
endp;
one(2);
{a, c, s, w} = four(2);
a;
c';
s;
w;
{x1, x2, x3, x4} = four(1);
x1;
x2';
x3;
x4;
@ a string array in every place, and a chain as a returned value @
proc (3) = arrays();
    local a;
    a = "a" $| "y" $| "z";
    retp(a, a $| "q" $| piece(1), "b" $| "c");
endp;
{p, q, r} = arrays();
p;
q;
r;

@ a global returned from inside a chain on it: the callee builds it too @
g = "g";
proc (1) = grow_g(x);
    g = g $| "in" $| piece(x);
    retp(g);
endp;
proc (1) = read_g(x);
    retp(g $| piece(x));
endp;
g = g $| "out" $| grow_g(1);
g;
g = "h";
g = g $| "out" $| read_g(2) $| "end";
g;
proc (2) = both_g(x);
    g = g $| piece(x) $| "two";
    retp(g, rows(g));
endp;
g = "k";
{g, n} = both_g(1);
g;
n;

@ a return inside a loop, part-way through the building @
proc (2) = upto(n);
    local a, c, i;
    a = "a";
    c = 0;
    i = 1;
    do while 1;
        a = a $| "y" $| piece(i);
        c = c | i | (piece(i) $== "<qq>");
        if i == n;
            retp(a, c);
        endif;
        i = i + 1;
    endo;
endp;
{a, c} = upto(3);
a;
c';

@ nested calls: each level builds a global and a local and returns both @
t = "t";
proc (2) = level(n);
    local a, b;
    a = "a";
    if n > 0;
        {a, b} = level(n - 1);
        t = t $| "(" $| b $| ")";
    endif;
    a = a $| "n" $| piece(n);
    retp(a, rows(t));
endp;
{a, k} = level(3);
a;
k;
t;
