/* yv -g -d: a line typed at a stop that names what is nowhere is reported
   as a program reports it each time it is typed, at the top level and in
   a procedure (where a new name is undeclared, as in a procedure of a
   program), and the run goes on from the stop afterwards. */
x = 1;

proc (0) = p();
    local a;
    a = 1;
    print a;
endp;

p();
print x;
