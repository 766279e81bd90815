@ a three-term centred moving average and first differences, by loops @
let p = 10 12 11 15 14 18 17 21;
n = rows(p);
ma = zeros(n - 2, 1);
for t (2, n - 1, 1);
    ma[t - 1] = (p[t - 1] + p[t] + p[t + 1]) / 3;
endfor;
d = p[2:n] - p[1:n-1];
format /rd 8,3;
print ma';
print d';
print "growth" (p[n] / p[1] - 1) * 100;
