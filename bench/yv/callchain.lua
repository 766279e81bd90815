local function half(i)
    return i / 2
end
local n, m, s = 100000, {}, {}
for i = 0, n - 1 do
    m[#m + 1] = i; m[#m + 1] = half(i)
    s[#s + 1] = " "; s[#s + 1] = tostring(i)
end
s = table.concat(s)
print(#m, #s, m[2 * n])
