@ yv -g -d: every stop in a loop shows the line that runs next: the for line
  before its bounds and each step, the do line before each test, the body
  after a test that holds, the line after the loop after one that fails;
  by steps in, over and out and at breakpoints on loop lines. @
proc (1) = twice(x);
    retp(2 * x);
endp;
s = 0;
for i (1, 2, 1);
    s = s + twice(i);
endfor;
j = 0;
do while j < 2;
    j = j + 1;
endo;
do until j <= 0;
    j = j - 1;
endo;
for k (3, 1, -2);
    s = s + twice(k);
endfor;
print "s" s "j" j;
