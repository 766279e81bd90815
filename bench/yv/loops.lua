local k, x = 0, 0.0
for i = 0, 999 do
    for j = 0, 999 do
        k = k + i * j - j * i + 1
        x = x + 0.5 * j
    end
end
print(k, x)
