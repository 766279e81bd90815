/* yv -g -i: a typed line that names what is nowhere (no variable, no
   procedure, no file of its name) is reported as a program reports it,
   "Import file not found", each time it is typed, in any form, and leaves
   nothing behind: the name can be assigned later, and a line that names
   another unknown one reports that one. */
x = 1;

proc (1) = twice(a);
    retp(2 * a);
endp;
