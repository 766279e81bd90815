@ globals by name: varput stores, varget reads @
names = "alpha" $| "beta";
i = 1;
do while i <= 2;
    call varput(i * 10, names[i]);
    i = i + 1;
endo;
print varget("alpha") varget("beta");
print varget("beta") + 1;
