@ output file = name reset; with a name that cannot be written fails with
  a message, as save to the same place does, and the program stops there. @
print "before";
output file = /no/such/dir/x.txt reset;
print "never";
