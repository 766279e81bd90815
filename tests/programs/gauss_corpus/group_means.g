@ group means by an indicator column: selection by dot relations @
data = {1 5.0, 2 7.0, 1 6.0, 3 2.0, 2 9.0, 3 4.0, 1 7.0};
g = data[., 1];
y = data[., 2];
k = 1;
do while k <= 3;
    in = g .== k;
    cnt = in'ones(rows(g), 1);
    print k cnt (in'y) / cnt;
    k = k + 1;
endo;
