@ element-by-element relations and logic: selecting and counting observations @
let x = 3 8 1 9 4 7 2 6;
big = x .> 5;
print big';
print (x .>= 3 .and x .<= 7)';
print (x .< 2 .or x .== 9)';
print (.not big)';
print ones(1, rows(x)) * big;
print big' * x / (ones(1, rows(x)) * big);
print (x .ne 4)';
print (x .gt 6 .xor x .lt 3)';
