local n = 1000000
local x = {}
for i = 1, n do x[i] = 0.0 end
local s = 0.0
for pass = 0, 4 do
    for i = 0, n - 1 do
        x[i + 1] = i * 0.5 + pass
    end
    for i = 0, n - 1 do
        s = s + x[i + 1]
    end
end
print(s)
