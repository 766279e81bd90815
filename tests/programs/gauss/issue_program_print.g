x = {1 2, 3 4};
y = x'x;
print y;
z = inv(x);
z;
x[2,1];
