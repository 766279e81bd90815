@ report lines built from strings and numbers, lines left open with ;; @
format /rd 8,2;
let price = 9.99 24.5 3.25;
let qty = 3 1 12;
names = "pens" $| "paper" $| "clips";
total = 0;
for i (1, 3, 1);
    print names[i];;
    print "  " qty[i];;
    print price[i] qty[i] * price[i];
    total = total + qty[i] * price[i];
endfor;
print "total" total;
print "items";; print qty';
