@ for counts: a zero step runs nothing, steps down, bounds truncated to ints @
n = 0;
for i (1, 3, 0); n = n + 1; endfor;
n;
for i (3, 1, -1); print i;; endfor;
"";
for i (1.9, 3.9, 1); print i;; endfor;
"";
@ the counter stops at the top of the int range instead of wrapping @
n = 0;
for j (2147483645, 2147483647, 1); n = n + 1; endfor;
n;
for j (-2147483646, -2147483648, -2); n = n + 1; endfor;
n;
k = 0;
do until k >= 3; k = k + 1; endo;
k;
do while 1; k = k + 1; if k > 5; break; endif; endo;
k;
