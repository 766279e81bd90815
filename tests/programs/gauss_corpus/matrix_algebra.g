@ determinants, inverses, traces and a check of A * inv(A) @
a = {4 2 1, 2 5 3, 1 3 6};
print det(a);
ai = inv(a);
print ai;
print abs(a * ai - eye(3)) .< 1e-12;
tr = 0;
for i (1, 3, 1);
    tr = tr + a[i, i];
endfor;
print "trace" tr;
print abs(invpd(a) - ai) .< 1e-12;
print round(det(a'));
