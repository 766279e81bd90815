@ the front end's warnings and the errors of declarations @
do while 0; ; endo;
for i (1, 0, 1); ; endfor;
proc (1) = f(a);
    local b, b:proc;
    let f = 1;
    retp(a);
endp;
let m[0, 2] = 1;
x = 1;
external proc x;
library nosuch;
