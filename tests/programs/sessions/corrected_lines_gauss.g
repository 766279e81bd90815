/* yv -g -i: a typed line that calls what is nowhere does not run, and the
   names it made go with it: a later line that makes them anew (the line
   corrected) works as it would in a file. */
m = { 1, 2 };
