@ bad command forms: an unknown word in create, clear of a function in a procedure @
create k = out2 bogus cmd;
proc p;
    clear p;
endp;
open = data;
