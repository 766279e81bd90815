@ print options apply to one print only; ";;" leaves the line open @
m = {1.5 2, 3 4};
print /m0 m;
print /rd m;
print /ld 2.25;
print /b3 7;
print m;
print "a" "b";;
print "c";
s = { xy };
print $s 1;
print {};
