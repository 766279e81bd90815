print "a";
system 3;
print "b";
