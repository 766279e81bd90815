x = { abcdefghij };
print $x;
