@ output file: printed lines go to the screen and, while on, to the file @
output file = corpus_log.out reset;
print "first line";
output off;
print "not in the file";
output on;
x = { 1 2 };
print x;
output off;
print "done";
