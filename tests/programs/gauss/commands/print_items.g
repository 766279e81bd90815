@ print items: blanks and commas separate them, a leading minus starts one;
  statements that begin with "$" or "/" print too; blanks in brackets
  separate the items of an index list @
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
m = {1 2 3, 4 5 6};
print m[1 2, 3] m[2, 1:2];
print m[., 1] -1;
?  "done";
