@ a binary operator with blanks on both sides stays that operator in a print list @
a = {1 2 3};
b = 2;
print a ^ 2;
print -2 ^ 2;
print a .^ 2;
print a^2;
print a * 2;
print a ^2;
print b - 1;
print b -1;
print a .* a + 1;
print a ~ b;
