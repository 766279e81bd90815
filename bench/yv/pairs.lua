local n, m, s, a = 100000, {}, {}, {}
for i = 0, n - 1 do
    m[#m + 1] = i; m[#m + 1] = 2 * i
    s[#s + 1] = "a"; s[#s + 1] = "b"
    a[#a + 1] = i; a[#a + 1] = 2 * i
end
s = table.concat(s)
print(#m, #s, #a, m[2 * n], a[2 * n])
