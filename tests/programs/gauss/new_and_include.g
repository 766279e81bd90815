@ new forgets what came before it; an include name may differ in case @
x = 1;
proc (1) = f(a);
    retp(a + 1);
endp;
new;
#include defs.inc
k;
y = 2;
y;
