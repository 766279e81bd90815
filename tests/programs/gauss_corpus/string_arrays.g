@ string arrays: built with $|, joined with $~, compared with $== and .$==, printed with $ @
names = "alpha" $| "beta" $| "gamma";
codes = "A1" $| "B2" $| "C3";
table = names $~ codes;
print table;
print names .$== "beta";
print names $== names;
print "beta" $+ "-" $+ "max";
print rows(names);
i = 1;
do while i <= rows(names);
    if names[i] $== "gamma";
        print "found at" i;
    endif;
    i = i + 1;
endo;
