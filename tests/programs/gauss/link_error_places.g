/* What is declared external and used but defined nowhere is a link
   error at the file and line of its first use. */
external matrix m, unused;
x = 1;
print x;
y = m + 1;
m = 2;
