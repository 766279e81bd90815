local function mix(a, b, c, d)
    return a + b * c - d
end
local s = 0
for i = 0, 999999 do
    s = mix(s, 1, 2, 3)
end
print(s)
