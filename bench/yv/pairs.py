def main():
    n, m, s, a = 100000, [], "", []
    for i in range(n):
        m += [i, 2 * i]
        s += "a" + "b"
        a += [i, 2 * i]
    print(len(m), len(s), len(a), m[2 * n - 1], a[2 * n - 1])

main()
