@ chains of two and more $~ into globals and a procedure's locals give the
  values that one $~ at a time gives: the callee may read the global being
  built, assign it, run the same chain on it, or build it by another $~.
  Most start from rows that are arrays already (a $~ makes them so), which
  the chains then grow in place @
strs = "p" $| "qq" $| "rrr";
proc (1) = piece(x);
    retp("<" $+ strs[1 + x % 3] $+ ">");
endp;

@ a row, rows that grow in number, values not yet in arrays @
t = "ab";
c = "a" $| "b";
n = 7;
i = 1;
do while i <= 3;
    t = t $~ "y" $~ piece(i);
    c = c $~ "y" $~ piece(i) $~ ("p" $| "q" $| strs[i]);
    n = n $~ i $~ "z";
    i = i + 1;
endo;
t;
c;
n;
proc (1) = build(n);
    local t, i;
    t = "a" $| "b";
    for i (1, n, 1);
        t = t $~ "y" $~ piece(i) $~ "z";
    endfor;
    retp(t);
endp;
build(2);

@ another variable holds the value before the chain: it keeps it @
t = ("ab" $| "cd") $~ "0";
u = t;
t = t $~ "y" $~ piece(1);
u;
t;

@ the callee reads the global being built: it sees the value before the
  chain, also as the chain's last operand @
proc (1) = count_t(x);
    retp(cols(t));
endp;
proc (1) = all_t(x);
    retp(t);
endp;
t = "a" $~ "0";
i = 1;
do while i <= 2;
    t = t $~ "y" $~ count_t(i) $~ count_t(i);
    i = i + 1;
endo;
t;
t = ("a" $| "b") $~ "0";
t = t $~ "y" $~ all_t(0);
t;

@ the callee assigns the global, or builds it by another $~: the chain goes
  on with the value it read, and its store replaces what the callee stored @
proc (1) = reset_t(x);
    t = "gone";
    retp(x);
endp;
proc (1) = grow_t(x);
    t = t $~ "in";
    retp("?");
endp;
t = ("a" $| "b") $~ "0";
t = t $~ "y" $~ reset_t("r") $~ "z";
t;
t = ("a" $| "b") $~ "0";
t = t $~ "y" $~ grow_t(0) $~ grow_t(0) $~ "z";
t;

@ recursion: the callee runs the same chain on the same global @
w = "w" $~ "0";
proc (1) = nest(n);
    if n > 0;
        w = w $~ "(" $~ nest(n - 1) $~ ")";
    endif;
    retp(cols(w));
endp;
nest(3);
w;

@ many steps: the same values as one $~ a step @
t = "a" $| "b";
t1 = t;
i = 1;
do while i <= 2000;
    t = t $~ "y" $~ piece(i);
    t1 = t1 $~ "y";
    t1 = t1 $~ piece(i);
    i = i + 1;
endo;
same = rows(t) == rows(t1) and cols(t) == cols(t1);
j = 1;
do while j <= cols(t);
    same = same and (t[1, j] $== t1[1, j]) and (t[2, j] $== t1[2, j]);
    j = j + 1;
endo;
print rows(t) cols(t) same;
