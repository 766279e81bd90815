def main():
    n, a, m, r = 100000, [], [], []
    for i in range(n):
        a.append(i)
        m.append(i)
        r.append([i, 2 * i, 3 * i])
    print(len(a), len(m), len(r), a[n - 1], m[n - 1], r[n - 1][2])

main()
