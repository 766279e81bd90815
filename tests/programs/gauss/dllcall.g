@ calls of a library function through dllcall @
dlibrary yvgaussdll;
x = 1;
dllcall AddOne(x);
x;
m = {1 2, 3 4};
dllcall DoubleAll(m, 4);
m;
a = 1; b = 2; c = 3;
dllcall -v SumAll(a, b, c);
a;
dlibrary;
dlibrary -a more;
dlibrary;
dlibrary yvgaussdll;
dllcall -r Fails;
"not reached";
