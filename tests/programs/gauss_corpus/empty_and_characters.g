@ "{}" and character data fill the number width and nothing follows them @
print {};
let names = ab cd;
print $names';
print $names;
print "[" {} "]";
format /rd 8,2;
print {};
print $names';
format /re 10,3;
print {};
format /ld 6,1;
print {} 1;
