g = 2;
proc (1) = scale(x, k);
    local r;
    r = x * k;
    retp(r[1,1] + g);
endp;
s = 0;
i = 0;
do while i < 3;
    s = s + scale(ones(1,2), i);
    i = i + 1;
endo;
gosub sub1;
print "s" s;
end1:
sub1:
    print "in sub";
    return;
@ yv -g -d: every debugger command mixed with errors in one GAUSS session;
  the sanitizer build runs it too, so any stray access or leak fails it. @
