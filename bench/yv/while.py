def main():
    i, n, x = 0, 0, 1.0
    while i < 2000000:
        if i > 1000000 or x > 1000.0:
            n = n + 1
        if x > 2000.0:
            x = 1.0
        x = x * 1.001
        i = i + 1
    print(n)

main()
