import math

def quicksort(a, lo, hi):
    while lo < hi:
        p = a[(lo + hi) // 2]
        i, j = lo, hi
        while i <= j:
            while a[i] < p:
                i += 1
            while a[j] > p:
                j -= 1
            if i <= j:
                a[i], a[j] = a[j], a[i]
                i += 1
                j -= 1
        if j - lo < hi - i:
            quicksort(a, lo, j)
            lo = i
        else:
            quicksort(a, i, hi)
            hi = j

def main():
    n, seed, x = 200000, 12345.0, []
    for i in range(n):
        seed = seed * 16807.0
        seed = seed - math.floor(seed / 2147483647.0) * 2147483647.0
        x.append(seed / 2147483647.0)
    quicksort(x, 0, n - 1)
    for i in range(1, n):
        if x[i - 1] > x[i]:
            print("not sorted")
    print(x[0], x[n - 1])

main()
