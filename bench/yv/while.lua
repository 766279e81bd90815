local i, n, x = 0, 0, 1.0
while i < 2000000 do
    if i > 1000000 or x > 1000.0 then
        n = n + 1
    end
    if x > 2000.0 then
        x = 1.0
    end
    x = x * 1.001
    i = i + 1
end
print(n)
