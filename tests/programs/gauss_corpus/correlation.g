@ covariance and correlation matrices computed by hand @
x = {1.0 2.0 0.5, 2.0 2.5 1.5, 3.0 4.5 1.0, 4.0 4.0 3.0, 5.0 6.0 2.5};
n = rows(x);
d = x - ones(n, 1) * (ones(1, n) * x / n);
v = d'd / (n - 1);
sd = sqrt(diag3(v));
c = v ./ (sd * sd');
format /rd 9,5;
print v;
print c;
proc diag3(m);
    retp(m[1, 1] | m[2, 2] | m[3, 3]);
endp;
