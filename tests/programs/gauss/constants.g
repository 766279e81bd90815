@ matrix constants: braces, let lists, complex and character elements @
a = {1 2, 3 4};
a;
let b = 1 2 3;
b;
c = {1+2i 3};
c;
let d[2,2] = 5;
d;
e = {};
rows(e) ~ cols(e);
f = { 1 . 3 };
f;
let s = 7;
s;
g = { abc };
print $g;
