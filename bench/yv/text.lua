local lines = {}
for i = 0, 199 do
    local line = {}
    for j = 0, 1999 do
        line[#line + 1] = tostring(i * 2000 + j) .. " "
    end
    lines[#lines + 1] = table.concat(line) .. "\n"
end
print(#table.concat(lines))
