def main():
    n = 1000000
    x = [[0.0] * n]
    s = 0.0
    for p in range(5):
        for i in range(n):
            x[0][i] = i * 0.5 + p
        for i in range(n):
            s = s + x[0][i]
    print(s)

main()
