@ a loop over the observations: running sum, mean, largest value and its row @
let data = 12 7 19 4 15 11 8 16;
n = rows(data);
total = 0;
best = data[1];
at = 1;
i = 1;
do until i > n;
    total = total + data[i];
    if data[i] > best;
        best = data[i];
        at = i;
    endif;
    i = i + 1;
endo;
format /rd 8,2;
print "sum" total;
print "mean" total / n;
print "max" best "at" at;
