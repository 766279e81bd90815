@ yv -g -i: a command typed over lines where a file may cut it, after its
  "=" or a comma, reads on as a file does (the support source of ../gauss
  shows each command's call) @
names = "v";
