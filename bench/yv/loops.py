def main():
    k, x = 0, 0.0
    for i in range(1000):
        for j in range(1000):
            k = k + i * j - j * i + 1
            x = x + 0.5 * j
    print(k, x)

main()
