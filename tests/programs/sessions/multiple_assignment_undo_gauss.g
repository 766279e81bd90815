/* yv -g -i: a multiple assignment whose indexed target fails leaves the
   variables before that target as they were, typed or in a procedure (its
   globals and its locals); targets are still stored in their order, so a
   target may index with what a target before it assigned. */
x = 1; y = 2; m = { 1, 2, 3 };

proc (2) = two(a);
    retp(a, a + 1);
endp;

proc (3) = three(a);
    retp(a, a + 1, a + 2);
endp;

proc (0) = in_proc();
    { x, m[5] } = two(40);
endp;

proc (0) = locals_in_proc();
    local lx, ly;
    lx = 1; ly = 2;
    { lx, ly, m[7] } = three(50);
    print lx ly;
endp;
