@ declare, let, external, local and keyword procedures @
declare matrix a = 1 2;
declare matrix a ?= 5;
a;
declare string t = "text";
t;
declare matrix z[2,2];
z;
let w[1,3] = 7;
w;
external matrix q;
keyword show(s);
    print "shown:" s;
endp;
show hello  world;
proc (1) = twice(x);
    local y;
    y = x * 2;
    retp(y);
endp;
twice(a');
"ab" $+ "cd";
@ constant indices before a braced constant assign the whole variable @
n[2,2] = {1 2, 3 4};
n;
