@ a linear trend fitted by "/" and its forecasts @
let y = 5.1 5.9 7.2 7.8 9.1 9.9 11.2 11.8;
n = rows(y);
t = ones(n, 1) ~ seqt(n);
b = y / t;
f = (ones(3, 1) ~ (n + 1 | n + 2 | n + 3)) * b;
format /rd 10,4;
print b';
print f';
proc seqt(n);
    local s, i;
    s = zeros(n, 1);
    for i (1, n, 1);
        s[i] = i;
    endfor;
    retp(s);
endp;
