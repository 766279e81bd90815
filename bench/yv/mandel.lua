local function escape(cr, ci)
    local zr, zi = 0.0, 0.0
    local k = 0
    while k < 100 do
        local t = zr * zr - zi * zi + cr
        zi = 2.0 * zr * zi + ci
        zr = t
        if zr * zr + zi * zi > 4.0 then return k end
        k = k + 1
    end
    return k
end

local total = 0
for g = 0, 199 do
    for i = 0, 20 do
        for j = 0, 25 do
            total = total + escape(-2.0 + j * 0.1, -1.0 + i * 0.1)
        end
    end
end
print(total)
