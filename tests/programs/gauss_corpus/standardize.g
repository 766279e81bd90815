@ standardising the columns of a data matrix @
x = {2 10, 4 14, 6 12, 8 20, 10 19};
n = rows(x);
m = ones(1, n) * x / n;
d = x - m;
s = sqrt(ones(1, n) * (d .* d) / (n - 1));
z = d ./ s;
format /rd 9,4;
print m;
print s;
print z;
print ones(1, n) * z;
