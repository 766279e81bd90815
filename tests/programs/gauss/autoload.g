@ procedures from a library index file and from a file named like the procedure @
library mylib;
square(3);
halfsq(4);
cube(2);
