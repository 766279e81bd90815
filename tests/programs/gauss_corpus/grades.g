@ classifying scores with if, elseif and else; counts per class @
let s = 91 78 85 62 55 70 88 99 45 73;
counts = zeros(1, 4);
for i (1, rows(s), 1);
    if s[i] >= 85;
        c = 1;
    elseif s[i] >= 70;
        c = 2;
    elseif s[i] >= 60;
        c = 3;
    else;
        c = 4;
    endif;
    counts[1, c] = counts[1, c] + 1;
endfor;
print "               A" "               B" "               C" "               F";
print counts;
