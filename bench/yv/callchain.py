def half(i):
    return i / 2

def main():
    n, m, s = 100000, [], ""
    for i in range(n):
        m += [i, half(i)]
        s += " " + str(i)
    print(len(m), len(s), m[2 * n - 1])

main()
