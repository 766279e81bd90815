@ yv -g -i: the program compiled again into the session by #include; its
  declarations that may not be repeated are reported, and what they made
  is freed (the sanitizer build checks). @
declare matrix e ?= 5;
declare matrix g[2, 2];
print e g;
