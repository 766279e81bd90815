@ print items: blanks and commas separate them, a leading minus starts one;
  statements that begin with "$" or "/" print too @
x = 1; y = 2;
print x y;
print x -y;
print x - y;
print x-y;
print -2^2;
print x, y;
s = "text";
print $s;
print x;;
print y;
$s;
/rd x y;
?  "done";
