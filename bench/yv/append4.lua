local n, a, m, r = 10000, {}, {}, {}
for i = 0, n - 1 do
    a[#a + 1] = i
    m[#m + 1] = i
    r[#r + 1] = {i, 2 * i, 3 * i}
end
print(#a, #m, #r, a[n], m[n], r[n][3])
