local function make(depth)
    if depth == 0 then return {0, 0} end
    return {make(depth - 1), make(depth - 1)}
end
local function check(t, depth)
    if depth == 0 then return 1 end
    return 1 + check(t[1], depth - 1) + check(t[2], depth - 1)
end
local total = 0
for k = 1, 40 do total = total + check(make(14), 14) end
print(total)
