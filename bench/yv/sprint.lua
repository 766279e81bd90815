local n = 0
for i = 0, 99999 do
    n = n + #tostring(i) + #tostring(i / 7)
end
print(n)
