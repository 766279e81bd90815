local function quicksort(a, lo, hi)
    while lo < hi do
        local p = a[(lo + hi) // 2 + 1]
        local i, j = lo, hi
        while i <= j do
            while a[i + 1] < p do i = i + 1 end
            while a[j + 1] > p do j = j - 1 end
            if i <= j then
                a[i + 1], a[j + 1] = a[j + 1], a[i + 1]
                i = i + 1
                j = j - 1
            end
        end
        if j - lo < hi - i then
            quicksort(a, lo, j)
            lo = i
        else
            quicksort(a, i, hi)
            hi = j
        end
    end
end

local n, seed, x = 200000, 12345.0, {}
for i = 1, n do
    seed = seed * 16807.0
    seed = seed - math.floor(seed / 2147483647.0) * 2147483647.0
    x[i] = seed / 2147483647.0
end
quicksort(x, 0, n - 1)
for i = 2, n do
    if x[i - 1] > x[i] then print("not sorted") end
end
print(x[1], x[n])
