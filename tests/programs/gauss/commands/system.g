print "a";
system;
print "b";
