@ a keyword procedure receives the rest of its line as one string @
keyword shout(s);
    print "<" $+ s $+ ">";
endp;
keyword twice(s);
    print s $+ s;
endp;
shout hello world;
twice ab;
s = "via call";
shout ^s;
