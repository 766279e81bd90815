@ yv -g -i: what a program does with a library, a file named like a
  procedure, "new" and "#include" is what the same lines typed do @
x = 1;
