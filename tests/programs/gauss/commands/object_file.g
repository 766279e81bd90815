@ compiled to an object file and run from it: main's pieces lie between procedures @
format /rd 6,1;
x = {1 2, 3 4};
print x / 2;
proc sq(a);
    retp(a * a);
endp;
sq(3);
"$+" $+ "ok";
@ "/" is also a text of the support source: the file keeps what the program uses @
"/" $+ "x";
