/* yv -g -i: a multiple assignment whose value holds fewer values than it
   has targets fails before it assigns any of them, typed or in a
   procedure; one with more assigns the first ones. */
x = 1; y = 2; z = 3;

proc (2) = two(a);
    retp(a, a + 1);
endp;

proc one(a);
    retp(a);
endp;

proc (2) = shortly(a);
    local m;
    m = { 1 };
    retp(a, m[a]);
endp;

proc (0) = short_in_proc();
    { x, y, z } = two(40);
endp;
