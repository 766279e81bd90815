@ #include: a procedure and a define from a shared file @
#include corpus_defs.inc
print net(100);
print net({200 400});
print TAXRATE * 4;
