@ returns: compounding a price series, log returns and their mean @
let p = 100 104 101 107 110 108;
n = rows(p);
r = p[2:n] ./ p[1:n-1] - 1;
lr = ln(p[2:n] ./ p[1:n-1]);
w = 1;
for t (1, n - 1, 1);
    w = w * (1 + r[t]);
endfor;
format /rd 10,5;
print r';
print lr';
print "wealth" w;
print "mean log return" meanc(lr);
print "check" exp(meanc(lr) * (n - 1));
